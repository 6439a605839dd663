// Qt's question box and input box, built as the program shows them and answered for real,
// with the mouse and the keyboard.
#include "QtModalWindows.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

using namespace components;

namespace {

// Shaped like the question AskAboutPlaces builds, with "Change nothing" as the default at index 2.
TQuestion ManyPlaces() {
    TQuestion question;
    question.Text = "0 is in 795 places of slot1.sav, where money is usually in one or two.";
    question.Detail = "The others may be counts or prices.";
    question.Answers = {"Change all 795", "Narrow down\u2026", "Change nothing"};
    question.Default = 2;
    return question;
}

// Runs `act` on the box once its own event loop runs it.
void WhenShown(QDialog& box, std::function<void()> act) {
    // A zero timer fires only once an event loop runs, so this must be called before exec(), which
    // then runs `act` inside the box's own loop. With the box as context object, Qt drops the
    // timer if the box is destroyed first.
    QTimer::singleShot(0, &box, std::move(act));
    // Should anything go wrong, the box is closed rather than left waiting.
    QTimer::singleShot(10000, &box, [&box] { box.reject(); });
}

TEST(QtQuestionBox, ShowsTheQuestionWithAButtonPerAnswer) {
    auto box = BuildQuestionBox("Bramblecourt", ManyPlaces());
    EXPECT_EQ(box->windowTitle(), "Bramblecourt");
    EXPECT_EQ(box->icon(), QMessageBox::Warning);
    EXPECT_EQ(box->text(),
              "0 is in 795 places of slot1.sav, where money is usually in one or two.");
    EXPECT_EQ(box->informativeText(), "The others may be counts or prices.");
    QStringList captions;
    for (QAbstractButton* button : box->buttons())
        captions << button->text();
    EXPECT_EQ(captions, (QStringList{"Change all 795", "Narrow down\u2026", "Change nothing"}));
    ASSERT_NE(box->defaultButton(), nullptr);
    EXPECT_EQ(box->defaultButton()->text(), "Change nothing");
    // Escape must give the same answer as the default, so dismissing the box changes nothing.
    EXPECT_EQ(box->escapeButton(), box->defaultButton());
}

// One button to click: Clicked is its index in Answers, and Name becomes the end of the test's
// name.
struct TClickCase {
    const char* Name;
    std::size_t Clicked;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the struct's namespace;
// without it a failure prints raw bytes.
void PrintTo(const TClickCase& click, std::ostream* out) {
    *out << click.Name;
}

class QtQuestionBoxAnswer : public ::testing::TestWithParam<TClickCase> {};

TEST_P(QtQuestionBoxAnswer, IsTheButtonClicked) {
    const TQuestion question = ManyPlaces();
    auto box = BuildQuestionBox("Bramblecourt", question);
    WhenShown(*box, [&] {
        // Found by caption rather than by position, so the order in which the platform lays out
        // the buttons does not matter.
        for (QAbstractButton* button : box->buttons())
            if (button->text() == QString::fromStdString(question.Answers[GetParam().Clicked]))
                QTest::mouseClick(button, Qt::LeftButton);
    });
    // Blocks until the click scheduled above closes the box; only then can the answer be read.
    box->exec();
    EXPECT_EQ(AnswerOf(*box, question), GetParam().Clicked);
}

// The names given by the lambda must be unique and hold only letters, digits and underscores, or
// GoogleTest rejects them.
INSTANTIATE_TEST_SUITE_P(Answers, QtQuestionBoxAnswer,
                         ::testing::Values(TClickCase{"ChangeAll", 0}, TClickCase{"NarrowDown", 1},
                                           TClickCase{"ChangeNothing", 2}),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST(QtQuestionBox, EscapeAndEnterGiveTheDefault) {
    const TQuestion question = ManyPlaces();
    for (Qt::Key key : {Qt::Key_Escape, Qt::Key_Return}) {
        // A new box for each key, so that clickedButton() cannot carry over from the round before.
        auto box = BuildQuestionBox("Bramblecourt", question);
        WhenShown(*box, [&] { QTest::keyClick(box.get(), key); });
        box->exec();
        EXPECT_EQ(AnswerOf(*box, question), 2u) << "key " << key;
        // Closed by the key itself, not by the test's safety net.
        EXPECT_EQ(box->clickedButton(), box->defaultButton()) << "key " << key;
    }
}

TEST(QtInputBox, GivesWhatIsTypedOnOkAndNothingOnCancel) {
    auto box = BuildInputBox("Bramblecourt", "The money the game showed:", "");
    EXPECT_EQ(box->windowTitle(), "Bramblecourt");
    EXPECT_EQ(box->labelText(), "The money the game showed:");
    EXPECT_EQ(box->okButtonText(), "OK");
    EXPECT_EQ(box->cancelButtonText(), "Cancel");
    WhenShown(*box, [&] {
        auto* entry = box->findChild<QLineEdit*>();
        // A failure here leaves only the lambda. The box then waits for the ten-second timer to
        // reject it, and the check on exec() fails as well.
        ASSERT_NE(entry, nullptr);
        // Typed as far as the test's keyboard goes, the rest as a paste.
        QTest::keyClicks(entry, "25 G");
        entry->insert(QString::fromUtf8("\u00fcld"));
        QTest::keyClick(entry, Qt::Key_Return);
    });
    ASSERT_EQ(box->exec(), QDialog::Accepted);
    EXPECT_EQ(box->textValue(), QString::fromUtf8("25 G\u00fcld"));

    // Starts with "7" filled in, so Escape must be told by the Rejected result and not by an empty
    // text.
    auto cancelled = BuildInputBox("Bramblecourt", "The money the game showed:", "7");
    WhenShown(*cancelled, [&] { QTest::keyClick(cancelled.get(), Qt::Key_Escape); });
    EXPECT_EQ(cancelled->exec(), QDialog::Rejected);
}

} // namespace
