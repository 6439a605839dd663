// The program's stored pictures on Win32, at the sharpness of the window they are shown in.
#pragma once

#include <string>
#include <windows.h>

namespace components::win32 {

// The resource to show for the picture `name` in a window at `dpi`: on any screen finer
// than 96 dpi the copy drawn at twice the size, stored as "name_2X".
std::wstring PictureResourceFor(const std::wstring& name, int dpi);

// The resource `name` (a JPEG or any picture Windows decodes) as a bitmap of its own size;
// null when it is missing or cannot be decoded.
HBITMAP DecodePictureResource(const std::wstring& name);

// The picture `name` for a window at `dpi`: from the resource above, resampled where the
// screen is not at exactly 100 % or 200 %, so that it always covers the same layout size.
HBITMAP LoadPicture(const std::wstring& name, int dpi);

// Pixels per inch of the screen `window` is shown on.
int WindowDpi(HWND window);

} // namespace components::win32
