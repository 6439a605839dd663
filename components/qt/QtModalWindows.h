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

std::unique_ptr<QMessageBox> BuildMessageBox(const std::string& caption, const std::string& text,
                                             TMessageIcon icon, const std::string& detail = {});

} // namespace components
