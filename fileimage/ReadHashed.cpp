// Reading a whole file piece by piece, hashed on the way.
#include "ReadHashed.h"

#include "ContentHash.h"

#include <algorithm>
#include <memory>

namespace moneypatch {

// Pieces reach `take` before the outcome is known, so what it gathered counts only once Whole
// comes back.
TReadResult ReadHashed(const TSystemFile& file, std::int64_t size, const TPieceTaker& take) {
    // Left unset: every byte used is read first.
    const auto buffer = std::make_unique_for_overwrite<std::uint8_t[]>(ReadPiece);
    TContentHash hash;
    for (std::int64_t at = 0; at < size;) {
        // With 128 KiB pieces, a `size` of 300000 is read as 131072, 131072 and 37856 bytes.
        const auto want = static_cast<std::size_t>(
            std::min<std::int64_t>(static_cast<std::int64_t>(ReadPiece), size - at));
        const std::span<std::uint8_t> piece(buffer.get(), want);
        const std::optional<std::size_t> got = file.ReadAt(piece, at);
        if (!got)
            return {TReadOutcome::Failed};
        // A short count is taken as the file's end and not retried.
        if (*got != want)
            return {TReadOutcome::OtherSize};
        hash.Add(piece);
        if (take)
            take(piece, at);
        at += static_cast<std::int64_t>(want);
    }
    // Without this probe, a file that grew would pass as whole on the hash of its first `size`
    // bytes.
    std::uint8_t extra = 0;
    const std::optional<std::size_t> more = file.ReadAt({&extra, 1}, size);
    if (!more)
        return {TReadOutcome::Failed};
    if (*more != 0)
        return {TReadOutcome::OtherSize};
    return {TReadOutcome::Whole, hash.Value()};
}

} // namespace moneypatch
