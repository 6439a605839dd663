#include "StreamText.h"
#include "WideText.h"

#include <algorithm>
#include <cerrno>
#include <io.h>
#include <new>
#include <string>
#include <windows.h>

namespace moneypatch::cli {
namespace {

// The console behind `stream`, or null when it goes to a file or a pipe.
HANDLE AskConsoleOf(std::FILE* stream) {
    const auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stream)));
    DWORD mode = 0;
    return handle != INVALID_HANDLE_VALUE && GetConsoleMode(handle, &mode) ? handle : nullptr;
}

// Asked once for standard output and standard error, which a long list writes to millions of
// times; any other stream each time, since another may take its place once it is closed.
HANDLE ConsoleOf(std::FILE* stream) {
    if (stream == stdout) {
        static const HANDLE console = AskConsoleOf(stream);
        return console;
    }
    if (stream == stderr) {
        static const HANDLE console = AskConsoleOf(stream);
        return console;
    }
    return AskConsoleOf(stream);
}

} // namespace

bool WriteText(std::FILE* stream, std::string_view text) {
    const HANDLE console = ConsoleOf(stream);
    if (!console)
        return std::fwrite(text.data(), 1, text.size(), stream) == text.size();
    // Whatever went through the stream's buffer goes first.
    std::fflush(stream);
    std::wstring wide;
    try {
        wide = WideFromUtf8(std::string(text));
    } catch (const std::bad_alloc&) {
        // Out of memory, which may be the very thing to report: the bytes as they are.
        return std::fwrite(text.data(), 1, text.size(), stream) == text.size();
    }
    for (std::size_t done = 0; done < wide.size();) {
        DWORD written = 0;
        std::size_t left = std::min<std::size_t>(wide.size() - done, 16384);
        // A pair of surrogates goes in one piece.
        if (left < wide.size() - done && wide[done + left - 1] >= 0xD800 &&
            wide[done + left - 1] <= 0xDBFF)
            --left;
        if (!WriteConsoleW(console, wide.data() + done, static_cast<DWORD>(left), &written,
                           nullptr) ||
            written == 0) {
            errno = EIO;
            return false;
        }
        done += written;
    }
    return true;
}

} // namespace moneypatch::cli
