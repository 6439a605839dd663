// moneypatch AMOUNT FILE: the GO command without a window, for scripts and batch use.
#include "Errors.h"
#include "FileImage.h"
#include "ParseMoneyAmount.h"
#include "PatchMoney.h"

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#ifdef _WIN32
#include "WideText.h"

// windows.h first: shellapi.h builds on it.
#include <windows.h>

#include <shellapi.h>
#endif

namespace {

constexpr const char* Usage = "usage: moneypatch AMOUNT FILE\n";
constexpr const char* Help =
    "usage: moneypatch AMOUNT FILE\n"
    "\n"
    "Finds every place in FILE where AMOUNT is stored as a 4-byte little-endian integer,\n"
    "at any byte offset, writes 99999999 over each and saves FILE again.\n"
    "\n"
    "AMOUNT is read as the window's entry reads it: leading spaces, then a decimal number\n"
    "with an optional sign, or a hexadecimal one behind $, x or 0x.\n"
    "\n"
    "Exit status: 0 when the amount was found and replaced, 1 when it was not present,\n"
    "2 on an error (the file is then left as it was).\n";

constexpr int ExitFound = 0;
constexpr int ExitNotFound = 1;
constexpr int ExitError = 2;

int Run(std::string_view amountText, const std::string& path) {
    using namespace moneypatch;
    const std::int32_t amount = ParseMoneyAmount(amountText);
    TFileImage image;
    image.LoadFromFile(path);
    const bool found = PatchMoney(image, amount);
    image.SaveToFile(path);
    if (found) {
        std::puts("Operation was a succes! Enjoy all the money given to you :-)");
        return ExitFound;
    }
    std::puts("The amount of money you specified is NOT present in the file!");
    return ExitNotFound;
}

// The arguments as UTF-8. On Windows they are taken from the wide command line, since the
// narrow one cannot hold names outside the system's code page.
std::vector<std::string> Arguments(int argc, char** argv) {
#ifdef _WIN32
    (void)argc, (void)argv;
    std::vector<std::string> arguments;
    int count = 0;
    if (LPWSTR* wide = CommandLineToArgvW(GetCommandLineW(), &count)) {
        for (int i = 1; i < count; ++i)
            arguments.push_back(moneypatch::Utf8FromWide(wide[i]));
        LocalFree(wide);
    }
    return arguments;
#else
    return std::vector<std::string>(argv + 1, argv + argc);
#endif
}

} // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> arguments = Arguments(argc, argv);
    if (arguments.size() == 1 && arguments[0] == "--help") {
        std::fputs(Help, stdout);
        return 0;
    }
    if (arguments.size() == 1 && arguments[0] == "--version") {
        std::puts("moneypatch " MONEYPATCH_VERSION);
        return 0;
    }
    if (arguments.size() != 2) {
        std::fputs(Usage, stderr);
        return ExitError;
    }
    try {
        return Run(arguments[0], arguments[1]);
    } catch (const moneypatch::Exception& error) {
        std::fprintf(stderr, "moneypatch: %s\n",
                     moneypatch::DisplayedMessage(error.Message).c_str());
        return ExitError;
    }
}
