#include "Journal.h"

#include "ContentHash.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace moneypatch {
namespace {

constexpr std::array<std::uint8_t, 8> Magic{'B', 'C', 'M', 'P', 'J', 'N', 'L', '1'};
constexpr std::size_t Piece = std::size_t{128} << 10;

void PutWord(std::vector<std::uint8_t>& out, std::uint64_t value) {
    for (int i = 0; i < 8; ++i)
        out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

class TReader {
public:
    explicit TReader(std::span<const std::uint8_t> bytes) : Bytes(bytes) {}

    bool Word(std::uint64_t& value) {
        if (Bytes.size() - At < 8)
            return false;
        value = 0;
        for (int i = 0; i < 8; ++i)
            value |= std::uint64_t{Bytes[At + i]} << (8 * i);
        At += 8;
        return true;
    }
    bool Take(std::vector<std::uint8_t>& into, std::uint64_t size) {
        if (Bytes.size() - At < size)
            return false;
        into.assign(Bytes.begin() + At, Bytes.begin() + At + size);
        At += size;
        return true;
    }
    std::size_t Position() const { return At; }

private:
    std::span<const std::uint8_t> Bytes;
    std::size_t At = 0;
};

// How many old bytes a plan keeps for its runs and tail, as the undo reads them.
std::uint64_t OldBytesOf(const TJournal& journal) {
    const auto common = static_cast<std::size_t>(std::min(journal.OldSize, journal.NewSize));
    std::uint64_t size = 0;
    for (const TRun& run : journal.Plan.Runs)
        if (run.First < common)
            size += std::min(run.End, common) - run.First;
    if (journal.OldSize > journal.NewSize)
        size += static_cast<std::uint64_t>(journal.OldSize - journal.NewSize);
    return size;
}

bool RunsInOrder(const TJournal& journal) {
    std::size_t end = 0;
    for (const TRun& run : journal.Plan.Runs) {
        if (run.First < end || run.End <= run.First ||
            run.End > static_cast<std::size_t>(journal.NewSize))
            return false;
        end = run.End;
    }
    return true;
}

} // namespace

std::vector<std::uint8_t> EncodeJournal(const TJournalHead& journal, const TInPlacePlan& plan) {
    std::vector<std::uint8_t> out(Magic.begin(), Magic.end());
    for (std::uint64_t word :
         {journal.Volume, journal.Index, static_cast<std::uint64_t>(journal.OldSize),
          static_cast<std::uint64_t>(journal.NewSize), journal.OldHash, journal.NewHash,
          std::uint64_t{plan.Runs.size()}, std::uint64_t{plan.OldBytes.size()},
          std::uint64_t{plan.NewBytes.size()}})
        PutWord(out, word);
    for (const TRun& run : plan.Runs) {
        PutWord(out, run.First);
        PutWord(out, run.End);
    }
    out.insert(out.end(), plan.OldBytes.begin(), plan.OldBytes.end());
    out.insert(out.end(), plan.NewBytes.begin(), plan.NewBytes.end());
    PutWord(out, ContentHashOf(out));
    return out;
}

std::optional<TJournal> DecodeJournal(std::span<const std::uint8_t> bytes) {
    if (bytes.size() < Magic.size() + 8 || !std::equal(Magic.begin(), Magic.end(), bytes.begin()))
        return std::nullopt;
    // The checksum first: a journal cut off on its way to the disk proves nothing else.
    const std::span<const std::uint8_t> body = bytes.first(bytes.size() - 8);
    TReader tail(bytes.last(8));
    std::uint64_t checksum = 0;
    if (!tail.Word(checksum) || checksum != ContentHashOf(body))
        return std::nullopt;

    TReader read(body.subspan(Magic.size()));
    TJournal journal;
    std::uint64_t oldSize = 0, newSize = 0, runs = 0, oldBytes = 0, newBytes = 0;
    if (!read.Word(journal.Volume) || !read.Word(journal.Index) || !read.Word(oldSize) ||
        !read.Word(newSize) || !read.Word(journal.OldHash) || !read.Word(journal.NewHash) ||
        !read.Word(runs) || !read.Word(oldBytes) || !read.Word(newBytes))
        return std::nullopt;
    constexpr std::uint64_t largest = std::uint64_t{1} << 40;
    if (oldSize > largest || newSize > largest || runs > body.size() / 16)
        return std::nullopt;
    journal.OldSize = static_cast<std::int64_t>(oldSize);
    journal.NewSize = static_cast<std::int64_t>(newSize);
    std::uint64_t runBytes = 0;
    for (std::uint64_t i = 0; i < runs; ++i) {
        std::uint64_t first = 0, end = 0;
        if (!read.Word(first) || !read.Word(end) || end < first || end > largest)
            return std::nullopt;
        journal.Plan.Runs.push_back(
            {static_cast<std::size_t>(first), static_cast<std::size_t>(end)});
        runBytes += end - first;
    }
    if (!RunsInOrder(journal) || runBytes != newBytes || oldBytes != OldBytesOf(journal) ||
        !read.Take(journal.Plan.OldBytes, oldBytes) ||
        !read.Take(journal.Plan.NewBytes, newBytes) ||
        read.Position() != body.size() - Magic.size())
        return std::nullopt;
    journal.Plan.Restorable = true;
    return journal;
}

TJournalVerdict JudgeJournal(const TSystemFile& file, const TFileState& state,
                             const TJournal& journal) {
    // A write that resizes the file, or the put-back of one cut off in turn, may leave any
    // size between the two.
    if (state.Index != journal.Index || state.Size < std::min(journal.OldSize, journal.NewSize) ||
        state.Size > std::max(journal.OldSize, journal.NewSize))
        return TJournalVerdict::Changed;
    const TInPlacePlan& plan = journal.Plan;
    const auto common = static_cast<std::size_t>(std::min(journal.OldSize, journal.NewSize));
    const auto size = static_cast<std::size_t>(state.Size);
    // The file as it is, and as it was before the write: its bytes with each run's old bytes
    // put back, and the old tail where the write shortened it.
    TContentHash now;
    TContentHash before;
    bool eachRunBeforeOrAfter = true;
    std::vector<std::uint8_t> piece(std::min(size, Piece));
    std::size_t run = 0;
    std::size_t oldAt = 0;
    std::size_t newAt = 0;
    for (std::size_t at = 0; at < size; at += piece.size()) {
        const std::span<std::uint8_t> here(piece.data(), std::min(piece.size(), size - at));
        const std::optional<std::size_t> got = file.ReadAt(here, static_cast<std::int64_t>(at));
        if (!got || *got != here.size())
            return TJournalVerdict::Unreadable;
        now.Add(here);
        // Past both sizes' common part only a write that shortens the file has bytes to
        // prove: what is left of the old tail, each byte the old one or, where a put-back
        // that grew the file again was cut off, not yet written.
        if (journal.OldSize > journal.NewSize && at + here.size() > common) {
            const std::span<const std::uint8_t> tail(plan.OldBytes);
            const std::size_t tailAt =
                tail.size() - (static_cast<std::size_t>(journal.OldSize) - common);
            for (std::size_t i = std::max(at, common); i < at + here.size(); ++i) {
                const std::uint8_t held = here[i - at];
                eachRunBeforeOrAfter &= held == 0 || held == tail[tailAt + (i - common)];
            }
        }
        if (at >= common)
            continue;
        const std::span<std::uint8_t> shared = here.first(std::min(here.size(), common - at));
        // Each run that reaches into this piece, its bytes checked and its old ones put in.
        while (run < plan.Runs.size() && plan.Runs[run].First < at + shared.size()) {
            const TRun& r = plan.Runs[run];
            const std::size_t from = std::max(r.First, at);
            const std::size_t to = std::min({r.End, common, at + shared.size()});
            for (std::size_t i = from; i < to; ++i) {
                const std::uint8_t old = plan.OldBytes[oldAt + (i - r.First)];
                const std::uint8_t after = plan.NewBytes[newAt + (i - r.First)];
                std::uint8_t& held = shared[i - at];
                eachRunBeforeOrAfter &= held == old || held == after;
                held = old;
            }
            if (std::min(r.End, common) > at + shared.size())
                break;
            oldAt += r.First < common ? std::min(r.End, common) - r.First : 0;
            newAt += r.End - r.First;
            ++run;
        }
        before.Add(shared);
    }
    if (size == static_cast<std::size_t>(journal.NewSize) && now.Value() == journal.NewHash)
        return TJournalVerdict::Finished;
    // The old tail of a file the write shortened is the journal's own.
    if (journal.OldSize > journal.NewSize)
        before.Add(std::span(plan.OldBytes)
                       .last(static_cast<std::size_t>(journal.OldSize - journal.NewSize)));
    if (!eachRunBeforeOrAfter || before.Value() != journal.OldHash)
        return TJournalVerdict::Changed;
    return TJournalVerdict::CutOff;
}

} // namespace moneypatch
