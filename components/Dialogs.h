// The modal windows: the open-file dialog and the message boxes. They all go through one
// TModalWindows object, which tests replace with a script so that nothing ever waits on a
// person.
#pragma once

#include "Component.h"

#include <optional>
#include <string>

namespace components {

class TOpenDialog;

enum class TMessageIcon { None, Error };

class TModalWindows {
public:
    virtual ~TModalWindows() = default;
    // Runs an open-file dialog pre-filled with the dialog's file name; returns the chosen
    // file's full path, or nothing when the user cancelled.
    virtual std::optional<std::string> RunOpenDialog(const TOpenDialog& dialog) = 0;
    // A box with `text`, `caption` as its title, `icon` and one "OK" button, centred on
    // the screen; returns once dismissed. A `detail` (how much was done, or why it failed)
    // stands under the text on a line of its own.
    virtual void ShowMessageBox(const std::string& caption, const std::string& text,
                                TMessageIcon icon, const std::string& detail = {}) = 0;
};

// The toolkit's real modal windows.
std::unique_ptr<TModalWindows> MakeNativeModalWindows();

// The common open-file dialog: any file name, existing or not; no filter, title or
// initial folder of its own.
class TOpenDialog : public TComponent {
public:
    // Runs the dialog modally. On confirm, FileName becomes the chosen path and the result
    // is true; a cancel leaves FileName as it was.
    bool Execute();

    // Empty until a file is first confirmed; pre-fills the next dialog.
    std::string FileName;
};

// Shows `text` in a box captioned with the application title, with no icon; `detail` on a
// line of its own under it.
void ShowMessage(const std::string& text, const std::string& detail = {});

} // namespace components
