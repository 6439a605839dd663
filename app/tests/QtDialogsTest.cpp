// Qt's modal windows as the command meets them: the message boxes, the open dialog's set-up,
// and the real dialog and message box driven as a person would.
#include "Errors.h"
#include "FormFixture.h"
#include "QtModalWindows.h"
#include "QtText.h"
#include "TempFolder.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

using namespace components;
using namespace components::testing;
using namespace moneypatch::testing;

namespace {

TEST(QtMessageBoxes, OutcomeHasNoIconAndErrorsHaveOne) {
    for (TMessageIcon icon : {TMessageIcon::None, TMessageIcon::Error}) {
        auto box = BuildMessageBox("Bramblecourt", "Stream read error.", icon);
        EXPECT_EQ(box->windowTitle(), "Bramblecourt");
        EXPECT_EQ(box->text(), "Stream read error.");
        EXPECT_EQ(box->icon(),
                  icon == TMessageIcon::Error ? QMessageBox::Critical : QMessageBox::NoIcon);
        ASSERT_EQ(box->buttons().size(), 1);
        EXPECT_EQ(box->buttons().front()->text(), "OK");
        EXPECT_EQ(box->parentWidget(), nullptr) << "centred on the screen, not on a window";
    }
}

TEST(QtMessageBoxes, ErrorDisplayAddsTheFullStopWhereItBelongs) {
    auto scripted = std::make_unique<TScriptedModalWindows>();
    TScriptedModalWindows* windows = scripted.get();
    Application->SetModalWindows(std::move(scripted));
    Application->HandleEvent([] { throw std::runtime_error("Cannot open file /x/y"); });
    Application->HandleEvent([] { throw std::runtime_error("Already ends in a dot."); });
    ASSERT_EQ(windows->Messages.size(), 2u);
    EXPECT_EQ(windows->Messages[0],
              (TShownMessage{Application->Title(), "Cannot open file /x/y.", TMessageIcon::Error}));
    EXPECT_EQ(windows->Messages[1].Text, "Already ends in a dot.");
}

TEST(QtOpenDialog, IsSetUpForAnyFileNamePrefilled) {
    TempFolder folder;
    std::filesystem::create_directory(folder.Path() / "some folder");
    const std::string earlier = folder.File("some folder/slot.sav"); // need not exist

    QFileDialog dialog;
    ConfigureOpenDialog(dialog, earlier);
    EXPECT_EQ(dialog.fileMode(), QFileDialog::AnyFile);
    EXPECT_EQ(dialog.acceptMode(), QFileDialog::AcceptOpen);
    EXPECT_TRUE(dialog.isSizeGripEnabled());
    EXPECT_TRUE(dialog.defaultSuffix().isEmpty());
    EXPECT_TRUE(dialog.nameFilters().isEmpty() ||
                dialog.nameFilters() == QStringList{"All Files (*)"});
    // Opens on the earlier file: its folder shown, its name filled in and chosen as it stands.
    EXPECT_EQ(dialog.directory().absolutePath().toStdString(), folder.File("some folder"));
    EXPECT_EQ(dialog.selectedFiles().join('|').toStdString(), earlier);
    auto* name = dialog.findChild<QLineEdit*>("fileNameEdit");
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name->text().toStdString(), "slot.sav");

    QFileDialog first;
    ConfigureOpenDialog(first, "");
    EXPECT_TRUE(first.findChild<QLineEdit*>("fileNameEdit")->text().isEmpty())
        << "nothing to fill in before a file was first chosen";
}

// A name that is not valid UTF-8, chosen in the desktop's dialog, reaches Qt with U+FFFD for
// each byte it cannot read; the file opened is the one chosen all the same.
TEST(QtOpenDialog, NamesThatAreNotUtf8AreOpenedAsTheyAre) {
    TempFolder folder;
    const std::string inner = folder.File("saves \xFE");
    std::filesystem::create_directory(inner);
    const std::string save = inner + "/slot \xFF.sav";
    WriteBytes(save, {1});
    EXPECT_EQ(SystemPathOf(QString::fromUtf8(save.c_str())), save);
    EXPECT_EQ(SystemPathOf(QString::fromUtf8(folder.File("plain.sav").c_str())),
              folder.File("plain.sav"));

    // Names Qt reads alike, one of them with U+FFFD in its own right: none is taken for another.
    WriteBytes(inner + "/slot \xEF\xBF\xBD.sav", {2});
    try {
        SystemPathOf(QString::fromUtf8(save.c_str()));
        ADD_FAILURE() << "a name was taken for another";
    } catch (const moneypatch::EFOpenError& error) {
        EXPECT_EQ(error.Message, "Cannot open file " + ToUtf8(QString::fromUtf8(save.c_str())));
        EXPECT_NE(error.Reason.find("reads the same"), std::string::npos) << error.Reason;
    }
}

// Waits, within the event loop, for a modal window of type T and hands it to `act`.
template <typename T> void WhenModal(std::function<void(T*)> act) {
    auto* timer = new QTimer(qApp);
    QObject::connect(timer, &QTimer::timeout, [timer, act] {
        if (auto* window = qobject_cast<T*>(QApplication::activeModalWidget())) {
            timer->stop();
            timer->deleteLater();
            act(window);
        }
    });
    timer->start(20);
}

// Drives Qt's own file dialog and message box for real, as a person would with the keyboard.
TEST(QtRealDialogs, GoRunThroughTheRealDialogAndMessageBox) {
    QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
    TempFolder folder;
    const std::string path = folder.File("real slot.sav");
    WriteBytes(path, {0xF4, 0x01, 0, 0});

    Application->DestroyForms();
    Application->CreateForm(Form1);
    Application->SetModalWindows(MakeNativeModalWindows());
    Form1->Show();
    Form1->Edit1->SetText("500");
    Form1->OpenDialog1->FileName = folder.File("earlier.sav");

    QString shownText, shownTitle;
    WhenModal<QFileDialog>([&](QFileDialog* dialog) {
        auto* name = dialog->findChild<QLineEdit*>("fileNameEdit");
        auto* buttons = dialog->findChild<QDialogButtonBox*>("buttonBox");
        ASSERT_TRUE(name && buttons);
        // The completer's pop-up would take keys meant for the field on a slow machine.
        name->setCompleter(nullptr);
        // Opened on the earlier file's folder and name; the person types another name there.
        EXPECT_EQ(name->text(), "earlier.sav");
        name->selectAll();
        QTest::keyClicks(name, "real slot.sav");
        WhenModal<QMessageBox>([&](QMessageBox* box) {
            shownText = box->text();
            shownTitle = box->windowTitle();
            QTest::mouseClick(box->button(QMessageBox::Ok), Qt::LeftButton);
        });
        QTest::mouseClick(buttons->button(QDialogButtonBox::Open), Qt::LeftButton);
    });
    // Should anything go wrong, close whatever is still open rather than hang.
    QTimer watchdog;
    QObject::connect(&watchdog, &QTimer::timeout, [] {
        if (auto* stuck = qobject_cast<QDialog*>(QApplication::activeModalWidget()))
            stuck->reject();
    });
    watchdog.start(20000);
    static_cast<QPushButton*>(Form1->Button3->Handle())->click();

    EXPECT_EQ(shownText, "Operation was a succes! Enjoy all the money given to you :-)");
    EXPECT_EQ(shownTitle.toStdString(), Application->Title());
    EXPECT_EQ(ReadBytes(path), (Bytes{0xFF, 0xE0, 0xF5, 0x05}));
    EXPECT_EQ(Form1->OpenDialog1->FileName, path);
    Application->DestroyForms();
}

} // namespace
