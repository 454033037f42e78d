// nedit_demo [database file] [--rights=sidu]
//
// Opens a main window with two data windows over the table qs_naht of the
// database file (made with a few rows when it does not exist yet). The
// Records and Edit menus of the main window drive the active data window
// through the command message; --rights limits what the user may do
// (s select, i insert, d delete, u update; default all four).
#include "common/kvcCommonUnits.h"
#include "common/utlStdKvcForm.h"
#include "common/utlStdMainForm.h"
#include "common2/adodb/mmStdADODB.h"
#include "common2/core/kvcFramework.h"
#include "common2/db/utlAbstractBase.h"
#include "common2/db/utlAbstractUserPerm.h"
#include "common2/db/utlMSJetBase.h"
#include "platform/data/ADODB.h"
#include "platform/jet/JetEngine.h"
#include "platform/widgets/Messages.h"
#include "ui_nedit_sample.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QMdiArea>
#include <QMenuBar>
#include <QStandardPaths>
#include <QVBoxLayout>

#include <cstdio>

namespace {
// Rights of the demo's user, replaced by main when --rights is given. The callback that main
// installs reads this variable on each call and captures nothing.
TAuthorities g_rights = kvcBasicAuthorities;

// A data window over qs_naht. The constructor only stores what it is given; LoadResource then
// builds the controls and the unopened query, and FormCreate opens it. FormCreate uses the query
// pointer, so LoadResource must have run first.
class TDemoForm : public TkvcStdForm
{
public:
    TDemoForm(TADOConnection *connection, const QString &caption) : m_connection(connection), m_caption(caption)
    {
        setObjectName(QStringLiteral("w_naht"));
        SetFormStyle(fsMDIChild);
    }

protected:
    void LoadResource() override
    {
        ui.setupUi(this);
        SetCaption(m_caption);
        // The form is the parent of the query and of the data source below, so both go with the
        // window. Each window has its own query and therefore its own current record, though both
        // share one connection.
        query = new TADOQuery(this);
        query->setObjectName(QStringLiteral("wqry_naht"));
        query->SetConnection(m_connection);
        query->SetSQLText(QStringLiteral("SELECT id, name, dicke FROM qs_naht ORDER BY id"));
        auto *source = new TDataSource(this);
        source->setObjectName(QStringLiteral("ds_naht"));
        source->SetDataSet(query);
        ui.nav_naht->AddStandardButtons();
        ui.nav_naht->SetDataSource(source);
        ui.wgr_naht->SetDataSource(source);
        // A new record gets the next free number, so posting works by hand.
        query->OnNewRecord = [this](TDataSet *ds) {
            // A second query is used because the form's own one is in the middle of an insert.
            // With the five starting rows MAX(id) is 5, so the new record gets 6. Gaps are not
            // filled: with row 3 deleted the next number is still 6.
            TADOQuery q;
            q.SetConnection(m_connection);
            q.SetSQLText(QStringLiteral("SELECT MAX(id) AS m FROM qs_naht"));
            q.Open();
            ds->FieldByName(QStringLiteral("id"))->SetAsInteger(q.FieldByName(QStringLiteral("m"))->AsInteger() + 1);
        };
    }
    void FormCreate() override
    {
        // Navigator and grid are already tied to the data source here, so opening the query fills
        // them. The edit controller is set up after that, on an open data set.
        query->Open();
        InitEditController(TNEoptions());
    }

private:
    Ui::NEditSample ui;
    // Null until LoadResource has run.
    TADOQuery *query = nullptr;
    // Not owned: the connection belongs to main and must outlive the window.
    TADOConnection *m_connection;
    QString m_caption;
};

// The main window knows nothing of the data: a menu item sends its command code to the active
// form, and before a menu opens that form is asked for its state so that the items can be set to
// match. Another data window needs no change here as long as it answers the same codes.
class TDemoMainForm : public TkvcMainForm
{
public:
    TDemoMainForm()
    {
        setObjectName(QStringLiteral("MainForm"));
        SetCaption(QStringLiteral("Edit controller demo"));
        auto *outer = new QVBoxLayout(this);
        auto *bar = new QMenuBar(this);
        outer->setMenuBar(bar);
        auto *row = new QHBoxLayout;
        outer->addLayout(row, 1);
        auto *side = new QVBoxLayout;
        row->addLayout(side);
        // Label, button and group make up the left column; main hands these three to
        // InitWindowBar. The area on the right has the stretch factor and takes the spare width.
        label = new QLabel(this);
        picture = new TLookOutButton(this);
        group = new TfcButtonGroup(this);
        side->addWidget(label);
        side->addWidget(picture);
        side->addWidget(group, 1);
        area = new QMdiArea(this);
        row->addWidget(area, 1);

        QMenu *records = bar->addMenu(QStringLiteral("&Datensätze"));
        // Makes a menu item that sends one command code. The code is captured by value because the
        // item is triggered long after this call has returned. The returned action is kept in a
        // member for the state update.
        auto add = [this](QMenu *menu, const QString &text, int code) {
            QAction *a = menu->addAction(text);
            connect(a, &QAction::triggered, this, [this, code] { SendCommandToActiveForm(code); });
            return a;
        };
        first = add(records, QStringLiteral("&Erster"), kcmFirst);
        priorPage = add(records, QStringLiteral("10 zurück"), kcmPriorPage);
        prior = add(records, QStringLiteral("&Vorheriger"), kcmPrior);
        next = add(records, QStringLiteral("&Nächster"), kcmNext);
        nextPage = add(records, QStringLiteral("10 vor"), kcmNextPage);
        last = add(records, QStringLiteral("&Letzter"), kcmLast);
        mark = add(records, QStringLiteral("Merken"), kcmSaveBookmark);
        back = add(records, QStringLiteral("Zurück zum gemerkten"), kcmRestoreBookmark);
        filter = add(records, QStringLiteral("&Filter"), kcmFilterEdit);
        noFilter = add(records, QStringLiteral("Alle anzeigen"), kcmFilterRemove);
        count = add(records, QStringLiteral("Anzahl"), kcmRecordCount);
        // The state is fetched each time the menu is about to show, since the active window or its
        // record may have changed since the last time. The actions are passed by position, so
        // their order in the call matters.
        connect(records, &QMenu::aboutToShow, this, [this] {
            NESetNavMenuItems(quint16(SendCommandToActiveForm(kcmNavigationState)), first, priorPage, prior, next,
                              nextPage, last, mark, back, filter, noFilter, count);
        });
        QMenu *edit = bar->addMenu(QStringLiteral("&Bearbeiten"));
        insert = add(edit, QStringLiteral("&Einfügen"), kcmInsert);
        del = add(edit, QStringLiteral("&Löschen"), kcmDelete);
        toggle = add(edit, QStringLiteral("&Bearbeiten zulassen"), kcmEditToggle);
        post = add(edit, QStringLiteral("&Speichern"), kcmPost);
        cancel = add(edit, QStringLiteral("&Rückgängig"), kcmCancel);
        refresh = add(edit, QStringLiteral("&Aktualisieren"), kcmRefresh);
        connect(edit, &QMenu::aboutToShow, this, [this] {
            // The null pointer holds the place of an item this menu does not have; leaving it out
            // would shift the actions after it.
            NESetEditMenuItems(quint16(SendCommandToActiveForm(kcmButtonStates)), insert, nullptr, del, toggle, post,
                               cancel, refresh);
        });
        resize(1100, 700);
    }
    QLabel *label;
    TLookOutButton *picture;
    TfcButtonGroup *group;
    QMdiArea *area;
    // The actions belong to their menus; these are plain pointers, set in the constructor.
    QAction *first, *priorPage, *prior, *next, *nextPage, *last, *mark, *back, *filter, *noFilter, *count;
    QAction *insert, *del, *toggle, *post, *cancel, *refresh;

protected:
    void closeEvent(QCloseEvent *event) override
    {
        // Closes the data windows one by one and stops at the first that refuses, which keeps the
        // main window open. Windows closed before that stay closed: if the first agrees and the
        // second refuses, only the second is left.
        for (QMdiSubWindow *w : area->subWindowList()) {
            if (!w->close()) {
                event->ignore();
                return;
            }
        }
        TkvcMainForm::closeEvent(event);
    }
};

void makeDatabase(const QString &path)
{
    // An existing file is taken as it is, so edits from earlier runs remain.
    if (QFileInfo::exists(path))
        return;
    JetDatabase db;
    db.open(path, QString(), true);
    db.executeNative(
        QStringLiteral("CREATE TABLE qs_naht (id INTEGER PRIMARY KEY, name TEXT(50) COLLATE JETTEXT, dicke DOUBLE)"));
    const char *names[] = {"Kehlnaht", "Stumpfnaht", "Ecknaht", "Wurzel", "Decklage"};
    // The bound must match the number of names. The rows run from (1, 'Kehlnaht', 10) to (5,
    // 'Decklage', 6).
    for (int i = 0; i < 5; ++i)
        db.executeNative(QStringLiteral("INSERT INTO qs_naht VALUES (%1, '%2', %3)")
                             .arg(i + 1)
                             .arg(QLatin1String(names[i]))
                             .arg(10 - i));
    db.close();
}
} // namespace

int main(int argc, char **argv)
{
    TApplication app(argc, argv);
    QString path;
    for (const QString &arg : app.arguments().mid(1)) {
        if (arg.startsWith(QLatin1String("--rights="))) {
            // Cleared first, so that only the letters given count: "--rights=si" allows select and
            // insert, and "--rights=" alone allows nothing. The prefix is 9 characters long, hence
            // mid(9).
            g_rights = {};
            const QString r = arg.mid(9);
            if (r.contains(QLatin1Char('s')))
                g_rights |= atSelect;
            if (r.contains(QLatin1Char('i')))
                g_rights |= atInsert;
            if (r.contains(QLatin1Char('d')))
                g_rights |= atDelete;
            if (r.contains(QLatin1Char('u')))
                g_rights |= atUpdate;
        } else {
            path = arg;
        }
    }
    if (path.isEmpty()) {
        const QString dir = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
        // The standard location need not exist yet.
        QDir().mkpath(dir);
        path = QDir(dir).filePath(QStringLiteral("nedit_demo.mdb"));
    }
    commonInitialise();
    utlAbstractUserPermInitialise();
    utlAbstractBaseInitialise();
    utlMSJetBaseInitialise();
    mmStdADODBInitialise();
    // The arguments are ignored, so both windows get the same rights.
    FallbackAuthoritiesProc = [](QObject *, QObject *, const QString &, bool) { return g_rights; };
    int rc = 0;
    try {
        makeDatabase(path);
        // Declared before the framework and the forms, so it is destroyed after them.
        TADOConnection connection;
        connection.SetConnectionString(QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=") + path);
        connection.Open();
        TkvcFramework framework;
        auto *mainForm = new TDemoMainForm;
        mainForm->initialise();
        mainForm->InitWindowBar(mainForm->group, mainForm->picture, mainForm->label);
        Application::SetMainForm(mainForm);
        mainForm->show();
        CreateForm<TDemoForm>(&connection, QStringLiteral("Nähte 1"))->show();
        CreateForm<TDemoForm>(&connection, QStringLiteral("Nähte 2"))->show();
        rc = app.exec();
        // Cleared before the delete, so that the application does not keep a pointer to a
        // destroyed form.
        Application::SetMainForm(nullptr);
        delete mainForm;
    } catch (const std::exception &e) {
        std::fprintf(stderr, "nedit_demo: %s\n", e.what());
        rc = 1;
    }
    // Reached after an exception too. The units are finalised in the reverse order of their
    // initialisation.
    mmStdADODBFinalise();
    utlMSJetBaseFinalise();
    utlAbstractBaseFinalise();
    utlAbstractUserPermFinalise();
    commonFinalise();
    return rc;
}
