// The window as Windows shows it: the real child windows against the layout, styles, font,
// picture at each screen's sharpness, and keys.
#include "BusyCursor.h"
#include "Click.h"
#include "TempFolder.h"
#include "Win32Handles.h"
#include "Win32Pictures.h"
#include "Win32Pixels.h"
#include "Win32Toolkit.h"
#include "Win32WindowFixture.h"

#include <algorithm>
#include <commctrl.h>
#include <gtest/gtest.h>

#include <vector>

using namespace components;
using namespace components::testing;

namespace {

// Each control is measured from its own parent's client corner, so one inside the group box is
// placed relative to that box and not to the form. The table holds unscaled units, which Expected
// scales before comparing.
TEST_F(Win32Window, ChildWindowsMatchTheLayoutTable) {
    for (const TLayoutRow& row : ExpectedLayout()) {
        const TBounds& b = row.Bounds;
        EXPECT_EQ(PlaceInParent(row.Control->Handle()), Expected(b.Left, b.Top, b.Width, b.Height))
            << row.Name;
        // PlaceInParent measures against whatever parent the control really has, so matching
        // numbers alone would not show a control created under the wrong one.
        EXPECT_EQ(GetParent(row.Control->Handle()), row.Parent->Handle()) << row.Name;
        EXPECT_TRUE(IsWindowVisible(row.Control->Handle())) << row.Name;
    }
    RECT client{};
    // A client rectangle starts at 0,0, so its right and bottom are the width and height.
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
    // The masked style is compared with the whole flag because WS_CAPTION is two bits; a non-zero
    // test would pass with only one of them set.
    for (LONG_PTR wanted : {WS_CAPTION, WS_SYSMENU, WS_THICKFRAME, WS_MINIMIZEBOX, WS_MAXIMIZEBOX})
        EXPECT_EQ(style & wanted, wanted);
    EXPECT_NE(GetClassLongPtrW(Form1->Handle(), GCLP_HICON), 0) << "MAINICON";
    // A window class may name a system colour in place of a brush, as the colour's index plus one.
    // The value compared here is that number, not a brush handle.
    EXPECT_EQ(reinterpret_cast<HBRUSH>(GetClassLongPtrW(Form1->Handle(), GCLP_HBRBACKGROUND)),
              reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1));

    const TBounds button = PlaceInParent(Form1->Button3->Handle());
    // SWP_NOMOVE makes the two zeros ignored, so only the outer size changes. Any layout code
    // reacting to the new size has run by the time the button is measured again.
    SetWindowPos(Form1->Handle(), nullptr, 0, 0, 600, 400, SWP_NOMOVE | SWP_NOZORDER);
    Pump();
    EXPECT_EQ(PlaceInParent(Form1->Button3->Handle()), button);
}

// The system menu (the title bar's icon, Alt+Space) ends with the program's own items, apart
// from the system's, Undo greyed until a GO changes a save.
TEST_F(Win32Window, TheSystemMenuEndsWithTheWindowsOwnItems) {
    // Reads the menu afresh on each call, as caption and enabled pairs. FALSE asks for the
    // window's own copy of the menu; TRUE would reset it to the system's default and drop the
    // added items.
    const auto items = [] {
        HMENU menu = GetSystemMenu(Form1->Handle(), FALSE);
        std::vector<std::pair<std::wstring, bool>> found;
        for (int at = 0; at < GetMenuItemCount(menu); ++at) {
            wchar_t text[128] = {};
            GetMenuStringW(menu, static_cast<UINT>(at), text, 128, MF_BYPOSITION);
            const UINT state = GetMenuState(menu, static_cast<UINT>(at), MF_BYPOSITION);
            // A separator's state says nothing.
            if (state & MF_SEPARATOR)
                found.emplace_back(L"-", true);
            else
                found.emplace_back(text, !(state & MF_GRAYED));
        }
        return found;
    };
    const auto before = items();
    // Must stop the test on failure: with fewer than four items, the iterator arithmetic below
    // would run before the start of the vector.
    ASSERT_GE(before.size(), 4u);
    const std::vector<std::pair<std::wstring, bool>> own(before.end() - 4, before.end());
    EXPECT_EQ(own,
              (std::vector<std::pair<std::wstring, bool>>{{L"-", true},
                                                          {L"Patch with an older copy\u2026", true},
                                                          {L"Undo the last patch", false},
                                                          {L"About", true}}));
    EXPECT_NE(before.front().first, L"-") << "the system's own items come first";

    moneypatch::testing::TempFolder folder;
    const std::string path = folder.File("slot.sav");
    moneypatch::testing::WriteBytes(path, {0xF4, 0x01, 0, 0});
    // The answer is queued before the click, because the GO that the click starts asks for the
    // file.
    Windows->AnswerNextDialog(path);
    Form1->Edit1->SetText("500");
    Click(*Form1->Button3);
    // Undo stands second from the end, before About. With 11 items, for example, it is at index 9.
    // The index from the first reading holds as long as the number of items stays the same.
    EXPECT_TRUE(items()[before.size() - 2].second) << "Undo, once a GO changed a save";

    // Chosen from the menu, as Windows sends it.
    SendMessageW(
        Form1->Handle(), WM_SYSCOMMAND,
        GetMenuItemID(GetSystemMenu(Form1->Handle(), FALSE), static_cast<int>(before.size() - 2)),
        0);
    // SendMessageW returns only once the command has been handled, so the file can be read
    // straight away. It must hold the same four bytes that were written before the GO.
    EXPECT_EQ(moneypatch::testing::ReadBytes(path), (moneypatch::testing::Bytes{0xF4, 0x01, 0, 0}));
    EXPECT_FALSE(items()[before.size() - 2].second);
}

TEST_F(Win32Window, ButtonIsNeitherDefaultNorCancel) {
    const LONG_PTR style = GetWindowLongPtrW(Form1->Button3->Handle(), GWL_STYLE);
    // BS_PUSHBUTTON is zero, so it can't be tested as a bit; the type has to be masked out and
    // compared. A default button would give BS_DEFPUSHBUTTON.
    EXPECT_EQ(style & BS_TYPEMASK, BS_PUSHBUTTON);
    EXPECT_EQ(LOWORD(SendMessageW(Form1->Handle(), DM_GETDEFID, 0, 0)), 0);
    // Dialog key handling turns Enter and Escape into commands with the ids IDOK and IDCANCEL when
    // no other default is set, so a button with either id could be run from the keyboard by
    // accident.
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
    // At these two scales a stored copy already has the wanted size and must appear unchanged. At
    // others the picture is resampled, so only its size is checked.
    if (dpi == 96 || dpi == 192) {
        EXPECT_EQ(shown, PixelsOf(win32::PictureResourceFor(L"LOGO", dpi)))
            << "the stored copy itself, not a resampled one, at " << dpi << " dpi";
    }
}

TEST(Win32Pictures, EachDpiGetsTheSharpestCopyAtTheSameLayoutSize) {
    struct TCase {
        int Dpi;
        const wchar_t* Resource;
        LONG Width, Height;
        bool Exact; // the resource pixel for pixel, not resampled
    };
    // Sizes are 129 by 39 times dpi over 96, rounded to nearest with halves up. At 120 that is
    // 161.25 by 48.75, so 161 by 49; at 144 it is 193.5 by 58.5, so 194 by 59. Everything above 96
    // starts from the larger copy, which at 288 is itself enlarged by half.
    const TCase cases[] = {
        {96, L"LOGO", 129, 39, true},       {120, L"LOGO_2X", 161, 49, false},
        {144, L"LOGO_2X", 194, 59, false},  {192, L"LOGO_2X", 258, 78, true},
        {288, L"LOGO_2X", 387, 117, false},
    };
    // Opened before the first picture is read and held until the test ends.
    win32::TComApartment com;
    ASSERT_EQ(PixelsOf(L"LOGO").Width, 129);
    ASSERT_EQ(PixelsOf(L"LOGO_2X").Width, 258);
    for (const TCase& c : cases) {
        EXPECT_EQ(win32::PictureResourceFor(L"LOGO", c.Dpi), c.Resource) << c.Dpi;
        win32::TGdiObject<HBITMAP> logo(win32::LoadPicture(L"LOGO", c.Dpi));
        const TPixels pixels = PixelsOf(logo.Get());
        EXPECT_EQ(pixels.Width, c.Width) << c.Dpi;
        EXPECT_EQ(pixels.Height, c.Height) << c.Dpi;
        if (c.Exact) {
            EXPECT_EQ(pixels, PixelsOf(c.Resource)) << c.Dpi;
        }
    }
    // An unknown name gives a null bitmap, even at a scale that would look for a larger copy.
    EXPECT_EQ(win32::LoadPicture(L"NO-SUCH-PICTURE", 192), nullptr);
}

TEST_F(Win32Window, ClassicFontAndCaptionsThatFit) {
    auto font = reinterpret_cast<HFONT>(SendMessageW(Form1->Button3->Handle(), WM_GETFONT, 0, 0));
    ASSERT_NE(font, nullptr);
    // GetObjectW reports the font as it was requested, so the face name below is the one asked
    // for, not necessarily the one Windows substitutes when drawing.
    LOGFONTW description{};
    GetObjectW(font, sizeof description, &description);
    EXPECT_STREQ(description.lfFaceName, L"MS Sans Serif");
    // A negative height sets the character height without internal leading; a positive one would
    // mean the whole cell.
    EXPECT_EQ(description.lfHeight, -win32::Scale(11));

    HDC context = GetDC(Form1->Handle());
    // A fresh device context has the system font selected, so measuring without this would give
    // widths for the wrong font.
    HGDIOBJ previous = SelectObject(context, font);
    auto width = [&](const wchar_t* text) {
        SIZE extent{};
        GetTextExtentPoint32W(context, text, static_cast<int>(wcslen(text)), &extent);
        return extent.cx;
    };
    // Eight units are kept free on each side. At 96 dpi, where a unit is one pixel, that leaves
    // the caption 201 - 16 = 185 pixels.
    EXPECT_LE(width(L"Enter your money in the game here!") + win32::Scale(2 * 8),
              win32::Scale(201));
    EXPECT_LE(width(L"-> GO <-") + win32::Scale(2 * 6), win32::Scale(57));
    SelectObject(context, previous);
    ReleaseDC(Form1->Handle(), context);
}

// Moved to a screen of another scale, the window is laid out again for it, as Windows asks a
// window aware of each screen's scale to: every control where the layout puts it, the font
// and the logo for that scale, and each caption inside its frame.
TEST_F(Win32Window, EachScreensScaleLaysTheWindowOutAgain) {
    // The scale rises and then drops back to 96, so shrinking is tested as well as growing, and
    // the run ends at 96.
    for (const int dpi : {120, 144, 192, 96}) {
        SCOPED_TRACE(dpi);
        // At 144 dpi the suggestion is 345 by 240, and at 120 the width of 287.5 rounds to 288.
        RECT suggested{100, 100, 100 + MulDiv(230, dpi, 96), 100 + MulDiv(160, dpi, 96)};
        SendMessageW(Form1->Handle(), WM_DPICHANGED, MAKEWPARAM(dpi, dpi),
                     reinterpret_cast<LPARAM>(&suggested));
        Pump();
        // The expected values below are scaled too. Had the scale not changed, an untouched window
        // could match them and pass.
        ASSERT_EQ(win32::Dpi(), dpi);
        RECT frame{};
        GetWindowRect(Form1->Handle(), &frame);
        EXPECT_EQ(frame.right - frame.left, suggested.right - suggested.left) << "as suggested";
        for (const TLayoutRow& row : ExpectedLayout()) {
            const TBounds& b = row.Bounds;
            EXPECT_EQ(PlaceInParent(row.Control->Handle()),
                      Expected(b.Left, b.Top, b.Width, b.Height))
                << row.Name;
        }
        for (HWND control :
             {Form1->GroupBox1->Handle(), Form1->Edit1->Handle(), Form1->Button3->Handle()}) {
            auto font = reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0));
            LOGFONTW description{};
            // GetObjectW returns zero for a deleted font, which catches a control still holding
            // the font of the previous scale.
            ASSERT_NE(GetObjectW(font, sizeof description, &description), 0)
                << "a font that is still there";
            EXPECT_EQ(description.lfHeight, -win32::Scale(11));
        }
        auto bitmap = reinterpret_cast<HBITMAP>(
            SendMessageW(Form1->Image1->Handle(), STM_GETIMAGE, IMAGE_BITMAP, 0));
        const TPixels logo = PixelsOf(bitmap);
        EXPECT_EQ(logo.Width, win32::Scale(129));
        EXPECT_EQ(logo.Height, win32::Scale(39));
        if (dpi == 192) {
            EXPECT_EQ(logo, PixelsOf(L"LOGO_2X")) << "the sharp copy itself";
        }

        HDC context = GetDC(Form1->Handle());
        HGDIOBJ previous = SelectObject(
            context,
            reinterpret_cast<HFONT>(SendMessageW(Form1->GroupBox1->Handle(), WM_GETFONT, 0, 0)));
        const std::wstring caption = L"Enter your money in the game here!";
        SIZE extent{};
        GetTextExtentPoint32W(context, caption.c_str(), static_cast<int>(caption.size()), &extent);
        EXPECT_LE(extent.cx + win32::Scale(2 * 8), win32::Scale(201)) << "the caption fits";
        SelectObject(context, previous);
        ReleaseDC(Form1->Handle(), context);
    }
}

// Paints of the form during a GO, each noted with whether the busy cursor was up.
std::vector<bool> PaintsBusy;
// Sees each message before the form's own procedure does. It is a plain callback that can't
// capture anything, so its notes go into the shared PaintsBusy.
LRESULT CALLBACK NotePaints(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                            DWORD_PTR) {
    // System cursors are shared, so loading one again gives the same handle and comparing handles
    // is enough.
    if (message == WM_PAINT)
        PaintsBusy.push_back(GetCursor() == LoadCursorW(nullptr, IDC_WAIT));
    // The message has to be passed on: an unhandled WM_PAINT leaves the area invalid, and Windows
    // would keep asking for it to be painted.
    return DefSubclassProc(window, message, wParam, lParam);
}

// The busy cursor covers the work and nothing after it: the window is painted again under it
// before the work, and afterwards the cursor is the one before.
TEST_F(Win32Window, TheBusyCursorIsShownForTheWorkAlone) {
    HCURSOR wait = LoadCursorW(nullptr, IDC_WAIT);
    HCURSOR before = GetCursor();
    // If the wait cursor were already up, the comparisons below would prove nothing.
    ASSERT_NE(before, wait);
    {
        TBusyCursor busy;
        EXPECT_EQ(GetCursor(), wait);
    }
    EXPECT_EQ(GetCursor(), before);

    moneypatch::testing::TempFolder folder;
    const std::string path = folder.File("slot.sav");
    moneypatch::testing::WriteBytes(path, {0xF4, 0x01, 0, 0});
    // The list outlives a single test, so notes from an earlier run are dropped first.
    PaintsBusy.clear();
    SetWindowSubclass(Form1->Handle(), NotePaints, 1, 0);
    Windows->AnswerNextDialog(path);
    Form1->Edit1->SetText("500");
    Click(*Form1->Button3);
    // Takes the same procedure and id as the call that installed it, and ends the noting before
    // the results are judged.
    RemoveWindowSubclass(Form1->Handle(), NotePaints, 1);
    // One busy paint is enough; others noted without the busy cursor do not fail the test.
    EXPECT_NE(std::find(PaintsBusy.begin(), PaintsBusy.end(), true), PaintsBusy.end())
        << "painted under the busy cursor";
    EXPECT_EQ(GetCursor(), before);
}

TEST_F(Win32Window, TabMovesBetweenEntryAndGoWhileEnterAndEscapeRunNothing) {
    HWND edit = Form1->Edit1->Handle(), button = Form1->Button3->Handle();
    SetFocus(edit);
    Pump();
    ASSERT_EQ(GetFocus(), edit);
    Form1->Edit1->SetText("500");
    // With an amount entered, a GO opens a file dialog, so a key that pressed the button would
    // leave a trace in DialogsOpened.
    for (WPARAM key : {WPARAM{VK_RETURN}, WPARAM{VK_ESCAPE}})
        PressKey(edit, key);
    EXPECT_TRUE(Windows->DialogsOpened.empty());
    EXPECT_TRUE(Windows->Messages.empty());
    EXPECT_TRUE(IsWindowVisible(Form1->Handle()));

    PressKey(edit, VK_TAB);
    EXPECT_EQ(GetFocus(), button);
    // The second Tab wraps round to the entry, which shows that these two are the only stops.
    PressKey(button, VK_TAB);
    EXPECT_EQ(GetFocus(), edit);
}

} // namespace
