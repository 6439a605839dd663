// The journal of a write into the original: what identifies the file, every run about to be
// written with its bytes before and after, and a checksum over it all, kept on disk until the
// write is done, so that a power cut halfway through can be undone by the next run.
#pragma once

#include "LoadedFile.h"
#include "SystemFile.h"
#include "WriteIntoOriginal.h"

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace moneypatch {

// Which file, and what it holds before and after the write.
struct TJournalHead {
    std::uint64_t Volume = 0;
    std::uint64_t Index = 0;
    std::int64_t OldSize = 0;
    std::int64_t NewSize = 0;
    // The fingerprints of the whole file before and after the write.
    std::uint64_t OldHash = 0;
    std::uint64_t NewHash = 0;
};

struct TJournal : TJournalHead {
    // The runs with their old and new bytes, laid out as a write's plan keeps them.
    TInPlacePlan Plan;
};

std::vector<std::uint8_t> EncodeJournal(const TJournalHead& head, const TInPlacePlan& plan);
// Nothing when `bytes` are not a whole journal: cut off before they were on disk, or not one.
std::optional<TJournal> DecodeJournal(std::span<const std::uint8_t> bytes);

enum class TJournalVerdict {
    // The file is wholly as the write left it: only the journal was still to go.
    Finished,
    // Outside the runs the file is as before the write, each run before, after or torn: the
    // old bytes may be put back.
    CutOff,
    // Written otherwise since (the game saved again), or not the journal's file at all.
    Changed,
    // The file could not be read to tell.
    Unreadable,
};

// What the file open as `file`, whose state is `state`, is to `journal`.
TJournalVerdict JudgeJournal(const TSystemFile& file, const TFileState& state,
                             const TJournal& journal);

} // namespace moneypatch
