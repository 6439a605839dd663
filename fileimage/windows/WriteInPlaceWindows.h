// The save's other path: writing into the original itself, for when a new file cannot
// stand in for it (the folder refuses new files, a second hard link, a replace refused).
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <windows.h>

namespace moneypatch {

// The bytes that must be written for `file` to hold `image`: from the first byte that
// differs to the last (to the image's end when the sizes differ). Empty when nothing differs.
struct ByteRange {
    std::size_t Offset = 0;
    std::size_t Length = 0;
    bool operator==(const ByteRange&) const = default;
};
ByteRange ChangedRange(HANDLE file, std::span<const std::uint8_t> image);

// Writes the changed range in one piece, sets the file's end when the size differs and
// flushes it to disk. Raises EWriteError when any of it fails, after writing back what the
// range held before (and the old size), best effort.
void WriteInPlace(HANDLE file, std::span<const std::uint8_t> image);

} // namespace moneypatch
