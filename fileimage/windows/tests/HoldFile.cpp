// hold_file PATH MILLISECONDS EVENT: opens PATH for reading, sharing reading and writing but
// not deletion, as a real-time scanner or a sync client does; sets the named event once it
// holds the file, and lets go after MILLISECONDS. Exit status 1 when the file could not be
// had within ten seconds.
#include <cwchar>
#include <windows.h>

int wmain(int argc, wchar_t** argv) {
    if (argc != 4)
        return 2;
    HANDLE file = INVALID_HANDLE_VALUE;
    // The save may hold the file without sharing for a moment: try again meanwhile.
    for (int attempt = 0; attempt < 1000 && file == INVALID_HANDLE_VALUE; ++attempt) {
        file = CreateFileW(argv[1], GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                           OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file == INVALID_HANDLE_VALUE)
            Sleep(10);
    }
    if (file == INVALID_HANDLE_VALUE)
        return 1;
    if (HANDLE ready = OpenEventW(EVENT_MODIFY_STATE, FALSE, argv[3])) {
        SetEvent(ready);
        CloseHandle(ready);
    }
    Sleep(static_cast<DWORD>(std::wcstoul(argv[2], nullptr, 10)));
    CloseHandle(file);
    return 0;
}
