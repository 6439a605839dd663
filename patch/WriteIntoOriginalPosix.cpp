#include "Errors.h"
#include "FileIoPosix.h"
#include "SaveRoutesPosix.h"

#include <algorithm>
#include <unistd.h>
#include <vector>

namespace moneypatch {
namespace {

constexpr std::size_t CompareChunk = 1 << 20;

// The bytes [First, End) of the new image that must be written.
struct TRange {
    std::size_t First = 0;
    std::size_t End = 0;
};

// Compares the file with `bytes` and returns the range from the first to the last byte that
// differs; where the sizes differ, the range runs to the end of `bytes`. The whole image when
// the file cannot be read back.
TRange ChangedRange(int fd, std::size_t fileSize, std::span<const std::uint8_t> bytes) {
    const TRange whole{0, bytes.size()};
    const std::size_t common = std::min(fileSize, bytes.size());
    std::vector<std::uint8_t> chunk(std::min(common, CompareChunk));
    std::size_t first = common;
    std::size_t end = 0;
    for (std::size_t at = 0; at < common; at += chunk.size()) {
        const std::size_t size = std::min(chunk.size(), common - at);
        const std::span<std::uint8_t> held(chunk.data(), size);
        if (ReadFullyAt(fd, held, static_cast<off_t>(at)) != static_cast<ssize_t>(size))
            return whole;
        const auto wanted = bytes.subspan(at, size);
        auto differs = std::mismatch(held.begin(), held.end(), wanted.begin());
        if (differs.first == held.end())
            continue;
        first = std::min(first, at + static_cast<std::size_t>(differs.first - held.begin()));
        auto last = std::mismatch(held.rbegin(), held.rend(), wanted.rbegin());
        end = at + size - static_cast<std::size_t>(last.first - held.rbegin());
    }
    if (fileSize != bytes.size())
        return {first, bytes.size()};
    return first < end ? TRange{first, end} : TRange{};
}

} // namespace

void WriteIntoOriginal(const TOriginalFile& original, std::span<const std::uint8_t> bytes) {
    const auto fileSize = static_cast<std::size_t>(original.Info.st_size);
    const TRange range =
        original.Readable ? ChangedRange(original.Fd, fileSize, bytes) : TRange{0, bytes.size()};
    if (range.End > range.First &&
        !WriteFullyAt(original.Fd, bytes.subspan(range.First, range.End - range.First),
                      static_cast<off_t>(range.First)))
        throw EWriteError(std::string(SWriteError));
    if ((fileSize > bytes.size() &&
         ftruncate(original.Fd, static_cast<off_t>(bytes.size())) != 0) ||
        fsync(original.Fd) != 0)
        throw EWriteError(std::string(SWriteError));
}

} // namespace moneypatch
