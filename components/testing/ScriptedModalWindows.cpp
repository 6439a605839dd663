#include "ScriptedModalWindows.h"

#include <stdexcept>

namespace components::testing {

std::optional<std::string> TScriptedModalWindows::RunOpenDialog(const TOpenDialog& dialog) {
    DialogsOpened.push_back(dialog.FileName);
    DialogTitles.push_back(dialog.Title);
    if (Answers.empty())
        throw std::logic_error("an open-file dialog was run that the test did not expect");
    auto answer = std::move(Answers.front());
    Answers.pop_front();
    return answer;
}

void TScriptedModalWindows::ShowMessageBox(const std::string& caption, const std::string& text,
                                           TMessageIcon icon, const std::string& detail) {
    Messages.push_back({caption, text, icon, detail});
}

std::size_t TScriptedModalWindows::AskQuestion(const std::string&, const TQuestion& question) {
    Questions.push_back(question);
    if (QuestionAnswers.empty())
        throw std::logic_error("a question was asked that the test did not expect");
    const std::size_t answer = QuestionAnswers.front();
    QuestionAnswers.pop_front();
    if (answer >= question.Answers.size())
        throw std::logic_error("the test answered with a button the question does not have");
    return answer;
}

std::optional<std::string> TScriptedModalWindows::RunInputBox(const std::string&,
                                                              const std::string& prompt,
                                                              const std::string&) {
    InputPrompts.push_back(prompt);
    if (InputAnswers.empty())
        throw std::logic_error("an input box was shown that the test did not expect");
    auto answer = std::move(InputAnswers.front());
    InputAnswers.pop_front();
    return answer;
}

} // namespace components::testing
