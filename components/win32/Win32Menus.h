// A window's own menu item as Win32 holds it: a command in the window's system menu.
#pragma once

#include "Menus.h"

#include <windows.h>

namespace components {

struct TMenuItem::TNative {
    HWND Window = nullptr;
    UINT Command = 0;
};

} // namespace components
