/*
 * Walks a buffer one offset at a time and writes ReplacementMoney over a match of the amount when
 * every older save holds its own amount at the same offset. Each comparison reads the buffer as
 * earlier replacements left it, so the offsets must be taken in ascending order.
 */
#include "PatchMoney.h"

#include <cstring>

namespace moneypatch {
namespace {

void StoredBytes(std::int32_t amount, std::uint8_t (&bytes)[4]) {
    const auto bits = static_cast<std::uint32_t>(amount);
    for (int i = 0; i < 4; ++i)
        bytes[i] = static_cast<std::uint8_t>(bits >> (8 * i));
}

bool Holds(std::span<const std::uint8_t> bytes, std::size_t at, std::int32_t amount) {
    // Also turns down an offset too near an older save's end, or past it.
    if (at + 4 > bytes.size())
        return false;
    std::uint8_t pattern[4];
    StoredBytes(amount, pattern);
    return std::memcmp(bytes.data() + at, pattern, 4) == 0;
}

} // namespace

TPatchReport PatchMoneyNarrowed(std::span<std::uint8_t> bytes, std::int32_t amount,
                                std::span<const TOlderSave> olderSaves) {
    TPatchReport report;
    std::uint8_t replacement[4];
    StoredBytes(ReplacementMoney, replacement);
    for (std::size_t i = 0; i + 4 <= bytes.size(); ++i) {
        if (!Holds(bytes, i, amount))
            continue;
        // Set before the older saves are consulted, so it stays true when they turn the match
        // down.
        report.AmountPresent = true;
        // With no older saves this stays true and the match is replaced.
        bool everyOlderHeldItsAmount = true;
        for (const TOlderSave& older : olderSaves)
            everyOlderHeldItsAmount =
                everyOlderHeldItsAmount && Holds(older.Bytes, i, older.Amount);
        if (!everyOlderHeldItsAmount)
            continue;
        std::memcpy(bytes.data() + i, replacement, 4);
        report.ReplacedOffsets.push_back(i);
    }
    return report;
}

} // namespace moneypatch
