// Drives the real modal windows of Win32 (the common file dialog, message boxes, task dialogs,
// dialogs from templates) from a test, on the thread that runs them.
#pragma once

#include <functional>
#include <windows.h>

namespace components::testing {

// While it lives, runs `act` once on the first dialog-class window (any of the above) that
// this thread shows, from a timer that the modal window's own message loop runs. Should `act`
// leave it open, it is ended as cancelled after ten seconds so that no test hangs, and LeftOpen
// says so: what that gave is not what `act` did.
class TWhenModalShows {
public:
    explicit TWhenModalShows(std::function<void(HWND)> act);
    ~TWhenModalShows();
    TWhenModalShows(const TWhenModalShows&) = delete;
    TWhenModalShows& operator=(const TWhenModalShows&) = delete;

    bool Acted = false;
    bool LeftOpen = false;

private:
    static void CALLBACK Tick(HWND, UINT, UINT_PTR, DWORD);

    static inline TWhenModalShows* Current = nullptr;
    std::function<void(HWND)> Act;
    UINT_PTR Timer = 0;
    int TicksSinceActing = 0;
};

} // namespace components::testing
