// The reasons a save gives for an amount that is not in it as a 4-byte whole number: packed
// saves by their signatures, bytes that look compressed throughout, and the amount's other
// forms, each counted where it stands, also across the windows a save is read in.
#include "AbsentAmount.h"
#include "AbsentAmountSaves.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <stdexcept>
#include <string>

using namespace moneypatch;
using namespace moneypatch::testsaves;

namespace {

// 64 KiB of 16 byte values, among them F4 and 01: 500's two bytes meet by chance everywhere.
Bytes SixteenValues() {
    Bytes bytes = Random(1 << 16);
    for (auto& byte : bytes)
        byte = (byte & 0x0F) == 0 ? 0xF4 : static_cast<std::uint8_t>(byte & 0x0F);
    return bytes;
}

// Each byte value `times` times over, in order.
Bytes EveryValue(std::size_t times) {
    Bytes bytes(256 * times);
    for (std::size_t k = 0; k < bytes.size(); ++k)
        bytes[k] = static_cast<std::uint8_t>(k);
    return bytes;
}

const TAbsentCase AbsentCases[] = {
    {"Nothing", 500, Save({}), ""},
    {"Empty", 500, {}, ""},
    {"TextOnce", 500, Save({Text("gold=500;")}), Only("as text in 1 place")},
    {"TextTwice", 500, Save({Text("500"), Text("(500)")}), Only("as text in 2 places")},
    {"TextAlone", 500, Text("500"), Only("as text in 1 place")},
    // Longer than a machine word, and differing from its neighbour only in the last digit.
    {"LongestText", INT32_MIN, Save({Text("-2147483648"), Text("-2147483647")}),
     "-2147483648 is in this save as text in 1 place; this program changes 4-byte whole numbers "
     "only."},
    {"TextInLongerNumbers", 500, Save({Text("1500"), Text("5001"), Text("0500")}), ""},
    {"TextOfTheNegativeAmount", 500, Save({Text("-500")}), ""},
    {"TextOfAFraction", 500, Save({Text("500.25"), Text("3.500")}), ""},
    {"TextWithZeroCents", 500, Save({Text("500.00")}), Only("as text in 1 place")},
    // A separator between digits groups them: the amount's digits are a group of another number.
    {"TextInGroupedNumbers", 500,
     Save({Text("price 1,500 gold"), Text("1.500"), Text("1'500"), Text("1_500"),
           Text("2,000,500")}),
     ""},
    {"TextInNumbersGroupedBySpaces", 500,
     Save({Text("12 500"), Text("1" + NoBreakSpace + "500"), Text("1" + NarrowNoBreakSpace + "500"),
           Text("1" + RightQuote + "500")}),
     ""},
    {"TextAsTheFirstGroup", 500, Save({Text("500,000"), Text("500.000"), Text("500 000 gold")}),
     ""},
    {"NegativeTextAsTheFirstGroup", -500, Save({Text("-500,000")}), ""},
    // Numbers that a separator cannot have grouped are a list's.
    {"TextInAList", 500,
     Save({Text("[20,500,3]"), Text("1234,500"), Text("pos 12 500 33"), Text("500,0")}),
     Only("as text in 4 places")},
    // More groups than any number has.
    {"TextInALongList", 500, Save({Text("500,500,500,500,500,500,500,500")}),
     Only("as text in 8 places")},
    {"NegativeText", -7, Save({Text("=-7;"), Text("3-7")}),
     "-7 is in this save as text in 1 place; this program changes 4-byte whole numbers only."},
    {"TwoBytes", 500, Save({LittleEndian<std::uint16_t>(500)}),
     Only("as a 2-byte number in 1 place")},
    {"TwoBytesBigEndian", 500, Save({BigEndian<std::uint16_t>(500)}),
     Only("as a 2-byte big-endian number in 1 place")},
    {"TwoBytesNegative", -300, Save({LittleEndian<std::int16_t>(-300)}),
     "-300 is in this save as a 2-byte number in 1 place; this program changes 4-byte whole "
     "numbers only."},
    // 2A 2A reads the same both ways: one place, told once.
    {"TwoBytesTheSameBothWays", 0x2A2A, Save({LittleEndian<std::uint16_t>(0x2A2A)}),
     "10794 is in this save as a 2-byte number in 1 place; this program changes 4-byte whole "
     "numbers only."},
    {"TwoBytesOfASmallAmount", 5, Save({LittleEndian<std::uint16_t>(5)}), ""},
    {"TwoBytesByChance", 500, SixteenValues(), ""},
    {"FourBytesBigEndian", 500, Save({BigEndian<std::uint32_t>(500)}),
     Only("as a 4-byte big-endian number in 1 place")},
    {"EightBytesBigEndian", 500, Save({BigEndian<std::uint64_t>(500)}),
     Only("as an 8-byte big-endian number in 1 place")},
    {"EightBytesBigEndianNegative", -300, Save({BigEndian<std::int64_t>(-300)}),
     "-300 is in this save as an 8-byte big-endian number in 1 place; this program changes "
     "4-byte whole numbers only."},
    {"Float", 500, Save({FloatBits(500)}), Only("as a 4-byte floating-point number in 1 place")},
    {"FloatAtTheEnd", 500, Starting(Records(40), FloatBits(500)),
     Only("as a 4-byte floating-point number in 1 place")},
    {"FloatBigEndian", 500, Save({Reversed(FloatBits(500))}),
     Only("as a 4-byte big-endian floating-point number in 1 place")},
    {"FloatOfALargeRoundAmount", 1 << 25, Save({FloatBits(1 << 25)}),
     "33554432 is in this save as a 4-byte floating-point number in 1 place; this program "
     "changes 4-byte whole numbers only."},
    // 2^24 + 1 is no float: the nearest one, 2^24, is another amount.
    {"NoFloatForAnInexactAmount", (1 << 24) + 1, Save({FloatBits(1 << 24)}), ""},
    {"Double", 500, Save({DoubleBits(500)}), Only("as an 8-byte floating-point number in 1 place")},
    {"DoubleBigEndian", 500, Save({Reversed(DoubleBits(500)), Reversed(DoubleBits(500))}),
     Only("as an 8-byte big-endian floating-point number in 2 places")},
    {"TwoForms", 500, Save({Text("500"), DoubleBits(500), Text("500")}),
     Only("as text in 2 places and as an 8-byte floating-point number in 1 place")},
    {"ThreeForms", 500, Save({FloatBits(500), Text("500"), BigEndian<std::uint32_t>(500)}),
     Only("as text in 1 place, as a 4-byte big-endian number in 1 place and as a 4-byte "
          "floating-point number in 1 place")},
    {"Gzip", 500, Starting({0x1F, 0x8B, 0x08, 0x00}, Records(100)), Compressed("gzip")},
    {"GzipWithoutItsMethod", 500, Starting({0x1F, 0x8B}, Records(100)), ""},
    {"Zstd", 500, Starting({0x28, 0xB5, 0x2F, 0xFD}, Records(100)), Compressed("zstd")},
    {"Xz", 500, Starting({0xFD, '7', 'z', 'X', 'Z', 0x00}, Records(100)), Compressed("xz")},
    {"Lz4", 500, Starting({0x04, 0x22, 0x4D, 0x18}, Records(100)), Compressed("lz4")},
    {"Lz4Legacy", 500, Starting({0x02, 0x21, 0x4C, 0x18}, Records(100)), Compressed("lz4")},
    {"Bzip2", 500, Starting(Text("BZh91AY&SY"), Records(100)), Compressed("bzip2")},
    {"TextStartingLikeBzip2", 500, Text("BZh9 is no archive"), ""},
    {"Zip", 500, Starting({'P', 'K', 0x03, 0x04}, Records(100)), Archive("zip")},
    {"SevenZip", 500, Starting({'7', 'z', 0xBC, 0xAF, 0x27, 0x1C}, Records(100)), Archive("7z")},
    {"SignatureBeforeTheAmount", 500, Starting({0x1F, 0x8B, 0x08}, Text("500")),
     Compressed("gzip")},
    {"Zlib", 500, Starting({0x78, 0x9C}, Random(1 << 16)), Compressed("zlib")},
    {"ZlibHeaderOnRecords", 500, Starting({0x78, 0x9C}, Records(1 << 16)), ""},
    {"ZlibHeaderOnFewBytes", 500, Starting({0x78, 0x9C}, Random(512)), ""},
    {"Random", 500, Random(1 << 16), Throughout},
    {"RandomHoldingTheText", 500, Starting(Text("500"), Random(1 << 16)), Throughout},
    {"FewRandomBytes", 500, Random(2048), ""},
    // Every byte value as often as any other measures 8 bits, but 1 KiB is too few to tell.
    {"FewEvenBytes", 500, EveryValue(4), ""},
    {"ManyRecords", 500, Records(1 << 16), ""},
};

class AbsentAmount : public testing::TestWithParam<TAbsentCase> {};

TEST_P(AbsentAmount, TellsWhatTheSaveShows) {
    EXPECT_EQ(WhyNotPresent(GetParam().Save, GetParam().Amount), GetParam().Reason);
}

INSTANTIATE_TEST_SUITE_P(Saves, AbsentAmount, testing::ValuesIn(AbsentCases),
                         [](const auto& info) { return std::string(info.param.Name); });

// Digits grouped by a 3-byte separator, six groups of a number before the one that follows.
const std::string SixGroups = "1" + RightQuote + "234" + RightQuote + "567" + RightQuote + "890" +
                              RightQuote + "123" + RightQuote + "456" + RightQuote;

struct TEdgeCase {
    const char* Name;
    std::int32_t Amount;
    std::size_t At; // where `Part` starts, among records
    Bytes Part;
    std::string Reason;
    std::size_t After = 2 * SourceWindow + 333; // the records after it
};

void PrintTo(const TEdgeCase& c, std::ostream* os) {
    *os << c.Name;
}

// Each form, and each of the text's checks of what stands around it, at a window's edge: what
// a place needs of the bytes on the far side of the edge is there, and a place across the edge
// is counted once.
const TEdgeCase EdgeCases[] = {
    {"TextAcrossTheEdge", 500, SourceWindow - 1, Text("500"), Only("as text in 1 place")},
    {"TextAcrossTheEdgeByTwo", 500, SourceWindow - 2, Text("500"), Only("as text in 1 place")},
    {"TextStartingAtTheEdge", 500, SourceWindow, Text("500"), Only("as text in 1 place")},
    {"TextAcrossTheSecondEdge", 500, 2 * SourceWindow - 2, Text("500"), Only("as text in 1 place")},
    {"LongestTextAcrossTheEdge", INT32_MIN, SourceWindow - 5, Text("-2147483648"),
     "-2147483648 is in this save as text in 1 place; this program changes 4-byte whole numbers "
     "only."},
    {"TextBeforeADigitAcrossTheEdge", 500, SourceWindow - 3, Text("5001"), ""},
    {"TextAfterADigitAcrossTheEdge", 500, SourceWindow - 1, Text("1500"), ""},
    {"TextAfterAMinusAcrossTheEdge", 500, SourceWindow - 1, Text("-500"), ""},
    {"FractionAfterTheEdge", 500, SourceWindow - 3, Text("500.25"), ""},
    {"FractionBeforeTheEdge", 500, SourceWindow - 2, Text("3.500"), ""},
    {"CentsAcrossTheEdge", 500, SourceWindow - 4, Text("500.0005"), ""},
    {"ZeroCentsOnPastTheNextWindow", 500, SourceWindow - 2, LongZeroCents(";"),
     Only("as text in 1 place")},
    {"ZeroCentsOnToTheEnd", 500, SourceWindow - 2, LongZeroCents(""), Only("as text in 1 place"),
     0},
    {"CentsAfterZerosPastTheNextWindow", 500, SourceWindow - 2, LongZeroCents("1"), ""},
    {"GroupAcrossTheEdge", 500, SourceWindow - 2, Text("1,500"), ""},
    {"FirstGroupAcrossTheEdge", 500, SourceWindow - 3, Text("500,000"), ""},
    // The number's first group far behind the edge, and the eighth group that makes a list.
    {"LastOfSevenGroupsAtTheEdge", 500, SourceWindow - SixGroups.size(), Text(SixGroups + "500"),
     ""},
    {"LastOfEightGroupsAtTheEdge", 500, SourceWindow - SixGroups.size() - 6,
     Text(SixGroups + "789" + RightQuote + "500"), Only("as text in 1 place")},
    {"GroupAfterAFirstTooLongAtTheEdge", 500, SourceWindow - SixGroups.size() - 3,
     Text("234" + SixGroups + "500"), Only("as text in 1 place")},
    {"FirstOfEightGroupsAtTheEdge", 500, SourceWindow - 3, Text("500 000 000 000 000 000 000 000"),
     Only("as text in 1 place")},
    {"ListAcrossTheEdge", 500, SourceWindow - 10, Text("500,500,500,500,500,500,500,500"),
     Only("as text in 8 places")},
    {"TwoBytesAcrossTheEdge", 500, SourceWindow - 1, LittleEndian<std::uint16_t>(500),
     Only("as a 2-byte number in 1 place")},
    {"TwoBytesBigEndianAcrossTheEdge", 500, SourceWindow - 1, BigEndian<std::uint16_t>(500),
     Only("as a 2-byte big-endian number in 1 place")},
    {"FourBytesBigEndianAcrossTheEdge", 500, SourceWindow - 2, BigEndian<std::uint32_t>(500),
     Only("as a 4-byte big-endian number in 1 place")},
    {"EightBytesBigEndianAcrossTheEdge", 500, SourceWindow - 5, BigEndian<std::uint64_t>(500),
     Only("as an 8-byte big-endian number in 1 place")},
    {"FloatAcrossTheEdge", 500, SourceWindow - 3, FloatBits(500),
     Only("as a 4-byte floating-point number in 1 place")},
    {"FloatBigEndianAcrossTheEdge", 500, SourceWindow - 1, Reversed(FloatBits(500)),
     Only("as a 4-byte big-endian floating-point number in 1 place")},
    {"DoubleAcrossTheEdge", 500, SourceWindow - 7, DoubleBits(500),
     Only("as an 8-byte floating-point number in 1 place")},
    {"DoubleBigEndianAcrossTheEdge", 500, SourceWindow - 1, Reversed(DoubleBits(500)),
     Only("as an 8-byte big-endian floating-point number in 1 place")},
};

class AbsentAmountAtAWindowEdge : public testing::TestWithParam<TEdgeCase> {};

TEST_P(AbsentAmountAtAWindowEdge, TellsWhatTheWholeSaveShows) {
    const TEdgeCase& c = GetParam();
    const Bytes save = Across(c.At, c.Part, c.After);
    EXPECT_EQ(WhyNotPresent(TSpanSource(save), c.Amount), c.Reason);
}

INSTANTIATE_TEST_SUITE_P(Saves, AbsentAmountAtAWindowEdge, testing::ValuesIn(EdgeCases),
                         [](const auto& info) { return std::string(info.param.Name); });

// A save of several windows, made when its case runs.
struct TSaveCase {
    const char* Name;
    std::int32_t Amount;
    Bytes (*Save)();
    std::string Reason;
};

void PrintTo(const TSaveCase& c, std::ostream* os) {
    *os << c.Name;
}

Bytes LongZlibStream() {
    return Starting({0x78, 0x9C}, Random(4 * SourceWindow));
}
Bytes LongGzipSave() {
    return Starting({0x1F, 0x8B, 0x08}, Records(4 * SourceWindow));
}

// What only the whole save tells: its entropy, how often two bytes meet by chance in it, and
// its first bytes.
const TSaveCase WholeSaveCases[] = {
    {"EntropyOfTheWholeSave", 500, ValuesBandedByWindow, Throughout},
    {"TwoBytesByChanceOverTheWholeSave", 500, TwoBytesOnceAmongMany, ""},
    {"ZlibHeaderOfALongStream", 500, LongZlibStream, Compressed("zlib")},
    {"GzipOfALongSave", 500, LongGzipSave, Compressed("gzip")},
};

class AbsentAmountOverWindows : public testing::TestWithParam<TSaveCase> {};

TEST_P(AbsentAmountOverWindows, TellsWhatTheWholeSaveShows) {
    EXPECT_EQ(WhyNotPresent(TSpanSource(GetParam().Save()), GetParam().Amount), GetParam().Reason);
}

INSTANTIATE_TEST_SUITE_P(Saves, AbsentAmountOverWindows, testing::ValuesIn(WholeSaveCases),
                         [](const auto& info) { return std::string(info.param.Name); });

// Bytes in memory as a source that keeps count of what is read from it.
class TCountingSource final : public TByteSource {
public:
    explicit TCountingSource(const Bytes& bytes) : Source(bytes), SaveSize(bytes.size()) {}

    std::uint64_t Size() const override { return SaveSize; }
    void ReadAt(std::span<std::uint8_t> into, std::uint64_t offset) const override {
        if (offset > SaveSize || into.size() > SaveSize - offset)
            throw std::out_of_range("read past the end of the save");
        Largest = std::max(Largest, into.size());
        Total += into.size();
        Source.ReadAt(into, offset);
    }

    mutable std::size_t Largest = 0, Total = 0;

private:
    TSpanSource Source;
    std::size_t SaveSize;
};

const TSaveCase ReadCases[] = {
    {"Empty", 500, [] { return Bytes(); }, ""},
    {"LessThanAWindow", 500, [] { return Save({Text("500")}); }, Only("as text in 1 place")},
    {"OneWindow", 500, [] { return Records(SourceWindow); }, ""},
    {"OneWindowAndAByte", 500, [] { return Records(SourceWindow + 1); }, ""},
    {"SeveralWindows", 500, [] { return Across(SourceWindow - 1, Text("500"), 3 * SourceWindow); },
     Only("as text in 1 place")},
    {"ZeroCentsOnPastTheNextWindow", 500,
     [] { return Across(SourceWindow - 2, LongZeroCents(";"), SourceWindow); },
     Only("as text in 1 place")},
};

class AbsentAmountReads : public testing::TestWithParam<TSaveCase> {};

// The save is read about once, a window at a time (with a few bytes more for the edges).
TEST_P(AbsentAmountReads, TheSaveOnceAWindowAtATime) {
    const Bytes save = GetParam().Save();
    const TCountingSource source(save);
    EXPECT_EQ(WhyNotPresent(source, GetParam().Amount), GetParam().Reason);
    EXPECT_LE(source.Largest, SourceWindow + SourceWindow / 16);
    EXPECT_GE(source.Total, save.size());
    EXPECT_LE(source.Total, save.size() + save.size() / 16);
}

INSTANTIATE_TEST_SUITE_P(Saves, AbsentAmountReads, testing::ValuesIn(ReadCases),
                         [](const auto& info) { return std::string(info.param.Name); });

} // namespace
