#include "ScriptedModalWindows.h"

#include <stdexcept>

namespace components::testing {

std::optional<std::string> ScriptedModalWindows::RunOpenDialog(const TOpenDialog& dialog) {
    DialogsOpened.push_back(dialog.FileName);
    if (Answers.empty())
        throw std::logic_error("an open-file dialog was run that the test did not expect");
    auto answer = std::move(Answers.front());
    Answers.pop_front();
    return answer;
}

void ScriptedModalWindows::ShowMessageBox(const std::string& caption, const std::string& text,
                                          TMessageIcon icon, const std::string& detail) {
    Messages.push_back({caption, text, icon, detail});
}

} // namespace components::testing
