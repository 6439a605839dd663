#include "ApplicationTitle.h"
#include "WideText.h"

#include <vector>
#include <windows.h>

namespace components {

std::string ProgramPath() {
    std::vector<wchar_t> path(MAX_PATH);
    for (;;) {
        DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (length == 0)
            return {};
        if (length < path.size())
            return moneypatch::Utf8FromWide(std::wstring(path.data(), length));
        path.resize(path.size() * 2);
    }
}

} // namespace components
