// Why a save lacks the amount as a 4-byte whole number: packed, or the amount kept in another
// form, each counted where it stands, over the save read a window at a time.
#include "AbsentAmount.h"

#include "AmountText.h"
#include "PackedSave.h"
#include "SourceWindows.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <string_view>
#include <utility>

namespace moneypatch {
namespace {

using TBytes = std::span<const std::uint8_t>;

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

// A place's bytes are in the context held past a window's end.
static_assert(TextContext >= sizeof(TPattern{}.Bytes));

// What the one pass over a save finds: the byte values' histogram and every form's places.
struct TTally {
    TByteCounts Histogram{};
    std::array<std::uint64_t, FormCount> Counts{};
    // Places of the text whose fraction's zeros ran on past the bytes held; all of them wait on
    // the same run of zeros, the one that reaches the end of those bytes.
    std::uint64_t AwaitingZeros = 0;
};

void Tell(TStanding standing, std::uint64_t places, TTally& tally) {
    if (standing == TStanding::Yes)
        tally.Counts[Text] += places;
    else if (standing == TStanding::WhileZerosRunOn)
        tally.AwaitingZeros += places;
}

// Counts each form's places that start from `from` to `to` in `held`, which reaches at least
// TextContext bytes beyond either end, or to the save's own start and end.
void CountPlaces(const TPatterns& patterns, TBytes held, std::size_t from, std::size_t to,
                 bool endsTheSave, bool negative, TTally& tally) {
    const std::string_view text(reinterpret_cast<const char*>(held.data()), held.size());
    // A local histogram: the loop need not reload it after each write through `tally`.
    TByteCounts histogram = tally.Histogram;
    for (std::size_t at = from; at < to; ++at) {
        ++histogram[held[at]];
        for (unsigned forms = patterns.StartingWith[held[at]]; forms != 0; forms &= forms - 1) {
            const int form = std::countr_zero(forms);
            const TPattern& pattern = patterns.Of[form];
            if (!Matches(pattern, held, at))
                continue;
            if (form != Text)
                ++tally.Counts[form];
            else
                Tell(StandsAlone(text, at, pattern.Size, negative, endsTheSave), 1, tally);
        }
    }
    tally.Histogram = histogram;
}

} // namespace

std::string WhyNotPresent(const TByteSource& source, std::int32_t amount) {
    // Each window with the bytes around it that a place's checks read: a form's places are
    // counted in the window they start in, so a place across two windows is counted once.
    TSourceWindows windows(source, TextContext);
    if (std::string packed = PackedBySignature(windows.Held()); !packed.empty())
        return packed;
    const std::uint64_t size = windows.SaveSize();
    if (size == 0)
        return {};
    // The save's first bytes, which the buffer holds no longer once the pass moves on.
    std::array<std::uint8_t, PackedHeadSize> head{};
    const std::size_t headSize = std::min(windows.Held().size(), head.size());
    std::copy_n(windows.Held().begin(), headSize, head.begin());

    // The one pass: the byte values' histogram and every form's places together.
    const TPatterns patterns = PatternsOf(amount);
    TTally tally;
    do {
        const TBytes held = windows.Held();
        // Places whose fraction's zeros ran on past the bytes held: the bytes read now tell.
        if (tally.AwaitingZeros != 0) {
            const std::string_view text(reinterpret_cast<const char*>(held.data()), held.size());
            Tell(ZerosOnly(text, windows.ReadFrom(), windows.HeldToTheEnd()),
                 std::exchange(tally.AwaitingZeros, 0), tally);
        }
        CountPlaces(patterns, held, windows.WindowFrom(), windows.WindowTo(),
                    windows.HeldToTheEnd(), amount < 0, tally);
    } while (windows.Next());
    const TByteCounts& histogram = tally.Histogram;
    auto& counts = tally.Counts;

    if (std::string packed = PackedByItsBytes(std::span(head).first(headSize), size, histogram);
        !packed.empty())
        return packed;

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
    for (std::uint64_t count : counts)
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

std::string WhyNotPresent(TBytes bytes, std::int32_t amount) {
    return WhyNotPresent(TSpanSource(bytes), amount);
}

} // namespace moneypatch
