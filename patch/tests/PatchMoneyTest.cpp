#include "PatchMoney.h"

#include <gtest/gtest.h>
#include <vector>

using namespace moneypatch;
using Bytes = std::vector<std::uint8_t>;

namespace {

struct Fixture {
    const char* Name;
    std::int32_t Amount;
    Bytes Before;
    Bytes After;
    bool Found;
};

void PrintTo(const Fixture& f, std::ostream* os) {
    *os << f.Name;
}

class PatchMoneyFixtures : public testing::TestWithParam<Fixture> {};

TEST_P(PatchMoneyFixtures, ReplacesInOrderOnTheChangingBytes) {
    const Fixture& f = GetParam();
    Bytes bytes = f.Before;
    EXPECT_EQ(PatchMoney(bytes, f.Amount), f.Found);
    EXPECT_EQ(bytes, f.After);
}

const Fixture Fixtures[] = {
    {"empty", 0, {}, {}, false},
    {"three bytes", 0, {0, 0, 0}, {0, 0, 0}, false},
    {"exactly four", 500, {0xF4, 0x01, 0, 0}, {0xFF, 0xE0, 0xF5, 0x05}, true},
    {"typical", 500, {1, 0xF4, 0x01, 0, 0, 2}, {1, 0xFF, 0xE0, 0xF5, 0x05, 2}, true},
    {"absent", 500, {0xF4, 0x01, 0, 1, 0xF4}, {0xF4, 0x01, 0, 1, 0xF4}, false},
    {"zeros", 0, Bytes(8, 0), {0xFF, 0xE0, 0xF5, 0x05, 0xFF, 0xE0, 0xF5, 0x05}, true},
    {"zeros, two short of a third",
     0,
     Bytes(10, 0),
     {0xFF, 0xE0, 0xF5, 0x05, 0xFF, 0xE0, 0xF5, 0x05, 0, 0},
     true},
    {"overlap hidden", 0x01010101, {1, 1, 1, 1, 1}, {0xFF, 0xE0, 0xF5, 0x05, 1}, true},
    {"replacement completes a match",
     0x0005F5E0,
     {0xE0, 0xF5, 0x05, 0, 0},
     {0xFF, 0xFF, 0xE0, 0xF5, 0x05},
     true},
    {"minus one", -1, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, {0xFF, 0xE0, 0xF5, 0x05, 0xFF}, true},
    {"replacement amount",
     ReplacementMoney,
     {7, 0xFF, 0xE0, 0xF5, 0x05},
     {7, 0xFF, 0xE0, 0xF5, 0x05},
     true},
    {"last four bytes", 500, {9, 9, 9, 0xF4, 0x01, 0, 0}, {9, 9, 9, 0xFF, 0xE0, 0xF5, 0x05}, true},
    {"cut off at the end", 500, {9, 0xF4, 0x01, 0}, {9, 0xF4, 0x01, 0}, false},
    {"smallest", INT32_MIN, {0, 0, 0, 0x80}, {0xFF, 0xE0, 0xF5, 0x05}, true},
};

INSTANTIATE_TEST_SUITE_P(Cases, PatchMoneyFixtures, testing::ValuesIn(Fixtures));

} // namespace
