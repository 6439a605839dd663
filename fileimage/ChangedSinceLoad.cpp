#include "ChangedSinceLoad.h"

#include "ContentHash.h"

#include <algorithm>
#include <vector>

namespace moneypatch {
namespace {

constexpr std::size_t ReadPiece = std::size_t{1} << 20;

// Reads the whole file again piece by piece: `same(at, piece)` says whether each piece is as
// expected, and the file must end where expected.
template <typename Same> bool ReadsBackAs(const TSystemFile& file, std::int64_t size, Same same) {
    std::vector<std::uint8_t> piece(std::min<std::size_t>(
        ReadPiece, static_cast<std::size_t>(std::max<std::int64_t>(size, 1))));
    for (std::int64_t at = 0;;) {
        const auto want = static_cast<std::size_t>(
            std::min<std::int64_t>(static_cast<std::int64_t>(piece.size()), size - at));
        const std::span<std::uint8_t> wanted(piece.data(), want == 0 ? 1 : want);
        const std::optional<std::size_t> got = file.ReadAt(wanted, at);
        if (!got)
            return false;
        if (want == 0)
            return *got == 0;
        if (*got != want || !same(static_cast<std::size_t>(at), wanted.first(want)))
            return false;
        at += static_cast<std::int64_t>(want);
    }
}

} // namespace

bool StillAsKnown(const TSystemFile& file, const TFileState& now, const TLoadedFile& known,
                  std::span<const std::uint8_t> image) {
    switch (CompareWithLoad(known, now)) {
    case TChangeVerdict::Unchanged:
        return true;
    case TChangeVerdict::OtherBytes:
        return false;
    case TChangeVerdict::ReadAgain:
        break;
    }
    if (!known.Hashed)
        return now.Size == static_cast<std::int64_t>(image.size()) &&
               ReadsBackAs(file, now.Size,
                           [&](std::size_t at, std::span<const std::uint8_t> piece) {
                               return std::equal(piece.begin(), piece.end(), image.begin() + at);
                           });
    TContentHash hash;
    return ReadsBackAs(file, now.Size,
                       [&](std::size_t, std::span<const std::uint8_t> piece) {
                           hash.Add(piece);
                           return true;
                       }) &&
           hash.Value() == known.Hash;
}

} // namespace moneypatch
