// The window's own items in its context menu, on Qt.
#include "QtMenus.h"
#include "Application.h"
#include "Form.h"
#include "QtText.h"

#include <QAction>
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

std::string WindowMenuPlace() {
    return "right-click the window";
}

std::unique_ptr<QMenu> BuildEntryMenu(QLineEdit& entry) {
    std::unique_ptr<QMenu> menu(entry.createStandardContextMenu());
    const QList<QAction*> windowItems = entry.window()->actions();
    if (!windowItems.isEmpty()) {
        menu->addSeparator();
        menu->addActions(windowItems);
    }
    return menu;
}

void TMenuItem::SetEnabled(bool enabled) {
    IsEnabled = enabled;
    Item->Action->setEnabled(enabled);
}

} // namespace components
