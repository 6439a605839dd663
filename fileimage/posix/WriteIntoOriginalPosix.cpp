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

// What a write into the original changes, with what the file held there before, so that a
// save that fails part way can put it back.
struct TChanges {
    std::vector<TRange> Runs;
    // The file's old bytes of each run, one after the other (a run past the file's old end
    // has only the part inside it); the old tail when the image is shorter.
    std::vector<std::uint8_t> OldBytes;
    bool Restorable = false;
};

void AddChange(std::vector<TRange>& changes, std::size_t first, std::size_t end) {
    if (!changes.empty() && first <= changes.back().End + JoinGap)
        changes.back().End = end;
    else
        changes.push_back({first, end});
}

// Compares the file with `bytes` and returns the runs of bytes that differ, in order, those
// less than a page apart joined; where the sizes differ, the last run goes to the end of
// `bytes`. The whole image, not restorable, when the file cannot be read back.
TChanges ChangedRuns(int fd, std::size_t fileSize, std::span<const std::uint8_t> bytes) {
    const TChanges whole{{{0, bytes.size()}}, {}, false};
    const std::size_t common = std::min(fileSize, bytes.size());
    std::vector<std::uint8_t> chunk(std::min(common, CompareChunk));
    TChanges changes;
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
            AddChange(changes.Runs, at + first, at + end);
            i = end;
        }
    }
    if (fileSize < bytes.size())
        AddChange(changes.Runs, fileSize, bytes.size());

    // The old bytes are read again run by run: a joined run may span two chunks.
    const auto keep = [&](std::size_t first, std::size_t end) {
        const std::size_t size = end - first;
        changes.OldBytes.resize(changes.OldBytes.size() + size);
        std::span<std::uint8_t> old(changes.OldBytes.data() + changes.OldBytes.size() - size, size);
        return ReadFullyAt(fd, old, static_cast<off_t>(first)) == static_cast<ssize_t>(size);
    };
    for (const TRange& run : changes.Runs)
        if (run.First < common && !keep(run.First, std::min(run.End, common)))
            return whole;
    if (fileSize > bytes.size() && !keep(bytes.size(), fileSize))
        return whole;
    changes.Restorable = true;
    return changes;
}

// Puts back the old bytes of the first `written` runs (the last of them perhaps written only
// in part) and the file's old size, then syncs. Best effort: the save has failed already;
// false when the file may keep some of the new bytes.
bool Restore(int fd, std::size_t fileSize, std::size_t imageSize, const TChanges& changes,
             std::size_t written) {
    if (!changes.Restorable)
        return written == 0;
    bool restored = true;
    const std::size_t common = std::min(fileSize, imageSize);
    std::size_t at = 0;
    for (std::size_t i = 0; i < changes.Runs.size(); ++i) {
        const TRange& run = changes.Runs[i];
        if (run.First >= common)
            continue;
        const std::size_t size = std::min(run.End, common) - run.First;
        if (i < written)
            restored &= WriteFullyAt(fd, std::span(changes.OldBytes).subspan(at, size),
                                     static_cast<off_t>(run.First));
        at += size;
    }
    if (fileSize > imageSize)
        restored &= WriteFullyAt(fd, std::span(changes.OldBytes).subspan(at),
                                 static_cast<off_t>(imageSize));
    restored &= ftruncate(fd, static_cast<off_t>(fileSize)) == 0;
    restored &= fsync(fd) == 0;
    return restored;
}

} // namespace

void WriteIntoOriginal(const TOriginalFile& original, std::span<const std::uint8_t> bytes) {
    const auto fileSize = static_cast<std::size_t>(original.Info.st_size);
    const TChanges changes = original.Readable ? ChangedRuns(original.Fd, fileSize, bytes)
                                               : TChanges{{{0, bytes.size()}}, {}, false};
    const auto failed = [&](std::size_t written) {
        EWriteError error(std::string(SWriteError), SystemReason(errno));
        error.SavePartlyWritten = !Restore(original.Fd, fileSize, bytes.size(), changes, written);
        throw error;
    };
    // All the comparing is done first, so that the writes follow each other closely.
    for (std::size_t i = 0; i < changes.Runs.size(); ++i) {
        const TRange& run = changes.Runs[i];
        if (!WriteFullyAt(original.Fd, bytes.subspan(run.First, run.End - run.First),
                          static_cast<off_t>(run.First)))
            failed(i + 1);
    }
    if ((fileSize > bytes.size() &&
         ftruncate(original.Fd, static_cast<off_t>(bytes.size())) != 0) ||
        fsync(original.Fd) != 0)
        failed(changes.Runs.size());
}

} // namespace moneypatch
