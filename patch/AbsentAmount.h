// Why an amount may not be in a save as a 4-byte whole number: what the save itself shows.
#pragma once

#include "ByteSource.h"

#include <cstdint>
#include <span>
#include <string>

namespace moneypatch {

// Looks once over the save in `source`, in which `amount` was not found as a 4-byte little-endian
// whole number, for what may explain it, and returns the first reason of these as a sentence:
// - a save packed by a compressor or archiver, by its signature at the start (gzip, zlib, bzip2,
//   zstd, xz, lz4, zip, 7z): "This save is compressed (gzip): the money in it cannot be seen
//   until the game unpacks it.";
// - bytes that look compressed or encrypted throughout (at least 4 KiB, close to 8 bits of
//   entropy per byte);
// - the amount stored another way, each form with the number of places it is in: as text (a
//   number of its own: "1,500", "500,000" and "3.500" hold no 500, "500.00" does), as a 2-byte
//   number, as a 4-byte or 8-byte big-endian number, or as a 4-byte or 8-byte
//   floating-point number, of either byte order where both can be ("500 is in this save as
//   text in 2 places; this program changes 4-byte whole numbers only.").
// Returns nothing when the save shows no reason. The save is read a window at a time into one
// buffer of about SourceWindow bytes, each byte once, and never changed.
std::string WhyNotPresent(const TByteSource& source, std::int32_t amount);

// The same over bytes in memory.
std::string WhyNotPresent(std::span<const std::uint8_t> bytes, std::int32_t amount);

} // namespace moneypatch
