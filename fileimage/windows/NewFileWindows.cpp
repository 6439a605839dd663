#include "NewFileWindows.h"

#include "FileIoWindows.h"
#include "ReplaceFileWindows.h"
#include "RetryWindows.h"
#include "TemporaryFileWindows.h"
#include "WideText.h"

#include <aclapi.h>

namespace moneypatch {
namespace {

// The marks a new file takes over itself; ReplaceFileW is documented to merge them too, but
// not every implementation does. Not the read-only mark: a backup with it would keep the
// next one from replacing it.
constexpr DWORD KeptMarks = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE;

TStatus Because(TAnswer answer, DWORD error) {
    return Answered(answer, SystemReason(error));
}
TStatus FailedNow() {
    return Answered(TAnswer::Failed, LastSystemReason());
}

// Gives the backup the save's own access list, none of the folder's inherited one: a save
// kept from others by an explicit list must not get a backup that anyone may read. Best
// effort where the file system keeps no lists.
void TakeOnAccessList(HANDLE backup, HANDLE save) {
    PACL list = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (GetSecurityInfo(save, SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr, &list,
                        nullptr, &descriptor) != ERROR_SUCCESS)
        return;
    SetSecurityInfo(backup, SE_FILE_OBJECT,
                    DACL_SECURITY_INFORMATION | PROTECTED_DACL_SECURITY_INFORMATION, nullptr,
                    nullptr, list, nullptr);
    LocalFree(descriptor);
}

class TWindowsNewFile final : public TNewFile {
public:
    TWindowsNewFile(std::wstring target, const TWindowsOriginal& original)
        : Temporary(WideFolderOf(target)), Bytes(TOpenFile::Borrowing(Temporary.Get())),
          Target(std::move(target)), Original(original) {}

    explicit operator bool() const { return static_cast<bool>(Temporary); }

    TSystemFile& Open() override { return Bytes; }
    // As the file was made: its ID is all a save compares.
    std::optional<TFileState> Identity() const override {
        TFileState state;
        state.Volume = Temporary.Id().Volume;
        state.Index = Temporary.Id().Index;
        return state;
    }

    // Owner, access list, streams and the rest come with ReplaceFileW for a stand-in; the file
    // is ours alone while open, and Windows has no inode flags.
    TStatus TakeOn(TTakeOn what) override {
        switch (what) {
        case TTakeOn::Owner:
        case TTakeOn::OwnerOrGroup:
        case TTakeOn::Flags:
        case TTakeOn::PrivateMode:
            break;
        case TTakeOn::SafePermissions:
            // Not the folder's inherited access list, but the save's own.
            TakeOnAccessList(Temporary.Get(), Original.File);
            Temporary.SetAttributes(Original.Attributes & KeptMarks);
            break;
        case TTakeOn::Permissions:
            Temporary.SetAttributes(Original.Attributes & KeptMarks);
            break;
        }
        return Done();
    }

    TStatus TakeName(TNaming naming) override {
        switch (naming) {
        case TNaming::OverOriginal:
            return ReplaceOriginal();
        case TNaming::Free:
            return TakeFreeName();
        case TNaming::Over:
            break;
        }
        // Renamed through its own handle, so that no other program gets hold of it between
        // its last byte and the rename; an older file of that name goes, a folder refuses.
        if (!Temporary.MoveOver(Target))
            return FailedNow();
        // NTFS logs a rename lazily: flushing the renamed file writes its new name through
        // before anything that depends on it is written elsewhere.
        FlushFileBuffers(Temporary.Get());
        return Done();
    }

private:
    TStatus ReplaceOriginal() {
        if (!Temporary.Close())
            return FailedNow();
        const std::wstring backup = FreeNameIn(WideFolderOf(Target), L".bak");
        if (backup.empty())
            return FailedNow();
        const TReplaceParts parts{Target,       Temporary.Name(), backup,
                                  *Original.Id, Temporary.Id(),   Original.Writable};
        switch (ReplaceKeepingIdentity(parts)) {
        case TReplaceOutcome::Replaced:
            Temporary.Release();
            return Done();
        case TReplaceOutcome::OriginalInPlace:
            // The new file goes with this object.
            return Answered(TAnswer::Refused);
        case TReplaceOutcome::Failed:
            break;
        }
        // Neither file is the user's save under its name: both stay where they are, named.
        Temporary.Release();
        return Answered(TAnswer::MovedAside, Utf8FromWide(WhereTheFilesAre(parts)));
    }

    // In one move through its own handle, never over a file that appeared meanwhile, then
    // flushed so that the new name is on disk before anything that relies on it.
    TStatus TakeFreeName() {
        if (!Temporary.MoveOver(Target, false)) {
            const DWORD error = GetLastError();
            const bool taken = error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS;
            return Because(taken ? TAnswer::NameTaken : TAnswer::Failed, error);
        }
        FlushFileBuffers(Temporary.Get());
        return Done();
    }

    TTemporaryFile Temporary;
    TOpenFile Bytes;
    std::wstring Target;
    TWindowsOriginal Original;
};

} // namespace

TStatus MakeNewFileWindows(const std::wstring& target, TNewFileRole role,
                           const TWindowsOriginal& original, std::unique_ptr<TNewFile>& made) {
    // A stand-in is put in place of the original by its ID.
    if (role == TNewFileRole::StandIn && !original.Id)
        return Answered(TAnswer::Failed, SystemReason(ERROR_INVALID_HANDLE));
    auto file = std::make_unique<TWindowsNewFile>(target, original);
    if (!*file) {
        // The folder takes no new file, but the original itself may be written.
        const DWORD error = GetLastError();
        return Because(error == ERROR_ACCESS_DENIED ? TAnswer::Refused : TAnswer::Failed, error);
    }
    made = std::move(file);
    return Done();
}

} // namespace moneypatch
