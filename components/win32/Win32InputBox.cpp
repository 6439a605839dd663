// The input box on Win32: a dialog from a template built in memory, its prompt wrapped to as
// many lines as it needs.
#include "Win32InputBox.h"

#include "Win32Toolkit.h"

#include <vector>

namespace components::win32 {

namespace {

// The predefined window classes, as a dialog template names them.
enum class TControlClass : WORD { Button = 0x0080, Edit = 0x0081, Static = 0x0082 };

// Where a control stands, in dialog units: they follow the dialog's font, and so its scale.
struct TDialogUnits {
    short Left, Top, Width, Height;
};

// A dialog template in the layout DialogBoxIndirect reads: the dialog's header, its font,
// then one item per control, each starting on a DWORD boundary.
class TDialogTemplate {
public:
    TDialogTemplate(DWORD style, const std::wstring& caption, short width, short height,
                    WORD points, const std::wstring& face) {
        WriteDword(style | DS_SETFONT);
        WriteDword(0);      // extended style
        Words.push_back(0); // items, counted as they are added
        for (short unit : {short{0}, short{0}, width, height})
            Words.push_back(static_cast<WORD>(unit));
        Words.push_back(0); // no menu
        Words.push_back(0); // the dialog class
        WriteText(caption);
        Words.push_back(points);
        WriteText(face);
    }

    void Add(TControlClass kind, DWORD style, DWORD exStyle, TDialogUnits place, WORD id,
             const std::wstring& text) {
        if (Words.size() % 2 != 0)
            Words.push_back(0);
        WriteDword(WS_CHILD | WS_VISIBLE | style);
        WriteDword(exStyle);
        for (short unit : {place.Left, place.Top, place.Width, place.Height})
            Words.push_back(static_cast<WORD>(unit));
        Words.push_back(id);
        Words.push_back(0xFFFF); // a predefined class by number
        Words.push_back(static_cast<WORD>(kind));
        WriteText(text);
        Words.push_back(0); // no creation data
        ++Words[ItemCountAt];
    }

    const DLGTEMPLATE* Get() const { return reinterpret_cast<const DLGTEMPLATE*>(Words.data()); }

private:
    static constexpr std::size_t ItemCountAt = 4;

    void WriteDword(DWORD value) {
        Words.push_back(LOWORD(value));
        Words.push_back(HIWORD(value));
    }
    void WriteText(const std::wstring& text) {
        Words.insert(Words.end(), text.begin(), text.end());
        Words.push_back(0);
    }

    // new[] aligns the words for the DWORDs among them.
    std::vector<WORD> Words;
};

constexpr WORD PromptId = 100;
constexpr WORD EntryId = 101;

// The classic dialog font, 8 points: the system maps it to its own dialog face.
constexpr WORD FontPoints = 8;
constexpr wchar_t FontFace[] = L"MS Shell Dlg";

// The layout, in dialog units, spaced as Windows' own dialogs are: 7 to the edges, a label 3
// over its entry, buttons of 50 by 14 at 4 apart, 7 under the entry.
constexpr short Margin = 7;
constexpr short BoxWidth = 186;
constexpr short InnerWidth = BoxWidth - 2 * Margin;
constexpr short ButtonWidth = 50, ButtonHeight = 14, ButtonGap = 4;
constexpr TDialogUnits PromptPlace{Margin, Margin, InnerWidth, 8};
constexpr TDialogUnits EntryPlace{Margin, 18, InnerWidth, 14};
constexpr short ButtonsTop = 39;
constexpr TDialogUnits OkPlace{BoxWidth - Margin - 2 * ButtonWidth - ButtonGap, ButtonsTop,
                               ButtonWidth, ButtonHeight};
constexpr TDialogUnits CancelPlace{BoxWidth - Margin - ButtonWidth, ButtonsTop, ButtonWidth,
                                   ButtonHeight};
constexpr short BoxHeight = ButtonsTop + ButtonHeight + Margin;

TDialogTemplate InputBoxTemplate(const std::wstring& caption, const std::wstring& prompt,
                                 const std::wstring& text) {
    TDialogTemplate layout(DS_MODALFRAME | DS_CENTER | WS_POPUP | WS_CAPTION | WS_SYSMENU, caption,
                           BoxWidth, BoxHeight, FontPoints, FontFace);
    // The prompt is text, not a mnemonic: an "&" in it shows as it is.
    layout.Add(TControlClass::Static, SS_LEFT | SS_NOPREFIX, 0, PromptPlace, PromptId, prompt);
    layout.Add(TControlClass::Edit, ES_AUTOHSCROLL | WS_TABSTOP, WS_EX_CLIENTEDGE, EntryPlace,
               EntryId, text);
    layout.Add(TControlClass::Button, BS_DEFPUSHBUTTON | WS_TABSTOP | WS_GROUP, 0, OkPlace, IDOK,
               L"OK");
    layout.Add(TControlClass::Button, BS_PUSHBUTTON | WS_TABSTOP, 0, CancelPlace, IDCANCEL,
               L"Cancel");
    return layout;
}

std::wstring TextOf(HWND window) {
    std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
    text.resize(static_cast<std::size_t>(
        GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
    return text;
}

// A window's device context with the window's font chosen, for measuring its text.
class TFontContext {
public:
    explicit TFontContext(HWND window) : Window(window), Context(GetDC(window)) {
        if (auto font = reinterpret_cast<HFONT>(SendMessageW(window, WM_GETFONT, 0, 0)))
            Before = SelectObject(Context, font);
    }
    ~TFontContext() {
        if (Before)
            SelectObject(Context, Before);
        ReleaseDC(Window, Context);
    }
    TFontContext(const TFontContext&) = delete;
    TFontContext& operator=(const TFontContext&) = delete;

    HDC Get() const { return Context; }

private:
    HWND Window;
    HDC Context;
    HGDIOBJ Before = nullptr;
};

RECT PlaceInDialog(HWND control) {
    RECT place{};
    GetWindowRect(control, &place);
    MapWindowPoints(HWND_DESKTOP, GetParent(control), reinterpret_cast<POINT*>(&place), 2);
    return place;
}

// A prompt longer than its line wraps: the prompt grows to its lines, the controls under it
// move down, and the box grows, keeping its centre.
void FitPromptToText(HWND dialog) {
    HWND prompt = GetDlgItem(dialog, PromptId);
    const RECT place = PlaceInDialog(prompt);
    const std::wstring text = TextOf(prompt);
    RECT needed{0, 0, place.right - place.left, 0};
    DrawTextW(TFontContext(prompt).Get(), text.c_str(), static_cast<int>(text.size()), &needed,
              DT_CALCRECT | DT_WORDBREAK | DT_EXPANDTABS | DT_NOPREFIX);
    const int extra = needed.bottom - (place.bottom - place.top);
    if (extra <= 0)
        return;
    SetWindowPos(prompt, nullptr, 0, 0, place.right - place.left, needed.bottom,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    for (HWND child = GetWindow(dialog, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        if (child == prompt)
            continue;
        const RECT below = PlaceInDialog(child);
        SetWindowPos(child, nullptr, below.left, below.top + extra, 0, 0,
                     SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    RECT frame{};
    GetWindowRect(dialog, &frame);
    SetWindowPos(dialog, nullptr, frame.left, frame.top - extra / 2, frame.right - frame.left,
                 frame.bottom - frame.top + extra, SWP_NOZORDER | SWP_NOACTIVATE);
}

INT_PTR CALLBACK InputBoxProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_INITDIALOG:
        SetWindowLongPtrW(dialog, DWLP_USER, lParam);
        FitPromptToText(dialog);
        // The focus goes to the entry, its text selected, so that typing replaces it.
        return TRUE;
    case WM_COMMAND:
        // Enter gives the default button's IDOK; Escape and the close button give IDCANCEL.
        if (LOWORD(wParam) == IDOK) {
            auto* typed = reinterpret_cast<std::wstring*>(GetWindowLongPtrW(dialog, DWLP_USER));
            *typed = TextOf(GetDlgItem(dialog, EntryId));
            EndDialog(dialog, IDOK);
            return TRUE;
        }
        if (LOWORD(wParam) == IDCANCEL) {
            EndDialog(dialog, IDCANCEL);
            return TRUE;
        }
        return FALSE;
    default:
        return FALSE;
    }
}

} // namespace

std::optional<std::wstring> RunInputBox(HWND owner, const std::wstring& caption,
                                        const std::wstring& prompt, const std::wstring& text) {
    const TDialogTemplate layout = InputBoxTemplate(caption, prompt, text);
    std::wstring typed;
    if (DialogBoxIndirectParamW(Instance(), layout.Get(), owner, InputBoxProc,
                                reinterpret_cast<LPARAM>(&typed)) != IDOK)
        return std::nullopt;
    return typed;
}

} // namespace components::win32
