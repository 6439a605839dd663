// The reasons a save gives for an amount that is not in it as a 4-byte whole number: packed
// saves by their signatures, bytes that look compressed throughout, and the amount's other
// forms, each counted where it stands.
#include "AbsentAmount.h"

#include <bit>
#include <gtest/gtest.h>
#include <random>
#include <string>
#include <vector>

using namespace moneypatch;
using Bytes = std::vector<std::uint8_t>;

namespace {

// Bytes like a save's records: names and small counts, holding none of the amounts below in
// any form.
Bytes Records(std::size_t size) {
    const std::string record = "Knight\x01\x02\x03\x04\x05\x06\x07\x08Bramble Court\x10\x11\x12";
    Bytes bytes(size);
    for (std::size_t k = 0; k < size; ++k)
        bytes[k] = static_cast<std::uint8_t>(record[k % record.size()]);
    return bytes;
}

// Bytes from a fixed-seed generator, the same on every system.
Bytes Random(std::size_t size, std::uint32_t seed = 2024) {
    std::mt19937 generator(seed);
    Bytes bytes(size);
    for (auto& byte : bytes)
        byte = static_cast<std::uint8_t>(generator() >> 24);
    return bytes;
}

Bytes Text(std::string_view text) {
    return Bytes(text.begin(), text.end());
}

template <typename T> Bytes LittleEndian(T value) {
    Bytes bytes;
    auto bits = static_cast<std::uint64_t>(value);
    for (std::size_t k = 0; k < sizeof(T); ++k, bits >>= 8)
        bytes.push_back(static_cast<std::uint8_t>(bits));
    return bytes;
}

template <typename T> Bytes BigEndian(T value) {
    Bytes bytes = LittleEndian(value);
    return Bytes(bytes.rbegin(), bytes.rend());
}

Bytes FloatBits(float value) {
    return LittleEndian(std::bit_cast<std::uint32_t>(value));
}
Bytes DoubleBits(double value) {
    return LittleEndian(std::bit_cast<std::uint64_t>(value));
}
Bytes Reversed(Bytes bytes) {
    return Bytes(bytes.rbegin(), bytes.rend());
}

// Each part between records, as a save keeps its fields.
Bytes Save(std::initializer_list<Bytes> parts) {
    Bytes save = Records(40);
    for (const Bytes& part : parts) {
        save.insert(save.end(), part.begin(), part.end());
        const Bytes gap = Records(40);
        save.insert(save.end(), gap.begin(), gap.end());
    }
    return save;
}

// A signature and what follows it.
Bytes Starting(Bytes start, const Bytes& rest) {
    start.insert(start.end(), rest.begin(), rest.end());
    return start;
}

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

std::string Only(std::string_view form) {
    return "500 is in this save " + std::string(form) +
           "; this program changes 4-byte whole numbers only.";
}

const std::string Throughout = "The bytes of this save look compressed or encrypted throughout, "
                               "so the money cannot be found in them.";

std::string Compressed(std::string_view kind) {
    return "This save is compressed (" + std::string(kind) +
           "): the money in it cannot be seen until the game unpacks it.";
}
std::string Archive(std::string_view kind) {
    return "This save is an archive (" + std::string(kind) +
           "): the money in it cannot be seen until the game unpacks it.";
}

// What groups the digits of a number copied from a formatted page, in UTF-8.
const std::string NoBreakSpace = "\xC2\xA0", NarrowNoBreakSpace = "\xE2\x80\xAF",
                  RightQuote = "\xE2\x80\x99";

struct TAbsentCase {
    const char* Name;
    std::int32_t Amount;
    Bytes Save;
    std::string Reason;
};

void PrintTo(const TAbsentCase& c, std::ostream* os) {
    *os << c.Name;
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

} // namespace
