// The new files a save makes in a folder: the original's stand-in, a save under a free name,
// and a backup. Each is written whole and synced before it takes its name, the folder synced
// after; a failure or a kill before then leaves nothing behind where the file system offers
// unnamed files.
#pragma once

#include "FilePlacePosix.h"
#include "ImageContent.h"
#include "SaveTarget.h"

#include <cstdint>
#include <span>
#include <string>
#include <sys/stat.h>

namespace moneypatch {

// The file a new file takes after: open as `Fd`, as `fstat` found it.
struct TOriginalFile {
    int Fd = -1;
    struct stat Info {};
};

// Replaces the file named `place.Name` with a new file holding `content`, only as the original's
// exact double: owner, group, mode, inode flags and every extended attribute. CannotStandIn
// when it cannot be one, or the folder refuses the new file or the rename. Raises
// EWriteError when the bytes cannot be written or synced and EFCreateError (naming `path`)
// on any other failure. `written` tells which file was put under the name.
TNewFileOutcome ReplaceThroughNewFile(const TFilePlace& place, const TOriginalFile& original,
                                      const TImageContent& content, const std::string& path,
                                      std::optional<TFileState>& written);

// Puts a new file holding `content` under `place.Name`, which must be free, with the mode the
// kernel gives a new file. NameTaken when a file appeared there meanwhile. Raises as above,
// also when the folder refuses.
TNewFileOutcome CreateNewFile(const TFilePlace& place, const TImageContent& content,
                              const std::string& path, std::optional<TFileState>& written);

// Takes or replaces `name` in `place`'s folder with a new file holding `content`, with as much
// of the original's owner, group, mode and attributes as can be kept, and never more access
// for anyone. Raises an Exception with the reason when it cannot be made.
void BackupThroughNewFile(const TFilePlace& place, const std::string& name,
                          const TOriginalFile& original, const TImageContent& content,
                          const std::string& path);

} // namespace moneypatch
