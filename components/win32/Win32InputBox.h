// The input box on Win32: a prompt over a one-line entry, with OK and Cancel.
#pragma once

#include <optional>
#include <string>
#include <windows.h>

namespace components::win32 {

// Runs the box modally over `owner` (none: it stands alone), captioned `caption`, its entry
// holding `text`; returns the entry's text on OK, nothing on Cancel, Escape or closing it.
std::optional<std::wstring> RunInputBox(HWND owner, const std::wstring& caption,
                                        const std::wstring& prompt, const std::wstring& text);

} // namespace components::win32
