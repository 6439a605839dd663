// A window's own menu item as Qt holds it: an action in the window's context menu.
#pragma once

#include "Menus.h"

#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <memory>

namespace components {

struct TMenuItem::TNative {
    std::unique_ptr<QAction> Action;
};

// An entry's own menu (undo, cut, copy, paste…), then the window's items after a separator:
// a right click on the entry must not hide the window's menu behind the entry's own undo.
std::unique_ptr<QMenu> BuildEntryMenu(QLineEdit& entry);

} // namespace components
