// The new files a save makes on Windows: the original's stand-in put over it with ReplaceFileW,
// a save under a free name, and a backup.
#include "NewFileWindows.h"

#include "Errors.h"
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

[[noreturn]] void RaiseCannotCreateNow(const std::string& path) {
    RaiseCannotCreate(path, LastSystemReason());
}

// The one way every new file is filled: `content` written whole to the file made in the
// original's folder, then flushed. Raises when the folder gives no file or a write fails.
void Fill(const TTemporaryFile& file, const TImageContent& content, const std::string& path) {
    if (!file)
        RaiseCannotCreateNow(path);
    TOpenFile filled = TOpenFile::Borrowing(file.Get());
    WriteContent(filled, content, false);
    if (!FlushFileBuffers(file.Get()))
        throw EWriteError(std::string(SWriteError), LastSystemReason());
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

} // namespace

TNewFileOutcome ReplaceThroughNewFile(TUniqueHandle& original, DWORD attributes,
                                      const std::wstring& final, const TImageContent& content,
                                      const std::string& path, std::optional<TFileId>& written) {
    const std::optional<TFileId> originalId = IdOf(original.Get());
    if (!originalId)
        RaiseCannotCreateNow(path);
    TTemporaryFile temporary(WideFolderOf(final));
    // The folder takes no new file, but the file itself may be written.
    if (!temporary && GetLastError() == ERROR_ACCESS_DENIED)
        return TNewFileOutcome::CannotStandIn;
    Fill(temporary, content, path);
    temporary.SetAttributes(attributes & KeptMarks);
    if (!temporary.Close())
        RaiseCannotCreateNow(path);

    const std::wstring backup = FreeNameIn(WideFolderOf(final), L".bak");
    if (backup.empty())
        RaiseCannotCreateNow(path);
    const TReplaceParts parts{final,       temporary.Name(), backup,
                              *originalId, temporary.Id(),   &original};
    switch (ReplaceKeepingIdentity(parts)) {
    case TReplaceOutcome::Replaced:
        written = temporary.Id();
        temporary.Release();
        return TNewFileOutcome::Done;
    case TReplaceOutcome::OriginalInPlace:
        // The new file goes as this returns.
        return TNewFileOutcome::CannotStandIn;
    case TReplaceOutcome::Failed:
        break;
    }
    // Neither file is the user's save under its name: both stay where they are, named.
    temporary.Release();
    EFCreateError error(FormatErrorMessage(SFCreateError, path) + ": " +
                        Utf8FromWide(WhereTheFilesAre(parts)));
    error.SaveMovedAside = true;
    throw error;
}

TNewFileOutcome CreateNewFile(const std::wstring& final, const TImageContent& content,
                              const std::string& path, std::optional<TFileId>& written) {
    TTemporaryFile temporary(WideFolderOf(final));
    Fill(temporary, content, path);
    if (!temporary.Close())
        RaiseCannotCreateNow(path);
    const std::wstring& from = temporary.Name();
    if (!RetryWhileHeld([&] {
            return MoveFileExW(from.c_str(), final.c_str(), MOVEFILE_WRITE_THROUGH) != 0;
        })) {
        const DWORD error = GetLastError();
        if (error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS)
            return TNewFileOutcome::NameTaken;
        RaiseCannotCreate(path, SystemReason(error));
    }
    written = temporary.Id();
    temporary.Release();
    return TNewFileOutcome::Done;
}

void BackupThroughNewFile(HANDLE save, DWORD attributes, const std::wstring& target,
                          const TImageContent& content, const std::string& path) {
    TTemporaryFile temporary(WideFolderOf(target));
    Fill(temporary, content, path);
    TakeOnAccessList(temporary.Get(), save);
    temporary.SetAttributes(attributes & KeptMarks);
    // An older backup of that name goes, a folder of that name refuses.
    if (!temporary.MoveOver(target))
        RaiseCannotCreateNow(path);
}

} // namespace moneypatch
