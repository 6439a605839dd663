// The ways a save reaches the disk. Through a new file renamed over the original, so that a
// failure or a kill at any moment leaves either the whole original or the whole new file;
// taken whenever the new file can stand in for the original in every respect. Otherwise into
// the original itself, writing only the bytes that change. A save of a file that does not
// exist yet, and a backup, are new files written the same way.
#pragma once

#include "FilePlacePosix.h"

#include <cstdint>
#include <span>
#include <string>
#include <sys/stat.h>

namespace moneypatch {

class TContentHash;

// The file a save replaces, open and locked for writing.
struct TOriginalFile {
    int Fd = -1;
    struct stat Info {};
    bool Readable = false; // opened for reading too, so its bytes can be compared
};

enum class TNewFileKind {
    // Replaces the original under its name; only as its exact double.
    Replace,
    // Takes a name nobody has, with the mode the kernel gives a new file.
    Create,
    // Takes or replaces a name beside the original, with as much of the original's owner,
    // group, mode and attributes as can be kept, and never more access for anyone.
    Backup,
};

enum class TNewFileOutcome {
    Done,
    // The folder takes no new file from this user, or refuses the rename, or the new file
    // cannot be the original's double: nothing was left behind.
    NotHere,
    // For Create: a file appeared under the name meanwhile, and was left alone.
    NameTaken,
};

// Writes `bytes` to a new file in `place`'s folder and puts it under `name` there, synced,
// with the folder synced after; `original` is the file whose metadata it takes on (not for
// Create). Feeds `hash` the bytes as they are written, when given. Raises EWriteError when
// the bytes cannot be written or synced and EFCreateError (naming `path`) on any other
// failure; nothing is left behind either way.
TNewFileOutcome PutNewFile(const TFilePlace& place, const std::string& name, TNewFileKind kind,
                           const TOriginalFile* original, std::span<const std::uint8_t> bytes,
                           TContentHash* hash, const std::string& path);

// Writes `bytes` into the original through its locked descriptor: only the runs of bytes that
// differ from what the file holds (those less than a page apart in one write), all found
// before the first is written, then syncs. Raises EWriteError when that fails.
void WriteIntoOriginal(const TOriginalFile& original, std::span<const std::uint8_t> bytes);

} // namespace moneypatch
