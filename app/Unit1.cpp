#include "Unit1.h"

#include "BusyCursor.h"
#include "FailureReasons.h"
#include "FileImage.h"
#include "ParseMoneyAmount.h"
#include "PlacesLine.h"

using namespace components;
using namespace moneypatch;

TForm1* Form1 = nullptr;

TForm1::TForm1() {
    SetCaption("Bramblecourt");
    SetClientSize(202, 107);

    OpenDialog1 = Own<TOpenDialog>();

    Image1 = Own<TImage>(this);
    Image1->SetBounds({40, 8, 129, 39});
    Image1->LoadPictureResource("LOGO");

    GroupBox1 = Own<TGroupBox>(this);
    GroupBox1->SetBounds({0, 56, 201, 49});
    GroupBox1->SetCaption("Enter your money in the game here!");

    Edit1 = Own<TEdit>(GroupBox1);
    Edit1->SetBounds({8, 19, 121, 21});

    Button3 = Own<TButton>(GroupBox1);
    Button3->SetBounds({136, 19, 57, 21});
    Button3->SetCaption("-> GO <-");
    Button3->OnClick = [this] { Button3Click(); };

    SetTabOrder({Edit1, Button3});

    UndoLastPatch1 = Own<TMenuItem>(this, "Undo the last patch");
    UndoLastPatch1->OnClick = [this] { UndoLastPatch1Click(); };
    UndoLastPatch1->SetEnabled(false);
    About1 = Own<TMenuItem>(this, "About");
    About1->OnClick = [this] { About1Click(); };
}

void TForm1::Button3Click() {
    const std::int32_t amount = ParseMoneyAmount(Edit1->Text());

    // A cancelled dialog is the user saying no: nothing is read, written or reported.
    if (!OpenDialog1->Execute())
        return;
    const std::string path = OpenDialog1->FileName;

    std::size_t replaced = 0;
    {
        TBusyCursor busy;
        TFileImage image;
        ExplainFailures(TFileStep::Load, path, {}, [&] { image.LoadFromFile(path); });
        // The pass PatchMoney makes, with the places kept for an undo, up to a bound.
        TUndoOffsets offsets;
        replaced =
            PatchMoneyNarrowedHandingOver(image.Bytes(), amount, {}, offsets.Taker()).ReplacedCount;
        ExplainFailures(TFileStep::Save, path, {}, [&] { image.SaveToFile(path); });
        Remember(RecordPatch(path, image, amount, std::move(offsets)));
    }

    if (replaced != 0)
        ShowMessage("Operation was a succes! Enjoy all the money given to you :-)",
                    PlacesLine(replaced, "replaced"));
    else
        ShowMessage("The amount of money you specified is NOT present in the file!");
}

void TForm1::UndoLastPatch1Click() {
    if (!LastPatch)
        return;
    std::size_t putBack = 0;
    {
        TBusyCursor busy;
        ExplainFailures(TFileStep::Save, LastPatch->Path, {},
                        [&] { putBack = UndoPatch(*LastPatch); });
        Remember(std::nullopt);
    }
    ShowMessage("The last patch was undone.", PlacesLine(putBack, "put back"));
}

void TForm1::About1Click() {
    ShowMessage("Bramblecourt money patcher " BRAMBLECOURT_VERSION,
                "Copyright (C) " BRAMBLECOURT_COPYRIGHT_YEAR
                " Bramblecourt money patcher contributors. Free software under the MIT "
                "License.");
}

void TForm1::Remember(std::optional<TPatchRecord> patch) {
    LastPatch = std::move(patch);
    UndoLastPatch1->SetEnabled(LastPatch.has_value());
}
