// What the window adds to GO for the player's safety: how many places changed, why a load
// or save failed, and a way back from the last patch, through the window's own menu.
#include "Click.h"
#include "FormFixture.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

using namespace components;
using namespace components::testing;
using namespace moneypatch::testing;
namespace fs = std::filesystem;

namespace {

const std::string Found = "Operation was a succes! Enjoy all the money given to you :-)";
const std::string NotFound = "The amount of money you specified is NOT present in the file!";
const Bytes Patched{0xFF, 0xE0, 0xF5, 0x05};
// Where the count line says the way back is, as each platform's window has it.
#ifdef _WIN32
const std::string UndoLine = "\nUndo: the window's menu (Alt+Space).";
#else
const std::string UndoLine = "\nUndo: right-click the window.";
#endif
using TShown = std::pair<std::string, std::string>;

class WayBack : public FormFixture {
protected:
    void Go(const std::string& entry, const std::string& path) {
        Windows->AnswerNextDialog(path);
        Form1->Edit1->SetText(entry);
        Click(*Form1->Button3);
    }
    // The text and the line under it of the last box shown.
    TShown LastShown() const {
        if (Windows->Messages.empty())
            return {};
        return {Windows->Messages.back().Text, Windows->Messages.back().Detail};
    }

    TempFolder Folder;
};

struct TCountCase {
    const char* Name;
    Bytes Save;
    const char* Entry;
    std::string Text;
    std::string Detail;
};

void PrintTo(const TCountCase& count, std::ostream* out) {
    *out << count.Name;
}

class CountLine : public WayBack, public ::testing::WithParamInterface<TCountCase> {};

TEST_P(CountLine, StandsUnderTheMessage) {
    const std::string path = Folder.File("slot.sav");
    WriteBytes(path, GetParam().Save);
    Go(GetParam().Entry, path);
    EXPECT_EQ(LastShown(), std::pair(GetParam().Text, GetParam().Detail));
}

const TCountCase CountCases[] = {
    {"OnePlace", {0xF4, 0x01, 0, 0}, "500", Found, "1 place was replaced." + UndoLine},
    {"ThreePlaces",
     {0xF4, 1, 0, 0, 0xF4, 1, 0, 0, 9, 0xF4, 1, 0, 0},
     "500",
     Found,
     "3 places were replaced." + UndoLine},
    // The bytes stay as they were, yet every copy counts, as the command counts them; there is
    // nothing to undo.
    {"TheReplacementItself", {0xFF, 0xE0, 0xF5, 0x05}, "99999999", Found, "1 place was replaced."},
    {"NotThere", {1, 2, 3, 4}, "500", NotFound, ""},
};

INSTANTIATE_TEST_SUITE_P(Window, CountLine, ::testing::ValuesIn(CountCases),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST_F(WayBack, AnErrorSaysWhyOnALineOfItsOwn) {
    // An error with no reason of its own has no line under it.
    Form1->Edit1->SetText("abc");
    Click(*Form1->Button3);
    EXPECT_EQ(LastShown(), (TShown("'abc' is not a valid integer value.", "")));

    const std::string missing = Folder.File("typo.sav");
    Go("500", missing);
    const auto [text, detail] = LastShown();
    EXPECT_EQ(text, "Cannot open file " + missing + ".");
    EXPECT_FALSE(detail.empty()) << "the system's reason";
    EXPECT_TRUE(detail.front() >= 'A' && detail.front() <= 'Z') << detail;
    EXPECT_EQ(detail.back(), '.') << detail;

    // A failed save also says what became of the file.
    const std::string readOnly = Folder.File("slot.sav");
    WriteBytes(readOnly, {0xF4, 0x01, 0, 0});
    fs::permissions(PathFromUtf8(readOnly),
                    fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
    Go("500", readOnly);
    EXPECT_EQ(LastShown(), (TShown("Cannot create file " + readOnly + ".",
                                   "The file is read-only; the save was not changed.")));
}

TEST_F(WayBack, NothingToUndoUntilAGoChangesASave) {
    EXPECT_FALSE(Form1->UndoLastPatch1->Enabled());
    EXPECT_TRUE(Form1->About1->Enabled());
    const std::string path = Folder.File("slot.sav");
    WriteBytes(path, {1, 2, 3, 4});
    Go("500", path);
    EXPECT_FALSE(Form1->UndoLastPatch1->Enabled()) << "nothing was found";
    WriteBytes(path, Patched);
    Go("99999999", path);
    EXPECT_FALSE(Form1->UndoLastPatch1->Enabled()) << "no byte changed";
    WriteBytes(path, {0xF4, 0x01, 0, 0});
    Go("500", path);
    EXPECT_TRUE(Form1->UndoLastPatch1->Enabled());
    Go("7", Folder.File("missing.sav"));
    EXPECT_TRUE(Form1->UndoLastPatch1->Enabled()) << "a GO that wrote nothing keeps the way back";
}

// A second GO that finds nothing, or fails, is no patch: the way back from the first stays.
TEST_F(WayBack, AGoThatChangesNothingKeepsTheWayBack) {
    const std::string path = Folder.File("slot.sav"), other = Folder.File("other.sav");
    const Bytes original{0xF4, 0x01, 0, 0, 9};
    WriteBytes(path, original);
    WriteBytes(other, {1, 2, 3, 4});
    Go("500", path);
    Go("500", path); // clicked twice: 500 is gone now
    EXPECT_EQ(LastShown(), (TShown(NotFound, "")));
    Go("500", other); // the wrong file
    Go("abc", other);
    EXPECT_TRUE(Form1->UndoLastPatch1->Enabled());
    Choose(*Form1->UndoLastPatch1);
    EXPECT_EQ(ReadBytes(path), original);
    EXPECT_EQ(LastShown(), (TShown("The last patch was undone.", "1 place was put back.")));
    EXPECT_EQ(ReadBytes(other), (Bytes{1, 2, 3, 4}));
}

// 99999999 over itself counts its places but changes no byte: no way back of its own, and
// the first GO's stays, with no line pointing at it.
TEST_F(WayBack, TheMaximumOverItselfKeepsTheWayBack) {
    const std::string first = Folder.File("first.sav"), second = Folder.File("second.sav");
    WriteBytes(first, {0xF4, 0x01, 0, 0});
    WriteBytes(second, Patched);
    Go("500", first);
    Go("99999999", second);
    EXPECT_EQ(LastShown(), (TShown(Found, "1 place was replaced.")));
    ASSERT_TRUE(Form1->UndoLastPatch1->Enabled());
    Choose(*Form1->UndoLastPatch1);
    EXPECT_EQ(ReadBytes(first), (Bytes{0xF4, 0x01, 0, 0}));
    EXPECT_EQ(ReadBytes(second), Patched);
}

TEST_F(WayBack, UndoPutsBackWhatTheLastGoFound) {
    const std::string path = Folder.File("slot 1.sav");
    // Overlapping copies of the amount: a replacement hides the next.
    const Bytes original{0, 0, 0, 0, 0, 0, 7, 0, 0, 0, 0};
    WriteBytes(path, original);
    Go("0", path);
    ASSERT_NE(ReadBytes(path), original);
    Choose(*Form1->UndoLastPatch1);
    EXPECT_EQ(ReadBytes(path), original);
    EXPECT_EQ(LastShown(), (TShown("The last patch was undone.", "2 places were put back.")));
    EXPECT_FALSE(Form1->UndoLastPatch1->Enabled()) << "undone once";
    const std::size_t shown = Windows->Messages.size();
    Choose(*Form1->UndoLastPatch1);
    EXPECT_EQ(Windows->Messages.size(), shown) << "a disabled item does nothing";
    EXPECT_EQ(ReadBytes(path), original);
}

TEST_F(WayBack, UndoIsRefusedWhenTheGameSavedAgain) {
    const std::string path = Folder.File("slot.sav");
    WriteBytes(path, {0xF4, 0x01, 0, 0, 1});
    Go("500", path);
    const Bytes savedAgain{0xFF, 0xE0, 0xF5, 0x05, 2};
    WriteBytes(path, savedAgain);
    Choose(*Form1->UndoLastPatch1);
    EXPECT_EQ(ReadBytes(path), savedAgain);
    ASSERT_FALSE(Windows->Messages.empty());
    EXPECT_EQ(Windows->Messages.back().Icon, TMessageIcon::Error);
    EXPECT_EQ(LastShown(),
              (TShown("Cannot undo the last patch of " + path + ".",
                      "It was written again after the patch; the save was not changed.")));
}

TEST_F(WayBack, OnlyTheLastGoIsUndone) {
    const std::string first = Folder.File("first.sav"), second = Folder.File("second.sav");
    WriteBytes(first, {0xF4, 0x01, 0, 0});
    WriteBytes(second, {7, 0, 0, 0});
    Go("500", first);
    Go("7", second);
    Choose(*Form1->UndoLastPatch1);
    EXPECT_EQ(ReadBytes(second), (Bytes{7, 0, 0, 0}));
    EXPECT_EQ(ReadBytes(first), Patched);
}

TEST_F(WayBack, AboutGivesTheVersionAndTheLicence) {
    Choose(*Form1->About1);
    const auto [text, detail] = LastShown();
    EXPECT_NE(text.find("Bramblecourt money patcher 1."), std::string::npos) << text;
    EXPECT_NE(detail.find("MIT License"), std::string::npos) << detail;
    EXPECT_EQ(Windows->Messages.back().Icon, TMessageIcon::None);
}

} // namespace
