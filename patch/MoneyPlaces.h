// How many places the money of a save plausibly takes, and a pass that would change more.
#pragma once

#include "PassOverSource.h"
#include "PatchMoney.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace moneypatch {

// A game keeps the money in one place, sometimes in a few more: a copy for a checksum, the
// amount at the last save, a wallet per character or per slot. Sixteen leaves room for all of
// those. A small number such as 0, 1 or 100 that stands for counts, flags and padding turns up
// in hundreds or thousands of places of the same save, and writing 99999999 over them wrecks
// it; by chance alone, an amount stands in a random 64 MiB file once in 64 saves.
inline constexpr std::size_t MostMoneyPlaces = 16;

// How many places the pass of `amount` over `source` (narrowed by `olderSaves`) would change,
// when that is more than money takes and the pass changes the bytes at all (not when
// `replacement` is the amount itself). Reads `source` only; a save with the money in a few
// places is read once.
std::optional<std::size_t> TooManyPlaces(const TByteSource& source, std::int32_t amount,
                                         std::int32_t replacement = ReplacementMoney,
                                         std::span<const TOlderSource> olderSaves = {});
// The same over bytes in memory.
std::optional<std::size_t> TooManyPlaces(std::span<const std::uint8_t> bytes, std::int32_t amount,
                                         std::int32_t replacement = ReplacementMoney,
                                         std::span<const TOlderSave> olderSaves = {});

// Whether older saves narrow the places down to the money: an older save that held today's
// amount keeps the places that did not change, which are the counts and prices, not the money.
bool NarrowsToTheMoney(std::int32_t amount, std::span<const TOlderSave> olderSaves);

} // namespace moneypatch
