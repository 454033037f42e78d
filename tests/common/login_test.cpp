// The login dialog, the password hash and the users and rights window, on a
// real user table kv.qs_userpr in a temporary database.
#include "DatabaseFixture.h"

#include "common/kvcDBListControl.h"
#include "common/utlLoginDlg.h"
#include "common/utlTpLockBoxCrypt.h"
#include "common/w_com_perm_ado.h"
#include "common2/adodb/mmStdADODB.h"
#include "common2/core/kvcCommonComp.h"
#include "common2/core/kvcDBFramework.h"
#include "common2/core/utlAbstractProcedures.h"
#include "common2/db/utlAbstractBase.h"
#include "common2/db/utlAbstractUserPerm.h"
#include "common2/db/utlMSJetBase.h"
#include "platform/data/ADODB.h"
#include "platform/jet/JetEngine.h"
#include "platform/win/MessageBoxService.h"
#include "support/ScriptedMessageBoxes.h"

#include <QApplication>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <memory>

namespace {
// SetUp stores this salt in the program settings and legacy() hashes with it. The two must be the
// same string, or an older hash seeded into the table would not match at login.
const QString kSalt = QStringLiteral("Xy7!deployment#salt_1");

// The cast yields null for a widget of another class. Callers that use the result without a check
// rely on having waited for the window named KvcLoginDlg.
TKvcLoginDlg *loginDlg(QWidget *w)
{
    return qobject_cast<TKvcLoginDlg *>(w);
}

// Fills the dialog's fields as a user would type and presses OK in code.
void typeAndOK(QWidget *w, const QString &user, const QString &password, const QString &confirmation = QString())
{
    TKvcLoginDlg *dlg = loginDlg(w);
    // A failed ASSERT returns from this helper only; the caller's lambda carries on with its next
    // statement.
    ASSERT_TRUE(dlg);
    // setText also works on a disabled or read-only edit, so without this test the helper would
    // overwrite a name the dialog has fixed. Callers pass QString() as user in those cases.
    if (dlg->UserNameEdit->isEnabled() && !dlg->UserNameEdit->isReadOnly())
        dlg->UserNameEdit->setText(user);
    dlg->PasswordEdit->setText(password);
    // isVisible is true only once the dialog itself is on screen, so the confirmation is filled in
    // only for dialogs that are really shown. In the other modes the argument is ignored.
    if (dlg->Password2Edit->isVisible())
        dlg->Password2Edit->setText(confirmation);
    // The handler is called directly instead of clicking the button, so it runs even while OK is
    // disabled. That lets a test send two passwords that do not match.
    dlg->OkBtnClick();
}

// Each test starts with an empty user table and nobody logged in. Rows are put in by plain SQL
// rather than through the users window, so a test can seed either form of hash.
class LoginFixture : public DatabaseFixture
{
protected:
    void SetUp() override
    {
        // The common set-up is called directly, not that of DatabaseFixture, because this fixture
        // then creates a database with its own tables and framework options.
        CommonFixture::SetUp();
        WritePrgStateStr(QStringLiteral("\\Security"), QStringLiteral("LoginPasswordSalt"), kSalt);
        // A login is one row: formname is '#login', username the name, tablename the password hash
        // and prohibition the rights as a number. The hash therefore has to fit into the 50
        // characters of tablename.
        SetUpDatabase(QStringLiteral("users.mdb"),
                      QStringLiteral("CREATE TABLE qs_userpr (user_id INTEGER, username TEXT(32) COLLATE JETTEXT,"
                                     " formname TEXT(64) COLLATE JETTEXT, tablename TEXT(50) COLLATE JETTEXT,"
                                     " prohibition INTEGER);"
                                     "CREATE TABLE qs_keysv (table_name TEXT(50) COLLATE JETTEXT PRIMARY KEY,"
                                     " maxid INTEGER);"),
                      [](TkvcDBFramework &f) {
                          // Permissions and prohibitions are pointed at the same table, so the
                          // rights are found in the row that holds the login. The option is ORed
                          // in to keep those the framework already has.
                          f.SetUserPermTableName(QStringLiteral("kv.qs_userpr"));
                          f.SetUserProhibitionTableName(QStringLiteral("kv.qs_userpr"));
                          f.SetOptions(f.Options() | fwdbEnablePermDlg);
                      });
        SetCurrentUserName(QString());
    }
    void TearDown() override
    {
        // The current user is set through a free function and outlives the fixture object. Without
        // the reset, the next test would start as someone already logged in.
        SetCurrentUserName(QString());
        DatabaseFixture::TearDown();
    }
    // All rows get user_id 1, so with two users in the table only the name tells them apart. The
    // texts are pasted into quoted literals, so a name must not contain an apostrophe.
    void addUser(const QString &name, const QString &hash, int rights)
    {
        exec(QStringLiteral("INSERT INTO qs_userpr (user_id, username, formname, tablename, prohibition)"
                            " VALUES (1, '%1', '#login', '%2', %3)")
                 .arg(name, hash)
                 .arg(rights));
    }
    // Reads the stored hash straight from the table, which lets a test see whether a login or a
    // password change has rewritten it.
    QString hashOf(const QString &name) const
    {
        return text(
            QStringLiteral("SELECT tablename FROM qs_userpr WHERE formname = '#login' AND username = '%1'").arg(name));
    }
    // Makes an older hash for seeding. The user name goes into it, so the value for "pw" and Anna
    // does not fit a row named Bernd.
    static QString legacy(const QString &password, const QString &user)
    {
        QString result;
        HashLoginPassword(password, user, kSalt, result);
        return result;
    }
};

using LoginDialog = CommonFixture;
}

// --- the hash ------------------------------------------------------------------------

TEST(PasswordHash, OlderFormIsSha1OfPasswordUserAndSalt)
{
    QString h;
    // With user and salt empty only the three bytes of "abc" are hashed, which gives the standard
    // SHA-1 test value. The comparison also fixes the spelling: upper case hexadecimal.
    HashLoginPassword(QStringLiteral("abc"), QString(), QString(), h);
    EXPECT_EQ(h, QStringLiteral("A9993E364706816ABA3E25717850C26C9CD0D89D"));
    QString a, b, empty;
    HashLoginPassword(QStringLiteral("pw"), QStringLiteral("Anna"), kSalt, a);
    HashLoginPassword(QStringLiteral("pw"), QStringLiteral("Bernd"), kSalt, b);
    // An empty password is hashed like any other text and not passed through empty. SHA-1 has 160
    // bits, at four bits a digit 40 characters.
    HashLoginPassword(QString(), QStringLiteral("Anna"), kSalt, empty);
    EXPECT_NE(a, b);
    EXPECT_EQ(empty.size(), 40);
}

// The samples hold characters that tell the encodings apart. The euro sign is the single byte 80
// in code page 1252 but E2 82 AC in UTF-8 and absent from Latin-1, so a conversion through either
// of those would give another digest.
TEST(PasswordHash, OlderFormHashesTheWindowsAnsiBytes)
{
    // Known SHA-1 digests of the code page 1252 bytes (4D E4 80 96 78 ... for "Mä€–x").
    struct Case
    {
        // UTF-16 literals reach QString as code units, so the samples do not depend on how narrow
        // strings are encoded.
        const char16_t *password, *user, *salt;
        const char *digest;
    } cases[] = {
        {u"Mä€–x", u"Anna", u"pepper", "2A41731E2F172BC09F2CF372CA1FF8FFD1822871"},
        {u"Grüße„", u"Bernd", u"", "8206326DFE13E8DB421207C5ADD92A46A6F96DB2"},
    };
    for (const Case &c : cases) {
        QString h;
        HashLoginPassword(QString::fromUtf16(c.password), QString::fromUtf16(c.user), QString::fromUtf16(c.salt), h);
        EXPECT_EQ(h, QLatin1String(c.digest)) << QString::fromUtf16(c.password).toStdString();
    }
}

// EncodePassword must give exactly what HashLoginPassword gives, or hashes made through the hook
// would not match those made directly. The comparison with "pw" also rules out a hook that merely
// copies the password.
TEST_F(LoginDialog, HashHookIsInstalledWithTheUnit)
{
    QString viaHook, direct;
    EncodePassword(QStringLiteral("pw"), QStringLiteral("Anna"), kSalt, viaHook);
    HashLoginPassword(QStringLiteral("pw"), QStringLiteral("Anna"), kSalt, direct);
    EXPECT_EQ(viaHook, direct);
    EXPECT_NE(viaHook, QStringLiteral("pw"));
}

// Because the salt differs each time, two hashes of one password can't be compared as strings;
// VerifyLoginPassword has to be used. The user name is not an input when the new form is made.
TEST(PasswordHash, NewFormIsSaltedFitsTheColumnAndVerifies)
{
    const QString a = MakeLoginPasswordHash(QStringLiteral("geheim"));
    const QString b = MakeLoginPasswordHash(QStringLiteral("geheim"));
    EXPECT_TRUE(a.startsWith(QStringLiteral("$a2$")));
    // 50 is the width of the tablename column in which the hash is stored.
    EXPECT_LE(a.size(), 50);
    EXPECT_NE(a, b); // a salt of its own each time
    EXPECT_FALSE(a.contains(QStringLiteral("geheim")));
    EXPECT_TRUE(VerifyLoginPassword(QStringLiteral("geheim"), QStringLiteral("Anna"), a));
    EXPECT_FALSE(VerifyLoginPassword(QStringLiteral("Geheim"), QStringLiteral("Anna"), a));
    EXPECT_FALSE(VerifyLoginPassword(QString(), QStringLiteral("Anna"), a));
    // A hash already in the new form must not ask for renewal, or each login would write the row
    // again.
    EXPECT_FALSE(NeedsPasswordRehash(a));
    // The first 30 characters still carry the $a2$ prefix, so this takes the path of the new form
    // with a cut value. It must be refused as a mismatch.
    EXPECT_FALSE(VerifyLoginPassword(QStringLiteral("geheim"), QStringLiteral("Anna"), a.left(30)));
    // A stored value equal to the typed password is no hash, and it must not pass by simple text
    // comparison.
    EXPECT_FALSE(VerifyLoginPassword(QStringLiteral("geheim"), QStringLiteral("Anna"), QStringLiteral("geheim")));
}

// --- the dialog ----------------------------------------------------------------------

TEST_F(LoginDialog, WithoutCallbackOKClosesAndReturnsTheTexts)
{
    // The handler has to be registered before ShowLoginDialog, which does not return until the
    // dialog is closed. The handler then works on the dialog from inside that call.
    WhenModalShown(QStringLiteral("KvcLoginDlg"),
                   [](QWidget *w) { typeAndOK(w, QStringLiteral("anna"), QStringLiteral("x")); });
    QString user, password;
    ASSERT_TRUE(ShowLoginDialog(nullptr, QStringLiteral("T"), QStringLiteral("H"), user, password, 32, 32, {}, 0));
    EXPECT_EQ(user, QStringLiteral("anna"));
    EXPECT_EQ(password, QStringLiteral("x"));
}

TEST_F(LoginDialog, TheDialogIsTranslatedLikeEveryWindow)
{
    struct Case
    {
        quint16 language;
        QStringList texts; // user, password, confirmation, cancel
    } cases[] = {
        {7, {"Benutzer", "Kennwort", "Bestätigen", "Abbrechen"}},
        {9, {"User name", "Password", "Confirm", "Cancel"}},
    };
    for (const Case &c : cases) {
        SetCurrentLanguage(c.language);
        QStringList shown;
        // The texts are collected while the dialog is open and compared after it has closed. If
        // the handler did not run, the list would stay empty and the comparison would fail.
        WhenModalShown(QStringLiteral("KvcLoginDlg"), [&shown](QWidget *w) {
            TKvcLoginDlg *dlg = loginDlg(w);
            shown << dlg->Label1->text() << dlg->l_password->text() << dlg->Label3->text() << dlg->CancelBtn->text();
            dlg->CancelBtn->click();
        });
        QString user, password;
        ShowLoginDialog(nullptr, QStringLiteral("T"), QStringLiteral("H"), user, password, 32, 32, {}, ldoConfirm);
        EXPECT_EQ(shown, c.texts) << c.language;
    }
}

// The callback sees 0 and 1 first and 8 last. Codes in between are left open, so only the two ends
// of the list are compared.
TEST_F(LoginDialog, CancelLeavesTheTextsAndSendsCode8)
{
    QList<int> codes;
    auto cb = [&](QString &, QString &, QString &, QString &, quint8 code) {
        codes << code;
        return 0;
    };
    WhenModalShown(QStringLiteral("KvcLoginDlg"), [](QWidget *w) { loginDlg(w)->CancelBtn->click(); });
    QString user = QStringLiteral("u"), password = QStringLiteral("p");
    EXPECT_FALSE(ShowLoginDialog(nullptr, QStringLiteral("T"), QStringLiteral("H"), user, password, 32, 32, cb, 0));
    EXPECT_EQ(user, QStringLiteral("u"));
    EXPECT_EQ(password, QStringLiteral("p"));
    // Three entries are the least that keep the first two and the last distinct. The ASSERT also
    // stops the test before last() could be called on an empty list.
    ASSERT_GE(codes.size(), 3);
    EXPECT_EQ(codes.mid(0, 2), (QList<int>{0, 1}));
    EXPECT_EQ(codes.last(), 8);
}

// An answer of 0 means accepted and 1 refused, for code 2 as for code 3. Code 2 steers the OK
// button during typing, while code 3 decides whether OK closes the dialog.
TEST_F(LoginDialog, PlainModeAsksCode2WhileTypingAndCode3OnOK)
{
    // Captured by reference, so the same dialog can first be refused and later accepted by
    // changing this variable.
    int okAnswer = 1;
    QList<int> codes;
    auto cb = [&](QString &user, QString &, QString &, QString &hint, quint8 code) {
        codes << code;
        if (code == 2)
            return int(user.isEmpty());
        if (code == 3) {
            hint = QStringLiteral("nein");
            return okAnswer;
        }
        return 0;
    };
    std::unique_ptr<TKvcLoginDlg> dlg(
        TKvcLoginDlg::CreateEx(nullptr, QStringLiteral("T"), QStringLiteral("H"), QString(), QString(), cb, 0));
    // The dialog is never shown here, so isVisible would be false for all its children.
    // isVisibleTo tells whether the field would appear if the dialog did.
    EXPECT_FALSE(dlg->Password2Edit->isVisibleTo(dlg.get()));
    dlg->UserNameEdit->setText(QString());
    // The name is now "a", so the callback returns int(false), that is 0, and OK is enabled.
    dlg->UserNameEdit->setText(QStringLiteral("a"));
    EXPECT_TRUE(dlg->OkBtn->isEnabled());
    EXPECT_EQ(codes.last(), 2);
    dlg->OkBtnClick();
    // mrNone means the dialog stays open. The hint set by the callback has meanwhile reached the
    // label.
    EXPECT_EQ(dlg->ModalResult(), mrNone);
    EXPECT_EQ(dlg->HintLabel->text(), QStringLiteral("nein"));
    okAnswer = 0;
    dlg->OkBtnClick();
    EXPECT_EQ(dlg->ModalResult(), mrOk);
}

TEST_F(LoginDialog, WaitingModeReadsTheAnswerAsANumber)
{
    struct Case
    {
        int answer;
        int result;
        bool okEnabled;
        bool cancelEnabled;
    };
    // The answers 0 and 7 close with OK, 2 and 130 with Cancel. 1, 3 and 5 keep the dialog open
    // with both buttons enabled, 4 and 6 with only Cancel. The button columns are not compared for
    // the cases that close.
    const Case cases[] = {
        {0, mrOk, false, false}, {2, mrCancel, false, false}, {1, mrNone, true, true},
        {3, mrNone, true, true}, {4, mrNone, false, true},    {6, mrNone, false, true},
        {5, mrNone, true, true}, {7, mrOk, false, false},     {130, mrCancel, false, false},
    };
    for (const Case &c : cases) {
        // Only code 6 gets the answer of the case; the other codes get 0. The reference to c is
        // valid because the dialog that holds the callback is destroyed within the same pass of
        // the loop.
        auto cb = [&](QString &, QString &, QString &, QString &, quint8 code) { return code == 6 ? c.answer : 0; };
        std::unique_ptr<TKvcLoginDlg> dlg(TKvcLoginDlg::CreateEx(nullptr, QStringLiteral("T"), QString(), QString(),
                                                                 QString(), cb, ldoWaiting | ldoTimer));
        dlg->OkBtnClick();
        EXPECT_EQ(dlg->ModalResult(), c.result) << c.answer;
        if (c.result == mrNone) {
            EXPECT_EQ(dlg->OkBtn->isEnabled(), c.okEnabled) << c.answer;
            EXPECT_EQ(dlg->CancelBtn->isEnabled(), c.cancelEnabled) << c.answer;
        }
        // ldoTimer alone does not start the timer. It is set in all cases, yet the timer must run
        // only after the answer 5.
        EXPECT_EQ(dlg->TimerActive(), c.answer == 5) << c.answer;
    }
}

TEST_F(LoginDialog, WaitingTimerClosesWhenCode10AnswersFalse)
{
    bool stillWaiting = true;
    // Answer 5 to code 6 starts the wait. From then on each tick asks code 10, where 1 means keep
    // waiting and 0 ends the dialog with mrOk.
    auto cb = [&](QString &, QString &, QString &, QString &, quint8 code) {
        if (code == 6)
            return 5;
        return code == 10 ? int(stillWaiting) : 0;
    };
    std::unique_ptr<TKvcLoginDlg> dlg(TKvcLoginDlg::CreateEx(nullptr, QStringLiteral("T"), QString(), QString(),
                                                             QString(), cb, ldoWaiting | ldoTimer));
    dlg->OkBtnClick();
    // The tick is called by hand, so the test depends neither on real time nor on a running event
    // loop.
    dlg->TimerTick();
    EXPECT_EQ(dlg->ModalResult(), mrNone);
    stillWaiting = false;
    dlg->TimerTick();
    EXPECT_EQ(dlg->ModalResult(), mrOk);
}

// "falsch" gets 1 from code 6 and stays in step one; "alt" gets 0 and leads to step two. There
// "neu" with "ne" gets 1 from code 5 and disables OK, "neu" twice gets 0 and enables it, and OK
// then closes.
TEST_F(LoginDialog, ChangeInTwoSteps)
{
    QString keptOld;
    auto cb = [&](QString &, QString &password, QString &confirmation, QString &, quint8 code) {
        switch (code) {
        case 5: return int(password.isEmpty() || confirmation != password);
        // This would refuse "neu", so the closing mrOk also shows that the second step does not
        // hang on the answer to code 6.
        case 6: return int(password != QStringLiteral("alt"));
        // At code 7 the confirmation argument carries the old password, since the edit it was
        // typed into has by then been reused for the new one.
        case 7: keptOld = confirmation; return 0;
        default: return 0;
        }
    };
    std::unique_ptr<TKvcLoginDlg> dlg(TKvcLoginDlg::CreateEx(
        nullptr, QStringLiteral("T"), QString(), QStringLiteral("anna"), QString(), cb, ldoUserDisabled | ldoChange));
    dlg->PasswordEdit->setText(QStringLiteral("falsch"));
    dlg->OkBtnClick();
    EXPECT_FALSE(dlg->SecondStep());
    EXPECT_EQ(dlg->ModalResult(), mrNone);
    dlg->PasswordEdit->setText(QStringLiteral("alt"));
    dlg->OkBtnClick();
    EXPECT_TRUE(dlg->SecondStep());
    EXPECT_EQ(dlg->ModalResult(), mrNone);
    // Both steps share this edit. If it were not emptied, the old password would stand there as
    // the start of the new one.
    EXPECT_TRUE(dlg->PasswordEdit->text().isEmpty());
    EXPECT_TRUE(dlg->Password2Edit->isVisibleTo(dlg.get()));
    dlg->PasswordEdit->setText(QStringLiteral("neu"));
    dlg->Password2Edit->setText(QStringLiteral("ne"));
    EXPECT_FALSE(dlg->OkBtn->isEnabled());
    dlg->Password2Edit->setText(QStringLiteral("neu"));
    EXPECT_TRUE(dlg->OkBtn->isEnabled());
    dlg->OkBtnClick();
    EXPECT_EQ(dlg->ModalResult(), mrOk);
    EXPECT_EQ(keptOld, QStringLiteral("alt"));
}

namespace {
// Every shown child lies wholly inside the window and no two overlap; a
// label or button is at least as wide as its text, so nothing is cut.
void expectLaidOutCleanly(QWidget *window, const QString &what)
{
    // A window that was never shown has neither its final style and font nor computed positions.
    // Polishing and activating the layout supply both, so the measurements below mean something.
    window->ensurePolished();
    if (window->layout())
        window->layout()->activate();
    QList<QWidget *> shown;
    // geometry() is relative to the parent, so only direct children can be compared with the
    // window and with each other. Inner parts of a child would also count as overlapping it.
    for (QWidget *child : window->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        if (child->isVisibleTo(window) && !child->isWindow())
            shown << child;
    for (int i = 0; i < shown.size(); ++i) {
        const QRect r = shown[i]->geometry();
        const QString name = what + QLatin1Char(' ') + shown[i]->objectName();
        EXPECT_TRUE(window->rect().contains(r)) << qPrintable(name);
        // Starting at i + 1 looks at each pair once and never compares a widget with itself.
        for (int j = i + 1; j < shown.size(); ++j)
            EXPECT_FALSE(r.intersects(shown[j]->geometry()))
                << qPrintable(name) << " overlaps " << qPrintable(shown[j]->objectName());
        if (auto *label = qobject_cast<QLabel *>(shown[i]); label && !label->text().isEmpty()) {
            // size() honours line breaks, so a hint of three lines needs three line heights and
            // the width of its longest line. contentsRect leaves out the label's frame and
            // margins.
            const QSize needed = label->fontMetrics().size(0, label->text());
            EXPECT_GE(label->contentsRect().width(), needed.width()) << qPrintable(name);
            EXPECT_GE(label->contentsRect().height(), needed.height()) << qPrintable(name);
        }
        if (auto *button = qobject_cast<QPushButton *>(shown[i])) {
            // The 8 pixels leave some room for the button's border beside the text.
            EXPECT_GE(button->width(), button->fontMetrics().horizontalAdvance(button->text()) + 8) << qPrintable(name);
        }
    }
}

// The next widget the Tab key reaches from `from` (skipping its own parts).
QWidget *nextTabStop(QWidget *from)
{
    // The focus chain is a ring, so the walk ends when it is back at the start. Whether a widget
    // is enabled is not looked at, so the order can be tested on buttons that are still disabled.
    for (QWidget *w = from->nextInFocusChain(); w && w != from; w = w->nextInFocusChain())
        if ((w->focusPolicy() & Qt::TabFocus) && !from->isAncestorOf(w) && w->isVisibleTo(from->window()))
            return w;
    return nullptr;
}

// A larger font for the scope of one case (the widgets made in it take it).
struct ScopedFontSize
{
    // Initialised before the constructor body runs, so it holds the font that was in force before
    // the change.
    QFont previous = QApplication::font();
    explicit ScopedFontSize(int pointSize)
    {
        QFont f = previous;
        f.setPointSize(pointSize);
        QApplication::setFont(f);
    }
    // The font applies to the whole application. Restoring it here works even when a test leaves
    // the scope early, so later tests are not measured with the large type.
    ~ScopedFontSize() { QApplication::setFont(previous); }
};
}

TEST_F(LoginDialog, TheHintPushesTheFieldsDownAndALongHintWidensTheDialog)
{
    // The short hint comes without a confirmation row, the three-line hint with one. The pair thus
    // shows the effect of the hint's width and height, and that of the extra row.
    std::unique_ptr<TKvcLoginDlg> small(
        TKvcLoginDlg::CreateEx(nullptr, QString(), QStringLiteral("kurz"), QString(), QString(), {}, 0));
    std::unique_ptr<TKvcLoginDlg> big(
        TKvcLoginDlg::CreateEx(nullptr, QString(),
                               QStringLiteral("eine sehr lange Zeile, die breiter ist als dreihundertvier Bildpunkte\n"
                                              "zweite Zeile\ndritte Zeile"),
                               QString(), QString(), {}, ldoConfirm));
    for (TKvcLoginDlg *dlg : {small.get(), big.get()}) {
        EXPECT_GE(dlg->Label1->geometry().top(), dlg->HintLabel->geometry().bottom());
        EXPECT_GE(dlg->UserNameEdit->geometry().top(), dlg->HintLabel->geometry().bottom());
        EXPECT_GT(dlg->PasswordEdit->y(), dlg->UserNameEdit->y());
        expectLaidOutCleanly(dlg, dlg->HintLabel->text().left(10));
    }
    EXPECT_GT(big->width(), small->width());
    EXPECT_GT(big->UserNameEdit->y(), small->UserNameEdit->y());
    EXPECT_TRUE(big->Password2Edit->isVisibleTo(big.get()));
    EXPECT_GT(big->Password2Edit->y(), big->PasswordEdit->y());
    EXPECT_FALSE(small->Password2Edit->isVisibleTo(small.get()));
    // The window is exactly as large as what it shows: no empty confirmation row.
    const auto marginBelow = [](QWidget *window) {
        // Measures the strip under the lowest visible child. A hidden confirmation row that still
        // took up space would make the strip larger in the small dialog than in the big one.
        int bottom = 0;
        for (QWidget *child : window->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
            if (child->isVisibleTo(window))
                bottom = qMax(bottom, child->geometry().bottom());
        return window->height() - bottom;
    };
    EXPECT_EQ(marginBelow(small.get()), marginBelow(big.get()));
}

TEST_F(LoginDialog, AHintChangedWhileTypingRefitsTheDialog)
{
    QString next;
    auto cb = [&](QString &, QString &, QString &, QString &hint, quint8 code) {
        // Code 2 arrives on each change of text, and the hint is passed by reference, so assigning
        // it here replaces the text shown in the dialog.
        if (code == 2)
            hint = next;
        return 0;
    };
    std::unique_ptr<TKvcLoginDlg> dlg(
        TKvcLoginDlg::CreateEx(nullptr, QString(), QStringLiteral("kurz"), QString(), QString(), cb, 0));
    // Taken before any typing, as the measure for growing with the long hint and for shrinking
    // back afterwards.
    const int shortWidth = dlg->width(), shortTop = dlg->UserNameEdit->y();
    next = QStringLiteral("Benutzer \"ein ziemlich langer Benutzername\" existiert bereits\nund noch eine Zeile");
    dlg->UserNameEdit->setText(QStringLiteral("a"));
    EXPECT_GT(dlg->width(), shortWidth);
    EXPECT_GT(dlg->UserNameEdit->y(), shortTop);
    expectLaidOutCleanly(dlg.get(), QStringLiteral("long"));
    // An emptied hint keeps its line: the fields stay where they were.
    next.clear();
    // The text must differ from "a", because setting the same text again emits no change and the
    // callback would not be asked.
    dlg->UserNameEdit->setText(QStringLiteral("ab"));
    EXPECT_EQ(dlg->UserNameEdit->y(), shortTop);
    EXPECT_EQ(dlg->width(), shortWidth);
}

TEST_F(LoginDialog, FitsItsTextsInBothLanguagesAndAtALargeFont)
{
    // Plain login, login with confirmation, and password change with a fixed user. With two fonts
    // and two languages that makes twelve dialogs.
    const quint16 options[] = {0, ldoConfirm, ldoChange | ldoUserDisabled};
    for (const int pointSize : {9, 18}) {
        // Has to stand before the dialog is made, since widgets take up the application font. It
        // is also destroyed after the dialogs of its pass.
        const ScopedFontSize font(pointSize);
        for (const quint16 language : {quint16(7), quint16(9)}) {
            SetCurrentLanguage(language);
            for (const quint16 option : options) {
                std::unique_ptr<TKvcLoginDlg> dlg(TKvcLoginDlg::CreateEx(nullptr, QStringLiteral("Tessaro"),
                                                                         QStringLiteral("Enter user name and password"),
                                                                         QString(), QString(), {}, option));
                expectLaidOutCleanly(
                    dlg.get(), QStringLiteral("%1pt lang %2 options %3").arg(pointSize).arg(language).arg(option));
                // Larger type makes a larger dialog, never a squeezed one.
                EXPECT_GE(dlg->UserNameEdit->height(), dlg->UserNameEdit->fontMetrics().height());
            }
        }
    }
}

TEST_F(LoginDialog, KeyboardFocusGoesFromTheFieldsToTheButtons)
{
    // ldoConfirm is needed to make the confirmation edit visible; nextTabStop would otherwise skip
    // it and the expected order would fail.
    std::unique_ptr<TKvcLoginDlg> dlg(
        TKvcLoginDlg::CreateEx(nullptr, QString(), QStringLiteral("H"), QString(), QString(), {}, ldoConfirm));
    QWidget *expected[] = {dlg->UserNameEdit, dlg->PasswordEdit, dlg->Password2Edit, dlg->OkBtn, dlg->CancelBtn};
    for (int i = 0; i + 1 < int(std::size(expected)); ++i)
        EXPECT_EQ(nextTabStop(expected[i]), expected[i + 1]) << i;
}

// --- logins and rights on the table ----------------------------------------------------

TEST_F(LoginFixture, NewHashVerifiesOlderHashIsUpgradedAtLogin)
{
    addUser(QStringLiteral("Anna"), legacy(QStringLiteral("pw"), QStringLiteral("Anna")), 9);
    EXPECT_FALSE(CheckUserPassword(QStringLiteral("Anna"), QStringLiteral("PW")));
    // A failed login must leave the older hash alone; only a proven password may be stored in the
    // new form.
    EXPECT_EQ(hashOf(QStringLiteral("Anna")), legacy(QStringLiteral("pw"), QStringLiteral("Anna")));
    EXPECT_TRUE(CheckUserPassword(QStringLiteral("Anna"), QStringLiteral("pw")));
    const QString upgraded = hashOf(QStringLiteral("Anna"));
    EXPECT_TRUE(upgraded.startsWith(QStringLiteral("$a2$")));
    EXPECT_TRUE(CheckUserPassword(QStringLiteral("Anna"), QStringLiteral("pw")));
    EXPECT_FALSE(CheckUserPassword(QStringLiteral("Anna"), QStringLiteral("px")));
    // A rewritten hash would have a new salt and so a different text. Equality shows that neither
    // the later success nor the later failure touched the row.
    EXPECT_EQ(hashOf(QStringLiteral("Anna")), upgraded);
    // The upgrade replaces the hash only; the rights seeded as 9 stay in the row.
    EXPECT_EQ(GetUserRights(QStringLiteral("Anna")), 9);
}

TEST_F(LoginFixture, UserNameReachesSQLOnlyAsAParameter)
{
    addUser(QStringLiteral("Anna"), MakeLoginPasswordHash(QStringLiteral("pw")), 63);
    // Pasted into a condition on username, this text would read username = 'x' OR '1'='1' and hold
    // for Anna's row too, giving true and 63. As a parameter it is just an unknown name, which
    // gives false and 0.
    const QString evil = QStringLiteral("x' OR '1'='1");
    EXPECT_FALSE(UserExists(evil));
    EXPECT_FALSE(CheckUserPassword(evil, QStringLiteral("pw")));
    EXPECT_EQ(GetUserRights(evil), 0);
    EXPECT_TRUE(UserExists(QStringLiteral("Anna")));
}

TEST_F(LoginFixture, FailedLoginSaysTheSameForUserAndPassword)
{
    addUser(QStringLiteral("Anna"), MakeLoginPasswordHash(QStringLiteral("pw")), 63);
    QString conf, hintWrongUser, hintWrongPassword;
    QString u1 = QStringLiteral("Nobody"), p1 = QStringLiteral("pw");
    QString u2 = QStringLiteral("Anna"), p2 = QStringLiteral("xx");
    // LoginCheck has the form of the dialog's callback and is called here as the dialog would for
    // code 6. Its arguments are references, hence the named variables.
    EXPECT_EQ(LoginCheck(u1, p1, conf, hintWrongUser, 6), 1);
    EXPECT_EQ(LoginCheck(u2, p2, conf, hintWrongPassword, 6), 1);
    // With one hint for both cases the dialog does not reveal whether a user name exists.
    EXPECT_EQ(hintWrongUser, hintWrongPassword);
    EXPECT_EQ(hintWrongUser, QStringLiteral("Kennwort ist nicht korrekt"));
}

TEST_F(LoginFixture, FirstWindowAfterLoginGetsTheUsersRights)
{
    addUser(QStringLiteral("Anna"), MakeLoginPasswordHash(QStringLiteral("pw")), int(atSelect | atUpdate));
    // A wrong password first keeps the dialog open; then the right one.
    WhenModalShown(QStringLiteral("KvcLoginDlg"), [](QWidget *w) {
        typeAndOK(w, QStringLiteral("Anna"), QStringLiteral("falsch"));
        EXPECT_EQ(loginDlg(w)->HintLabel->text(), QStringLiteral("Kennwort ist nicht korrekt"));
        EXPECT_TRUE(loginDlg(w)->isVisible());
        typeAndOK(w, QStringLiteral("Anna"), QStringLiteral("pw"));
    });
    // Nobody is logged in yet, so this call itself opens the login dialog and returns after the
    // handler has closed it with the right password.
    EXPECT_EQ(GetFormRights(QStringLiteral("Tw_some_form")), quint16(atSelect | atUpdate));
    EXPECT_EQ(CurrentUserName(), QStringLiteral("Anna"));
    // No handler is registered for a second dialog: the user is already known. The window name
    // makes no difference, as the table has only the login row.
    EXPECT_EQ(GetFormRights(QStringLiteral("Tw_other")), quint16(atSelect | atUpdate));

    // The hook narrows a window's rights to the user's.
    QObject form;
    // Starts with the six lowest bits set and is changed in place by the hook, which leaves just
    // the bits the user has as well.
    TAuthorities rights = TAuthorities(63);
    PermissionHook(dbf.get(), &form, nullptr, rights, QString());
    EXPECT_EQ(int(rights), int(atSelect | atUpdate));
}

TEST_F(LoginFixture, CancelledLoginGivesNoRights)
{
    addUser(QStringLiteral("Anna"), MakeLoginPasswordHash(QStringLiteral("pw")), 63);
    WhenModalShown(QStringLiteral("KvcLoginDlg"), [](QWidget *w) { loginDlg(w)->CancelBtn->click(); });
    // The result is 0 although Anna's row grants 63, because rights follow a completed login and
    // not the mere presence of a user.
    EXPECT_EQ(GetFormRights(QStringLiteral("Tw_some_form")), 0);
    EXPECT_TRUE(CurrentUserName().isEmpty());
}

TEST_F(LoginFixture, MenuCaptionAndOwnPasswordChange)
{
    addUser(QStringLiteral("Administrator"), MakeLoginPasswordHash(QStringLiteral("admin")), 63);
    addUser(QStringLiteral("Anna"), MakeLoginPasswordHash(QStringLiteral("alt")), 63);
    QString caption;
    // With nobody logged in the caption names the rights; for an ordinary user it becomes the
    // change of the own password, which is what the same menu entry then does.
    GetPermMenuCaption(caption);
    EXPECT_EQ(caption, QStringLiteral("Zugriffsrechte"));
    SetCurrentUserName(QStringLiteral("Anna"));
    GetPermMenuCaption(caption);
    EXPECT_EQ(caption, QStringLiteral("Kennwort ändern"));

    // The ordinary user gets the two-step change and never the window.
    WhenModalShown(QStringLiteral("KvcLoginDlg"), [](QWidget *w) {
        TKvcLoginDlg *dlg = loginDlg(w);
        EXPECT_FALSE(dlg->UserNameEdit->isEnabled());
        EXPECT_EQ(dlg->UserNameEdit->text(), QStringLiteral("Anna"));
        // This is the first step with the old password. The empty name is ignored because the
        // field is disabled, and no confirmation is shown yet.
        typeAndOK(w, QString(), QStringLiteral("alt"));
        ASSERT_TRUE(dlg->SecondStep());
        dlg->PasswordEdit->setText(QStringLiteral("neu"));
        dlg->Password2Edit->setText(QStringLiteral("neu"));
        dlg->OkBtnClick();
    });
    ShowPermissionForm(nullptr);
    // The pointer to the users window is still null, so ShowPermissionForm went to the password
    // dialog alone.
    EXPECT_TRUE(w_com_perm_form.isNull());
    EXPECT_TRUE(CheckUserPassword(QStringLiteral("Anna"), QStringLiteral("neu")));
    EXPECT_FALSE(CheckUserPassword(QStringLiteral("Anna"), QStringLiteral("alt")));
    // Both rows carry user_id 1, so this also shows that the change found its row by name and left
    // the administrator's untouched.
    EXPECT_TRUE(CheckUserPassword(QStringLiteral("Administrator"), QStringLiteral("admin")));
}

TEST_F(LoginFixture, EmptyTableCreatesTheAdministrator)
{
    EXPECT_TRUE(NoUsersYet());
    WhenModalShown(QStringLiteral("KvcLoginDlg"), [](QWidget *w) {
        TKvcLoginDlg *dlg = loginDlg(w);
        EXPECT_EQ(dlg->UserNameEdit->text(), QStringLiteral("Administrator"));
        EXPECT_FALSE(dlg->UserNameEdit->isEnabled());
        // The name is fixed, so only the password and its confirmation are filled in.
        typeAndOK(w, QString(), QStringLiteral("admin"), QStringLiteral("admin"));
        EXPECT_EQ(dlg->ModalResult(), mrOk);
        // The users window opens after the login dialog has closed, within the same
        // ShowPermissionForm call. Its handler is therefore registered from inside the first one.
        WhenModalShown(QStringLiteral("w_com_perm_form"), [](QWidget *form) {
            auto *perm = qobject_cast<Tw_com_perm_form *>(form);
            EXPECT_EQ(perm->UserNames(), QStringList{QStringLiteral("Administrator")});
            perm->SelectUser(QStringLiteral("Administrator"));
            // The administrator is protected twice: the button is disabled for his row, and
            // DeleteUser refuses when called directly.
            EXPECT_FALSE(perm->b_delete->isEnabled());
            EXPECT_TRUE(perm->b_password->isEnabled());
            EXPECT_FALSE(perm->DeleteUser(QStringLiteral("Administrator")));
            form->close();
        });
    });
    ShowPermissionForm(nullptr);
    // Creating the administrator also logs him in; no second dialog is needed.
    EXPECT_EQ(CurrentUserName(), QStringLiteral("Administrator"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM qs_userpr WHERE username = 'Administrator'")), 1);
    EXPECT_TRUE(hashOf(QStringLiteral("Administrator")).startsWith(QStringLiteral("$a2$")));
    EXPECT_TRUE(CheckUserPassword(QStringLiteral("Administrator"), QStringLiteral("admin")));
}

TEST_F(LoginFixture, CancellingTheAdministratorLeavesNoRow)
{
    WhenModalShown(QStringLiteral("KvcLoginDlg"), [](QWidget *w) {
        loginDlg(w)->CancelBtn->click();
        // The users window opens even after Cancel, with an empty list, and must be closed here or
        // ShowPermissionForm would not return.
        WhenModalShown(QStringLiteral("w_com_perm_form"), [](QWidget *form) {
            EXPECT_TRUE(qobject_cast<Tw_com_perm_form *>(form)->UserNames().isEmpty());
            form->close();
        });
    });
    ShowPermissionForm(nullptr);
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM qs_userpr")), 0);
    EXPECT_TRUE(CurrentUserName().isEmpty());
}

TEST_F(LoginFixture, AdministratorManagesUsers)
{
    addUser(QStringLiteral("Administrator"), legacy(QStringLiteral("admin"), QStringLiteral("Administrator")), 63);
    ScriptedMessageBoxes boxes;
    WhenModalShown(QStringLiteral("KvcLoginDlg"), [&](QWidget *w) {
        // The name field is already fixed to the administrator, so the empty user argument is
        // skipped.
        typeAndOK(w, QString(), QStringLiteral("admin"));
        WhenModalShown(QStringLiteral("w_com_perm_form"), [&](QWidget *form) {
            auto *perm = qobject_cast<Tw_com_perm_form *>(form);
            // A new user whose name exists is refused while the dialog stays open.
            WhenModalShown(QStringLiteral("KvcLoginDlg"), [](QWidget *d) {
                TKvcLoginDlg *dlg = loginDlg(d);
                typeAndOK(d, QStringLiteral("Administrator"), QStringLiteral("a"), QStringLiteral("a"));
                EXPECT_EQ(dlg->ModalResult(), mrNone);
                EXPECT_EQ(dlg->HintLabel->text(), QStringLiteral("Benutzer \"Administrator\" existiert bereits"));
                // Here the name is free but "a" and "b" differ, so OK must leave the dialog open a
                // second time. Only the third attempt is accepted.
                typeAndOK(d, QStringLiteral("Anna"), QStringLiteral("a"), QStringLiteral("b"));
                EXPECT_EQ(dlg->ModalResult(), mrNone);
                typeAndOK(d, QStringLiteral("Anna"), QStringLiteral("a"), QStringLiteral("a"));
            });
            // NewUser opens its own dialog and waits for it, which is why the handler above is
            // registered first.
            EXPECT_TRUE(perm->NewUser());
            EXPECT_EQ(perm->UserNames(), (QStringList{QStringLiteral("Administrator"), QStringLiteral("Anna")}));
            EXPECT_TRUE(perm->b_delete->isEnabled());
            // No spelling of the administrator's name deletes his row.
            for (const char *name : {"Administrator", "administrator", "ADMINISTRATOR", "aDministratoR"})
                EXPECT_FALSE(perm->DeleteUser(QLatin1String(name))) << name;
            // The four refusals come without a question; a box appears only for a user who may be
            // deleted.
            EXPECT_EQ(boxes.count(), 0);
            // The answer must be queued before DeleteUser, which asks and waits for it.
            boxes.answer(mbYes);
            EXPECT_TRUE(perm->DeleteUser(QStringLiteral("Anna")));
            EXPECT_EQ(perm->UserNames(), QStringList{QStringLiteral("Administrator")});
            form->close();
        });
    });
    ShowPermissionForm(nullptr);
    EXPECT_EQ(CurrentUserName(), QStringLiteral("Administrator"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM qs_userpr")), 1);
    EXPECT_EQ(scalar(QStringLiteral("SELECT prohibition FROM qs_userpr")), 63);
    // Logged in with the older hash: it has been replaced.
    EXPECT_TRUE(hashOf(QStringLiteral("Administrator")).startsWith(QStringLiteral("$a2$")));
}

TEST_F(LoginFixture, TheUsersListIsBoundToItsRowsWithInsertAndDeleteKeysAndItsMenu)
{
    addUser(QStringLiteral("Administrator"), legacy(QStringLiteral("admin"), QStringLiteral("Administrator")), 63);
    ScriptedMessageBoxes boxes;
    // Filled inside the handlers and compared after the window has closed, so a handler that never
    // ran shows up as an empty list.
    QStringList afterInsert, afterDelete;
    bool menuOffersBoth = false;
    WhenModalShown(QStringLiteral("KvcLoginDlg"), [&](QWidget *w) {
        typeAndOK(w, QString(), QStringLiteral("admin"));
        WhenModalShown(QStringLiteral("w_com_perm_form"), [&](QWidget *form) {
            auto *perm = qobject_cast<Tw_com_perm_form *>(form);
            // The list reads its rows through ds_perm from qry_perm. Both links are checked, since
            // a break in either would leave it without data.
            EXPECT_EQ(perm->ds_perm->DataSet(), perm->qry_perm);
            EXPECT_EQ(perm->rlc_perm->DataSource(), perm->ds_perm);
            // The Insert key asks for the new user as the button does.
            WhenModalShown(QStringLiteral("KvcLoginDlg"), [](QWidget *d) {
                typeAndOK(d, QStringLiteral("Bernd"), QStringLiteral("b"), QStringLiteral("b"));
            });
            perm->rlc_perm->setFocus();
            QTest::keyClick(perm->rlc_perm, Qt::Key_Insert);
            // Lets anything the key press has posted to the event loop run before the names are
            // read.
            QCoreApplication::processEvents();
            afterInsert = perm->UserNames();
            perm->SelectUser(QStringLiteral("Bernd"));
            QMenu *menu = TkvcDBListControl::SharedListPopupMenu();
            // The popup menu is shared between lists, so it has to be prepared for this one before
            // the state of its entries says anything about it.
            perm->rlc_perm->PrepareSharedPopupMenu(menu);
            const QList<QAction *> items = menu->actions();
            // The entries are found by position, so the size test comes first and keeps the
            // indices 6 and 7 within the list.
            menuOffersBoth = items.size() >= 8 && items[6]->isVisible() && items[6]->isEnabled()
                             && items[7]->isVisible() && items[7]->isEnabled();
            // The Delete key asks and removes the row.
            boxes.answer(mbYes);
            QTest::keyClick(perm->rlc_perm, Qt::Key_Delete);
            afterDelete = perm->UserNames();
            form->close();
        });
    });
    ShowPermissionForm(nullptr);
    EXPECT_EQ(afterInsert, (QStringList{QStringLiteral("Administrator"), QStringLiteral("Bernd")}));
    EXPECT_TRUE(menuOffersBoth);
    // One box in all: inserting asks nothing and deleting asks once. The ASSERT also guards the
    // call of last() below.
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.last().text, QStringLiteral("Benutzer \"Bernd\" aus der Liste entfernen ?"));
    EXPECT_EQ(afterDelete, QStringList{QStringLiteral("Administrator")});
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM qs_userpr WHERE username = 'Bernd'")), 0);
}

TEST_F(LoginFixture, PasswordButtonChangesTheSelectedUsersPassword)
{
    addUser(QStringLiteral("Administrator"), MakeLoginPasswordHash(QStringLiteral("admin")), 63);
    addUser(QStringLiteral("Anna"), legacy(QStringLiteral("alt"), QStringLiteral("Anna")), 63);
    // Setting the user directly avoids the login dialog, so the one handler below is for the
    // password change.
    SetCurrentUserName(QStringLiteral("Administrator"));
    Tw_com_perm_form form;
    form.initialise();
    EXPECT_FALSE(form.CreatingAdministrator());
    // Without a selected row there is no user whose password could be changed; the button becomes
    // enabled with SelectUser.
    EXPECT_FALSE(form.b_password->isEnabled());
    form.SelectUser(QStringLiteral("Anna"));
    EXPECT_TRUE(form.b_delete->isEnabled());
    ASSERT_TRUE(form.b_password->isEnabled());
    WhenModalShown(QStringLiteral("KvcLoginDlg"), [](QWidget *w) {
        TKvcLoginDlg *dlg = loginDlg(w);
        // The old password is checked against Anna's older hash, so this step has to understand
        // that form although the new password is stored in the newer one.
        typeAndOK(w, QString(), QStringLiteral("falsch"));
        EXPECT_EQ(dlg->HintLabel->text(), QStringLiteral("Das Kennwort ist nicht richtig"));
        EXPECT_FALSE(dlg->SecondStep());
        typeAndOK(w, QString(), QStringLiteral("alt"));
        ASSERT_TRUE(dlg->SecondStep());
        dlg->PasswordEdit->setText(QStringLiteral("neu"));
        dlg->Password2Edit->setText(QStringLiteral("neu"));
        dlg->OkBtnClick();
    });
    EXPECT_TRUE(form.ChangeSelectedPassword());
    EXPECT_TRUE(hashOf(QStringLiteral("Anna")).startsWith(QStringLiteral("$a2$")));
    EXPECT_TRUE(CheckUserPassword(QStringLiteral("Anna"), QStringLiteral("neu")));
    EXPECT_FALSE(CheckUserPassword(QStringLiteral("Anna"), QStringLiteral("alt")));
}

TEST_F(LoginFixture, TheUsersWindowFitsItsButtonsInBothLanguagesAndAtALargeFont)
{
    addUser(QStringLiteral("Administrator"), MakeLoginPasswordHash(QStringLiteral("admin")), 63);
    SetCurrentUserName(QStringLiteral("Administrator"));
    for (const int pointSize : {9, 18}) {
        const ScopedFontSize font(pointSize);
        for (const quint16 language : {quint16(7), quint16(9)}) {
            SetCurrentLanguage(language);
            // A new window for each pass, because font and language were changed just before and
            // have to be taken up when it is made.
            Tw_com_perm_form form;
            form.initialise();
            // The smallest size the layout asks for is the hardest case: buttons that are not cut
            // here have enough room in a larger window too.
            form.resize(form.minimumSizeHint());
            expectLaidOutCleanly(&form, QStringLiteral("%1pt lang %2").arg(pointSize).arg(language));
            // The buttons stand in a column beside the list, in the order of the focus chain.
            EXPECT_GE(form.b_new->x(), form.rlc_perm->geometry().right());
            EXPECT_LT(form.b_new->y(), form.b_delete->y());
            EXPECT_LT(form.b_delete->y(), form.b_password->y());
            // No user has been selected, so the buttons need not be enabled; nextTabStop goes by
            // focus policy and visibility and finds them all the same.
            EXPECT_EQ(nextTabStop(form.rlc_perm), form.b_new);
            EXPECT_EQ(nextTabStop(form.b_new), form.b_delete);
            EXPECT_EQ(nextTabStop(form.b_delete), form.b_password);
            EXPECT_EQ(form.b_new->text(), language == 9 ? QStringLiteral("New") : QStringLiteral("Hinzufügen"));
        }
    }
}
