// The controls as Win32 child windows.
#include "Application.h"
#include "Controls.h"
#include "WideText.h"
#include "Win32Handles.h"
#include "Win32Pictures.h"
#include "Win32Toolkit.h"

#include <commctrl.h>
#include <map>

namespace components {

namespace {

// Pictures shown by image controls; a static control does not free its bitmap itself.
std::map<HWND, win32::TGdiObject<HBITMAP>>& Pictures() {
    static std::map<HWND, win32::TGdiObject<HBITMAP>> pictures;
    return pictures;
}

int NextControlId = 100; // clear of IDOK and IDCANCEL, which Enter and Escape send

TNativeHandle MakeChild(TWinControl* parent, const wchar_t* windowClass, DWORD style,
                        DWORD exStyle = 0) {
    HWND window = CreateWindowExW(
        exStyle, windowClass, L"", WS_CHILD | WS_VISIBLE | style, 0, 0, 0, 0, parent->Handle(),
        reinterpret_cast<HMENU>(static_cast<INT_PTR>(NextControlId++)), win32::Instance(), nullptr);
    SendMessageW(window, WM_SETFONT, reinterpret_cast<WPARAM>(win32::DialogFont()), FALSE);
    return TNativeHandle(window);
}

void SetText(HWND window, const std::string& text) {
    SetWindowTextW(window, moneypatch::WideFromUtf8(text).c_str());
}

// A group box neither passes its children's notifications on nor paints its inside; this
// sends the notifications to the form and fills the inside with the form's colour.
LRESULT CALLBACK GroupBoxProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                              DWORD_PTR) {
    switch (message) {
    case WM_COMMAND:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORSTATIC:
        return SendMessageW(GetAncestor(window, GA_ROOT), message, wParam, lParam);
    case WM_ERASEBKGND: {
        RECT inside{};
        GetClientRect(window, &inside);
        FillRect(reinterpret_cast<HDC>(wParam), &inside, GetSysColorBrush(COLOR_BTNFACE));
        return 1;
    }
    default:
        return DefSubclassProc(window, message, wParam, lParam);
    }
}

} // namespace

void TNativeRelease::operator()(TNativeWidget* window) const {
    DestroyWindow(window);
    Pictures().erase(window);
}

void TControl::SetBounds(const TBounds& bounds) {
    Place = bounds;
    MoveWindow(Native.get(), win32::Scale(bounds.Left), win32::Scale(bounds.Top),
               win32::Scale(bounds.Width), win32::Scale(bounds.Height), TRUE);
}

TGroupBox::TGroupBox(TWinControl* parent)
    : TWinControl(parent, MakeChild(parent, WC_BUTTONW, BS_GROUPBOX, WS_EX_CONTROLPARENT)) {
    SetWindowSubclass(Handle(), GroupBoxProc, 0, 0);
}

void TGroupBox::SetCaption(const std::string& caption) {
    SetText(Handle(), caption);
}

TEdit::TEdit(TWinControl* parent)
    : TWinControl(parent,
                  MakeChild(parent, WC_EDITW, WS_TABSTOP | ES_AUTOHSCROLL, WS_EX_CLIENTEDGE)) {
    SendMessageW(Handle(), EM_SETLIMITTEXT, 0, 0); // as long as the control can hold
}

std::string TEdit::Text() const {
    std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(Handle())) + 1, L'\0');
    text.resize(static_cast<std::size_t>(
        GetWindowTextW(Handle(), text.data(), static_cast<int>(text.size()))));
    return moneypatch::Utf8FromWide(text);
}

void TEdit::SetText(const std::string& text) {
    components::SetText(Handle(), text);
}

TButton::TButton(TWinControl* parent)
    : TWinControl(parent, MakeChild(parent, WC_BUTTONW, WS_TABSTOP | BS_PUSHBUTTON)) {
    // The form's window procedure finds the button, and its OnClick, from here.
    SetWindowLongPtrW(Handle(), GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
}

void TButton::SetCaption(const std::string& caption) {
    components::SetText(Handle(), caption);
}

TImage::TImage(TWinControl* parent) : TControl(parent, MakeChild(parent, WC_STATICW, SS_BITMAP)) {}

void TImage::LoadPictureResource(const std::string& name) {
    PictureName = name;
    // Drawn for the window's own screen: the sharp copy at 200 %, the plain one at 100 %.
    const int dpi = win32::Dpi();
    HBITMAP picture = win32::LoadPicture(moneypatch::WideFromUtf8(name), dpi);
    if (!picture)
        return;
    // The control may keep a copy of its own of a bitmap with alpha, and hands back the one it
    // showed before: that goes too, unless it is the one kept here, which goes with its
    // successor's keeping.
    auto shown = reinterpret_cast<HBITMAP>(
        SendMessageW(Handle(), STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(picture)));
    win32::TGdiObject<HBITMAP>& kept = Pictures()[Handle()];
    if (shown && shown != kept.Get())
        DeleteObject(shown);
    kept = win32::TGdiObject<HBITMAP>(picture);
    BITMAP size{};
    GetObjectW(picture, sizeof size, &size);
    if (AutoSize)
        SetBounds({Bounds().Left, Bounds().Top, MulDiv(size.bmWidth, 96, dpi),
                   MulDiv(size.bmHeight, 96, dpi)});
}

} // namespace components
