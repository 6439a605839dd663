// The busy cursor on Qt.
#include "Application.h"
#include "BusyCursor.h"
#include "Form.h"

#include <QApplication>
#include <QWidget>

namespace components {

TBusyCursor::TBusyCursor() {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The dialog has just closed: the window is painted again before the work holds it up,
    // at once and without running the event loop, where a close or a timer could come in.
    if (TForm* form = Application->MainForm())
        form->Handle()->repaint();
}

TBusyCursor::~TBusyCursor() {
    QApplication::restoreOverrideCursor();
}

} // namespace components
