#include "Backup.h"
#include "Errors.h"
#include "FilePlacePosix.h"
#include "SaveRoutesPosix.h"
#include "UniqueFd.h"

#include <fcntl.h>
#include <sys/stat.h>

namespace moneypatch {

void WriteBackup(const std::string& savePath, const std::string& backupPath,
                 std::span<const std::uint8_t> originalBytes) {
    // The save as it is now lends the backup its owner, mode and attributes.
    UniqueFd save(::open(savePath.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    TOriginalFile original;
    original.Fd = save.Get();
    original.Readable = true;
    if (!save || fstat(save.Get(), &original.Info) != 0 || !S_ISREG(original.Info.st_mode))
        BackupFailed(backupPath);
    // The backup's own name is replaced, never followed: a link planted under it cannot
    // send the save's bytes elsewhere.
    const auto place = OpenFolderOf(backupPath);
    if (!place)
        BackupFailed(backupPath);
    try {
        if (PutNewFile(*place, place->Name, TNewFileKind::Backup, &original, originalBytes, nullptr,
                       backupPath) != TNewFileOutcome::Done)
            BackupFailed(backupPath);
    } catch (const Exception&) {
        BackupFailed(backupPath);
    }
}

} // namespace moneypatch
