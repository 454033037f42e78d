// The master-data windows, driven alike over one table of cases on the
// delivered database: opened once from the "Stammdaten" page with their
// picture, a row inserted and saved at once with a key from the key table,
// a row copied, the delete of a row still referred to refused with the
// report of the referring rows before anything is deleted, the shared lookup
// marked changed (and read again by the lookup of another open window), and
// the close refused while a report of the window is open.
#include "MasterFixture.h"

#include "support/ExcelSandbox.h"
#include "support/ModalWindows.h"
#include "support/Spreadsheet.h"

#include "common/utlStdGrid.h"
#include "common/utlStdReport.h"
#include "common/ww/kvcLookupCDlg.h"
#include "common2/adodb/mmADOQuery.h"
#include "common2/core/utlPrgState.h"
#include "platform/widgets/DBCtrls.h"
#include "platform/widgets/DBGrids.h"
#include "platform/widgets/DBNavigator.h"

#include <QImage>
#include <QToolButton>
#include <map>

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

namespace {

class MasterWindows : public MasterFixture
{
protected:
    static TwwNavButton *button(TMasterDataForm *w, const char *name)
    {
        return w->Navigator()->ButtonByName(QLatin1String(name));
    }
    static void click(TMasterDataForm *w, const char *name)
    {
        TwwNavButton *b = button(w, name);
        ASSERT_NE(b, nullptr) << name;
        ASSERT_TRUE(b->isEnabled()) << name;
        b->Click();
    }
};

TEST_F(MasterWindows, OpenOnceFromTheMasterDataPageWithTheirPicture)
{
    ScriptedMessageBoxes boxes;
    for (const MasterCase &c : MasterCases()) {
        SCOPED_TRACE(c.Name);
        TMasterDataForm *w = open(c);
        ASSERT_NE(w, nullptr);
        EXPECT_TRUE(w->Query()->Active());
        EXPECT_NE(w->MDISubWindow(), nullptr);
        EXPECT_EQ(w->MainImageList(), form->ImageList_Stammdaten_LargeImages);
        // Each window's own picture of the master-data images, which the
        // button that opens it shows too.
        const std::map<std::string, int> pictures = {{"materials", 5},     {"gases", 7},     {"fluxes", 9},
                                                     {"filler metals", 8}, {"standards", 6}, {"employers", 12}};
        EXPECT_EQ(w->MainImageIndex(), pictures.at(c.Name));
        EXPECT_FALSE(w->windowIcon().isNull());
        const QImage shown = form->ModuleButton(QLatin1String(c.Button))->icon().pixmap(32, 32).toImage();
        EXPECT_EQ(shown, w->MainImageList()->Icon(pictures.at(c.Name)).pixmap(32, 32).toImage());
        EXPECT_EQ(w->windowIcon().pixmap(32, 32).toImage(), shown);
        const int windows = form->MDIClient->subWindowList().size();
        form->ModuleButton(QLatin1String(c.Button))->click();
        EXPECT_EQ(c.Window(), w);
        EXPECT_EQ(form->MDIClient->subWindowList().size(), windows);
        EXPECT_EQ(form->MDIClient->activeSubWindow(), w->MDISubWindow());
    }
    EXPECT_EQ(boxes.count(), 0);
}

TEST_F(MasterWindows, InsertTakesTheNextKeyAndIsSavedAtOnce)
{
    ScriptedMessageBoxes boxes;
    for (const MasterCase &c : MasterCases()) {
        SCOPED_TRACE(c.Name);
        insertRow(c, 5000, QStringLiteral("Vorhanden"));
        dm->CheckKeySvTable();
        TMasterDataForm *w = openForEditing(c);
        ASSERT_NE(w, nullptr);
        click(w, "navb_Insert");
        ASSERT_EQ(w->Query()->State(), dsInsert);
        const int key = w->Query()->FieldByName(QLatin1String(c.Key))->AsInteger();
        EXPECT_GT(key, 5000);
        w->Query()
            ->FieldByName(QLatin1String(c.Text))
            ->SetAsString(QStringLiteral("Neu – %1").arg(QLatin1String(c.Name)));
        click(w, "navb_Post");
        EXPECT_EQ(w->Query()->State(), dsBrowse);
        EXPECT_EQ(count(c, QStringLiteral("%1=%2").arg(QLatin1String(c.Key)).arg(key)), 1);
        // Lookups elsewhere that show the table are read again.
        EXPECT_TRUE(IsLookupQueryChanged(c.Lookup()));
        // The next new row takes the next key.
        click(w, "navb_Insert");
        EXPECT_GT(w->Query()->FieldByName(QLatin1String(c.Key))->AsInteger(), key);
        boxes.answer(mbYes); // discard the empty row
        click(w, "navb_Cancel");
        EXPECT_EQ(w->Query()->State(), dsBrowse);
    }
    EXPECT_EQ(boxes.count(), int(MasterCases().size()));
}

// The shortcuts of the main window's "Bearbeiten" items work from the
// start: the items follow the active window's states as they change, not
// only when their menu has been opened.
TEST_F(MasterWindows, EditShortcutsFollowTheWindowsStateWithoutTheMenuOpened)
{
    ScriptedMessageBoxes boxes;
    const MasterCase &c = MasterCases()[1];
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    TMasterDataForm *w = open(c);
    ASSERT_NE(w, nullptr);
    QApplication::processEvents();
    QAction *insert = form->Action(QStringLiteral("mnu_Edit_Insert"));
    QAction *post = form->Action(QStringLiteral("mnu_Edit_Post"));
    // Locked for editing: nothing to insert yet.
    EXPECT_FALSE(insert->isEnabled());
    NESetEditingAllowed(w->NE, true);
    QApplication::processEvents();
    EXPECT_TRUE(insert->isEnabled());
    EXPECT_FALSE(post->isEnabled());

    w->Grid()->setFocus();
    QApplication::processEvents();
    QTest::keyClick(w->Grid(), Qt::Key_E, Qt::ControlModifier);
    ASSERT_EQ(w->Query()->State(), dsInsert);
    QApplication::processEvents();
    EXPECT_TRUE(post->isEnabled());
    const int key = w->Query()->FieldByName(QLatin1String(c.Key))->AsInteger();
    w->Query()->FieldByName(QLatin1String(c.Text))->SetAsString(QStringLiteral("Per Tastenkürzel"));
    QTest::keyClick(w->Grid(), Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(w->Query()->State(), dsBrowse);
    EXPECT_EQ(count(c, QStringLiteral("%1=%2").arg(QLatin1String(c.Key)).arg(key)), 1);
    QApplication::processEvents();
    EXPECT_FALSE(post->isEnabled());
    EXPECT_EQ(boxes.count(), 0);
}

TEST_F(MasterWindows, CopyTakesEveryFieldButTheKeyAndIsSavedOnPost)
{
    ScriptedMessageBoxes boxes;
    for (const MasterCase &c : MasterCases()) {
        SCOPED_TRACE(c.Name);
        insertRow(c, 7000, QStringLiteral("Vorlage"));
        dm->CheckKeySvTable();
        TMasterDataForm *w = openForEditing(c);
        ASSERT_NE(w, nullptr);
        ASSERT_TRUE(w->Query()->Locate(QLatin1String(c.Key), 7000, 0));
        click(w, "navb_CopyRow");
        ASSERT_EQ(w->Query()->State(), dsInsert);
        EXPECT_EQ(w->Query()->FieldByName(QLatin1String(c.Text))->AsString(), QStringLiteral("Vorlage"));
        const int key = w->Query()->FieldByName(QLatin1String(c.Key))->AsInteger();
        EXPECT_NE(key, 7000);
        // Nothing is written before the copy is posted.
        EXPECT_EQ(count(c, QStringLiteral("%1='Vorlage'").arg(QLatin1String(c.Text))), 1);
        click(w, "navb_Post");
        EXPECT_EQ(count(c, QStringLiteral("%1='Vorlage'").arg(QLatin1String(c.Text))), 2);
        EXPECT_EQ(count(c, QStringLiteral("%1=%2").arg(QLatin1String(c.Key)).arg(key)), 1);
    }
    EXPECT_EQ(boxes.count(), 0);
}

TEST_F(MasterWindows, DeleteOfAReferredRowIsRefusedWithTheReferringRows)
{
    for (const MasterCase &c : MasterCases()) {
        SCOPED_TRACE(c.Name);
        insertRow(c, 8000, QStringLiteral("Benutzt"));
        exec(QString::fromUtf8(c.Referrer).arg(8000));
        TMasterDataForm *w = openForEditing(c);
        ASSERT_NE(w, nullptr);
        ASSERT_TRUE(w->Query()->Locate(QLatin1String(c.Key), 8000, 0));
        {
            // The navigator asks first; the report of the rows that refer to it
            // comes before anything is deleted.
            ScriptedMessageBoxes boxes({mbOK});
            QString report;
            WhenModalShown(QStringLiteral("SaveTextDlg"), [&](QWidget *dialog) {
                if (auto *text = dialog->findChild<QPlainTextEdit *>(QStringLiteral("Memo1")))
                    report = text->toPlainText();
                dialog->close();
            });
            click(w, "navb_Delete");
            EXPECT_EQ(boxes.count(), 1);
            EXPECT_TRUE(report.contains(QStringLiteral("Benutzt"))) << report.toStdString();
            EXPECT_TRUE(report.contains(QStringLiteral("wird verwendet in:"))) << report.toStdString();
        }
        EXPECT_EQ(count(c, QStringLiteral("%1=8000").arg(QLatin1String(c.Key))), 1);
        EXPECT_EQ(w->Query()->FieldByName(QLatin1String(c.Key))->AsInteger(), 8000);
        EXPECT_FALSE(IsLookupQueryChanged(c.Lookup()));
        // A row nobody refers to goes.
        insertRow(c, 8001, QStringLiteral("Frei"));
        NERefreshData(w->NE, 2);
        ASSERT_TRUE(w->Query()->Locate(QLatin1String(c.Key), 8001, 0));
        {
            ScriptedMessageBoxes boxes({mbOK});
            click(w, "navb_Delete");
        }
        EXPECT_EQ(count(c, QStringLiteral("%1=8001").arg(QLatin1String(c.Key))), 0);
        EXPECT_TRUE(IsLookupQueryChanged(c.Lookup()));
    }
}

TEST_F(MasterWindows, CloseIsRefusedWhileTheirReportIsOpen)
{
    ScriptedMessageBoxes boxes;
    for (const MasterCase &c : MasterCases()) {
        SCOPED_TRACE(c.Name);
        TMasterDataForm *w = open(c);
        ASSERT_NE(w, nullptr);
        QObject *report = nullptr;
        ASSERT_TRUE(BeginReport([](QObject *) { return new QObject; }, report, nullptr, w, brfNoAttach, 0));
        EXPECT_FALSE(w->close());
        EXPECT_EQ(c.Window(), w);
        EndReport(report);
        QPointer<TMasterDataForm> alive(w);
        EXPECT_TRUE(w->close());
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(alive.isNull());
        EXPECT_EQ(c.Window(), nullptr);
    }
}

// A standard added in its window is offered at once by the lookup of the
// materials window open beside it.
TEST_F(MasterWindows, ChangedStandardsAreReadAgainByTheMaterialsLookup)
{
    ScriptedMessageBoxes boxes;
    const MasterCase &materials = MasterCases()[0];
    const MasterCase &standards = MasterCases()[4];
    auto *m = static_cast<Tw_qs_man_werkstoff_form *>(open(materials));
    ASSERT_NE(m, nullptr);
    TDataSet *lookup = dm->wqry_man_normblatt;
    ASSERT_TRUE(lookup->Active());
    EXPECT_FALSE(lookup->Locate(QStringLiteral("normblatt_name"), QStringLiteral("EN 10025-2"), 0));

    TMasterDataForm *s = openForEditing(standards);
    ASSERT_NE(s, nullptr);
    s->ClickNavButton(nbsInsert);
    s->Query()->FieldByName(QStringLiteral("normblatt_name"))->SetAsString(QStringLiteral("EN 10025-2"));
    s->ClickNavButton(nbsPost);
    ASSERT_TRUE(IsLookupQueryChanged(lookup));

    bool offered = false;
    WhenModalShown(QStringLiteral("LookupDlg"), [&](QWidget *dialog) {
        offered = lookup->Locate(QStringLiteral("normblatt_name"), QStringLiteral("EN 10025-2"), {});
        dialog->close();
    });
    auto *standard = m->findChild<TkvcLookupCDlg *>(QStringLiteral("lcd_normblatt_id"));
    ASSERT_NE(standard, nullptr);
    standard->DropDown();
    EXPECT_TRUE(offered);
}

} // namespace

namespace {

// Each window's own rules beside the shared ones.
// A title click turns the order round; the materials window opens again in
// its query's own order, not in the stored one.
TEST_F(MasterWindows, TitleClickSortsAndMaterialsOpenInTheirOwnOrder)
{
    ScriptedMessageBoxes boxes;
    const MasterCase &c = MasterCases()[0];
    insertRow(c, 9001, QStringLiteral("A-Zeile"));
    insertRow(c, 9002, QStringLiteral("B-Zeile"));
    TMasterDataForm *w = open(c);
    ASSERT_NE(w, nullptr);
    // The query's own order is by this column: a click on its title turns it round.
    w->Grid()->OnTitleButtonClick(w->Grid(), QLatin1String(c.Text));
    w->Query()->First();
    EXPECT_EQ(w->Query()->FieldByName(QLatin1String(c.Text))->AsString(), QStringLiteral("B-Zeile"));
    c.Close();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    w = open(c);
    ASSERT_NE(w, nullptr);
    w->Query()->First();
    EXPECT_EQ(w->Query()->FieldByName(QLatin1String(c.Text))->AsString(), QStringLiteral("A-Zeile"));
    EXPECT_EQ(boxes.count(), 0);
}

// The order chosen by a title click comes back when the window is opened
// again, for each window that restores its grid's sort order.
TEST_F(MasterWindows, TitleClickOrderComesBackOnReopening)
{
    ScriptedMessageBoxes boxes;
    const auto texts = [](TMasterDataForm *w, const MasterCase &c) {
        QStringList list;
        TDataSet *q = w->Query();
        for (q->First(); !q->Eof(); q->Next())
            list << q->FieldByName(QLatin1String(c.Text))->AsString();
        return list;
    };
    int key = 9100;
    for (const MasterCase &c : MasterCases()) {
        TMasterDataForm *w = open(c);
        ASSERT_NE(w, nullptr);
        if (!w->Def().RestoreSort && !w->Def().OpenedByController) {
            c.Close();
            continue;
        }
        SCOPED_TRACE(c.Name);
        c.Close();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        insertRow(c, key++, QStringLiteral("A-Zeile"));
        insertRow(c, key++, QStringLiteral("B-Zeile"));
        w = open(c);
        ASSERT_NE(w, nullptr);
        const QStringList own = texts(w, c);
        // Descending by the text column: one or two clicks, after the query's own order.
        // Kept under the window's own name, also while it sits in the MDI frame.
        const QString settingsKey = GridSettingsKey(w->Grid());
        EXPECT_EQ(settingsKey,
                  QStringLiteral("~\\Grids\\") + w->objectName() + QLatin1Char('\\') + w->Grid()->objectName());
        int order = -1;
        for (int i = 0; i < 2 && order != 2; ++i) {
            w->Grid()->OnTitleButtonClick(w->Grid(), QLatin1String(c.Text));
            ReadPrgStateInt(settingsKey, QStringLiteral("ORDER"), order);
        }
        ASSERT_EQ(order, 2);
        const QStringList sorted = texts(w, c);
        ASSERT_NE(sorted, own);
        ASSERT_LT(sorted.indexOf(QStringLiteral("B-Zeile")), sorted.indexOf(QStringLiteral("A-Zeile")));
        c.Close();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

        w = open(c);
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(GetGridFieldSortOrder(w->Grid(), w->Query()->FieldByName(QLatin1String(c.Text))), 2);
        EXPECT_EQ(texts(w, c), sorted);
        c.Close();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    EXPECT_EQ(boxes.count(), 0);
}

TEST_F(MasterWindows, TheirListGoesToASpreadsheetAndOnlyTheStandardsKeepWord)
{
    ExcelSandbox sandbox;
    for (const MasterCase &c : MasterCases()) {
        SCOPED_TRACE(c.Name);
        TMasterDataForm *w = open(c);
        ASSERT_NE(w, nullptr);
        auto *menu = w->findChild<QAction *>(QStringLiteral("mnu_Extras_Export"));
        ASSERT_NE(menu, nullptr);
        EXPECT_EQ(menu->text(), QStringLiteral("aktuelle Liste ausgeben in"));
        auto *excel = w->findChild<QAction *>(QStringLiteral("mnu_Extras_Export_MSExcel"));
        ASSERT_NE(excel, nullptr);
        EXPECT_TRUE(excel->isEnabled());
        EXPECT_TRUE(excel->isVisible());
        const bool standards = QLatin1String(c.Table) == QLatin1String("qs_blatt");
        EXPECT_EQ(w->findChild<QAction *>(QStringLiteral("mnu_Extras_Export_MSWord"))->isVisible(), standards);
        EXPECT_FALSE(w->findChild<QAction *>(QStringLiteral("mnu_Extras_Export_MSAccess"))->isVisible());
        // A row of the window's own, found in the workbook.
        TDataSet *q = w->Query();
        q->Append();
        q->FieldByName(QLatin1String(c.Text))->SetAsString(QStringLiteral("XLS-%1").arg(QLatin1String(c.Table)));
        q->Post();
        const qsizetype before = sandbox.Opened.size();
        WhenModalShown(QStringLiteral("w_wiz_select_excel_field"),
                       [](QWidget *wiz) { wiz->findChild<QPushButton *>(QStringLiteral("b_finish"))->click(); });
        {
            ScriptedMessageBoxes boxes({mbOK});
            excel->trigger();
            EXPECT_EQ(boxes.count(), 1);
        }
        ASSERT_EQ(sandbox.Opened.size(), before + 1);
        QString error;
        const QString cells = ReadFirstSheetCells(sandbox.Opened.back(), &error);
        EXPECT_TRUE(cells.contains(QStringLiteral("XLS-%1").arg(QLatin1String(c.Table))))
            << cells.toStdString() << error.toStdString();
    }
}

TEST_F(MasterWindows, TextsFollowTheInterfaceLanguage)
{
    ScriptedMessageBoxes boxes;
    const char *english[] = {"Materials",        "Technical gas",      "Welding flux",
                             "Filler materials", "Material standards", "Employer"};
    std::vector<TMasterDataForm *> windows;
    for (const MasterCase &c : MasterCases())
        windows.push_back(open(c));
    SwitchApplicationLanguage(9);
    for (size_t i = 0; i < windows.size(); ++i) {
        SCOPED_TRACE(MasterCases()[i].Name);
        ASSERT_NE(windows[i], nullptr);
        EXPECT_EQ(windows[i]->Caption(), QLatin1String(english[i]));
        auto *print = windows[i]->findChild<QAction *>(QStringLiteral("mnu_Extras_PrintList"));
        ASSERT_NE(print, nullptr);
        EXPECT_EQ(print->text(), QStringLiteral("Print preview of current &list..."));
    }
    auto *m = static_cast<Tw_qs_man_werkstoff_form *>(windows[0]);
    EXPECT_EQ(m->findChild<QLabel *>(QStringLiteral("lbl_normblatt_id"))->text(), QStringLiteral("Material standard:"));
    EXPECT_EQ(m->Grid()->ColumnTitle(0), QStringLiteral("EN symbol"));
    SwitchApplicationLanguage(7);
    EXPECT_EQ(windows[0]->Caption(), QStringLiteral("Werkstoffe"));
    EXPECT_EQ(m->Grid()->ColumnTitle(0), QStringLiteral("EN-Kurzbezeichnung"));
    EXPECT_EQ(boxes.count(), 0);
}

} // namespace
