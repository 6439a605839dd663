// The form as a top-level Qt widget.
#include "Form.h"
#include "QtText.h"

#include <QFontDatabase>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace components {

namespace {

// The classic small dialog font, 11 pixels high; where it is missing, a sans serif with
// the same metrics as the common Windows one, so captions fit as they were laid out.
QFont ClassicFont() {
    QFont font;
    for (const char* family : {"MS Sans Serif", "Liberation Sans", "Arimo"}) {
        if (QFontDatabase::hasFamily(QString::fromLatin1(family))) {
            font.setFamily(QString::fromLatin1(family));
            break;
        }
    }
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(11);
    return font;
}

TNativeHandle MakeWindow() {
    auto window = std::make_unique<QWidget>();
    window->setFont(ClassicFont());
    QPalette palette = window->palette();
    palette.setColor(QPalette::Window, palette.color(QPalette::Button));
    window->setPalette(palette);
    window->setAutoFillBackground(true);
    return TNativeHandle(window.release());
}

} // namespace

TForm::TForm() : TWinControl(nullptr, MakeWindow()) {}

void TForm::SetCaption(const std::string& caption) {
    Handle()->setWindowTitle(FromUtf8(caption));
}

void TForm::SetClientSize(int width, int height) {
    SetBounds({Bounds().Left, Bounds().Top, width, height});
}

void TForm::Show() {
    QWidget* window = Handle();
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect frame = window->frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        window->move(frame.topLeft());
    }
    window->show();
    window->raise();
    window->activateWindow();
}

void TForm::SetTabOrder(std::initializer_list<TWinControl*> controls) {
    TWinControl* previous = nullptr;
    for (TWinControl* control : controls) {
        control->Handle()->setFocusPolicy(Qt::StrongFocus);
        if (previous)
            QWidget::setTabOrder(previous->Handle(), control->Handle());
        else
            control->Handle()->setFocus(Qt::OtherFocusReason);
        previous = control;
    }
}

} // namespace components
