// A source's bytes a window at a time, in one buffer, each window with a few bytes on either
// side, so that a pass can look around a place near a window's edge.
#pragma once

#include "ByteSource.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace moneypatch {

// The windows are SourceWindow bytes each, end to end from the save's start (the last one
// shorter), and every byte is read once: the bytes after a window, read with it, start the
// next one.
class TSourceWindows {
public:
    // Reads the first window and the `context` bytes after it.
    TSourceWindows(const TByteSource& source, std::size_t context);

    std::uint64_t SaveSize() const { return Size; }
    // The bytes held: the window and the `context` bytes on each side of it, fewer where the
    // save starts or ends.
    std::span<const std::uint8_t> Held() const { return std::span(Buffer).first(Index(HeldTo)); }
    bool HeldToTheEnd() const { return HeldTo == Size; }
    // Where in Held() the window starts and ends, and where the bytes the last read brought
    // start.
    std::size_t WindowFrom() const { return Index(From); }
    std::size_t WindowTo() const { return Index(To()); }
    std::size_t ReadFrom() const { return Index(LastReadFrom); }

    // Moves on to the next window, reading what follows it; false after the last.
    bool Next();

private:
    std::uint64_t To() const;
    std::size_t Index(std::uint64_t offset) const {
        return static_cast<std::size_t>(offset - HeldFrom);
    }

    const TByteSource& Source;
    const std::uint64_t Size;
    const std::size_t Context;
    std::vector<std::uint8_t> Buffer;
    // Offsets in the save: of the bytes held, of the window, and of the last read's bytes.
    std::uint64_t HeldFrom = 0, HeldTo = 0, From = 0, LastReadFrom = 0;
};

} // namespace moneypatch
