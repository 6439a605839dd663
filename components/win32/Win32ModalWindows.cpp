// The modal windows on Win32: the common open-file dialog, message boxes, the question as a
// task dialog and the input box, each owned by the main window while it is shown.
#include "Win32ModalWindows.h"

#include "Application.h"
#include "WideText.h"
#include "Win32InputBox.h"
#include "Win32Toolkit.h"

#include <commctrl.h>
#include <commdlg.h>
#include <vector>

namespace components {

namespace {

using moneypatch::WideFromUtf8;

// The detail stands apart, under a blank line, as a second paragraph.
std::wstring Paragraphs(const std::string& text, const std::string& detail) {
    return WideFromUtf8(detail.empty() ? text : text + "\n\n" + detail);
}

// The default answer's button is the box's Cancel, so that Escape and the close button press
// it: wine's task dialog cancels only through a button of that number. The others are
// numbered past the system's own commands (IDOK to IDCONTINUE).
constexpr int FirstAnswerId = 100;

int AnswerId(std::size_t answer, const TQuestion& question) {
    return answer == question.Default ? IDCANCEL : FirstAnswerId + static_cast<int>(answer);
}

// Cancelling, or any button but an answer's own, gives the default.
std::size_t AnswerOfButton(int button, const TQuestion& question) {
    const int answer = button - FirstAnswerId;
    if (answer < 0 || static_cast<std::size_t>(answer) >= question.Answers.size())
        return question.Default;
    return static_cast<std::size_t>(answer);
}

class TWin32ModalWindows : public TModalWindows {
public:
    std::optional<std::string> RunOpenDialog(const TOpenDialog& dialog) override {
        // Room for the longest path the wide calls take.
        std::vector<wchar_t> file(32768, L'\0');
        std::wstring current = WideFromUtf8(dialog.FileName);
        current.copy(file.data(), std::min(current.size(), file.size() - 1));
        const std::wstring title = WideFromUtf8(dialog.Title);

        OPENFILENAMEW settings{};
        settings.lStructSize = sizeof settings;
        settings.hwndOwner = win32::ModalOwner();
        settings.lpstrFile = file.data();
        settings.nMaxFile = static_cast<DWORD>(file.size());
        // No title of its own: the system's ("Open").
        settings.lpstrTitle = title.empty() ? nullptr : title.c_str();
        settings.Flags = win32::OpenDialogFlags();
        if (!GetOpenFileNameW(&settings))
            return std::nullopt;
        return moneypatch::Utf8FromWide(file.data());
    }

    void ShowMessageBox(const std::string& caption, const std::string& text, TMessageIcon icon,
                        const std::string& detail = {}) override {
        // Owned, the box gives the main window back its activation (and its keyboard) when it
        // is dismissed.
        HWND owner = win32::ModalOwner();
        MessageBoxW(owner, Paragraphs(text, detail).c_str(), WideFromUtf8(caption).c_str(),
                    win32::MessageBoxStyle(icon, owner != nullptr));
    }

    std::size_t AskQuestion(const std::string& caption, const TQuestion& question) override {
        const std::wstring title = WideFromUtf8(caption);
        const std::wstring content = Paragraphs(question.Text, question.Detail);
        std::vector<std::wstring> captions;
        std::vector<TASKDIALOG_BUTTON> buttons;
        captions.reserve(question.Answers.size());
        for (const std::string& answer : question.Answers)
            captions.push_back(WideFromUtf8(answer));
        for (std::size_t at = 0; at < captions.size(); ++at)
            buttons.push_back({AnswerId(at, question), captions[at].c_str()});

        TASKDIALOGCONFIG settings{};
        settings.cbSize = sizeof settings;
        settings.hwndParent = win32::ModalOwner();
        settings.hInstance = win32::Instance();
        // Escape and the close button cancel: the default answer.
        settings.dwFlags = TDF_ALLOW_DIALOG_CANCELLATION;
        settings.pszWindowTitle = title.c_str();
        settings.pszMainIcon = TD_WARNING_ICON;
        settings.pszContent = content.c_str();
        settings.cButtons = static_cast<UINT>(buttons.size());
        settings.pButtons = buttons.data();
        settings.nDefaultButton = IDCANCEL;
        int button = 0;
        if (FAILED(TaskDialogIndirect(&settings, &button, nullptr, nullptr)))
            return question.Default;
        return AnswerOfButton(button, question);
    }

    std::optional<std::string> RunInputBox(const std::string& caption, const std::string& prompt,
                                           const std::string& text) override {
        auto typed = win32::RunInputBox(win32::ModalOwner(), WideFromUtf8(caption),
                                        WideFromUtf8(prompt), WideFromUtf8(text));
        if (!typed)
            return std::nullopt;
        return moneypatch::Utf8FromWide(*typed);
    }
};

UINT IconStyle(TMessageIcon icon) {
    switch (icon) {
    case TMessageIcon::Error:
        return MB_ICONERROR;
    case TMessageIcon::Warning:
        return MB_ICONWARNING;
    case TMessageIcon::None:
        break;
    }
    return 0;
}

} // namespace

DWORD win32::OpenDialogFlags() {
    return OFN_EXPLORER | OFN_HIDEREADONLY | OFN_ENABLESIZING | OFN_NOCHANGEDIR;
}

UINT win32::MessageBoxStyle(TMessageIcon icon, bool owned) {
    return MB_OK | (owned ? MB_APPLMODAL : MB_TASKMODAL) | IconStyle(icon);
}

HWND win32::ModalOwner() {
    // A hidden window would take the box off the taskbar and out of sight.
    const TForm* main = Application->MainForm();
    return main && IsWindowVisible(main->Handle()) ? main->Handle() : nullptr;
}

std::unique_ptr<TModalWindows> MakeNativeModalWindows() {
    return std::make_unique<TWin32ModalWindows>();
}

} // namespace components
