// The main window on the delivered database: it opens with its module bar
// and menus, asks before the program closes, and switches the interface
// language of its texts at run time, keeping the choice for the next start.
#include "support/DeliveredDatabase.h"
#include "support/ModalWindows.h"
#include "support/ScriptedMessageBoxes.h"

#include "welding/shell/dm_DataModule.h"
#include "welding/shell/m_qs_main.h"
#include "welding/wps/w_qs_wps_electric.h"

#include "common/utlLoginDlg.h"
#include "common/utlStdForm.h"
#include "common/utlStdKvcForm.h"
#include "common/w_com_perm_ado.h"
#include "common/ww/w_com_categories_ado_deen.h"
#include "common2/core/kvcCommonComp.h"
#include "common2/core/utlLocalize.h"
#include "common2/core/utlPrgState.h"
#include "common2/db/kvcStdDBClientDataSet.h"

#include "platform/data/ADODB.h"
#include "platform/jet/JetEngine.h"
#include "platform/vcl/ImgList.h"
#include "platform/widgets/Messages.h"
#include "support/GermanTitles.h"
#include "support/TempFolder.h"
#include "welding/pqr/w_qs_pqr.h"
#include "welding/qualification/w_tuv_cert_personal.h"
#include "welding/qualification/w_tuv_schwaufgaben.h"
#include "welding/shell/m_qs_images.h"
#include "welding/wps/w_qs_wps_auftrag.h"
#include <QAction>
#include <QFile>
#include <QIcon>
#include <QImage>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSet>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace {

// Runs the program's main window on the delivered database and checks it through its actions,
// module buttons and open windows. A fixture clears the stored desktop settings before and after a
// test, and open() builds the window, then the data module, then applies the settings. Message
// boxes take their answers from a script, and modal dialogs are handled by a callback registered
// before the click that raises them, since that click returns only when the dialog has ended.
// Document windows are reached through pointers outside the fixture, and the current user and
// language also outlive a test, so TearDown and the tests put them back. A derived fixture leaves
// an unsaved duplicate term behind to follow failed saves through posting and closing.
const QString kDesktop = QStringLiteral("~\\desktop");

// googletest makes a new object of this class for each test, so the members start empty. The
// settings, the user name, the language and the window pointers are not members and have to be
// reset by hand in SetUp and TearDown.
class MainWindow : public ::testing::Test
{
protected:
    // Puts the settings and the language into a known state but opens nothing, so a test can still
    // write its own settings before it calls open(). The key file is written here because open()
    // passes the program file to the data module.
    void SetUp() override
    {
        // A missing value means the default. A value left by an earlier run would otherwise decide
        // which bars LoadDesktopSettings shows.
        for (const char *ident : {"Language", "Show TaskBar", "Show LookOut", "Show Title"})
            DeletePrgStateValue(kDesktop, QLatin1String(ident));
        SetCurrentLanguage(7);
        delivered.writeKeyFile();
    }
    // Takes things down in the reverse of their dependence: the category window first, then the
    // main window, then the data module. The settings are deleted last, so that anything stored
    // while the windows go is removed too.
    void TearDown() override
    {
        SetCurrentUserName(QString());
        if (frm_com_categories)
            delete frm_com_categories.data();
        // No script of answers exists at this point, so the question before closing is switched
        // off. The check for null is needed because a test may have destroyed the window itself.
        if (form)
            form->SetAskOnClose(false);
        // The window goes while the data module is still there, so document windows that are
        // destroyed with it still have their database.
        form.reset();
        dm.reset();
        SetCurrentLanguage(7);
        for (const char *ident : {"Language", "Show TaskBar", "Show LookOut", "Show Title"})
            DeletePrgStateValue(kDesktop, QLatin1String(ident));
    }
    // Starts the program as a test needs it. Settings must be written before this call, because
    // they are read once here and before the window is shown. The assertion on the connection
    // leaves only this function when it fails, as googletest assertions do in a helper.
    void open()
    {
        // The window exists before the data module is created. A test that starts the program
        // twice resets both pointers first, window before data module.
        form.reset(CreateForm<TMainForm>());
        dm = std::make_unique<TDataMod>(nullptr, QStringList{"Tessaro"}, delivered.programFile());
        ASSERT_TRUE(dm->Connected());
        form->LoadDesktopSettings();
        form->show();
    }

    // Members are destroyed in reverse order of declaration, so the delivered database outlives
    // the window and the data module that use it.
    WeldingUnits units;
    DeliveredDatabase delivered;
    std::unique_ptr<TMainForm> form;
    std::unique_ptr<TDataMod> dm;
};

QString text(TMainForm *f, const char *action)
{
    return f->Action(QLatin1String(action))->text();
}

// A document window of the program's kind that may refuse to close.
class TestDocument : public TkvcForm, public IKvcCloseQueryHandler
{
public:
    explicit TestDocument(QWidget *parent = nullptr) : TkvcForm(parent)
    {
        setProperty("vclClassName", QStringLiteral("TTestDocument"));
        setObjectName(QStringLiteral("TestDocument"));
    }
    // Decides the answer to the close question. It can be changed while the window is open, so one
    // test can see both a refusal and a consent.
    bool refuse = false;
    // Counts the questions, which lets a test prove that the window was asked exactly once and not
    // merely that the program stayed open.
    int asked = 0;
    bool HasCloseQueryHandler() const override { return true; }
    // Counts first and answers afterwards, so a refused close is counted as well. The answer goes
    // back through the reference.
    void CloseQueryHandler(QObject *, bool &canClose) override
    {
        ++asked;
        canClose = !refuse;
    }

protected:
    void LoadResource() override
    {
        new QVBoxLayout(this);
        SetCaption(QStringLiteral("Testfenster"));
        resize(300, 200);
    }
};

// ShowMDIChild fills this pointer with a new document. Deleting the document's MDI subwindow
// deletes the document inside it, and the QPointer then becomes null by itself, which leaves it
// ready for the next test.
QPointer<TestDocument> testDocument;

} // namespace

TEST_F(MainWindow, OpensOnTheDeliveredDatabaseWithItsModuleBarAndMenus)
{
    // Set up before open(), so that a message raised during the start would be counted. The count
    // of 0 below therefore covers the whole start.
    ScriptedMessageBoxes boxes;
    open();
    EXPECT_EQ(boxes.count(), 0);
    EXPECT_EQ(MainForm, form.get());
    EXPECT_EQ(form->LookOut->count(), 3);
    EXPECT_EQ(form->LookOut->tabText(0), "Planer");
    EXPECT_EQ(form->llLookOutIconName->text(), "Tessaro");
    QToolButton *wps = form->ModuleButton("lob_WpsCustomer");
    ASSERT_NE(wps, nullptr);
    EXPECT_EQ(wps->text(), "Kunden WPS");
    EXPECT_TRUE(wps->isEnabled());
    EXPECT_FALSE(form->ModuleButton("lob_WpsForPqr")->isVisibleTo(form.get()));
    // Without a document window the record and edit menus are hidden and Close is disabled.
    EXPECT_FALSE(form->Action("mnu_Records_Item")->isVisible());
    EXPECT_FALSE(form->Action("mnu_Edit_Item")->isVisible());
    EXPECT_FALSE(form->Action("mnu_File_Close")->isEnabled());
    EXPECT_FALSE(form->Action("mnu_View_Comments")->isVisible());
    EXPECT_EQ(form->HelpFileName(), "Tessaro.chm");
    // The picture of the flag goes with the language: 15 is expected here in German, and 17 after
    // the switch to English in a later test.
    EXPECT_EQ(form->FlagImageIndex(), 15);
}

TEST_F(MainWindow, BarsFollowTheDesktopSettingsWithAnExactYes)
{
    // Three cases in one start. "YES" hides the module bar because only the exact lower-case "yes"
    // counts, "no" hides the title, and the window bar has no stored value since SetUp deleted it,
    // so it shows.
    WritePrgStateStr(kDesktop, "Show LookOut", "YES");
    WritePrgStateStr(kDesktop, "Show Title", "no");
    open();
    EXPECT_FALSE(form->pnl_LookOut->isVisible());
    EXPECT_FALSE(form->pnl_Title->isVisible());
    EXPECT_TRUE(form->bg_TaskBar->isVisible());
    // The menu ticks must agree with the bars, otherwise the first click on the item would appear
    // to do nothing.
    EXPECT_FALSE(form->Action("mnu_View_LookOut")->isChecked());
    EXPECT_TRUE(form->Action("mnu_View_TaskBar")->isChecked());
}

TEST_F(MainWindow, CloseQuestionNoKeepsTheWindowYesClosesAndSavesTheDesktop)
{
    open();
    form->Action("mnu_View_TaskBar")->trigger(); // hide the window bar
    // The answers are used up in order: No for the first close(), Yes for the second. The count is
    // 1 after the first and 2 after the second, so each attempt asks one question.
    ScriptedMessageBoxes boxes({mbNo, mbYes});
    EXPECT_FALSE(form->close());
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.last().text, QString::fromUtf8("Sind sie sicher, daß die Anwendung geschlossen werden soll?"));
    EXPECT_EQ(boxes.last().type, mtConfirmation);
    EXPECT_EQ(boxes.last().buttons, mbYesNo);
    EXPECT_TRUE(form->isVisible());

    EXPECT_TRUE(form->close());
    EXPECT_EQ(boxes.count(), 2);
    QString value;
    // SetUp deleted these values, so what is read here was stored since the start. The window bar
    // was hidden through its menu item and gives "no"; the module bar was not touched and gives
    // "yes".
    ASSERT_TRUE(ReadPrgStateStr(kDesktop, "Show TaskBar", value));
    EXPECT_EQ(value, "no");
    ASSERT_TRUE(ReadPrgStateStr(kDesktop, "Show LookOut", value));
    EXPECT_EQ(value, "yes");
    ASSERT_TRUE(ReadPrgStateStr(kDesktop, "Language", value));
    EXPECT_EQ(value, "de");
}

TEST_F(MainWindow, LanguageSwitchTranslatesTheWindowAndIsStored)
{
    open();
    form->Action("mnu_english")->trigger();
    EXPECT_EQ(GetCurrentLanguage(), 9);
    EXPECT_EQ(form->LookOut->tabText(1), "Master data");
    EXPECT_EQ(form->ModuleButton("lob_WpsCustomer")->text(), "Customer WPS");
    EXPECT_EQ(text(form.get(), "mnu_File_Exit"), "Exit");
    EXPECT_EQ(form->HelpFileName(), "TessaroEN.chm");
    EXPECT_EQ(form->FlagImageIndex(), 17);

    {
        // The script lives only in this block. The question itself must already be in English,
        // because the language was switched before closing.
        ScriptedMessageBoxes boxes({mbYes});
        EXPECT_TRUE(form->close());
        ASSERT_EQ(boxes.count(), 1);
        EXPECT_EQ(boxes.last().text, "Are you sure to close application?");
    }
    QString value;
    ASSERT_TRUE(ReadPrgStateStr(kDesktop, "Language", value));
    EXPECT_EQ(value, "en");
    EXPECT_EQ(SavedLanguageCode(), "en");

    // Back to German through the flag's popup item.
    form.reset();
    // The data module follows the window, in the same order as in TearDown, so that open() then
    // makes a fresh pair from the stored settings.
    dm.reset();
    open();
    EXPECT_EQ(form->ModuleButton("lob_WpsCustomer")->text(), "Customer WPS");
    form->Action("pmnu_german")->trigger();
    EXPECT_EQ(GetCurrentLanguage(), 7);
    EXPECT_EQ(form->ModuleButton("lob_WpsCustomer")->text(), "Kunden WPS");
    // The ampersand belongs to the expected text: in Qt it marks the letter that serves as
    // keyboard access.
    EXPECT_EQ(text(form.get(), "mnu_File_Exit"), "&Beenden");
}

// A caption longer than its button is broken between words, in both
// languages, so every line fits beside the picture and no word is lost.
TEST_F(MainWindow, LongModuleCaptionsWrapInsteadOfBeingCut)
{
    open();
    // Whether a caption is wrapped depends on the width its button has, so pending layout events
    // have to run before anything is measured.
    QApplication::processEvents();
    // Compares the caption without its line breaks: simplified() turns each run of white space,
    // newlines included, into one space. The full text must come back whichever gap was chosen for
    // the break, so a lost word shows up at once.
    auto check = [this](const QString &full) {
        QToolButton *b = form->ModuleButton("lob_Pqr");
        EXPECT_EQ(b->text().simplified(), full) << b->text().toStdString();
        EXPECT_TRUE(b->text().contains(QLatin1Char('\n'))) << b->text().toStdString();
        const QFontMetrics fm(b->font());
        // Each line is measured on its own and must leave room for the picture. With a picture 32
        // wide and a button 200 wide, for example, no line may be wider than 168.
        for (const QString &line : b->text().split(QLatin1Char('\n')))
            EXPECT_LE(fm.horizontalAdvance(line) + b->iconSize().width(), b->width()) << line.toStdString();
        // Wrapping is of use only if the button grows with it: two lines need at least twice the
        // height of the font.
        EXPECT_GE(b->height(), 2 * fm.height());
        // Short captions stay as they are.
        EXPECT_FALSE(form->ModuleButton("lob_WpsCustomer")->text().contains(QLatin1Char('\n')));
    };
    check(QString::fromUtf8("Verfahrens- Prüfungen WPQR"));
    form->Action("mnu_english")->trigger();
    QApplication::processEvents();
    check(QStringLiteral("Welding procedure qualification report (WPQR)"));
}

// A compound word too long for its button breaks after its hyphen instead
// of losing its middle; the same caption in English breaks between words.
TEST_F(MainWindow, ALongCompoundCaptionBreaksAfterItsHyphen)
{
    open();
    form->resize(1000, 700);
    // The page has to be the current one before its buttons are measured, since their width
    // follows the page.
    form->LookOut->setCurrentIndex(2);
    QApplication::processEvents();
    QToolButton *b = form->ModuleButton("lob_schwzeit_masseber");
    const QFontMetrics fm(b->font());
    const QString full = QString::fromUtf8("Schweißzeit-Masseberechnung");
    // The widths depend on the font of the machine, so the test is skipped where nothing has to be
    // broken. Four average characters are added as a margin: a text of 160, a picture of 32 and an
    // average of 7 give 220, and a button of 220 or more skips the test.
    if (fm.horizontalAdvance(full) + b->iconSize().width() + 4 * fm.averageCharWidth() <= b->width())
        GTEST_SKIP() << "the caption fits in one line with this font";
    // The hyphen stays at the end of the first line and no space is added, so the two lines put
    // together give the word as it was.
    EXPECT_EQ(b->text().toStdString(), "Schweißzeit-\nMasseberechnung");
    for (const QString &line : b->text().split(QLatin1Char('\n')))
        EXPECT_LE(fm.horizontalAdvance(line) + b->iconSize().width(), b->width()) << line.toStdString();
    // Back to one line where it was not needed: the short captions stay as they are.
    EXPECT_EQ(form->ModuleButton("lob_ManEinheiten")->text(), "Einheiten");
    form->Action("mnu_english")->trigger();
    QApplication::processEvents();
    EXPECT_EQ(b->text().simplified().toStdString(), "Welding time – mass calculation");
}

// The menu bar in its order, the edit and record shortcuts, and the items
// that open ticked or hidden.
TEST_F(MainWindow, MenusStandInTheirOrderWithTheirShortcuts)
{
    open();
    auto *bar = form->findChild<QMenuBar *>(QStringLiteral("MainMenu1"));
    ASSERT_NE(bar, nullptr);
    QStringList menus;
    for (QAction *a : bar->actions())
        menus << a->objectName();
    // Compared as a whole list, so a missing menu, an extra one or a changed order all fail here.
    // Object names are used because they do not change with the language.
    EXPECT_EQ(menus, QStringList({"mnu_File_Item", "mnu_View_Item", "mnu_Records_Item", "mnu_Edit_Item",
                                  "mnu_Window_Item", "mnu_Help_Item"}));
    // An empty string stands for an item that must have no shortcut: a QKeySequence made from it
    // is empty and equals the one of an action without keys.
    const struct
    {
        const char *item, *keys;
    } shortcuts[] = {{"mnu_Records_Count", "Ctrl+R"}, {"mnu_Edit_Insert", "Ctrl+E"}, {"mnu_Edit_Copy", "Ctrl+K"},
                     {"mnu_Edit_Delete", "Ctrl+L"},   {"mnu_Edit_Toggle", "Ctrl+B"}, {"mnu_Edit_Post", "Ctrl+S"},
                     {"mnu_Edit_Cancel", ""},         {"mnu_Records_First", ""}};
    for (const auto &s : shortcuts)
        EXPECT_EQ(form->Action(QLatin1String(s.item))->shortcut(), QKeySequence(QLatin1String(s.keys))) << s.item;
    // The language and the web pages are submenus of the view and help menus.
    EXPECT_EQ(form->Action("mnu_english")->parent(), form.get());
    // A submenu appears in its parent menu as an action, so the parent's list of actions shows
    // where it hangs.
    EXPECT_TRUE(form->Action("mnu_View_Item")->menu()->actions().contains(form->Action("mnu_Language_Item")));
    EXPECT_TRUE(form->Action("mnu_Help_Item")->menu()->actions().contains(form->Action("mnu_Help_Web_Item")));
    EXPECT_TRUE(form->Action("mnu_View_Title")->isChecked());
    EXPECT_FALSE(form->Action("mnu_File_GraphicOutput")->isVisible());
    EXPECT_EQ(form->PopupLang->actions(),
              QList<QAction *>({form->Action("pmnu_english"), form->Action("pmnu_german")}));
}

TEST_F(MainWindow, EveryModuleButtonAndTheWindowMenusAreEnabled)
{
    open();
    // The name is written out with each check, so a failure tells which button is disabled while
    // the loop goes on to the others.
    for (const char *name : {"lob_ManKategorien",     "lob_WpsStandard",    "lob_WpsCustomer",
                             "lob_CertPersonal",      "lob_SchwAufgaben",   "lob_Pqr",
                             "lob_ManSkizze",         "lob_ManWerkstoff",   "lob_ManGas",
                             "lob_ManPulver",         "lob_ManSZW",         "lob_ManNormblatt",
                             "lob_ManFirma",          "lob_ManLogo",        "lob_ManEinheiten",
                             "lob_rechner_szw",       "lob_mag_schweissen", "lob_worwaermtemp",
                             "lob_schwzeit_masseber", "lob_schaeffler",     "lob_delong"})
        EXPECT_TRUE(form->ModuleButton(QLatin1String(name))->isEnabled()) << name;
    for (const char *name : {"mnu_View_Permissions", "mnu_View_KeyTable", "mnu_Help_Content", "mnu_Help_Search",
                             "mnu_View_Config", "mnu_Help_Info", "mnu_File_Import"})
        EXPECT_TRUE(form->Action(QLatin1String(name))->isEnabled()) << name;
}

// Every window the module bar and the menus open fits a screen of 1366x768
// with its layout: a document window needs no more than the MDI area of the
// main window at that size, a dialog no more than the screen. Where the
// environment names a folder (TESSARO_SCREENSHOT_DIR), each window is saved
// there as a picture, in German and in English.
TEST_F(MainWindow, EveryWindowFitsAScreenOf1366x768)
{
    ScriptedMessageBoxes boxes;
    // A reserve of Cancel answers for boxes that the windows may raise while they open or close.
    // Their number is not checked in this test, unlike in most others here.
    for (int i = 0; i < 40; ++i)
        boxes.answer(mbCancel);
    open();
    // Without a user the category window would first ask for a login, and the login dialog would
    // be measured in its place.
    SetCurrentUserName(kAdministratorName);
    const QSize screen(1366, 768);
    // The main window maximised on that screen: its title bar and the
    // desktop's panel take about 40 pixels.
    form->setWindowState(Qt::WindowNoState);
    // 768 less 40 leaves a main window of 1366 by 728. The MDI area measured later is smaller
    // again, since the bars and the menus take their share.
    const QSize mainSize(screen.width(), screen.height() - 40);
    form->resize(mainSize);
    // A window manager applies the size when it gets round to it; the
    // checks below measure whatever size the window then has.
    static_cast<void>(QTest::qWaitFor([&] { return form->size() == mainSize; }, 3000));
    QApplication::processEvents();
    // Empty when the variable is not set. The measuring is the same in both cases; only the saving
    // of pictures depends on it.
    const QString shots = qEnvironmentVariable("TESSARO_SCREENSHOT_DIR");
    const char *windows[] = {"lob_WpsStandard",  "lob_WpsCustomer",   "lob_SchwAufgaben",   "lob_CertPersonal",
                             "lob_Pqr",          "lob_ManKategorien",  "lob_ManSkizze",
                             "lob_ManWerkstoff", "lob_ManLogo",       "lob_ManGas",         "lob_ManPulver",
                             "lob_ManSZW",       "lob_ManNormblatt",  "lob_ManFirma",       "lob_ManEinheiten",
                             "lob_rechner_szw",  "lob_schaeffler",    "lob_mag_schweissen", "lob_worwaermtemp",
                             "lob_schwzeit_masseber", "lob_delong", "mnu_View_Config"};
    // The least size a window can be given: the layout's need and the minimum set by hand,
    // whichever is larger in each direction. A hint of 800x400 and a minimum of 600x500 give
    // 800x500.
    const auto needs = [](QWidget *w) { return w->minimumSizeHint().expandedTo(w->minimumSize()); };
    // The windows are opened anew for each language, because longer texts can raise the least
    // width of a layout.
    for (const quint16 language : {quint16(7), quint16(9)}) {
        SwitchApplicationLanguage(language);
        for (const char *name : windows) {
            SCOPED_TRACE(std::string(name) + (language == 9 ? " (English)" : " (German)"));
            // A window with its own event loop is measured and closed from inside it.
            bool modalSeen = false;
            // A click that opens a modal window does not return before that window has ended. The
            // timer still fires in the window's own event loop, every 20 milliseconds, and so its
            // callback can measure and close the window while the click is waiting.
            QTimer watch;
            watch.setInterval(20);
            // The windows already visible before the click, the main window among them. Whatever
            // is visible later and not in this set was opened by the click.
            QSet<QWidget *> before;
            for (QWidget *w : QApplication::topLevelWidgets())
                if (w->isVisible())
                    before.insert(w);
            QObject::connect(&watch, &QTimer::timeout, [&] {
                if (modalSeen)
                    return;
                // Qt's own modal window is preferred. The loop below looks for a substitute only
                // while none is found, and takes only a TForm, so that menus and tooltips are not
                // mistaken for the opened window.
                QWidget *modal = QApplication::activeModalWidget();
                // A window that runs its own loop without being modal to Qt.
                for (QWidget *w : QApplication::topLevelWidgets())
                    if (!modal && w->isVisible() && !before.contains(w) && w->windowType() != Qt::Popup
                        && w->windowType() != Qt::ToolTip && qobject_cast<TForm *>(w))
                        modal = w;
                // The timer may fire before the window is on the screen; the next tick then tries
                // again, because modalSeen is still false.
                if (!modal || !modal->isVisible())
                    return;
                // Set before the events are processed, since the next line can let the timer fire
                // again. Without this order the callback would enter itself and treat the same
                // window twice.
                modalSeen = true;
                QApplication::processEvents();
                const std::string modalName = modal->objectName().toStdString();
                // Two measures: what the layout needs at least, and the size the window really
                // took including its frame. A window may pass the first and still open larger than
                // the screen.
                EXPECT_LE(needs(modal).width(), screen.width()) << modalName;
                EXPECT_LE(needs(modal).height(), screen.height()) << modalName;
                EXPECT_LE(modal->frameGeometry().width(), screen.width()) << modalName;
                EXPECT_LE(modal->frameGeometry().height(), screen.height()) << modalName;
                if (!shots.isEmpty())
                    modal->grab().save(QStringLiteral("%1/%2-%3.png").arg(shots, QLatin1String(name)).arg(language));
                // Closed as the user would; a window that ends its own loop
                // only by a result is given one.
                modal->close();
                if (auto *f = qobject_cast<TForm *>(modal); f && f->isVisible())
                    f->SetModalResult(mrCancel);
            });
            watch.start();
            // The table mixes two kinds of names. Those of the module bar have a button;
            // mnu_View_Config has none and is started through its menu action instead.
            if (QToolButton *b = form->ModuleButton(QLatin1String(name)))
                b->click();
            else
                form->Action(QLatin1String(name))->trigger();
            // Stopped before events are processed again, so that the callback cannot seize a
            // window that is meant for the checks below.
            watch.stop();
            QApplication::processEvents();
            // A window of its own beside the main window fits the screen.
            bool ownSeen = false;
            for (QWidget *w : QApplication::topLevelWidgets()) {
                // Leaves the windows that stand beside the main one without being modal. Documents
                // in the MDI area are not top-level windows and do not turn up in this loop.
                if (!w->isVisible() || before.contains(w) || w->isModal() || w->windowType() == Qt::Popup
                    || w->windowType() == Qt::ToolTip)
                    continue;
                ownSeen = true;
                const std::string ownName = w->objectName().toStdString();
                EXPECT_LE(needs(w).width(), screen.width()) << ownName;
                EXPECT_LE(needs(w).height(), screen.height()) << ownName;
                EXPECT_LE(w->frameGeometry().height(), screen.height()) << ownName;
                if (!shots.isEmpty())
                    w->grab().save(QStringLiteral("%1/%2-%3.png").arg(shots, QLatin1String(name)).arg(language));
                w->close();
            }
            QWidget *document = form->ActiveDocumentForm();
            // The click must have led to one of the three kinds: a modal window, a window of its
            // own or a document. Without this check a button that does nothing would pass every
            // measurement.
            ASSERT_TRUE(modalSeen || ownSeen || document) << "no window opened";
            if (!document)
                continue;
            QApplication::processEvents();
            // The viewport is the space a document can really use, which is less than the main
            // window. It is read again for each document because the bars around it may have
            // changed.
            const QSize room = form->MDIClient->viewport()->size();
            EXPECT_LE(needs(document).width(), room.width()) << document->objectName().toStdString();
            EXPECT_LE(needs(document).height(), room.height()) << document->objectName().toStdString();
            if (!shots.isEmpty())
                form->grab().save(QStringLiteral("%1/%2-%3.png").arg(shots, QLatin1String(name)).arg(language));
            form->MDIClient->closeAllSubWindows();
            // Deletions requested with deleteLater wait for the event loop and are not carried out
            // by closing alone. They are run here, so that no closed window is still around when
            // the next name is opened.
            QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }
    SwitchApplicationLanguage(7);
}

TEST_F(MainWindow, CategoryMaintenanceOpensOnceAndASecondClickActivatesIt)
{
    ScriptedMessageBoxes boxes;
    open();
    // Nobody logged in: the login comes first, and without it no window opens.
    bool asked = false;
    // Registered before the click, because the click stays inside the dialog until Cancel is
    // pressed. The flag proves that the dialog did come; a null window alone could have other
    // causes.
    WhenModalShown(QStringLiteral("KvcLoginDlg"), [&asked](QWidget *login) {
        asked = true;
        login->findChild<QPushButton *>(QStringLiteral("CancelBtn"))->click();
    });
    form->ModuleButton("lob_ManKategorien")->click();
    EXPECT_TRUE(asked);
    EXPECT_TRUE(frm_com_categories.isNull());

    SetCurrentUserName(kAdministratorName);
    form->ModuleButton("lob_ManKategorien")->click();
    ASSERT_FALSE(frm_com_categories.isNull());
    // Remembers which window was opened first. Comparing pointers later tells the same window
    // brought forward from a second one that looks alike.
    QPointer<Tfrm_com_categories> first = frm_com_categories;
    EXPECT_EQ(first->Caption(), "DB-Pflege");
    EXPECT_EQ(first->MainImageList(), form->ImageList_Stammdaten_LargeImages);
    EXPECT_EQ(first->MainImageIndex(), 10);
    ASSERT_EQ(form->bg_TaskBar->Buttons().size(), 1);
    EXPECT_TRUE(form->Action("mnu_Records_Item")->isVisible());
    EXPECT_TRUE(form->Action("mnu_File_Close")->isEnabled());

    // Another window comes to the front; the button brings the same window back.
    ShowMDIChild(testDocument);
    ASSERT_FALSE(testDocument.isNull());
    form->MDIClient->setActiveSubWindow(testDocument->MDISubWindow());
    EXPECT_EQ(form->ActiveDocumentForm(), testDocument.data());
    form->ModuleButton("lob_ManKategorien")->click();
    EXPECT_EQ(frm_com_categories.data(), first.data());
    // The category window and the test document make 2. A third would mean that the button had
    // opened its window again.
    EXPECT_EQ(form->MDIClient->subWindowList().size(), 2);
    EXPECT_EQ(form->ActiveDocumentForm(), first.data());
    EXPECT_EQ(boxes.count(), 0);
    delete testDocument->MDISubWindow();
}

TEST_F(MainWindow, StandardWpsOpensTheWpsWindowOnce)
{
    ScriptedMessageBoxes boxes;
    open();
    form->ModuleButton("lob_WpsStandard")->click();
    ASSERT_FALSE(w_qs_wps_standard_form.isNull());
    // Kept for the comparison after the second click, which has to find this very window and leave
    // a single subwindow.
    QPointer<Tw_qs_wps_electric_form> first = w_qs_wps_standard_form;
    EXPECT_EQ(first->Caption(), "Standard WPS");
    EXPECT_EQ(first->Mode(), kWpsStandard);
    EXPECT_EQ(first->OrderId(), kSampleOrderId);
    form->ModuleButton("lob_WpsStandard")->click();
    EXPECT_EQ(w_qs_wps_standard_form.data(), first.data());
    EXPECT_EQ(form->MDIClient->subWindowList().size(), 1);
    EXPECT_EQ(boxes.count(), 0);
    // Deleting the subwindow takes the form with it, and the program's pointer must then be null
    // so that the button can open a new one.
    delete first->MDISubWindow();
    EXPECT_TRUE(w_qs_wps_standard_form.isNull());
}

TEST_F(MainWindow, TheProgramAndItsDocumentWindowsShowTheirPictures)
{
    ScriptedMessageBoxes boxes;
    open();
    // QIcon objects cannot be compared with each other, so both sides are drawn at 32x32 and
    // compared pixel by pixel.
    const auto image = [](const QIcon &icon) { return icon.pixmap(32, 32).toImage(); };
    ASSERT_FALSE(form->windowIcon().isNull());
    EXPECT_EQ(image(form->windowIcon()), image(ApplicationIcon()));
    EXPECT_EQ(image(QApplication::windowIcon()), image(ApplicationIcon()));
    // Each window's picture of the main window's image lists.
    const struct
    {
        const char *button;
        // A function and not a pointer, because the table is filled before any of the buttons is
        // clicked and the windows do not exist yet. It is called after the click.
        std::function<TkvcForm *()> window;
        TImageList *list;
        int index;
    } cases[] = {
        {"lob_WpsStandard", [] { return w_qs_wps_standard_form.data(); }, form->WPSImagesList, 1},
        {"lob_WpsCustomer", [] { return w_qs_wps_auftrag_form.data(); }, form->WPSImagesList, 4},
        {"lob_CertPersonal", [] { return w_tuv_cert_personal_form.data(); }, form->CertImagesList, 3},
        {"lob_SchwAufgaben", [] { return w_tuv_schwaufgaben_form.data(); }, form->CertImagesList, 0},
        {"lob_Pqr", [] { return w_qs_pqr_form.data(); }, form->PQRImagesList, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.button);
        form->ModuleButton(QLatin1String(c.button))->click();
        TkvcForm *w = c.window();
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->MainImageList(), c.list);
        EXPECT_EQ(w->MainImageIndex(), c.index);
        // Two empty pictures would be equal, so the comparison after this line means something
        // only if the list has a picture at that index.
        ASSERT_FALSE(c.list->Icon(c.index).isNull());
        EXPECT_EQ(image(w->windowIcon()), image(c.list->Icon(c.index)));
        // A Qt window without an icon of its own shows the application's. This check rules out
        // that case, which the comparison with the list's picture would catch only if the two
        // pictures differ.
        EXPECT_NE(image(w->windowIcon()), image(ApplicationIcon()));
    }
}

TEST_F(MainWindow, InEnglishNoWindowKeepsAGermanColumnTitle)
{
    ScriptedMessageBoxes boxes;
    open();
    SetCurrentUserName(kAdministratorName);
    // The windows are opened in German first and switched while open, so the test covers the
    // change of titles that are already on the screen and not only their first setting.
    for (const char *name : {"lob_ManKategorien",  "lob_WpsStandard",  "lob_WpsCustomer",
                             "lob_CertPersonal",   "lob_SchwAufgaben", "lob_Pqr",
                             "lob_ManSkizze",      "lob_ManWerkstoff", "lob_ManGas",
                             "lob_ManPulver",      "lob_ManSZW",       "lob_ManNormblatt",
                             "lob_ManFirma",       "lob_ManLogo",      "lob_rechner_szw",
                             "lob_mag_schweissen", "lob_worwaermtemp", "lob_schwzeit_masseber",
                             "lob_schaeffler",     "lob_delong"})
        form->ModuleButton(QLatin1String(name))->click();
    form->Action("mnu_english")->trigger();
    // Of the 20 buttons clicked at least 15 must have led to a document window; otherwise the loop
    // below could pass by having almost nothing to look at.
    ASSERT_GE(form->MDIClient->subWindowList().size(), 15);
    // The titles still in German are joined into one text and compared with an empty one, so that
    // a failure prints the titles themselves and the window they belong to.
    for (QMdiSubWindow *w : form->MDIClient->subWindowList())
        EXPECT_EQ(GermanTitlesLeft(w->widget()).join(QLatin1Char('\n')).toStdString(), "")
            << w->widget()->objectName().toStdString();
    form->Action("pmnu_german")->trigger();
}

// The window bar's caption and buttons take the open windows' new titles.
TEST_F(MainWindow, TheWindowBarFollowsTheLanguageSwitch)
{
    ScriptedMessageBoxes boxes;
    open();
    form->ModuleButton("lob_WpsStandard")->click();
    form->ModuleButton("lob_CertPersonal")->click();
    QApplication::processEvents();
    // Reads the buttons anew at each call, because their texts are expected to change between the
    // calls.
    const auto barTexts = [&] {
        QStringList texts;
        for (TfcButtonGroupItem *b : form->bg_TaskBar->Buttons())
            texts << b->text();
        return texts;
    };
    ASSERT_EQ(barTexts().size(), 2);
    // The caption names the active window, which is the one opened last, and not the first of the
    // two.
    EXPECT_EQ(form->llLookOutIconName->text(), QStringLiteral("Schweißpersonal"));
    form->Action("mnu_english")->trigger();
    QWidget *active = form->ActiveDocumentForm();
    ASSERT_NE(active, nullptr);
    EXPECT_EQ(active->windowTitle(), QStringLiteral("Welding personnel"));
    EXPECT_EQ(form->llLookOutIconName->text(), active->windowTitle());
    EXPECT_TRUE(barTexts().contains(QStringLiteral("Welding personnel"))) << barTexts().join(u'|').toStdString();
    EXPECT_FALSE(barTexts().contains(QStringLiteral("Schweißpersonal"))) << barTexts().join(u'|').toStdString();
    form->Action("pmnu_german")->trigger();
    EXPECT_EQ(form->llLookOutIconName->text(), QStringLiteral("Schweißpersonal"));
}

TEST_F(MainWindow, ItsDocumentWindowsGoWhileItIsStillWhole)
{
    ScriptedMessageBoxes boxes;
    open();
    form->ModuleButton("lob_WpsStandard")->click();
    ASSERT_FALSE(w_qs_wps_standard_form.isNull());
    // Held as a plain QObject so that qobject_cast has to ask the object for its class. While
    // destructors run, an object counts only as the class whose destructor is at work, so the cast
    // succeeds only as long as the main window's own part has not gone.
    QObject *main = form.get();
    bool gone = false, mainWhole = false;
    QObject::connect(w_qs_wps_standard_form.data(), &QObject::destroyed, [&] {
        gone = true;
        // Asked while the main window is being destroyed: still the main window, not a bare widget.
        mainWhole = qobject_cast<TMainForm *>(main) != nullptr;
    });
    // The window is destroyed without a question, and the count of 0 at the end confirms that none
    // was put.
    form->SetAskOnClose(false);
    form.reset();
    EXPECT_TRUE(gone);
    EXPECT_TRUE(mainWhole);
    EXPECT_EQ(boxes.count(), 0);
}

TEST_F(MainWindow, Message2423OpensTheCategoryWindowAtItsCategory)
{
    ScriptedMessageBoxes boxes;
    open();
    SetCurrentUserName(kAdministratorName);
    // The message carries a bare pointer to the UTF-16 text. The string is therefore a named
    // variable that lives until SendMessage has returned.
    const QString key = QStringLiteral("K_PROZESS");
    const qintptr result = SendMessage(form.get(), WM_KVC_EDITCATEGORY, 0, reinterpret_cast<qintptr>(key.utf16()));
    ASSERT_FALSE(frm_com_categories.isNull());
    // The message answers with the address of the category window, so the sender learns which
    // window was opened or found.
    EXPECT_EQ(result, reinterpret_cast<qintptr>(frm_com_categories.data()));
    EXPECT_EQ(frm_com_categories->CurrentCategory(), key);
    // A second message keeps the one window.
    QPointer<Tfrm_com_categories> first = frm_com_categories;
    // No category is passed this time. The message must still find the open window and not make
    // another.
    SendMessage(form.get(), WM_KVC_EDITCATEGORY, 0, 0);
    EXPECT_EQ(frm_com_categories.data(), first.data());
    EXPECT_EQ(form->MDIClient->subWindowList().size(), 1);
    EXPECT_EQ(boxes.count(), 0);
}

TEST_F(MainWindow, LanguageSwitchReachesEveryOpenWindow)
{
    ScriptedMessageBoxes boxes;
    open();
    SetCurrentUserName(kAdministratorName);
    form->ModuleButton("lob_ManKategorien")->click();
    ShowMDIChild(testDocument);
    ASSERT_FALSE(frm_com_categories.isNull());
    ASSERT_FALSE(testDocument.isNull());
    form->Action("mnu_english")->trigger();
    // The switch has to arrive at a window of the program, at a document the main window knows
    // nothing special about, and at the main window itself.
    EXPECT_EQ(frm_com_categories->Language(), 9);
    EXPECT_EQ(testDocument->Language(), 9);
    EXPECT_EQ(form->Language(), 9);
    // Opens the popup below the flag, whose ticks and texts are then checked in the new language.
    // It is hidden again before one of its actions is triggered.
    form->cmdFlag->click();
    EXPECT_TRUE(form->Action("pmnu_english")->isChecked());
    EXPECT_EQ(form->Action("pmnu_german")->text(), "German");
    form->PopupLang->hide();
    form->Action("pmnu_german")->trigger();
    EXPECT_EQ(frm_com_categories->Language(), 7);
    EXPECT_EQ(testDocument->Language(), 7);
    delete testDocument->MDISubWindow();
}

TEST_F(MainWindow, UsersAndRightsWindowOpensFromTheViewMenu)
{
    open();
    bool shown = false;
    // The delivered database has no users yet: the administrator is asked
    // for first; without one the window opens empty.
    WhenModalShown(QStringLiteral("KvcLoginDlg"), [&shown](QWidget *login) {
        login->findChild<QPushButton *>(QStringLiteral("CancelBtn"))->click();
        WhenModalShown(QStringLiteral("w_com_perm_form"), [&shown](QWidget *perm) {
            shown = true;
            perm->close();
        });
    });
    form->Action("mnu_View_Permissions")->trigger();
    EXPECT_TRUE(shown);
    // The closed window may still wait for its deletion. It is carried out here, before the
    // pointer is checked for null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(w_com_perm_form.isNull());
}

TEST_F(MainWindow, KeyTableUpdateAsksForTheAdministrator)
{
    {
        // A connection of its own in its own block, so it is closed again before the program opens
        // the same file. The new row has the key 7, which the key table does not yet know.
        JetDatabase db;
        db.open(delivered.fileName(), delivered.key(), false);
        db.execute("INSERT INTO qs_stoff (werkstoff_id, bezeichnung) VALUES (7, 'S355')");
    }
    // Asks the database afresh at each call, through the data module, so it can be used only after
    // open(). It gives -1 when the table has no entry, which also counts as not yet updated in the
    // checks for 7.
    auto maxid = [this]() -> qint64 {
        JetStatement st = dm->db_ADO->Engine().prepare("SELECT maxid FROM qs_keysv WHERE table_name = 'qs_stoff'");
        return st.step() ? st.int64(0) : -1;
    };
    ScriptedMessageBoxes boxes;
    open();
    // Nobody logged in: the administrator's login comes first; cancelled, nothing changes.
    int asked = 0;
    WhenModalShown(QStringLiteral("KvcLoginDlg"), [&asked](QWidget *login) {
        ++asked;
        login->findChild<QPushButton *>(QStringLiteral("CancelBtn"))->click();
    });
    form->Action("mnu_View_KeyTable")->trigger();
    EXPECT_EQ(asked, 1);
    // The stored number must not have moved to 7, the highest key in use after the inserted row,
    // as long as the administrator has not logged in.
    EXPECT_NE(maxid(), 7);
    // Another user is asked for the administrator too, and stays logged in when that fails.
    SetCurrentUserName(QStringLiteral("Schweißer"));
    WhenModalShown(QStringLiteral("KvcLoginDlg"), [&asked](QWidget *login) {
        ++asked;
        login->findChild<QPushButton *>(QStringLiteral("CancelBtn"))->click();
    });
    form->Action("mnu_View_KeyTable")->trigger();
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(CurrentUserName(), QStringLiteral("Schweißer"));
    EXPECT_NE(maxid(), 7);
    // The administrator: no question, the table follows the keys in use.
    SetCurrentUserName(kAdministratorName);
    form->Action("mnu_View_KeyTable")->trigger();
    // Still 2: the earlier dialogs were counted once each, and the administrator is not asked for
    // a login again.
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(maxid(), 7);
    EXPECT_EQ(boxes.count(), 0);
}

TEST_F(MainWindow, WindowMenuArrangesEachItsOwnWayAndListsTheOpenWindows)
{
    ScriptedMessageBoxes boxes;
    open();
    form->resize(1200, 900);
    QList<QPointer<TestDocument>> docs;
    for (int i = 0; i < 3; ++i) {
        // Empties only the pointer; the window shown before stays open and is kept in docs. With a
        // null pointer ShowMDIChild makes another document, which gives three windows in the end.
        testDocument.clear();
        ShowMDIChild(testDocument);
        ASSERT_FALSE(testDocument.isNull());
        testDocument->SetCaption(QStringLiteral("Fenster %1").arg(i + 1));
        docs << testDocument;
    }
    QApplication::processEvents();
    const QRect area = form->MDIClient->viewport()->rect();
    // Looks the position up at each call, because every command below moves the windows.
    auto geometry = [&](int i) { return docs[i]->MDISubWindow()->geometry(); };

    form->Action("mnu_Window_TileHorz")->trigger();
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(geometry(i).width(), area.width()) << i;
        // One pixel of tolerance, since the height seldom divides by three: 800 gives 266 for each
        // window and leaves 2 pixels to be shared out.
        EXPECT_NEAR(geometry(i).height(), area.height() / 3, 1) << i;
    }
    // The windows stand from top to bottom in the order in which they were opened.
    EXPECT_LT(geometry(0).top(), geometry(1).top());
    EXPECT_LT(geometry(1).top(), geometry(2).top());

    form->Action("mnu_Window_TileVert")->trigger();
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(geometry(i).height(), area.height()) << i;
        EXPECT_NEAR(geometry(i).width(), area.width() / 3, 1) << i;
    }
    EXPECT_LT(geometry(0).left(), geometry(1).left());

    // Symbols: the minimised windows along the bottom, the open one left as it is.
    docs[0]->MDISubWindow()->showMinimized();
    docs[2]->MDISubWindow()->showMinimized();
    QApplication::processEvents();
    // Taken after the other two were minimised, so the comparison shows what the arranging does
    // and not what the minimising did.
    const QRect open1 = geometry(1);
    form->Action("mnu_Window_Arrange")->trigger();
    EXPECT_EQ(geometry(1), open1);
    EXPECT_EQ(geometry(0).bottom(), area.bottom());
    EXPECT_EQ(geometry(2).bottom(), area.bottom());
    EXPECT_EQ(geometry(0).left(), area.left());
    // QRect::right() is the last column inside the rectangle: a window at 0 with a width of 200
    // ends at 199, and its neighbour begins at 200. The open window between the two in the order
    // takes no place in the row.
    EXPECT_EQ(geometry(2).left(), geometry(0).right() + 1);

    // The menu lists the open windows; choosing one brings it to the front.
    QMenu *menu = form->findChild<QMenu *>(QStringLiteral("mnu_Window"));
    ASSERT_NE(menu, nullptr);
    // Sent by hand, since the list is built when the menu is about to show. The menu itself does
    // not have to appear.
    emit menu->aboutToShow();
    QStringList listed;
    for (QAction *a : menu->actions())
        if (a->objectName().startsWith(QLatin1String("mnu_Window_Open")))
            listed << a->text();
    EXPECT_EQ(listed, (QStringList{"&1 Fenster 1", "&2 Fenster 2", "&3 Fenster 3"}));
    emit menu->aboutToShow(); // listed again, not twice
    int items = 0;
    for (QAction *a : menu->actions())
        items += a->objectName().startsWith(QLatin1String("mnu_Window_Open"));
    EXPECT_EQ(items, 3);
    // The third window was minimised above, so choosing it must both restore it and make it the
    // active one.
    form->findChild<QAction *>(QStringLiteral("mnu_Window_Open3"))->trigger();
    EXPECT_EQ(form->MDIClient->activeSubWindow(), docs[2]->MDISubWindow());
    EXPECT_FALSE(docs[2]->MDISubWindow()->isMinimized());
    for (auto &d : docs)
        delete d->MDISubWindow();
}

TEST_F(MainWindow, HelpMenuWebPagesFollowTheirSettings)
{
    TempFolder stores;
    // Set before the program starts, so that the machine-wide settings come from an empty
    // temporary folder and the web items begin without an address.
    qputenv("TESSARO_KEYSTORE_MACHINE_DIR", QFile::encodeName(stores.file("machine")));
    open();
    QMenu *web = form->findChild<QMenu *>(QStringLiteral("mnu_Help_Web"));
    ASSERT_NE(web, nullptr);
    EXPECT_EQ(web->title(), QStringLiteral("Tessaro im &Web"));
    const char *items[] = {"mnu_Help_Web_Publisher", "mnu_Help_Web_Kavlin", "mnu_Help_Web_Tessaro",
                           "mnu_Help_Web_Forum"};
    for (const char *item : items)
        EXPECT_FALSE(form->Action(QLatin1String(item))->isEnabled()) << item;
    ASSERT_TRUE(WritePrgStateStr(QStringLiteral("HKEY_KVC_LM\\Web"), QStringLiteral("Tessaro"),
                                 QStringLiteral("https://tessaro.example/")));
    // An address that is no web page. It is stored like the other, but its item must stay
    // disabled, which shows that the kind of address is examined and not only its presence.
    ASSERT_TRUE(WritePrgStateStr(QStringLiteral("HKEY_KVC_LM\\Web"), QStringLiteral("SupportForum"),
                                 QStringLiteral("file:///bin/sh")));
    // The settings were written after the start, and the items take them up when the help menu is
    // about to show. The signal is sent by hand for that reason.
    emit form->findChild<QMenu *>(QStringLiteral("mnu_Help"))->aboutToShow();
    EXPECT_TRUE(form->Action("mnu_Help_Web_Tessaro")->isEnabled());
    EXPECT_FALSE(form->Action("mnu_Help_Web_Forum")->isEnabled()); // no web address
    EXPECT_FALSE(form->Action("mnu_Help_Web_Kavlin")->isEnabled());
    EXPECT_EQ(WebPageAddress(QStringLiteral("Tessaro")), QUrl(QStringLiteral("https://tessaro.example/")));
    // The texts follow the language.
    ScriptedMessageBoxes boxes({mbYes});
    form->SwitchLanguage(9);
    EXPECT_EQ(web->title(), QStringLiteral("Tessaro in Web"));
    EXPECT_EQ(text(form.get(), "mnu_Help_Web_Forum"), QStringLiteral("Online-Support Forum"));
    // The variable belongs to the whole process and would reach the tests that run after this one.
    qunsetenv("TESSARO_KEYSTORE_MACHINE_DIR");
}

TEST_F(MainWindow, AWindowThatRefusesToCloseKeepsTheProgramWithoutTheQuestion)
{
    open();
    ShowMDIChild(testDocument);
    ASSERT_FALSE(testDocument.isNull());
    testDocument->refuse = true;
    {
        // No answers are given because no box may come: the documents are asked first, and a
        // refusal ends the closing before the program puts its own question.
        ScriptedMessageBoxes boxes;
        EXPECT_FALSE(form->close());
        EXPECT_EQ(boxes.count(), 0);
        EXPECT_EQ(testDocument->asked, 1);
        EXPECT_TRUE(form->isVisible());
    }
    // Agreeing window, question answered Yes: the document windows close too.
    testDocument->refuse = false;
    ScriptedMessageBoxes boxes({mbYes});
    EXPECT_TRUE(form->close());
    EXPECT_EQ(boxes.count(), 1);
    // Closed subwindows may leave the MDI area only when pending events are processed, so this
    // comes before the list is read.
    QApplication::processEvents();
    EXPECT_TRUE(form->MDIClient->subWindowList().isEmpty());
}

TEST_F(MainWindow, CalculatorButtonsFollowThePageWidth)
{
    open();
    form->resize(1000, 700);
    form->LookOut->setCurrentIndex(2);
    QApplication::processEvents();
    // The width of the page in its present layout, read after the events have run. A page of 240,
    // for instance, calls for buttons of 228.
    const int page = form->LookOut->currentWidget()->width();
    for (const char *name : {"lob_rechner_szw", "lob_schaeffler", "lob_mag_schweissen", "lob_worwaermtemp",
                             "lob_schwzeit_masseber", "lob_delong"}) {
        QToolButton *b = form->ModuleButton(QLatin1String(name));
        EXPECT_EQ(b->width(), page - 12) << name;
        // The whole button lies on its page.
        EXPECT_LE(b->geometry().right(), page) << name;
    }
    // The counterpart: a button that does not follow the page width has to stay narrower.
    EXPECT_LT(form->ModuleButton("lob_ManEinheiten")->width(), page - 12);
}

namespace {

// The category maintenance of the running program with a new term typed in
// that already exists: saving it fails in the database.
class MainWindowEdits : public MainWindow
{
protected:
    // Brings the program to the point just before a save that must fail. Nothing is posted here:
    // the new term stands in the record being inserted, and each test chooses its own way of
    // posting it.
    void openWithDuplicate()
    {
        open();
        SetCurrentUserName(kAdministratorName);
        form->ModuleButton("lob_ManKategorien")->click();
        ASSERT_FALSE(frm_com_categories.isNull());
        ASSERT_TRUE(frm_com_categories->LocateCategory(QStringLiteral("K_PROZESS")));
        // Comes before Append(), because the window has to allow editing before a new record can
        // be typed in.
        NESetEditingAllowed(frm_com_categories->NE, true);
        // The lists the window built in memory are nothing to save.
        EXPECT_FALSE(NEQuerySave(frm_com_categories->NE, qsfReportOnly));
        items = frm_com_categories->wqry_items;
        // Puts the dataset into its insert state, which expectTheEditKept() later looks for.
        items->Append();
        items->FieldByName(QStringLiteral("begriff"))->SetAsString(kDuplicate);
    }
    // The refusal is reported once, by the action that posted, in the
    // exception dialog; the action has ended, so only Continue is offered.
    void continueAtTheReport()
    {
        // This only registers the handler, so it has to be called before the step that fails, and
        // once for each report expected. The handler presses Continue, which lets the failing
        // action return to the test.
        WhenModalShown(QStringLiteral("utlExceptMesForm"), [this](QWidget *dlg) {
            ++reported;
            for (QPlainTextEdit *memo : dlg->findChildren<QPlainTextEdit *>())
                reportText += memo->toPlainText();
            EXPECT_FALSE(dlg->findChild<QPushButton *>(QStringLiteral("b_raise"))->isEnabled());
            EXPECT_FALSE(dlg->findChild<QPushButton *>(QStringLiteral("b_abort"))->isEnabled());
            dlg->findChild<QPushButton *>(QStringLiteral("b_continue"))->click();
        });
    }
    // The window, the program and the new term are all still there: in the
    // record being inserted, or among the window's unsaved changes.
    void expectTheEditKept()
    {
        ASSERT_FALSE(frm_com_categories.isNull());
        EXPECT_TRUE(frm_com_categories->isVisible());
        EXPECT_TRUE(form->isVisible());
        // A failed save may leave the term in either of two places. If the record was never posted
        // it is still in the insert state; if it was accepted in memory and refused by the
        // database, it is among the pending changes and is found by its text.
        if (items->State() == dsInsert) {
            EXPECT_EQ(items->FieldByName(QStringLiteral("begriff"))->AsString(), kDuplicate);
        } else {
            EXPECT_GT(items->ChangeCount(), 0);
            EXPECT_TRUE(items->Locate(QStringLiteral("begriff"), kDuplicate));
        }
    }
    const QString kDuplicate = QString::fromUtf8("MIG-Schweißen");
    // Belongs to the category window and is valid only while that window exists. It is set by
    // openWithDuplicate().
    TkvcStdDBClientDataSet *items = nullptr;
    // Counts over the whole test and is not reset between steps, so a second failure brings it to
    // 2.
    int reported = 0;
    QString reportText;
};

} // namespace

TEST_F(MainWindowEdits, AFailingPostFromTheNavigatorIsReportedAndTheEditStays)
{
    openWithDuplicate();
    auto *post = frm_com_categories->findChild<TwwNavButton *>(QStringLiteral("navb_Post"));
    ASSERT_NE(post, nullptr);
    ASSERT_TRUE(post->isEnabled());
    continueAtTheReport();
    // Returns only after the report has been answered, so the count and the text can be checked
    // straight away.
    QTest::mouseClick(post, Qt::LeftButton);
    EXPECT_EQ(reported, 1);
    // The word comes from the database's own message, so the report names the cause and not merely
    // that saving failed.
    EXPECT_TRUE(reportText.contains(QStringLiteral("UNIQUE"))) << reportText.toStdString();
    expectTheEditKept();
}

TEST_F(MainWindowEdits, AFailingPostFromTheMenuCommandIsReportedAndTheEditStays)
{
    openWithDuplicate();
    continueAtTheReport();
    // Sent straight to the document window, without a click on a button, to show that this way of
    // posting also reports its failure just once.
    SendMessage(frm_com_categories.data(), WM_KVC_COMMAND, kcmPost, 0);
    EXPECT_EQ(reported, 1);
    expectTheEditKept();
}

TEST_F(MainWindowEdits, ClosingTheProgramAsksTheDocumentWindowsFirstAndCancelKeepsAll)
{
    openWithDuplicate();
    ScriptedMessageBoxes boxes({mbCancel});
    EXPECT_FALSE(form->close());
    // The window's save question, and nothing after it.
    ASSERT_EQ(boxes.count(), 1);
    // The three buttons identify the question: the window's save question offers Cancel, while the
    // program's own offers only Yes and No.
    EXPECT_EQ(boxes.last().buttons, mbYesNoCancel);
    EXPECT_EQ(items->State(), dsInsert);
    expectTheEditKept();
    // No discards the new term; the program closes after its own question.
    boxes.answer({mbNo, mbYes});
    // One question was put before and two come now, the save question answered No and the
    // program's answered Yes, which makes the 3 below.
    EXPECT_TRUE(form->close());
    EXPECT_EQ(boxes.count(), 3);
}

TEST_F(MainWindowEdits, AFailedSaveOnClosingKeepsTheWindowTheProgramAndTheEdit)
{
    openWithDuplicate();
    {
        ScriptedMessageBoxes boxes({mbYes});
        continueAtTheReport();
        // Yes to saving leads to the failing post, and the failure ends the closing. Only one box
        // is counted, so the program's own question was never reached.
        EXPECT_FALSE(form->close());
        EXPECT_EQ(boxes.count(), 1);
        EXPECT_EQ(reported, 1);
        expectTheEditKept();
    }
    {
        // The refused term is still an unsaved change: closing the window
        // asks again, and Yes fails again without losing it.
        ScriptedMessageBoxes boxes({mbYes});
        continueAtTheReport();
        // Closes just the document's subwindow this time and not the program, so the refusal is
        // checked on that way as well. The box count starts again with the new script, but
        // reported goes on to 2.
        EXPECT_FALSE(frm_com_categories->MDISubWindow()->close());
        EXPECT_EQ(boxes.count(), 1);
        EXPECT_EQ(reported, 2);
        expectTheEditKept();
    }
    // No drops it, and the program closes after its own question.
    ScriptedMessageBoxes boxes({mbNo, mbYes});
    EXPECT_TRUE(form->close());
    EXPECT_EQ(boxes.count(), 2);
}

TEST_F(MainWindowEdits, AWindowThatStaysOpenWhenTheDocumentWindowsCloseKeepsTheProgram)
{
    open();
    ShowMDIChild(testDocument);
    ASSERT_FALSE(testDocument.isNull());
    // Agrees to the question, then refuses its close.
    struct Refuser : QObject
    {
        // Sees the document's events before the document does. A close event is marked as ignored
        // and kept back by returning true; everything else passes through with false.
        bool eventFilter(QObject *, QEvent *event) override
        {
            if (event->type() != QEvent::Close)
                return false;
            event->ignore();
            return true;
        }
    } refuser;
    testDocument->installEventFilter(&refuser);
    // The document agrees to the question, so the program goes on to ask its own and gets Yes.
    // Only then does the close itself fail, and the main window has to notice that a document is
    // still open and stay.
    ScriptedMessageBoxes boxes({mbYes});
    EXPECT_FALSE(form->close());
    EXPECT_EQ(boxes.count(), 1);
    EXPECT_TRUE(form->isVisible());
    EXPECT_FALSE(testDocument.isNull());
    testDocument->removeEventFilter(&refuser);
    delete testDocument->MDISubWindow();
}
