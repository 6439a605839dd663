// The replacement done the plain way, one offset at a time, exactly as described: the
// yardstick the fast scan is held against.
#pragma once

#include <cstdint>
#include <cstring>
#include <span>

namespace moneypatch::testing {

inline bool ReferencePatchMoney(std::span<std::uint8_t> bytes, std::int32_t amount) {
    const auto bits = static_cast<std::uint32_t>(amount);
    const std::uint8_t pattern[4] = {
        static_cast<std::uint8_t>(bits), static_cast<std::uint8_t>(bits >> 8),
        static_cast<std::uint8_t>(bits >> 16), static_cast<std::uint8_t>(bits >> 24)};
    const std::uint8_t replacement[4] = {0xFF, 0xE0, 0xF5, 0x05};
    bool found = false;
    for (std::size_t i = 0; i + 4 <= bytes.size(); ++i) {
        if (std::memcmp(bytes.data() + i, pattern, 4) == 0) {
            std::memcpy(bytes.data() + i, replacement, 4);
            found = true;
        }
    }
    return found;
}

} // namespace moneypatch::testing
