// Narrowing by older saves (--was OLD --in OLD_FILE): only places where every older copy
// held its old amount are replaced, in the same pass, cascades and all.
#include "MoneypatchProcess.h"

#include <cstring>

using namespace moneypatch::testing;
namespace fs = std::filesystem;

namespace {

using MoneypatchNarrowing = MoneypatchCommand;

const std::string Found = "Operation was a succes! Enjoy all the money given to you :-)\n";
const std::string NotPresent = "The amount of money you specified is NOT present in the file!\n";
const std::string NoneSurvived = "The amount of money you specified is in the file, but at no "
                                 "place where every older save held its old amount.\n";
// 99999999 is 0x05F5E0FF, stored lowest byte first as FF E0 F5 05. Its last three bytes are the
// first three of 390624 (E0 F5 05 00), which is what lets one replacement complete another copy in
// the cascade cases below.
const Bytes Patched = Stored(99999999);

// The count must not exceed the size, as nothing checks it. The one use keeps 7 of 8 bytes, which
// cuts the second amount short by a byte.
Bytes First(const Bytes& bytes, std::size_t count) {
    return Bytes(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(count));
}

struct TOlderSave {
    // Kept as text because it goes on the command line as it stands, so a case can also use
    // hexadecimal or a negative amount.
    std::string Amount;
    Bytes Save;
};

// One case serves both the real run and the dry run: Expected is the save after the real run,
// while the dry run must leave Save as it was.
struct TNarrowingCase {
    std::string Name;
    Bytes Save;
    std::string Amount;
    std::vector<TOlderSave> Older;
    Bytes Expected;
    // What the dry run prints; the real run prints Found instead of the list, or the same
    // one-line message when nothing is replaced.
    std::string Listed;
};

// With two older saves a place must pass both: 500 stood at 0 and 4 in the first, $2BC (700) at 4
// and 8 in the second, so only 4 is replaced. In the cascade, writing FF E0 F5 05 at 0 leaves E0
// F5 05 00 at 1, which is the amount again and is replaced in turn, giving FF FF E0 F5 05. Where
// the older save ends in 2 instead of 1, offset 1 did not hold 16843009 (01 01 01 01), so the pass
// stops after the first.
const TNarrowingCase NarrowingCases[] = {
    {"one older save",
     Joined({Stored(350), Stored(350), {1}}),
     "350",
     {{"500", Joined({Stored(500), Stored(350), {1}})}},
     Joined({Patched, Stored(350), {1}}),
     "0x00000000 0\n1 place would be replaced.\n"},
    {"two older saves",
     Joined({Stored(350), Stored(350), Stored(350)}),
     "350",
     {{"500", Joined({Stored(500), Stored(500), Stored(9)})},
      {"$2BC", Joined({Stored(9), Stored(700), Stored(700)})}},
     Joined({Stored(350), Patched, Stored(350)}),
     "0x00000004 4\n1 place would be replaced.\n"},
    // Offset 8 lies past the older save's end, offset 4 runs over it: neither qualifies.
    {"older save shorter",
     Joined({Stored(350), Stored(350), Stored(350)}),
     "350",
     {{"500", First(Joined({Stored(500), Stored(500)}), 7)}},
     Joined({Patched, Stored(350), Stored(350)}),
     "0x00000000 0\n1 place would be replaced.\n"},
    {"older save longer",
     Joined({Stored(350), {2}}),
     "350",
     {{"-1", Joined({Stored(-1), Stored(-1), Stored(-1)})}},
     Joined({Patched, {2}}),
     "0x00000000 0\n1 place would be replaced.\n"},
    {"nothing survives",
     Joined({Stored(350), {5}, Stored(350)}),
     "350",
     {{"500", Joined({Stored(350), {5}, Stored(350)})}},
     Joined({Stored(350), {5}, Stored(350)}),
     NoneSurvived},
    {"amount absent",
     PatternBytes(40, 2),
     "350",
     {{"500", Stored(500)}},
     PatternBytes(40, 2),
     NotPresent},
    // Amount E0 F5 05 00: the replacement at 0 makes offset 1 read the amount too.
    {"cascade, both places held the old amount",
     {0xE0, 0xF5, 0x05, 0x00, 0x00},
     "390624",
     {{"16843009", {1, 1, 1, 1, 1}}},
     {0xFF, 0xFF, 0xE0, 0xF5, 0x05},
     "0x00000000 0\n0x00000001 1\n2 places would be replaced.\n"},
    {"cascade stopped: the completed copy was not money",
     {0xE0, 0xF5, 0x05, 0x00, 0x00},
     "390624",
     {{"16843009", {1, 1, 1, 1, 2}}},
     {0xFF, 0xE0, 0xF5, 0x05, 0x00},
     "0x00000000 0\n1 place would be replaced.\n"},
    // Offset 0 does not qualify, so nothing is written there and offset 1 never matches.
    {"cascade never starts",
     {0xE0, 0xF5, 0x05, 0x00, 0x00},
     "390624",
     {{"16843009", {2, 1, 1, 1, 1}}},
     {0xE0, 0xF5, 0x05, 0x00, 0x00},
     NoneSurvived},
    // Offset 0 does not qualify, so its copy stays and the overlapping one at 1 is replaced.
    {"overlap not hidden",
     {1, 1, 1, 1, 1},
     "16843009",
     {{"33686018", {0, 2, 2, 2, 2}}},
     {1, 0xFF, 0xE0, 0xF5, 0x05},
     "0x00000001 1\n1 place would be replaced.\n"},
};

// The arguments for a case, with its older saves written as old1.sav, old2.sav, ...
std::vector<std::string> WriteCase(const TempFolder& folder, const TNarrowingCase& c) {
    WriteBytes(folder.File("save.sav"), c.Save);
    std::vector<std::string> arguments;
    for (std::size_t i = 0; i < c.Older.size(); ++i) {
        const std::string path = folder.File("old" + std::to_string(i + 1) + ".sav");
        WriteBytes(path, c.Older[i].Save);
        // Each older save adds its own complete pair, so a case may have several; the amount and
        // the save follow after them.
        arguments.insert(arguments.end(), {"--was", c.Older[i].Amount, "--in", path});
    }
    arguments.insert(arguments.end(), {c.Amount, folder.File("save.sav")});
    return arguments;
}

// Anything that is not one of the two refusals is taken for a list, so a new message for replacing
// nothing has to be added here too. The expected exit code, 0 or 1, hangs on this.
bool Replaces(const TNarrowingCase& c) {
    return c.Listed != NoneSurvived && c.Listed != NotPresent;
}

TEST_F(MoneypatchNarrowing, OnlyPlacesEveryOlderSaveHeldAreReplaced) {
    for (const TNarrowingCase& c : NarrowingCases) {
        // Writes the save afresh for each case. An old2.sav left by an earlier case may still lie
        // in the folder, but the arguments do not name it, so it plays no part.
        const std::vector<std::string> arguments = WriteCase(Folder, c);
        TOutcome outcome = Run(arguments);
        EXPECT_EQ(outcome.ExitCode, Replaces(c) ? 0 : 1) << c.Name;
        EXPECT_EQ(WithoutAmountLine(outcome.Out), Replaces(c) ? Found : c.Listed) << c.Name;
        EXPECT_EQ(outcome.Err, "") << c.Name;
        EXPECT_EQ(ReadBytes(Folder.File("save.sav")), c.Expected) << c.Name;
        for (std::size_t i = 0; i < c.Older.size(); ++i)
            EXPECT_EQ(ReadBytes(Folder.File("old" + std::to_string(i + 1) + ".sav")),
                      c.Older[i].Save)
                << c.Name << ": older saves are only read";
    }
}

TEST_F(MoneypatchNarrowing, DryRunShowsWhichPlacesSurvive) {
    for (const TNarrowingCase& c : NarrowingCases) {
        std::vector<std::string> arguments = WriteCase(Folder, c);
        arguments.insert(arguments.begin(), "-n");
        TOutcome outcome = Run(arguments);
        EXPECT_EQ(outcome.ExitCode, Replaces(c) ? 0 : 1) << c.Name;
        // The list is headed by a line naming the amount searched for, which Listed leaves out.
        EXPECT_EQ(WithoutAmountLine(outcome.Out), c.Listed) << c.Name;
        EXPECT_EQ(ReadBytes(Folder.File("save.sav")), c.Save) << c.Name;
    }
}

TEST_F(MoneypatchNarrowing, BackupHoldsTheSaveAsItWasBeforeTheNarrowedPatch) {
    // This relies on the first row being one that replaces something; with a row that replaces
    // nothing the exit code would be 1.
    const TNarrowingCase& c = NarrowingCases[0];
    std::vector<std::string> arguments = WriteCase(Folder, c);
    arguments.insert(arguments.begin(), "-b");
    EXPECT_EQ(Run(arguments).ExitCode, 0);
    EXPECT_EQ(ReadBytes(Folder.File("save.sav")), c.Expected);
    EXPECT_EQ(ReadBytes(Folder.File("save.sav.bak")), c.Save);
}

TEST_F(MoneypatchNarrowing, UnpairedOrBadOlderSavesAreRefusedBeforeAnythingIsWritten) {
    const std::string path = Folder.File("save.sav"), old = Folder.File("old.sav");
    const std::string missing = Folder.File("missing.sav");
    WriteBytes(path, Stored(350));
    WriteBytes(old, Stored(500));
    std::string missingOlderCopy = NoSuchFileLine(missing);
    // The line ends in a closing bracket, so the role goes in one character before the end, inside
    // the brackets.
    missingOlderCopy.insert(missingOlderCopy.size() - 1, "; the older copy given to --in");
    struct TCase {
        std::vector<std::string> Arguments;
        std::string FirstErrLine;
    };
    // The third row has a complete pair before the lone --was, so one good pair must not cover for
    // the next. In the fourth the amount is spelt with two letters O. The -b row checks that a
    // missing older copy is noticed before a backup is made.
    const TCase cases[] = {
        {{"--was", "500", "350", path},
         "moneypatch: --was '500' has no --in OLD_FILE to go with it"},
        {{"--in", old, "350", path},
         "moneypatch: --in '" + old + "' has no --was OLD to go with it"},
        {{"--was", "500", "--in", old, "--was", "7", "350", path},
         "moneypatch: --was '7' has no --in OLD_FILE to go with it"},
        {{"--was", "5OO", "--in", old, "350", path},
         "moneypatch: '5OO' is not a valid integer value. (given to --was; the digit 0, not the "
         "letter O: 500)"},
        {{"--was", "500", "--in", missing, "350", path}, missingOlderCopy},
        {{"-b", "--was", "500", "--in", missing, "350", path}, missingOlderCopy},
        {{"--was"}, "moneypatch: option '--was' requires an argument"},
    };
    for (const TCase& c : cases) {
        TOutcome outcome = Run(c.Arguments);
        EXPECT_EQ(outcome.ExitCode, 2) << c.FirstErrLine;
        EXPECT_EQ(outcome.Out, "");
        // Only the first line is compared, so text after it does not matter; with no line break at
        // all, the whole output is taken.
        EXPECT_EQ(outcome.Err.substr(0, outcome.Err.find('\n')), c.FirstErrLine);
        EXPECT_EQ(ReadBytes(path), Stored(350));
        EXPECT_EQ(ReadBytes(old), Stored(500));
        // Neither a backup nor a leftover file may appear, and missing.sav must not be created by
        // being named.
        EXPECT_EQ(Folder.Entries(), (std::vector<std::string>{"old.sav", "save.sav"}));
    }
}

// A made-up save: a header, the player's record with the money, and an item table in which
// the same numbers turn up as counts and prices.
class TSaveGame {
public:
    std::uint32_t PlayTime = 0;
    std::int32_t Money = 0;

    // The fields lie at fixed offsets: 8 header bytes and the play time, then 16 bytes of name and
    // the level, which puts the money at 32 and the health at 36. The item count is at 40 and the
    // rows start at 44, 12 bytes each, so the shields' price is at 76.
    Bytes Serialised() const {
        Bytes header{'B', 'R', 'M', 'B', 3, 0, 1, 0};
        Append(header, static_cast<std::int32_t>(PlayTime));
        Bytes player(16, 0);
        // Copies the 12 letters without a terminator; the four bytes left over are already zero.
        std::memcpy(player.data(), "Wren Ashdown", 12);
        Append(player, 12);    // level
        Append(player, Money); // the money field
        Append(player, 350);   // health, equal to the money after the purchase
        Bytes items;
        // Both 350 and 500 occur here, and the table is the same in both saves. A place in it that
        // holds 350 now therefore held 350 before, not 500, and narrowing drops it.
        const std::int32_t table[][3] = {
            {1, 500, 2},   // 500 arrows at 2 each
            {2, 1, 500},   // a sword worth 500
            {3, 3, 350},   // three shields at 350
            {4, 500, 500}, // 500 coins of another realm, worth 500
        };
        Append(items, static_cast<std::int32_t>(std::size(table)));
        for (const auto& item : table)
            for (std::int32_t field : item)
                Append(items, field);
        return Joined({header, player, items});
    }

private:
    static void Append(Bytes& bytes, std::int32_t value) {
        const Bytes stored = Stored(value);
        bytes.insert(bytes.end(), stored.begin(), stored.end());
    }
};

TEST_F(MoneypatchNarrowing, RealisticSaveGetsOnlyItsMoneyChanged) {
    TSaveGame game{.PlayTime = 3600, .Money = 500};
    WriteBytes(Folder.File("slot1-copy.sav"), game.Serialised());
    // The same object is changed and written again, so the two saves differ in the play time and
    // the money alone.
    game.PlayTime = 3725;
    game.Money = 350; // bought something for 150
    WriteBytes(Folder.File("slot1.sav"), game.Serialised());

    // Without narrowing, the health and a shield's price would go too.
    TOutcome plain = Run({"-n", "350", "slot1.sav"}, InFolder(Folder.Path()));
    // The three places are 32, 36 and 76: money, health and the shields' price. Only the count
    // matters here, so the listed offsets are not compared.
    EXPECT_TRUE(plain.Out.ends_with("\n3 places would be replaced.\n")) << plain.Out;

    // In the older copy 500 stood at 32, 48, 64, 84 and 88. Of the three places holding 350 now,
    // only 32 is among them.
    TOutcome narrowed = Run({"--was", "500", "--in", "slot1-copy.sav", "350", "slot1.sav"},
                            InFolder(Folder.Path()));
    EXPECT_EQ(narrowed.ExitCode, 0) << narrowed.Err;
    EXPECT_EQ(narrowed.Out, Found);
    // The object now describes the save as it should be after the patch, so comparing whole files
    // also shows that no other byte moved.
    game.Money = 99999999;
    EXPECT_EQ(ReadBytes(Folder.File("slot1.sav")), game.Serialised());
    EXPECT_EQ(ReadBytes(Folder.File("slot1-copy.sav")),
              (TSaveGame{.PlayTime = 3600, .Money = 500}.Serialised()));
}

} // namespace
