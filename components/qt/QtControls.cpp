// The controls as Qt widgets.
#include "Application.h"
#include "Controls.h"
#include "QtMenus.h"
#include "QtPictures.h"
#include "QtText.h"

#include <QContextMenuEvent>
#include <QFile>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProxyStyle>
#include <QPushButton>
#include <QStyleFactory>
#include <QStyleOptionGroupBox>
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

// The group box drawn as Windows draws it: the caption inside the frame's top line, on the
// line's middle, its text starting 7 pixels from the box's edge as the system's own group box
// starts it. (Fusion puts the caption above the frame, flush left, where the layout's
// 19-pixel top leaves it outside the box.) Only the box gets the style: the controls in it
// keep the application's.
namespace {

class TClassicGroupBoxStyle : public QProxyStyle {
public:
    TClassicGroupBoxStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Windows"))) {}

    QRect subControlRect(ComplexControl control, const QStyleOptionComplex* option, SubControl part,
                         const QWidget* widget) const override {
        QRect rect = QProxyStyle::subControlRect(control, option, part, widget);
        const auto* box = qstyleoption_cast<const QStyleOptionGroupBox*>(option);
        if (control == CC_GroupBox && part == SC_GroupBoxLabel && box) {
            // The text is centred in the label's rectangle.
            const int advance = box->fontMetrics.horizontalAdvance(box->text);
            rect.moveLeft(option->rect.left() + CaptionIndent - (rect.width() - advance) / 2);
        }
        return rect;
    }

private:
    static constexpr int CaptionIndent = 7;
};

TNativeHandle MakeGroupBox(TWinControl* parent) {
    TNativeHandle box = MakeChild<QGroupBox>(parent);
    auto* style = new TClassicGroupBoxStyle; // owned by the box, as a Qt child
    style->setParent(box.get());
    box->setStyle(style);
    return box;
}

} // namespace

TGroupBox::TGroupBox(TWinControl* parent) : TWinControl(parent, MakeGroupBox(parent)) {}

void TGroupBox::SetCaption(const std::string& caption) {
    As<QGroupBox>(Handle())->setTitle(FromUtf8(caption));
}

namespace {

// The entry's right click opens its own menu with the window's items under it.
class TEntryWidget : public QLineEdit {
public:
    using QLineEdit::QLineEdit;

protected:
    void contextMenuEvent(QContextMenuEvent* event) override {
        BuildEntryMenu(*this)->exec(event->globalPos());
    }
};

} // namespace

TEdit::TEdit(TWinControl* parent) : TWinControl(parent, MakeChild<TEntryWidget>(parent)) {
    As<QLineEdit>(Handle())->setMaxLength(std::numeric_limits<int>::max());
}

std::string TEdit::Text() const {
    return ToUtf8(As<QLineEdit>(Handle())->text());
}

void TEdit::SetText(const std::string& text) {
    As<QLineEdit>(Handle())->setText(FromUtf8(text));
}

namespace {

// Enter on a focused button presses it, as on Windows; Qt's own button takes only Space
// unless it is a default button, which would also take Enter from the entry.
class TEnterPressesFocusedButton : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::KeyPress)
            return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        const Qt::KeyboardModifiers held = key->modifiers() & ~Qt::KeypadModifier;
        if (!enter || held != Qt::NoModifier || key->isAutoRepeat())
            return false;
        static_cast<QPushButton*>(watched)->animateClick();
        return true;
    }
};

} // namespace

TButton::TButton(TWinControl* parent) : TWinControl(parent, MakeChild<QPushButton>(parent)) {
    auto* button = As<QPushButton>(Handle());
    // Neither default nor auto-default: Enter in the entry must not press it.
    button->setAutoDefault(false);
    button->setDefault(false);
    // Owned by the button: it goes with it.
    button->installEventFilter(new TEnterPressesFocusedButton(button));
    QObject::connect(button, &QPushButton::clicked, [this] { Application->HandleEvent(OnClick); });
}

void TButton::SetCaption(const std::string& caption) {
    As<QPushButton>(Handle())->setText(FromUtf8(caption));
}

TImage::TImage(TWinControl* parent) : TControl(parent, MakeChild<QLabel>(parent)) {}

void TImage::LoadPictureResource(const std::string& name) {
    PictureName = name;
    auto* label = As<QLabel>(Handle());
    const QPixmap picture = LoadPicture(FromUtf8(name), label->devicePixelRatioF());
    label->setPixmap(picture);
    // The size in layout pixels, whichever copy the screen called for.
    const QSize size = picture.deviceIndependentSize().toSize();
    if (AutoSize && !picture.isNull())
        SetBounds({Bounds().Left, Bounds().Top, size.width(), size.height()});
}

} // namespace components
