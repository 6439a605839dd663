// The player's own slips, caught before the save is touched: an amount that stands in far more
// places than money does (0 for a broke player, a small count), an amount written with
// separators, decimals or a word, and an amount that is not in the save as a 4-byte number.
#include "MoneypatchProcess.h"
#include "ReferencePatchMoney.h"

#include <algorithm>
#include <cstring>
#include <optional>

using namespace moneypatch::testing;

namespace {

const std::string Found = "Operation was a succes! Enjoy all the money given to you :-)\n";
const std::string NotPresent = "The amount of money you specified is NOT present in the file!\n";

// A save laid out as games write them: a header, records of 4-byte ids, counts and prices,
// zero padding, and the money twice (in the player's record and in the summary at the end).
constexpr std::size_t MoneyAt[] = {20, 4092};
Bytes GameSave(std::int32_t money) {
    Bytes save(4096, 0);
    std::memcpy(save.data(), "BRMBSAVE", 8);
    save[8] = 3; // the format's version
    for (std::size_t record = 0; record < 200; ++record) {
        const std::size_t at = 64 + record * 12;
        save[at] = static_cast<std::uint8_t>(record + 1);               // the item
        save[at + 4] = static_cast<std::uint8_t>(record % 7);           // how many are carried
        save[at + 8] = static_cast<std::uint8_t>(5 + 5 * (record % 9)); // its price
    }
    for (std::size_t at : MoneyAt)
        std::copy_n(Stored(money).begin(), 4, save.begin() + static_cast<std::ptrdiff_t>(at));
    return save;
}

// The save with 99999999 over the money, and nowhere else.
Bytes MoneyPatched(Bytes save) {
    for (std::size_t at : MoneyAt)
        std::copy_n(Stored(99999999).begin(), 4, save.begin() + static_cast<std::ptrdiff_t>(at));
    return save;
}

enum class TSaveAfter { Unchanged, MoneyPatched, EveryPlacePatched };

struct TSlipCase {
    const char* Name;
    // The money in the save, and the arguments: "SAVE" stands for its path, "OLD" for an older
    // copy's, from when the money was 2.
    std::int32_t Money;
    std::vector<std::string> Arguments;
    int ExitCode;
    // Standard output; nothing: not looked at here (a dry run's list is tested on its own).
    std::optional<std::string> Out;
    // What standard error holds, with the save's path in place of SAVE and in place of COUNT
    // how many places the plain loop replaces over the money with `Value`; empty: nothing.
    std::string Err;
    TSaveAfter SaveAfter;
    bool BackupMade = false;
    std::int32_t Value = 99999999;
};

void PrintTo(const TSlipCase& slip, std::ostream* out) {
    *out << slip.Name;
}

const std::string TooMany =
    "moneypatch: MONEY is in COUNT places of SAVE; money is usually in one or two, and the others "
    "may be counts or prices: the save was not changed. (-n lists them, --was OLD --in OLD_FILE "
    "narrows them down to the money, --all changes them all anyway";

const TSlipCase SlipCases[] = {
    {"ABrokePlayersZeroChangesNothing",
     0,
     {"0", "SAVE"},
     2,
     "",
     TooMany + ")\n",
     TSaveAfter::Unchanged},
    {"NorWithABackupAsked", 0, {"-b", "0", "SAVE"}, 2, "", TooMany + ")\n", TSaveAfter::Unchanged},
    {"NorQuietly", 0, {"-q", "0", "SAVE"}, 2, "", TooMany + ")\n", TSaveAfter::Unchanged},
    // Counted with the value written: 5000 leaves zeros that complete further places.
    {"NorWithAnotherValue",
     0,
     {"--to", "5000", "-b", "0", "SAVE"},
     2,
     "",
     TooMany + ")\n",
     TSaveAfter::Unchanged,
     false,
     5000},
#ifndef _WIN32
    // What a shell leaves of an unquoted $500.
    {"AnUnquotedHexadecimalAmount",
     0,
     {"00", "SAVE"},
     2,
     "",
     TooMany + "; an unquoted $ in a shell takes the digit after it: quote the amount, as in "
               "'$500')\n",
     TSaveAfter::Unchanged},
#endif
    {"AllChangesThemAll",
     0,
     {"--all", "-b", "0", "SAVE"},
     0,
     Found,
     "",
     TSaveAfter::EveryPlacePatched,
     true},
    {"ADryRunListsThemAndSaysWhatARunWouldDo",
     0,
     {"-n", "0", "SAVE"},
     0,
     std::nullopt,
     "moneypatch: money is usually in one or two places: without -n this run changes nothing, "
     "unless --all or --was and --in are given\n",
     TSaveAfter::Unchanged},
    // Money of an amount the save also holds as counts: narrowed down to the money by an
    // older copy, it needs no --all.
    {"ACommonAmountIsRefused", 3, {"3", "SAVE"}, 2, "", TooMany + ")\n", TSaveAfter::Unchanged},
    // Today's amount as the older one keeps the places that did not change: no narrowing.
    {"NarrowedByTodaysAmountIsNoNarrowing",
     3,
     {"--was", "3", "--in", "SAVE", "3", "SAVE"},
     2,
     "",
     "moneypatch: MONEY is in COUNT places of SAVE; money is usually in one or two, and the "
     "others may be counts or prices: the save was not changed. (every --was is AMOUNT itself, "
     "which keeps the places that did not change, not the money: give --was the amount the copy "
     "held then, or --all to change them anyway)\n",
     TSaveAfter::Unchanged},
    {"NorVerbosely", 0, {"-v", "0", "SAVE"}, 2, "", TooMany + ")\n", TSaveAfter::Unchanged},
    {"ANarrowedRunNeedsNoAll",
     3,
     {"--was", "2", "--in", "OLD", "3", "SAVE"},
     0,
     Found,
     "",
     TSaveAfter::MoneyPatched},
    {"TheMoneyIsChangedAsEver",
     1234567,
     {"1234567", "SAVE"},
     0,
     Found,
     "",
     TSaveAfter::MoneyPatched},
    {"TheMoneyWithABackup",
     1234567,
     {"-b", "1234567", "SAVE"},
     0,
     Found,
     "",
     TSaveAfter::MoneyPatched,
     true},
    // Nothing would change, however many places hold it.
    {"TheMaximumOverItself", 99999999, {"99999999", "SAVE"}, 0, Found, "", TSaveAfter::Unchanged},
};

class MoneypatchSlips : public MoneypatchCommand,
                        public ::testing::WithParamInterface<TSlipCase> {};

TEST_P(MoneypatchSlips, AreCaughtBeforeTheSaveIsTouched) {
    const TSlipCase& slip = GetParam();
    const std::string save = Folder.File("slot1.sav");
    const std::string old = Folder.File("slot1-copy.sav");
    Bytes before = GameSave(slip.Money);
    if (slip.Money == 99999999) // in every record too, as if each had been patched
        for (std::size_t at = 64; at + 4 <= 2464; at += 12)
            std::copy_n(Stored(99999999).begin(), 4,
                        before.begin() + static_cast<std::ptrdiff_t>(at));
    WriteBytes(save, before);
    WriteBytes(old, GameSave(2));
    std::vector<std::string> arguments;
    for (const std::string& argument : slip.Arguments)
        arguments.push_back(argument == "SAVE" ? save : argument == "OLD" ? old : argument);

    const TOutcome outcome = Run(arguments);

    Bytes everyPlace = before;
    const std::size_t count =
        ReferencePatchMoneyNarrowed(everyPlace, slip.Money, {}, slip.Value).ReplacedCount;
    if (slip.Err.find("COUNT") != std::string::npos) {
        ASSERT_GT(count, 16u) << "the save is not what the case needs";
    }
    EXPECT_EQ(outcome.ExitCode, slip.ExitCode);
    if (slip.Out) {
        EXPECT_EQ(outcome.Out, *slip.Out);
    }
    EXPECT_EQ(outcome.Err,
              Replaced(Replaced(Replaced(slip.Err, "SAVE", save), "COUNT", std::to_string(count)),
                       "MONEY", std::to_string(slip.Money)));
    const Bytes after = ReadBytes(save);
    switch (slip.SaveAfter) {
    case TSaveAfter::Unchanged:
        EXPECT_EQ(after, before);
        break;
    case TSaveAfter::MoneyPatched:
        EXPECT_EQ(after, MoneyPatched(before));
        break;
    case TSaveAfter::EveryPlacePatched:
        EXPECT_EQ(after, everyPlace);
        break;
    }
    EXPECT_EQ(Folder.Entries().size(), slip.BackupMade ? 3u : 2u) << "a backup made or not";
}

INSTANTIATE_TEST_SUITE_P(Slips, MoneypatchSlips, ::testing::ValuesIn(SlipCases),
                         [](const auto& info) { return std::string(info.param.Name); });

// An amount typed as a player reads it: the hint says what to type instead.
struct THintCase {
    const char* Name;
    std::vector<std::string> Arguments;
    std::string Err;
};

void PrintTo(const THintCase& hint, std::ostream* out) {
    *out << hint.Name;
}

const THintCase HintCases[] = {
    {"Separators",
     {"1,000", "SAVE"},
     "moneypatch: '1,000' is not a valid integer value. (write it without separators: 1000)\n"},
    {"ADotBetweenThousands",
     {"1.500", "SAVE"},
     "moneypatch: '1.500' is not a valid integer value. (write it without separators: 1500)\n"},
    {"Decimals",
     {"500.00", "SAVE"},
     "moneypatch: '500.00' is not a valid integer value. (whole numbers only)\n"},
    {"AWordAfterIt",
     {"500 gold", "SAVE"},
     "moneypatch: '500 gold' is not a valid integer value. (the number alone: 500)\n"},
    {"Nothing",
     {"", "SAVE"},
     "moneypatch: '' is not a valid integer value. (type the money the game shows)\n"},
    {"ASpaceAfterIt",
     {"42 ", "SAVE"},
     "moneypatch: '42 ' is not a valid integer value. (a space after the number)\n"},
    {"GivenToWas",
     {"--was", "1,000", "--in", "SAVE", "500", "SAVE"},
     "moneypatch: '1,000' is not a valid integer value. (given to --was; write it without "
     "separators: 1000)\n"},
};

class MoneypatchHints : public MoneypatchCommand,
                        public ::testing::WithParamInterface<THintCase> {};

TEST_P(MoneypatchHints, SayWhatToTypeInstead) {
    const std::string save = Folder.File("slot1.sav");
    const Bytes before = GameSave(1000);
    WriteBytes(save, before);
    std::vector<std::string> arguments;
    for (const std::string& argument : GetParam().Arguments)
        arguments.push_back(argument == "SAVE" ? save : argument);

    const TOutcome outcome = Run(arguments);

    EXPECT_EQ(outcome.ExitCode, 2);
    EXPECT_EQ(outcome.Out, "");
    EXPECT_EQ(outcome.Err, GetParam().Err);
    EXPECT_EQ(ReadBytes(save), before);
}

INSTANTIATE_TEST_SUITE_P(Hints, MoneypatchHints, ::testing::ValuesIn(HintCases),
                         [](const auto& info) { return std::string(info.param.Name); });

// Not found: what the save shows of why, on standard error, unless quiet.
TEST_F(MoneypatchCommand, NotPresentSaysWhatTheSaveShows) {
    const std::string save = Folder.File("slot1.sav");
    Bytes text = GameSave(0);
    std::memcpy(text.data() + 2000, "gold=500;", 9);
    WriteBytes(save, text);

    TOutcome outcome = Run({"500", save});
    EXPECT_EQ(outcome.ExitCode, 1);
    EXPECT_EQ(outcome.Out, NotPresent);
    EXPECT_EQ(outcome.Err, "moneypatch: 500 is in this save as text in 1 place; this program "
                           "changes 4-byte whole numbers only.\n");

    outcome = Run({"-n", "500", save});
    EXPECT_EQ(outcome.ExitCode, 1);
    EXPECT_EQ(outcome.Err, "moneypatch: 500 is in this save as text in 1 place; this program "
                           "changes 4-byte whole numbers only.\n");

    outcome = Run({"-q", "500", save});
    EXPECT_EQ(outcome.ExitCode, 1);
    EXPECT_EQ(outcome.Out + outcome.Err, "");
}

} // namespace
