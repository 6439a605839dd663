// The real common dialog and message box, driven as a person would.
#include "TempFolder.h"
#include "WideText.h"
#include "Win32ModalReading.h"
#include "Win32ModalScript.h"
#include "Win32ModalWindows.h"
#include "Win32WindowFixture.h"

#include <gtest/gtest.h>

#include <commdlg.h>
#include <dlgs.h>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

using namespace components;
using namespace components::testing;
using namespace moneypatch::testing;

namespace {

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
    TWhenModalShows typeAndOpen([&](HWND box) {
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
    TWhenModalShows cancel([](HWND box) { PostMessageW(box, WM_COMMAND, IDCANCEL, 0); });
    EXPECT_EQ(windows->RunOpenDialog(dialog), std::nullopt);
    EXPECT_TRUE(cancel.Acted);
}

// The title given to the dialog, or the system's own when none is.
struct TTitleCase {
    const char* Name;
    std::string Title;
    // Nothing: the system's own, whatever its words.
    std::optional<std::wstring> Shown;
};

void PrintTo(const TTitleCase& title, std::ostream* out) {
    *out << title.Name;
}

class Win32OpenDialogTitle : public ::testing::TestWithParam<TTitleCase> {};

TEST_P(Win32OpenDialogTitle, TheTitleBarShowsIt) {
    TOpenDialog dialog;
    dialog.Title = GetParam().Title;
    auto windows = MakeNativeModalWindows();
    std::wstring title;
    TWhenModalShows read([&](HWND box) {
        title = WindowText(box);
        PostMessageW(box, WM_COMMAND, IDCANCEL, 0);
    });
    windows->RunOpenDialog(dialog);

    ASSERT_TRUE(read.Acted);
    if (GetParam().Shown)
        EXPECT_EQ(title, *GetParam().Shown);
    else
        EXPECT_FALSE(title.empty()) << "the system's own title";
}

const TTitleCase TitleCases[] = {
    {"Given", "Choose the save to patch", L"Choose the save to patch"},
    {"NotAscii", "Spielst\xc3\xa4nde w\xc3\xa4hlen", L"Spielst\u00e4nde w\u00e4hlen"},
    {"None", "", std::nullopt},
};

INSTANTIATE_TEST_SUITE_P(Titles, Win32OpenDialogTitle, ::testing::ValuesIn(TitleCases),
                         [](const auto& info) { return std::string(info.param.Name); });

// The real message box: the caption, text and detail given, one OK button, the icon asked
// for; it stands over the main window, which waits (disabled) until it is dismissed and is
// then the active window again, its keyboard back.
struct TIconCase {
    const char* Name;
    TMessageIcon Icon;
    // The system's icon shown; nothing: no icon.
    const wchar_t* SystemIcon;
};

void PrintTo(const TIconCase& icon, std::ostream* out) {
    *out << icon.Name;
}

class Win32MessageBox : public Win32Window, public ::testing::WithParamInterface<TIconCase> {};

TEST_P(Win32MessageBox, OneOkButtonTheIconAsAskedAndTheWindowWaitsUnderIt) {
    std::wstring caption;
    TShownBox shown;
    HWND owner = nullptr;
    bool mainEnabled = true;
    TWhenModalShows read([&](HWND box) {
        caption = WindowText(box);
        shown = ReadBox(box);
        owner = GetWindow(box, GW_OWNER);
        mainEnabled = IsWindowEnabled(Form1->Handle());
        PostMessageW(box, WM_COMMAND, IDOK, 0);
    });
    Application->SetModalWindows(MakeNativeModalWindows());
    Application->ModalWindows().ShowMessageBox("Bramblecourt", "Stream read error.",
                                               GetParam().Icon, "The disk was removed.");
    Pump();

    ASSERT_TRUE(read.Acted);
    EXPECT_EQ(caption, L"Bramblecourt");
    EXPECT_EQ(shown.Texts,
              std::vector<std::wstring>{L"Stream read error.\n\nThe disk was removed."});
    EXPECT_EQ(shown.Buttons, std::vector<std::wstring>{L"OK=" + std::to_wstring(IDOK)});
    const HICON expected =
        GetParam().SystemIcon ? LoadIconW(nullptr, GetParam().SystemIcon) : nullptr;
    EXPECT_EQ(shown.Icon, expected);
    EXPECT_EQ(owner, Form1->Handle()) << "the box stands over the main window";
    EXPECT_FALSE(mainEnabled) << "the program waits while the box is up";
    EXPECT_TRUE(IsWindowEnabled(Form1->Handle())) << "and goes on once it is closed";
    EXPECT_EQ(GetActiveWindow(), Form1->Handle()) << "the main window is active again";
    EXPECT_EQ(GetForegroundWindow(), Form1->Handle());
}

const TIconCase IconCases[] = {
    {"None", TMessageIcon::None, nullptr},
    {"Error", TMessageIcon::Error, IDI_ERROR},
    {"Warning", TMessageIcon::Warning, IDI_WARNING},
};

INSTANTIATE_TEST_SUITE_P(Icons, Win32MessageBox, ::testing::ValuesIn(IconCases),
                         [](const auto& info) { return std::string(info.param.Name); });

// With the main window hidden there is nothing to stand over: the box stands alone, where it
// can be seen, and still keeps the program waiting.
TEST_F(Win32Window, WithTheWindowHiddenTheMessageBoxStandsAlone) {
    ShowWindow(Form1->Handle(), SW_HIDE);
    HWND owner = Form1->Handle();
    bool mainEnabled = true;
    TWhenModalShows read([&](HWND box) {
        owner = GetWindow(box, GW_OWNER);
        mainEnabled = IsWindowEnabled(Form1->Handle());
        PostMessageW(box, WM_COMMAND, IDOK, 0);
    });
    Application->SetModalWindows(MakeNativeModalWindows());
    Application->ModalWindows().ShowMessageBox("Bramblecourt", "Stream read error.",
                                               TMessageIcon::Error);

    ASSERT_TRUE(read.Acted);
    EXPECT_EQ(owner, nullptr);
    EXPECT_FALSE(mainEnabled) << "the program waits while the box is up";
}

} // namespace
