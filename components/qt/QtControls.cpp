// The controls as Qt widgets.
#include "Application.h"
#include "Controls.h"
#include "QtPictures.h"
#include "QtText.h"

#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <limits>

namespace components {

namespace {

template <typename Widget> Widget* As(TNativeWidget* native) {
    return static_cast<Widget*>(native);
}

template <typename Widget> TNativeHandle MakeChild(TWinControl* parent) {
    auto widget = std::make_unique<Widget>(parent ? parent->Handle() : nullptr);
    widget->show();
    return TNativeHandle(widget.release());
}

} // namespace

void TNativeRelease::operator()(TNativeWidget* widget) const {
    delete widget;
}

void TControl::SetBounds(const TBounds& bounds) {
    Place = bounds;
    Native->setGeometry(bounds.Left, bounds.Top, bounds.Width, bounds.Height);
}

TGroupBox::TGroupBox(TWinControl* parent) : TWinControl(parent, MakeChild<QGroupBox>(parent)) {}

void TGroupBox::SetCaption(const std::string& caption) {
    As<QGroupBox>(Handle())->setTitle(FromUtf8(caption));
}

TEdit::TEdit(TWinControl* parent) : TWinControl(parent, MakeChild<QLineEdit>(parent)) {
    As<QLineEdit>(Handle())->setMaxLength(std::numeric_limits<int>::max());
}

std::string TEdit::Text() const {
    return ToUtf8(As<QLineEdit>(Handle())->text());
}

void TEdit::SetText(const std::string& text) {
    As<QLineEdit>(Handle())->setText(FromUtf8(text));
}

TButton::TButton(TWinControl* parent) : TWinControl(parent, MakeChild<QPushButton>(parent)) {
    auto* button = As<QPushButton>(Handle());
    // Neither default nor auto-default: Enter in the entry must not press it.
    button->setAutoDefault(false);
    button->setDefault(false);
    QObject::connect(button, &QPushButton::clicked, [this] { Application->HandleEvent(OnClick); });
}

void TButton::SetCaption(const std::string& caption) {
    As<QPushButton>(Handle())->setText(FromUtf8(caption));
}

TImage::TImage(TWinControl* parent) : TControl(parent, MakeChild<QLabel>(parent)) {}

void TImage::LoadPictureResource(const std::string& name) {
    auto* label = As<QLabel>(Handle());
    const QPixmap picture = LoadPicture(FromUtf8(name), label->devicePixelRatioF());
    label->setPixmap(picture);
    // The size in layout pixels, whichever copy the screen called for.
    const QSize size = picture.deviceIndependentSize().toSize();
    if (AutoSize && !picture.isNull())
        SetBounds({Bounds().Left, Bounds().Top, size.width(), size.height()});
}

} // namespace components
