// The fast scans against the plain loop, on buffers built to catch them out.
#include "PatchMoney.h"
#include "PatchMoneyScans.h"
#include "ReferencePatchMoney.h"
#include "ReferenceScanCases.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

using namespace moneypatch;
using namespace moneypatch::testing;

namespace {

class FastScan : public EveryScan {
protected:
    void ExpectSameAsReference(const Bytes& input, std::int32_t amount, const char* what,
                               std::int32_t value = ReplacementMoney) {
        Bytes expected = input, actual = input;
        const bool expectedFound = ReferencePatchMoney(expected, amount, value);
        const bool actualFound = PatchMoneyWith(GetParam(), actual, amount, value);
        ASSERT_EQ(actualFound, expectedFound)
            << what << ", amount " << amount << ", value " << value << ", size " << input.size();
        ASSERT_EQ(actual, expected)
            << what << ", amount " << amount << ", value " << value << ", size " << input.size();
    }
};

// The bytes of the amount and the value, so that matches, overlaps and matches a replacement
// completes turn up often.
Bytes AlphabetOf(std::int32_t amount, std::int32_t value) {
    Bytes alphabet = StoredCopy(amount);
    const Bytes v = StoredCopy(value);
    alphabet.insert(alphabet.end(), v.begin(), v.end());
    alphabet.push_back(0x42);
    return alphabet;
}

TEST_P(FastScan, ChosenValueMatchesThePlainLoopOnBuffersOfItsOwnBytes) {
    std::mt19937 random(46);
    for (std::int32_t amount : Amounts()) {
        for (std::int32_t value : ChosenValuesFor(amount)) {
            const Bytes alphabet = AlphabetOf(amount, value);
            for (std::size_t size = 0; size <= 300; size += 1 + size / 16) {
                Bytes input(size);
                for (auto& b : input)
                    b = alphabet[random() % alphabet.size()];
                ExpectSameAsReference(input, amount, "own bytes", value);
            }
        }
    }
}

TEST_P(FastScan, ChosenValueMatchesThePlainLoopAtEveryAlignment) {
    for (std::int32_t amount : Amounts()) {
        const Bytes copy = StoredCopy(amount);
        for (std::int32_t value : ChosenValuesFor(amount)) {
            for (std::size_t at = 0; at + 8 <= 200; ++at) {
                Bytes input(200, 0x77);
                for (std::size_t step : {0u, 3u, 4u}) {
                    std::copy(copy.begin(), copy.end(),
                              input.begin() + static_cast<std::ptrdiff_t>(at + step));
                    ExpectSameAsReference(input, amount, "copies", value);
                }
            }
        }
    }
}

TEST_P(FastScan, ChosenValueMatchesThePlainLoopOnRunsOfOneByte) {
    // A one-byte amount is filled a block at a time only when the value cannot complete
    // a match behind itself; the amount as its own value can, at every offset.
    for (std::uint8_t fill : Hostile) {
        const auto amount = static_cast<std::int32_t>(fill * 0x01010101u);
        for (std::int32_t value : ChosenValuesFor(amount)) {
            for (std::size_t size : {3u, 4u, 63u, 64u, 67u, 68u, 131u, 1000u, 4099u})
                ExpectSameAsReference(Bytes(size, fill), amount, "run", value);
        }
    }
}

TEST_P(FastScan, MatchesThePlainLoopOnHostileBuffersOfEveryLength) {
    std::mt19937 random(42);
    for (std::int32_t amount : Amounts()) {
        for (std::size_t size = 0; size <= 300; ++size) {
            Bytes input(size);
            for (auto& b : input)
                b = Hostile[random() % std::size(Hostile)];
            ExpectSameAsReference(input, amount, "hostile");
        }
    }
}

TEST_P(FastScan, MatchesThePlainLoopAtEveryAlignmentAndBlockBoundary) {
    // One copy of the amount, or of the amount overlapping itself, placed at every offset.
    for (std::int32_t amount : Amounts()) {
        const Bytes copy = StoredCopy(amount);
        for (std::size_t at = 0; at + 8 <= 200; ++at) {
            Bytes input(200, 0x77);
            std::copy(copy.begin(), copy.end(), input.begin() + static_cast<std::ptrdiff_t>(at));
            ExpectSameAsReference(input, amount, "single");
            std::copy(copy.begin(), copy.end(),
                      input.begin() + static_cast<std::ptrdiff_t>(at + 3));
            ExpectSameAsReference(input, amount, "overlapping");
            std::copy(copy.begin(), copy.end(),
                      input.begin() + static_cast<std::ptrdiff_t>(at + 4));
            ExpectSameAsReference(input, amount, "adjacent");
        }
    }
}

TEST_P(FastScan, MatchesThePlainLoopOnRunsOfOneByte) {
    for (std::uint8_t fill : Hostile) {
        for (std::size_t size : {3u, 4u, 63u, 64u, 67u, 68u, 131u, 1000u, 4099u}) {
            for (std::int32_t amount : Amounts())
                ExpectSameAsReference(Bytes(size, fill), amount, "run");
        }
    }
}

TEST_P(FastScan, RunOfTheAmountAfterAGapThatEndedTheLastBlock) {
    // Found by fuzzing: a run of a one-byte amount whose replacements stop short of a block's
    // end, then a block that matches everywhere. The fill must start at the new block, not
    // where the last replacement left off.
    Bytes input(271, 0xEB);
    const Bytes gap{0xE0, 0xF5, 0x05, 0x00, 0xE0, 0xF5, 0x05, 0x00};
    std::copy(gap.begin(), gap.end(), input.begin() + 10);
    std::copy(gap.begin(), gap.end(), input.begin() + 56);
    input[148] = 0x6B;
    ExpectSameAsReference(input, static_cast<std::int32_t>(0xEBEBEBEB), "fuzz finding");
    for (std::size_t gapAt = 40; gapAt < 140; ++gapAt) {
        Bytes shifted(300, 0xEB);
        std::copy(gap.begin(), gap.end(), shifted.begin() + static_cast<std::ptrdiff_t>(gapAt));
        ExpectSameAsReference(shifted, static_cast<std::int32_t>(0xEBEBEBEB),
                              "gap before a full block");
    }
}

TEST_P(FastScan, FillsARunOfAOneByteAmountBlockByBlock) {
    if (GetParam() == TScan::Scalar)
        GTEST_SKIP() << "the plain loop has no blocks to fill";
    // The offsets each path judges a block at a time.
    const std::size_t blockWidth = GetParam() == TScan::Sse2 ? 16 : 64;
    for (std::uint8_t fill : {0x00, 0x01, 0xEB}) {
        const Bytes input(4096, fill);
        const auto amount = static_cast<std::int32_t>(fill * 0x01010101u);
        Bytes expected = input, actual = input;
        ReferencePatchMoney(expected, amount);
        const TCountedPatch counted = PatchMoneyCountingRunFills(GetParam(), actual, amount);
        EXPECT_TRUE(counted.Found);
        EXPECT_EQ(actual, expected) << "fill " << int{fill};
        // Every block is filled at once, not match by match; the last one or two, which a
        // vector load would read past the end from, are left to the plain loop.
        EXPECT_GE(counted.RunFills, input.size() / blockWidth - 2) << "fill " << int{fill};
    }
}

TEST_P(FastScan, MatchesThePlainLoopOnALargeRandomBuffer) {
    std::mt19937 random(7);
    Bytes input(1 << 20);
    for (auto& b : input)
        b = static_cast<std::uint8_t>(random());
    for (int k = 0; k < 1000; ++k) {
        std::size_t at = random() % (input.size() - 4);
        input[at] = 0xF4, input[at + 1] = 0x01, input[at + 2] = 0, input[at + 3] = 0;
    }
    ExpectSameAsReference(input, 500, "random");
}

INSTANTIATE_TEST_SUITE_P(Scans, FastScan,
                         ::testing::Values(TScan::Scalar, TScan::Sse2, TScan::Avx2), ScanName);

} // namespace
