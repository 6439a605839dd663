// The save's way where no new file can stand in for the original: writing into the original
// itself, only the bytes that change, with the old ones kept so that a failure can be undone.
#pragma once

#include "ImageContent.h"
#include "SystemFile.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace moneypatch {

// The bytes [First, End) of the new content that must be written.
struct TRun {
    std::size_t First = 0;
    std::size_t End = 0;
    bool operator==(const TRun&) const = default;
};

// What a write into the original changes, with what the file held there before.
struct TInPlacePlan {
    // The runs of bytes that differ, in order, those less than a page apart joined; where the
    // content is longer, the last run goes to its end.
    std::vector<TRun> Runs;
    // The content's bytes of each run, one after the other, when restorable.
    std::vector<std::uint8_t> NewBytes;
    // The file's old bytes of each run, one after the other (a run past the file's old end
    // has only the part inside it), then the old tail when the content is shorter.
    std::vector<std::uint8_t> OldBytes;
    // False when the file could not be read back: the whole content is then one run, and a
    // failure cannot be undone.
    bool Restorable = false;
    // False when the file, read whole, is not the one expected (another program wrote it), or
    // could not be read to tell.
    bool AsExpected = true;
    // The fingerprint of the file as it was, where the plan read it whole.
    std::optional<std::uint64_t> OldHash = std::nullopt;
};

// Compares the file, `fileSize` bytes long, with `content`; all of it is read before anything
// is written, so that the writes follow each other closely. With `expected`, the fingerprint of
// the bytes the file should hold, the whole file is hashed on the way.
TInPlacePlan PlanInPlaceWrite(const TSystemFile& file, std::size_t fileSize,
                              const TImageContent& content,
                              std::optional<std::uint64_t> expected = std::nullopt);

// The plan for a file known to be the content's own source, as loaded: only its changed runs
// are read, each to keep its old bytes and to leave out the bytes it does not change.
TInPlacePlan PlanRunsWrite(const TSystemFile& file, const TImageContent& content);

// Writes the plan's runs, gives the file the content's size and syncs it. False, with nothing
// written, when the plan found the file is not the one expected. When the writing fails, puts
// the old bytes and the old size back and raises EWriteError with the system's reason, marked
// SavePartlyWritten when the undo failed too.
bool WritePlan(TSystemFile& file, std::size_t fileSize, const TImageContent& content,
               const TInPlacePlan& plan);

// Puts back the old bytes of every run of `plan` and the file's old size, `fileSize`, over a
// write of `contentSize` bytes, then syncs; false when the file may keep some of the new bytes.
bool PutBackPlan(TSystemFile& file, std::size_t fileSize, std::size_t contentSize,
                 const TInPlacePlan& plan);

// PlanInPlaceWrite, then WritePlan.
bool WriteIntoOriginal(TSystemFile& file, std::size_t fileSize, const TImageContent& content,
                       std::optional<std::uint64_t> expected = std::nullopt);

} // namespace moneypatch
