#include "Backup.h"
#include "Errors.h"
#include "FileIoPosix.h"
#include "UniqueFd.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace moneypatch {

namespace {

// A new file beside the backup, readable by its owner only until it takes the backup's
// place; removed again unless it does.
class TemporaryBackup {
public:
    explicit TemporaryBackup(const std::string& backupPath)
        : Name(FolderOf(backupPath) + "/.moneypatch-backup-XXXXXX") {
        Fd = UniqueFd(::mkostemp(Name.data(), O_CLOEXEC));
        if (!Fd)
            Name.clear();
    }
    TemporaryBackup(const TemporaryBackup&) = delete;
    TemporaryBackup& operator=(const TemporaryBackup&) = delete;
    ~TemporaryBackup() {
        if (!Name.empty())
            ::unlink(Name.c_str());
    }

    explicit operator bool() const { return static_cast<bool>(Fd); }
    int Get() const { return Fd.Get(); }

    // Closes the file (its bytes are already on disk) and moves it over `target`; an
    // older backup of that name goes, a folder of that name refuses.
    bool CloseAndRenameOver(const std::string& target) {
        Fd.Reset();
        if (::rename(Name.c_str(), target.c_str()) != 0)
            return false;
        Name.clear();
        return true;
    }

private:
    std::string Name;
    UniqueFd Fd;
};

} // namespace

void WriteBackup(const std::string& savePath, const std::string& backupPath,
                 std::span<const std::uint8_t> originalBytes) {
    struct stat original {};
    if (::stat(savePath.c_str(), &original) != 0)
        BackupFailed(backupPath);
    TemporaryBackup temporary(backupPath);
    if (!temporary || !WriteFully(temporary.Get(), originalBytes))
        BackupFailed(backupPath);
    // Keeping the owner needs privilege; without it the backup is simply the caller's, but
    // its group may still be kept where the caller is a member of it. Before the mode, since
    // a change of owner may clear the set-id bits.
    if (::fchown(temporary.Get(), original.st_uid, original.st_gid) != 0 &&
        ::fchown(temporary.Get(), static_cast<uid_t>(-1), original.st_gid) != 0) {
        // Not a failure of the backup.
    }
    if (::fchmod(temporary.Get(), original.st_mode & 07777) != 0 || ::fsync(temporary.Get()) != 0)
        BackupFailed(backupPath);
    if (!temporary.CloseAndRenameOver(backupPath))
        BackupFailed(backupPath);
    // Make the rename durable before the save goes ahead.
    UniqueFd folder(::open(FolderOf(backupPath).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (folder && ::fsync(folder.Get()) != 0) {
        // Some file systems cannot sync a folder; the backup is in place all the same.
    }
}

} // namespace moneypatch
