#include "Backup.h"

#include "Errors.h"

namespace moneypatch {

const char* const SBackupError = "Cannot create backup file %s: the save was not changed";

void BackupFailed(const std::string& backupPath) {
    throw EFCreateError(FormatErrorMessage(SBackupError, backupPath));
}

} // namespace moneypatch
