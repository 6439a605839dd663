#include "Errors.h"
#include "FileIoWindows.h"
#include "FileStateWindows.h"
#include "NewFileWindows.h"
#include "WideText.h"

namespace moneypatch {
namespace {

// Made as carefully as a save's new file: a new file beside the backup's name, opened by us
// alone, flushed, then renamed over any older backup through its own handle, so that no
// other program gets hold of it between the last byte and the rename; on any failure it is
// removed again through that handle.
class TWindowsBackupSource final : public TBackupSource {
public:
    TWindowsBackupSource(std::string path, TUniqueHandle file, DWORD attributes)
        : Path(std::move(path)), File(std::move(file)), Attributes(attributes) {}

    std::optional<TFileState> State() const override { return StateOf(File.Get()); }

    void PutBackup(const std::string& backupPath, const TImageContent& content) override {
        const std::wstring target = ExtendedPath(WideFromUtf8(backupPath));
        if (target.empty())
            RaiseCannotCreate(Path, LastSystemReason());
        BackupThroughNewFile(File.Get(), Attributes, target, content, Path);
    }

private:
    std::string Path;
    TUniqueHandle File; // the save's bytes, a link resolved
    DWORD Attributes;
};

} // namespace

std::unique_ptr<TBackupSource> OpenBackupSource(const std::string& savePath) {
    const std::wstring save = ExtendedPath(WideFromUtf8(savePath));
    if (save.empty())
        return nullptr;
    // No read, write or delete access: no sharing mode can refuse it.
    TUniqueHandle file(CreateFileW(save.c_str(), READ_CONTROL | FILE_READ_ATTRIBUTES,
                                   FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                   OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    BY_HANDLE_FILE_INFORMATION info{};
    if (!file || !GetFileInformationByHandle(file.Get(), &info))
        return nullptr;
    if (GetFileType(file.Get()) != FILE_TYPE_DISK ||
        (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
        SetLastError(ERROR_INVALID_FUNCTION);
        return nullptr;
    }
    return std::make_unique<TWindowsBackupSource>(savePath, std::move(file), info.dwFileAttributes);
}

} // namespace moneypatch
