// The replacement done the plain way, one offset at a time, exactly as described: the
// yardstick the fast scan is held against.
#pragma once

#include "PatchMoney.h"

#include <cstdint>
#include <cstring>
#include <span>

namespace moneypatch::testing {

struct TStored {
    explicit TStored(std::int32_t amount) {
        const auto bits = static_cast<std::uint32_t>(amount);
        for (int i = 0; i < 4; ++i)
            Bytes[i] = static_cast<std::uint8_t>(bits >> (8 * i));
    }
    // Whether `bytes` holds these four bytes at `at`, wholly inside it.
    bool At(std::span<const std::uint8_t> bytes, std::size_t at) const {
        return at + 4 <= bytes.size() && std::memcmp(bytes.data() + at, Bytes, 4) == 0;
    }
    std::uint8_t Bytes[4];
};

inline bool ReferencePatchMoney(std::span<std::uint8_t> bytes, std::int32_t amount,
                                std::int32_t value = ReplacementMoney) {
    const TStored pattern(amount), replacement(value);
    bool found = false;
    for (std::size_t i = 0; i + 4 <= bytes.size(); ++i) {
        if (pattern.At(bytes, i)) {
            std::memcpy(bytes.data() + i, replacement.Bytes, 4);
            found = true;
        }
    }
    return found;
}

// The same loop with the narrowing condition asked at each match. Both write `value` over
// each match, 99999999 unless told otherwise.
inline TPatchReport ReferencePatchMoneyNarrowed(std::span<std::uint8_t> bytes, std::int32_t amount,
                                                std::span<const TOlderSave> olderSaves,
                                                std::int32_t value = ReplacementMoney) {
    const TStored pattern(amount), replacement(value);
    TPatchReport report;
    for (std::size_t i = 0; i + 4 <= bytes.size(); ++i) {
        if (!pattern.At(bytes, i))
            continue;
        report.AmountPresent = true;
        bool everyOlderHeldItsAmount = true;
        for (const TOlderSave& older : olderSaves)
            everyOlderHeldItsAmount =
                everyOlderHeldItsAmount && TStored(older.Amount).At(older.Bytes, i);
        if (!everyOlderHeldItsAmount)
            continue;
        std::memcpy(bytes.data() + i, replacement.Bytes, 4);
        ++report.ReplacedCount;
        report.ReplacedOffsets.push_back(static_cast<std::uint32_t>(i));
    }
    return report;
}

} // namespace moneypatch::testing
