// Putting back what a pass replaced, from its offsets and the amount alone.
#include "PutBack.h"

#include <algorithm>
#include <cstddef>

namespace moneypatch {

void PutBackReplaced(
    std::size_t size, std::span<const std::uint32_t> offsets, std::int32_t amount,
    const std::function<void(std::size_t at, std::span<const std::uint8_t>)>& put) {
    const auto bits = static_cast<std::uint32_t>(amount);
    std::uint8_t stored[4];
    // Where the replacements put back so far end: a byte before it has its first one behind it.
    std::size_t restored = 0;
    for (const std::uint32_t offset : offsets) {
        const std::size_t end = std::min<std::size_t>(std::size_t{offset} + 4, size);
        const std::size_t from = std::max<std::size_t>(offset, restored);
        for (std::size_t at = from; at < end; ++at)
            stored[at - from] = static_cast<std::uint8_t>(bits >> (8 * (at - offset)));
        if (from < end)
            put(from, std::span<const std::uint8_t>(stored, end - from));
        restored = std::max(restored, end);
    }
}

void PutBackReplaced(std::span<std::uint8_t> bytes, std::span<const std::uint32_t> offsets,
                     std::int32_t amount) {
    PutBackReplaced(bytes.size(), offsets, amount,
                    [&](std::size_t at, std::span<const std::uint8_t> stretch) {
                        std::copy(stretch.begin(), stretch.end(),
                                  bytes.begin() + static_cast<std::ptrdiff_t>(at));
                    });
}

} // namespace moneypatch
