// The money passes over a save read through a source a window at a time: the same results as
// the passes over the whole save in memory, its sequential rule carried across the windows.
#pragma once

#include "ByteSource.h"
#include "PatchMoney.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <span>

namespace moneypatch {

// An older copy of the same save, read through a source, and the amount it held then.
struct TOlderSource {
    const TByteSource* Bytes = nullptr;
    std::int32_t Amount = 0;
};

// Takes the offsets the pass replaces, a batch at a time, ascending; false stops the pass.
using TOffsetTaker = std::function<bool(std::span<const std::uint32_t>)>;

// PatchMoneyNarrowedHandingOver over `source`, which is only read: each window is patched in the
// pass's own buffer, so that the next one starts from the bytes as the replacements left them,
// and the offsets go to `take`. Throws std::length_error for a source whose offsets do not fit
// in 32 bits, before anything is read.
TPatchReport PassOverSource(const TByteSource& source, std::int32_t amount,
                            std::span<const TOlderSource> olderSaves, const TOffsetTaker& take,
                            std::int32_t replacement = ReplacementMoney);

// How many offsets the pass would replace, counting no further than `most`.
std::size_t CountReplacements(const TByteSource& source, std::int32_t amount,
                              std::span<const TOlderSource> olderSaves,
                              std::int32_t replacement = ReplacementMoney,
                              std::size_t most = std::numeric_limits<std::size_t>::max());

// Whether the pass would replace anything.
bool WouldReplace(const TByteSource& source, std::int32_t amount,
                  std::span<const TOlderSource> olderSaves);

// NarrowsToTheMoney (MoneyPlaces.h) for older saves read through sources.
bool NarrowsToTheMoney(std::int32_t amount, std::span<const TOlderSource> olderSaves);

} // namespace moneypatch
