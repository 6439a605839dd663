// The modal windows: the open-file dialog and the message boxes. They all go through one
// TModalWindows object, which tests replace with a script so that nothing ever waits on a
// person.
#pragma once

#include "Component.h"

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace components {

class TOpenDialog;

enum class TMessageIcon { None, Error, Warning };

// A question put to the user in a box of its own, answered by one of its buttons.
struct TQuestion {
    std::string Text;
    // Under the text, on a line of its own, as a message box's detail.
    std::string Detail;
    // The buttons' captions, in the order they stand.
    std::vector<std::string> Answers;
    // The answer that has the focus, and the one Escape or closing the box gives: the answer
    // that changes nothing.
    std::size_t Default = 0;
};

class TModalWindows {
public:
    virtual ~TModalWindows() = default;
    // Runs an open-file dialog pre-filled with the dialog's file name; returns the chosen
    // file's full path, or nothing when the user cancelled.
    virtual std::optional<std::string> RunOpenDialog(const TOpenDialog& dialog) = 0;
    // A box with `text`, `caption` as its title, `icon` and one "OK" button; returns once
    // dismissed, with the main window active again. A `detail` (how much was done, or why it
    // failed) stands under the text on a line of its own.
    virtual void ShowMessageBox(const std::string& caption, const std::string& text,
                                TMessageIcon icon, const std::string& detail = {}) = 0;
    // A box captioned `caption`, with a warning icon, the question's text and detail, and a
    // button for each answer; returns the index of the answer chosen.
    virtual std::size_t AskQuestion(const std::string& caption, const TQuestion& question) = 0;
    // A small box with `prompt` over a one-line entry holding `text`, and OK and Cancel;
    // returns the entry's text as it was on OK (UTF-8), or nothing on Cancel.
    virtual std::optional<std::string>
    RunInputBox(const std::string& caption, const std::string& prompt, const std::string& text) = 0;
};

// The toolkit's real modal windows.
std::unique_ptr<TModalWindows> MakeNativeModalWindows();

// The common open-file dialog: any file name, existing or not; no filter or initial folder
// of its own, and the system's title unless it is given one.
class TOpenDialog : public TComponent {
public:
    // Runs the dialog modally. On confirm, FileName becomes the chosen path and the result
    // is true; a cancel leaves FileName as it was.
    bool Execute();

    // Empty until a file is first confirmed; pre-fills the next dialog.
    std::string FileName;
    // The dialog's title; empty: the system's own.
    std::string Title;
};

// Shows `text` in a box captioned with the application title, with no icon; `detail` on a
// line of its own under it.
void ShowMessage(const std::string& text, const std::string& detail = {});

// Asks `question` in a box captioned with the application title; returns the answer's index.
std::size_t AskQuestion(const TQuestion& question);

// Asks for a line of text under `prompt`, in a box captioned with the application title.
// On OK, `value` becomes what was typed and the result is true; Cancel leaves it as it was.
bool InputQuery(const std::string& prompt, std::string& value);

} // namespace components
