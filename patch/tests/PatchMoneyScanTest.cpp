// The fast scans against the plain loop, on buffers built to catch them out.
#include "PatchMoney.h"
#include "PatchMoneyScans.h"
#include "ReferencePatchMoney.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

using namespace moneypatch;
using namespace moneypatch::testing;
using Bytes = std::vector<std::uint8_t>;

namespace {

// Bytes that make up the amounts below and the replacement, so matches, overlaps and
// matches completed by a replacement all turn up often.
constexpr std::uint8_t Hostile[] = {0x00, 0x01, 0x05, 0xE0, 0xF5, 0xFF};

std::vector<std::int32_t> Amounts() {
    std::vector<std::int32_t> amounts{0,
                                      1,
                                      -1,
                                      500,
                                      0x01010101,
                                      ReplacementMoney,
                                      0x0005F5E0,
                                      0x00F5E0FF,
                                      0x05F5E005,
                                      0x0505F5E0,
                                      0x050505F5,
                                      0x05050505,
                                      static_cast<std::int32_t>(0xE0FFFFFF)};
    // Every amount whose bytes come from the hostile alphabet with a replacement byte first.
    for (std::uint8_t a : {0x05, 0xF5, 0xE0})
        for (std::uint8_t b : Hostile)
            amounts.push_back(static_cast<std::int32_t>(a | b << 8 | 0x05u << 16 | 0xF5u << 24));
    return amounts;
}

class FastScan : public ::testing::TestWithParam<TScan> {
protected:
    void SetUp() override {
        if (!ScanSupported(GetParam()))
            GTEST_SKIP() << "this processor lacks that instruction set";
    }
    void ExpectSameAsReference(const Bytes& input, std::int32_t amount, const char* what) {
        Bytes expected = input, actual = input;
        const bool expectedFound = ReferencePatchMoney(expected, amount);
        const bool actualFound = PatchMoneyWith(GetParam(), actual, amount);
        ASSERT_EQ(actualFound, expectedFound)
            << what << ", amount " << amount << ", size " << input.size();
        ASSERT_EQ(actual, expected) << what << ", amount " << amount << ", size " << input.size();
    }
};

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
        const auto bits = static_cast<std::uint32_t>(amount);
        const Bytes copy{static_cast<std::uint8_t>(bits), static_cast<std::uint8_t>(bits >> 8),
                         static_cast<std::uint8_t>(bits >> 16),
                         static_cast<std::uint8_t>(bits >> 24)};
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
                         ::testing::Values(TScan::Scalar, TScan::Sse2, TScan::Avx2),
                         [](const auto& info) {
                             switch (info.param) {
                             case TScan::Sse2:
                                 return std::string("Sse2");
                             case TScan::Avx2:
                                 return std::string("Avx2");
                             default:
                                 return std::string("Scalar");
                             }
                         });

} // namespace
