// The main window and its one command, GO.
#pragma once

#include "Controls.h"
#include "Dialogs.h"
#include "Form.h"
#include "Menus.h"
#include "SaveSteps.h"
#include "UndoPatch.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

class TForm1 : public components::TForm {
public:
    TForm1();

    // The window's components; the form owns them.
    components::TOpenDialog* OpenDialog1;
    components::TImage* Image1;
    components::TGroupBox* GroupBox1;
    components::TEdit* Edit1;
    components::TButton* Button3;
    // Where the player picks an older copy of the save, to narrow the places down.
    components::TOpenDialog* OpenDialog2;
    // The window's own menu: GO narrowed by an older copy, the way back from the last GO,
    // and what the program is.
    components::TMenuItem* PatchWithOlderCopy1;
    components::TMenuItem* UndoLastPatch1;
    components::TMenuItem* About1;

    // GO: converts the entry, lets the user pick a save, replaces every copy of the amount
    // with 99999999, writes the save back and says whether the amount was there.
    void Button3Click();
    // GO with an older copy of the save: only where the copy held the amount it had then.
    void PatchWithOlderCopy1Click();
    // Puts back the bytes the last GO changed, unless the save was written again since.
    void UndoLastPatch1Click();
    void About1Click();

private:
    enum class TPlacesAnswer { ChangeAll, NarrowDown, ChangeNothing };
    // Asked when the amount stands in more places than money does.
    TPlacesAnswer AskAboutPlaces(const std::string& path, std::int32_t amount, std::size_t places);
    // The older copy and the amount it held, which must not be today's `amount`, or nothing
    // when the player cancelled.
    std::optional<TOlderCopy> AskForOlderCopy(std::int32_t amount);
    // The pass over the loaded save, its save, and the message that says how it went.
    // Puts back a save an earlier run's write left cut off, and says so, before GO reads it.
    void PutBackCutOffSave(const std::string& path);
    void PatchAndReport(const std::string& path, moneypatch::TFileImage& image, std::int32_t amount,
                        const std::optional<TOlderCopy>& older);

    // What the last GO that changed a save's bytes changed, held until another GO changes a
    // save, the undo is done, or the program ends.
    void Remember(std::optional<moneypatch::TPatchRecord> patch);
    std::optional<moneypatch::TPatchRecord> LastPatch;
};

// The main window, once created.
extern TForm1* Form1;
