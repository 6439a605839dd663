// The original bytes of a save, kept beside it before it is patched.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "FileImage.h"

namespace moneypatch {

// "Cannot create backup file %s: the save was not changed"
extern const char* const SBackupError;

// Writes the bytes of the save at `savePath` as `image` loaded them, its changes left out, to
// `backupPath` beside it,
// with what it may keep of the save (its owner, group and permission bits, its access list; on
// Windows its hidden, system and archive marks), never more access for anyone. The bytes go to
// a new file that replaces any older backup of that name only once it is complete and on
// disk. A save that is another file by now than the one loaded lends the backup nothing.
// Raises EFCreateError, naming the backup and why, when it cannot be made.
void WriteBackup(const std::string& savePath, const std::string& backupPath,
                 const TFileImage& image);

} // namespace moneypatch
