// The window's own items in its system menu, on Win32.
#include "Win32Menus.h"
#include "Application.h"
#include "Form.h"
#include "WideText.h"
#include "Win32Toolkit.h"

#include <algorithm>
#include <vector>

namespace components {

namespace {

// The items, found by their command. Commands of the system menu keep their lowest four bits
// clear and stay below the system's own, from 0xF000 up.
std::vector<TMenuItem*> Items;
UINT NextCommand = 0x0010;

} // namespace

TMenuItem::TMenuItem(TForm* form, const std::string& caption) : Item(std::make_unique<TNative>()) {
    Item->Window = form->Handle();
    Item->Command = NextCommand;
    NextCommand += 0x0010;
    HMENU menu = GetSystemMenu(Item->Window, FALSE);
    // The program's own items stand apart from the system's.
    if (std::none_of(Items.begin(), Items.end(),
                     [&](TMenuItem* item) { return item->Item->Window == Item->Window; }))
        AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
    AppendMenuW(menu, MF_STRING, Item->Command, moneypatch::WideFromUtf8(caption).c_str());
    Items.push_back(this);
}

TMenuItem::~TMenuItem() {
    Items.erase(std::remove(Items.begin(), Items.end(), this), Items.end());
    if (!IsWindow(Item->Window))
        return;
    DeleteMenu(GetSystemMenu(Item->Window, FALSE), Item->Command, MF_BYCOMMAND);
    // With the last of them, the separator goes too: the system's own menu again.
    if (std::none_of(Items.begin(), Items.end(),
                     [&](TMenuItem* item) { return item->Item->Window == Item->Window; }))
        GetSystemMenu(Item->Window, TRUE);
}

void TMenuItem::SetEnabled(bool enabled) {
    IsEnabled = enabled;
    EnableMenuItem(GetSystemMenu(Item->Window, FALSE), Item->Command,
                   MF_BYCOMMAND | (enabled ? MF_ENABLED : MF_GRAYED));
}

std::string WindowMenuPlace() {
    return "the window's menu (Alt+Space)";
}

bool win32::OnMenuCommand(HWND window, WPARAM command) {
    for (TMenuItem* item : Items) {
        if (item->Native().Window == window && item->Native().Command == (command & 0xFFF0)) {
            if (item->Enabled())
                Application->HandleEvent(item->OnClick);
            return true;
        }
    }
    return false;
}

} // namespace components
