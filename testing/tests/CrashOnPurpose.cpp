// A test program that crashes once it has written a line, as a test that goes wrong might:
// what it wrote must outlive it, and under wine its exception must be named.
#include <cstdio>

int main() {
    std::printf("written just before the crash");
    // Both volatile: the compiler neither knows the pointer is null nor may drop the store, so
    // this is a real store to address 0 and the system's own fault. (UndefinedBehaviorSanitizer
    // stops it just before, which ends the program as well.)
    volatile int* volatile nowhere = nullptr;
    *nowhere = 1;
    return 0;
}
