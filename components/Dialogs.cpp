#include "Dialogs.h"

#include "Application.h"

namespace components {

bool TOpenDialog::Execute() {
    auto chosen = Application->ModalWindows().RunOpenDialog(*this);
    if (!chosen)
        return false;
    FileName = *chosen;
    return true;
}

void ShowMessage(const std::string& text, const std::string& detail) {
    Application->ModalWindows().ShowMessageBox(Application->Title(), text, TMessageIcon::None,
                                               detail);
}

} // namespace components
