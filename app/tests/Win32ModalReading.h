// What the dialog tests read off a modal window that the system built, and the keys and
// clicks they give it, as a person would.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace components::testing {

inline std::wstring WindowText(HWND window) {
    std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
    text.resize(static_cast<std::size_t>(
        GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
    return text;
}

inline std::wstring ClassOf(HWND window) {
    wchar_t name[64]{};
    GetClassNameW(window, name, 64);
    return name;
}

// What the box shows, child by child, in the order they stand among their siblings.
struct TShownBox {
    // "caption=id" of each button.
    std::vector<std::wstring> Buttons;
    // The buttons' captions alone, for buttons numbered by the box itself.
    std::vector<std::wstring> ButtonCaptions;
    // The text of each label and entry.
    std::vector<std::wstring> Texts;
    // The icon drawn, if any.
    HICON Icon = nullptr;
};

inline TShownBox ReadBox(HWND box) {
    TShownBox shown;
    for (HWND child = GetWindow(box, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        if (!IsWindowVisible(child))
            continue;
        const std::wstring kind = ClassOf(child);
        const LONG_PTR style = GetWindowLongPtrW(child, GWL_STYLE);
        if (kind == L"Button") {
            shown.Buttons.push_back(WindowText(child) + L"=" +
                                    std::to_wstring(GetDlgCtrlID(child)));
            shown.ButtonCaptions.push_back(WindowText(child));
        } else if (kind == L"Static" && (style & SS_TYPEMASK) == SS_ICON)
            shown.Icon = reinterpret_cast<HICON>(SendMessageW(child, STM_GETICON, 0, 0));
        else if (!WindowText(child).empty())
            shown.Texts.push_back(WindowText(child));
    }
    return shown;
}

inline HWND ChildOfClass(HWND box, const std::wstring& kind) {
    for (HWND child = GetWindow(box, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
        if (ClassOf(child) == kind && IsWindowVisible(child))
            return child;
    return nullptr;
}

inline HWND ButtonCaptioned(HWND box, const std::wstring& caption) {
    for (HWND child = GetWindow(box, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
        if (ClassOf(child) == L"Button" && WindowText(child) == caption)
            return child;
    return nullptr;
}

// A key pressed on the window that has the focus, left to the box's own message loop.
inline void PostKey(WPARAM key) {
    HWND focused = GetFocus();
    PostMessageW(focused, WM_KEYDOWN, key, 1);
    PostMessageW(focused, WM_KEYUP, key, 0xC0000001);
}

// Text typed into the window that has the focus, one character at a time.
inline void PostTyping(const std::wstring& text) {
    HWND focused = GetFocus();
    for (wchar_t character : text)
        PostMessageW(focused, WM_CHAR, character, 1);
}

// The close button of the box's title bar.
inline void PostClose(HWND box) {
    PostMessageW(box, WM_SYSCOMMAND, SC_CLOSE, 0);
}

inline bool HasCloseCommand(HWND box) {
    return GetMenuState(GetSystemMenu(box, FALSE), SC_CLOSE, MF_BYCOMMAND) != static_cast<UINT>(-1);
}

} // namespace components::testing
