// Lower case by Windows' own tables, on the wide text, with the invariant locale so that
// the result is the same whatever the user's language.
#include "ApplicationTitle.h"
#include "WideText.h"

#include <algorithm>
#include <windows.h>

namespace components {

std::string LowerCase(std::string_view text) {
    const std::wstring wide = moneypatch::WideFromUtf8(std::string(text));
    auto map = [&](wchar_t* out, int room) {
        return LCMapStringEx(LOCALE_NAME_INVARIANT, LCMAP_LOWERCASE, wide.data(),
                             static_cast<int>(wide.size()), out, room, nullptr, nullptr, 0);
    };
    // Should Windows refuse, the name keeps its letters as they are rather than losing them.
    const int length = wide.empty() ? 0 : map(nullptr, 0);
    std::wstring lower(static_cast<std::size_t>(std::max(length, 0)), L'\0');
    if (length <= 0 || map(lower.data(), length) != length)
        return moneypatch::Utf8FromWide(wide);
    return moneypatch::Utf8FromWide(lower);
}

} // namespace components
