#pragma once

#include "Controls.h"

namespace components::testing {

// Clicks the button as a user would, through the toolkit, and returns once the click's
// handler has run.
void Click(TButton& button);

} // namespace components::testing
