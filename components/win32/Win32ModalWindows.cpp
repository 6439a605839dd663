#include "Win32ModalWindows.h"

#include "Application.h"
#include "windows/WideText.h"

#include <commdlg.h>
#include <vector>

namespace components {

namespace {

class Win32ModalWindows : public TModalWindows {
public:
    std::optional<std::string> RunOpenDialog(const TOpenDialog& dialog) override {
        // Room for the longest path the wide calls take.
        std::vector<wchar_t> file(32768, L'\0');
        std::wstring current = moneypatch::WideFromUtf8(dialog.FileName);
        current.copy(file.data(), std::min(current.size(), file.size() - 1));

        OPENFILENAMEW settings{};
        settings.lStructSize = sizeof settings;
        settings.hwndOwner = Application->MainForm() ? Application->MainForm()->Handle() : nullptr;
        settings.lpstrFile = file.data();
        settings.nMaxFile = static_cast<DWORD>(file.size());
        settings.Flags = win32::OpenDialogFlags();
        if (!GetOpenFileNameW(&settings))
            return std::nullopt;
        return moneypatch::Utf8FromWide(file.data());
    }

    void ShowMessageBox(const std::string& caption, const std::string& text, TMessageIcon icon,
                        const std::string& detail = {}) override {
        // No owner: the box is centred on the screen. The detail stands apart, under a blank
        // line, as a second paragraph.
        const std::string shown = detail.empty() ? text : text + "\n\n" + detail;
        MessageBoxW(nullptr, moneypatch::WideFromUtf8(shown).c_str(),
                    moneypatch::WideFromUtf8(caption).c_str(), win32::MessageBoxStyle(icon));
    }
};

} // namespace

DWORD win32::OpenDialogFlags() {
    return OFN_EXPLORER | OFN_HIDEREADONLY | OFN_ENABLESIZING | OFN_NOCHANGEDIR;
}

UINT win32::MessageBoxStyle(TMessageIcon icon) {
    return MB_OK | MB_TASKMODAL | (icon == TMessageIcon::Error ? MB_ICONERROR : 0);
}

std::unique_ptr<TModalWindows> MakeNativeModalWindows() {
    return std::make_unique<Win32ModalWindows>();
}

} // namespace components
