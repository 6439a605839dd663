#include "ProgramArguments.h"

#ifdef _WIN32
#include "WideText.h"

// windows.h first: shellapi.h builds on it.
#include <windows.h>

#include <memory>
#include <shellapi.h>
#else
#include <cstdlib>
#endif

namespace moneypatch::cli {

#ifdef _WIN32
namespace {
struct TLocalFree {
    void operator()(LPWSTR* block) const { LocalFree(block); }
};
} // namespace
#endif

std::vector<std::string> ProgramArguments(int argc, char** argv) {
#ifdef _WIN32
    (void)argc, (void)argv;
    std::vector<std::string> arguments;
    int count = 0;
    const std::unique_ptr<LPWSTR[], TLocalFree> wide(CommandLineToArgvW(GetCommandLineW(), &count));
    for (int i = 1; wide && i < count; ++i)
        arguments.push_back(Utf8FromWide(wide[i]));
    return arguments;
#else
    return std::vector<std::string>(argv + 1, argv + argc);
#endif
}

std::string EnvironmentVariable(const char* name) {
#ifdef _WIN32
    const wchar_t* value = _wgetenv(WideFromUtf8(name).c_str());
    return value ? Utf8FromWide(value) : std::string();
#else
    const char* value = std::getenv(name);
    return value ? value : "";
#endif
}

} // namespace moneypatch::cli
