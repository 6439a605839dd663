// Whether a save is packed by a compressor, an archiver or a cipher, which hides its money.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace moneypatch {

// How many times each byte value is in a save.
using TByteCounts = std::array<std::size_t, 256>;

// The sentence for a save that starts with a compressor's or archiver's signature (gzip,
// bzip2, zstd, xz, lz4, zip, 7z): "This save is compressed (gzip): the money in it cannot be
// seen until the game unpacks it."; nothing for any other.
std::string PackedBySignature(std::span<const std::uint8_t> bytes);

// The sentence for a save whose bytes, counted in `counts`, look compressed or encrypted
// throughout (at least 4 KiB, close to 8 bits of entropy per byte), or a zlib stream; nothing
// for any other.
std::string PackedByItsBytes(std::span<const std::uint8_t> bytes, const TByteCounts& counts);

} // namespace moneypatch
