// The passes over a save read a window at a time against the same passes over the whole save
// in memory: the same offsets, counts and answers, with matches placed across the windows'
// edges, chains of overlapping matches that run from one window into the next, and older saves
// shorter and longer than the save.
#include "PassOverSource.h"

#include "MoneyPlaces.h"
#include "ReferenceScanCases.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

using namespace moneypatch;
using namespace moneypatch::testing;

namespace {

constexpr std::size_t W = SourceWindow;

// A source that reads from bytes in memory and remembers its largest read.
class TWatchedSource final : public TByteSource {
public:
    explicit TWatchedSource(const Bytes& bytes) : Held(bytes) {}
    std::uint64_t Size() const override { return Held.size(); }
    void ReadAt(std::span<std::uint8_t> into, std::uint64_t offset) const override {
        ASSERT_LE(offset + into.size(), Held.size());
        Largest = std::max(Largest, into.size());
        std::copy_n(Held.begin() + static_cast<std::ptrdiff_t>(offset), into.size(), into.begin());
    }

    mutable std::size_t Largest = 0;

private:
    const Bytes& Held;
};

void Put(Bytes& bytes, std::size_t at, std::int32_t value) {
    const Bytes stored = StoredCopy(value);
    std::copy(stored.begin(), stored.end(), bytes.begin() + static_cast<std::ptrdiff_t>(at));
}

struct TSourceCase {
    const char* Name;
    std::size_t Size;
    std::int32_t Amount;
    std::vector<std::size_t> Places; // where the amount is put
    std::int32_t Replacement = ReplacementMoney;
    std::size_t OlderSize = 0; // 0: no older save
};

void PrintTo(const TSourceCase& c, std::ostream* os) {
    *os << c.Name;
}

// Zeros with the amount at its places; the older save, where there is one, holds 700 at every
// other place.
struct TBuilt {
    Bytes Save;
    Bytes Older;
};

TBuilt Build(const TSourceCase& c) {
    TBuilt built{Bytes(c.Size, 0x11), Bytes(c.OlderSize, 0x11)};
    for (std::size_t i = 0; i < c.Places.size(); ++i) {
        Put(built.Save, c.Places[i], c.Amount);
        if (i % 2 == 0 && c.Places[i] + 4 <= c.OlderSize)
            Put(built.Older, c.Places[i], 700);
    }
    return built;
}

class PassOverSource_ : public ::testing::TestWithParam<TSourceCase> {};

TEST_P(PassOverSource_, ReplacesWhatThePassInMemoryReplaces) {
    const TSourceCase& c = GetParam();
    const TBuilt built = Build(c);
    std::vector<TOlderSave> olderInMemory;
    std::vector<TOlderSource> olderRead;
    const TWatchedSource older(built.Older);
    if (c.OlderSize) {
        olderInMemory.push_back({built.Older, 700});
        olderRead.push_back({&older, 700});
    }
    Bytes inMemory = built.Save;
    const TPatchReport expected =
        PatchMoneyNarrowed(inMemory, c.Amount, olderInMemory, TOffsets::Listed, c.Replacement);

    const TWatchedSource source(built.Save);
    std::vector<std::uint32_t> offsets;
    const TPatchReport report = PassOverSource(
        source, c.Amount, olderRead,
        [&](std::span<const std::uint32_t> batch) {
            offsets.insert(offsets.end(), batch.begin(), batch.end());
            return true;
        },
        c.Replacement);
    EXPECT_EQ(offsets, expected.ReplacedOffsets);
    EXPECT_EQ(report.ReplacedCount, expected.ReplacedCount);
    EXPECT_EQ(report.AmountPresent, expected.AmountPresent);
    EXPECT_LE(source.Largest, W + 3) << "read more than a window at a time";

    EXPECT_EQ(CountReplacements(source, c.Amount, olderRead, c.Replacement),
              expected.ReplacedCount);
    EXPECT_EQ(CountReplacements(source, c.Amount, olderRead, c.Replacement, 2),
              std::min<std::size_t>(expected.ReplacedCount, 2));
    EXPECT_EQ(TooManyPlaces(source, c.Amount, c.Replacement, olderRead),
              TooManyPlaces(built.Save, c.Amount, c.Replacement, olderInMemory));
    if (c.Replacement == ReplacementMoney) {
        EXPECT_EQ(WouldReplace(source, c.Amount, olderRead),
                  WouldReplace(built.Save, c.Amount, olderInMemory));
    }
}

// A chain of overlapping copies of an amount whose bytes repeat: 0x01010101 over 01 bytes.
std::vector<std::size_t> Every(std::size_t first, std::size_t end, std::size_t step) {
    std::vector<std::size_t> at;
    for (std::size_t i = first; i + 4 <= end; i += step)
        at.push_back(i);
    return at;
}

INSTANTIATE_TEST_SUITE_P(
    Windows, PassOverSource_,
    ::testing::Values(
        TSourceCase{"Empty", 0, 500, {}}, TSourceCase{"ShorterThanAnAmount", 3, 500, {}},
        TSourceCase{"WithinTheFirstWindow", W, 500, {0, 100, W - 4}},
        TSourceCase{"OnEveryEdgeOffset", 3 * W, 500, {W - 3, 2 * W - 2, 3 * W - 4}},
        TSourceCase{"JustAfterAnEdge", 3 * W, 500, {W + 1, 2 * W + 3}},
        TSourceCase{"AtTheVeryEnd", 2 * W + 5, 500, {2 * W + 1}},
        // 02 01 01 01 over a run of 01 bytes completes a copy at the next offset each time:
        // the chain runs across the edge.
        TSourceCase{"AReplacementCompletesTheNextAcrossAnEdge", 2 * W + 100, 0x01010101,
                    Every(W - 8, W + 8, 4), 0x01010102},
        TSourceCase{"OverlappingCopiesAcrossAnEdge", 2 * W, 0x11111111, Every(W - 40, W + 40, 1)},
        TSourceCase{"ZerosEverywhere", 3 * W + 2, 0x11111111, Every(0, 3 * W + 2, 4)},
        TSourceCase{"NarrowedByAShorterOlderSave",
                    3 * W,
                    500,
                    {10, W - 2, 2 * W - 1, 3 * W - 4},
                    ReplacementMoney,
                    2 * W},
        TSourceCase{"NarrowedByALongerOlderSave",
                    2 * W,
                    500,
                    {W - 4, W - 3, 2 * W - 4},
                    ReplacementMoney,
                    3 * W},
        TSourceCase{"AnOlderSaveEndingInsideAPlace", 2 * W, 500, {W - 2}, ReplacementMoney, W}),
    [](const ::testing::TestParamInfo<TSourceCase>& info) { return std::string(info.param.Name); });

// A taker that says stop ends the pass: nothing more is handed over.
TEST(PassOverSourceStop, StopsWhenTheTakerSaysSo) {
    Bytes save(3 * W, 0x11);
    for (const std::size_t at : {std::size_t{8}, W + 8, 2 * W + 8})
        Put(save, at, 500);
    const TWatchedSource source(save);
    std::size_t taken = 0;
    PassOverSource(source, 500, {}, [&](std::span<const std::uint32_t> batch) {
        taken += batch.size();
        return false;
    });
    EXPECT_EQ(taken, 1u);
}

} // namespace
