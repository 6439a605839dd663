#include "MoneyPlaces.h"

namespace moneypatch {

std::optional<std::size_t> TooManyPlaces(std::span<const std::uint8_t> bytes, std::int32_t amount,
                                         std::int32_t replacement) {
    if (amount == replacement ||
        CountReplacements(bytes, amount, {}, replacement, MostMoneyPlaces + 1) <= MostMoneyPlaces)
        return std::nullopt;
    return CountReplacements(bytes, amount, {}, replacement);
}

} // namespace moneypatch
