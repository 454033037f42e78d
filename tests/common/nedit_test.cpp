// The edit controller over a sample data window (navigator, grid, menu items,
// a query over a real database file): editing starts locked, the buttons and
// items follow the user's rights, commands act only where the rights allow,
// the save question guards closing, and the main window's window bar and
// menus follow its document windows through message 2424.
#include "GridFixture.h"

#include "common/utlNEdit.h"
#include "common/utlStdKvcForm.h"
#include "common/utlStdMainForm.h"
#include "common2/core/kvcFramework.h"
#include "common2/core/utlPrgState.h"
#include "platform/widgets/Messages.h"
#include "platform/win/MessageBoxService.h"
#include "ui_nedit_sample.h"

#include <QKeyEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTabWidget>
#include <QTest>
#include <QVBoxLayout>

namespace {
// Supplies the rights for the windows the tests open. SetUp resets it to kvcBasicAuthorities and
// installs a rights callback that returns whatever it holds at the moment of the call. A test for
// another kind of user therefore assigns it before open(), which creates the form and sets up its
// edit controller. From there the tests send commands to the form or click its buttons, then
// compare the controller's state, the query, the table and the recorded questions.
TAuthorities g_rights = kvcBasicAuthorities;

// A data source that keeps edits of its own until asked to save or drop them.
class TBufferingSource : public TDataSource, public IKvcPendingEdits
{
public:
    using TDataSource::TDataSource;
    bool HasPendingEdits() override { return pending; }
    // Saving and dropping both clear pending, so the two flags are what tells a test which of them
    // was called.
    void SavePendingEdits() override
    {
        pending = false;
        saved = true;
    }
    void DiscardPendingEdits() override
    {
        pending = false;
        discarded = true;
    }
    bool pending = false, saved = false, discarded = false;
};

// The work is split over two overrides: LoadResource builds the controls, the query and its
// source, and FormCreate opens the query and starts the controller. FormCreate uses the objects
// made in LoadResource, so it must run second.
class TSampleForm : public TkvcStdForm
{
public:
    TSampleForm(TADOConnection *connection, const QString &caption, bool buffering = false)
        : m_connection(connection), m_caption(caption), m_buffering(buffering)
    {
        setObjectName(QStringLiteral("w_naht"));
        SetFormStyle(fsMDIChild);
    }
    Ui::NEditSample ui;
    TADOQuery *query = nullptr;
    TDataSource *source = nullptr;

protected:
    void LoadResource() override
    {
        // This has to come first, because the navigator and the grid used further down exist only
        // after setupUi.
        ui.setupUi(this);
        SetCaption(m_caption);
        query = new TADOQuery(this);
        query->setObjectName(QStringLiteral("wqry_naht"));
        query->SetConnection(m_connection);
        query->SetSQLText(QStringLiteral("SELECT id, name, dicke FROM qs_naht ORDER BY id"));
        // Only a form made with buffering = true gets a TBufferingSource. A test that casts source
        // to that type must have opened its window that way.
        source = m_buffering ? new TBufferingSource(this) : new TDataSource(this);
        source->setObjectName(QStringLiteral("ds_naht"));
        source->SetDataSet(query);
        ui.nav_naht->AddStandardButtons();
        // CopyRow, PrintList and Print all have the style nbsCustom, so only the name tells them
        // apart. The button() helper of the fixture also looks buttons up by name.
        ui.nav_naht->AddButton(nbsCustom, QStringLiteral("navb_CopyRow"));
        ui.nav_naht->AddButton(nbsPriorPage, QStringLiteral("navb_PriorPage"));
        ui.nav_naht->AddButton(nbsNextPage, QStringLiteral("navb_NextPage"));
        ui.nav_naht->AddButton(nbsCustom, QStringLiteral("navb_PrintList"));
        ui.nav_naht->AddButton(nbsCustom, QStringLiteral("navb_Print"));
        ui.nav_naht->SetDataSource(source);
        ui.wgr_naht->SetDataSource(source);
    }
    void FormCreate() override
    {
        // The query is opened before the controller is set up, so the controller starts on an open
        // data set with a current record.
        query->Open();
        InitEditController(TNEoptions());
    }

private:
    TADOConnection *m_connection;
    QString m_caption;
    bool m_buffering;
};

// A control of another make bound through its published "DataSource"
// property, which counts how often the controller asks it for its source.
class TCountingControl : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(QObject *DataSource READ dataSourceObject)
    Q_PROPERTY(QString DataField READ dataField)
    Q_PROPERTY(bool ReadOnly READ readOnly WRITE setReadOnly)

public:
    using QWidget::QWidget;
    // Reading the property is the event being counted, and the getter is const, which is why asked
    // is mutable. A test sets the counter to 0 just before the update it wants to measure.
    QObject *dataSourceObject() const
    {
        ++asked;
        return source;
    }
    QString dataField() const { return QStringLiteral("name"); }
    bool readOnly() const { return m_readOnly; }
    // Only stores the value. The tests read it back to see whether the controller locked or
    // released the control through the ReadOnly property.
    void setReadOnly(bool v) { m_readOnly = v; }
    TDataSource *source = nullptr;
    mutable int asked = 0;

private:
    bool m_readOnly = false;
};

// The sample window with two more lists over the same table, an edit for each
// list and the counting control on the last one.
class TThreeListsForm : public TSampleForm
{
public:
    using TSampleForm::TSampleForm;
    TADOQuery *second = nullptr, *third = nullptr;
    TDataSource *secondSource = nullptr, *thirdSource = nullptr;
    TDBEdit *firstEdit = nullptr, *secondEdit = nullptr, *thirdEdit = nullptr;
    TCountingControl *counting = nullptr;

protected:
    void LoadResource() override
    {
        // The base must load first: the lambdas below take the connection from its query, and
        // firstEdit is bound to its source.
        TSampleForm::LoadResource();
        // The pointers are passed by reference so that the lambda fills the form's own members.
        // The name only makes the object names, for example "second" gives wqry_second and
        // ds_second.
        auto list = [this](const char *name, TADOQuery *&q, TDataSource *&s) {
            q = new TADOQuery(this);
            q->setObjectName(QStringLiteral("wqry_") + QLatin1String(name));
            q->SetConnection(query->Connection());
            q->SetSQLText(QStringLiteral("SELECT id, name FROM qs_naht ORDER BY id"));
            s = new TDataSource(this);
            s->setObjectName(QStringLiteral("ds_") + QLatin1String(name));
            s->SetDataSet(q);
        };
        list("second", second, secondSource);
        list("third", third, thirdSource);
        auto edit = [this](TDataSource *s) {
            auto *e = new TDBEdit(this);
            e->setDataSourceObject(s);
            e->setDataField(QStringLiteral("name"));
            return e;
        };
        firstEdit = edit(source);
        secondEdit = edit(secondSource);
        thirdEdit = edit(thirdSource);
        counting = new TCountingControl(this);
        // Set here, before FormCreate starts the controller, so the control already has a source
        // when it is first asked.
        counting->source = thirdSource;
    }
    void FormCreate() override
    {
        // The two extra queries open before the base's FormCreate, because that call also sets up
        // the controller. All three lists are then open when it starts.
        second->Open();
        third->Open();
        TSampleForm::FormCreate();
    }
};

// A main window cut down to what the tests need: a window bar, an MDI area and plain actions in
// place of real menus. UpdateMenus must be called by hand after each change, since no menu is ever
// opened here.
class TSampleMainForm : public TkvcMainForm
{
public:
    TSampleMainForm()
    {
        setObjectName(QStringLiteral("MainForm"));
        auto *layout = new QHBoxLayout(this);
        bar = new TfcButtonGroup(this);
        picture = new TLookOutButton(this);
        label = new QLabel(this);
        area = new QMdiArea(this);
        layout->addWidget(bar);
        layout->addWidget(picture);
        layout->addWidget(label);
        layout->addWidget(area, 1);
        // Each name serves twice, as the action's object name and as its key in items. A name left
        // out here makes item() return a null pointer later.
        for (const char *n :
             {"mnu_Records_First", "mnu_Records_PriorPage", "mnu_Records_Prior", "mnu_Records_Next",
              "mnu_Records_NextPage", "mnu_Records_Last", "mnu_Records_Mark", "mnu_Records_Back", "mnu_Records_Filter",
              "mnu_Records_NoFilter", "mnu_Edit_Insert", "mnu_Edit_Copy", "mnu_Edit_Delete", "mnu_Edit_Toggle",
              "mnu_Edit_Post", "mnu_Edit_Cancel", "mnu_Edit_Refresh"}) {
            auto *a = new QAction(this);
            a->setObjectName(QLatin1String(n));
            items[QLatin1String(n)] = a;
        }
        resize(1000, 700);
    }
    // What the main window does when its Records and Edit menus open.
    void UpdateMenus()
    {
        // The answer of the active window is cut to 16 bits and handed on as the state mask for
        // the ten record items. Nothing is read from the windows directly, so the items show just
        // what the active window reports.
        const quint16 nav = quint16(SendCommandToActiveForm(550));
        NESetNavMenuItems(nav, item("Records_First"), item("Records_PriorPage"), item("Records_Prior"),
                          item("Records_Next"), item("Records_NextPage"), item("Records_Last"), item("Records_Mark"),
                          item("Records_Back"), item("Records_Filter"), item("Records_NoFilter"), nullptr);
        const quint16 edit = quint16(SendCommandToActiveForm(650));
        NESetEditMenuItems(edit, item("Edit_Insert"), item("Edit_Copy"), item("Edit_Delete"), item("Edit_Toggle"),
                           item("Edit_Post"), item("Edit_Cancel"), item("Edit_Refresh"));
    }
    // The caller leaves out the prefix: item("Edit_Copy") looks up mnu_Edit_Copy. An unknown name
    // gives a null pointer, not an error.
    QAction *item(const char *n) const { return items.value(QStringLiteral("mnu_") + QLatin1String(n)); }

    TfcButtonGroup *bar;
    TLookOutButton *picture;
    QLabel *label;
    QMdiArea *area;
    QHash<QString, QAction *> items;
};

class NEditTest : public GridFixture
{
protected:
    // The steps build on each other: the rights callback is in place before a window can be
    // opened, the framework exists before the main window, and the main window is initialised and
    // has its bar before it is registered with Application and shown.
    void SetUp() override
    {
        GridFixture::SetUp();
        form.reset(); // the fixture's plain form is not used here
        g_rights = kvcBasicAuthorities;
        // The callback captures nothing and reads the global when called, so a value assigned
        // later in a test counts for windows opened after that.
        FallbackAuthoritiesProc = [](QObject *, QObject *, const QString &, bool) { return g_rights; };
        framework = std::make_unique<TkvcFramework>();
        main = std::make_unique<TSampleMainForm>();
        main->initialise();
        main->InitWindowBar(main->bar, main->picture, main->label);
        Application::SetMainForm(main.get());
        main->show();
        // Every question is recorded and answered at once with the current value of answer, so no
        // test waits at a message box. A test sets answer before the step that asks, then checks
        // asked for the number and content of the questions.
        MessageBoxService::setHandler([this](const MessageBoxRequest &r) {
            asked.push_back(r);
            return answer;
        });
    }
    // Takes things down roughly in the reverse order of SetUp. The message handler goes first
    // because it holds a pointer to this fixture.
    void TearDown() override
    {
        MessageBoxService::setHandler(nullptr);
        // Document windows still open are destroyed together with the main window that holds them.
        // FreeOnClose is switched off beforehand so that they are left to that one owner.
        for (QMdiSubWindow *w : main->area->subWindowList())
            if (auto *f = qobject_cast<TkvcStdForm *>(w->widget()))
                f->FreeOnClose = false;
        main.reset();
        Application::SetMainForm(nullptr);
        framework.reset();
        // Carries out deletions that were only scheduled with deleteLater, so no window outlives
        // the test and the base fixture is torn down last.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        GridFixture::TearDown();
    }

    TSampleForm *open(const QString &caption = QStringLiteral("Nähte"), bool buffering = false)
    {
        auto *f = CreateForm<TSampleForm>(conn.get(), caption, buffering);
        f->show();
        return f;
    }
    TwwNavButton *button(TSampleForm *f, const char *name) { return f->ui.nav_naht->ButtonByName(QLatin1String(name)); }
    // The command is handled before the call returns, so its effect can be checked on the next
    // line. The result is the window's answer, such as the state mask for kcmButtonStates.
    qintptr command(TSampleForm *f, int code) { return SendMessage(f, WM_KVC_COMMAND, code, 0); }
    // Counts through a separate query on the same connection. It therefore shows what has reached
    // the table, while the form's RecordCount shows only what its own query holds.
    int rowsInTable()
    {
        TADOQuery q;
        q.SetConnection(conn.get());
        q.SetSQLText(QStringLiteral("SELECT id FROM qs_naht"));
        q.Open();
        return q.RecordCount();
    }

    std::unique_ptr<TkvcFramework> framework;
    std::unique_ptr<TSampleMainForm> main;
    std::vector<MessageBoxRequest> asked;
    // The default lets steps that ask go ahead. The delete question offers OK and Cancel, and
    // mbYes passes there as consent too.
    TMsgDlgBtn answer = mbYes;
};
} // namespace

TEST_F(NEditTest, EditingStartsLockedAndTheToggleOffersToAllowIt)
{
    struct Case
    {
        quint16 lang;
        const char *caption;
        const char *hint;
    };
    // The menu caption carries the & of its keyboard shortcut, while the tool tip has the same
    // words without it.
    const Case cases[] = {{7, "&Bearbeiten zulassen", "Bearbeiten zulassen"}, {9, "&Allow editing", "Allow editing"}};
    for (const Case &c : cases) {
        SetCurrentLanguage(c.lang);
        // Each language gets a window of its own, opened after the switch, so the texts are
        // checked as they are when a window starts up.
        TSampleForm *f = open();
        EXPECT_FALSE(f->NE.EditingAllowed);
        EXPECT_EQ(f->NE.States & (nesInsert | nesCopy | nesDelete | nesEditing), 0);
        EXPECT_FALSE(button(f, "navb_Insert")->isEnabled());
        EXPECT_FALSE(button(f, "navb_Delete")->isEnabled());
        EXPECT_FALSE(button(f, "navb_CopyRow")->isEnabled());
        EXPECT_TRUE(button(f, "navb_Edit")->isEnabled());
        EXPECT_EQ(f->ui.mnu_Edit_EditRow->text(), QString::fromUtf8(c.caption));
        EXPECT_EQ(button(f, "navb_Edit")->toolTip(), QString::fromUtf8(c.hint));
        EXPECT_FALSE(f->ui.mnu_Edit_InsertRow->isEnabled());
        EXPECT_FALSE(f->ui.mnu_Edit_DeleteRow->isEnabled());
        EXPECT_TRUE(f->ui.mnu_Extras_Print->isEnabled());
        EXPECT_FALSE(f->source->AutoEdit());
        // Commands do nothing while locked.
        command(f, kcmInsert);
        // A working insert would leave the query in dsInsert, and a working delete would bring the
        // five rows down to four.
        EXPECT_EQ(f->query->State(), dsBrowse);
        command(f, kcmDelete);
        EXPECT_EQ(f->query->RecordCount(), 5);
        f->FreeOnClose = false;
        // Deleting the sub-window takes the form inside it along, so the next round starts without
        // a window from this one.
        delete f->MDISubWindow();
    }
}

TEST_F(NEditTest, InsertOnlyUserInsertsButNeverDeletes)
{
    // atDelete is the right left out. Update is included, so existing records may be changed and
    // AutoEdit goes on once editing is unlocked.
    g_rights = TAuthorities(atSelect | atInsert | atUpdate);
    TSampleForm *f = open();
    command(f, kcmEditToggle);
    ASSERT_TRUE(f->NE.EditingAllowed);
    EXPECT_EQ(f->ui.mnu_Edit_EditRow->text(), QStringLiteral("&Bearbeiten sperren"));
    EXPECT_EQ(button(f, "navb_Edit")->ImageIndex(), 7);
    EXPECT_TRUE(button(f, "navb_Insert")->isEnabled());
    EXPECT_FALSE(button(f, "navb_Delete")->isEnabled());
    EXPECT_EQ(button(f, "navb_Delete")->Style(), nbsCustom);
    EXPECT_TRUE(f->ui.mnu_Edit_InsertRow->isEnabled());
    EXPECT_FALSE(f->ui.mnu_Edit_DeleteRow->isEnabled());
    EXPECT_TRUE(f->source->AutoEdit());

    // Neither the command, nor the menu item, nor a grid key, nor a direct call deletes.
    command(f, kcmDelete);
    f->ui.mnu_Edit_DeleteRow->trigger();
    QTest::keyClick(f->ui.wgr_naht, Qt::Key_Delete, Qt::ControlModifier);
    // The ban also sits in the data set itself: code that calls Delete past all buttons and
    // commands is stopped with EAbort. The counts below would show a row lost on any of the four
    // ways.
    EXPECT_THROW(f->query->Delete(), EAbort);
    EXPECT_EQ(f->query->RecordCount(), 5);
    EXPECT_EQ(rowsInTable(), 5);

    command(f, kcmInsert);
    EXPECT_EQ(f->query->State(), dsInsert);
    f->query->FieldByName(QStringLiteral("id"))->SetAsInteger(6);
    f->query->FieldByName(QStringLiteral("name"))->SetAsString(QStringLiteral("Neu"));
    command(f, kcmPost);
    EXPECT_EQ(f->query->State(), dsBrowse);
    // The five rows of the fixture and the posted one make six. The count comes from the table, so
    // the post has really been written.
    EXPECT_EQ(rowsInTable(), 6);
}

TEST_F(NEditTest, DeleteOnlyUserDeletesButCannotInsert)
{
    g_rights = TAuthorities(atSelect | atDelete);
    TSampleForm *f = open();
    command(f, kcmEditToggle);
    ASSERT_TRUE(f->NE.EditingAllowed);
    EXPECT_FALSE(button(f, "navb_Insert")->isEnabled());
    EXPECT_TRUE(button(f, "navb_Delete")->isEnabled());
    command(f, kcmInsert);
    EXPECT_EQ(f->query->State(), dsBrowse);
    // The delete question is answered by the default mbYes, so the row goes at once and 5 becomes
    // 4 in the query and in the table.
    command(f, kcmDelete);
    EXPECT_EQ(f->query->RecordCount(), 4);
    EXPECT_EQ(rowsInTable(), 4);
}

TEST_F(NEditTest, InsertWithoutUpdateRightTypesPostsAndCancelsTheNewRecord)
{
    // Without atUpdate the answer to "may this be changed" depends on the state of the query. The
    // test follows it through browse, insert, post and cancel.
    g_rights = TAuthorities(atSelect | atInsert);
    TSampleForm *f = open();
    command(f, kcmEditToggle);
    ASSERT_TRUE(f->NE.EditingAllowed);
    // An existing record stays closed to changes.
    EXPECT_FALSE(f->source->AutoEdit());
    // The same call gives false here and true a few lines on. The only difference is that the
    // query has moved from dsBrowse to dsInsert.
    EXPECT_FALSE(NECanModify(f->NE, f->query, 0, nullptr));
    button(f, "navb_Insert")->click();
    ASSERT_EQ(f->query->State(), dsInsert);
    // The new record is the user's own: typed, posted and cancelled by the insert right.
    EXPECT_TRUE(NECanModify(f->NE, f->query, 0, nullptr));
    EXPECT_TRUE(f->source->AutoEdit());
    EXPECT_TRUE(button(f, "navb_Post")->isEnabled());
    EXPECT_TRUE(button(f, "navb_Cancel")->isEnabled());
    f->query->FieldByName(QStringLiteral("id"))->SetAsInteger(6);
    f->query->FieldByName(QStringLiteral("name"))->SetAsString(QStringLiteral("Neu"));
    button(f, "navb_Post")->click();
    EXPECT_EQ(f->query->State(), dsBrowse);
    EXPECT_EQ(rowsInTable(), 6);
    // Once posted, the new record counts as an existing one, so the source is closed again right
    // away.
    EXPECT_FALSE(f->source->AutoEdit());

    button(f, "navb_Insert")->click();
    ASSERT_TRUE(button(f, "navb_Cancel")->isEnabled());
    answer = mbYes;
    button(f, "navb_Cancel")->click();
    EXPECT_EQ(f->query->State(), dsBrowse);
    // The cancelled insert must leave no trace: the table stays at the six rows reached by the
    // post before it.
    EXPECT_EQ(rowsInTable(), 6);
}

TEST_F(NEditTest, TheNavigatorsDeleteAsksFirst)
{
    g_rights = TAuthorities(atSelect | atDelete);
    TSampleForm *f = open();
    command(f, kcmEditToggle);
    // Three ways to delete are tried in turn. The button and the menu item are refused, which
    // leaves 5 rows after two questions; the command is confirmed, which leaves 4 after the third.
    answer = mbCancel;
    button(f, "navb_Delete")->click();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].text, QStringLiteral("Datensatz löschen?"));
    EXPECT_EQ(asked[0].type, mtConfirmation);
    EXPECT_EQ(asked[0].buttons, mbOKCancel);
    EXPECT_EQ(rowsInTable(), 5);
    // The menu item and the command take the same road.
    f->ui.mnu_Edit_DeleteRow->trigger();
    EXPECT_EQ(asked.size(), 2u);
    EXPECT_EQ(rowsInTable(), 5);
    answer = mbOK;
    command(f, kcmDelete);
    EXPECT_EQ(asked.size(), 3u);
    EXPECT_EQ(rowsInTable(), 4);
}

TEST_F(NEditTest, ReadOnlyUserCannotUnlockEditing)
{
    g_rights = TAuthorities(atSelect);
    TSampleForm *f = open();
    EXPECT_FALSE(button(f, "navb_Edit")->isEnabled());
    EXPECT_FALSE(f->ui.mnu_Edit_EditRow->isEnabled());
    EXPECT_EQ(button(f, "navb_Edit")->ImageIndex(), 32);   // the toggle's images are forced
    EXPECT_EQ(button(f, "navb_Insert")->ImageIndex(), -1); // without image event or forced icons no other changes
    command(f, kcmEditToggle);
    EXPECT_FALSE(f->NE.EditingAllowed);
    // The two bits are also missing from the mask that the main window's menus are built from, so
    // the lock is not just a matter of disabled buttons in this window.
    EXPECT_EQ(command(f, kcmButtonStates) & (nesToggle | nesEditing), 0);
}

TEST_F(NEditTest, ClosingWithAPendingInsertAsksAndCancelKeepsTheWindow)
{
    TSampleForm *f = open(QStringLiteral("Nähte"));
    // The guard turns null when the form is destroyed, so the test can ask whether the window is
    // gone without touching a dead object.
    QPointer<TSampleForm> guard(f);
    command(f, kcmEditToggle);
    command(f, kcmInsert);
    ASSERT_EQ(f->query->State(), dsInsert);

    answer = mbCancel;
    f->MDISubWindow()->close();
    // Closing may only schedule the deletion. Running the scheduled ones here makes the check of
    // the guard mean something: after Cancel the form must still be there, after No it must be
    // gone.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].text, QStringLiteral("Nähte\r\nÄnderungen in Datenbanken speichern?"));
    EXPECT_EQ(asked[0].type, mtConfirmation);
    EXPECT_EQ(asked[0].buttons, mbYes | mbNo | mbCancel);
    ASSERT_TRUE(guard);
    EXPECT_TRUE(f->isVisible());
    EXPECT_EQ(f->query->State(), dsInsert);

    answer = mbNo;
    f->MDISubWindow()->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(guard);
    // No closes the window and drops the new record, so the table still has its five rows.
    EXPECT_EQ(rowsInTable(), 5);
}

TEST_F(NEditTest, SaveQuestionFlags)
{
    TSampleForm *f = open();
    command(f, kcmEditToggle);
    // Editing is unlocked but nothing has been changed, so the report is false and no question
    // appears. With this flag false means "nothing pending", whereas with flags 0 it means the
    // user cancelled.
    EXPECT_FALSE(NEQuerySave(f->NE, qsfReportOnly));
    EXPECT_TRUE(asked.empty());

    command(f, kcmInsert);
    EXPECT_TRUE(f->HasPendingEdits());
    // The full set is Yes, No and Cancel. The first flag takes No away while a record is being
    // inserted; the two flags in the next check take away No and Cancel and leave only Yes.
    EXPECT_EQ(QuerySaveButtons(qsfNoNoWhileInserting, f->query->State()), mbYes | mbCancel);
    EXPECT_EQ(QuerySaveButtons(qsfNoNo | qsfNoCancel, dsEdit), mbYes);
    // 0x01 with the answer No keeps the edit pending.
    answer = mbNo;
    // True lets the caller go on although the insert is still open, so a caller must not take true
    // as proof that nothing is pending.
    EXPECT_TRUE(NEQuerySave(f->NE, qsfNoNo));
    EXPECT_EQ(f->query->State(), dsInsert);
    EXPECT_TRUE(f->DiscardEdits());
    EXPECT_EQ(f->query->State(), dsBrowse);
    // The one question came from NEQuerySave. DiscardEdits, and PostEdits further down, act
    // without asking, so the count stays at 1.
    EXPECT_EQ(asked.size(), 1u);

    f->query->Edit();
    f->query->FieldByName(QStringLiteral("name"))->SetAsString(QStringLiteral("Geändert"));
    EXPECT_TRUE(f->PostEdits());
    EXPECT_EQ(f->query->State(), dsBrowse);
    EXPECT_EQ(asked.size(), 1u);
}

TEST_F(NEditTest, PendingEditsOfABufferingSourceAreAskedAbout)
{
    TSampleForm *f = open(QStringLiteral("Puffer"), true);
    // The cast holds only because the window was opened with buffering = true.
    auto *buffer = static_cast<TBufferingSource *>(f->source);
    buffer->pending = true;
    // The query itself is in browse state. The pending edit is known only through the source's own
    // interface, so the controller has to ask the source as well.
    EXPECT_TRUE(f->HasPendingEdits());
    answer = mbCancel;
    EXPECT_FALSE(NEQuerySave(f->NE, 0));
    EXPECT_EQ(asked.size(), 1u);
    EXPECT_TRUE(buffer->pending);
    answer = mbYes;
    EXPECT_TRUE(NEQuerySave(f->NE, 0));
    EXPECT_TRUE(buffer->saved);
}

TEST_F(NEditTest, RecordCountAndRelationsAreShownInGerman)
{
    struct Case
    {
        int code;
        const char *text;
    };
    const Case cases[] = {{kcmRecordCount, "Anzahl Datensätze: 5"},
                          {kcmRelations, "Der Datensatz hat keine Beziehungen."}};
    // The language is set to 9, yet the German texts are expected: these two messages do not
    // follow the language switch.
    SetCurrentLanguage(9);
    TSampleForm *f = open();
    for (const Case &c : cases) {
        // Cleared in each round so that asked[0] is the message of this case and not of the one
        // before.
        asked.clear();
        command(f, c.code);
        ASSERT_EQ(asked.size(), 1u) << c.code;
        EXPECT_EQ(asked[0].text, QString::fromUtf8(c.text));
    }
}

TEST_F(NEditTest, AWindowsOwnCommandsComeBeforeTheStandardOnes)
{
    TSampleForm *f = open();
    std::vector<int> seen;
    // The window takes the record count itself and leaves the rest to the controller.
    f->NE.OnCommand = [&seen](int command, TMessageEvent &message) {
        seen.push_back(command);
        if (command != kcmRecordCount)
            return false;
        message.Result = 42;
        return true;
    };
    f->query->First();
    asked.clear();
    EXPECT_EQ(command(f, kcmRecordCount), 42);
    EXPECT_TRUE(asked.empty()); // the standard box is not shown
    command(f, kcmNext);
    EXPECT_EQ(f->query->RecNo(), 2);
    EXPECT_EQ(seen, (std::vector<int>{kcmRecordCount, kcmNext}));
}

TEST_F(NEditTest, NavigatorCancelAsksBeforeItDiscards)
{
    TSampleForm *f = open();
    command(f, kcmEditToggle);
    f->query->Edit();
    f->query->FieldByName(QStringLiteral("name"))->SetAsString(QStringLiteral("Geändert"));
    answer = mbNo;
    command(f, kcmCancel);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].buttons, mbYes | mbNo);
    // Only the start is compared, because the text goes on after the line break.
    EXPECT_TRUE(asked[0].text.startsWith(QStringLiteral("Wollen Sie wirklich Änderungen\r\n")));
    EXPECT_EQ(f->query->State(), dsEdit);
    answer = mbYes;
    command(f, kcmCancel);
    EXPECT_EQ(f->query->State(), dsBrowse);
    // Kehlnaht is the name the first row had before the edit, so the typed value is really dropped
    // and not just hidden.
    EXPECT_EQ(f->query->FieldByName(QStringLiteral("name"))->AsString(), QStringLiteral("Kehlnaht"));
}

TEST_F(NEditTest, ClosedDataSetOffersNoInsertAndNoPrint)
{
    TSampleForm *f = open();
    // Editing is unlocked before the query is closed. The missing bits are then due to the closed
    // data set and not to the lock.
    command(f, kcmEditToggle);
    f->query->Close();
    EXPECT_FALSE(NECanInsert(f->NE));
    const quint16 states = quint16(command(f, kcmButtonStates));
    EXPECT_EQ(states & (nesInsert | nesCopy | nesDelete | nesPrint), 0);
    command(f, kcmInsert);
    // The insert command must not open the query again on its own.
    EXPECT_EQ(f->query->State(), dsInactive);
}

TEST_F(NEditTest, OptionsExcludeEachOtherAndLockExistingRecords)
{
    TSampleForm *f = open();
    command(f, kcmEditToggle);
    NEChangeOptions(f->NE, {neoInsertOnInsert}, {}, f->query, false);
    // Adding the second option removes the first, which is set by the line above. The pair is
    // never held together, so code that reads the options need not decide between them.
    NEChangeOptions(f->NE, {neoAppendOnInsert}, {}, f->query, false);
    const TNEoptions o = NEOptionsOf(f->NE, f->query);
    EXPECT_TRUE(o.Contains(neoAppendOnInsert));
    EXPECT_FALSE(o.Contains(neoInsertOnInsert));

    // Existing records are now closed to change and deletion, while new ones may still be added.
    // AutoEdit goes off with the update right.
    NEChangeOptions(f->NE, {neoLockExisting}, {}, f->query, false);
    EXPECT_TRUE(NECanInsert(f->NE));
    EXPECT_FALSE(NECanDelete(f->NE));
    EXPECT_FALSE(NECanUpdate(f->NE));
    EXPECT_FALSE(f->source->AutoEdit());
}

TEST_F(NEditTest, UpdateStateDoesNotReenter)
{
    TSampleForm *f = open();
    int changes = 0;
    // OnChange is raised from within the update, and the handler asks for another one. Without the
    // guard this would call itself without end; with it reason 2 is counted once.
    f->NE.OnChange = [&](TNEresources *res, quint8 reason) {
        if (reason == 2) {
            ++changes;
            NEUpdateState(*res, false); // from inside: returns at once
        }
    };
    NEUpdateState(f->NE, false);
    EXPECT_EQ(changes, 1);
}

TEST_F(NEditTest, EveryListsControlsFollowTheirOwnListAndEachControlIsVisitedOncePerUpdate)
{
    auto *f = CreateForm<TThreeListsForm>(conn.get(), QStringLiteral("Nähte"));
    f->show();
    EXPECT_TRUE(f->firstEdit->readOnlyValue());
    EXPECT_TRUE(f->secondEdit->readOnlyValue());
    EXPECT_TRUE(f->counting->readOnly());

    command(f, kcmEditToggle);
    // The data set passed picks the list that gets the option. Only secondEdit and secondSource
    // stay locked, while the controls of the other two lists are released by the toggle.
    NEChangeOptions(f->NE, {neoReadOnly}, {}, f->second, false);
    EXPECT_FALSE(f->firstEdit->readOnlyValue());
    EXPECT_TRUE(f->secondEdit->readOnlyValue());
    EXPECT_FALSE(f->thirdEdit->readOnlyValue());
    EXPECT_FALSE(f->counting->readOnly());
    EXPECT_FALSE(f->secondSource->AutoEdit());
    EXPECT_TRUE(f->thirdSource->AutoEdit());

    // However many lists the window has, one update asks a control once.
    f->counting->asked = 0;
    NEUpdateState(f->NE, true);
    // The form has three lists. If the controller went through all controls once per list, the
    // count would be 3.
    EXPECT_EQ(f->counting->asked, 1);

    command(f, kcmEditToggle);
    EXPECT_TRUE(f->firstEdit->readOnlyValue());
    EXPECT_TRUE(f->thirdEdit->readOnlyValue());
    EXPECT_TRUE(f->counting->readOnly());
    f->FreeOnClose = false;
    delete f->MDISubWindow();
}

TEST_F(NEditTest, AnUpdateThatChangesNothingLeavesTheNavigatorsLayoutAlone)
{
    TSampleForm *f = open();
    // Layout requests left over from opening the window are delivered before the filter is
    // installed, so the count begins at zero for the updates alone.
    QApplication::processEvents();
    struct LayoutRequests : QObject
    {
        int count = 0;
        bool eventFilter(QObject *, QEvent *e) override
        {
            count += e->type() == QEvent::LayoutRequest ? 1 : 0;
            // False lets the event go on to the navigator, so the filter counts without changing
            // what happens.
            return false;
        }
    } requests;
    f->ui.nav_naht->installEventFilter(&requests);
    const int image = button(f, "navb_Edit")->ImageIndex();
    NEUpdateState(f->NE, true);
    NEUpdateState(f->NE, true);
    // Layout requests are posted, not sent at once. Without this call the count would be 0 even if
    // an update had caused some.
    QApplication::processEvents();
    EXPECT_EQ(requests.count, 0);
    EXPECT_EQ(button(f, "navb_Edit")->ImageIndex(), image);
    // A change of the editing state still changes the toggle's picture.
    command(f, kcmEditToggle);
    EXPECT_NE(button(f, "navb_Edit")->ImageIndex(), image);
    EXPECT_EQ(button(f, "navb_Edit")->toolTip(), QStringLiteral("Bearbeiten sperren"));
}

TEST_F(NEditTest, SetUpWithoutTheRequiredButtonsFails)
{
    QWidget w;
    auto *nav = new TwwDBNavigator(&w);
    nav->AddButton(nbsInsert, QStringLiteral("navb_Insert"));
    TNEresources res;
    EXPECT_THROW(NEInit(&w, res, TNEoptions()), EAssertionFailed);
    // With these two buttons the set is complete, so the second failure can only come from the
    // data sources. A fresh TNEresources is used so that nothing remains from the first try.
    nav->AddButton(nbsDelete, QStringLiteral("navb_Delete"));
    nav->AddButton(nbsEdit, QStringLiteral("navb_Edit"));
    // Two data sources and none passed: no main data source.
    new TDataSource(&w);
    new TDataSource(&w);
    TNEresources res2;
    EXPECT_THROW(NEInit(&w, res2, TNEoptions()), EAssertionFailed);
    EXPECT_FALSE(res2.IsSetUp());
}

TEST_F(NEditTest, WindowBarShowsOneButtonPerDocumentWindow)
{
    TSampleForm *a = open(QStringLiteral("Nähte"));
    TSampleForm *b = open(QStringLiteral("Schweißer"));
    ASSERT_EQ(main->bar->Buttons().size(), 2);
    EXPECT_EQ(main->WindowBarButton(a)->text(), QStringLiteral("Nähte"));
    EXPECT_EQ(main->WindowBarButton(b)->text(), QStringLiteral("Schweißer"));
    // The window opened last is the active one, and its button is the one that is pressed.
    EXPECT_TRUE(main->WindowBarButton(b)->isChecked());

    // Clicking a's button brings it back, also from minimized.
    a->MDISubWindow()->showMinimized();
    main->WindowBarButton(a)->click();
    EXPECT_FALSE(a->MDISubWindow()->isMinimized());
    EXPECT_EQ(main->area->activeSubWindow(), a->MDISubWindow());
    EXPECT_EQ(main->label->text(), QStringLiteral("Nähte"));

    b->MDISubWindow()->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(main->bar->Buttons().size(), 1);
}

TEST_F(NEditTest, MainWindowMenusFollowTheActiveWindow)
{
    g_rights = TAuthorities(atSelect | atInsert | atUpdate);
    TSampleForm *a = open(QStringLiteral("Nähte"));
    // Only the first window is unlocked. The two windows thus give different answers, and the
    // menus show whether they follow the change of the active window.
    command(a, kcmEditToggle);
    TSampleForm *b = open(QStringLiteral("Schweißer"));

    main->area->setActiveSubWindow(a->MDISubWindow());
    main->UpdateMenus();
    EXPECT_TRUE(main->item("Edit_Insert")->isEnabled());
    // The rights set above have no atDelete, so the item stays off although this window is
    // unlocked.
    EXPECT_FALSE(main->item("Edit_Delete")->isEnabled());
    EXPECT_EQ(main->item("Edit_Toggle")->text(), QStringLiteral("&Bearbeiten sperren"));
    EXPECT_FALSE(main->item("Records_First")->isEnabled()); // at the first record
    EXPECT_TRUE(main->item("Records_Next")->isEnabled());

    main->area->setActiveSubWindow(b->MDISubWindow());
    main->UpdateMenus();
    EXPECT_FALSE(main->item("Edit_Insert")->isEnabled());
    EXPECT_TRUE(main->item("Edit_Toggle")->isEnabled());
    EXPECT_EQ(main->item("Edit_Toggle")->text(), QStringLiteral("&Bearbeiten zulassen"));

    // A command from the main window's menu reaches the active window.
    main->area->setActiveSubWindow(a->MDISubWindow());
    // The record items turn round with the position: at the first record First is off, and after
    // the jump to the end First is on and Last is off.
    main->SendCommandToActiveForm(kcmLast);
    EXPECT_TRUE(a->query->Eof());
    main->UpdateMenus();
    EXPECT_TRUE(main->item("Records_First")->isEnabled());
    EXPECT_FALSE(main->item("Records_Last")->isEnabled());
}

TEST_F(NEditTest, OneEditFlagUnlocksEveryWindow)
{
    // The option is set before the first window is opened, so every window in this test works with
    // the shared flag kept by the main window.
    framework->FormsOptions |= foOneEditFlag;
    TSampleForm *a = open(QStringLiteral("A"));
    TSampleForm *b = open(QStringLiteral("B"));
    command(a, kcmEditToggle);
    EXPECT_TRUE(main->GetEditingAllowed());
    EXPECT_TRUE(a->NE.EditingAllowed);
    EXPECT_TRUE(b->NE.EditingAllowed);
    // A window opened now starts unlocked too.
    TSampleForm *c = open(QStringLiteral("C"));
    EXPECT_TRUE(c->NE.EditingAllowed);

    command(b, kcmInsert);
    answer = mbNo;
    // Locking from one window affects the others too, so the open insert in b has to be settled
    // first. The answer No drops it, and only then are both windows locked.
    command(a, kcmEditToggle);
    EXPECT_EQ(asked.size(), 1u);
    EXPECT_EQ(b->query->State(), dsBrowse);
    EXPECT_FALSE(a->NE.EditingAllowed);
    EXPECT_FALSE(b->NE.EditingAllowed);
}

TEST_F(NEditTest, InputLockIsLiftedAlsoWhenTheActionFails)
{
    TSampleForm *a = open();
    int busy = 0;
    try {
        // The lock lives inside the try block, so its destructor runs while the exception is on
        // its way to the handler. All checks after the catch therefore see the state after the
        // lock.
        TkvcInputLock lock([&busy](QObject *) { ++busy; });
        // The check passes when either the sub-window or the form is disabled, so it does not
        // depend on the level at which the lock takes hold.
        EXPECT_FALSE(a->MDISubWindow()->isEnabled() && a->isEnabled());
        EXPECT_FALSE(main->bar->isEnabled());
        QTest::keyClick(main.get(), Qt::Key_A);
        QTest::mouseClick(main.get(), Qt::LeftButton);
        throw Exception(QStringLiteral("report failed"));
    } catch (const Exception &) {
    }
    EXPECT_EQ(busy, 4); // key down, key up, button down, button up
    EXPECT_TRUE(main->InputEnabled());
    EXPECT_TRUE(main->bar->isEnabled());
    EXPECT_TRUE(a->MDISubWindow()->isEnabled() && a->isEnabled());
}

TEST_F(NEditTest, PageControlAndPositionAreKeptPerUser)
{
    QWidget owner;
    auto *host = new TForm(&owner);
    host->setObjectName(QStringLiteral("w_host"));
    auto *pages = new QTabWidget(host);
    pages->setObjectName(QStringLiteral("pc_main"));
    for (const char *n : {"ts_one", "ts_two", "ts_three"}) {
        auto *p = new QWidget;
        p->setObjectName(QLatin1String(n));
        pages->addTab(p, QLatin1String(n));
    }
    pages->setCurrentIndex(2);
    SavePageControlState(pages);
    pages->setCurrentIndex(0);
    EXPECT_TRUE(RestorePageControlState(pages));
    EXPECT_EQ(pages->currentIndex(), 2);
    // Deleting a page also removes its tab, so the page that was saved no longer exists. The
    // restore then reports false and leaves the current page as it was.
    delete pages->widget(2);
    pages->setCurrentIndex(1);
    EXPECT_FALSE(RestorePageControlState(pages));
    EXPECT_EQ(pages->currentIndex(), 1);

    main->setGeometry(10, 20, 900, 600);
    SaveMainFormPosition(main.get());
    QString state;
    int width = 0;
    EXPECT_TRUE(ReadPrgStateStr(QStringLiteral("~\\position"), QStringLiteral("WindowState"), state));
    EXPECT_EQ(state, QStringLiteral("Normal"));
    EXPECT_TRUE(ReadPrgStateInt(QStringLiteral("~\\position"), QStringLiteral("Width"), width));
    EXPECT_EQ(width, 900);
}

TEST(NEditHelpFile, DefaultNameReplacesTheExtension)
{
    // A name without an extension gets .hlp added, and one with an extension has it replaced. The
    // folder part stays the same.
    EXPECT_EQ(DefaultHelpFileName(QStringLiteral("/opt/tessaro/Tessaro")), QStringLiteral("/opt/tessaro/Tessaro.hlp"));
    EXPECT_EQ(DefaultHelpFileName(QStringLiteral("/opt/tessaro/Tessaro.bin")),
              QStringLiteral("/opt/tessaro/Tessaro.hlp"));
}

TEST(NEditOptions, SetArithmetic)
{
    const TNEoptions a{neoReadOnly, neoRightsFlag};
    EXPECT_TRUE(a.Contains(neoRightsFlag));
    EXPECT_FALSE((a - TNEoptions{neoRightsFlag}).Contains(neoRightsFlag));
    EXPECT_TRUE((a + TNEoptions{neoNoDisableControls}).Contains(neoNoDisableControls));
    EXPECT_TRUE(a.ContainsAny({neoReadOnly, neoNoCopy}));
    // All 64 bits go in, but none from bit 40 upwards may come out, so FromBits has to cut them
    // off.
    EXPECT_FALSE(TNEoptions::FromBits(~quint64(0)).Bits() >> 40);
}

#include "nedit_test.moc"
