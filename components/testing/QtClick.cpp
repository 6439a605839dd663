#include "Click.h"
#include "QtMenus.h"

#include <QAction>
#include <QPushButton>

namespace components::testing {

void Click(TButton& button) {
    static_cast<QPushButton*>(button.Handle())->click();
}

void Choose(TMenuItem& item) {
    item.Native().Action->trigger();
}

} // namespace components::testing
