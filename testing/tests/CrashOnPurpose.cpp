// A test program that crashes once it has written a line, as a test that goes wrong might:
// what it wrote must outlive it, and under wine its exception must be named.
#include <cstdio>

#ifdef _WIN32
#include <windows.h>
#else
#include <csignal>
#endif

int main() {
    std::printf("written just before the crash");
#ifdef _WIN32
    RaiseException(EXCEPTION_ACCESS_VIOLATION, 0, 0, nullptr);
#else
    std::raise(SIGSEGV);
#endif
    return 0;
}
