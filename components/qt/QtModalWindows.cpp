#include "QtModalWindows.h"

#include "Errors.h"
#include "QtText.h"

#include <QApplication>
#include <QPushButton>
#include <dirent.h>
#include <memory>
#include <vector>

namespace components {

namespace {

class QtModalWindows : public TModalWindows {
public:
    std::optional<std::string> RunOpenDialog(const TOpenDialog& openDialog) override {
        QFileDialog dialog(QApplication::activeWindow());
        ConfigureOpenDialog(dialog, openDialog.FileName);
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return std::nullopt;
        return SystemPathOf(dialog.selectedFiles().constFirst());
    }

    void ShowMessageBox(const std::string& caption, const std::string& text, TMessageIcon icon,
                        const std::string& detail = {}) override {
        BuildMessageBox(caption, text, icon, detail)->exec();
    }
};

} // namespace

void ConfigureOpenDialog(QFileDialog& dialog, const std::string& fileName) {
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setSizeGripEnabled(true);
    if (!fileName.empty())
        dialog.selectFile(FromUtf8(fileName));
}

std::string SystemPathOf(const QString& chosen) {
    if (!chosen.contains(QChar::ReplacementCharacter))
        return ToUtf8(chosen);
    const QStringList parts = chosen.split(QLatin1Char('/'));
    std::string path = ToUtf8(parts.constFirst()); // empty for a path from the root
    for (qsizetype at = 1; at < parts.size(); ++at) {
        const QString& part = parts[at];
        std::string name = ToUtf8(part);
        if (part.contains(QChar::ReplacementCharacter)) {
            std::unique_ptr<DIR, int (*)(DIR*)> folder(opendir(path.empty() ? "/" : path.c_str()),
                                                       closedir);
            std::vector<std::string> alike;
            while (folder) {
                const dirent* entry = readdir(folder.get());
                if (!entry)
                    break;
                if (QString::fromUtf8(entry->d_name) == part)
                    alike.emplace_back(entry->d_name);
            }
            if (alike.size() == 1)
                name = alike.front();
            if (alike.size() > 1)
                moneypatch::RaiseCannotOpen(ToUtf8(chosen),
                                            "more than one name in its folder reads the same here; "
                                            "give the save a name of its own in the file manager");
        }
        path += "/" + name;
    }
    return path;
}

std::unique_ptr<QMessageBox> BuildMessageBox(const std::string& caption, const std::string& text,
                                             TMessageIcon icon, const std::string& detail) {
    // No parent: the box is centred on the screen and keeps the whole program waiting.
    auto box = std::make_unique<QMessageBox>(icon == TMessageIcon::Error ? QMessageBox::Critical
                                                                         : QMessageBox::NoIcon,
                                             FromUtf8(caption), FromUtf8(text), QMessageBox::Ok);
    box->setTextFormat(Qt::PlainText);
    // The box's own second line, under the text in the desktop's style.
    if (!detail.empty())
        box->setInformativeText(FromUtf8(detail));
    box->button(QMessageBox::Ok)->setText(QStringLiteral("OK"));
    return box;
}

std::unique_ptr<TModalWindows> MakeNativeModalWindows() {
    return std::make_unique<QtModalWindows>();
}

} // namespace components
