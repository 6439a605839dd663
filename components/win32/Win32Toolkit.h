// What the Win32 component code shares: the program instance, the dialog font, the scale
// from 96-dpi layout pixels to the screen, and the form's window class.
#pragma once

#include <functional>
#include <windows.h>

namespace components::win32 {

inline constexpr wchar_t FormClassName[] = L"TForm";

HINSTANCE Instance();
HFONT DialogFont();
// The pixels per inch of the window's screen, which the layout and the font are scaled to.
int Dpi();
// Layout pixels (96 per inch) to screen pixels.
int Scale(int pixels);
// Scales from now on to `dpi`: `relayout` is given the dialog font for it, while the old one
// still stands, to put on every control.
void UseDpi(int dpi, const std::function<void(HFONT font)>& relayout);

// Runs the window's own system menu item for `command` (WM_SYSCOMMAND's); false for the
// system's own commands.
bool OnMenuCommand(HWND window, WPARAM command);

// The form's window procedure.
LRESULT CALLBACK FormWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

} // namespace components::win32
