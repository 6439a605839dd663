// A window's own menu item as Qt holds it: an action in the window's context menu.
#pragma once

#include "Menus.h"

#include <QAction>
#include <memory>

namespace components {

struct TMenuItem::TNative {
    std::unique_ptr<QAction> Action;
};

} // namespace components
