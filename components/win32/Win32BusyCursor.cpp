// The busy cursor on Win32.
#include "Application.h"
#include "BusyCursor.h"
#include "Form.h"

#include <windows.h>

namespace components {

namespace {

// The cursor the busy one stands in for.
HCURSOR CursorBeforeBusy = nullptr;

} // namespace

TBusyCursor::TBusyCursor() {
    // No message is handled until the work is done, so nothing sets another cursor meanwhile.
    CursorBeforeBusy = SetCursor(LoadCursorW(nullptr, IDC_WAIT));
    // The dialog has just closed: the window shows again before the work holds it up.
    if (TForm* form = Application->MainForm())
        RedrawWindow(form->Handle(), nullptr, nullptr,
                     RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
}

TBusyCursor::~TBusyCursor() {
    SetCursor(CursorBeforeBusy);
}

} // namespace components
