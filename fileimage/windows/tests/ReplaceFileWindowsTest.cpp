// ReplaceFileW's partial failures, each set up on disk as its documentation describes it,
// and what the save makes of them.
#include "ReplaceFileWindows.h"

#include "FileIoWindows.h"
#include "FileStateWindows.h"
#include "HeldFile.h"
#include "TempFolder.h"
#include "UniqueHandle.h"
#include "WideText.h"

#include <gtest/gtest.h>

using namespace moneypatch;
using namespace moneypatch::testing;

namespace {

const Bytes OldBytes{1, 2, 3};
const Bytes NewBytes{4, 5, 6};

struct TFailureCase {
    const char* What;
    DWORD Error;
    bool OriginalMovedToBackup; // the state ReplaceFileW left
    bool NewFileHeldOpen;       // so that it cannot be moved
    bool ThirdFileUnderTheName; // another program's file took the save's name meanwhile
    TReplaceOutcome Expected;
    Bytes SaveHolds;
    std::vector<std::string> Left;
};

// The three names in a fresh folder, and the two files once they are written.
struct TFolder {
    TempFolder Files;
    TReplaceParts Parts{ExtendedPath(WideFromUtf8(Files.File("slot.sav"))),
                        ExtendedPath(WideFromUtf8(Files.File("~new.tmp"))),
                        ExtendedPath(WideFromUtf8(Files.File("~old.bak"))),
                        {},
                        {}};
    void Write(const std::string& originalName) {
        WriteBytes(Files.File(originalName), OldBytes);
        WriteBytes(Files.File("~new.tmp"), NewBytes);
        Parts.Original = *IdAt(ExtendedPath(WideFromUtf8(Files.File(originalName))));
        Parts.New = *IdAt(Parts.Replacement);
    }
};

TEST(SettleFailedReplace, EachPartialFailureEndsWhole) {
    const std::vector<std::string> saveOnly{"slot.sav"}, saveAndNew{"slot.sav", "~new.tmp"};
    const TFailureCase cases[] = {
        {"original moved aside, new file not moved: the move is finished",
         ERROR_UNABLE_TO_MOVE_REPLACEMENT_2, true, false, false, TReplaceOutcome::Replaced,
         NewBytes, saveOnly},
        {"original moved aside, new file cannot move: the original goes back",
         ERROR_UNABLE_TO_MOVE_REPLACEMENT_2, true, true, false, TReplaceOutcome::OriginalInPlace,
         OldBytes, saveAndNew},
        {"new file not renamed, both names kept", ERROR_UNABLE_TO_MOVE_REPLACEMENT, false, false,
         false, TReplaceOutcome::OriginalInPlace, OldBytes, saveAndNew},
        {"said to keep both names, yet the original is under the backup's",
         ERROR_UNABLE_TO_MOVE_REPLACEMENT, true, false, false, TReplaceOutcome::OriginalInPlace,
         OldBytes, saveAndNew},
        {"original not removed, both names kept", ERROR_UNABLE_TO_REMOVE_REPLACED, false, false,
         false, TReplaceOutcome::OriginalInPlace, OldBytes, saveAndNew},
        {"any other error, both names kept", ERROR_ACCESS_DENIED, false, false, false,
         TReplaceOutcome::OriginalInPlace, OldBytes, saveAndNew},
        {"original moved aside and another file under its name: nothing is moved over it",
         ERROR_UNABLE_TO_MOVE_REPLACEMENT_2,
         true,
         false,
         true,
         TReplaceOutcome::Failed,
         Bytes{7},
         {"slot.sav", "~new.tmp", "~old.bak"}},
    };
    for (const TFailureCase& c : cases) {
        SCOPED_TRACE(c.What);
        TFolder folder;
        folder.Write(c.OriginalMovedToBackup ? "~old.bak" : "slot.sav");
        if (c.ThirdFileUnderTheName)
            WriteBytes(folder.Files.File("slot.sav"), Bytes{7});
        TUniqueHandle holder;
        if (c.NewFileHeldOpen)
            holder =
                TUniqueHandle(CreateFileW(folder.Parts.Replacement.c_str(), GENERIC_READ,
                                          FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));

        EXPECT_EQ(SettleFailedReplace(c.Error, folder.Parts), c.Expected);
        holder.Reset();
        EXPECT_EQ(ReadBytes(folder.Files.File("slot.sav")), c.SaveHolds);
        EXPECT_EQ(folder.Files.Entries(), c.Left);
    }
}

// Whatever the error said, the replace went through: the original under the backup's name
// goes, found by its ID.
TEST(SettleFailedReplace, AReplaceThatWentThroughAfterAllIsFinished) {
    TFolder folder;
    folder.Write("slot.sav");
    ASSERT_TRUE(MoveFileExW(folder.Parts.Replaced.c_str(), folder.Parts.Backup.c_str(), 0));
    ASSERT_TRUE(MoveFileExW(folder.Parts.Replacement.c_str(), folder.Parts.Replaced.c_str(), 0));
    EXPECT_EQ(SettleFailedReplace(ERROR_UNABLE_TO_REMOVE_REPLACED, folder.Parts),
              TReplaceOutcome::Replaced);
    EXPECT_EQ(ReadBytes(folder.Files.File("slot.sav")), NewBytes);
    EXPECT_EQ(folder.Files.Entries(), std::vector<std::string>{"slot.sav"});
}

TEST(SettleFailedReplace, AnOriginalThatCannotGoBackIsKeptAndNamed) {
    TFolder folder;
    folder.Write("~old.bak");
    // Neither file may be renamed while these are open.
    TUniqueHandle holdNew(CreateFileW(folder.Parts.Replacement.c_str(), GENERIC_READ,
                                      FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
    TUniqueHandle holdOld(CreateFileW(folder.Parts.Backup.c_str(), GENERIC_READ, FILE_SHARE_READ,
                                      nullptr, OPEN_EXISTING, 0, nullptr));
    EXPECT_EQ(SettleFailedReplace(ERROR_UNABLE_TO_MOVE_REPLACEMENT_2, folder.Parts),
              TReplaceOutcome::Failed);
    const std::string where = Utf8FromWide(WhereTheFilesAre(folder.Parts));
    EXPECT_EQ(where, "the original is " + folder.Files.File("~old.bak") + ", the new file is " +
                         folder.Files.File("~new.tmp"));
    holdNew.Reset();
    holdOld.Reset();
    EXPECT_EQ(ReadBytes(folder.Files.File("~old.bak")), OldBytes);
    EXPECT_EQ(folder.Files.Entries(), (std::vector<std::string>{"~new.tmp", "~old.bak"}));
}

// A scanner that holds the new file as the replace begins: a short hold is waited out and the
// replace goes through; a long one leaves the original under its name and the new file beside
// it, for the save to write into the original instead.
TEST(ReplaceKeepingIdentity, AHoldOnTheNewFileIsWaitedOutOrLeavesTheOriginal) {
    struct THold {
        const char* What;
        DWORD Milliseconds;
        TReplaceOutcome Expected;
    };
    for (const THold& hold : {THold{"for a moment", 800, TReplaceOutcome::Replaced},
                              THold{"for 20 s", 20'000, TReplaceOutcome::OriginalInPlace}}) {
        SCOPED_TRACE(hold.What);
        TFolder folder;
        folder.Write("slot.sav");
        TReplaceOutcome outcome = TReplaceOutcome::Failed;
        {
            THeldFile held(folder.Parts.Replacement, hold.Milliseconds);
            ASSERT_TRUE(held.Holding());
            outcome = ReplaceKeepingIdentity(folder.Parts);
        }
        EXPECT_EQ(outcome, hold.Expected);
        const bool replaced = hold.Expected == TReplaceOutcome::Replaced;
        EXPECT_EQ(ReadBytes(folder.Files.File("slot.sav")), replaced ? NewBytes : OldBytes);
        const std::vector<std::string> left =
            replaced ? std::vector<std::string>{"slot.sav"}
                     : std::vector<std::string>{"slot.sav", "~new.tmp"};
        EXPECT_EQ(folder.Files.Entries(), left);
    }
}

} // namespace
