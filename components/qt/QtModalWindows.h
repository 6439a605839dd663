// The Qt versions of the modal windows, built by functions that tests can look at before
// anything is run.
#pragma once

#include "Dialogs.h"

#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>

namespace components {

// Sets up an open-file dialog as the program's dialog is: any file name, existing or not,
// pre-filled with `fileName`, resizable, no filter; `title` where the dialog has one.
void ConfigureOpenDialog(QFileDialog& dialog, const std::string& fileName,
                         const std::string& title = {});

// The path, as the system spells it, of the file a dialog chose. Qt holds names as Unicode:
// a name that is not valid UTF-8 comes back from it with U+FFFD for each byte it could not
// read. Such a name is found again among its folder's entries, where exactly one reads the
// same; none, and it stays as Qt gave it (a name to be made, or one that is not there). Where
// more than one reads the same, none is taken for another: EFOpenError, with the reason.
std::string SystemPathOf(const QString& chosen);

std::unique_ptr<QMessageBox> BuildMessageBox(const std::string& caption, const std::string& text,
                                             TMessageIcon icon, const std::string& detail = {});

// A question's box: a warning, a button for each answer in order, the default one focused and
// taken by Escape too. Each button's role is the answer's index, read back by AnswerOf.
std::unique_ptr<QMessageBox> BuildQuestionBox(const std::string& caption,
                                              const TQuestion& question);
// The answer a question's box was closed with.
std::size_t AnswerOf(const QMessageBox& box, const TQuestion& question);

// An input box: the prompt over a one-line entry, OK and Cancel.
std::unique_ptr<QInputDialog> BuildInputBox(const std::string& caption, const std::string& prompt,
                                            const std::string& text);

} // namespace components
