// The two ways a save reaches the disk. Through a new file renamed over the original, so that
// a failure or a kill at any moment leaves either the whole original or the whole new file;
// taken whenever the new file can stand in for the original in every respect. Otherwise into
// the original itself, writing only the bytes that change.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <sys/stat.h>

namespace moneypatch {

// The file a save replaces, open and locked for writing.
struct TOriginalFile {
    int Fd = -1;
    struct stat Info {};
    bool Readable = false; // opened for reading too, so its bytes can be compared
};

// Puts a new file holding `bytes` in place of `target`: with the original's owner, group,
// mode and extended attributes when there is an `original`, or as a new file of the user's.
// Returns false, with the original untouched and nothing left behind, when the folder
// refuses the new file or the rename, or when the new file cannot take on all the original
// has. Raises EWriteError when the bytes cannot be written or synced and EFCreateError
// (naming `path`) on any other failure.
bool ReplaceThroughNewFile(const std::string& target, const TOriginalFile* original,
                           std::span<const std::uint8_t> bytes, const std::string& path);

// Writes `bytes` into the original through its locked descriptor: only the runs of bytes that
// differ from what the file holds (those less than a page apart in one write), all found
// before the first is written, then syncs. Raises EWriteError when that fails.
void WriteIntoOriginal(const TOriginalFile& original, std::span<const std::uint8_t> bytes);

} // namespace moneypatch
