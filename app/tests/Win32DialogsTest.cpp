// The real common dialog and message box, driven as a person would.
#include "TempFolder.h"
#include "Win32ModalScript.h"
#include "Win32ModalWindows.h"
#include "Win32WindowFixture.h"
#include "windows/WideText.h"

#include <gtest/gtest.h>

#include <commdlg.h>
#include <dlgs.h>
#include <optional>
#include <string>
#include <vector>

using namespace components;
using namespace components::testing;
using namespace moneypatch::testing;

namespace {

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
