#include "ChangedSinceLoad.h"

#include "ContentHash.h"

#include <algorithm>
#include <memory>

namespace moneypatch {

bool StillAsKnown(const TSystemFile& file, const TFileState& now, const TLoadedFile& known) {
    switch (CompareWithLoad(known, now)) {
    case TChangeVerdict::Unchanged:
        return true;
    case TChangeVerdict::OtherBytes:
        return false;
    case TChangeVerdict::ReadAgain:
        break;
    }
    // The whole file again, piece by piece, and then its end where it was expected.
    // Left unset: every byte used is read first.
    const auto piece = std::make_unique_for_overwrite<std::uint8_t[]>(HashedPiece);
    TContentHash hash;
    for (std::int64_t at = 0; at < now.Size;) {
        const auto want = static_cast<std::size_t>(
            std::min<std::int64_t>(static_cast<std::int64_t>(HashedPiece), now.Size - at));
        const std::span<std::uint8_t> wanted(piece.get(), want);
        const std::optional<std::size_t> got = file.ReadAt(wanted, at);
        if (!got || *got != want)
            return false;
        hash.Add(wanted);
        at += static_cast<std::int64_t>(want);
    }
    std::uint8_t extra = 0;
    const std::optional<std::size_t> more = file.ReadAt({&extra, 1}, now.Size);
    return more && *more == 0 && hash.Value() == known.Hash;
}

} // namespace moneypatch
