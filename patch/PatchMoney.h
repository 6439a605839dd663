// Replaces every stored copy of an amount with the maximum the patch grants.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>
#include <span>
#include <vector>

namespace moneypatch {

// 99999999: written as FF E0 F5 05 over every match.
inline constexpr std::int32_t ReplacementMoney = 99999999;

// Tries every byte offset from the start, in order, on the bytes as they stand after the
// replacements already made: a replacement can hide an overlapping match or complete a
// new one. Returns whether anything was replaced.
bool PatchMoney(std::span<std::uint8_t> bytes, std::int32_t amount);

// An older copy of the same save, and the amount of money it held then.
struct TOlderSave {
    std::span<const std::uint8_t> Bytes;
    std::int32_t Amount;
};

// Whether a narrowed pass lists the offsets it replaces or only counts them: on a save that
// is nothing but the amount, the list takes as much memory as the save itself.
enum class TOffsets { Listed, Counted };

// What a narrowed pass did.
struct TPatchReport {
    // How many offsets were replaced.
    std::size_t ReplacedCount = 0;
    // The offsets replaced, in ascending order, when they were asked to be listed. Any save
    // (at most MaxImageSize bytes) has offsets that fit in 32 bits: half the memory.
    std::vector<std::uint32_t> ReplacedOffsets;
    // Whether the amount was met at all, older saves aside: with nothing replaced, whether
    // the file held the amount anywhere.
    bool AmountPresent = false;
};

// The same pass as PatchMoney, with one more condition on each replacement: every older
// save holds its own amount at that offset (an offset past an older save's end never
// qualifies). With no older saves it replaces exactly what PatchMoney replaces. The older
// saves are only read, and must not share memory with `bytes`. Listing throws std::length_error
// for a buffer whose offsets do not fit in 32 bits, before anything is changed. Each match
// becomes `replacement`, in the same sequential pass whatever its bytes are.
TPatchReport PatchMoneyNarrowed(std::span<std::uint8_t> bytes, std::int32_t amount,
                                std::span<const TOlderSave> olderSaves,
                                TOffsets offsets = TOffsets::Listed,
                                std::int32_t replacement = ReplacementMoney);

// Takes the offsets a pass replaces, a batch at a time, in ascending order.
using TOffsetBatches = std::function<void(std::span<const std::uint32_t>)>;

// The same pass, handing the offsets it replaces to `handOver` as they are found instead of
// keeping them (the report's list stays empty): its memory stays the same however many there
// are. Throws std::length_error as above.
TPatchReport PatchMoneyNarrowedHandingOver(std::span<std::uint8_t> bytes, std::int32_t amount,
                                           std::span<const TOlderSave> olderSaves,
                                           const TOffsetBatches& handOver,
                                           std::int32_t replacement = ReplacementMoney);

// How many offsets PatchMoneyNarrowed would replace in `bytes`, which it only reads, counting
// no further than `most`: lets a run be looked at before anything is changed or written.
std::size_t CountReplacements(std::span<const std::uint8_t> bytes, std::int32_t amount,
                              std::span<const TOlderSave> olderSaves,
                              std::int32_t replacement = ReplacementMoney,
                              std::size_t most = std::numeric_limits<std::size_t>::max());

// Whether PatchMoneyNarrowed would replace anything in `bytes`, which it only reads: lets
// a backup be skipped when the run will change nothing.
bool WouldReplace(std::span<const std::uint8_t> bytes, std::int32_t amount,
                  std::span<const TOlderSave> olderSaves);

} // namespace moneypatch
