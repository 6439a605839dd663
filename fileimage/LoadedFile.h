// What a save needs to know of the file an image was loaded from, to tell whether someone
// else wrote it meanwhile: which file it was, its size, times and links as the load found
// them, when the load began, and a fingerprint of the bytes it read.
#pragma once

#include <cstdint>
#include <string>

namespace moneypatch {

// A file's state as its system reports it. Times are nanoseconds since 1970.
struct TFileState {
    std::uint64_t Volume = 0; // st_dev; the volume serial number on Windows
    std::uint64_t Index = 0;  // st_ino; the file index (ID) on Windows
    std::int64_t Size = 0;
    std::int64_t Modified = 0;
    std::int64_t Changed = 0; // st_ctim; ChangeTime on Windows
    std::uint64_t Links = 0;
    // Whether the file system keeps these times for certain: not where it shows times it does
    // not change on a write (FAT through FUSE), or times cached from before another machine's
    // change (sshfs).
    bool TimesKept = true;
};

struct TLoadedFile {
    std::string Path;
    TFileState State;
    std::int64_t LoadStarted = 0; // the system's clock just before the first byte was read
    // The fingerprint of the bytes the file held: those read by the load, or those a save
    // wrote, hashed from memory.
    std::uint64_t Hash = 0;
};

enum class TChangeVerdict {
    Unchanged,  // nothing to read: the file is as it was loaded
    ReadAgain,  // the times cannot tell: the bytes must be read again and compared
    OtherBytes, // another file under the name, or another size: written meanwhile
};

// Times prove nothing about a write in the same tick as the load, and some file systems keep
// whole seconds, FAT two: only a file last changed clearly before the load, and found with the
// same size, times and links on a file system that keeps times, counts as unchanged without a
// second read. Any metadata change
// (the mode set again, an attribute added, a copy-up) is a reason to read, not to refuse.
TChangeVerdict CompareWithLoad(const TLoadedFile& loaded, const TFileState& now);

} // namespace moneypatch
