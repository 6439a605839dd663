// Items a window adds to its own menu, as small tools do: on Windows the system menu (the
// title bar's icon, Alt+Space), on Linux the window's context menu.
#pragma once

#include "Component.h"

#include <functional>
#include <memory>
#include <string>

namespace components {

class TForm;

class TMenuItem : public TComponent {
public:
    // Adds the item, enabled, after the menu's others.
    TMenuItem(TForm* form, const std::string& caption);
    ~TMenuItem() override;

    bool Enabled() const { return IsEnabled; }
    void SetEnabled(bool enabled);

    // Runs when the item is chosen; an error it raises goes to the application's error display.
    std::function<void()> OnClick;

    // The toolkit's own item, defined by each toolkit's code.
    struct TNative;
    TNative& Native() const { return *Item; }

private:
    std::unique_ptr<TNative> Item;
    bool IsEnabled = true;
};

// Where the window's own menu is, as the player is told it: "right-click the window".
std::string WindowMenuPlace();

} // namespace components
