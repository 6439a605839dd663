/*
 * Pins down byte by byte what PatchMoney and PatchMoneyNarrowed do to small buffers. Amounts are
 * stored as four little-endian bytes, so 500 is F4 01 00 00, and a match is overwritten with
 * ReplacementMoney, FF E0 F5 05. The scan goes from low offsets to high on the bytes as they
 * change, so a replacement can destroy a later match or create one. The first table covers the
 * plain patch; the second adds older saves, which must hold their own amount at an offset before
 * it is replaced there.
 */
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
    // Whether the amount was matched, not whether bytes changed: in "replacement amount" the
    // buffer stays the same and this is still true.
    bool Found;
};

void PrintTo(const Fixture& f, std::ostream* os) {
    *os << f.Name;
}

class PatchMoneyFixtures : public testing::TestWithParam<Fixture> {};

TEST_P(PatchMoneyFixtures, ReplacesInOrderOnTheChangingBytes) {
    const Fixture& f = GetParam();
    // The patch works in place, so it gets a copy and the shared table stays as written.
    Bytes bytes = f.Before;
    EXPECT_EQ(PatchMoney(bytes, f.Amount), f.Found);
    EXPECT_EQ(bytes, f.After);
}

// In "replacement completes a match", E0 F5 05 00 00 becomes FF E0 F5 05 00 after offset 0; offset
// 1 now reads E0 F5 05 00 and is replaced too, giving FF FF E0 F5 05. In "overlap hidden" the
// opposite happens: five 01 bytes match at 0 and 1, but writing at 0 destroys the match at 1.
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

struct Older {
    Bytes Data;
    // What this older save must hold at an offset, which may differ from the amount searched for
    // in the new one.
    std::int32_t Amount;
};

struct NarrowedFixture {
    const char* Name;
    std::int32_t Amount;
    Bytes Before;
    std::vector<Older> OlderSaves;
    Bytes After;
    // Where replacements were written, in ascending order, including matches that an earlier
    // replacement completed.
    std::vector<std::uint32_t> Offsets;
    // True once the amount is matched, even if the older saves turn down each match and Offsets is
    // empty, as in "nothing survives".
    bool Present;
};

void PrintTo(const NarrowedFixture& f, std::ostream* os) {
    *os << f.Name;
}

class PatchMoneyNarrowedFixtures : public testing::TestWithParam<NarrowedFixture> {};

TEST_P(PatchMoneyNarrowedFixtures, ReplacesOnlyWhereEveryOlderSaveHeldItsAmount) {
    const NarrowedFixture& f = GetParam();
    std::vector<TOlderSave> olderSaves;
    for (const Older& older : f.OlderSaves)
        olderSaves.push_back({older.Data, older.Amount});
    Bytes bytes = f.Before;
    const TPatchReport report = PatchMoneyNarrowed(bytes, f.Amount, olderSaves);
    EXPECT_EQ(bytes, f.After);
    EXPECT_EQ(report.ReplacedOffsets, f.Offsets);
    EXPECT_EQ(report.ReplacedCount, f.Offsets.size());
    EXPECT_EQ(report.AmountPresent, f.Present);

    // The same pass again from fresh bytes, now asked only to count: the bytes, count and answer
    // must not change, and the offset list must stay empty.
    Bytes counted = f.Before;
    const TPatchReport count = PatchMoneyNarrowed(counted, f.Amount, olderSaves, TOffsets::Counted);
    EXPECT_EQ(counted, f.After);
    EXPECT_TRUE(count.ReplacedOffsets.empty());
    EXPECT_EQ(count.ReplacedCount, f.Offsets.size());
    EXPECT_EQ(count.AmountPresent, f.Present);
}

// E0 F5 05 00: a replacement at 0 makes offset 1 read E0 F5 05 00 again.
constexpr std::int32_t Completes = 0x0005F5E0;
const Bytes CompletesTwice{0xE0, 0xF5, 0x05, 0, 0};

// Older saves are compared as given, at the same offset. In the row with the item count, 350 is
// found at 2 and 8; the older save holds 500 at 2 but 350 at 8, so only 2 is replaced. An offset
// whose four bytes run past an older save's end is turned down: offset 1 needs five bytes. After a
// match is turned down the scan moves on by one byte, so in "zeros, only the second offset held"
// offset 1 is still found.
const NarrowedFixture NarrowedFixtures[] = {
    {"no older save lists what the plain patch replaces",
     0,
     Bytes(8, 0),
     {},
     {0xFF, 0xE0, 0xF5, 0x05, 0xFF, 0xE0, 0xF5, 0x05},
     {0, 4},
     true},
    {"the money moved, the item count with the same number stays",
     350,
     {7, 7, 0x5E, 0x01, 0, 0, 7, 7, 0x5E, 0x01, 0, 0},
     {{{7, 7, 0xF4, 0x01, 0, 0, 7, 7, 0x5E, 0x01, 0, 0}, 500}},
     {7, 7, 0xFF, 0xE0, 0xF5, 0x05, 7, 7, 0x5E, 0x01, 0, 0},
     {2},
     true},
    {"cascade, the older save allows both",
     Completes,
     CompletesTwice,
     {{Bytes(5, 0), 0}},
     {0xFF, 0xFF, 0xE0, 0xF5, 0x05},
     {0, 1},
     true},
    {"cascade, the completed match turned down",
     Completes,
     CompletesTwice,
     {{{0xE0, 0xF5, 0x05, 0, 0x77}, Completes}},
     {0xFF, 0xE0, 0xF5, 0x05, 0},
     {0},
     true},
    {"cascade, the completed match past the older save's end",
     Completes,
     CompletesTwice,
     {{Bytes(4, 0), 0}},
     {0xFF, 0xE0, 0xF5, 0x05, 0},
     {0},
     true},
    {"cascade, the first turned down completes nothing",
     Completes,
     CompletesTwice,
     {{{0x77, 0, 0, 0, 0}, 0}},
     CompletesTwice,
     {},
     true},
    {"cascade, the second older save turns the completed match down",
     Completes,
     CompletesTwice,
     {{Bytes(5, 0), 0}, {{0xE0, 0xF5, 0x05, 0, 0x77}, Completes}},
     {0xFF, 0xE0, 0xF5, 0x05, 0},
     {0},
     true},
    {"follow-on three further, allowed",
     5,
     {0x05, 0, 0, 0, 0, 0, 0},
     {{Bytes(7, 0), 0}},
     {0xFF, 0xE0, 0xF5, 0xFF, 0xE0, 0xF5, 0x05},
     {0, 3},
     true},
    {"follow-on three further, turned down",
     5,
     {0x05, 0, 0, 0, 0, 0, 0},
     {{{0x05, 0, 0, 0, 0x77, 0x77, 0x77}, 5}},
     {0xFF, 0xE0, 0xF5, 0x05, 0, 0, 0},
     {0},
     true},
    {"zeros, only the second offset held",
     0,
     Bytes(8, 0),
     {{{0x11, 0, 0, 0, 0, 0x11, 0x11, 0x11}, 0}},
     {0, 0xFF, 0xE0, 0xF5, 0x05, 0, 0, 0},
     {1},
     true},
    {"overlap, the first turned down, the hidden one replaced",
     0x01010101,
     {1, 1, 1, 1, 1},
     {{{0x77, 1, 1, 1, 1}, 0x01010101}},
     {1, 0xFF, 0xE0, 0xF5, 0x05},
     {1},
     true},
    {"nothing survives",
     500,
     {0xF4, 0x01, 0, 0},
     {{{0xF4, 0x01, 0, 1}, 500}},
     {0xF4, 0x01, 0, 0},
     {},
     true},
    {"older save too short for any offset",
     500,
     {0xF4, 0x01, 0, 0},
     {{{0xF4, 0x01, 0}, 500}},
     {0xF4, 0x01, 0, 0},
     {},
     true},
    {"absent", 500, {0xF4, 0x01, 0, 1}, {{{0xF4, 0x01, 0, 0}, 500}}, {0xF4, 0x01, 0, 1}, {}, false},
};

INSTANTIATE_TEST_SUITE_P(Cases, PatchMoneyNarrowedFixtures, testing::ValuesIn(NarrowedFixtures));

} // namespace
