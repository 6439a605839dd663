// How many places are more than money takes, and older saves that narrow to the money.
#include "MoneyPlaces.h"

#include <algorithm>
#include <vector>

namespace moneypatch {

std::optional<std::size_t> TooManyPlaces(const TByteSource& source, std::int32_t amount,
                                         std::int32_t replacement,
                                         std::span<const TOlderSource> olderSaves) {
    // The first count's limit is 17, one past the 16 allowed, which is enough to tell too many;
    // only then does a second count, without that limit, get the number to return.
    if (amount == replacement || CountReplacements(source, amount, olderSaves, replacement,
                                                   MostMoneyPlaces + 1) <= MostMoneyPlaces)
        return std::nullopt;
    return CountReplacements(source, amount, olderSaves, replacement);
}

std::optional<std::size_t> TooManyPlaces(std::span<const std::uint8_t> bytes, std::int32_t amount,
                                         std::int32_t replacement,
                                         std::span<const TOlderSave> olderSaves) {
    std::vector<TSpanSource> olderBytes;
    // The entries of older point into olderBytes, so room for all is reserved first: a
    // reallocation while adding would leave the earlier pointers dangling.
    olderBytes.reserve(olderSaves.size());
    std::vector<TOlderSource> older;
    for (const TOlderSave& save : olderSaves) {
        olderBytes.emplace_back(save.Bytes);
        older.push_back({&olderBytes.back(), save.Amount});
    }
    return TooManyPlaces(TSpanSource(bytes), amount, replacement, older);
}

// One differing amount is enough: with 500 today, older saves of 500 and 300 narrow, 500 alone
// does not, and neither does an empty list.
bool NarrowsToTheMoney(std::int32_t amount, std::span<const TOlderSave> olderSaves) {
    return std::any_of(olderSaves.begin(), olderSaves.end(),
                       [&](const TOlderSave& older) { return older.Amount != amount; });
}

} // namespace moneypatch
