// Linked into every test program. Its output goes out as it is written, not when the process
// ends, so whatever a test printed before its process died is kept. On Windows a crash also
// names its exception code here (the exit status wine passes on holds only its low byte) and
// ends the program with that code.
#include <cstdio>

#ifdef _WIN32
#include <algorithm>
#include <cstddef>

#include <windows.h>
#endif

namespace {

#ifdef _WIN32
LPTOP_LEVEL_EXCEPTION_FILTER previousFilter = nullptr;

LONG WINAPI ReportUnhandledException(EXCEPTION_POINTERS* exception) {
    // The runtime's own filter first: it passes some exceptions on to signal handlers.
    if (previousFilter != nullptr) {
        const LONG verdict = previousFilter(exception);
        if (verdict != EXCEPTION_CONTINUE_SEARCH)
            return verdict;
    }
    // Straight to the handle: the crash may have come while the runtime held stderr's lock.
    const EXCEPTION_RECORD& record = *exception->ExceptionRecord;
    char line[64];
    const int length = std::snprintf(line, sizeof line, "unhandled exception 0x%08lx at %p\n",
                                     record.ExceptionCode, record.ExceptionAddress);
    DWORD written = 0;
    if (length > 0)
        WriteFile(GetStdHandle(STD_ERROR_HANDLE), line,
                  static_cast<DWORD>(std::min<std::size_t>(length, sizeof line - 1)), &written,
                  nullptr);
    // The program ends here, with the exception's code as its exit status. Left to the system,
    // a debugger would be started (winedbg under wine) that may end it with status 0 instead,
    // or wait behind a crash dialog until the test times out.
    return EXCEPTION_EXECUTE_HANDLER;
}
#endif

struct UnbufferedOutput {
    UnbufferedOutput() {
        // Windows' runtime has no line buffering (_IOLBF buffers fully): none, then.
        std::setvbuf(stdout, nullptr, _IONBF, 0);
        std::setvbuf(stderr, nullptr, _IONBF, 0);
#ifdef _WIN32
        previousFilter = SetUnhandledExceptionFilter(ReportUnhandledException);
#endif
    }
};

const UnbufferedOutput unbufferedOutput;

} // namespace
