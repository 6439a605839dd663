// What a save in which the amount is not a 4-byte whole number shows about why.
#include "AbsentAmount.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstring>
#include <string_view>
#include <utility>

namespace moneypatch {
namespace {

using namespace std::string_view_literals;
using TBytes = std::span<const std::uint8_t>;

bool StartsWith(TBytes bytes, std::string_view magic) {
    return bytes.size() >= magic.size() &&
           std::memcmp(bytes.data(), magic.data(), magic.size()) == 0;
}

struct TSignature {
    std::string_view Magic;
    std::string_view Kind;
    bool Archive;
};

// gzip's third byte is its method, and deflate (8) is the only one there is: three bytes
// rather than two make a chance start much less likely.
constexpr TSignature Signatures[] = {
    {"\x1F\x8B\x08"sv, "gzip", false},           {"\x28\xB5\x2F\xFD"sv, "zstd", false},
    {"\xFD\x37\x7A\x58\x5A\x00"sv, "xz", false}, {"\x04\x22\x4D\x18"sv, "lz4", false},
    {"\x02\x21\x4C\x18"sv, "lz4", false}, // lz4's older, legacy frame
    {"\x50\x4B\x03\x04"sv, "zip", true},         {"\x37\x7A\xBC\xAF\x27\x1C"sv, "7z", true},
};

// "BZh" and the block size are plain letters a text save could start with, so the first
// block's (or an empty stream's end) magic number must follow.
bool IsBzip2(TBytes bytes) {
    if (bytes.size() < 10 || !StartsWith(bytes, "BZh") || bytes[3] < '1' || bytes[3] > '9')
        return false;
    const TBytes rest = bytes.subspan(4);
    return StartsWith(rest, "\x31\x41\x59\x26\x53\x59"sv) ||
           StartsWith(rest, "\x17\x72\x45\x38\x50\x90"sv);
}

// Compression method 8 (deflate) with a window of at most 32 KiB, and the check bits right.
bool IsZlibHeader(TBytes bytes) {
    return bytes.size() >= 2 && (bytes[0] & 0x0F) == 8 && (bytes[0] >> 4) <= 7 &&
           (bytes[0] * 256 + bytes[1]) % 31 == 0;
}

std::string Packed(std::string_view kind, bool archive) {
    return std::string(archive ? "This save is an archive (" : "This save is compressed (") +
           std::string(kind) + "): the money in it cannot be seen until the game unpacks it.";
}

// Bits per byte of the byte values' distribution.
double Entropy(const std::array<std::size_t, 256>& histogram, std::size_t size) {
    double sum = 0;
    for (std::size_t count : histogram)
        if (count != 0)
            sum += static_cast<double>(count) * std::log2(static_cast<double>(count));
    const auto n = static_cast<double>(size);
    return std::log2(n) - sum / n;
}

// Compressed and encrypted bytes take every value about equally often: close to 8 bits per
// byte, where a save of records (zeros, small numbers, names) measures 3 to 6. A small sample
// measures short of 8 even when random, since 256 values cannot each turn up often: random
// 4 KiB measure about 7.96 bits, and 4 KiB of deflate about 7.95, so 7.9 leaves a margin on
// both sides; below 4 KiB the measure says nothing.
constexpr std::size_t ThroughoutMinimumSize = 4096;
constexpr double ThroughoutMinimumEntropy = 7.9;
// A zlib header is two bytes a save could start with by chance (about 1 pair in 1000), so it
// counts only with bytes that look compressed behind it; the header being evidence as well,
// the bar is lower: random 1 KiB measure about 7.8 bits.
constexpr std::size_t ZlibMinimumSize = 1024;
constexpr double ZlibMinimumEntropy = 7.5;

// The other ways a game may keep the amount, in the order the reason lists them.
enum TForm : int {
    Text,
    Short,
    ShortBigEndian,
    BigEndian,
    LongBigEndian,
    Float,
    FloatBigEndian,
    Double,
    DoubleBigEndian,
    FormCount
};

constexpr std::string_view FormWords[FormCount] = {
    "as text",
    "as a 2-byte number",
    "as a 2-byte big-endian number",
    "as a 4-byte big-endian number",
    "as an 8-byte big-endian number",
    "as a 4-byte floating-point number",
    "as a 4-byte big-endian floating-point number",
    "as an 8-byte floating-point number",
    "as an 8-byte big-endian floating-point number",
};

struct TPattern {
    std::array<std::uint8_t, 16> Bytes{};
    std::size_t Size = 0; // 0: the amount cannot take this form
    // The first 8 bytes (fewer for a shorter form, the mask says which) as one word, so that
    // a save of zeros, where most forms start at every offset, costs one comparison each.
    std::uint64_t Head = 0, HeadMask = 0;
};

constexpr std::size_t HeadSize = sizeof(std::uint64_t);

void SetHead(TPattern& pattern) {
    std::array<std::uint8_t, HeadSize> mask{};
    std::fill_n(mask.begin(), std::min(pattern.Size, HeadSize), 0xFF);
    std::memcpy(&pattern.HeadMask, mask.data(), HeadSize);
    std::memcpy(&pattern.Head, pattern.Bytes.data(), HeadSize);
    pattern.Head &= pattern.HeadMask;
}

bool Matches(const TPattern& pattern, TBytes bytes, std::size_t at) {
    const std::size_t left = bytes.size() - at;
    if (pattern.Size > left)
        return false;
    if (left < HeadSize)
        return std::memcmp(&bytes[at], pattern.Bytes.data(), pattern.Size) == 0;
    std::uint64_t window;
    std::memcpy(&window, &bytes[at], HeadSize);
    return (window & pattern.HeadMask) == pattern.Head &&
           (pattern.Size <= HeadSize || std::memcmp(&bytes[at + HeadSize], &pattern.Bytes[HeadSize],
                                                    pattern.Size - HeadSize) == 0);
}

template <typename T> TPattern LittleEndian(T value) {
    TPattern pattern;
    auto bits = static_cast<std::uint64_t>(value);
    for (pattern.Size = 0; pattern.Size < sizeof(T); ++pattern.Size, bits >>= 8)
        pattern.Bytes[pattern.Size] = static_cast<std::uint8_t>(bits);
    return pattern;
}

TPattern Reversed(TPattern pattern) {
    std::reverse(pattern.Bytes.begin(), pattern.Bytes.begin() + pattern.Size);
    return pattern;
}

bool IsDigit(std::uint8_t c) {
    return c >= '0' && c <= '9';
}

// Zeros and FFs fill any binary (small numbers, padding, -1 and its sign extension), so a
// 2-byte form holding one of them turns up everywhere by chance; 500 (F4 01) does not.
bool Distinctive(std::uint16_t value) {
    const auto low = static_cast<std::uint8_t>(value), high = static_cast<std::uint8_t>(value >> 8);
    return low != 0 && low != 0xFF && high != 0 && high != 0xFF;
}

struct TPatterns {
    std::array<TPattern, FormCount> Of;
    // Which forms start with each byte value, so most offsets try none.
    std::array<std::uint16_t, 256> StartingWith{};
};

TPatterns PatternsOf(std::int32_t amount) {
    TPatterns patterns;
    auto& of = patterns.Of;
    const std::string text = std::to_string(amount);
    std::memcpy(of[Text].Bytes.data(), text.data(), text.size());
    of[Text].Size = text.size();
    // A 2-byte field holds -32768 to 32767, or 0 to 65535 unsigned.
    if (amount >= -32768 && amount <= 65535 && Distinctive(static_cast<std::uint16_t>(amount))) {
        of[Short] = LittleEndian(static_cast<std::uint16_t>(amount));
        of[ShortBigEndian] = Reversed(of[Short]);
    }
    of[BigEndian] = Reversed(LittleEndian(static_cast<std::uint32_t>(amount)));
    of[LongBigEndian] = Reversed(LittleEndian(static_cast<std::uint64_t>(amount)));
    // Only an amount a float holds exactly: every one up to 2^24, and larger ones that end in
    // enough binary zeros.
    const auto single = static_cast<float>(amount);
    if (static_cast<double>(single) == static_cast<double>(amount)) {
        of[Float] = LittleEndian(std::bit_cast<std::uint32_t>(single));
        of[FloatBigEndian] = Reversed(of[Float]);
    }
    of[Double] = LittleEndian(std::bit_cast<std::uint64_t>(static_cast<double>(amount)));
    of[DoubleBigEndian] = Reversed(of[Double]);
    // A form that reads the same both ways is counted once, as the little-endian one.
    constexpr std::pair<TForm, TForm> BothWays[] = {
        {Short, ShortBigEndian}, {Float, FloatBigEndian}, {Double, DoubleBigEndian}};
    for (auto [little, big] : BothWays)
        if (of[big].Size != 0 && of[big].Bytes == of[little].Bytes)
            of[big].Size = 0;
    for (int form = 0; form < FormCount; ++form) {
        SetHead(of[form]);
        if (of[form].Size != 0)
            patterns.StartingWith[of[form].Bytes[0]] |= static_cast<std::uint16_t>(1u << form);
    }
    return patterns;
}

// Whether the amount's digits at `at` are the whole of a number: no digits around them, no
// minus sign before a positive amount (that is the negative one), not the fraction or the
// grouped digits of another number ("3.500"), and no fraction other than zeros after them
// ("500.00" is still 500; "500.25" is not).
bool StandsAlone(TBytes bytes, std::size_t at, std::size_t size, bool negative) {
    if (at > 0) {
        const std::uint8_t before = bytes[at - 1];
        if (IsDigit(before) || (before == '-' && !negative) ||
            (before == '.' && at > 1 && IsDigit(bytes[at - 2])))
            return false;
    }
    std::size_t after = at + size;
    if (after == bytes.size())
        return true;
    if (IsDigit(bytes[after]))
        return false;
    if (bytes[after] == '.')
        for (++after; after < bytes.size() && IsDigit(bytes[after]); ++after)
            if (bytes[after] != '0')
                return false;
    return true;
}

} // namespace

std::string WhyNotPresent(TBytes bytes, std::int32_t amount) {
    for (const TSignature& signature : Signatures)
        if (StartsWith(bytes, signature.Magic))
            return Packed(signature.Kind, signature.Archive);
    if (IsBzip2(bytes))
        return Packed("bzip2", false);
    if (bytes.empty())
        return {};

    // The one pass: the byte values' histogram and every form's places together.
    const TPatterns patterns = PatternsOf(amount);
    std::array<std::size_t, 256> histogram{};
    std::array<std::size_t, FormCount> counts{};
    const std::size_t size = bytes.size();
    for (std::size_t at = 0; at < size; ++at) {
        ++histogram[bytes[at]];
        for (unsigned forms = patterns.StartingWith[bytes[at]]; forms != 0; forms &= forms - 1) {
            const int form = std::countr_zero(forms);
            const TPattern& pattern = patterns.Of[form];
            if (Matches(pattern, bytes, at) &&
                (form != Text || StandsAlone(bytes, at, pattern.Size, amount < 0)))
                ++counts[form];
        }
    }

    const double entropy = Entropy(histogram, size);
    if (IsZlibHeader(bytes) && size >= ZlibMinimumSize && entropy >= ZlibMinimumEntropy)
        return Packed("zlib", false);
    if (size >= ThroughoutMinimumSize && entropy >= ThroughoutMinimumEntropy)
        return "The bytes of this save look compressed or encrypted throughout, so the money "
               "cannot be found in them.";

    // A wider form holds the narrower ones at its end: an 8-byte big-endian number is a
    // 4-byte one after its sign's bytes, which is a 2-byte one after two more. Each place is
    // told as the widest form it is.
    counts[BigEndian] -= counts[LongBigEndian];
    // (A 2-byte form that reads the same both ways is counted as the little-endian one.)
    const TForm shortBig = patterns.Of[ShortBigEndian].Size != 0 ? ShortBigEndian : Short;
    if (patterns.Of[shortBig].Size != 0)
        counts[shortBig] -= counts[BigEndian] + counts[LongBigEndian];
    // Two bytes also meet by chance, as often as their values' frequencies in this file say:
    // a 2-byte form is told only when it is at least four times as common as that.
    for (int form : {Short, ShortBigEndian}) {
        const TPattern& pattern = patterns.Of[form];
        if (pattern.Size == 0)
            continue;
        const double chance = static_cast<double>(histogram[pattern.Bytes[0]]) *
                              static_cast<double>(histogram[pattern.Bytes[1]]) /
                              static_cast<double>(size);
        if (static_cast<double>(counts[form]) < 4 * chance)
            counts[form] = 0;
    }

    std::size_t told = 0, toTell = 0;
    for (std::size_t count : counts)
        toTell += count != 0;
    if (toTell == 0)
        return {};
    std::string reason = std::to_string(amount) + " is in this save ";
    for (int form = 0; form < FormCount; ++form) {
        if (counts[form] == 0)
            continue;
        if (told > 0)
            reason += told + 1 == toTell ? " and " : ", ";
        reason.append(FormWords[form]).append(" in ").append(std::to_string(counts[form]));
        reason.append(counts[form] == 1 ? " place" : " places");
        ++told;
    }
    return reason + "; this program changes 4-byte whole numbers only.";
}

} // namespace moneypatch
