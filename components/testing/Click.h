#pragma once

#include "Controls.h"
#include "Menus.h"

namespace components::testing {

// Clicks the button as a user would, through the toolkit, and returns once the click's
// handler has run.
void Click(TButton& button);

// Chooses the item from its menu as a user would, through the toolkit: nothing happens when
// it is disabled.
void Choose(TMenuItem& item);

} // namespace components::testing
