// The window's own items in its context menu, and the busy cursor, on Qt.
#include "QtMenus.h"
#include "Application.h"
#include "Form.h"
#include "QtText.h"

#include <QAction>
#include <QApplication>
#include <QWidget>

namespace components {

TMenuItem::TMenuItem(TForm* form, const std::string& caption) : Item(std::make_unique<TNative>()) {
    Item->Action = std::make_unique<QAction>(FromUtf8(caption));
    QObject::connect(Item->Action.get(), &QAction::triggered,
                     [this] { Application->HandleEvent(OnClick); });
    // A right click on the window, anywhere the controls do not take it for their own menu.
    form->Handle()->setContextMenuPolicy(Qt::ActionsContextMenu);
    form->Handle()->addAction(Item->Action.get());
}

TMenuItem::~TMenuItem() = default;

void TMenuItem::SetEnabled(bool enabled) {
    IsEnabled = enabled;
    Item->Action->setEnabled(enabled);
}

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
