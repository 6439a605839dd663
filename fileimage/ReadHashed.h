// The one way a file is read whole: in pieces through one small buffer, each piece hashed as it
// arrives, and the end proved to be where the size said.
#pragma once

#include "SystemFile.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>

namespace moneypatch {

// What is read at a time: small enough to stay in the processor's cache between the read and
// the hash, and to be the only memory a pass over a save of any size needs.
inline constexpr std::size_t ReadPiece = std::size_t{128} << 10;

enum class TReadOutcome {
    Whole,
    Failed,    // a read failed: LastSystemReason says why
    OtherSize, // the file ended early, or goes on past `size`
};

struct TReadResult {
    TReadOutcome Outcome = TReadOutcome::Failed;
    std::uint64_t Hash = 0; // of all `size` bytes, when whole
};

// Each piece as read, and where it begins; it may be changed, after it was hashed.
using TPieceTaker = std::function<void(std::span<std::uint8_t> piece, std::int64_t at)>;

// Reads the `size` bytes of `file` from its start, hands each piece to `take` (when given) and
// then reads one byte past the end, which must not be there.
TReadResult ReadHashed(const TSystemFile& file, std::int64_t size, const TPieceTaker& take = {});

} // namespace moneypatch
