#include "Errors.h"
#include "FileIoPosix.h"
#include "SaveRoutesPosix.h"

#include <algorithm>
#include <unistd.h>
#include <vector>

namespace moneypatch {
namespace {

constexpr std::size_t CompareChunk = 1 << 20;
// Changes closer together than this go in one write: the same page costs no more to write
// once than twice.
constexpr std::size_t JoinGap = 4096;

// The bytes [First, End) of the new image that must be written.
struct TRange {
    std::size_t First = 0;
    std::size_t End = 0;
};

void AddChange(std::vector<TRange>& changes, std::size_t first, std::size_t end) {
    if (!changes.empty() && first <= changes.back().End + JoinGap)
        changes.back().End = end;
    else
        changes.push_back({first, end});
}

// Compares the file with `bytes` and returns the runs of bytes that differ, in order, those
// less than a page apart joined; where the sizes differ, the last run goes to the end of
// `bytes`. The whole image when the file cannot be read back.
std::vector<TRange> ChangedRuns(int fd, std::size_t fileSize, std::span<const std::uint8_t> bytes) {
    const std::vector<TRange> whole{{0, bytes.size()}};
    const std::size_t common = std::min(fileSize, bytes.size());
    std::vector<std::uint8_t> chunk(std::min(common, CompareChunk));
    std::vector<TRange> changes;
    for (std::size_t at = 0; at < common; at += chunk.size()) {
        const std::size_t size = std::min(chunk.size(), common - at);
        const std::span<const std::uint8_t> held(chunk.data(), size);
        if (ReadFullyAt(fd, {chunk.data(), size}, static_cast<off_t>(at)) !=
            static_cast<ssize_t>(size))
            return whole;
        const auto wanted = bytes.subspan(at, size);
        for (std::size_t i = 0; i < size;) {
            auto differs = std::mismatch(held.begin() + i, held.end(), wanted.begin() + i);
            if (differs.first == held.end())
                break;
            const auto first = static_cast<std::size_t>(differs.first - held.begin());
            std::size_t end = first + 1;
            while (end < size && held[end] != wanted[end])
                ++end;
            AddChange(changes, at + first, at + end);
            i = end;
        }
    }
    if (fileSize < bytes.size())
        AddChange(changes, fileSize, bytes.size());
    return changes;
}

} // namespace

void WriteIntoOriginal(const TOriginalFile& original, std::span<const std::uint8_t> bytes) {
    const auto fileSize = static_cast<std::size_t>(original.Info.st_size);
    const std::vector<TRange> changes = original.Readable
                                            ? ChangedRuns(original.Fd, fileSize, bytes)
                                            : std::vector<TRange>{{0, bytes.size()}};
    // All the comparing is done first, so that the writes follow each other closely.
    for (const TRange& change : changes)
        if (!WriteFullyAt(original.Fd, bytes.subspan(change.First, change.End - change.First),
                          static_cast<off_t>(change.First)))
            throw EWriteError(std::string(SWriteError));
    if ((fileSize > bytes.size() &&
         ftruncate(original.Fd, static_cast<off_t>(bytes.size())) != 0) ||
        fsync(original.Fd) != 0)
        throw EWriteError(std::string(SWriteError));
}

} // namespace moneypatch
