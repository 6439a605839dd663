#include "Backup.h"
#include "FileIoWindows.h"
#include "TemporaryFileWindows.h"
#include "UniqueHandle.h"
#include "WideText.h"

#include <aclapi.h>

namespace moneypatch {
namespace {

// Gives the backup the save's own access list, none of the folder's inherited one: a save
// kept from others by an explicit list must not get a backup that anyone may read. Best
// effort where the file system keeps no lists.
void TakeOnAccessList(HANDLE backup, const std::wstring& save) {
    UniqueHandle file(CreateFileW(save.c_str(), READ_CONTROL,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    PACL list = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (!file || GetSecurityInfo(file.Get(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr,
                                 nullptr, &list, nullptr, &descriptor) != ERROR_SUCCESS)
        return;
    SetSecurityInfo(backup, SE_FILE_OBJECT,
                    DACL_SECURITY_INFORMATION | PROTECTED_DACL_SECURITY_INFORMATION, nullptr,
                    nullptr, list, nullptr);
    LocalFree(descriptor);
}

} // namespace

// Made as carefully as a save's new file: a new file beside the backup's name, opened by us
// alone, flushed, then renamed over any older backup through its own handle, so that no
// other program gets hold of it between the last byte and the rename; on any failure it is
// removed again through that handle.
void WriteBackup(const std::string& savePath, const std::string& backupPath,
                 std::span<const std::uint8_t> originalBytes, const TLoadedFile*) {
    const std::wstring save = ExtendedPath(WideFromUtf8(savePath));
    const std::wstring target = ExtendedPath(WideFromUtf8(backupPath));
    const DWORD attributes =
        save.empty() ? INVALID_FILE_ATTRIBUTES : GetFileAttributesW(save.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || target.empty())
        BackupFailed(backupPath);
    TemporaryFile temporary(FolderOf(target));
    if (!temporary || !WriteFully(temporary.Get(), originalBytes) ||
        !FlushFileBuffers(temporary.Get()))
        BackupFailed(backupPath);
    TakeOnAccessList(temporary.Get(), save);
    // Not the read-only mark: it would keep the next backup from replacing this one.
    temporary.SetAttributes(
        attributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE));
    // An older backup of that name goes, a folder of that name refuses.
    if (!temporary.MoveOver(target))
        BackupFailed(backupPath);
}

} // namespace moneypatch
