// The window as Windows shows it: the real child windows against the layout, styles, font,
// picture at each screen's sharpness, keys, and the real dialog and message boxes.
#include "FormFixture.h"
#include "TempFolder.h"
#include "WideText.h"
#include "Win32Handles.h"
#include "Win32ModalScript.h"
#include "Win32ModalWindows.h"
#include "Win32Pictures.h"
#include "Win32Pixels.h"
#include "Win32Toolkit.h"

#include <gtest/gtest.h>

#include <commdlg.h>
#include <dlgs.h>
#include <vector>

using namespace components;
using namespace components::testing;
using namespace moneypatch::testing;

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

TEST_F(Win32Window, LogoIsTheStoredPictureForTheScreenAtTheLayoutSize) {
    auto bitmap = reinterpret_cast<HBITMAP>(
        SendMessageW(Form1->Image1->Handle(), STM_GETIMAGE, IMAGE_BITMAP, 0));
    ASSERT_NE(bitmap, nullptr);
    const TPixels shown = PixelsOf(bitmap);
    EXPECT_EQ(shown.Width, win32::Scale(129));
    EXPECT_EQ(shown.Height, win32::Scale(39));
    const int dpi = win32::WindowDpi(Form1->Image1->Handle());
    if (dpi == 96 || dpi == 192) {
        EXPECT_EQ(shown, PixelsOf(win32::PictureResourceFor(L"LOGO", dpi)))
            << "the stored copy itself, not a resampled one, at " << dpi << " dpi";
    }
}

TEST(Win32Pictures, EachDpiGetsTheSharpestCopyAtTheSameLayoutSize) {
    struct Case {
        int Dpi;
        const wchar_t* Resource;
        LONG Width, Height;
        bool Exact; // the resource pixel for pixel, not resampled
    };
    const Case cases[] = {
        {96, L"LOGO", 129, 39, true},       {120, L"LOGO_2X", 161, 49, false},
        {144, L"LOGO_2X", 194, 59, false},  {192, L"LOGO_2X", 258, 78, true},
        {288, L"LOGO_2X", 387, 117, false},
    };
    win32::ComApartment com;
    ASSERT_EQ(PixelsOf(L"LOGO").Width, 129);
    ASSERT_EQ(PixelsOf(L"LOGO_2X").Width, 258);
    for (const Case& c : cases) {
        EXPECT_EQ(win32::PictureResourceFor(L"LOGO", c.Dpi), c.Resource) << c.Dpi;
        win32::GdiObject<HBITMAP> logo(win32::LoadPicture(L"LOGO", c.Dpi));
        const TPixels pixels = PixelsOf(logo.Get());
        EXPECT_EQ(pixels.Width, c.Width) << c.Dpi;
        EXPECT_EQ(pixels.Height, c.Height) << c.Dpi;
        if (c.Exact) {
            EXPECT_EQ(pixels, PixelsOf(c.Resource)) << c.Dpi;
        }
    }
    EXPECT_EQ(win32::LoadPicture(L"NO-SUCH-PICTURE", 192), nullptr);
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

std::wstring Text(HWND window) {
    std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
    text.resize(static_cast<std::size_t>(
        GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
    return text;
}
std::wstring CurrentFolder() {
    std::wstring folder(MAX_PATH * 4, L'\0');
    folder.resize(GetCurrentDirectoryW(static_cast<DWORD>(folder.size()), folder.data()));
    return folder;
}
std::wstring DialogText(HWND dialog, UINT message) {
    std::wstring text(MAX_PATH * 4, L'\0');
    const LRESULT length =
        SendMessageW(dialog, message, text.size(), reinterpret_cast<LPARAM>(text.data()));
    text.resize(length > 0 ? static_cast<std::size_t>(length - 1) : 0);
    return text;
}

// The real common dialog, driven as a person would: it opens on the earlier file, takes a
// new name that does not exist yet, and leaves the program's working folder where it was
// (a removable disk or a share must not stay held by the program).
TEST(Win32OpenDialog, OpensOnTheEarlierFileTakesANewNameAndKeepsTheWorkingFolder) {
    TempFolder folder;
    const std::wstring home = folder.Path().wstring();
    CreateDirectoryW((home + L"\\saves").c_str(), nullptr);
    WriteBytes(folder.File("saves/slot.sav"), {1, 2, 3, 4});
    const std::wstring startedIn = CurrentFolder();
    ASSERT_TRUE(SetCurrentDirectoryW(home.c_str()));

    TOpenDialog dialog;
    dialog.FileName = folder.File("saves/slot.sav");
    auto windows = MakeNativeModalWindows();
    std::wstring prefilled, shownFolder;
    LONG_PTR style = 0;
    bool readOnlyShown = true;
    WhenModalShows typeAndOpen([&](HWND box) {
        prefilled = DialogText(box, CDM_GETSPEC);
        shownFolder = DialogText(box, CDM_GETFOLDERPATH);
        style = GetWindowLongPtrW(box, GWL_STYLE);
        HWND readOnly = GetDlgItem(box, chx1);
        readOnlyShown = readOnly && IsWindowVisible(readOnly);
        SendMessageW(box, CDM_SETCONTROLTEXT, GetDlgItem(box, cmb13) ? cmb13 : edt1,
                     reinterpret_cast<LPARAM>(L"new slot.sav"));
        PostMessageW(box, WM_COMMAND, IDOK, 0);
    });
    const std::optional<std::string> chosen = windows->RunOpenDialog(dialog);
    const std::wstring endedIn = CurrentFolder();
    SetCurrentDirectoryW(startedIn.c_str());

    ASSERT_TRUE(typeAndOpen.Acted);
    EXPECT_EQ(prefilled, L"slot.sav");
    EXPECT_EQ(shownFolder, home + L"\\saves");
    EXPECT_FALSE(readOnlyShown) << "no read-only box";
    EXPECT_EQ(style & WS_THICKFRAME, WS_THICKFRAME) << "resizable";
    ASSERT_TRUE(chosen.has_value());
    EXPECT_EQ(moneypatch::WideFromUtf8(*chosen), home + L"\\saves\\new slot.sav");
    EXPECT_EQ(endedIn, home) << "the working folder stays where it was";
}

TEST(Win32OpenDialog, CancelChoosesNothing) {
    TOpenDialog dialog;
    dialog.FileName = "C:\\earlier.sav";
    auto windows = MakeNativeModalWindows();
    WhenModalShows cancel([](HWND box) { PostMessageW(box, WM_COMMAND, IDCANCEL, 0); });
    EXPECT_EQ(windows->RunOpenDialog(dialog), std::nullopt);
    EXPECT_TRUE(cancel.Acted);
}

// The real message box: the caption and text given, one OK button, an error icon only for
// errors, and the main window waits (disabled) until it is dismissed.
class Win32MessageBox : public Win32Window {};

TEST_F(Win32MessageBox, OneOkButtonTheIconAsAskedAndTheWindowWaits) {
    for (TMessageIcon icon : {TMessageIcon::None, TMessageIcon::Error}) {
        std::wstring caption;
        std::vector<std::wstring> buttons, texts;
        bool iconShown = false, mainEnabled = true;
        WhenModalShows read([&](HWND box) {
            caption = Text(box);
            mainEnabled = IsWindowEnabled(Form1->Handle());
            for (HWND child = GetWindow(box, GW_CHILD); child;
                 child = GetWindow(child, GW_HWNDNEXT)) {
                wchar_t kind[16]{};
                GetClassNameW(child, kind, 16);
                const bool visible = IsWindowVisible(child);
                const LONG_PTR style = GetWindowLongPtrW(child, GWL_STYLE);
                if (std::wstring(kind) == L"Button" && visible)
                    buttons.push_back(Text(child) + L"=" + std::to_wstring(GetDlgCtrlID(child)));
                else if (std::wstring(kind) == L"Static" && visible &&
                         (style & SS_TYPEMASK) == SS_ICON)
                    iconShown = iconShown || SendMessageW(child, STM_GETICON, 0, 0) != 0;
                else if (visible && !Text(child).empty())
                    texts.push_back(Text(child));
            }
            PostMessageW(box, WM_COMMAND, IDOK, 0);
        });
        Application->SetModalWindows(MakeNativeModalWindows());
        Application->ModalWindows().ShowMessageBox("Bramblecourt", "Stream read error.", icon);
        Pump();

        ASSERT_TRUE(read.Acted);
        EXPECT_EQ(caption, L"Bramblecourt");
        EXPECT_EQ(texts, std::vector<std::wstring>{L"Stream read error."});
        EXPECT_EQ(buttons, std::vector<std::wstring>{L"OK=" + std::to_wstring(IDOK)});
        EXPECT_EQ(iconShown, icon == TMessageIcon::Error);
        EXPECT_FALSE(mainEnabled) << "the program waits while the box is up";
        EXPECT_TRUE(IsWindowEnabled(Form1->Handle())) << "and goes on once it is closed";
    }
}

} // namespace
