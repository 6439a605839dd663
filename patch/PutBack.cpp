#include "PutBack.h"

#include <algorithm>
#include <cstddef>

namespace moneypatch {

void PutBackReplaced(std::span<std::uint8_t> bytes, std::span<const std::uint32_t> offsets,
                     std::int32_t amount) {
    const auto bits = static_cast<std::uint32_t>(amount);
    // Where the replacements put back so far end: a byte before it has its first one behind it.
    std::size_t restored = 0;
    for (const std::uint32_t offset : offsets) {
        const std::size_t end = std::min<std::size_t>(std::size_t{offset} + 4, bytes.size());
        for (std::size_t at = std::max<std::size_t>(offset, restored); at < end; ++at)
            bytes[at] = static_cast<std::uint8_t>(bits >> (8 * (at - offset)));
        restored = std::max(restored, end);
    }
}

} // namespace moneypatch
