#include "Backup.h"
#include "Errors.h"
#include "FileIoPosix.h"
#include "FilePlacePosix.h"
#include "SaveRoutesPosix.h"
#include "UniqueFd.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>

namespace moneypatch {
namespace {

constexpr int ReadFlags = O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY | O_NOFOLLOW;

} // namespace

void WriteBackup(const std::string& savePath, const std::string& backupPath,
                 std::span<const std::uint8_t> originalBytes, const TLoadedFile* loaded) {
    // Beside the save, in the one folder both are reached through: a folder swapped for a
    // link meanwhile cannot send the backup, or take its metadata, from anywhere else.
    if (FolderOf(backupPath) != FolderOf(savePath))
        BackupFailed(backupPath);
    const auto place = OpenFolderOf(savePath);
    const std::string name = backupPath.substr(backupPath.find_last_of('/') + 1);
    if (!place || name.empty() || name == place->Name)
        BackupFailed(backupPath);
    UniqueFd save(::openat(place->Folder.Get(), place->Name.c_str(), ReadFlags));
    // A save that is a symbolic link lends the backup its target's metadata; the backup
    // itself stays beside the link.
    std::optional<TFilePlace> target;
    if (!save && errno == ELOOP && (target = OpenPlaceOf(savePath)))
        save = UniqueFd(::openat(target->Folder.Get(), target->Name.c_str(), ReadFlags));
    TOriginalFile original;
    original.Fd = save.Get();
    original.Readable = true;
    if (!save || fstat(save.Get(), &original.Info) != 0 || !S_ISREG(original.Info.st_mode))
        BackupFailed(backupPath);
    // The bytes are the loaded file's: another file under the name by now is not theirs.
    if (loaded && loaded->Path == savePath &&
        (loaded->State.Volume != static_cast<std::uint64_t>(original.Info.st_dev) ||
         loaded->State.Index != static_cast<std::uint64_t>(original.Info.st_ino)))
        BackupFailed(backupPath);
    try {
        // The backup's own name is replaced, never followed: a link planted under it cannot
        // send the save's bytes elsewhere.
        if (PutNewFile(*place, name, TNewFileKind::Backup, &original, originalBytes, nullptr,
                       backupPath) != TNewFileOutcome::Done)
            BackupFailed(backupPath);
    } catch (const Exception&) {
        BackupFailed(backupPath);
    }
}

} // namespace moneypatch
