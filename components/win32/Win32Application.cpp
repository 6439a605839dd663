// The application object's Win32 half: COM for the picture decoder, the common controls, the
// dialog font, the form's window class, and the message loop.
#include "Application.h"
#include "Win32Handles.h"
#include "Win32Toolkit.h"

#include <commctrl.h>

namespace components {

namespace {

// The toolkit while the application is initialised; the font and the scale are read from it.
struct TWin32Toolkit;
TWin32Toolkit* Current = nullptr;

int SystemDpi() {
    HDC screen = GetDC(nullptr);
    int dpi = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(nullptr, screen);
    return dpi > 0 ? dpi : 96;
}

// The classic dialog font: MS Sans Serif, 8 points, which the layout holds as 11 pixels at
// 96 dpi; scaled from those pixels like the rest of the layout (8 points at 192 dpi would
// round to 21 pixels where the layout's 11 scale to 22).
HFONT MakeDialogFont(int dpi) {
    return CreateFontW(-MulDiv(11, dpi, 96), 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE,
                       DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                       DEFAULT_PITCH | FF_SWISS, L"MS Sans Serif");
}

bool RegisterFormClass(HINSTANCE instance) {
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.style = CS_HREDRAW | CS_VREDRAW;
    windowClass.lpfnWndProc = win32::FormWindowProc;
    windowClass.hInstance = instance;
    windowClass.hIcon = LoadIconW(instance, L"MAINICON");
    windowClass.hIconSm = static_cast<HICON>(LoadImageW(instance, L"MAINICON", IMAGE_ICON,
                                                        GetSystemMetrics(SM_CXSMICON),
                                                        GetSystemMetrics(SM_CYSMICON), 0));
    windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    windowClass.lpszClassName = win32::FormClassName;
    return RegisterClassExW(&windowClass) != 0;
}

struct TWin32Toolkit final : TApplication::TToolkit {
    TWin32Toolkit() {
        Current = this;
        INITCOMMONCONTROLSEX controls{sizeof controls, ICC_STANDARD_CLASSES};
        InitCommonControlsEx(&controls);
        Dpi = SystemDpi();
        Font = win32::TGdiObject<HFONT>(MakeDialogFont(Dpi));
        ClassRegistered = RegisterFormClass(win32::Instance());
    }
    TWin32Toolkit(const TWin32Toolkit&) = delete;
    TWin32Toolkit& operator=(const TWin32Toolkit&) = delete;
    ~TWin32Toolkit() override {
        if (ClassRegistered)
            UnregisterClassW(win32::FormClassName, win32::Instance());
        Current = nullptr;
    }

    win32::TComApartment Com;
    int Dpi = 96;
    win32::TGdiObject<HFONT> Font;
    bool ClassRegistered = false;
};

} // namespace

std::unique_ptr<TApplication::TToolkit> TApplication::StartToolkit() const {
    return std::make_unique<TWin32Toolkit>();
}

void TApplication::RunEventLoop() {
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        // Tab and Shift+Tab move between the controls, as in a dialog.
        HWND main = MainForm() ? MainForm()->Handle() : nullptr;
        if (main && IsDialogMessageW(main, &message))
            continue;
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
}

} // namespace components

namespace components::win32 {

HINSTANCE Instance() {
    return GetModuleHandleW(nullptr);
}
HFONT DialogFont() {
    return Current ? Current->Font.Get() : nullptr;
}
int Dpi() {
    return Current ? Current->Dpi : 96;
}
int Scale(int pixels) {
    return MulDiv(pixels, Dpi(), 96);
}

void UseDpi(int dpi, const std::function<void(HFONT font)>& relayout) {
    if (!Current || dpi <= 0)
        return;
    Current->Dpi = dpi;
    TGdiObject<HFONT> font(MakeDialogFont(dpi));
    relayout(font.Get());
    Current->Font = std::move(font);
}

} // namespace components::win32
