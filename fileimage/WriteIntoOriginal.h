// The save's way where no new file can stand in for the original: writing into the original
// itself, only the bytes that change, with the old ones kept so that a failure can be undone.
#pragma once

#include "SystemFile.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace moneypatch {

// The bytes [First, End) of the new image that must be written.
struct TRun {
    std::size_t First = 0;
    std::size_t End = 0;
    bool operator==(const TRun&) const = default;
};

// What a write into the original changes, with what the file held there before.
struct TInPlacePlan {
    // The runs of bytes that differ, in order, those less than a page apart joined; where the
    // image is longer, the last run goes to its end.
    std::vector<TRun> Runs;
    // The file's old bytes of each run, one after the other (a run past the file's old end
    // has only the part inside it), then the old tail when the image is shorter.
    std::vector<std::uint8_t> OldBytes;
    // False when the file could not be read back: the whole image is then one run, and a
    // failure cannot be undone.
    bool Restorable = false;
};

// Compares the file, `fileSize` bytes long, with `image`; all of it is read before anything is
// written, so that the writes follow each other closely.
TInPlacePlan PlanInPlaceWrite(const TSystemFile& file, std::size_t fileSize,
                              std::span<const std::uint8_t> image);

// Writes the plan's runs, gives the file the image's size and syncs it. When any of that
// fails, puts the old bytes and the old size back and raises EWriteError with the system's
// reason, marked SavePartlyWritten when the undo failed too.
void WriteIntoOriginal(TSystemFile& file, std::size_t fileSize,
                       std::span<const std::uint8_t> image);

} // namespace moneypatch
