/*
 * Starts hold_file.exe from the test program's own folder and learns through a named event when it
 * has the file open. The destructor waits for the helper's process to end before the handle is
 * given up.
 */
#include "HeldFile.h"

namespace moneypatch::testing {
namespace {

std::wstring HelperPath() {
    wchar_t self[MAX_PATH];
    const DWORD length = GetModuleFileNameW(nullptr, self, MAX_PATH);
    std::wstring path(self, length);
    return path.substr(0, path.find_last_of(L'\\') + 1) + L"hold_file.exe";
}

} // namespace

THeldFile::THeldFile(const std::wstring& path, DWORD milliseconds) {
    static int holds = 0;
    const std::wstring eventName = L"Local\\bramblecourt-hold-" +
                                   std::to_wstring(GetCurrentProcessId()) + L"-" +
                                   std::to_wstring(++holds);
    // Created before the helper starts, since the helper only opens the event by name. Process ID
    // and counter keep the names of separate holds apart.
    TUniqueHandle ready(CreateEventW(nullptr, TRUE, FALSE, eventName.c_str()));
    std::wstring line = L"\"" + HelperPath() + L"\" \"" + path + L"\" " +
                        std::to_wstring(milliseconds) + L" " + eventName;
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!ready || !CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr,
                                  nullptr, &startup, &process))
        return;
    Process = TUniqueHandle(process.hProcess);
    CloseHandle(process.hThread);
    // Generous: a busy machine may take long to start a process under wine.
    const HANDLE waits[] = {ready.Get(), Process.Get()};
    // The event gives WAIT_OBJECT_0, the helper's early exit WAIT_OBJECT_0 + 1, so a helper that
    // gave up ends the wait at once with Held false.
    Held = WaitForMultipleObjects(2, waits, FALSE, 60'000) == WAIT_OBJECT_0;
}

THeldFile::~THeldFile() {
    WaitUntilReleased();
}

void THeldFile::WaitUntilReleased() {
    if (Process)
        WaitForSingleObject(Process.Get(), 120'000);
}

} // namespace moneypatch::testing
