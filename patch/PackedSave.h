// Whether a save is packed by a compressor, an archiver or a cipher, which hides its money.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace moneypatch {

// How many times each byte value is in a save.
using TByteCounts = std::array<std::uint64_t, 256>;

// The sentence for a save that starts with a compressor's or archiver's signature (gzip,
// bzip2, zstd, xz, lz4, zip, 7z): "This save is compressed (gzip): the money in it cannot be
// seen until the game unpacks it."; nothing for any other.
std::string PackedBySignature(std::span<const std::uint8_t> bytes);

// How many of a save's first bytes PackedByItsBytes looks at: a zlib stream's header.
inline constexpr std::size_t PackedHeadSize = 2;

// The sentence for a save of `size` bytes, counted in `counts`, that look compressed or
// encrypted throughout (at least 4 KiB, close to 8 bits of entropy per byte), or a zlib stream
// by its header in `head`, the save's first bytes (PackedHeadSize of them, or all there are);
// nothing for any other.
std::string PackedByItsBytes(std::span<const std::uint8_t> head, std::uint64_t size,
                             const TByteCounts& counts);

} // namespace moneypatch
