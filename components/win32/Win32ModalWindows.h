// The Win32 versions of the modal windows; their settings are exposed for tests.
#pragma once

#include "Dialogs.h"

#include <windows.h>

namespace components::win32 {

// Explorer style, no read-only box, resizable; the file need not exist; the program's
// working folder stays where it was (the save's folder may be a disk the user takes away).
DWORD OpenDialogFlags();
// One OK button; an error icon for the error display, none otherwise; every window of the
// program waits while it is up.
UINT MessageBoxStyle(TMessageIcon icon);

} // namespace components::win32
