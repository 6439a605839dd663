#include "Win32Pixels.h"

#include "Win32Handles.h"
#include "Win32Pictures.h"

namespace components::testing {

TPixels PixelsOf(HBITMAP bitmap) {
    TPixels pixels;
    BITMAP size{};
    if (!bitmap || !GetObjectW(bitmap, sizeof size, &size))
        return pixels;
    pixels.Width = size.bmWidth;
    pixels.Height = size.bmHeight;
    pixels.Bits.resize(static_cast<std::size_t>(size.bmWidth) * size.bmHeight);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = size.bmWidth;
    info.bmiHeader.biHeight = -size.bmHeight;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    HDC screen = GetDC(nullptr);
    GetDIBits(screen, bitmap, 0, static_cast<UINT>(size.bmHeight), pixels.Bits.data(), &info,
              DIB_RGB_COLORS);
    ReleaseDC(nullptr, screen);
    return pixels;
}

TPixels PixelsOf(const std::wstring& resource) {
    win32::TGdiObject<HBITMAP> bitmap(win32::DecodePictureResource(resource));
    return PixelsOf(bitmap.Get());
}

} // namespace components::testing
