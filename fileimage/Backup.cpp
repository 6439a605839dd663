// The backup of a save: beside it, of the bytes loaded, made as a new file.
#include "Backup.h"

#include "Errors.h"
#include "FileReasons.h"
#include "PutNewFile.h"
#include "SaveTarget.h"

namespace moneypatch {
namespace {

[[noreturn]] void BackupFailed(const std::string& backupPath, std::string reason) {
    throw EFCreateError(FormatErrorMessage(SBackupError, backupPath), std::move(reason));
}

} // namespace

const char* const SBackupError = "Cannot create backup file %s: the save was not changed";

void WriteBackup(const std::string& savePath, const std::string& backupPath,
                 const TFileImage& image) {
    const TLoadedFile* loaded = image.Loaded();
    // Beside the save, in the one folder both are reached through: a folder swapped for a
    // link meanwhile cannot send the backup, or take its metadata, from anywhere else.
    if (!SamePath(FolderOf(backupPath), FolderOf(savePath)) || NameIn(backupPath).empty() ||
        SamePath(backupPath, savePath))
        BackupFailed(backupPath, std::string(SReasonBackupBeside));
    std::unique_ptr<TBackupSource> source;
    if (const TStatus opened = OpenBackupSource(savePath, backupPath, source); !opened.Done())
        BackupFailed(backupPath, ReasonFor(opened));
    // The bytes are the loaded file's: another file under the name by now is not theirs.
    const std::optional<TFileState> state = source->State();
    if (!state)
        BackupFailed(backupPath, LastSystemReason());
    if (loaded && loaded->Path == savePath &&
        (loaded->State.Volume != state->Volume || loaded->State.Index != state->Index))
        BackupFailed(backupPath, std::string(SReasonChanged));
    // A first backup takes its name, a later one replaces the older only once it is complete
    // and on disk.
    TPutNewFile put;
    try {
        put = PutNewFile(*source, TNewFileRole::Backup, TNaming::Over,
                         image.LoadedContent(backupPath));
    } catch (const Exception& error) {
        BackupFailed(backupPath, error.Reason);
    }
    if (!put.Status.Done())
        BackupFailed(backupPath, ReasonFor(put.Status));
}

} // namespace moneypatch
