// The real input box, filled in and left as a person would.
#include "WideText.h"
#include "Win32ModalReading.h"
#include "Win32ModalScript.h"
#include "Win32WindowFixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

using namespace components;
using namespace components::testing;

namespace {

// UTF-8, as the program holds its text; "Silber ä" and "Gold ü".
const std::string Initial = "Silber \xc3\xa4";
const std::string Typed = "Gold \xc3\xbc";
const std::wstring TypedWide = L"Gold \u00fc";

// A label's device context in the label's font.
class TLabelContext {
public:
    explicit TLabelContext(HWND label)
        : Label(label), Context(GetDC(label)),
          Before(SelectObject(Context,
                              reinterpret_cast<HGDIOBJ>(SendMessageW(label, WM_GETFONT, 0, 0)))) {}
    ~TLabelContext() {
        SelectObject(Context, Before);
        ReleaseDC(Label, Context);
    }
    TLabelContext(const TLabelContext&) = delete;
    TLabelContext& operator=(const TLabelContext&) = delete;
    HDC Get() const { return Context; }

private:
    HWND Label;
    HDC Context;
    HGDIOBJ Before;
};

class Win32InputBox : public Win32Window {
protected:
    // Runs the real box, with `act` run on it once it shows.
    std::optional<std::string> Run(const std::string& prompt, std::function<void(HWND)> act) {
        TWhenModalShows answer(std::move(act));
        Application->SetModalWindows(MakeNativeModalWindows());
        auto typed = Application->ModalWindows().RunInputBox("Bramblecourt", prompt, Initial);
        Pump();
        EXPECT_TRUE(answer.Acted) << "the box was shown";
        EXPECT_FALSE(answer.LeftOpen) << "the box stayed open";
        return typed;
    }
};

// The caption, the prompt over the entry, the entry holding the text given, focused and
// selected so that typing replaces it; OK the default; over the main window, which waits and
// is the active window again once the box is closed.
TEST_F(Win32InputBox, ShowsThePromptOverTheEntryWithTheTextSelected) {
    std::wstring caption;
    TShownBox shown;
    bool entryFocused = false, mainEnabled = true;
    DWORD selectionStart = 1, selectionEnd = 0;
    LRESULT defaultButton = 0;
    HWND owner = nullptr;
    Run("Amount & name:", [&](HWND box) {
        caption = WindowText(box);
        shown = ReadBox(box);
        HWND entry = ChildOfClass(box, L"Edit");
        entryFocused = entry && GetFocus() == entry;
        SendMessageW(entry, EM_GETSEL, reinterpret_cast<WPARAM>(&selectionStart),
                     reinterpret_cast<LPARAM>(&selectionEnd));
        defaultButton = SendMessageW(box, DM_GETDEFID, 0, 0);
        owner = GetWindow(box, GW_OWNER);
        mainEnabled = IsWindowEnabled(Form1->Handle());
        PostClose(box);
    });

    EXPECT_EQ(caption, L"Bramblecourt");
    EXPECT_EQ(shown.Texts, (std::vector<std::wstring>{L"Amount & name:", L"Silber \u00e4"}));
    EXPECT_EQ(shown.Buttons, (std::vector<std::wstring>{L"OK=" + std::to_wstring(IDOK),
                                                        L"Cancel=" + std::to_wstring(IDCANCEL)}));
    EXPECT_TRUE(entryFocused);
    EXPECT_EQ(selectionStart, 0u);
    EXPECT_EQ(selectionEnd, 8u) << "the whole text selected";
    EXPECT_EQ(LOWORD(defaultButton), IDOK);
    EXPECT_EQ(HIWORD(defaultButton), DC_HASDEFID);
    EXPECT_EQ(owner, Form1->Handle()) << "the box stands over the main window";
    EXPECT_FALSE(mainEnabled) << "the program waits while the box is up";
    EXPECT_TRUE(IsWindowEnabled(Form1->Handle()));
    EXPECT_EQ(GetActiveWindow(), Form1->Handle()) << "the main window is active again";
}

// A prompt too long for one line wraps, whole, and the entry and buttons stand under it,
// inside the box.
TEST_F(Win32InputBox, ALongPromptWrapsWholeAboveTheEntry) {
    const std::wstring prompt =
        L"Type the amount of gold the game shows for this save, exactly as it stands on the "
        L"screen, without any spaces, dots or commas between the digits:";
    RECT promptPlace{}, entryPlace{}, okPlace{}, client{};
    int needed = 0, lineHeight = 0;
    Run(moneypatch::Utf8FromWide(prompt), [&](HWND box) {
        const auto place = [box](HWND control) {
            RECT r{};
            GetWindowRect(control, &r);
            MapWindowPoints(HWND_DESKTOP, box, reinterpret_cast<POINT*>(&r), 2);
            return r;
        };
        HWND label = ChildOfClass(box, L"Static");
        promptPlace = place(label);
        entryPlace = place(ChildOfClass(box, L"Edit"));
        okPlace = place(ButtonCaptioned(box, L"OK"));
        GetClientRect(box, &client);
        // The lines the label draws its text in, at its width, in its font.
        const TLabelContext context(label);
        RECT text{0, 0, promptPlace.right - promptPlace.left, 0};
        needed = DrawTextW(context.Get(), prompt.c_str(), -1, &text,
                           DT_CALCRECT | DT_WORDBREAK | DT_EXPANDTABS | DT_NOPREFIX);
        TEXTMETRICW metrics{};
        GetTextMetricsW(context.Get(), &metrics);
        lineHeight = metrics.tmHeight;
        PostClose(box);
    });

    EXPECT_GE(needed, 2 * lineHeight) << "the prompt takes more than one line";
    EXPECT_GE(promptPlace.bottom - promptPlace.top, needed) << "every line of it shows";
    EXPECT_LE(promptPlace.bottom, entryPlace.top);
    EXPECT_LE(entryPlace.bottom, okPlace.top);
    EXPECT_LE(okPlace.bottom, client.bottom) << "the buttons inside the box";
}

// Each way out of the box, and what it gives.
struct TWayOutCase {
    const char* Name;
    void (*Act)(HWND box);
    std::optional<std::string> Result;
};

void PrintTo(const TWayOutCase& way, std::ostream* out) {
    *out << way.Name;
}

// Posted, so that it comes after what was typed.
void Click(HWND box, const wchar_t* caption) {
    PostMessageW(ButtonCaptioned(box, caption), BM_CLICK, 0, 0);
}

class Win32InputBoxWayOut : public Win32InputBox,
                            public ::testing::WithParamInterface<TWayOutCase> {};

TEST_P(Win32InputBoxWayOut, GivesTheTextOnOkAndNothingOtherwise) {
    EXPECT_EQ(Run("Amount:", GetParam().Act), GetParam().Result);
}

const TWayOutCase WayOutCases[] = {
    {"OkAsGiven", [](HWND box) { Click(box, L"OK"); }, Initial},
    {"OkAfterTyping",
     [](HWND box) {
         PostTyping(TypedWide);
         Click(box, L"OK");
     },
     Typed},
    {"EnterAfterTyping",
     [](HWND) {
         PostTyping(TypedWide);
         PostKey(VK_RETURN);
     },
     Typed},
    {"CancelAfterTyping",
     [](HWND box) {
         PostTyping(TypedWide);
         Click(box, L"Cancel");
     },
     std::nullopt},
    {"EscapeAfterTyping",
     [](HWND) {
         PostTyping(TypedWide);
         PostKey(VK_ESCAPE);
     },
     std::nullopt},
    {"CloseButton", [](HWND box) { PostClose(box); }, std::nullopt},
};

INSTANTIATE_TEST_SUITE_P(WaysOut, Win32InputBoxWayOut, ::testing::ValuesIn(WayOutCases),
                         [](const auto& info) { return std::string(info.param.Name); });

} // namespace
