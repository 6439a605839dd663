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

class TScriptedModalWindows : public TModalWindows {
public:
    // The next dialog confirms `path` (nothing: it is cancelled).
    void AnswerNextDialog(std::optional<std::string> path) { Answers.push_back(std::move(path)); }
    // The next question is answered with the answer at `index`.
    void AnswerNextQuestion(std::size_t index) { QuestionAnswers.push_back(index); }
    // The next input box is confirmed with `text` (nothing: it is cancelled).
    void AnswerNextInput(std::optional<std::string> text) {
        InputAnswers.push_back(std::move(text));
    }

    std::optional<std::string> RunOpenDialog(const TOpenDialog& dialog) override;
    void ShowMessageBox(const std::string& caption, const std::string& text, TMessageIcon icon,
                        const std::string& detail = {}) override;
    std::size_t AskQuestion(const std::string& caption, const TQuestion& question) override;
    std::optional<std::string> RunInputBox(const std::string& caption, const std::string& prompt,
                                           const std::string& text) override;

    // The file name each dialog opened with, in order.
    std::vector<std::string> DialogsOpened;
    // The title each dialog had, in order.
    std::vector<std::string> DialogTitles;
    std::vector<TShownMessage> Messages;
    std::vector<TQuestion> Questions;
    // The prompt of each input box, in order.
    std::vector<std::string> InputPrompts;

private:
    std::deque<std::optional<std::string>> Answers;
    std::deque<std::size_t> QuestionAnswers;
    std::deque<std::optional<std::string>> InputAnswers;
};

} // namespace components::testing
