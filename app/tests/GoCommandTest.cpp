// Whole runs of GO on the real window, with the dialog and message boxes scripted and the
// saves real files.
#include "Click.h"
#include "CutOffSave.h"
#include "FormFixture.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

using namespace components;
using namespace components::testing;
using namespace moneypatch::testing;
namespace fs = std::filesystem;

namespace {

// Spelled out again because the program's own copies are in an unnamed namespace of Unit1.cpp; a
// change of wording there fails these tests.
const std::string Found = "Operation was a succes! Enjoy all the money given to you :-)";
const std::string NotFound = "The amount of money you specified is NOT present in the file!";

class GoCommand : public FormFixture {
protected:
    // Types `entry`, clicks GO and answers the dialog with `answer` (nothing: no dialog
    // is expected, or it is cancelled when `cancel` is set).
    void Go(const std::string& entry, std::optional<std::string> answer) {
        // Queued before the click, because the command opens its dialog while the click is being
        // handled. An empty optional plays the part of Cancel.
        Windows->AnswerNextDialog(std::move(answer));
        GoWithoutDialog(entry);
    }
    // Scripts no dialog answer, for entries that must fail before a dialog opens.
    void GoWithoutDialog(const std::string& entry) {
        Form1->Edit1->SetText(entry);
        Click(*Form1->Button3);
    }

    // Leaves the detail line unset, although GO's success box has one; a test that cares about it
    // checks Detail by itself.
    TShownMessage Message(const std::string& text) const {
        return {Application->Title(), text, TMessageIcon::None};
    }
    TShownMessage Error(const std::string& text) const {
        return {Application->Title(), text, TMessageIcon::Error};
    }

    // GoogleTest makes a new fixture object for each test, so each starts with a folder of its
    // own.
    TempFolder Folder;
};

TEST_F(GoCommand, FoundAmountIsReplacedEverywhereAndTheSaveWritten) {
    const std::string path = Folder.File("slot 1.sav");
    // 500 is 0x1F4, stored low byte first as F4 01 00 00. The second copy starts at offset 5, so
    // places that are not multiples of four must be found too.
    WriteBytes(path, {0xF4, 0x01, 0, 0, 7, 0xF4, 0x01, 0, 0});
    Go("500", path);
    // 99999999 is 0x05F5E0FF, hence FF E0 F5 05; the 7 between the copies must survive.
    EXPECT_EQ(ReadBytes(path), (Bytes{0xFF, 0xE0, 0xF5, 0x05, 7, 0xFF, 0xE0, 0xF5, 0x05}));
    EXPECT_EQ(Windows->Messages, std::vector{Message(Found)});
    // Each recorded string is the file name the dialog was pre-filled with, empty before a first
    // choice.
    EXPECT_EQ(Windows->DialogsOpened, std::vector<std::string>{""});
    EXPECT_EQ(Form1->OpenDialog1->FileName, path);
}

TEST_F(GoCommand, AbsentAmountRewritesTheSameBytesAndSaysSo) {
    const std::string path = Folder.File("slot.sav");
    const Bytes original = PatternBytes(5000, 3);
    WriteBytes(path, original);
    // Set an hour back so that a rewrite shows even where file times are coarse.
    fs::last_write_time(path, fs::file_time_type::clock::now() - std::chrono::hours(1));
    // Read back rather than computed, since the file system may round the time it was given.
    const auto before = fs::last_write_time(path);
    // The largest signed 32-bit number, stored as FF FF FF 7F; the test depends on the pattern not
    // containing those bytes.
    Go("$7FFFFFFF", path);
    EXPECT_EQ(ReadBytes(path), original);
    EXPECT_NE(fs::last_write_time(path), before)
        << "the save is written whether or not anything was found";
    EXPECT_EQ(Windows->Messages, std::vector{Message(NotFound)});
}

TEST_F(GoCommand, EntryIsConvertedAsTyped) {
    const std::string path = Folder.File("slot.sav");
    // A leading space is skipped, "$2A" is hexadecimal for 42, and -1 is stored as four FF bytes
    // in two's complement.
    const std::pair<std::string, Bytes> cases[] = {
        {" 42", {42, 0, 0, 0}},
        {"$2A", {42, 0, 0, 0}},
        {"-1", {0xFF, 0xFF, 0xFF, 0xFF}},
    };
    for (const auto& [entry, stored] : cases) {
        // Written anew each round, because the round before left 99999999 in the file.
        WriteBytes(path, stored);
        Go(entry, path);
        EXPECT_EQ(ReadBytes(path), (Bytes{0xFF, 0xE0, 0xF5, 0x05})) << entry;
    }
    // Messages pile up over the loop, one for each entry.
    EXPECT_EQ(Windows->Messages, std::vector(3, Message(Found)));
}

TEST_F(GoCommand, BadEntryIsReportedAndNoDialogOpens) {
    // The space after "42 " is refused, unlike the leading one accepted in
    // EntryIsConvertedAsTyped.
    const std::pair<std::string, std::string> cases[] = {
        {"", "'' is not a valid integer value."},
        {"abc", "'abc' is not a valid integer value."},
        {"42 ", "'42 ' is not a valid integer value."},
        {"1,000", "'1,000' is not a valid integer value."},
    };
    std::vector<TShownMessage> expected;
    for (const auto& [entry, shown] : cases) {
        GoWithoutDialog(entry);
        expected.push_back(Error(shown));
        EXPECT_EQ(Form1->Edit1->Text(), entry) << "the entry keeps its text";
    }
    EXPECT_EQ(Windows->Messages, expected);
    EXPECT_TRUE(Windows->DialogsOpened.empty());
}

TEST_F(GoCommand, CancelInTheFirstRunDoesNothingAtAll) {
    Go("500", std::nullopt);
    EXPECT_EQ(Windows->DialogsOpened, std::vector<std::string>{""});
    EXPECT_TRUE(Windows->Messages.empty());
    EXPECT_EQ(Form1->OpenDialog1->FileName, "");
    // Nothing was put in the folder, so an empty listing shows the cancelled run created no file
    // either.
    EXPECT_TRUE(Folder.Entries().empty());
}

TEST_F(GoCommand, CancelInALaterRunLeavesTheEarlierFileAlone) {
    const std::string path = Folder.File("slot.sav");
    WriteBytes(path, {0xF4, 0x01, 0, 0});
    Go("500", path);
    // The file now holds 99999999 and, after it, an amount the second run would find.
    WriteBytes(path, {0xFF, 0xE0, 0xF5, 0x05, 7, 0, 0, 0});
    Go("7", std::nullopt);

    EXPECT_EQ(ReadBytes(path), (Bytes{0xFF, 0xE0, 0xF5, 0x05, 7, 0, 0, 0}));
    EXPECT_EQ(Windows->Messages, std::vector{Message(Found)}) << "the cancelled run shows nothing";
    // The second dialog opens on the path kept in FileName by the first run, and cancelling must
    // not clear it.
    EXPECT_EQ(Windows->DialogsOpened, (std::vector<std::string>{"", path}))
        << "pre-filled with the last file";
    EXPECT_EQ(Form1->OpenDialog1->FileName, path);
}

TEST_F(GoCommand, MissingFileTypedIntoTheDialogCannotBeOpened) {
    const std::string path = Folder.File("typo.sav");
    Go("500", path);
    EXPECT_EQ(Windows->Messages, std::vector{Error("Cannot open file " + path + ".")});
    // The failed run must not leave a new, empty file under the mistyped name.
    EXPECT_FALSE(fs::exists(PathFromUtf8(path)));
}

TEST_F(GoCommand, ReadOnlySaveIsReportedAndUnchanged) {
    const std::string path = Folder.File("slot.sav");
    const Bytes original{0xF4, 0x01, 0, 0};
    WriteBytes(path, original);
    fs::permissions(PathFromUtf8(path),
                    fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
    Go("500", path);
    // "Cannot create" rather than "Cannot open": reading still works without the write bits, so
    // the run gets as far as writing the save.
    EXPECT_EQ(Windows->Messages, std::vector{Error("Cannot create file " + path + ".")});
    EXPECT_EQ(ReadBytes(path), original);
    EXPECT_EQ(Form1->Edit1->Text(), "500");
    EXPECT_EQ(Form1->OpenDialog1->FileName, path);
}

TEST_F(GoCommand, TheReplacementAmountItselfIsFoundAndKept) {
    const std::string path = Folder.File("slot.sav");
    const Bytes original{1, 0xFF, 0xE0, 0xF5, 0x05, 2};
    WriteBytes(path, original);
    // Each place is overwritten with the value it already holds, which must still count as found
    // although no byte differs.
    Go("99999999", path);
    EXPECT_EQ(ReadBytes(path), original);
    EXPECT_EQ(Windows->Messages, std::vector{Message(Found)});
}

// A power cut during an earlier write into the save left it half written: GO puts it back and
// says so before it reads the save, then patches it whole.
TEST_F(GoCommand, ACutOffSaveIsPutBackFirstAndThenPatched) {
    const std::string path = Folder.File("slot.sav");
    Bytes original = PatternBytes(9000, 4);
    Bytes patched = original;
    // The amount at 4094 covers bytes 4094 to 4097 and so straddles 4096, the figure given to
    // CutOffSave; the one at 8000 lies wholly beyond it.
    for (std::size_t at : {std::size_t{4094}, std::size_t{8000}}) {
        std::copy_n(Bytes{0xF4, 0x01, 0, 0}.begin(), 4, original.begin() + at);
        std::copy_n(Bytes{0xFF, 0xE0, 0xF5, 0x05}.begin(), 4, patched.begin() + at);
    }
    WriteBytes(path, original);
    CutOffSave(path, patched, 4096);
    Go("500", path);
    // Asserted, not just expected, because the lines below index both messages.
    ASSERT_EQ(Windows->Messages.size(), 2u);
    EXPECT_EQ(Windows->Messages[0],
              Message("An earlier save of this file was cut off; it was put back as it was "
                      "before."));
    EXPECT_EQ(Windows->Messages[0].Detail, path);
    EXPECT_EQ(Windows->Messages[1], Message(Found));
    // Both amounts must be replaced, which shows the patch ran on the restored save and not on the
    // torn one.
    EXPECT_TRUE(ReadBytes(path) == patched);
    EXPECT_FALSE(fs::exists(PathFromUtf8(JournalBeside(path))));
}

// One that cannot be put back now is not read, let alone saved over: GO stops at the error.
TEST_F(GoCommand, ACutOffSaveThatCannotBePutBackStopsGo) {
    const std::string path = Folder.File("slot.sav");
    Bytes original = PatternBytes(9000, 4);
    Bytes patched = original;
    std::copy_n(Bytes{0xF4, 0x01, 0, 0}.begin(), 4, original.begin() + 4094);
    std::copy_n(Bytes{0xFF, 0xE0, 0xF5, 0x05}.begin(), 4, patched.begin() + 4094);
    WriteBytes(path, original);
    CutOffSave(path, patched, 4096);
    // Taken after the cut, since the torn bytes, not the original ones, are what must still be
    // there at the end.
    const Bytes torn = ReadBytes(path);
    // Removed only now, because the set-up above still has to write the file.
    fs::permissions(PathFromUtf8(path),
                    fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
    Go("500", path);
    // Exactly one message: no outcome of a patch may follow the error.
    EXPECT_EQ(Windows->Messages,
              std::vector{Error("An earlier save of " + path +
                                " was cut off, and it was not put back: the file is read-only.")});
    EXPECT_TRUE(ReadBytes(path) == torn);
}

TEST_F(GoCommand, TheWindowIsReadyAgainAfterAnError) {
    const std::string good = Folder.File("good.sav");
    WriteBytes(good, {0xF4, 0x01, 0, 0});
    // The first run ends in an exception; the second must still open its dialog, patch and report.
    Go("500", Folder.File("missing.sav"));
    Go("500", good);
    ASSERT_EQ(Windows->Messages.size(), 2u);
    EXPECT_EQ(Windows->Messages[1], Message(Found));
}

} // namespace
