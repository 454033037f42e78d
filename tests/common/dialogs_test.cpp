// The exception dialog, the save-text dialog and the input box, shown modally
// and worked through their buttons.
#include "CommonFixture.h"
#include "common/utlExceptMes.h"
#include "common/utlInputBoxDlg.h"
#include "common/utlSaveTextDlg.h"
#include "common2/core/kvcCommonComp.h"
#include "common2/core/utlAbstractProcedures.h"
#include "support/ScriptedMessageBoxes.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

namespace {
// Finds a control at any depth by its object name, so renaming a control in a dialog breaks these
// tests. EXPECT is used because ASSERT cannot stand in a function that returns a value.
template <class W> W *child(QWidget *window, const char *name)
{
    W *w = window->findChild<W *>(QLatin1String(name));
    EXPECT_NE(w, nullptr) << name;
    return w;
}

// The enabled state of the four buttons. The member order is a contract: buttonsOf and the case
// tables fill the struct by position.
struct ButtonState
{
    bool cont, raise, abort, halt;
    bool operator==(const ButtonState &o) const = default;
};

ButtonState buttonsOf(QWidget *dlg)
{
    return {child<QPushButton>(dlg, "b_continue")->isEnabled(), child<QPushButton>(dlg, "b_raise")->isEnabled(),
            child<QPushButton>(dlg, "b_abort")->isEnabled(), child<QPushButton>(dlg, "b_halt")->isEnabled()};
}

using DialogTest = CommonFixture;
}

// Runs the dialog once per flag set and leaves it through a different button each time. The cases
// show that 0x10 disables Continue, 0x80 disables Halt, and 0x20 with 0x40 disables Raise and
// Abort. Disabled buttons stay visible.
TEST_F(DialogTest, ExceptionDialogShowsTheTextAndOnlyTheAllowedButtons)
{
    Application::SetTitle(QStringLiteral("Tessaro"));
    struct Case
    {
        int flags;
        const char *button;
        ButtonState enabled;
    } cases[] = {
        {0x00, "b_continue", {true, true, true, true}},
        {0x10 | 0x80, "b_raise", {false, true, true, false}},
        {0x20 | 0x40, "b_halt", {true, false, false, true}},
        {0x80, "b_abort", {true, true, true, false}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.flags);
        ButtonState seen{};
        QString caption, where, what, full;
        bool allVisible = false;
        // Has to be set up before ShowExceptionDialog, which does not return until the dialog is
        // closed. The callback copies the texts and states into locals, then clicks the case's
        // button as its last step, since that ends the dialog.
        WhenModalShown(QStringLiteral("utlExceptMesForm"), [&](QWidget *dlg) {
            seen = buttonsOf(dlg);
            caption = dlg->windowTitle();
            where = child<QLabel>(dlg, "Label2")->text();
            what = child<QLabel>(dlg, "Label1")->text();
            full = child<QPlainTextEdit>(dlg, "Memo1")->toPlainText();
            allVisible =
                child<QPushButton>(dlg, "b_continue")->isVisible() && child<QPushButton>(dlg, "b_halt")->isVisible();
            child<QPushButton>(dlg, c.button)->click();
        });
        bool reraise = false;
        bool aborted = false;
        // The three outcomes arrive by different ways: Raise as the return value true, Abort as an
        // EAbort exception, Halt as the application's terminated flag. Continue leaves none of
        // these traces.
        try {
            reraise = ShowExceptionDialog(EDatabaseError(QStringLiteral("Table not found")),
                                          QStringLiteral("full text\r\nsecond line"), QStringLiteral("Open qry_Main"),
                                          c.flags);
        } catch (const EAbort &) {
            aborted = true;
        }
        EXPECT_EQ(seen, c.enabled);
        EXPECT_TRUE(allVisible);
        EXPECT_EQ(caption, "Tessaro");
        EXPECT_EQ(where, "Error in Open qry_Main");
        EXPECT_EQ(what, "(EDatabaseError)\nTable not found");
        // The memo gives its line ends back as "\n", so the "\r\n" passed in is not expected here.
        EXPECT_EQ(full, "full text\nsecond line");
        const QString button = QString::fromLatin1(c.button);
        EXPECT_EQ(reraise, button == "b_raise");
        EXPECT_EQ(aborted, button == "b_abort");
        EXPECT_EQ(Application::Terminated(), button == "b_halt");
        // The flag is global. Left set by the b_halt case, it would fail the b_abort case that
        // follows, which expects it to be false.
        Application::ResetTerminated();
    }
}

TEST_F(DialogTest, ExceptionDialogLabelsByKindOfException)
{
    // 0x80004005 doesn't fit a signed int, hence the cast. The code becomes negative, yet the
    // label has to show its eight hex digits unsigned.
    EXPECT_TRUE(ExceptionDialogLabelText(EOleException(QStringLiteral("No provider"), int(0x80004005)))
                    .startsWith(QStringLiteral("EOleException\r\n")));
    EXPECT_TRUE(ExceptionDialogLabelText(EOleException(QStringLiteral("No provider"), int(0x80004005)))
                    .endsWith(QStringLiteral(" ErroCode=$80004005\r\nNo provider")));

    // Without a context: "Error"; an engine error lists its errors in the second memo.
    QString where, memo2;
    // Both start with the opposite of the expected result, so the checks fail if the callback is
    // not run.
    bool label1Visible = true, memo2Visible = false;
    WhenModalShown(QStringLiteral("utlExceptMesForm"), [&](QWidget *dlg) {
        where = child<QLabel>(dlg, "Label2")->text();
        label1Visible = child<QLabel>(dlg, "Label1")->isVisible();
        memo2Visible = child<QPlainTextEdit>(dlg, "Memo2")->isVisible();
        memo2 = child<QPlainTextEdit>(dlg, "Memo2")->toPlainText();
        dlg->close(); // the close box counts as Continue
    });
    // The numbers come back in the same order in the memo: {10, 1, 2, 100, "first"} becomes "10
    // (1/2) 100 : first". The class name stands on a line of its own before them.
    const EDBEngineError error(QStringLiteral("engine"), {{10, 1, 2, 100, QStringLiteral("first")},
                                                          {11, 3, 4, 101, QStringLiteral("second")},
                                                          {12, 5, 6, 102, QStringLiteral("third")}});
    // Closing by the close box gives false, the same result as Continue.
    EXPECT_FALSE(ShowExceptionDialog(error, QStringLiteral("text"), QString(), 0));
    EXPECT_EQ(where, "Error");
    EXPECT_FALSE(label1Visible);
    EXPECT_TRUE(memo2Visible);
    EXPECT_EQ(memo2.split(QLatin1Char('\n')), QStringList({"(EDBEngineError)", "10 (1/2) 100 : first",
                                                           "11 (3/4) 101 : second", "12 (5/6) 102 : third"}));
}

TEST_F(DialogTest, FrameworkExceptionsReachTheDialogThroughTheHook)
{
    // The framework reaches the dialog through this global hook. If it were empty, the modal
    // callback below would have no dialog to work on, so the test stops here.
    ASSERT_TRUE(bool(FrameworkGlobals.ExceptionMessageProc));
    TkvcFramework framework;
    framework.SetDebugOptions(doEnable);
    // Starts as true, because the test expects false and must notice a callback that did not run.
    bool haltEnabled = true;
    QString full;
    WhenModalShown(QStringLiteral("utlExceptMesForm"), [&](QWidget *dlg) {
        haltEnabled = child<QPushButton>(dlg, "b_halt")->isEnabled();
        full = child<QPlainTextEdit>(dlg, "Memo1")->toPlainText();
        child<QPushButton>(dlg, "b_raise")->click();
    });
    // The policy is not "terminate": Halt is disabled.
    EXPECT_TRUE(
        HandleFrameworkException(Exception(QStringLiteral("boom")), QStringLiteral("ctx"), QStringLiteral("val"), 0));
    EXPECT_FALSE(haltEnabled);
    // Memo1 must carry both the exception's message and the value handed over with the context.
    EXPECT_TRUE(full.contains(QStringLiteral("boom")));
    EXPECT_TRUE(full.contains(QStringLiteral("val")));
}

// Saves the same text twice, first by the button and then by Escape, which also triggers saving in
// this dialog. The second run must be offered the name chosen in the first, which shows that the
// name was remembered.
TEST_F(DialogTest, SaveTextDialogWritesTheFileItSaysAndRemembersIt)
{
    const QString first = temp.file(QStringLiteral("first.txt"));
    QStringList proposed;
    QString answer = first;
    // Stands in for the file dialog. It notes the proposed name before replacing it, and takes
    // `answer` by reference, so the test can change the reply between the two runs.
    TSaveDialog::setHandler([&](const TSaveDialog &dlg, QString &fileName) {
        proposed << dlg.FileName;
        fileName = answer;
        return true;
    });
    auto run = [&](const char *pressSave) {
        WhenModalShown(QStringLiteral("SaveTextDlg"), [pressSave](QWidget *dlg) {
            if (QLatin1String(pressSave) == QLatin1String("escape"))
                QTest::keyClick(dlg, Qt::Key_Escape);
            else
                child<QPushButton>(dlg, "copyinto")->click();
            // The window stays open after saving; Abbrechen closes it.
            EXPECT_TRUE(dlg->isVisible());
            child<QPushButton>(dlg, "quit")->click();
        });
        // The last argument is the key under which the chosen name is kept; XMLReadString reads it
        // back with the same key below.
        ShowSaveTextDlg(nullptr, QStringLiteral("Datensatz wird verwendet"), QStringLiteral("Zeile 1\r\nZeile 2\r\n"),
                        QStringLiteral("Loeschen.txt"), QStringLiteral("RestrictedFile"));
    };
    run("click");
    answer = temp.file(QStringLiteral("second.txt"));
    run("escape");
    // The handler is global and refers to locals of this test, so it has to be removed before they
    // go out of scope.
    TSaveDialog::setHandler(nullptr);

    EXPECT_EQ(proposed, QStringList({"Loeschen.txt", first}));
    // `answer` now holds the second path, so this covers the files of both runs. The bytes are
    // compared raw: "\r\n" must be neither doubled nor reduced.
    for (const QString &name : {first, answer}) {
        QFile f(name);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << name.toStdString();
        EXPECT_EQ(f.readAll(), QByteArray("Zeile 1\r\nZeile 2\r\n"));
    }
    QString stored;
    EXPECT_TRUE(XMLReadString(QStringLiteral("RestrictedFile"), stored));
    EXPECT_EQ(stored, answer);
}

TEST_F(DialogTest, SaveTextDialogReportsAFailedWriteAndKeepsTheName)
{
    // A folder of that name: the file cannot be written (even by root).
    const QString target = temp.file(QStringLiteral("x.txt"));
    ASSERT_TRUE(QDir().mkpath(target));
    TSaveDialog::setHandler([&](const TSaveDialog &, QString &fileName) {
        fileName = target;
        return true;
    });
    // Supplies the single OK that answers the error message. The count below proves that the
    // failure was reported exactly once.
    ScriptedMessageBoxes boxes{mbOK};
    WhenModalShown(QStringLiteral("SaveTextDlg"), [](QWidget *dlg) {
        child<QPushButton>(dlg, "copyinto")->click();
        // The window is still open after the failed save and has to be closed here, or
        // ShowSaveTextDialog would not return.
        child<QPushButton>(dlg, "quit")->click();
    });
    ShowSaveTextDialog(nullptr, QStringLiteral("c"), QStringLiteral("t"), QStringLiteral("Loeschen.txt"),
                       QStringLiteral("OtherFile"));
    TSaveDialog::setHandler(nullptr);
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.last().type, mtError);
    EXPECT_TRUE(boxes.last().text.contains(QDir::toNativeSeparators(target))) << boxes.last().text.toStdString();
    QString stored;
    // A name that could not be written is not remembered as the next proposal.
    EXPECT_FALSE(XMLReadString(QStringLiteral("OtherFile"), stored));
}

// Each prompt line pushes the controls down by 14: the edit stands at 12 without a prompt, at 12 +
// 14 = 26 with one line and at 12 + 42 = 54 with three. The buttons follow 30 below the edit, and
// the outer height is 59 more than their top.
TEST_F(DialogTest, InputBoxLayoutFollowsThePrompt)
{
    struct Case
    {
        const char *prompt;
        int editTop, okTop, outerHeight;
    } cases[] = {
        {"", 12, 42, 101},
        {"Name:", 26, 56, 115},
        {"a\nb\nc", 54, 84, 143},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.prompt);
        // The dialog is created but not run, so positions can be read directly; the unique_ptr
        // owns it.
        std::unique_ptr<TInputBoxExDlg> dlg(TInputBoxExDlg::CreateEx(
            nullptr, QStringLiteral("Titel"), QString::fromLatin1(c.prompt), QString(), 0, {}, 0));
        EXPECT_EQ(child<QLineEdit>(dlg.get(), "Edit1")->y(), c.editTop);
        EXPECT_EQ(child<QPushButton>(dlg.get(), "OKBtn")->y(), c.okTop);
        EXPECT_EQ(child<QPushButton>(dlg.get(), "b_cancel")->y(), c.okTop);
        EXPECT_EQ(dlg->height() + 24, c.outerHeight);
    }
}

TEST_F(DialogTest, InputBoxReturnsTheValueOnlyOnOK)
{
    // With the cancel option: Escape cancels and the value stays.
    QString value = QStringLiteral("alt");
    WhenModalShown(QStringLiteral("InputBoxExDlg"), [](QWidget *dlg) {
        EXPECT_TRUE(child<QPushButton>(dlg, "b_cancel")->isVisible());
        child<QLineEdit>(dlg, "Edit1")->setText(QStringLiteral("neu"));
        // "neu" is already in the edit at this point. Cancelling must discard it and leave the
        // caller's string at "alt".
        QTest::keyClick(dlg, Qt::Key_Escape);
    });
    EXPECT_FALSE(InputBoxEx(nullptr, QStringLiteral("Titel"), QStringLiteral("Wert"), value, 10, {}, ibCancel));
    EXPECT_EQ(value, "alt");

    // Without it there is no cancel button and Escape does nothing; OK confirms.
    WhenModalShown(QStringLiteral("InputBoxExDlg"), [](QWidget *dlg) {
        EXPECT_FALSE(child<QPushButton>(dlg, "b_cancel")->isVisible());
        QTest::keyClick(dlg, Qt::Key_Escape);
        // With no cancel option the close box is refused too, so OK is the one way out that this
        // test finds.
        dlg->close();
        EXPECT_TRUE(dlg->isVisible());
        child<QLineEdit>(dlg, "Edit1")->setText(QStringLiteral("neu"));
        EXPECT_EQ(child<QLineEdit>(dlg, "Edit1")->echoMode(), QLineEdit::Password);
        child<QPushButton>(dlg, "OKBtn")->click();
    });
    EXPECT_TRUE(InputBoxEx(nullptr, QStringLiteral("Titel"), QStringLiteral("Wert"), value, 10, {}, ibPassword));
    EXPECT_EQ(value, "neu");
}

// The validator serves two purposes, told apart by isOK. With false it judges the current text and
// so decides whether OK is enabled; with true it decides whether a press of OK may close the
// dialog.
TEST_F(DialogTest, InputBoxValidationKeepsItOpenAndCountsOKPresses)
{
    QList<int> counts;
    TInputBoxExValidateEvent validate = [&](QString &text, QString &prompt, int count, bool isOK) {
        if (isOK) {
            counts << count;
            if (count < 2) {
                // Prompt and text are passed by reference. Changing the prompt and returning false
                // keeps the dialog open with the new prompt in its label.
                prompt = QStringLiteral("Noch einmal\nbitte");
                return false;
            }
            // What the validator leaves in text is the result the caller gets: "abc" is typed and
            // "ABC" returned.
            text = text.toUpper();
            return true;
        }
        // Empty text is not valid, so OK starts disabled and becomes enabled as soon as "abc" is
        // set.
        return !text.isEmpty();
    };
    QString value;
    bool okAtStart = true;
    QString promptAfterFirst;
    WhenModalShown(QStringLiteral("InputBoxExDlg"), [&](QWidget *dlg) {
        auto *ok = child<QPushButton>(dlg, "OKBtn");
        okAtStart = ok->isEnabled();
        child<QLineEdit>(dlg, "Edit1")->setText(QStringLiteral("abc"));
        EXPECT_TRUE(ok->isEnabled());
        ok->click();
        EXPECT_TRUE(dlg->isVisible());
        promptAfterFirst = child<QLabel>(dlg, "Label1")->text();
        // The layout is redone for the new two-line prompt: 12 + 2 * 14 = 40.
        EXPECT_EQ(child<QLineEdit>(dlg, "Edit1")->y(), 40);
        ok->click();
    });
    EXPECT_TRUE(InputBoxEx(nullptr, QStringLiteral("Titel"), QStringLiteral("Wert"), value, 0, validate, ibCancel));
    EXPECT_FALSE(okAtStart);
    // The count starts at 1 and rises with presses of OK, including refused ones; checks made for
    // the button state don't appear here.
    EXPECT_EQ(counts, QList<int>({1, 2}));
    EXPECT_EQ(promptAfterFirst, "Noch einmal\nbitte");
    EXPECT_EQ(value, "ABC");
}
