// What shows that a save is packed: a signature at its start, or bytes that take every value.
#include "PackedSave.h"

#include <cmath>
#include <cstring>
#include <string_view>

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
double Entropy(const TByteCounts& histogram, std::uint64_t size) {
    double sum = 0;
    for (std::uint64_t count : histogram)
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

} // namespace

std::string PackedBySignature(TBytes bytes) {
    for (const TSignature& signature : Signatures)
        if (StartsWith(bytes, signature.Magic))
            return Packed(signature.Kind, signature.Archive);
    if (IsBzip2(bytes))
        return Packed("bzip2", false);
    return {};
}

std::string PackedByItsBytes(TBytes head, std::uint64_t size, const TByteCounts& counts) {
    if (size == 0)
        return {};
    const double entropy = Entropy(counts, size);
    if (IsZlibHeader(head) && size >= ZlibMinimumSize && entropy >= ZlibMinimumEntropy)
        return Packed("zlib", false);
    if (size >= ThroughoutMinimumSize && entropy >= ThroughoutMinimumEntropy)
        return "The bytes of this save look compressed or encrypted throughout, so the money "
               "cannot be found in them.";
    return {};
}

} // namespace moneypatch
