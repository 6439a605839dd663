// The window as Windows shows it: the real child windows against the layout, styles, font,
// picture, keys, and the settings of the dialog and message boxes.
#include "FormFixture.h"
#include "Win32ModalWindows.h"
#include "Win32Toolkit.h"

#include <gtest/gtest.h>

#include <commdlg.h>

using namespace components;
using namespace components::testing;

namespace components {
void PrintTo(const TBounds& b, std::ostream* os) {
    *os << b.Left << "," << b.Top << " " << b.Width << "x" << b.Height;
}
} // namespace components

namespace {

class Win32Window : public FormFixture {
protected:
    void SetUp() override {
        FormFixture::SetUp();
        Form1->Show();
        Pump();
    }

    static void Pump() {
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            if (!IsDialogMessageW(Form1->Handle(), &message)) {
                TranslateMessage(&message);
                DispatchMessageW(&message);
            }
        }
    }
    // A key pressed on `target`, passed through the loop's dialog handling as the real
    // message loop does.
    static void PressKey(HWND target, WPARAM key) {
        for (UINT message : {WM_KEYDOWN, WM_CHAR, WM_KEYUP}) {
            if (message == WM_CHAR && key != VK_RETURN && key != VK_ESCAPE && key != VK_TAB)
                continue;
            WPARAM code = message == WM_CHAR ? (key == VK_RETURN   ? L'\r'
                                                : key == VK_ESCAPE ? 27
                                                                   : L'\t')
                                             : key;
            MSG msg{target, message, code, 1, GetTickCount(), {}};
            if (!IsDialogMessageW(Form1->Handle(), &msg)) {
                TranslateMessage(&msg);
                DispatchMessageW(&msg);
            }
        }
        Pump();
    }
    // Where a control sits in its parent's client area, in screen pixels.
    static TBounds PlaceInParent(HWND control) {
        RECT place{};
        GetWindowRect(control, &place);
        MapWindowPoints(HWND_DESKTOP, GetParent(control), reinterpret_cast<POINT*>(&place), 2);
        return {place.left, place.top, place.right - place.left, place.bottom - place.top};
    }
    static TBounds Expected(int left, int top, int width, int height) {
        using win32::Scale;
        return {Scale(left), Scale(top), Scale(width), Scale(height)};
    }
    static std::wstring TextOf(HWND window) {
        wchar_t text[256]{};
        GetWindowTextW(window, text, 256);
        return text;
    }
};

TEST_F(Win32Window, ChildWindowsMatchTheLayoutTable) {
    for (const TLayoutRow& row : ExpectedLayout()) {
        const TBounds& b = row.Bounds;
        EXPECT_EQ(PlaceInParent(row.Control->Handle()), Expected(b.Left, b.Top, b.Width, b.Height))
            << row.Name;
        EXPECT_EQ(GetParent(row.Control->Handle()), row.Parent->Handle()) << row.Name;
        EXPECT_TRUE(IsWindowVisible(row.Control->Handle())) << row.Name;
    }
    RECT client{};
    GetClientRect(Form1->Handle(), &client);
    EXPECT_EQ((TBounds{0, 0, client.right, client.bottom}), Expected(0, 0, 202, 107))
        << "the client area; the frame comes on top";
    EXPECT_EQ(TextOf(Form1->Handle()), L"Bramblecourt");
    EXPECT_EQ(TextOf(Form1->GroupBox1->Handle()), L"Enter your money in the game here!");
    EXPECT_EQ(TextOf(Form1->Button3->Handle()), L"-> GO <-");
    EXPECT_EQ(TextOf(Form1->Edit1->Handle()), L"");
}

TEST_F(Win32Window, AnOrdinaryResizableWindowWhoseControlsStayPut) {
    const LONG_PTR style = GetWindowLongPtrW(Form1->Handle(), GWL_STYLE);
    for (LONG_PTR wanted : {WS_CAPTION, WS_SYSMENU, WS_THICKFRAME, WS_MINIMIZEBOX, WS_MAXIMIZEBOX})
        EXPECT_EQ(style & wanted, wanted);
    EXPECT_NE(GetClassLongPtrW(Form1->Handle(), GCLP_HICON), 0) << "MAINICON";
    EXPECT_EQ(reinterpret_cast<HBRUSH>(GetClassLongPtrW(Form1->Handle(), GCLP_HBRBACKGROUND)),
              reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1));

    const TBounds button = PlaceInParent(Form1->Button3->Handle());
    SetWindowPos(Form1->Handle(), nullptr, 0, 0, 600, 400, SWP_NOMOVE | SWP_NOZORDER);
    Pump();
    EXPECT_EQ(PlaceInParent(Form1->Button3->Handle()), button);
}

TEST_F(Win32Window, ButtonIsNeitherDefaultNorCancel) {
    const LONG_PTR style = GetWindowLongPtrW(Form1->Button3->Handle(), GWL_STYLE);
    EXPECT_EQ(style & BS_TYPEMASK, BS_PUSHBUTTON);
    EXPECT_EQ(LOWORD(SendMessageW(Form1->Handle(), DM_GETDEFID, 0, 0)), 0);
    EXPECT_NE(GetDlgCtrlID(Form1->Button3->Handle()), IDOK);
    EXPECT_NE(GetDlgCtrlID(Form1->Button3->Handle()), IDCANCEL);
}

TEST_F(Win32Window, LogoIsTheStoredPictureAtItsOwnSize) {
    auto bitmap = reinterpret_cast<HBITMAP>(
        SendMessageW(Form1->Image1->Handle(), STM_GETIMAGE, IMAGE_BITMAP, 0));
    ASSERT_NE(bitmap, nullptr);
    BITMAP size{};
    GetObjectW(bitmap, sizeof size, &size);
    EXPECT_EQ(size.bmWidth, 129);
    EXPECT_EQ(size.bmHeight, 39);
}

TEST_F(Win32Window, ClassicFontAndCaptionsThatFit) {
    auto font = reinterpret_cast<HFONT>(SendMessageW(Form1->Button3->Handle(), WM_GETFONT, 0, 0));
    ASSERT_NE(font, nullptr);
    LOGFONTW description{};
    GetObjectW(font, sizeof description, &description);
    EXPECT_STREQ(description.lfFaceName, L"MS Sans Serif");
    EXPECT_EQ(description.lfHeight, -win32::Scale(11));

    HDC context = GetDC(Form1->Handle());
    HGDIOBJ previous = SelectObject(context, font);
    auto width = [&](const wchar_t* text) {
        SIZE extent{};
        GetTextExtentPoint32W(context, text, static_cast<int>(wcslen(text)), &extent);
        return extent.cx;
    };
    EXPECT_LE(width(L"Enter your money in the game here!") + win32::Scale(2 * 8),
              win32::Scale(201));
    EXPECT_LE(width(L"-> GO <-") + win32::Scale(2 * 6), win32::Scale(57));
    SelectObject(context, previous);
    ReleaseDC(Form1->Handle(), context);
}

TEST_F(Win32Window, TabMovesBetweenEntryAndGoWhileEnterAndEscapeRunNothing) {
    HWND edit = Form1->Edit1->Handle(), button = Form1->Button3->Handle();
    SetFocus(edit);
    Pump();
    ASSERT_EQ(GetFocus(), edit);
    Form1->Edit1->SetText("500");
    for (WPARAM key : {WPARAM{VK_RETURN}, WPARAM{VK_ESCAPE}})
        PressKey(edit, key);
    EXPECT_TRUE(Windows->DialogsOpened.empty());
    EXPECT_TRUE(Windows->Messages.empty());
    EXPECT_TRUE(IsWindowVisible(Form1->Handle()));

    PressKey(edit, VK_TAB);
    EXPECT_EQ(GetFocus(), button);
    PressKey(button, VK_TAB);
    EXPECT_EQ(GetFocus(), edit);
}

TEST(Win32ModalWindows, DialogAndMessageBoxSettings) {
    EXPECT_EQ(win32::OpenDialogFlags(), DWORD{OFN_EXPLORER | OFN_HIDEREADONLY | OFN_ENABLESIZING});
    EXPECT_EQ(win32::OpenDialogFlags() & OFN_FILEMUSTEXIST, 0u);
    EXPECT_EQ(win32::MessageBoxStyle(TMessageIcon::None) & (MB_ICONMASK | MB_TYPEMASK),
              UINT{MB_OK});
    EXPECT_EQ(win32::MessageBoxStyle(TMessageIcon::Error) & (MB_ICONMASK | MB_TYPEMASK),
              UINT{MB_OK | MB_ICONERROR});
}

} // namespace
