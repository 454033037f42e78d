/*
 * Exercises the framework component from registration to shut-down: its defaults, debug options,
 * log, exception policy, document windows and the lookup of a database framework. Creating a
 * component registers it for the free functions, destroying it withdraws it, and the free
 * functions fall back to fixed behaviour in between. Log and exception tests set options on the
 * component, call a free function and then inspect the log file or the scripted message boxes.
 * Hooks in FrameworkGlobals outlive a single call, so tests that capture locals in them clear them
 * or depend on the framework's end to do so. Window tests add a main form with an MDI area on top
 * of the common fixture.
 */
#include "FrameworkFixture.h"

#include "common2/core/kvcDBFramework.h"
#include "common2/core/kvcFramework.h"
#include "platform/data/DB.h"
#include "platform/widgets/Forms.h"

#include <QFile>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QRegularExpression>
#include <QVBoxLayout>

#include <memory>
#include <stdexcept>
#include <sys/stat.h>

using FrameworkComponent = FrameworkFixture;

// Walks through three states: no framework, one alive in the inner scope, and none again. The free
// accessors have to give an answer in all three.
TEST_F(FrameworkComponent, RegistersItselfAndStartsWithItsDefaults)
{
    TkvcFramework *found = nullptr;
    // Before a framework exists the language falls back to "de" and the customer to empty text.
    EXPECT_FALSE(GetKvcFramework(found));
    QString text;
    GetDefaultLanguage(text);
    EXPECT_EQ(text, "de");
    GetCustomer(text);
    EXPECT_TRUE(text.isEmpty());
    EXPECT_FALSE(IsDebugEnabled());
    {
        TkvcFramework fw;
        ASSERT_TRUE(GetKvcFramework(found));
        EXPECT_EQ(found, &fw);
        EXPECT_EQ(fw.LogContextMask, 1u);
        EXPECT_EQ(fw.Customer, "KVC");
        EXPECT_EQ(fw.defaultOpenWindowOption, wooAsPrevious);
        EXPECT_EQ(fw.defaultActionOnException, aoeContinue);
        EXPECT_EQ(fw.defaultLanguage(), "de");
        EXPECT_EQ(fw.begriffLanguage, "de");
        GetCustomer(text);
        EXPECT_EQ(text, "KVC");
        fw.SetDefaultLanguage("en");
        GetDefaultLanguage(text);
        EXPECT_EQ(text, "en");
        // An empty language is not stored as such; it brings back the default "de".
        fw.SetDefaultLanguage("");
        GetDefaultLanguage(text);
        EXPECT_EQ(text, "de");
    }
    // Leaving the scope must have withdrawn the registration, or the lookup would hand out a
    // pointer to a dead object.
    EXPECT_FALSE(GetKvcFramework(found));
    GetWindowsUserName(text);
    EXPECT_FALSE(text.isEmpty());
}

TEST_F(FrameworkComponent, LoadedFillsCustomerAndTellsTheHook)
{
    TkvcFramework *told = nullptr;
    // The hook stays installed for the second component below, whose Loaded would overwrite the
    // pointer. The check on it therefore comes before that call.
    FrameworkGlobals.FrameworkLoadedProc = [&](TkvcFramework *fw) { told = fw; };
    TkvcFramework fw;
    // Clears the constructor's "KVC" so that Loaded has a gap to fill. The second component keeps
    // its value and shows that a given customer is not overwritten.
    fw.Customer.clear();
    fw.Loaded();
    EXPECT_EQ(fw.Customer, "unknown");
    EXPECT_EQ(told, &fw);
    TkvcFramework other;
    other.Loaded();
    EXPECT_EQ(other.Customer, "KVC");
}

// The setter normalises what it is given. Strong debug brings log writing with it, and options
// outside the kept five are dropped, so doEnable | doUseStdPassword | doDisableReg is read back as
// plain doEnable.
TEST_F(FrameworkComponent, DebugOptionsKeepOnlyTheFirstFive)
{
    const struct
    {
        TDebugOptions in, out;
    } cases[] = {
        {doStrongDebug, doStrongDebug | doWriteLog},
        {doDisableConnectDB, {}},
        {doEnable | doUseStdPassword | doDisableReg, doEnable},
        {doEnable | doDesignPhase | doShowBefore | doWriteLog, doEnable | doDesignPhase | doShowBefore | doWriteLog},
        {{}, {}},
    };
    // One component serves all rows, so the rows expecting an empty set also prove that the setter
    // replaces the old options and does not add to them.
    TkvcFramework fw;
    for (const auto &c : cases) {
        fw.SetDebugOptions(c.in);
        EXPECT_EQ(fw.DebugOptions(), c.out) << int(c.in);
    }
}

TEST_F(FrameworkComponent, DefaultLanguageSetterAsksOnlyOnAChange)
{
    TkvcFramework fw;
    int calls = 0;
    // The handler may rewrite the new language before it is stored: "fr" is asked for and "en" is
    // kept.
    fw.OnSetDefaultLanguage = [&](const QString &oldLang, QString &newLang) {
        ++calls;
        EXPECT_EQ(oldLang, "de");
        if (newLang == "fr")
            newLang = "en";
    };
    // Setting the language already in force must not reach the handler.
    fw.SetDefaultLanguage("de");
    EXPECT_EQ(calls, 0);
    fw.SetDefaultLanguage("fr");
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(fw.defaultLanguage(), "en");
}

TEST_F(FrameworkComponent, ImageListsAreClearedWhenFreed)
{
    TkvcFramework fw;
    // The same list goes into both properties, so one deletion has to clear two references. A
    // reference left behind would dangle.
    auto *list = new TImageList;
    fw.SetDefaultImageList(list);
    fw.SetDefaultGridTitleImageList(list);
    EXPECT_EQ(fw.defaultImageList(), list);
    delete list;
    EXPECT_EQ(fw.defaultImageList(), nullptr);
    EXPECT_EQ(fw.defaultGridTitleImageList(), nullptr);
}

// --- the log -------------------------------------------------------------------------

namespace {
// Gives empty text when the file cannot be opened, so a missing log reads like an empty one.
QString readAll(const QString &file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(f.readAll());
}
} // namespace

TEST_F(FrameworkComponent, LogEntryFormatAndFileMode)
{
    // Without a framework every entry is written.
    ASSERT_TRUE(WriteLog("first line", 4));
    ASSERT_TRUE(WriteLog("second", 1));
    const QString log = readAll(LogFileName());
    // An entry is "---" with date and time, CRLF, the text and another CRLF. The anchors at both
    // ends make the two entries account for the whole file, which also proves that the second was
    // appended.
    static const QRegularExpression entry(
        "^---\\d{4}\\.\\d{2}\\.\\d{2} \\d{2}:\\d{2}:\\d{2}\r\nfirst line\r\n---\\d{4}\\.\\d{2}\\.\\d{2} "
        "\\d{2}:\\d{2}:\\d{2}\r\nsecond\r\n$");
    EXPECT_TRUE(entry.match(log).hasMatch()) << log.toStdString();
    // The keyword is required here because stat names both the structure and the function called
    // below.
    struct stat st
    {};
    ASSERT_EQ(stat(QFile::encodeName(LogFileName()).constData(), &st), 0);
    // The mask strips the file type bits. What remains must be read and write for the owner and
    // nothing for group or others.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

// With a framework alive, an entry needs log writing switched on and its context bit in the mask.
// Context 4 with mask 1 gives 4 & 1 = 0 and is dropped; with mask 5 it gives 4 and is written.
TEST_F(FrameworkComponent, LogFollowsDebugOptionsAndContextMask)
{
    const struct
    {
        const char *name;
        TDebugOptions options;
        quint32 mask;
        int context;
        bool written;
    } cases[] = {
        {"logging off", doEnable, 1, 1, false},
        {"context in mask", doWriteLog, 1, 1, true},
        {"exception with mask 1", doWriteLog, 1, 4, false},
        {"exception with mask 5", doWriteLog, 5, 4, true},
        {"strong debug brings logging", doStrongDebug, 4, 4, true},
    };
    TkvcFramework fw;
    for (const auto &c : cases) {
        // Removed before each row, so that the file's existence speaks for this row alone.
        QFile::remove(LogFileName());
        fw.SetDebugOptions(c.options);
        fw.LogContextMask = c.mask;
        EXPECT_EQ(WriteLog("entry", c.context), c.written) << c.name;
        EXPECT_EQ(QFile::exists(LogFileName()), c.written) << c.name;
    }
}

TEST_F(FrameworkComponent, LogHookComesFirstAndSecretsNeverReachTheLog)
{
    QString handed;
    // Takes context 4 as handled and refuses the rest. The hook sees the text before the file
    // does, which is why masking has to happen ahead of it.
    FrameworkGlobals.WriteLogProc = [&](const QString &text, TDebugOptions, int context) {
        handed = text;
        return context == 4;
    };
    EXPECT_TRUE(WriteLog("handled", 4));
    EXPECT_FALSE(QFile::exists(LogFileName()));
    // Context 1 is refused by the hook and goes on to the file, so this connection string must be
    // masked in both places.
    EXPECT_TRUE(WriteLog(
        "Open failed: Provider=Microsoft.Jet.OLEDB.4.0;Data Source=x.mdb;Jet OLEDB:Database Password=geheim", 1));
    // With the hook gone the next entry goes straight to the file, and the captured text still
    // holds the connection string message for the checks below.
    FrameworkGlobals.WriteLogProc = nullptr;
    EXPECT_TRUE(WriteLog("login with User ID=anna;Password=geheim;Mode=Share", 1));
    const QString log = readAll(LogFileName());
    EXPECT_FALSE(log.contains("geheim"));
    EXPECT_FALSE(handed.contains("geheim"));
    EXPECT_FALSE(handed.contains("Provider="));
    // Masking replaces the value up to the semicolon and keeps its neighbours, so the entry stays
    // useful for diagnosis.
    EXPECT_TRUE(log.contains("User ID=anna;Password=***;Mode=Share")) << log.toStdString();
}

TEST_F(FrameworkComponent, SecretsAreMaskedByNamesHoldingPassPwdKennwortOrHash)
{
    QString handed;
    // Returning true marks the entry as handled, so the rows examine the masked text without
    // touching the file.
    FrameworkGlobals.WriteLogProc = [&](const QString &text, TDebugOptions, int) {
        handed = text;
        return true;
    };
    // The rows vary quoting, spacing, letter case and prefixes around the secret. Quotes go with
    // the value, so pw_hash='geheim' becomes pw_hash=***, while blanks around the equals sign
    // stay.
    struct
    {
        const char *text;
        const char *kept; // what stays readable
    } cases[] = {
        {"UPDATE qs_userpr SET pw_hash='geheim' WHERE username='anna'", "pw_hash=***"},
        {"\r\n    passwort_hash=\"geheim\"", "passwort_hash=***"},
        {"Parameters[1]= :hash=geheim", ":hash=***"},
        {"user_pwd = geheim", "user_pwd = ***"},
        {"KENNWORT=geheim;Name=anna", "KENNWORT=***;Name=anna"},
        {"PassPhrase: x; passphrase=geheim", "passphrase=***"},
    };
    for (const auto &c : cases) {
        WriteLog(QString::fromUtf8(c.text), 1);
        EXPECT_FALSE(handed.contains("geheim")) << c.text << " -> " << handed.toStdString();
        EXPECT_TRUE(handed.contains(QString::fromUtf8(c.kept))) << c.text << " -> " << handed.toStdString();
    }
    // The hook refers to a local of this test and must not outlive it.
    FrameworkGlobals.WriteLogProc = nullptr;
}

TEST_F(FrameworkComponent, UnwritableLogGivesFalse)
{
    // The folder does not exist and is not created by logging. The failure comes back as false,
    // not as an exception.
    SetLogFileName(temp.file("missing-folder/x.log"));
    EXPECT_FALSE(WriteLog("entry", 1));
}

// --- exceptions ----------------------------------------------------------------------

TEST_F(FrameworkComponent, ExceptionTextFormat)
{
    // The type name leads, then message, context and value follow, separated by CRLF. Empty parts
    // keep their separators, so the number of lines does not depend on the input.
    EXPECT_EQ(FrameworkExceptionText(EDatabaseError("Cannot get primary key for kv.qs_x"), "ctx", "val"),
              " Exception (EDatabaseError) \r\nCannot get primary key for kv.qs_x\r\nctx\r\nval");
    // This type carries a provider code, added to the first line as a dollar sign and hexadecimal
    // digits.
    EXPECT_EQ(FrameworkExceptionText(EOleException("Provider error", qint32(0x80004005u)), "c", ""),
              " Exception (EOleException)  ErrorCode=$80004005\r\nProvider error\r\nc\r\n");
    // Exceptions from the standard library are named with their namespace. Two empty parts after
    // "boom" leave two line ends.
    EXPECT_EQ(FrameworkExceptionText(std::runtime_error("boom"), "", ""),
              " Exception (std::runtime_error) \r\nboom\r\n\r\n");
}

TEST_F(FrameworkComponent, WithoutTheFrameworkTheBoxIsShownAndNothingLogged)
{
    boxes->answer(mbOK);
    // Flags 2 and 8 make a living framework return true or abort in the policy table below.
    // Without one they have no such effect: the box is shown and the call returns false.
    EXPECT_FALSE(HandleFrameworkException(EConvertError("bad"), "ctx", "v", 2 | 8));
    ASSERT_EQ(boxes->count(), 1);
    EXPECT_EQ(boxes->last().type, mtError);
    EXPECT_EQ(boxes->last().buttons, mbOK);
    EXPECT_EQ(boxes->last().text, " Exception (EConvertError) \r\nbad\r\nctx\r\nv");
    EXPECT_FALSE(QFile::exists(LogFileName()));
}

namespace {
// The three ways a call can end: it returns false, it returns true so that the caller raises
// again, or it throws EAbort.
enum Outcome { Returns, ReturnsTrue, Aborts };
}

// Each row combines debug options, the default policy and call flags. With no flags and no debug
// the policy decides; flag 4 shows a box whatever the policy, and enabled debugging shows one or
// calls the dialog hook.
TEST_F(FrameworkComponent, ExceptionPolicy)
{
    struct Case
    {
        const char *name;
        TDebugOptions options;
        TActionOnException policy;
        // In the rows, 4 asks for the platform's box, 2 makes the call return true, 8 makes it
        // abort, and 0x10 leads to the dialog hook when debugging is on.
        int flags;
        bool dialog; // an exception dialog hook is installed (answers True)
        Outcome outcome;
        int boxes;
        // Stays -1 when the dialog is not asked. Under aoeContinue the dialog receives 0x90, which
        // is 0x10 with 0x80 added; under aoeTerminate it receives the plain 0x10, meaning that
        // halting may be offered.
        int flagsSeenByDialog;
        bool terminated;
    };
    const Case cases[] = {
        {"continue", {}, aoeContinue, 0, false, Returns, 0, -1, false},
        {"reraise", {}, aoeReRaise, 0, false, ReturnsTrue, 0, -1, false},
        {"abort", {}, aoeAbort, 0, false, Aborts, 0, -1, false},
        {"show", {}, aoeShowException, 0, false, Returns, 1, -1, false},
        {"terminate", {}, aoeTerminate, 0, false, ReturnsTrue, 0, -1, true},
        {"platform box", {}, aoeReRaise, 4, false, Returns, 1, -1, false},
        {"platform box then raise", {}, aoeContinue, 4 | 2, false, ReturnsTrue, 1, -1, false},
        {"platform box then abort", {}, aoeContinue, 4 | 8, false, Aborts, 1, -1, false},
        {"debug: plain box", doEnable, aoeContinue, 0, false, Returns, 1, -1, false},
        {"debug: box then raise", doEnable, aoeContinue, 2, false, ReturnsTrue, 1, -1, false},
        {"debug: box then abort", doEnable, aoeContinue, 8, false, Aborts, 1, -1, false},
        {"debug: dialog, no halt", doEnable, aoeContinue, 0x10, true, ReturnsTrue, 0, 0x90, false},
        {"debug: dialog may halt", doEnable, aoeTerminate, 0x10, true, ReturnsTrue, 0, 0x10, false},
    };
    bool terminated = false;
    // Records a termination request in a local flag. It is replaced by an empty handler at the
    // end, since the flag dies with the test.
    Application::SetTerminateHandler([&]() { terminated = true; });
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh component per row keeps options and policy of one row out of the next.
        TkvcFramework fw;
        fw.SetDebugOptions(c.options);
        fw.defaultActionOnException = c.policy;
        int seen = -1;
        FrameworkGlobals.ExceptionMessageProc = nullptr;
        if (c.dialog)
            FrameworkGlobals.ExceptionMessageProc = [&](const std::exception &, const QString &, const QString &,
                                                        int f) {
                seen = f;
                return true;
            };
        boxes->clear();
        // Queues as many answers as boxes are expected; the count is compared after the call.
        for (int i = 0; i < c.boxes; ++i)
            boxes->answer(mbOK);
        terminated = false;
        // The application remembers termination too, so its own state is reset along with the
        // flag.
        Application::ResetTerminated();
        const EDatabaseError error("failed");
        if (c.outcome == Aborts) {
            EXPECT_THROW(HandleFrameworkException(error, "ctx", "", c.flags), EAbort);
        } else {
            EXPECT_EQ(HandleFrameworkException(error, "ctx", "", c.flags), c.outcome == ReturnsTrue);
        }
        EXPECT_EQ(boxes->count(), c.boxes);
        EXPECT_EQ(seen, c.flagsSeenByDialog);
        EXPECT_EQ(terminated, c.terminated);
    }
    FrameworkGlobals.ExceptionMessageProc = nullptr;
    Application::SetTerminateHandler({});
    Application::ResetTerminated();
}

TEST_F(FrameworkComponent, ExceptionsAreLoggedWithContextFour)
{
    TkvcFramework fw;
    fw.SetDebugOptions(doWriteLog);
    // Exceptions are logged under context 4, which mask 1 does not contain, so the first one
    // leaves no file.
    fw.LogContextMask = 1;
    HandleFrameworkException(EDatabaseError("not logged"), "", "", 0);
    EXPECT_FALSE(QFile::exists(LogFileName()));
    fw.LogContextMask = 4;
    HandleFrameworkException(EDatabaseError("logged"), "open", "", 0);
    // The text ends with the context "open" and a line end for the empty value, followed by the
    // entry's own.
    EXPECT_TRUE(readAll(LogFileName()).contains(" Exception (EDatabaseError) \r\nlogged\r\nopen\r\n"));
}

TEST_F(FrameworkComponent, AnExceptionEscapingAnEventHandlerIsShownThroughTheFrameworkAndTheProgramGoesOn)
{
    // Even under the silent policy the user sees why the action failed.
    auto fw = std::make_unique<TkvcFramework>();
    fw->defaultActionOnException = aoeContinue;
    // Throws from inside event delivery and passes other events to the base class.
    struct Thrower : QObject
    {
        bool event(QEvent *e) override
        {
            if (e->type() == QEvent::User)
                throw EDatabaseError(QStringLiteral("UNIQUE constraint failed: qs_kateg.begriff"));
            return QObject::event(e);
        }
    } thrower;
    boxes->answer(mbOK);
    // Posting and then flushing delivers the event through the application's notify, as in a
    // running program, instead of calling event() directly.
    QCoreApplication::postEvent(&thrower, new QEvent(QEvent::User));
    QCoreApplication::sendPostedEvents(&thrower);
    ASSERT_EQ(boxes->count(), 1);
    EXPECT_EQ(boxes->last().type, mtError);
    EXPECT_TRUE(boxes->last().text.contains(QStringLiteral("UNIQUE constraint failed")))
        << boxes->last().text.toStdString();
    // After the framework's end the plain box of the platform reports it.
    fw.reset();
    // The component is destroyed first and the framework units are ended after it, so the second
    // event meets neither.
    frameworkFinalise();
    boxes->answer(mbOK);
    QCoreApplication::postEvent(&thrower, new QEvent(QEvent::User));
    QCoreApplication::sendPostedEvents(&thrower);
    EXPECT_EQ(boxes->count(), 2);
    // Restores the started state before the fixture is torn down.
    frameworkInitialise();
}

// --- document windows and the shut-down question --------------------------------------

namespace {

// A document window whose close answer is set by the test. It counts how often it was asked and,
// across instances, how many windows were made.
class DocWindow : public TForm, public IKvcCloseQueryHandler
{
public:
    explicit DocWindow(QWidget *parent = nullptr) : TForm(parent)
    {
        // The style is set in the constructor, so the window is already an MDI child when the show
        // function receives it.
        SetFormStyle(fsMDIChild);
        ++created;
    }
    // Lets a test switch the handler off at run time, although the class implements the interface.
    bool HasCloseQueryHandler() const override { return hasHandler; }
    void CloseQueryHandler(QObject *, bool &canClose) override
    {
        ++asked;
        canClose = agrees;
    }
    bool hasHandler = true;
    bool agrees = true;
    int asked = 0;
    // Shared by all instances and set to zero in the fixture's SetUp, so counts start afresh in
    // each test.
    static int created;
};
int DocWindow::created = 0;

// Supplies a visible main form with an MDI area, registered as the application's main form, which
// the MDI functions work with.
class MainWindowFixture : public FrameworkFixture
{
protected:
    void SetUp() override
    {
        // The common set-up goes first, so the form is created with the framework already started.
        FrameworkFixture::SetUp();
        main = new TForm;
        auto *layout = new QVBoxLayout(main);
        area = new QMdiArea(main);
        layout->addWidget(area);
        main->resize(800, 600);
        main->show();
        Application::SetMainForm(main);
        DocWindow::created = 0;
    }
    void TearDown() override
    {
        // The application's reference is dropped before the form is deleted, so it does not point
        // to a destroyed window. The area is a child of the form and goes with it.
        Application::SetMainForm(nullptr);
        delete main;
        FrameworkFixture::TearDown();
    }
    TForm *main = nullptr;
    QMdiArea *area = nullptr;
};

} // namespace

// The return value tells creation from reuse: true when a window was made, false when the existing
// one was brought back or left alone.
TEST_F(MainWindowFixture, ShowMDIChildCreatesOnceAndBringsBack)
{
    QPointer<DocWindow> window;
    EXPECT_TRUE(ShowMDIChild(window));
    ASSERT_TRUE(window);
    EXPECT_EQ(DocWindow::created, 1);
    ASSERT_NE(window->MDISubWindow(), nullptr);
    EXPECT_EQ(area->activeSubWindow(), window->MDISubWindow());
    // Without the owner option the window has no owner, even though it sits in the main form's
    // area.
    EXPECT_EQ(FormOwner(window), nullptr);

    // Activates another window, so that the first has to regain activation below.
    QPointer<DocWindow> second;
    EXPECT_TRUE(ShowMDIChild(second));
    EXPECT_EQ(area->activeSubWindow(), second->MDISubWindow());

    // Minimized and asked again: restored (normal, the other is not maximized) and active.
    window->MDISubWindow()->showMinimized();
    EXPECT_FALSE(ShowMDIChild(window));
    // Still two: the minimized window was reused and no third one was constructed.
    EXPECT_EQ(DocWindow::created, 2);
    EXPECT_FALSE(window->MDISubWindow()->isMinimized());
    EXPECT_FALSE(window->MDISubWindow()->isMaximized());
    EXPECT_EQ(area->activeSubWindow(), window->MDISubWindow());

    // A window being destroyed is not shown again.
    window->setProperty("kvcDestroying", true);
    EXPECT_FALSE(ShowMDIChild(window));

    // Closed and gone: the next call makes a new one.
    delete window->MDISubWindow();
    EXPECT_TRUE(window.isNull());
    EXPECT_TRUE(ShowMDIChild(window));
    EXPECT_EQ(DocWindow::created, 3);
    // Painting is locked on the main form while a window is shown, and the lock must be released
    // again after all these calls.
    EXPECT_TRUE(main->updatesEnabled());
}

// Here no other window gives a state to follow, so the restored one is maximized. In the previous
// test a second, normal window kept it at normal size.
TEST_F(MainWindowFixture, MinimizedOnlyWindowComesBackMaximized)
{
    QPointer<DocWindow> window;
    ShowMDIChild(window);
    window->MDISubWindow()->showMinimized();
    EXPECT_FALSE(ShowMDIChild(window));
    EXPECT_TRUE(window->MDISubWindow()->isMaximized());
}

TEST_F(MainWindowFixture, MainWindowAsOwnerWhenTheOptionAsksForIt)
{
    TkvcFramework fw;
    // Changes the default owner from none to the main form. An owner passed by the caller, as
    // further down, takes precedence over this option.
    fw.FormsOptions = foMainFormIsOwner4MDIChildren;
    QPointer<DocWindow> window;
    ShowMDIChild(window);
    EXPECT_EQ(FormOwner(window), main);
    auto *owner = new QObject;
    QPointer<DocWindow> owned;
    ShowMDIChild(owned, owner);
    EXPECT_EQ(FormOwner(owned), owner);
    // The window goes with its owner, frame and all.
    QPointer<QMdiSubWindow> frame = owned->MDISubWindow();
    delete owner;
    EXPECT_TRUE(owned.isNull());
    EXPECT_TRUE(frame.isNull());
}

TEST_F(MainWindowFixture, ConstructorFailureLeavesTheLockReleased)
{
    QPointer<TForm> form;
    // The factory fails after the lock was taken. The exception has to reach the caller, the
    // pointer stays null and the main form must repaint again.
    EXPECT_THROW(ShowMDIChild([](QObject *) -> TForm * { throw EConvertError("no"); }, form), EConvertError);
    EXPECT_TRUE(form.isNull());
    EXPECT_TRUE(main->updatesEnabled());
}

// Windows are grouped by owner, none or the main form, and the question has to reach both groups.
// One refusal is enough to stop the close.
TEST_F(MainWindowFixture, CanCloseAllFormsAsksEveryOwner)
{
    TkvcFramework fw;
    QPointer<DocWindow> appOwned, mainOwned, silent;
    ShowMDIChild(appOwned);
    ShowMDIChild(silent);
    silent->hasHandler = false;
    silent->agrees = false; // without a handler it is not asked
    // Set after two windows exist, because the owner is fixed at creation: those two have none,
    // the third belongs to the main form.
    fw.FormsOptions = foMainFormIsOwner4MDIChildren;
    ShowMDIChild(mainOwned);

    EXPECT_TRUE(CanCloseAllForms());
    EXPECT_EQ(appOwned->asked, 1);
    EXPECT_EQ(mainOwned->asked, 1);
    EXPECT_EQ(silent->asked, 0);

    // One window at a time refuses and then agrees again, so a false result can be traced to that
    // window's group.
    for (DocWindow *refusing : {appOwned.data(), mainOwned.data()}) {
        refusing->agrees = false;
        EXPECT_FALSE(CanCloseAllForms());
        refusing->agrees = true;
    }
    // The per-owner question, with null for the windows without an owner and the main form for the
    // others.
    EXPECT_TRUE(FormsCloseQuery(nullptr));
    EXPECT_TRUE(FormsCloseQuery(main));
}

// --- finding the database framework ------------------------------------------------

TEST_F(FrameworkComponent, DatabaseFrameworkOfAComponent)
{
    // The lookup order shown here is: a component that is itself a database framework, the
    // framework's event, the globals' procedure, and finally the registered one.
    TkvcDBFramework *found = nullptr;
    QObject plain;
    EXPECT_FALSE(GetKvcDBFramework(found, &plain));
    EXPECT_EQ(found, nullptr);

    TkvcDBFramework registered;
    TkvcDBFramework other; // the last made is the registered one
    EXPECT_TRUE(GetKvcDBFramework(found, &plain));
    EXPECT_EQ(found, &other);
    // The component passed in is a database framework, so it is returned itself even though a
    // later one holds the registration.
    EXPECT_TRUE(GetKvcDBFramework(found, &registered));
    EXPECT_EQ(found, &registered);

    // The framework's event first, then the globals' procedure.
    TkvcFramework fw;
    QObject special;
    TDataSource source;
    // Preset to a non-null address, so that finding null at the end proves the event was called
    // with null.
    QObject *asked = &plain;
    // Answers for one component and records whom it was asked about. It supplies the framework
    // that is not registered, so its answer differs from the fallback.
    fw.GetKvcDBFrameworkFunc = [&](TkvcDBFramework *&db, QObject *component) {
        asked = component;
        if (component != &special)
            return false;
        db = &registered;
        return true;
    };
    FrameworkGlobals.GetDBFrameworkProc = [&](TkvcDBFramework *&db, QObject *component) {
        if (component != &plain)
            return false;
        db = &registered;
        return true;
    };
    EXPECT_TRUE(GetKvcDBFramework(found, &special));
    EXPECT_EQ(found, &registered);
    // The event refuses this component, so the answer comes from the globals' procedure.
    EXPECT_TRUE(GetKvcDBFramework(found, &plain));
    EXPECT_EQ(found, &registered);
    // A data source without a dataset is asked about as nothing.
    EXPECT_TRUE(GetKvcDBFramework(found, &source));
    EXPECT_EQ(asked, nullptr);
    // Both hooks refuse null, which leaves the registered framework as the answer.
    EXPECT_EQ(found, &other);
    FrameworkGlobals.GetDBFrameworkProc = nullptr;
}
