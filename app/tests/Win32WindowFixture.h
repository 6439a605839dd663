// The real main window under Windows, shown, with what the window tests do to it: pump its
// messages, press keys on it as the message loop would, and read where its controls sit.
#pragma once

#include "FormFixture.h"
#include "Win32Toolkit.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <windows.h>

namespace components {
inline void PrintTo(const TBounds& b, std::ostream* os) {
    *os << b.Left << "," << b.Top << " " << b.Width << "x" << b.Height;
}
} // namespace components

namespace components::testing {

class Win32Window : public FormFixture {
protected:
    void SetUp() override {
        FormFixture::SetUp();
        Form1->Show();
        Pump();
    }

    static void Pump() {
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            if (!IsDialogMessageW(Form1->Handle(), &message)) {
                TranslateMessage(&message);
                DispatchMessageW(&message);
            }
        }
    }
    // A key pressed on `target`, passed through the loop's dialog handling as the real
    // message loop does.
    static void PressKey(HWND target, WPARAM key) {
        for (UINT message : {WM_KEYDOWN, WM_CHAR, WM_KEYUP}) {
            if (message == WM_CHAR && key != VK_RETURN && key != VK_ESCAPE && key != VK_TAB)
                continue;
            WPARAM code = message == WM_CHAR ? (key == VK_RETURN   ? L'\r'
                                                : key == VK_ESCAPE ? 27
                                                                   : L'\t')
                                             : key;
            MSG msg{target, message, code, 1, GetTickCount(), {}};
            if (!IsDialogMessageW(Form1->Handle(), &msg)) {
                TranslateMessage(&msg);
                DispatchMessageW(&msg);
            }
        }
        Pump();
    }
    // Where a control sits in its parent's client area, in screen pixels.
    static TBounds PlaceInParent(HWND control) {
        RECT place{};
        GetWindowRect(control, &place);
        MapWindowPoints(HWND_DESKTOP, GetParent(control), reinterpret_cast<POINT*>(&place), 2);
        return {place.left, place.top, place.right - place.left, place.bottom - place.top};
    }
    static TBounds Expected(int left, int top, int width, int height) {
        using win32::Scale;
        return {Scale(left), Scale(top), Scale(width), Scale(height)};
    }
    static std::wstring TextOf(HWND window) {
        wchar_t text[256]{};
        GetWindowTextW(window, text, 256);
        return text;
    }
};

} // namespace components::testing
