// The main window and its one command, GO.
#pragma once

#include "Controls.h"
#include "Dialogs.h"
#include "Form.h"
#include "Menus.h"
#include "UndoPatch.h"

#include <optional>

class TForm1 : public components::TForm {
public:
    TForm1();

    // The window's components; the form owns them.
    components::TOpenDialog* OpenDialog1;
    components::TImage* Image1;
    components::TGroupBox* GroupBox1;
    components::TEdit* Edit1;
    components::TButton* Button3;
    // The window's own menu: the way back from the last GO, and what the program is.
    components::TMenuItem* UndoLastPatch1;
    components::TMenuItem* About1;

    // GO: converts the entry, lets the user pick a save, replaces every copy of the amount
    // with 99999999, writes the save back and says whether the amount was there.
    void Button3Click();
    // Puts back the bytes the last GO changed, unless the save was written again since.
    void UndoLastPatch1Click();
    void About1Click();

private:
    // What the last GO changed, held until the next GO writes a save or the program ends.
    void Remember(std::optional<moneypatch::TPatchRecord> patch);
    std::optional<moneypatch::TPatchRecord> LastPatch;
};

// The main window, once created.
extern TForm1* Form1;
