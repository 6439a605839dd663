// The save a backup is made of on Windows, and the name beside it the backup takes.
#include "FileIoWindows.h"
#include "FileStateWindows.h"
#include "NewFileWindows.h"
#include "SaveTarget.h"
#include "WideText.h"

namespace moneypatch {
namespace {

// Made as carefully as a save's new file: a new file beside the backup's name, opened by us
// alone, flushed, then renamed over any older backup through its own handle, so that no
// other program gets hold of it between the last byte and the rename; on any failure it is
// removed again through that handle.
class TWindowsBackupSource final : public TBackupSource {
public:
    TWindowsBackupSource(std::wstring backup, TUniqueHandle file, DWORD attributes)
        : Backup(std::move(backup)), File(std::move(file)), Attributes(attributes) {}

    std::optional<TFileState> State() const override { return StateOf(File.Get()); }

    void RemoveLeftovers() override {}
    int NewFileKinds() const override { return NewFileKindsWindows(); }
    TStatus MakeNewFile(int, TNewFileRole role, std::unique_ptr<TNewFile>& made) override {
        return MakeNewFileWindows(Backup, role, {File.Get(), nullptr, std::nullopt, Attributes},
                                  made);
    }
    void SyncFolder() override {}

private:
    std::wstring Backup;
    TUniqueHandle File; // the save's bytes, a link resolved
    DWORD Attributes;
};

} // namespace

TStatus OpenBackupSource(const std::string& savePath, const std::string& backupPath,
                         std::unique_ptr<TBackupSource>& source) {
    const std::wstring save = ExtendedPath(WideFromUtf8(savePath));
    if (save.empty())
        return Answered(TAnswer::Failed, LastSystemReason());
    // No read, write or delete access: no sharing mode can refuse it.
    TUniqueHandle file(CreateFileW(save.c_str(), READ_CONTROL | FILE_READ_ATTRIBUTES,
                                   FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                   OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    BY_HANDLE_FILE_INFORMATION info{};
    if (!file || !GetFileInformationByHandle(file.Get(), &info))
        return Answered(TAnswer::Failed, LastSystemReason());
    if (GetFileType(file.Get()) != FILE_TYPE_DISK ||
        (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
        return Answered(TAnswer::Failed, SystemReason(ERROR_INVALID_FUNCTION));
    std::wstring backup = ExtendedPath(WideFromUtf8(backupPath));
    if (backup.empty())
        return Answered(TAnswer::Failed, LastSystemReason());
    source = std::make_unique<TWindowsBackupSource>(std::move(backup), std::move(file),
                                                    info.dwFileAttributes);
    return Done();
}

} // namespace moneypatch
