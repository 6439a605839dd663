/*
 * Replaces matches of an amount's four stored bytes, walking the offsets upward so that later ones
 * see what earlier replacements wrote. The entry points choose a scan and a rule, RunPass joins
 * the two in a TPass, and the results are read back from that pass and its rule. CountReplacements
 * and WouldReplace answer from the same pattern and narrowing without writing to the buffer.
 */
#include "PatchMoney.h"

#include "PatchMoneyPass.h"
#include "PatchMoneyScans.h"
#include "PatchMoneyX86.h"

#include <cstring>
#include <limits>
#include <stdexcept>
#include <utility>

namespace moneypatch {
namespace {

// The rule moves into the pass and comes back inside it, which is how callers reach its counts and
// offsets. The returned pass still points into `bytes` and does not own them.
template <class TRule>
pass::TPass<TRule> RunPass(TScan scan, std::span<std::uint8_t> bytes, std::int32_t amount,
                           std::int32_t replacement, TRule rule) {
    pass::TPass<TRule> run{bytes.data(), bytes.size(), pass::TPattern(amount, replacement),
                           std::move(rule)};
    switch (scan) {
#ifdef MONEYPATCH_X86
    case TScan::Avx2:
        pass::ScanAvx2(run);
        break;
    case TScan::Sse2:
        pass::ScanSse2(run);
        break;
#endif
    default:
        // The plain loop from offset 0 covers the whole buffer by itself. Without MONEYPATCH_X86
        // every scan ends up here.
        run.FinishFrom(0);
        break;
    }
    return run;
}

} // namespace

bool ScanSupported(TScan scan) {
#ifdef MONEYPATCH_X86
    // Only Avx2 depends on a check at run time; the other scans are reported as supported wherever
    // MONEYPATCH_X86 is defined.
    return scan != TScan::Avx2 || pass::HasAvx2();
#else
    return scan == TScan::Scalar;
#endif
}

TScan BestScan() {
    return ScanSupported(TScan::Avx2)   ? TScan::Avx2
           : ScanSupported(TScan::Sse2) ? TScan::Sse2
                                        : TScan::Scalar;
}

bool PatchMoneyWith(TScan scan, std::span<std::uint8_t> bytes, std::int32_t amount,
                    std::int32_t replacement) {
    return RunPass(scan, bytes, amount, replacement, pass::TReplaceEvery{}).Found;
}

TCountedPatch PatchMoneyCountingRunFills(TScan scan, std::span<std::uint8_t> bytes,
                                         std::int32_t amount) {
    const auto run =
        RunPass(scan, bytes, amount, ReplacementMoney, pass::TReplaceEveryCountingRuns{});
    return {run.Found, run.Rule.RunFills};
}

// The largest buffer accepted for listing has 4294967299 bytes: its last offset is 4294967295, the
// greatest that 32 bits hold.
TPatchReport PatchMoneyNarrowedWith(TScan scan, std::span<std::uint8_t> bytes, std::int32_t amount,
                                    std::span<const TOlderSave> olderSaves, TOffsets offsets,
                                    std::int32_t replacement, const TOffsetBatches* handOver) {
    // The last offset tried is size - 4.
    if ((offsets == TOffsets::Listed || handOver) &&
        bytes.size() > std::size_t{std::numeric_limits<std::uint32_t>::max()} + 4)
        throw std::length_error("too large a buffer to list its offsets in 32 bits");
    auto run =
        RunPass(scan, bytes, amount, replacement, pass::TNarrowing(olderSaves, offsets, handOver));
    // During the pass a batch goes out only when full, so the last, partial one is still in the
    // rule. This must come before the list is moved into the report; with `handOver` it also
    // leaves that list empty, and without it does nothing.
    run.Rule.HandOverTheRest();
    return {run.Rule.ReplacedCount, std::move(run.Rule.ReplacedOffsets), run.Rule.AmountMet};
}

bool PatchMoney(std::span<std::uint8_t> bytes, std::int32_t amount) {
    // Initialised on the first call and kept, so the processor is not asked again for every
    // buffer.
    static const TScan best = BestScan();
    return PatchMoneyWith(best, bytes, amount);
}

TPatchReport PatchMoneyNarrowed(std::span<std::uint8_t> bytes, std::int32_t amount,
                                std::span<const TOlderSave> olderSaves, TOffsets offsets,
                                std::int32_t replacement) {
    static const TScan best = BestScan();
    return PatchMoneyNarrowedWith(best, bytes, amount, olderSaves, offsets, replacement);
}

TPatchReport PatchMoneyNarrowedHandingOver(std::span<std::uint8_t> bytes, std::int32_t amount,
                                           std::span<const TOlderSave> olderSaves,
                                           const TOffsetBatches& handOver,
                                           std::int32_t replacement) {
    static const TScan best = BestScan();
    return PatchMoneyNarrowedWith(best, bytes, amount, olderSaves, TOffsets::Counted, replacement,
                                  &handOver);
}

// The pass, read-only: after a replacement at `last`, the next three offsets see its last
// bytes instead of the original ones, so they are read through it; anywhere else the bytes
// are the original ones, and the next candidate is found by one of its bytes. That byte is
// one other than 00 and FF where the amount has one, else FF: saves are full of both, zeros
// most, and a search for a byte that is everywhere stops at every offset.
std::size_t CountReplacements(std::span<const std::uint8_t> bytes, std::int32_t amount,
                              std::span<const TOlderSave> olderSaves, std::int32_t replacement,
                              std::size_t most) {
    const pass::TPattern pattern(amount, replacement);
    std::uint8_t written[4];
    pass::StoredBytes(replacement, written);
    const pass::TNarrowing narrowing(olderSaves, TOffsets::Counted);
    // The position of the first amount byte that `wanted` accepts, or 4 for none. 1000 is stored
    // as E8 03 00 00 and gets key 0; 65536, as 00 00 01 00, gets key 2; -256, as 00 FF FF FF, gets
    // key 1 from the second search; 0 falls through to key 0.
    const auto keyOf = [&](auto wanted) -> std::size_t {
        for (std::size_t at = 0; at < 4; ++at)
            if (wanted(pattern.Bytes[at]))
                return at;
        return 4;
    };
    std::size_t key = keyOf([](std::uint8_t b) { return b != 0x00 && b != 0xFF; });
    if (key == 4) // zeros are commoner than FF
        key = keyOf([](std::uint8_t b) { return b == 0xFF; });
    if (key == 4)
        key = 0;
    const std::uint8_t* const data = bytes.data();
    const std::size_t size = bytes.size();
    std::size_t count = 0;
    std::size_t last = 0;
    bool replacedAny = false;
    for (std::size_t i = 0; i + 4 <= size && count < most; ++i) {
        std::uint32_t value;
        if (replacedAny && i < last + 4) {
            std::uint8_t seen[4];
            // Puts together the four bytes the writing pass would see here. With `last` 10 and i
            // 12 they are written[2], written[3], data[14] and data[15].
            for (std::size_t k = 0; k < 4; ++k)
                seen[k] = i + k < last + 4 ? written[i + k - last] : data[i + k];
            value = pass::Load32(seen);
        } else {
            // The length covers the key byte of offsets i to size - 4 and no further, so a hit has
            // four readable bytes at its offset and the search never runs past the buffer, even
            // with key 3.
            const void* next = std::memchr(data + i + key, pattern.Bytes[key], size - 3 - i);
            if (!next)
                break;
            // Taking `key` off turns the position of the byte found into the offset of its
            // candidate, which is never below i because the search began at i + key.
            i = static_cast<std::size_t>(static_cast<const std::uint8_t*>(next) - data) - key;
            value = pass::Load32(data + i);
        }
        if (value == pattern.Value && narrowing.Holds(i)) {
            ++count;
            // Remembering the newest replacement is enough: later offsets start after it, and
            // where it overlaps an earlier one its bytes are the ones that stand.
            last = i;
            replacedAny = true;
        }
    }
    return count;
}

// Before the first replacement the bytes are the original ones, so the pass replaces
// something exactly when some offset of the original qualifies.
bool WouldReplace(std::span<const std::uint8_t> bytes, std::int32_t amount,
                  std::span<const TOlderSave> olderSaves) {
    const pass::TPattern pattern(amount, ReplacementMoney);
    const pass::TNarrowing narrowing(olderSaves, TOffsets::Counted);
    const std::uint8_t* const data = bytes.data();
    const std::size_t size = bytes.size();
    for (std::size_t i = 0; i + 4 <= size; ++i) {
        const void* next = std::memchr(data + i, pattern.Bytes[0], size - 3 - i);
        if (!next)
            return false;
        // Jumps to the candidate; if it fails the test below, the loop's own step moves one byte
        // past it, so overlapping candidates are still tried.
        i = static_cast<std::size_t>(static_cast<const std::uint8_t*>(next) - data);
        if (pass::Load32(data + i) == pattern.Value && narrowing.Holds(i))
            return true;
    }
    return false;
}

} // namespace moneypatch
