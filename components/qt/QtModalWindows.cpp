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

class TQtModalWindows : public TModalWindows {
public:
    std::optional<std::string> RunOpenDialog(const TOpenDialog& openDialog) override {
        QFileDialog dialog(QApplication::activeWindow());
        ConfigureOpenDialog(dialog, openDialog.FileName, openDialog.Title);
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return std::nullopt;
        return SystemPathOf(dialog.selectedFiles().constFirst());
    }

    void ShowMessageBox(const std::string& caption, const std::string& text, TMessageIcon icon,
                        const std::string& detail = {}) override {
        BuildMessageBox(caption, text, icon, detail)->exec();
    }

    std::size_t AskQuestion(const std::string& caption, const TQuestion& question) override {
        auto box = BuildQuestionBox(caption, question);
        box->exec();
        return AnswerOf(*box, question);
    }

    std::optional<std::string> RunInputBox(const std::string& caption, const std::string& prompt,
                                           const std::string& text) override {
        auto box = BuildInputBox(caption, prompt, text);
        if (box->exec() != QDialog::Accepted)
            return std::nullopt;
        return ToUtf8(box->textValue());
    }
};

} // namespace

void ConfigureOpenDialog(QFileDialog& dialog, const std::string& fileName,
                         const std::string& title) {
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setSizeGripEnabled(true);
    if (!title.empty())
        dialog.setWindowTitle(FromUtf8(title));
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
    const QMessageBox::Icon shown = icon == TMessageIcon::Error     ? QMessageBox::Critical
                                    : icon == TMessageIcon::Warning ? QMessageBox::Warning
                                                                    : QMessageBox::NoIcon;
    auto box =
        std::make_unique<QMessageBox>(shown, FromUtf8(caption), FromUtf8(text), QMessageBox::Ok);
    box->setTextFormat(Qt::PlainText);
    // The box's own second line, under the text in the desktop's style.
    if (!detail.empty())
        box->setInformativeText(FromUtf8(detail));
    box->button(QMessageBox::Ok)->setText(QStringLiteral("OK"));
    return box;
}

std::unique_ptr<QMessageBox> BuildQuestionBox(const std::string& caption,
                                              const TQuestion& question) {
    auto box = BuildMessageBox(caption, question.Text, TMessageIcon::Warning, question.Detail);
    box->removeButton(box->button(QMessageBox::Ok));
    for (std::size_t at = 0; at < question.Answers.size(); ++at) {
        QPushButton* button =
            box->addButton(FromUtf8(question.Answers[at]), QMessageBox::ActionRole);
        button->setProperty("answer", QVariant::fromValue(at));
        if (at == question.Default) {
            box->setDefaultButton(button);
            box->setEscapeButton(button);
        }
    }
    return box;
}

std::size_t AnswerOf(const QMessageBox& box, const TQuestion& question) {
    // Closed some other way, or by a button that is no answer: the answer that changes nothing.
    const QAbstractButton* clicked = box.clickedButton();
    if (!clicked || !clicked->property("answer").isValid())
        return question.Default;
    return clicked->property("answer").value<std::size_t>();
}

std::unique_ptr<QInputDialog> BuildInputBox(const std::string& caption, const std::string& prompt,
                                            const std::string& text) {
    auto box = std::make_unique<QInputDialog>(QApplication::activeWindow());
    box->setInputMode(QInputDialog::TextInput);
    box->setWindowTitle(FromUtf8(caption));
    box->setLabelText(FromUtf8(prompt));
    box->setTextValue(FromUtf8(text));
    box->setOkButtonText(QStringLiteral("OK"));
    box->setCancelButtonText(QStringLiteral("Cancel"));
    return box;
}

std::unique_ptr<TModalWindows> MakeNativeModalWindows() {
    return std::make_unique<TQtModalWindows>();
}

} // namespace components
