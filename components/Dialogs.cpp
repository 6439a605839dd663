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

std::size_t AskQuestion(const TQuestion& question) {
    return Application->ModalWindows().AskQuestion(Application->Title(), question);
}

bool InputQuery(const std::string& prompt, std::string& value) {
    auto typed = Application->ModalWindows().RunInputBox(Application->Title(), prompt, value);
    if (!typed)
        return false;
    value = std::move(*typed);
    return true;
}

} // namespace components
