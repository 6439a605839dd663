// When a pass would change more places than money takes, and when older saves narrow the
// places down to the money.
#include "MoneyPlaces.h"
#include "ReferencePatchMoney.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

using namespace moneypatch;
using namespace moneypatch::testing;

namespace {

using Bytes = std::vector<std::uint8_t>;

// `count` copies of `amount`, each behind a byte of its own so that none overlaps.
Bytes Copies(std::int32_t amount, std::size_t count) {
    Bytes bytes;
    const TStored stored(amount);
    for (std::size_t k = 0; k < count; ++k) {
        bytes.push_back(0x42);
        bytes.insert(bytes.end(), stored.Bytes, stored.Bytes + 4);
    }
    return bytes;
}

struct TPlacesCase {
    const char* Name;
    Bytes Save;
    std::int32_t Amount;
    std::int32_t Replacement;
    // Whether the pass is too many for money; how many places then, from the plain loop.
    bool TooMany;
};

void PrintTo(const TPlacesCase& places, std::ostream* out) {
    *out << places.Name;
}

class TooManyPlacesFor : public ::testing::TestWithParam<TPlacesCase> {};

TEST_P(TooManyPlacesFor, SaysHowManyWhenThereAreMoreThanMoneyTakes) {
    const TPlacesCase& c = GetParam();
    Bytes patched = c.Save;
    const std::size_t replaced =
        ReferencePatchMoneyNarrowed(patched, c.Amount, {}, c.Replacement).ReplacedCount;
    EXPECT_EQ(TooManyPlaces(c.Save, c.Amount, c.Replacement),
              c.TooMany ? std::optional(replaced) : std::nullopt);
}

const TPlacesCase PlacesCases[] = {
    {"None", Bytes(64, 7), 500, ReplacementMoney, false},
    {"SixteenAreStillMoney", Copies(500, 16), 500, ReplacementMoney, false},
    {"SeventeenAreTooMany", Copies(500, 17), 500, ReplacementMoney, true},
    // The whole count, not the bound the look stops at while it is below it.
    {"AThousandAreCountedInFull", Copies(500, 1000), 500, ReplacementMoney, true},
    // 99999999 over itself changes no byte, however many there are.
    {"TheReplacementOverItself", Copies(ReplacementMoney, 100), ReplacementMoney, ReplacementMoney,
     false},
    // Zeros: each replacement hides the next three offsets; a value ending in zeros makes
    // further places, as the pass itself does.
    {"SixteenPlacesOfZeros", Bytes(64, 0), 0, ReplacementMoney, false},
    {"TheSameZerosUnderAValueEndingInZeros", Bytes(64, 0), 0, 5000, true},
    {"ABufferOfZeros", Bytes(4096, 0), 0, ReplacementMoney, true},
};

INSTANTIATE_TEST_SUITE_P(Passes, TooManyPlacesFor, ::testing::ValuesIn(PlacesCases),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST(TooManyPlaces, CountsThePlacesOlderSavesLeave) {
    const Bytes save = Copies(500, 40);
    Bytes older = Copies(500, 40);
    // The money was 25 at two of them; the other 38 did not change.
    const TStored was(25);
    std::copy(was.Bytes, was.Bytes + 4, older.begin() + 1);
    std::copy(was.Bytes, was.Bytes + 4, older.begin() + 101);
    const TOlderSave narrowed[] = {{older, 25}};
    EXPECT_EQ(TooManyPlaces(save, 500, ReplacementMoney, narrowed), std::nullopt);
    const TOlderSave unchanged[] = {{older, 500}};
    EXPECT_EQ(TooManyPlaces(save, 500, ReplacementMoney, unchanged),
              std::optional<std::size_t>(38));
}

TEST(NarrowsToTheMoney, OnlyWhenAnOlderSaveHeldAnotherAmount) {
    const Bytes any(8, 0);
    EXPECT_FALSE(NarrowsToTheMoney(500, std::span<const TOlderSave>{}));
    const TOlderSave same[] = {{any, 500}};
    EXPECT_FALSE(NarrowsToTheMoney(500, same)) << "the places that did not change";
    const TOlderSave other[] = {{any, 25}};
    EXPECT_TRUE(NarrowsToTheMoney(500, other));
    const TOlderSave both[] = {{any, 500}, {any, 25}};
    EXPECT_TRUE(NarrowsToTheMoney(500, both));
}

} // namespace
