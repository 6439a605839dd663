#include "Backup.h"
#include "Errors.h"
#include "FileIoWindows.h"
#include "UniqueHandle.h"
#include "WideText.h"

#include <random>

namespace moneypatch {

namespace {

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
            if (!File && GetLastError() != ERROR_FILE_EXISTS)
                break;
        }
        if (!File)
            Name.clear();
    }
    TemporaryBackup(const TemporaryBackup&) = delete;
    TemporaryBackup& operator=(const TemporaryBackup&) = delete;
    ~TemporaryBackup() {
        File.Reset();
        if (!Name.empty())
            DeleteFileW(Name.c_str());
    }

    explicit operator bool() const { return static_cast<bool>(File); }
    HANDLE Get() const { return File.Get(); }

    void SetAttributes(DWORD attributes) {
        FILE_BASIC_INFO basic{};
        if (GetFileInformationByHandleEx(File.Get(), FileBasicInfo, &basic, sizeof basic)) {
            basic.FileAttributes = attributes ? attributes : FILE_ATTRIBUTE_NORMAL;
            SetFileInformationByHandle(File.Get(), FileBasicInfo, &basic, sizeof basic);
        }
    }

    // An older backup of that name goes, a folder of that name refuses.
    bool MoveOver(const std::wstring& target) {
        File.Reset();
        if (!MoveFileExW(Name.c_str(), target.c_str(),
                         MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
            return false;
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

} // namespace moneypatch
