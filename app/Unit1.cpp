/*
 * Builds the main window and runs its menu and button commands. Both ways to patch, GO and GO with
 * an older copy, turn the entry into a number first, ask for the files, put back a cut-off save,
 * load the save into an image and end in PatchAndReport. That method hands the undo record to
 * Remember, which keeps LastPatch and the undo menu item in step, and the undo command uses the
 * record up. Failures leave the commands as exceptions, so the steps after them are skipped. Busy
 * cursors live in inner blocks that close before a box or question is shown.
 */
#include "Unit1.h"

#include "AmountHints.h"
#include "BusyCursor.h"
#include "Errors.h"
#include "ExplainFailures.h"
#include "FileImage.h"
#include "MoneyPlaces.h"
#include "ParseMoneyAmount.h"
#include "PatchFileImage.h"
#include "PlacesLine.h"
#include "RecoverCutOffSave.h"

using namespace components;
using namespace moneypatch;

TForm1* Form1 = nullptr;

namespace {

// GoCommandTest and QtDialogsTest compare this text letter for letter, so they must change with
// it.
const char* const SFound = "Operation was a succes! Enjoy all the money given to you :-)";
const char* const SNotPresent = "The amount of money you specified is NOT present in the file!";
const char* const SNoneSurvived = "The amount of money you specified is in the file, but at no "
                                  "place where the older copy held its old amount.";

// The entry's amount; one it cannot be says what was probably meant.
std::int32_t AmountOf(const std::string& text) {
    try {
        return ParseMoneyAmount(text);
    } catch (EConvertError& error) {
        // The error is caught by reference and rethrown with a bare throw, so the same object,
        // type and message travel on with the hint added.
        error.Reason = AmountHint(text);
        throw;
    }
}

// The last part of a path, as the player knows the file.
std::string FileNameOf(const std::string& path) {
#ifdef _WIN32
    const std::size_t slash = path.find_last_of("/\\");
#else
    // Only '/' separates here, since a backslash can be part of a file name outside Windows.
    const std::size_t slash = path.rfind('/');
#endif
    // "/saves/slot.sav" gives "slot.sav"; a path with no separator comes back whole.
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

} // namespace

TForm1::TForm1() {
    SetCaption("Bramblecourt");
    SetClientSize(202, 107);

    OpenDialog1 = Own<TOpenDialog>();
    OpenDialog2 = Own<TOpenDialog>();
    OpenDialog2->Title = "Pick a copy of the save from when the money was different";

    Image1 = Own<TImage>(this);
    Image1->SetBounds({40, 8, 129, 39});
    Image1->LoadPictureResource("LOGO");

    GroupBox1 = Own<TGroupBox>(this);
    GroupBox1->SetBounds({0, 56, 201, 49});
    GroupBox1->SetCaption("Enter your money in the game here!");

    Edit1 = Own<TEdit>(GroupBox1);
    // Bounds are left, top, width and height within the parent, so 19 here is 56 + 19 = 75 down
    // the window.
    Edit1->SetBounds({8, 19, 121, 21});

    Button3 = Own<TButton>(GroupBox1);
    Button3->SetBounds({136, 19, 57, 21});
    Button3->SetCaption("-> GO <-");
    Button3->OnClick = [this] { Button3Click(); };

    SetTabOrder({Edit1, Button3});

    PatchWithOlderCopy1 = Own<TMenuItem>(this, "Patch with an older copy\u2026");
    PatchWithOlderCopy1->OnClick = [this] { PatchWithOlderCopy1Click(); };
    UndoLastPatch1 = Own<TMenuItem>(this, "Undo the last patch");
    UndoLastPatch1->OnClick = [this] { UndoLastPatch1Click(); };
    // LastPatch starts out empty, so the item starts disabled; after this only Remember switches
    // it.
    UndoLastPatch1->SetEnabled(false);
    About1 = Own<TMenuItem>(this, "About");
    About1->OnClick = [this] { About1Click(); };
}

void TForm1::Button3Click() {
    // Converted before the dialog opens, so an entry that is no number ends the command with no
    // file chosen or touched.
    const std::int32_t amount = AmountOf(Edit1->Text());

    // A cancelled dialog is the user saying no: nothing is read, written or reported.
    if (!OpenDialog1->Execute())
        return;
    const std::string path = OpenDialog1->FileName;

    // Must come before LoadSave, or a half-written save would be loaded and patched. An exception
    // from it ends GO with nothing read.
    PutBackCutOffSave(path);
    TFileImage image;
    std::optional<std::size_t> tooMany;
    {
        TBusyCursor busy;
        LoadSave(image, path);
        tooMany = TooManyPlaces(TImageSource(image), amount);
    }
    // Far more places than money takes: nothing is written until the player says what to do.
    std::optional<TOlderCopy> older;
    if (tooMany) {
        switch (AskAboutPlaces(path, amount, *tooMany)) {
        case TPlacesAnswer::ChangeAll:
            break;
        case TPlacesAnswer::NarrowDown:
            // Empty means the player cancelled, and the save is then left unpatched.
            older = AskForOlderCopy(amount);
            if (!older)
                return;
            break;
        case TPlacesAnswer::ChangeNothing:
            return;
        }
    }
    PatchAndReport(path, image, amount, older);
}

void TForm1::PatchWithOlderCopy1Click() {
    const std::int32_t amount = AmountOf(Edit1->Text());
    if (!OpenDialog1->Execute())
        return;
    const std::string path = OpenDialog1->FileName;
    // Asked before the save is put back or loaded, so cancelling here leaves it untouched. The
    // question about too many places is not asked on this path, as the older copy already narrows
    // them.
    const std::optional<TOlderCopy> older = AskForOlderCopy(amount);
    if (!older)
        return;
    PutBackCutOffSave(path);
    TFileImage image;
    {
        TBusyCursor busy;
        LoadSave(image, path);
    }
    PatchAndReport(path, image, amount, older);
}

TForm1::TPlacesAnswer TForm1::AskAboutPlaces(const std::string& path, std::int32_t amount,
                                             std::size_t places) {
    TQuestion question;
    question.Text = std::to_string(amount) + " is in " + std::to_string(places) + " places of " +
                    FileNameOf(path) + ", where money is usually in one or two.";
    question.Detail = "The others may be counts or prices, and changing them can break the "
                      "save. A copy of the save from when the money was different narrows them "
                      "down to the money.";
    question.Answers = {"Change all " + std::to_string(places), "Narrow down\u2026",
                        "Change nothing"};
    // An index into Answers, here "Change nothing". The order of Answers, this index and the cases
    // below must change together.
    question.Default = 2;
    switch (AskQuestion(question)) {
    case 0:
        return TPlacesAnswer::ChangeAll;
    case 1:
        return TPlacesAnswer::NarrowDown;
    // Index 2 lands here, and so would an unexpected one, which then changes nothing.
    default:
        return TPlacesAnswer::ChangeNothing;
    }
}

// Gives nothing if either the file dialog or the amount box is cancelled; an amount that cannot be
// converted, or equals today's, throws instead.
std::optional<TOlderCopy> TForm1::AskForOlderCopy(std::int32_t amount) {
    if (!OpenDialog2->Execute())
        return std::nullopt;
    std::string typed;
    if (!InputQuery("The money the game showed when " + FileNameOf(OpenDialog2->FileName) +
                        " was saved:",
                    typed))
        return std::nullopt;
    // Read by the same rules as the main entry, so "$1F4" means 500 here too.
    const std::int32_t then = AmountOf(typed);
    // The places that held today's amount then too are the ones that did not change: the
    // counts and prices, not the money.
    if (then == amount)
        throw Exception(std::to_string(amount) + " is the money today, not in the older copy",
                        "the places where both hold it are the ones that did not change, not the "
                        "money; type the money the game showed when the copy was saved");
    return TOlderCopy{OpenDialog2->FileName, then};
}

void TForm1::PatchAndReport(const std::string& path, TFileImage& image, std::int32_t amount,
                            const std::optional<TOlderCopy>& older) {
    TSaveOutcome outcome;
    {
        TBusyCursor busy;
        // If this throws, Remember is not reached and the record of the earlier patch stays.
        outcome = PatchSave(path, image, amount, older);
        // A GO that changed nothing leaves the way back from the one before.
        if (outcome.Changed)
            Remember(std::move(outcome.Undo));
    }

    // Replaced counts places, Changed tells whether bytes differ: 99999999 replaced by itself is
    // reported as found though nothing changed.
    if (outcome.Replaced != 0) {
        std::string detail = PlacesLine(outcome.Replaced, "replaced");
        // LastPatch alone is not enough: it may still belong to an earlier GO when this one
        // changed nothing.
        if (outcome.Changed && LastPatch)
            detail += "\nUndo: " + WindowMenuPlace() + ".";
        ShowMessage(SFound, detail);
    } else if (older && outcome.AmountPresent) {
        ShowMessage(SNoneSurvived);
    } else {
        ShowMessage(SNotPresent, outcome.WhyNotPresent);
    }
}

void TForm1::UndoLastPatch1Click() {
    if (!LastPatch)
        return;
    std::size_t putBack = 0;
    {
        TBusyCursor busy;
        ExplainFailures(TFileStep::Save, LastPatch->Path, {},
                        [&] { putBack = UndoPatch(*LastPatch); });
        // Comes after the last use of LastPatch, which it empties. An exception above skips it,
        // leaving the record and the menu item in place.
        Remember(std::nullopt);
    }
    ShowMessage("The last patch was undone.", PlacesLine(putBack, "put back"));
}

void TForm1::PutBackCutOffSave(const std::string& path) {
    // Stays empty when there was nothing to put back, and then no message is shown. It outlives
    // the block so the message comes after the busy cursor is gone.
    std::optional<TRecoveryNote> note;
    {
        TBusyCursor busy;
        note = RecoverCutOffSave(path);
    }
    if (note)
        ShowMessage(note->Message, note->Reason);
}

void TForm1::About1Click() {
    // The macros are joined to the text around them as adjacent literals, so both must expand to
    // string literals.
    ShowMessage("Bramblecourt money patcher " BRAMBLECOURT_VERSION,
                "Copyright (C) " BRAMBLECOURT_COPYRIGHT_YEAR
                " Bramblecourt money patcher contributors. Free software under the MIT "
                "License.");
}

// Passing nullopt clears the record and disables the item. LastPatch is read afterwards rather
// than `patch`, which has been moved from.
void TForm1::Remember(std::optional<TPatchRecord> patch) {
    LastPatch = std::move(patch);
    UndoLastPatch1->SetEnabled(LastPatch.has_value());
}
