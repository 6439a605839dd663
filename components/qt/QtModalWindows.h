// The Qt versions of the modal windows, built by functions that tests can look at before
// anything is run.
#pragma once

#include "Dialogs.h"

#include <QFileDialog>
#include <QMessageBox>

namespace components {

// Sets up an open-file dialog as the program's dialog is: any file name, existing or not,
// pre-filled with `fileName`, resizable, no filter or title of its own.
void ConfigureOpenDialog(QFileDialog& dialog, const std::string& fileName);

// The path, as the system spells it, of the file a dialog chose. Qt holds names as Unicode:
// a name that is not valid UTF-8 comes back from it with U+FFFD for each byte it could not
// read. Such a name is found again among its folder's entries, where exactly one reads the
// same; none, and it stays as Qt gave it (a name to be made, or one that is not there). Where
// more than one reads the same, none is taken for another: EFOpenError, with the reason.
std::string SystemPathOf(const QString& chosen);

std::unique_ptr<QMessageBox> BuildMessageBox(const std::string& caption, const std::string& text,
                                             TMessageIcon icon, const std::string& detail = {});

} // namespace components
