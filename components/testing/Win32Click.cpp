#include "Click.h"

#include <windows.h>

namespace components::testing {

void Click(TButton& button) {
    SendMessageW(button.Handle(), BM_CLICK, 0, 0);
}

} // namespace components::testing
