// A bitmap's pixels, for tests that compare what a control shows with the stored picture.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>
#include <windows.h>

namespace components::testing {

struct TPixels {
    LONG Width = 0, Height = 0;
    std::vector<std::uint32_t> Bits; // 32-bit BGR, top row first
    bool operator==(const TPixels&) const = default;
};
inline void PrintTo(const TPixels& pixels, std::ostream* os) {
    *os << pixels.Width << "x" << pixels.Height;
}

TPixels PixelsOf(HBITMAP bitmap);
// The picture resource `name` decoded at its own size.
TPixels PixelsOf(const std::wstring& resource);

} // namespace components::testing
