// The form as a top-level window, and the one window procedure that serves it.
#include "Application.h"
#include "Form.h"
#include "WideText.h"
#include "Win32Pictures.h"
#include "Win32Toolkit.h"

namespace components {

namespace {

constexpr DWORD FormStyle = WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN;
constexpr DWORD FormExStyle = WS_EX_CONTROLPARENT;
constexpr wchar_t FocusProperty[] = L"FocusedControl";

TNativeHandle MakeWindow() {
    return TNativeHandle(CreateWindowExW(FormExStyle, win32::FormClassName, L"", FormStyle,
                                         CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
                                         nullptr, nullptr, win32::Instance(), nullptr));
}

void OnCommand(WPARAM wParam, LPARAM lParam) {
    // Enter and Escape arrive as IDOK and IDCANCEL with no control: there is no default
    // or cancel button, so they do nothing.
    auto control = reinterpret_cast<HWND>(lParam);
    if (control == nullptr || HIWORD(wParam) != BN_CLICKED)
        return;
    if (auto* button = reinterpret_cast<TButton*>(GetWindowLongPtrW(control, GWLP_USERDATA)))
        Application->HandleEvent(button->OnClick);
}

// Focus leaves with the window and comes back to the same control.
void OnActivate(HWND window, WPARAM wParam) {
    if (LOWORD(wParam) == WA_INACTIVE) {
        if (HWND focused = GetFocus(); focused && IsChild(window, focused))
            SetPropW(window, FocusProperty, focused);
    } else if (auto focused = static_cast<HWND>(GetPropW(window, FocusProperty))) {
        SetFocus(focused);
    }
}

// Captions and buttons are drawn on the form's own colour.
LRESULT OnControlColour(HDC context) {
    SetBkColor(context, GetSysColor(COLOR_BTNFACE));
    return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_BTNFACE));
}

// Lays out `owner`'s controls again at the toolkit's scale, in `font`, the logo drawn anew.
void Relayout(TComponent& owner, HFONT font) {
    owner.ForEachComponent([font](TComponent& component) {
        auto* control = dynamic_cast<TControl*>(&component);
        if (!control)
            return;
        SendMessageW(control->Handle(), WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
        auto* image = dynamic_cast<TImage*>(control);
        if (image && !image->PictureResource().empty())
            image->LoadPictureResource(image->PictureResource());
        control->SetBounds(control->Bounds());
        Relayout(*control, font);
    });
}

// The layout, the font and the logo chosen for `dpi`.
void RelayoutAt(TForm& form, int dpi) {
    win32::UseDpi(dpi, [&](HFONT font) {
        SendMessageW(form.Handle(), WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
        Relayout(form, font);
    });
}

// Another screen, or another scale for this one: laid out for it, and the window where
// Windows suggests.
void OnDpiChanged(HWND window, WPARAM wParam, LPARAM lParam) {
    TForm* form = Application->MainForm();
    if (!form || form->Handle() != window)
        return;
    RelayoutAt(*form, HIWORD(wParam));
    const auto* suggested = reinterpret_cast<const RECT*>(lParam);
    SetWindowPos(window, nullptr, suggested->left, suggested->top,
                 suggested->right - suggested->left, suggested->bottom - suggested->top,
                 SWP_NOZORDER | SWP_NOACTIVATE);
}

// Closing the main window ends the event loop; the forms are destroyed after it.
void OnClose(HWND window) {
    if (Application->MainForm() && Application->MainForm()->Handle() == window)
        PostQuitMessage(0);
    else
        ShowWindow(window, SW_HIDE);
}

} // namespace

LRESULT CALLBACK win32::FormWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_COMMAND:
        OnCommand(wParam, lParam);
        return 0;
    case WM_ACTIVATE:
        OnActivate(window, wParam);
        return 0;
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORSTATIC:
        return OnControlColour(reinterpret_cast<HDC>(wParam));
    case WM_DPICHANGED:
        OnDpiChanged(window, wParam, lParam);
        return 0;
    case WM_SYSCOMMAND:
        if (win32::OnMenuCommand(window, wParam))
            return 0;
        return DefWindowProcW(window, message, wParam, lParam);
    case WM_CLOSE:
        OnClose(window);
        return 0;
    case WM_DESTROY:
        RemovePropW(window, FocusProperty);
        return 0;
    default:
        return DefWindowProcW(window, message, wParam, lParam);
    }
}

TForm::TForm() : TWinControl(nullptr, MakeWindow()) {
    SendMessageW(Handle(), WM_SETFONT, reinterpret_cast<WPARAM>(win32::DialogFont()), FALSE);
}

void TForm::SetCaption(const std::string& caption) {
    SetWindowTextW(Handle(), moneypatch::WideFromUtf8(caption).c_str());
}

void TForm::SetClientSize(int width, int height) {
    // The frame comes on top of the client area, whatever the desktop's frame measures.
    RECT outer{0, 0, win32::Scale(width), win32::Scale(height)};
    AdjustWindowRectEx(&outer, FormStyle, FALSE, FormExStyle);
    SetWindowPos(Handle(), nullptr, 0, 0, outer.right - outer.left, outer.bottom - outer.top,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    RememberBounds({Bounds().Left, Bounds().Top, width, height});
}

void TForm::Show() {
    // A screen whose scale is not the one the system started with (changed since, or another
    // monitor) sends no WM_DPICHANGED for a window that opens on it.
    if (const int dpi = win32::WindowDpi(Handle()); dpi != win32::Dpi()) {
        RelayoutAt(*this, dpi);
        SetClientSize(Bounds().Width, Bounds().Height);
    }
    RECT frame{}, desktop{};
    GetWindowRect(Handle(), &frame);
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &desktop, 0);
    const int width = frame.right - frame.left, height = frame.bottom - frame.top;
    SetWindowPos(Handle(), nullptr, desktop.left + (desktop.right - desktop.left - width) / 2,
                 desktop.top + (desktop.bottom - desktop.top - height) / 2, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER);
    ShowWindow(Handle(), SW_SHOW);
    UpdateWindow(Handle());
    SetForegroundWindow(Handle());
    if (auto focused = static_cast<HWND>(GetPropW(Handle(), FocusProperty)))
        SetFocus(focused);
}

void TForm::SetTabOrder(std::initializer_list<TWinControl*> controls) {
    // Tab follows the order of the windows among their siblings.
    HWND previous = nullptr;
    for (TWinControl* control : controls) {
        SetWindowPos(control->Handle(), previous ? previous : HWND_TOP, 0, 0, 0, 0,
                     SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        if (!previous)
            SetPropW(Handle(), FocusProperty, control->Handle());
        previous = control->Handle();
    }
}

} // namespace components
