#include "WriteIntoOriginal.h"

#include "ContentHash.h"
#include "Errors.h"

#include <algorithm>

namespace moneypatch {
namespace {

constexpr std::size_t CompareChunk = std::size_t{1} << 20;
// Changes closer together than this go in one write: the same page costs no more to write
// once than twice.
constexpr std::size_t JoinGap = 4096;

void AddChange(std::vector<TRun>& runs, std::size_t first, std::size_t end) {
    if (!runs.empty() && first <= runs.back().End + JoinGap)
        runs.back().End = end;
    else
        runs.push_back({first, end});
}

bool ReadAllAt(const TSystemFile& file, std::span<std::uint8_t> buffer, std::size_t at) {
    const std::optional<std::size_t> got = file.ReadAt(buffer, static_cast<std::int64_t>(at));
    return got && *got == buffer.size();
}

// Puts back the old bytes of the first `written` runs (the last of them perhaps written only
// in part) and the file's old size, then syncs. Best effort: the save has failed already;
// false when the file may keep some of the new bytes.
bool Undo(TSystemFile& file, std::size_t fileSize, std::size_t imageSize, const TInPlacePlan& plan,
          std::size_t written) {
    // Nothing written and the size as it was: only the sync failed, over the old bytes.
    if (written == 0 && fileSize == imageSize)
        return true;
    if (!plan.Restorable)
        return written == 0;
    bool restored = true;
    const std::size_t common = std::min(fileSize, imageSize);
    const std::span<const std::uint8_t> old(plan.OldBytes);
    std::size_t at = 0;
    for (std::size_t i = 0; i < plan.Runs.size(); ++i) {
        const TRun& run = plan.Runs[i];
        if (run.First >= common)
            continue;
        const std::size_t size = std::min(run.End, common) - run.First;
        if (i < written)
            restored &= file.WriteAt(old.subspan(at, size), static_cast<std::int64_t>(run.First));
        at += size;
    }
    if (fileSize > imageSize)
        restored &= file.WriteAt(old.subspan(at), static_cast<std::int64_t>(imageSize));
    restored &= file.Resize(static_cast<std::int64_t>(fileSize));
    restored &= file.Sync();
    return restored;
}

} // namespace

TInPlacePlan PlanInPlaceWrite(const TSystemFile& file, std::size_t fileSize,
                              std::span<const std::uint8_t> image,
                              std::optional<std::uint64_t> expected) {
    // A file that cannot be read back: the whole image as one run, which cannot be undone; and
    // where the file was to be checked, one that cannot pass for the file loaded.
    const TInPlacePlan whole{{{0, image.size()}}, {}, false, !expected};
    TContentHash hash;
    const std::size_t common = std::min(fileSize, image.size());
    std::vector<std::uint8_t> chunk(std::min(common, CompareChunk));
    TInPlacePlan plan;
    for (std::size_t at = 0; at < common; at += chunk.size()) {
        const std::size_t size = std::min(chunk.size(), common - at);
        const std::span<std::uint8_t> held(chunk.data(), size);
        if (!ReadAllAt(file, held, at))
            return whole;
        if (expected)
            hash.Add(held);
        const auto wanted = image.subspan(at, size);
        for (std::size_t i = 0; i < size;) {
            const auto differs = std::mismatch(held.begin() + i, held.end(), wanted.begin() + i);
            if (differs.first == held.end())
                break;
            const auto first = static_cast<std::size_t>(differs.first - held.begin());
            std::size_t end = first + 1;
            while (end < size && held[end] != wanted[end])
                ++end;
            AddChange(plan.Runs, at + first, at + end);
            i = end;
        }
    }
    if (fileSize < image.size())
        AddChange(plan.Runs, fileSize, image.size());

    // The old bytes are read again run by run: a joined run may span two chunks.
    const auto keep = [&](std::size_t first, std::size_t end) {
        const std::size_t size = end - first;
        plan.OldBytes.resize(plan.OldBytes.size() + size);
        return ReadAllAt(file, std::span(plan.OldBytes).last(size), first);
    };
    for (const TRun& run : plan.Runs)
        if (run.First < common && !keep(run.First, std::min(run.End, common)))
            return whole;
    if (fileSize > image.size()) {
        if (!keep(image.size(), fileSize))
            return whole;
        if (expected)
            hash.Add(std::span(plan.OldBytes).last(fileSize - image.size()));
    }
    // Nor may it have grown since its size was read.
    std::uint8_t extra = 0;
    const std::optional<std::size_t> more =
        expected ? file.ReadAt({&extra, 1}, static_cast<std::int64_t>(fileSize)) : 0;
    plan.AsExpected = !expected || (more == 0 && hash.Value() == *expected);
    plan.Restorable = true;
    return plan;
}

bool WriteIntoOriginal(TSystemFile& file, std::size_t fileSize, std::span<const std::uint8_t> image,
                       std::optional<std::uint64_t> expected) {
    const TInPlacePlan plan = PlanInPlaceWrite(file, fileSize, image, expected);
    if (!plan.AsExpected)
        return false;
    const auto failed = [&](std::size_t written) {
        EWriteError error(std::string(SWriteError), LastSystemReason());
        error.SavePartlyWritten = !Undo(file, fileSize, image.size(), plan, written);
        throw error;
    };
    for (std::size_t i = 0; i < plan.Runs.size(); ++i) {
        const TRun& run = plan.Runs[i];
        if (!file.WriteAt(image.subspan(run.First, run.End - run.First),
                          static_cast<std::int64_t>(run.First)))
            failed(i + 1);
    }
    if ((fileSize != image.size() && !file.Resize(static_cast<std::int64_t>(image.size()))) ||
        !file.Sync())
        failed(plan.Runs.size());
    return true;
}

} // namespace moneypatch
