// ReplaceFileW's partial failures, each set up on disk as its documentation describes it,
// and what the save makes of them.
#include "ReplaceFileWindows.h"

#include "FileIoWindows.h"
#include "TempFolder.h"
#include "UniqueHandle.h"
#include "WideText.h"

#include <gtest/gtest.h>

using namespace moneypatch;
using namespace moneypatch::testing;

namespace {

const Bytes OldBytes{1, 2, 3};
const Bytes NewBytes{4, 5, 6};

struct FailureCase {
    const char* What;
    DWORD Error;
    bool OriginalMovedToBackup; // the state ReplaceFileW left
    bool NewFileHeldOpen;       // so that it cannot be moved
    ReplaceOutcome Expected;
    Bytes SaveHolds;
    std::vector<std::string> Left;
};

TEST(SettleFailedReplace, EachPartialFailureEndsWhole) {
    const std::vector<std::string> saveOnly{"slot.sav"}, saveAndNew{"slot.sav", "~new.tmp"};
    const FailureCase cases[] = {
        {"original moved aside, new file not moved: the move is finished",
         ERROR_UNABLE_TO_MOVE_REPLACEMENT_2, true, false, ReplaceOutcome::Replaced, NewBytes,
         saveOnly},
        {"original moved aside, new file cannot move: the original goes back",
         ERROR_UNABLE_TO_MOVE_REPLACEMENT_2, true, true, ReplaceOutcome::OriginalInPlace, OldBytes,
         saveAndNew},
        {"new file not renamed, both names kept", ERROR_UNABLE_TO_MOVE_REPLACEMENT, false, false,
         ReplaceOutcome::OriginalInPlace, OldBytes, saveAndNew},
        {"said to keep both names, yet the original is under the backup's",
         ERROR_UNABLE_TO_MOVE_REPLACEMENT, true, false, ReplaceOutcome::OriginalInPlace, OldBytes,
         saveAndNew},
        {"original not removed, both names kept", ERROR_UNABLE_TO_REMOVE_REPLACED, false, false,
         ReplaceOutcome::OriginalInPlace, OldBytes, saveAndNew},
        {"any other error, both names kept", ERROR_ACCESS_DENIED, false, false,
         ReplaceOutcome::OriginalInPlace, OldBytes, saveAndNew},
    };
    for (const FailureCase& c : cases) {
        SCOPED_TRACE(c.What);
        TempFolder folder;
        const std::wstring replaced = ExtendedPath(WideFromUtf8(folder.File("slot.sav")));
        const std::wstring replacement = ExtendedPath(WideFromUtf8(folder.File("~new.tmp")));
        const std::wstring backup = ExtendedPath(WideFromUtf8(folder.File("~old.bak")));
        WriteBytes(folder.File(c.OriginalMovedToBackup ? "~old.bak" : "slot.sav"), OldBytes);
        WriteBytes(folder.File("~new.tmp"), NewBytes);
        UniqueHandle holder;
        if (c.NewFileHeldOpen)
            holder = UniqueHandle(CreateFileW(replacement.c_str(), GENERIC_READ, FILE_SHARE_READ,
                                              nullptr, OPEN_EXISTING, 0, nullptr));

        EXPECT_EQ(SettleFailedReplace(c.Error, replaced, replacement, backup), c.Expected);
        holder.Reset();
        EXPECT_EQ(ReadBytes(folder.File("slot.sav")), c.SaveHolds);
        EXPECT_EQ(folder.Entries(), c.Left);
    }
}

TEST(SettleFailedReplace, AnOriginalThatCannotGoBackIsKept) {
    TempFolder folder;
    const std::wstring replaced = ExtendedPath(WideFromUtf8(folder.File("slot.sav")));
    const std::wstring replacement = ExtendedPath(WideFromUtf8(folder.File("~new.tmp")));
    const std::wstring backup = ExtendedPath(WideFromUtf8(folder.File("~old.bak")));
    WriteBytes(folder.File("~old.bak"), OldBytes);
    WriteBytes(folder.File("~new.tmp"), NewBytes);
    // Neither file may be renamed while these are open.
    UniqueHandle holdNew(CreateFileW(replacement.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                     OPEN_EXISTING, 0, nullptr));
    UniqueHandle holdOld(CreateFileW(backup.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                     OPEN_EXISTING, 0, nullptr));
    EXPECT_EQ(
        SettleFailedReplace(ERROR_UNABLE_TO_MOVE_REPLACEMENT_2, replaced, replacement, backup),
        ReplaceOutcome::Failed);
    holdNew.Reset();
    holdOld.Reset();
    EXPECT_EQ(ReadBytes(folder.File("~old.bak")), OldBytes);
    EXPECT_EQ(folder.Entries(), (std::vector<std::string>{"~new.tmp", "~old.bak"}));
}

} // namespace
