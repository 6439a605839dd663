// The application object on Win32: the window class, the dialog font, COM for the picture
// decoder, and the message loop.
#include "Application.h"
#include "ApplicationTitle.h"
#include "Win32Handles.h"
#include "Win32Toolkit.h"

#include <commctrl.h>

namespace components {

struct TApplication::TToolkit {
    win32::ComApartment Com;
    int Dpi = 96;
    win32::GdiObject<HFONT> Font;
    bool ClassRegistered = false;
};

namespace {
TApplication::TToolkit* Current = nullptr;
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

} // namespace components::win32

namespace components {

namespace {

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

} // namespace

void win32::UseDpi(int dpi, const std::function<void(HFONT font)>& relayout) {
    if (!Current || dpi <= 0)
        return;
    Current->Dpi = dpi;
    win32::GdiObject<HFONT> font(MakeDialogFont(dpi));
    relayout(font.Get());
    Current->Font = std::move(font);
}

TApplication::TApplication() = default;

TApplication::~TApplication() {
    Finalize();
}

void TApplication::Initialize() {
    if (Toolkit)
        return;
    Toolkit = std::make_unique<TToolkit>();
    Current = Toolkit.get();
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_STANDARD_CLASSES};
    InitCommonControlsEx(&controls);
    Toolkit->Dpi = SystemDpi();
    Toolkit->Font = win32::GdiObject<HFONT>(MakeDialogFont(Toolkit->Dpi));
    Toolkit->ClassRegistered = RegisterFormClass(win32::Instance());
    ApplicationTitle = TitleFromProgramPath(ProgramPath());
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

void TApplication::ShutdownToolkit() {
    if (!Toolkit)
        return;
    if (Toolkit->ClassRegistered)
        UnregisterClassW(win32::FormClassName, win32::Instance());
    Current = nullptr;
    Toolkit.reset();
}

} // namespace components
