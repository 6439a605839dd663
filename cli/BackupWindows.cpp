/*
 * Writes the original bytes of a save to a backup file by way of a temporary file in the same
 * folder. The temporary is filled, flushed and given the save's attributes before it is renamed
 * over the target, so an older backup stays in place until the new one is complete. Failures to
 * read the save's attributes, write, flush or rename raise EFCreateError, and the temporary's
 * destructor then deletes what was left.
 */
#include "Backup.h"
#include "Errors.h"
#include "UniqueHandle.h"
#include "WideText.h"

#include <algorithm>
#include <random>

namespace moneypatch::cli {

const char* const SBackupError = "Cannot create backup file %s: the save was not changed";

namespace {

[[noreturn]] void BackupFailed(const std::string& backupPath) {
    throw EFCreateError(FormatErrorMessage(SBackupError, backupPath));
}

bool WriteFully(HANDLE file, std::span<const std::uint8_t> bytes) {
    // WriteFile takes a 32-bit count, so larger data goes out in pieces: 3 GiB takes at least
    // three calls.
    constexpr std::size_t Chunk = 1u << 30;
    std::size_t done = 0;
    while (done < bytes.size()) {
        const DWORD want = static_cast<DWORD>(std::min(bytes.size() - done, Chunk));
        DWORD put = 0;
        // A successful call that wrote nothing would otherwise repeat forever.
        if (!WriteFile(file, bytes.data() + done, want, &put, nullptr) || put == 0)
            return false;
        done += put;
    }
    return true;
}

// A new file beside the backup, opened by us alone, removed again unless it takes the
// backup's place.
class TemporaryBackup {
public:
    explicit TemporaryBackup(const std::wstring& target) {
        std::random_device seed;
        for (int attempt = 0; attempt < 16 && !File; ++attempt) {
            Name = target + L".~" + std::to_wstring(seed()) + L".tmp";
            File = UniqueHandle(CreateFileW(Name.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                            CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
            // Only a name already taken is worth another try; other errors, such as a missing
            // folder, would come back for each new name.
            if (!File && GetLastError() != ERROR_FILE_EXISTS)
                break;
        }
        // An empty name tells the destructor that there is no file of ours to delete.
        if (!File)
            Name.clear();
    }
    TemporaryBackup(const TemporaryBackup&) = delete;
    TemporaryBackup& operator=(const TemporaryBackup&) = delete;
    ~TemporaryBackup() {
        // The file was opened without sharing, so it cannot be deleted until our own handle is
        // closed.
        File.Reset();
        if (!Name.empty())
            DeleteFileW(Name.c_str());
    }

    explicit operator bool() const { return static_cast<bool>(File); }
    HANDLE Get() const { return File.Get(); }

    void SetAttributes(DWORD attributes) {
        FILE_BASIC_INFO basic{};
        if (GetFileInformationByHandleEx(File.Get(), FileBasicInfo, &basic, sizeof basic)) {
            // Zero in this field means "leave unchanged", so NORMAL is what clears the attributes.
            // The other fields go back as they were read. A failure here is ignored and does not
            // fail the backup.
            basic.FileAttributes = attributes ? attributes : FILE_ATTRIBUTE_NORMAL;
            SetFileInformationByHandle(File.Get(), FileBasicInfo, &basic, sizeof basic);
        }
    }

    // An older backup of that name goes, a folder of that name refuses.
    bool MoveOver(const std::wstring& target) {
        // The open handle would block the rename. Attributes must therefore be set before this
        // call, as they go through the handle.
        File.Reset();
        if (!MoveFileExW(Name.c_str(), target.c_str(),
                         MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
            return false;
        // The file now bears the target's name, so the destructor has nothing to remove.
        Name.clear();
        return true;
    }

private:
    std::wstring Name;
    UniqueHandle File;
};

} // namespace

void WriteBackup(const std::string& savePath, const std::string& backupPath,
                 std::span<const std::uint8_t> originalBytes) {
    // Asked first, so that a save that cannot be found fails before a temporary file is created.
    const DWORD attributes = GetFileAttributesW(WideFromUtf8(savePath).c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES)
        BackupFailed(backupPath);
    const std::wstring target = WideFromUtf8(backupPath);
    TemporaryBackup temporary(target);
    if (!temporary || !WriteFully(temporary.Get(), originalBytes) ||
        !FlushFileBuffers(temporary.Get()))
        BackupFailed(backupPath);
    // Not the read-only mark: it would keep the next backup from replacing this one.
    temporary.SetAttributes(
        attributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE));
    if (!temporary.MoveOver(target))
        BackupFailed(backupPath);
}

} // namespace moneypatch::cli
