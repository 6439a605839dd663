#include "Click.h"

#include <QPushButton>

namespace components::testing {

void Click(TButton& button) {
    static_cast<QPushButton*>(button.Handle())->click();
}

} // namespace components::testing
