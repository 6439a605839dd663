// Writing the changed runs into the original: the plan, its old bytes, the writes and their undo.
#include "WriteIntoOriginal.h"

#include "ContentHash.h"
#include "Errors.h"

#include <algorithm>

namespace moneypatch {
namespace {

constexpr std::size_t CompareChunk = std::size_t{128} << 10;
// Changes closer together than this go in one write: the same page costs no more to write
// once than twice.
constexpr std::size_t JoinGap = 4096;
// The unchanged bytes that joining may take into the runs, beyond as many as the changes
// themselves: the plan keeps each run's old and new bytes, which must stay the size of what
// changes, not of the file between.
constexpr std::size_t JoinedUnchanged = std::size_t{64} << 10;

// Builds the runs of a plan, joining changes less than a page apart while unchanged bytes so
// taken in stay few.
class TRunJoiner {
public:
    explicit TRunJoiner(std::vector<TRun>& runs) : Runs(runs) {}

    void Add(std::size_t first, std::size_t end) {
        Allowance += end - first;
        const std::size_t gap = Runs.empty() ? 0 : first - Runs.back().End;
        if (!Runs.empty() && gap <= JoinGap && gap <= Allowance) {
            Allowance -= gap;
            Runs.back().End = end;
        } else {
            Runs.push_back({first, end});
        }
    }

private:
    std::vector<TRun>& Runs;
    std::size_t Allowance = JoinedUnchanged;
};

bool ReadAllAt(const TSystemFile& file, std::span<std::uint8_t> buffer, std::size_t at) {
    const std::optional<std::size_t> got = file.ReadAt(buffer, static_cast<std::int64_t>(at));
    return got && *got == buffer.size();
}

// The content's bytes at `at`: its source's, with the changes over them.
bool ReadContentAt(const TImageContent& content, std::span<std::uint8_t> buffer, std::size_t at) {
    if (!content.Source || !ReadAllAt(*content.Source, buffer, at))
        return false;
    if (content.Changes)
        content.Changes->Overlay(buffer, static_cast<std::int64_t>(at));
    return true;
}

// Adds to `runs` where `held`, the file's bytes from `at`, differ from `wanted`.
void AddDifferences(TRunJoiner& runs, std::span<const std::uint8_t> held,
                    std::span<const std::uint8_t> wanted, std::size_t at) {
    for (std::size_t i = 0; i < held.size();) {
        const auto differs = std::mismatch(held.begin() + i, held.end(), wanted.begin() + i);
        if (differs.first == held.end())
            break;
        const auto first = static_cast<std::size_t>(differs.first - held.begin());
        std::size_t end = first + 1;
        while (end < held.size() && held[end] != wanted[end])
            ++end;
        runs.Add(at + first, at + end);
        i = end;
    }
}

// Appends the file's bytes [first, end) to `into`.
bool Keep(const TSystemFile& file, std::vector<std::uint8_t>& into, std::size_t first,
          std::size_t end) {
    const std::size_t size = end - first;
    into.resize(into.size() + size);
    return ReadAllAt(file, std::span(into).last(size), first);
}

// Puts back the old bytes of the first `written` runs (the last of them perhaps written only
// in part) and the file's old size, then syncs. Best effort: the save has failed already;
// false when the file may keep some of the new bytes.
bool Undo(TSystemFile& file, std::size_t fileSize, std::size_t contentSize,
          const TInPlacePlan& plan, std::size_t written) {
    // Nothing written and the size as it was: only the sync failed, over the old bytes.
    if (written == 0 && fileSize == contentSize)
        return true;
    if (!plan.Restorable)
        return written == 0;
    bool restored = true;
    const std::size_t common = std::min(fileSize, contentSize);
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
    if (fileSize > contentSize)
        restored &= file.WriteAt(old.subspan(at), static_cast<std::int64_t>(contentSize));
    restored &= file.Resize(static_cast<std::int64_t>(fileSize));
    restored &= file.Sync();
    return restored;
}

// The content's bytes of each run, one after the other; false when they cannot be read.
bool TakeNewBytes(const TImageContent& content, TInPlacePlan& plan) {
    for (const TRun& run : plan.Runs) {
        const std::size_t size = run.End - run.First;
        plan.NewBytes.resize(plan.NewBytes.size() + size);
        if (!ReadContentAt(content, std::span(plan.NewBytes).last(size), run.First))
            return false;
    }
    return true;
}

} // namespace

TInPlacePlan PlanInPlaceWrite(const TSystemFile& file, std::size_t fileSize,
                              const TImageContent& content, std::optional<std::uint64_t> expected) {
    const auto contentSize = static_cast<std::size_t>(content.Size);
    // A file that cannot be read back: the whole content as one run, which cannot be undone;
    // and where the file was to be checked, one that cannot pass for the file loaded.
    TInPlacePlan whole{{{0, contentSize}}, {}, {}, false, !expected};
    TContentHash hash;
    const std::size_t common = std::min(fileSize, contentSize);
    std::vector<std::uint8_t> held(std::min(common, CompareChunk));
    std::vector<std::uint8_t> wanted(held.size());
    TInPlacePlan plan;
    TRunJoiner runs(plan.Runs);
    for (std::size_t at = 0; at < common; at += held.size()) {
        const std::size_t size = std::min(held.size(), common - at);
        const std::span<std::uint8_t> heldHere(held.data(), size);
        const std::span<std::uint8_t> wantedHere(wanted.data(), size);
        if (!ReadContentAt(content, wantedHere, at))
            return {{}, {}, {}, false, false};
        if (!ReadAllAt(file, heldHere, at))
            return whole;
        hash.Add(heldHere);
        AddDifferences(runs, heldHere, wantedHere, at);
    }
    if (fileSize < contentSize)
        runs.Add(fileSize, contentSize);

    // The old bytes are read again run by run: a joined run may span two chunks.
    for (const TRun& run : plan.Runs)
        if (run.First < common && !Keep(file, plan.OldBytes, run.First, std::min(run.End, common)))
            return whole;
    if (fileSize > contentSize) {
        if (!Keep(file, plan.OldBytes, contentSize, fileSize))
            return whole;
        hash.Add(std::span(plan.OldBytes).last(fileSize - contentSize));
    }
    // Nor may it have grown since its size was read.
    std::uint8_t extra = 0;
    const std::optional<std::size_t> more =
        file.ReadAt({&extra, 1}, static_cast<std::int64_t>(fileSize));
    plan.AsExpected = !expected || (more == 0 && hash.Value() == *expected);
    if (more == 0)
        plan.OldHash = hash.Value();
    plan.Restorable = true;
    if (!TakeNewBytes(content, plan))
        return {{}, {}, {}, false, false};
    return plan;
}

TInPlacePlan PlanRunsWrite(const TSystemFile& file, const TImageContent& content) {
    TInPlacePlan plan;
    TRunJoiner runs(plan.Runs);
    std::vector<std::uint8_t> held;
    bool readable = true;
    if (content.Changes)
        content.Changes->ForEach([&](std::int64_t first, std::span<const std::uint8_t> bytes) {
            held.resize(bytes.size());
            readable = ReadAllAt(file, held, static_cast<std::size_t>(first));
            if (readable)
                AddDifferences(runs, held, bytes, static_cast<std::size_t>(first));
            return readable;
        });
    // A file open for writing only: the whole content, which cannot be undone.
    if (!readable)
        return {{{0, static_cast<std::size_t>(content.Size)}}, {}, {}, false, true};
    for (const TRun& run : plan.Runs)
        if (!Keep(file, plan.OldBytes, run.First, run.End))
            return {{}, {}, {}, false, false};
    plan.Restorable = true;
    if (!TakeNewBytes(content, plan))
        return {{}, {}, {}, false, false};
    return plan;
}

bool WritePlan(TSystemFile& file, std::size_t fileSize, const TImageContent& content,
               const TInPlacePlan& plan) {
    if (!plan.AsExpected)
        return false;
    const auto contentSize = static_cast<std::size_t>(content.Size);
    const auto failed = [&](std::size_t written) {
        EWriteError error(std::string(SWriteError), LastSystemReason());
        error.SavePartlyWritten = !Undo(file, fileSize, contentSize, plan, written);
        throw error;
    };
    if (!plan.Restorable) {
        // The whole content, which cannot be undone, streamed through one piece.
        std::vector<std::uint8_t> piece(std::min(contentSize, CompareChunk));
        for (std::size_t at = 0; at < contentSize; at += piece.size()) {
            const std::span<std::uint8_t> here(piece.data(),
                                               std::min(piece.size(), contentSize - at));
            // Nothing written yet when the first piece cannot even be read.
            if (!ReadContentAt(content, here, at))
                failed(at == 0 ? 0 : 1);
            if (!file.WriteAt(here, static_cast<std::int64_t>(at)))
                failed(1);
        }
    }
    const std::span<const std::uint8_t> newBytes(plan.NewBytes);
    std::size_t at = 0;
    for (std::size_t i = 0; plan.Restorable && i < plan.Runs.size(); ++i) {
        const TRun& run = plan.Runs[i];
        const std::size_t size = run.End - run.First;
        if (!file.WriteAt(newBytes.subspan(at, size), static_cast<std::int64_t>(run.First)))
            failed(i + 1);
        at += size;
    }
    if (fileSize != contentSize && !file.Resize(static_cast<std::int64_t>(contentSize)))
        failed(plan.Runs.size());
    // A save is the newest version of the file, whatever the file system makes of a write.
    file.SetModifiedNow();
    if (!file.Sync())
        failed(plan.Runs.size());
    return true;
}

bool PutBackPlan(TSystemFile& file, std::size_t fileSize, std::size_t contentSize,
                 const TInPlacePlan& plan) {
    return Undo(file, fileSize, contentSize, plan, plan.Runs.size() + 1);
}

bool WriteIntoOriginal(TSystemFile& file, std::size_t fileSize, const TImageContent& content,
                       std::optional<std::uint64_t> expected) {
    const TInPlacePlan plan = PlanInPlaceWrite(file, fileSize, content, expected);
    return WritePlan(file, fileSize, content, plan);
}

} // namespace moneypatch
