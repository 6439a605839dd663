// A top-level window.
#pragma once

#include "Controls.h"

namespace components {

class TForm : public TWinControl {
public:
    TForm();
    void SetCaption(const std::string& caption);
    // The inner size the controls are laid out in; the window frame is added around it.
    void SetClientSize(int width, int height);
    // Shows the window in the middle of the desktop and puts focus on the first control
    // in tab order.
    void Show();
    // The controls Tab moves through, in order.
    void SetTabOrder(std::initializer_list<TWinControl*> controls);
};

} // namespace components
