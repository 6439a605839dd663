// The player's slips, as the window meets them: an amount in far more places than money is
// (asked about before anything is written), narrowing the places down with an older copy of
// the save, an amount that is not there as a 4-byte number, and an amount typed oddly.
#include "Click.h"
#include "FormFixture.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace components;
using namespace components::testing;
using namespace moneypatch::testing;

namespace {

const std::string Found = "Operation was a succes! Enjoy all the money given to you :-)";
const std::string NotFound = "The amount of money you specified is NOT present in the file!";
const std::string NoneSurvived = "The amount of money you specified is in the file, but at no "
                                 "place where the older copy held its old amount.";
#ifdef _WIN32
const std::string UndoLine = "\nUndo: the window's menu (Alt+Space).";
#else
const std::string UndoLine = "\nUndo: right-click the window.";
#endif

Bytes Stored(std::int32_t amount) {
    const auto bits = static_cast<std::uint32_t>(amount);
    return {static_cast<std::uint8_t>(bits), static_cast<std::uint8_t>(bits >> 8),
            static_cast<std::uint8_t>(bits >> 16), static_cast<std::uint8_t>(bits >> 24)};
}

// A small save as games write them: a header, 4-byte records of small counts, and the money
// twice. With 0 as its money, 0 is in 17 places: one more than money is given.
constexpr std::size_t MoneyAt[] = {8, 156};
Bytes GameSave(std::int32_t money) {
    Bytes save(160, 0);
    std::memcpy(save.data(), "BRMB", 4);
    for (std::size_t at = 16; at < 144; at += 4)
        save[at] = static_cast<std::uint8_t>(at % 3);
    for (std::size_t at : MoneyAt)
        std::copy_n(Stored(money).begin(), 4, save.begin() + static_cast<std::ptrdiff_t>(at));
    return save;
}

Bytes WithMoneyPatched(Bytes save) {
    for (std::size_t at : MoneyAt)
        std::copy_n(Stored(99999999).begin(), 4, save.begin() + static_cast<std::ptrdiff_t>(at));
    return save;
}

// Every 0 of the save replaced, as the plain pass does: each place is 4 bytes apart here.
Bytes WithEveryZeroPatched(Bytes save) {
    for (std::size_t at = 0; at + 4 <= save.size(); ++at)
        if (std::equal(save.begin() + static_cast<std::ptrdiff_t>(at),
                       save.begin() + static_cast<std::ptrdiff_t>(at + 4), Stored(0).begin()))
            std::copy_n(Stored(99999999).begin(), 4,
                        save.begin() + static_cast<std::ptrdiff_t>(at));
    return save;
}

class Slips : public FormFixture {
protected:
    void SetUp() override {
        FormFixture::SetUp();
        Save = Folder.File("slot1.sav");
        Older = Folder.File("slot1-copy.sav");
        WriteBytes(Save, GameSave(0));
        WriteBytes(Older, GameSave(25));
    }
    void Go(const std::string& entry) {
        Windows->AnswerNextDialog(Save);
        Form1->Edit1->SetText(entry);
        Click(*Form1->Button3);
    }
    std::pair<std::string, std::string> LastShown() const {
        if (Windows->Messages.empty())
            return {};
        return {Windows->Messages.back().Text, Windows->Messages.back().Detail};
    }

    TempFolder Folder;
    std::string Save, Older;
};

TEST_F(Slips, AnAmountInManyPlacesIsAskedAboutFirst) {
    Windows->AnswerNextQuestion(2);
    Go("0");
    ASSERT_EQ(Windows->Questions.size(), 1u);
    const TQuestion& asked = Windows->Questions.front();
    EXPECT_EQ(asked.Text, "0 is in 17 places of slot1.sav, where money is usually in one or two.");
    EXPECT_NE(asked.Detail.find("counts or prices"), std::string::npos) << asked.Detail;
    EXPECT_EQ(asked.Answers,
              (std::vector<std::string>{"Change all 17", "Narrow down\u2026", "Change nothing"}));
    EXPECT_EQ(asked.Answers.at(asked.Default), "Change nothing") << "the default changes nothing";
    EXPECT_EQ(ReadBytes(Save), GameSave(0));
}

// What each of the question's answers does.
struct TAnswerCase {
    const char* Name;
    std::size_t Answer;
    // Whether the older copy is picked in its dialog (after "Narrow down"), and the amount
    // typed for it (nothing: cancelled).
    bool OlderCopyPicked;
    std::optional<std::string> OlderAmount;
    Bytes Expected;
    // The box shown at the end (nothing: none).
    std::optional<std::pair<std::string, std::string>> Shown;
    bool UndoEnabled;
};

void PrintTo(const TAnswerCase& answer, std::ostream* out) {
    *out << answer.Name;
}

class QuestionAnswer : public Slips, public ::testing::WithParamInterface<TAnswerCase> {};

TEST_P(QuestionAnswer, DoesAsChosen) {
    const TAnswerCase& c = GetParam();
    Windows->AnswerNextDialog(Save);
    Windows->AnswerNextQuestion(c.Answer);
    if (c.Answer == 1) // the older copy's dialog, confirmed or cancelled
        Windows->AnswerNextDialog(c.OlderCopyPicked ? std::optional(Older) : std::nullopt);
    if (c.OlderCopyPicked)
        Windows->AnswerNextInput(c.OlderAmount);
    Form1->Edit1->SetText("0");
    Click(*Form1->Button3);
    EXPECT_EQ(ReadBytes(Save), c.Expected);
    if (c.Shown) {
        EXPECT_EQ(LastShown(), *c.Shown);
    } else {
        EXPECT_TRUE(Windows->Messages.empty()) << Windows->Messages.front().Text;
    }
    EXPECT_EQ(Form1->UndoLastPatch1->Enabled(), c.UndoEnabled);
    if (c.Answer == 1) {
        ASSERT_EQ(Windows->DialogTitles.size(), 2u);
        EXPECT_EQ(Windows->DialogTitles[1],
                  "Pick a copy of the save from when the money was different");
    }
    if (c.OlderAmount) {
        EXPECT_EQ(
            Windows->InputPrompts,
            std::vector<std::string>{"The money the game showed when slot1-copy.sav was saved:"});
    }
}

const TAnswerCase AnswerCases[] = {
    {"ChangeAll",
     0,
     {},
     {},
     WithEveryZeroPatched(GameSave(0)),
     std::pair(Found, "17 places were replaced." + UndoLine),
     true},
    {"NarrowDown", 1, true, "25", WithMoneyPatched(GameSave(0)),
     std::pair(Found, "2 places were replaced." + UndoLine), true},
    // The copy held 7 nowhere: the amount is in the save, at no place the copy allows.
    {"NarrowDownToNothing", 1, true, "7", GameSave(0), std::pair(NoneSurvived, std::string()),
     false},
    {"NarrowDownCancelledAtTheCopy", 1, false, {}, GameSave(0), {}, false},
    {"NarrowDownCancelledAtTheAmount", 1, true, std::nullopt, GameSave(0), {}, false},
    {"ChangeNothing", 2, false, {}, GameSave(0), {}, false},
};

INSTANTIATE_TEST_SUITE_P(Window, QuestionAnswer, ::testing::ValuesIn(AnswerCases),
                         [](const auto& info) { return std::string(info.param.Name); });

// Sixteen places are still money's: no question, as GO always was.
TEST_F(Slips, SixteenPlacesAreNotAskedAbout) {
    Bytes sixteen, patched;
    for (int place = 0; place < 16; ++place) {
        sixteen.insert(sixteen.end(), {7, 0xF4, 0x01, 0, 0});
        patched.insert(patched.end(), {7, 0xFF, 0xE0, 0xF5, 0x05});
    }
    WriteBytes(Save, sixteen);
    Go("500");
    EXPECT_TRUE(Windows->Questions.empty());
    EXPECT_EQ(ReadBytes(Save), patched);
    EXPECT_EQ(LastShown(), std::pair(Found, "16 places were replaced." + UndoLine));
}

// The money in one or two places: no question either.
TEST_F(Slips, TheMoneyItselfIsNotAskedAbout) {
    WriteBytes(Save, GameSave(1234567));
    Go("1234567");
    EXPECT_TRUE(Windows->Questions.empty());
    EXPECT_EQ(ReadBytes(Save), WithMoneyPatched(GameSave(1234567)));
    EXPECT_EQ(LastShown(), std::pair(Found, "2 places were replaced." + UndoLine));
}

TEST_F(Slips, NarrowingFromTheMenuForAnyAmount) {
    WriteBytes(Save, GameSave(40));
    WriteBytes(Older, GameSave(25));
    Windows->AnswerNextDialog(Save);
    Windows->AnswerNextDialog(Older);
    Windows->AnswerNextInput("25");
    Form1->Edit1->SetText("40");
    Choose(*Form1->PatchWithOlderCopy1);
    EXPECT_TRUE(Windows->Questions.empty());
    EXPECT_EQ(ReadBytes(Save), WithMoneyPatched(GameSave(40)));
    EXPECT_EQ(LastShown(), std::pair(Found, "2 places were replaced." + UndoLine));
    EXPECT_EQ(ReadBytes(Older), GameSave(25)) << "the older copy is only read";

    // Undone as any GO is.
    Choose(*Form1->UndoLastPatch1);
    EXPECT_EQ(ReadBytes(Save), GameSave(40));
}

TEST_F(Slips, NarrowingWithAnOlderAmountThatIsNoNumber) {
    Windows->AnswerNextDialog(Save);
    Windows->AnswerNextDialog(Older);
    Windows->AnswerNextInput("1,000");
    Form1->Edit1->SetText("0");
    Choose(*Form1->PatchWithOlderCopy1);
    EXPECT_EQ(LastShown(), std::pair(std::string("'1,000' is not a valid integer value."),
                                     std::string("Write it without separators: 1000.")));
    EXPECT_EQ(Windows->Messages.back().Icon, TMessageIcon::Error);
    EXPECT_EQ(ReadBytes(Save), GameSave(0));
}

// Today's amount given for the copy would keep the places that did not change: the counts.
TEST_F(Slips, TodaysAmountForTheOlderCopyIsRefused) {
    Windows->AnswerNextDialog(Save);
    Windows->AnswerNextQuestion(1);
    Windows->AnswerNextDialog(Older);
    Windows->AnswerNextInput("0");
    Form1->Edit1->SetText("0");
    Click(*Form1->Button3);
    EXPECT_EQ(LastShown(), std::pair(std::string("0 is the money today, not in the older copy."),
                                     std::string("The places where both hold it are the ones that "
                                                 "did not change, not the money; type the money "
                                                 "the game showed when the copy was saved.")));
    EXPECT_EQ(ReadBytes(Save), GameSave(0));
}

TEST_F(Slips, AnOlderCopyThatCannotBeReadSaysSo) {
    const std::string missing = Folder.File("slot1-gone.sav");
    Windows->AnswerNextDialog(Save);
    Windows->AnswerNextDialog(missing);
    Windows->AnswerNextInput("25");
    Form1->Edit1->SetText("0");
    Choose(*Form1->PatchWithOlderCopy1);
    const auto [text, reason] = LastShown();
    EXPECT_EQ(text, "Cannot open file " + missing + ".");
    EXPECT_NE(reason.find("the older copy of the save"), std::string::npos) << reason;
    EXPECT_EQ(ReadBytes(Save), GameSave(0));
    EXPECT_FALSE(Form1->UndoLastPatch1->Enabled());
}

TEST_F(Slips, NotPresentSaysWhatTheSaveShows) {
    Bytes text = GameSave(0);
    std::memcpy(text.data() + 100, "gold 9500;", 10);
    WriteBytes(Save, text);
    Go("9500");
    EXPECT_EQ(LastShown(), std::pair(NotFound, std::string("9500 is in this save as text in 1 "
                                                           "place; this program changes 4-byte "
                                                           "whole numbers only.")));
}

// Each hint stands on the error box's reason line, under the parser's own message.
struct THintCase {
    const char* Name;
    const char* Entry;
    std::string Reason;
};

void PrintTo(const THintCase& hint, std::ostream* out) {
    *out << hint.Name;
}

class AmountHint : public Slips, public ::testing::WithParamInterface<THintCase> {};

TEST_P(AmountHint, StandsUnderTheError) {
    Form1->Edit1->SetText(GetParam().Entry);
    Click(*Form1->Button3);
    EXPECT_TRUE(Windows->DialogsOpened.empty()) << "no dialog for an amount that is none";
    ASSERT_EQ(Windows->Messages.size(), 1u);
    EXPECT_EQ(Windows->Messages.back().Icon, TMessageIcon::Error);
    EXPECT_EQ(Windows->Messages.back().Detail, GetParam().Reason);
}

const THintCase HintCases[] = {
    {"Separators", "1,000", "Write it without separators: 1000."},
    {"Decimals", "500.00", "Whole numbers only."},
    {"AWord", "500 gold", "The number alone: 500."},
    {"Nothing", "", "Type the money the game shows."},
    {"ASpaceAfterIt", "42 ", "A space after the number."},
    {"SpacesAroundIt", "  42 ", "A space after the number."},
    {"NoHintToGive", "abc", ""},
};

INSTANTIATE_TEST_SUITE_P(Window, AmountHint, ::testing::ValuesIn(HintCases),
                         [](const auto& info) { return std::string(info.param.Name); });

} // namespace
