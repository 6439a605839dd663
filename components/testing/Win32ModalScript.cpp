// Finds the modal window a test waits for, acts on it, and closes it should it stay.
#include "Win32ModalScript.h"

#include <string>

namespace components::testing {

namespace {

constexpr UINT TickMilliseconds = 50;
constexpr int TicksBeforeCancelling = 10000 / TickMilliseconds;

HWND ShownDialog() {
    HWND found = nullptr;
    EnumThreadWindows(
        GetCurrentThreadId(),
        [](HWND window, LPARAM result) -> BOOL {
            wchar_t name[16]{};
            GetClassNameW(window, name, 16);
            if (IsWindowVisible(window) && std::wstring(name) == L"#32770") {
                *reinterpret_cast<HWND*>(result) = window;
                return FALSE;
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&found));
    return found;
}

} // namespace

TWhenModalShows::TWhenModalShows(std::function<void(HWND)> act) : Act(std::move(act)) {
    Current = this;
    Timer = SetTimer(nullptr, 0, TickMilliseconds, Tick);
}

TWhenModalShows::~TWhenModalShows() {
    KillTimer(nullptr, Timer);
    Current = nullptr;
}

void CALLBACK TWhenModalShows::Tick(HWND, UINT, UINT_PTR, DWORD) {
    if (!Current)
        return;
    HWND dialog = ShownDialog();
    if (!dialog)
        return;
    if (!Current->Acted) {
        Current->Acted = true;
        Current->Act(dialog);
    } else if (++Current->TicksSinceActing > TicksBeforeCancelling) {
        // Ended as cancelled from outside: a task dialog with no Cancel of its own ignores
        // IDCANCEL.
        Current->LeftOpen = true;
        EndDialog(dialog, IDCANCEL);
    }
}

} // namespace components::testing
