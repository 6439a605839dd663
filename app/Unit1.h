// The main window and its one command, GO.
#pragma once

#include "Controls.h"
#include "Dialogs.h"
#include "Form.h"

class TForm1 : public components::TForm {
public:
    TForm1();

    // The window's components; the form owns them.
    components::TOpenDialog* OpenDialog1;
    components::TImage* Image1;
    components::TGroupBox* GroupBox1;
    components::TEdit* Edit1;
    components::TButton* Button3;

    // GO: converts the entry, lets the user pick a save, replaces every copy of the amount
    // with 99999999, writes the save back and says whether the amount was there.
    void Button3Click();
};

// The main window, once created.
extern TForm1* Form1;
