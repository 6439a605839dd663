// The original bytes of a save, kept beside it before it is patched.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "LoadedFile.h"

namespace moneypatch {

// "Cannot create backup file %s: the save was not changed"
extern const char* const SBackupError;

// Raises the EFCreateError that names the backup.
[[noreturn]] void BackupFailed(const std::string& backupPath);

// Writes `originalBytes`, the save at `savePath` as it was read, to `backupPath` beside it,
// with the save's permission bits (on Windows its hidden, system and archive marks). The bytes
// go to a new file that replaces any older backup of that name only once it is complete and
// on disk. `loaded`, when given, is the file the bytes were read from: a save that is another
// file by now lends the backup nothing. Raises EFCreateError, naming the backup, when it
// cannot be made.
void WriteBackup(const std::string& savePath, const std::string& backupPath,
                 std::span<const std::uint8_t> originalBytes, const TLoadedFile* loaded = nullptr);

} // namespace moneypatch
