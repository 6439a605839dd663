// Modal windows that answer from a script and record what they were asked to show, so a
// test can run the program's commands without waiting on a person.
#pragma once

#include "Dialogs.h"

#include <deque>
#include <optional>
#include <string>
#include <vector>

namespace components::testing {

struct TShownMessage {
    std::string Caption;
    std::string Text;
    TMessageIcon Icon;
    // The line under the text. Tests of the box's own words leave it out of the comparison
    // and look at it on its own.
    std::string Detail = {};
    bool operator==(const TShownMessage& other) const {
        return Caption == other.Caption && Text == other.Text && Icon == other.Icon;
    }
};

class ScriptedModalWindows : public TModalWindows {
public:
    // The next dialog confirms `path` (nothing: it is cancelled).
    void AnswerNextDialog(std::optional<std::string> path) { Answers.push_back(std::move(path)); }

    std::optional<std::string> RunOpenDialog(const TOpenDialog& dialog) override;
    void ShowMessageBox(const std::string& caption, const std::string& text, TMessageIcon icon,
                        const std::string& detail = {}) override;

    // The file name each dialog opened with, in order.
    std::vector<std::string> DialogsOpened;
    std::vector<TShownMessage> Messages;

private:
    std::deque<std::optional<std::string>> Answers;
};

} // namespace components::testing
