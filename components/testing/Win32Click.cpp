#include "Click.h"
#include "Win32Menus.h"

#include <windows.h>

namespace components::testing {

void Click(TButton& button) {
    SendMessageW(button.Handle(), BM_CLICK, 0, 0);
}

void Choose(TMenuItem& item) {
    SendMessageW(item.Native().Window, WM_SYSCOMMAND, item.Native().Command, 0);
}

} // namespace components::testing
