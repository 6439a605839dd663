// The window as Qt shows it: layout, pictures, fonts, focus and keys, and the end of the
// event loop when it closes.
#include "BusyCursor.h"
#include "Click.h"
#include "FormFixture.h"
#include "QtPictures.h"
#include "TempFolder.h"

#include <algorithm>

#include <QApplication>
#include <QContextMenuEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

// A picture in a failure message: its size, not its bytes.
void PrintTo(const QImage& image, std::ostream* os) {
    *os << image.width() << "x" << image.height() << " at ratio " << image.devicePixelRatio();
}

using namespace components;
using namespace components::testing;

namespace {

class QtWindow : public FormFixture {
protected:
    void SetUp() override {
        FormFixture::SetUp();
        Form1->Show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(Window()));
    }
    static QWidget* Window() { return Form1->Handle(); }
    static QWidget* Widget(TControl* control) { return control->Handle(); }
};

TEST_F(QtWindow, LayoutMatchesTheFormsTable) {
    for (const TLayoutRow& row : ExpectedLayout()) {
        const TBounds& b = row.Bounds;
        EXPECT_EQ(Widget(row.Control)->geometry(), QRect(b.Left, b.Top, b.Width, b.Height))
            << row.Name;
        EXPECT_EQ(Widget(row.Control)->parentWidget(), Widget(row.Parent)) << row.Name;
        EXPECT_TRUE(Widget(row.Control)->isVisible()) << row.Name;
    }
    EXPECT_EQ(Window()->size(), QSize(202, 107)) << "the client area; the frame comes on top";
    EXPECT_EQ(Window()->windowTitle(), "Bramblecourt");
    EXPECT_EQ(static_cast<QGroupBox*>(Widget(Form1->GroupBox1))->title(),
              "Enter your money in the game here!");
    EXPECT_EQ(static_cast<QPushButton*>(Widget(Form1->Button3))->text(), "-> GO <-");
    EXPECT_EQ(static_cast<QLineEdit*>(Widget(Form1->Edit1))->text(), "");
    EXPECT_EQ(Form1->OpenDialog1->FileName, "");
}

TEST_F(QtWindow, LogoIsTheStoredPictureAtItsOwnSize) {
    const QPixmap logo = static_cast<QLabel*>(Widget(Form1->Image1))->pixmap();
    ASSERT_FALSE(logo.isNull());
    EXPECT_EQ(logo.size(), QSize(129, 39));
    EXPECT_EQ(logo.devicePixelRatio(), 1.0);
    EXPECT_EQ(logo.toImage().convertToFormat(QImage::Format_RGB32),
              QImage(":/LOGO").convertToFormat(QImage::Format_RGB32))
        << "the stored picture itself, not a resampled copy";
    EXPECT_FALSE(QApplication::windowIcon().isNull());
    EXPECT_EQ(QApplication::windowIcon().availableSizes().value(0), QSize(32, 32));
}

QImage Rgb(const QPixmap& pixmap) {
    return pixmap.toImage().convertToFormat(QImage::Format_RGB32);
}
QImage Rgb(const QString& resource) {
    return QImage(resource).convertToFormat(QImage::Format_RGB32);
}

TEST(QtPictures, EachScreenGetsTheSharpestCopyAtTheSameLayoutSize) {
    struct TCase {
        qreal Ratio;
        QSize Pixels;
        const char* ExactCopyOf; // the stored copy shown pixel for pixel, or resampled
    };
    const TCase cases[] = {
        {1.0, {129, 39}, ":/LOGO"},    {1.25, {161, 49}, nullptr}, {1.5, {194, 59}, nullptr},
        {2.0, {258, 78}, ":/LOGO@2x"}, {3.0, {387, 117}, nullptr},
    };
    ASSERT_EQ(QImage(":/LOGO@2x").size(), QSize(258, 78));
    for (const TCase& c : cases) {
        const QPixmap logo = LoadPicture("LOGO", c.Ratio);
        ASSERT_FALSE(logo.isNull()) << c.Ratio;
        EXPECT_EQ(logo.size(), c.Pixels) << c.Ratio;
        EXPECT_EQ(logo.devicePixelRatio(), c.Ratio) << c.Ratio;
        EXPECT_EQ(logo.deviceIndependentSize().toSize(), QSize(129, 39)) << c.Ratio;
        if (c.ExactCopyOf) {
            EXPECT_EQ(Rgb(logo), Rgb(c.ExactCopyOf)) << c.Ratio;
        }
    }
    // Above 100 % the picture comes from the finer drawing, even where it is resampled: its
    // text is as crisp as the finer copy's, not the plain copy's pixels blown up.
    const QImage fromFine = Rgb(LoadPicture("LOGO", 3.0));
    const QImage fromFineByHand =
        Rgb(":/LOGO@2x").scaled(387, 117, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    EXPECT_EQ(fromFine, fromFineByHand);
    EXPECT_TRUE(LoadPicture("NO-SUCH-PICTURE", 2.0).isNull());
}

// The whole window on a screen at 200 %: run once more in a process of its own, since Qt
// reads its scale factor when the application starts.
TEST(QtWindowAt200Percent, LogoIsSharpAndTheLayoutUnchanged) {
    if (QApplication::primaryScreen()->devicePixelRatio() != 2.0) {
        QProcess run;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("QT_SCALE_FACTOR", "2");
        run.setProcessEnvironment(environment);
        run.setProcessChannelMode(QProcess::MergedChannels);
        run.start(QCoreApplication::applicationFilePath(),
                  {"--gtest_filter=QtWindowAt200Percent.LogoIsSharpAndTheLayoutUnchanged"});
        ASSERT_TRUE(run.waitForFinished(50000));
        const QString output = QString::fromUtf8(run.readAll());
        EXPECT_EQ(run.exitCode(), 0) << output.toStdString();
        EXPECT_TRUE(output.contains("[  PASSED  ] 1 test.")) << output.toStdString();
        return;
    }
    Application->DestroyForms();
    Application->CreateForm(Form1);
    Form1->Show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Form1->Handle()));
    ASSERT_EQ(Form1->Handle()->devicePixelRatioF(), 2.0);

    const QPixmap logo = static_cast<QLabel*>(Form1->Image1->Handle())->pixmap();
    EXPECT_EQ(logo.devicePixelRatio(), 2.0);
    EXPECT_EQ(logo.size(), QSize(258, 78)) << "device pixels";
    EXPECT_EQ(Rgb(logo), Rgb(":/LOGO@2x"));
    for (const TLayoutRow& row : ExpectedLayout()) {
        const TBounds& b = row.Bounds;
        EXPECT_EQ(row.Control->Handle()->geometry(), QRect(b.Left, b.Top, b.Width, b.Height))
            << row.Name << ", in layout pixels";
    }
    EXPECT_EQ(Form1->Handle()->size(), QSize(202, 107));
    Application->DestroyForms();
}

TEST_F(QtWindow, CaptionsFitTheirControls) {
    const QFont font = Window()->font();
    EXPECT_EQ(font.pixelSize(), 11);
    const QFontMetrics metrics(font);
    // Room the group box leaves around its title, and the button around its caption.
    EXPECT_LE(metrics.horizontalAdvance("Enter your money in the game here!") + 2 * 8, 201)
        << font.family().toStdString();
    EXPECT_LE(metrics.horizontalAdvance("-> GO <-") + 2 * 6, 57);
    EXPECT_LE(metrics.height(), 21 - 2 * 3);
    EXPECT_EQ(Widget(Form1->Button3)->font(), font) << "children use the form's font";
}

// The caption as drawn: its text in the box's top rows, and the frame's left line, whose
// first row is where the frame's top runs.
TEST_F(QtWindow, GroupBoxCaptionSitsInsideItsFrameLineAsOnWindows) {
    QWidget* box = Widget(Form1->GroupBox1);
    const QImage image = box->grab().toImage().convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(image.size(), box->size());
    const QRgb background = box->palette().color(QPalette::Window).rgb();
    int textTop = image.height(), textBottom = -1, textLeft = image.width();
    for (int y = 0; y < 19; ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (qGray(image.pixel(x, y)) < 100) { // the caption's ink, darker than any frame
                textTop = std::min(textTop, y);
                textBottom = std::max(textBottom, y);
                textLeft = std::min(textLeft, x);
            }
        }
    }
    int frameTop = -1;
    for (int y = 0; y < image.height() && frameTop < 0; ++y) {
        if (image.pixel(0, y) != background || image.pixel(1, y) != background)
            frameTop = y;
    }
    ASSERT_LE(textTop, textBottom) << "no caption drawn";
    // The frame's top line runs through the caption, not below it.
    EXPECT_GT(frameTop, textTop);
    EXPECT_LT(frameTop, textBottom);
    // The caption starts 8 pixels in, as Windows draws it, with the frame line before it.
    EXPECT_EQ(textLeft, 8);
    EXPECT_NE(image.pixel(4, frameTop), background) << "the frame's top line left of the caption";
}

TEST_F(QtWindow, BackgroundIsTheButtonFaceColour) {
    const QPalette palette = Window()->palette();
    EXPECT_EQ(palette.color(QPalette::Window), palette.color(QPalette::Button));
    EXPECT_TRUE(Window()->autoFillBackground());
}

TEST_F(QtWindow, ResizingLeavesEveryControlInPlace) {
    EXPECT_LT(Window()->minimumSize().width(), Window()->maximumSize().width()) << "resizable";
    EXPECT_FALSE(Window()->windowFlags() & Qt::MSWindowsFixedSizeDialogHint);
    const QRect group = Widget(Form1->GroupBox1)->geometry(),
                button = Widget(Form1->Button3)->geometry();
    Window()->resize(500, 400);
    QApplication::processEvents();
    EXPECT_EQ(Widget(Form1->GroupBox1)->geometry(), group);
    EXPECT_EQ(Widget(Form1->Button3)->geometry(), button);
}

TEST_F(QtWindow, FocusStartsInTheEntryAndTabGoesToGo) {
    ASSERT_TRUE(QTest::qWaitForWindowActive(Window()));
    QWidget* edit = Widget(Form1->Edit1);
    QWidget* button = Widget(Form1->Button3);
    EXPECT_EQ(QApplication::focusWidget(), edit);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), button);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), edit);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
    EXPECT_EQ(QApplication::focusWidget(), button);
}

TEST_F(QtWindow, EnterAndEscapeInTheEntryRunNothing) {
    QWidget* edit = Widget(Form1->Edit1);
    QTest::keyClicks(edit, "500");
    for (Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape})
        QTest::keyClick(edit, key);
    EXPECT_TRUE(Windows->DialogsOpened.empty());
    EXPECT_TRUE(Windows->Messages.empty());
    EXPECT_TRUE(Window()->isVisible());
    EXPECT_EQ(Form1->Edit1->Text(), "500");
    EXPECT_FALSE(static_cast<QPushButton*>(Widget(Form1->Button3))->isDefault());
    EXPECT_FALSE(static_cast<QPushButton*>(Widget(Form1->Button3))->autoDefault());
}

// Enter, the keypad's Enter and Space on a focused GO run it, as on Windows.
TEST_F(QtWindow, EnterOrSpaceOnAFocusedGoRunsIt) {
    QTest::keyClicks(Widget(Form1->Edit1), "500");
    QWidget* button = Widget(Form1->Button3);
    std::size_t opened = 0;
    for (Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Space}) {
        button->setFocus();
        QTest::keyClick(button, key);
        // A pressed button's click comes after a short animation.
        EXPECT_TRUE(QTest::qWaitFor([&] { return Windows->DialogsOpened.size() == opened + 1; }))
            << "key " << key;
        opened = Windows->DialogsOpened.size();
    }
}

// A right click on the window opens its own menu, as the user finds it: the items, whether
// each can be chosen, and the one chosen there run.
class QtWindowMenu : public QtWindow {
protected:
    struct TMenuSeen {
        QStringList Items;
        QList<bool> Enabled;
    };
    // Right-clicks `target` (the logo unless told) and, once the menu is up, notes it and
    // chooses `choose` (none: the menu is closed).
    TMenuSeen RightClickAndChoose(const QString& choose = {}, TControl* target = nullptr) {
        TMenuSeen seen;
        QTimer::singleShot(0, [&] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (!menu)
                return;
            QAction* chosen = nullptr;
            for (QAction* action : menu->actions()) {
                // The entry's own items carry their shortcut after a tab.
                seen.Items << (action->isSeparator()
                                   ? QStringLiteral("-")
                                   : action->text().section(QLatin1Char('\t'), 0, 0));
                seen.Enabled << action->isEnabled();
                if (action->text() == choose)
                    chosen = action;
            }
            menu->close();
            if (chosen)
                chosen->trigger();
        });
        // What a right click on it delivers, whichever the button and the platform.
        QWidget* logo = Widget(target ? target : Form1->Image1);
        const QPoint at = logo->rect().center();
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, logo->mapToGlobal(at));
        QApplication::sendEvent(logo, &event);
        return seen;
    }
};

TEST_F(QtWindowMenu, UndoIsThereDisabledUntilAGoChangesASave) {
    const TMenuSeen seen = RightClickAndChoose();
    EXPECT_EQ(seen.Items,
              (QStringList{"Patch with an older copy\u2026", "Undo the last patch", "About"}));
    EXPECT_EQ(seen.Enabled, (QList<bool>{true, false, true}));
}

// The amount box's own menu, whose "Undo" is the box's: the window's items follow it, apart.
TEST_F(QtWindowMenu, TheAmountBoxsMenuEndsWithTheWindowsItems) {
    const TMenuSeen seen = RightClickAndChoose({}, Form1->Edit1);
    ASSERT_GE(seen.Items.size(), 5);
    EXPECT_TRUE(seen.Items.front().contains(QStringLiteral("Undo"))) << "the box's own first";
    EXPECT_EQ(seen.Items.mid(seen.Items.size() - 4),
              (QStringList{"-", "Patch with an older copy\u2026", "Undo the last patch", "About"}));
    EXPECT_EQ(seen.Enabled.mid(seen.Enabled.size() - 3), (QList<bool>{true, false, true}));
}

TEST_F(QtWindowMenu, UndoChosenThereGivesTheSaveBack) {
    moneypatch::testing::TempFolder folder;
    const std::string path = folder.File("slot.sav");
    const moneypatch::testing::Bytes original{0xF4, 0x01, 0, 0, 9};
    moneypatch::testing::WriteBytes(path, original);
    Windows->AnswerNextDialog(path);
    Form1->Edit1->SetText("500");
    Click(*Form1->Button3);
    ASSERT_NE(moneypatch::testing::ReadBytes(path), original);

    const TMenuSeen seen = RightClickAndChoose(QStringLiteral("Undo the last patch"));
    EXPECT_EQ(seen.Enabled, (QList<bool>{true, true, true}));
    EXPECT_EQ(moneypatch::testing::ReadBytes(path), original);
    EXPECT_EQ(RightClickAndChoose().Enabled, (QList<bool>{true, false, true}));

    // Chosen from the amount box's menu, the same item.
    Windows->AnswerNextDialog(path);
    Click(*Form1->Button3);
    RightClickAndChoose(QStringLiteral("Undo the last patch"), Form1->Edit1);
    EXPECT_EQ(moneypatch::testing::ReadBytes(path), original);
}

// Paints of a widget, each noted with whether the busy cursor was up.
class TPaintsSeen : public QObject {
public:
    std::vector<bool> Busy;
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint)
            Busy.push_back(QApplication::overrideCursor() &&
                           QApplication::overrideCursor()->shape() == Qt::WaitCursor);
        return false;
    }
};

// The busy cursor covers the work and nothing after it: the window is painted again under
// it before the work, and the box that ends a GO, a success or an error, comes up with the
// usual cursor.
TEST_F(QtWindow, TheBusyCursorIsShownForTheWorkAlone) {
    {
        TBusyCursor busy;
        ASSERT_NE(QApplication::overrideCursor(), nullptr);
        EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
    }
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);

    moneypatch::testing::TempFolder folder;
    const std::string path = folder.File("slot.sav");
    moneypatch::testing::WriteBytes(path, {0xF4, 0x01, 0, 0});
    for (const std::string& chosen : {path, folder.File("missing.sav")}) {
        QApplication::processEvents(); // whatever paint was due already
        TPaintsSeen paints;
        Window()->installEventFilter(&paints);
        Windows->AnswerNextDialog(chosen);
        Form1->Edit1->SetText("500");
        Click(*Form1->Button3);
        Window()->removeEventFilter(&paints);
        EXPECT_NE(std::find(paints.Busy.begin(), paints.Busy.end(), true), paints.Busy.end())
            << chosen << ": painted under the busy cursor";
        EXPECT_EQ(QApplication::overrideCursor(), nullptr) << chosen;
    }
    EXPECT_EQ(Windows->Messages.size(), 2u);
}

TEST_F(QtWindow, TypedEntryReachesTheCommandAsTyped) {
    QTest::keyClicks(Widget(Form1->Edit1), "  $1F4 ");
    EXPECT_EQ(Form1->Edit1->Text(), "  $1F4 ");
}

TEST(QtStartUp, ClosingTheMainWindowEndsTheEventLoop) {
    Application->DestroyForms();
    Application->CreateForm(Form1);
    QTimer::singleShot(200, [] { Form1->Handle()->close(); });
    Application->Run(); // returns only once the window is closed
    EXPECT_EQ(Application->MainForm(), nullptr) << "the forms are gone with the loop";
    Application->Initialize(); // for whatever runs after this in the same process
}

} // namespace
