// The real question box, a task dialog, asked and answered as a person would.
#include "Win32ModalReading.h"
#include "Win32ModalScript.h"
#include "Win32WindowFixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

using namespace components;
using namespace components::testing;

namespace {

// The default is neither the first answer nor the last, so that neither end passes for it.
TQuestion ChangedSave() {
    return {"The save has changed since it was loaded.",
            "Another program wrote it at 12:04.",
            {"Overwrite", "Keep theirs", "Save a copy"},
            1};
}

class Win32QuestionBox : public Win32Window {
protected:
    // Asks the question in the real box, with `act` run on it once it shows.
    std::size_t Ask(const TQuestion& question, std::function<void(HWND)> act) {
        TWhenModalShows answer(std::move(act));
        Application->SetModalWindows(MakeNativeModalWindows());
        const std::size_t chosen =
            Application->ModalWindows().AskQuestion("Bramblecourt", question);
        Pump();
        EXPECT_TRUE(answer.Acted) << "the box was shown";
        EXPECT_FALSE(answer.LeftOpen) << "the box stayed open";
        return chosen;
    }
};

// A warning, the question's text with its detail as a second paragraph, its answers as the
// buttons in their order, the default one focused; over the main window, which waits and is
// the active window again once the question is answered.
TEST_F(Win32QuestionBox, ShowsTheQuestionWithAButtonPerAnswerTheDefaultFocused) {
    std::wstring caption, focused;
    TShownBox shown;
    HWND owner = nullptr;
    bool mainEnabled = true, closable = false;
    Ask(ChangedSave(), [&](HWND box) {
        caption = WindowText(box);
        shown = ReadBox(box);
        focused = WindowText(GetFocus());
        owner = GetWindow(box, GW_OWNER);
        mainEnabled = IsWindowEnabled(Form1->Handle());
        closable = HasCloseCommand(box);
        PostClose(box);
    });

    EXPECT_EQ(caption, L"Bramblecourt");
    EXPECT_EQ(shown.Texts, std::vector<std::wstring>{L"The save has changed since it was "
                                                     L"loaded.\n\nAnother program wrote it at "
                                                     L"12:04."});
    EXPECT_EQ(shown.ButtonCaptions,
              (std::vector<std::wstring>{L"Overwrite", L"Keep theirs", L"Save a copy"}));
    EXPECT_EQ(focused, L"Keep theirs") << "the default answer has the focus";
    EXPECT_EQ(shown.Icon, LoadIconW(nullptr, IDI_WARNING));
    EXPECT_TRUE(closable) << "the title bar's close button";
    EXPECT_EQ(owner, Form1->Handle()) << "the box stands over the main window";
    EXPECT_FALSE(mainEnabled) << "the program waits while the box is up";
    EXPECT_TRUE(IsWindowEnabled(Form1->Handle()));
    EXPECT_EQ(GetActiveWindow(), Form1->Handle()) << "the main window is active again";
}

// Each way out of the box, and the answer it gives.
struct TAnswerCase {
    const char* Name;
    void (*Act)(HWND box);
    std::size_t Answer;
};

void PrintTo(const TAnswerCase& answer, std::ostream* out) {
    *out << answer.Name;
}

void Click(HWND box, const wchar_t* caption) {
    SendMessageW(ButtonCaptioned(box, caption), BM_CLICK, 0, 0);
}

class Win32QuestionAnswer : public Win32QuestionBox,
                            public ::testing::WithParamInterface<TAnswerCase> {};

TEST_P(Win32QuestionAnswer, GivesTheAnswerChosen) {
    EXPECT_EQ(Ask(ChangedSave(), GetParam().Act), GetParam().Answer);
}

const TAnswerCase AnswerCases[] = {
    {"FirstButton", [](HWND box) { Click(box, L"Overwrite"); }, 0},
    {"DefaultButton", [](HWND box) { Click(box, L"Keep theirs"); }, 1},
    {"LastButton", [](HWND box) { Click(box, L"Save a copy"); }, 2},
    {"EnterOnTheDefault", [](HWND) { PostKey(VK_RETURN); }, 1},
    {"Escape", [](HWND) { PostKey(VK_ESCAPE); }, 1},
    {"CloseButton", [](HWND box) { PostClose(box); }, 1},
};

INSTANTIATE_TEST_SUITE_P(WaysOut, Win32QuestionAnswer, ::testing::ValuesIn(AnswerCases),
                         [](const auto& info) { return std::string(info.param.Name); });

} // namespace
