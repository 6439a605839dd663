// How many places are more than money takes, and older saves that narrow to the money.
#include "MoneyPlaces.h"

#include <algorithm>

namespace moneypatch {

std::optional<std::size_t> TooManyPlaces(std::span<const std::uint8_t> bytes, std::int32_t amount,
                                         std::int32_t replacement,
                                         std::span<const TOlderSave> olderSaves) {
    if (amount == replacement || CountReplacements(bytes, amount, olderSaves, replacement,
                                                   MostMoneyPlaces + 1) <= MostMoneyPlaces)
        return std::nullopt;
    return CountReplacements(bytes, amount, olderSaves, replacement);
}

bool NarrowsToTheMoney(std::int32_t amount, std::span<const TOlderSave> olderSaves) {
    return std::any_of(olderSaves.begin(), olderSaves.end(),
                       [&](const TOlderSave& older) { return older.Amount != amount; });
}

} // namespace moneypatch
