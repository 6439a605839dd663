// The changed runs an image keeps: any order of puts, overlapping, touching or apart, reads back
// as the same puts made on the bytes themselves, and runs that meet are one.
#include "ChangedRuns.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

using namespace moneypatch;

namespace {

struct TPut {
    std::int64_t At;
    std::vector<std::uint8_t> Bytes;
};

struct TRunsCase {
    const char* Name;
    std::vector<TPut> Puts;
    std::size_t Runs; // how many runs they make
};

void PrintTo(const TRunsCase& c, std::ostream* os) {
    *os << c.Name;
}

class ChangedRuns : public ::testing::TestWithParam<TRunsCase> {};

TEST_P(ChangedRuns, ReadBackAsThePutsMadeOnTheBytes) {
    const TRunsCase& c = GetParam();
    constexpr std::size_t Size = 64;
    std::vector<std::uint8_t> expected(Size, 0xEE);
    TChangedRuns runs;
    for (const TPut& put : c.Puts) {
        runs.Put(put.At, put.Bytes);
        std::copy(put.Bytes.begin(), put.Bytes.end(), expected.begin() + put.At);
    }
    EXPECT_EQ(runs.Count(), c.Runs);
    // Read whole, and in every window of a few bytes, over bytes of the file.
    for (std::size_t width : {Size, std::size_t{1}, std::size_t{5}}) {
        for (std::size_t at = 0; at < Size; at += width) {
            std::vector<std::uint8_t> read(std::min(width, Size - at), 0xEE);
            runs.Overlay(read, static_cast<std::int64_t>(at));
            EXPECT_TRUE(std::equal(read.begin(), read.end(), expected.begin() + at))
                << "width " << width << " at " << at;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Puts, ChangedRuns,
    ::testing::Values(
        TRunsCase{"None", {}, 0}, TRunsCase{"One", {{10, {1, 2, 3, 4}}}, 1},
        TRunsCase{"Apart", {{10, {1, 2, 3, 4}}, {30, {5, 6}}}, 2},
        TRunsCase{"ApartPutInReverse", {{30, {5, 6}}, {10, {1, 2, 3, 4}}}, 2},
        TRunsCase{"TouchingAfter", {{10, {1, 2, 3, 4}}, {14, {5, 6, 7, 8}}}, 1},
        TRunsCase{"TouchingBefore", {{14, {5, 6, 7, 8}}, {10, {1, 2, 3, 4}}}, 1},
        TRunsCase{"OverlappingTheEnd", {{10, {1, 2, 3, 4}}, {12, {5, 6, 7, 8}}}, 1},
        TRunsCase{"OverlappingTheStart", {{12, {5, 6, 7, 8}}, {10, {1, 2, 3, 4}}}, 1},
        TRunsCase{"Inside", {{10, {1, 2, 3, 4, 5, 6}}, {12, {9}}}, 1},
        TRunsCase{
            "Covering", {{12, {9}}, {20, {8}}, {10, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}}}, 1},
        TRunsCase{"BridgingTwo", {{10, {1, 2}}, {16, {3, 4}}, {11, {5, 6, 7, 8, 9}}}, 1},
        TRunsCase{"EveryOffsetInTurn",
                  {{0, {1, 1, 1, 1}}, {1, {2, 2, 2, 2}}, {2, {3, 3, 3, 3}}, {3, {4, 4, 4, 4}}},
                  1},
        TRunsCase{"AtTheEnds", {{0, {1}}, {63, {2}}}, 2}),
    [](const ::testing::TestParamInfo<TRunsCase>& info) { return std::string(info.param.Name); });

// Many puts in any order, most of them joining others, so that the bytes of joined runs are let
// go of again and again: the runs still read back as the bytes, and none of them meet.
TEST(ChangedRunsMany, ReadBackAsTheBytesAfterThousandsOfPuts) {
    constexpr std::size_t Size = 100000;
    std::vector<std::uint8_t> expected(Size, 0xEE);
    TChangedRuns runs;
    std::mt19937 random(7);
    for (int i = 0; i < 20000; ++i) {
        const std::size_t length = 1 + random() % 64;
        const std::size_t at = random() % (Size - length);
        std::vector<std::uint8_t> bytes(length);
        for (std::uint8_t& b : bytes)
            b = static_cast<std::uint8_t>(random());
        runs.Put(static_cast<std::int64_t>(at), bytes);
        std::copy(bytes.begin(), bytes.end(), expected.begin() + static_cast<std::ptrdiff_t>(at));
    }
    std::vector<std::uint8_t> read(Size, 0xEE);
    runs.Overlay(read, 0);
    EXPECT_EQ(read, expected);
    std::int64_t lastEnd = -1;
    runs.ForEach([&](std::int64_t first, std::span<const std::uint8_t> bytes) {
        EXPECT_GT(first, lastEnd) << "two runs meet";
        lastEnd = first + static_cast<std::int64_t>(bytes.size());
        return true;
    });
}

} // namespace
