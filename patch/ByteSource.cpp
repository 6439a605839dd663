// Bytes in memory read as a source.
#include "ByteSource.h"

#include <algorithm>

namespace moneypatch {

void TSpanSource::ReadAt(std::span<std::uint8_t> into, std::uint64_t offset) const {
    const auto from = Bytes.subspan(static_cast<std::size_t>(offset), into.size());
    std::copy(from.begin(), from.end(), into.begin());
}

} // namespace moneypatch
