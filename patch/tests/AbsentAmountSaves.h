// The saves the tests of the reasons for an absent amount are made of: records, random bytes,
// the amount's forms between them, saves of several windows, and the sentences told of them.
#pragma once

#include "ByteSource.h"

#include <bit>
#include <cstdint>
#include <initializer_list>
#include <ostream>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace moneypatch::testsaves {

using Bytes = std::vector<std::uint8_t>;

// Bytes like a save's records: names and small counts, holding none of the amounts below in
// any form.
inline Bytes Records(std::size_t size) {
    const std::string record = "Knight\x01\x02\x03\x04\x05\x06\x07\x08Bramble Court\x10\x11\x12";
    Bytes bytes(size);
    for (std::size_t k = 0; k < size; ++k)
        bytes[k] = static_cast<std::uint8_t>(record[k % record.size()]);
    return bytes;
}

// Bytes from a fixed-seed generator, the same on every system.
inline Bytes Random(std::size_t size, std::uint32_t seed = 2024) {
    std::mt19937 generator(seed);
    Bytes bytes(size);
    for (auto& byte : bytes)
        byte = static_cast<std::uint8_t>(generator() >> 24);
    return bytes;
}

inline Bytes Text(std::string_view text) {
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

inline Bytes FloatBits(float value) {
    return LittleEndian(std::bit_cast<std::uint32_t>(value));
}
inline Bytes DoubleBits(double value) {
    return LittleEndian(std::bit_cast<std::uint64_t>(value));
}
inline Bytes Reversed(Bytes bytes) {
    return Bytes(bytes.rbegin(), bytes.rend());
}

// Each part between records, as a save keeps its fields.
inline Bytes Save(std::initializer_list<Bytes> parts) {
    Bytes save = Records(40);
    for (const Bytes& part : parts) {
        save.insert(save.end(), part.begin(), part.end());
        const Bytes gap = Records(40);
        save.insert(save.end(), gap.begin(), gap.end());
    }
    return save;
}

// A signature and what follows it.
inline Bytes Starting(Bytes start, const Bytes& rest) {
    start.insert(start.end(), rest.begin(), rest.end());
    return start;
}

inline std::string Only(std::string_view form) {
    return "500 is in this save " + std::string(form) +
           "; this program changes 4-byte whole numbers only.";
}

inline const std::string Throughout =
    "The bytes of this save look compressed or encrypted throughout, "
    "so the money cannot be found in them.";

inline std::string Compressed(std::string_view kind) {
    return "This save is compressed (" + std::string(kind) +
           "): the money in it cannot be seen until the game unpacks it.";
}
inline std::string Archive(std::string_view kind) {
    return "This save is an archive (" + std::string(kind) +
           "): the money in it cannot be seen until the game unpacks it.";
}

// Several windows of records, with `part` from `at` on.
inline Bytes Across(std::size_t at, const Bytes& part, std::size_t after) {
    Bytes save = Starting(Records(at), part);
    const Bytes rest = Records(after);
    save.insert(save.end(), rest.begin(), rest.end());
    return save;
}

// Text "500." and so many zeros after it that they run on through the next window, then `end`.
inline Bytes LongZeroCents(std::string_view end) {
    return Text("500." + std::string(2 * SourceWindow, '0') + std::string(end));
}

// Four windows of random bytes, each of only 64 values and no two of the same: each window
// alone measures 6 bits a byte, the whole save 8.
inline Bytes ValuesBandedByWindow() {
    Bytes bytes = Random(4 * SourceWindow);
    for (std::size_t k = 0; k < bytes.size(); ++k)
        bytes[k] = static_cast<std::uint8_t>((bytes[k] & 0x3F) | (k / SourceWindow) << 6);
    return bytes;
}

// 500's bytes F4 01 once in the first window, and a window each of F4s and of 01s behind it,
// apart: over the whole save the two bytes meet by chance far more often than once.
inline Bytes TwoBytesOnceAmongMany() {
    Bytes save = Across(100, LittleEndian<std::uint16_t>(500), SourceWindow);
    save.insert(save.end(), SourceWindow, 0xF4);
    const Bytes records = Records(SourceWindow);
    save.insert(save.end(), records.begin(), records.end());
    save.insert(save.end(), SourceWindow, 0x01);
    return save;
}

// What groups the digits of a number copied from a formatted page, in UTF-8.
inline const std::string NoBreakSpace = "\xC2\xA0", NarrowNoBreakSpace = "\xE2\x80\xAF",
                         RightQuote = "\xE2\x80\x99";

struct TAbsentCase {
    const char* Name;
    std::int32_t Amount;
    Bytes Save;
    std::string Reason;
};

inline void PrintTo(const TAbsentCase& c, std::ostream* os) {
    *os << c.Name;
}

} // namespace moneypatch::testsaves
