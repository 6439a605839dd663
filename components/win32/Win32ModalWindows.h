// The Win32 versions of the modal windows; their settings are exposed for tests.
#pragma once

#include "Dialogs.h"

#include <windows.h>

namespace components::win32 {

// Explorer style, no read-only box, resizable; the file need not exist; the program's
// working folder stays where it was (the save's folder may be a disk the user takes away).
DWORD OpenDialogFlags();
// One OK button and the icon asked for. Owned by the main window, the box keeps that window
// waiting and hands the activation back to it when dismissed; with no window shown it stands
// alone and keeps every window of the program waiting.
UINT MessageBoxStyle(TMessageIcon icon, bool owned);
// The window the modal windows stand over: the main window while it is shown, else none.
HWND ModalOwner();

} // namespace components::win32
