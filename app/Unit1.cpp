#include "Unit1.h"

#include "FileImage.h"
#include "ParseMoneyAmount.h"
#include "PatchFileImage.h"

using namespace components;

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
}

void TForm1::Button3Click() {
    const std::int32_t amount = moneypatch::ParseMoneyAmount(Edit1->Text());

    // A cancelled dialog is the user saying no: nothing is read, written or reported.
    if (!OpenDialog1->Execute())
        return;
    const std::string path = OpenDialog1->FileName;

    moneypatch::TFileImage image;
    image.LoadFromFile(path);
    const bool found = moneypatch::PatchMoney(image, amount);
    image.SaveToFile(path);

    if (found)
        ShowMessage("Operation was a succes! Enjoy all the money given to you :-)");
    else
        ShowMessage("The amount of money you specified is NOT present in the file!");
}
