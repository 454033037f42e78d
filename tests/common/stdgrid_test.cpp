// Sorting by title clicks with the order kept per user, the user's column
// layout, multi-select and the cell colours of the data grids.
#include "GridFixture.h"

#include "common/utlStdGrid.h"
#include "common2/adodb/mmADOQuery.h"
#include "common2/core/utlPrgState.h"

#include "platform/widgets/DBCtrls.h"
#include "platform/widgets/Forms.h"

#include <QHeaderView>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QTest>
#include <QVBoxLayout>

namespace {

class StdGridTest : public GridFixture
{
protected:
    // The click goes to the header's viewport, which receives the mouse events of a scroll area, 5
    // pixels inside the section and at half its height. The grid must have been laid out before,
    // or the section positions are not final.
    void clickTitle(int column)
    {
        QHeaderView *header = grid->horizontalHeader();
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                          QPoint(header->sectionViewportPosition(column) + 5, header->height() / 2));
    }
    // A null and an empty QString compare equal, so an empty result does not tell a missing entry
    // from one stored empty.
    QString stored(const QString &ident)
    {
        QString v;
        ReadPrgStateStr(GridSettingsKey(grid), ident, v);
        return v;
    }
};

TEST_F(StdGridTest, ThreeTitleClicksSortAscendingDescendingAndUnsortedAndStoreTheOrder)
{
    query->Open();
    grid->SetTitleButtons(true);
    // The order -1 asks for the next step of the cycle, ascending, descending, unsorted, while 1
    // or 2 would name a direction.
    grid->OnTitleButtonClick = [this](QObject *, const QString &name) { GridSortByField(grid, name, -1, 17); };
    // Showing the form and handling the pending events gives the header its geometry, which
    // clickTitle reads.
    form->show();
    QApplication::processEvents();
    EXPECT_EQ(GridSettingsKey(grid), QStringLiteral("~\\Grids\\w_naht\\wgr_naht"));
    TField *name = query->FieldByName(QStringLiteral("name"));
    query->Locate(QStringLiteral("id"), 3); // the record is kept through the re-sorts

    // Column 1 is "name", the second entry of the select list, since columns count from 0.
    clickTitle(1);
    EXPECT_EQ(query->SQLText(), QStringLiteral("SELECT id, name, dicke, bemerkung, aktiv FROM qs_naht ORDER BY name"));
    EXPECT_EQ(stored(QStringLiteral("FIELD_ORDER")), QStringLiteral("name"));
    EXPECT_EQ(stored(QStringLiteral("ORDER")), QStringLiteral("1"));
    EXPECT_EQ(GetGridFieldSortOrder(grid, query->FieldByName(QStringLiteral("name"))), 1);
    EXPECT_EQ(shown(0, 1), QStringLiteral("Ecknaht"));

    clickTitle(1);
    EXPECT_TRUE(query->SQLText().endsWith(QStringLiteral("ORDER BY name DESC")));
    EXPECT_EQ(stored(QStringLiteral("ORDER")), QStringLiteral("2"));
    EXPECT_EQ(GetGridFieldSortOrder(grid, query->FieldByName(QStringLiteral("name"))), 2);
    EXPECT_EQ(shown(0, 1), QStringLiteral("Wurzel"));

    clickTitle(1);
    // The designed statement has no ORDER BY, so the third click removes the clause altogether.
    EXPECT_EQ(query->SQLText(), QStringLiteral("SELECT id, name, dicke, bemerkung, aktiv FROM qs_naht"));
    EXPECT_EQ(stored(QStringLiteral("FIELD_ORDER")), QString());
    EXPECT_EQ(stored(QStringLiteral("ORDER")), QStringLiteral("-1"));
    // Unsorted has two codes: -1 in the stored ORDER entry and 255 from GetGridFieldSortOrder.
    EXPECT_EQ(GetGridFieldSortOrder(grid, query->FieldByName(QStringLiteral("name"))), 255);
    Q_UNUSED(name);
}

TEST_F(StdGridTest, AQueryWithSqlPartsGetsItsDefaultOrderBackOnTheThirdClick)
{
    auto *parts = new TmmADOQuery(form.get());
    parts->setObjectName(QStringLiteral("wqry_parts"));
    parts->SetConnection(conn.get());
    parts->SetSelectList(QStringLiteral("SELECT id, name, dicke"));
    parts->SetFrom(QStringLiteral("qs_naht"));
    parts->SetOrderBy(QStringLiteral("id"));
    // The sort functions are given only the grid, so they reach this query through the data
    // source; from here on the fixture's own query is no longer the one sorted.
    source->SetDataSet(parts);
    parts->Open();
    const QString def = QStringLiteral("id");
    ASSERT_TRUE(GridSortByField(grid, QStringLiteral("name"), -1, 17, def));
    EXPECT_EQ(parts->GetOrderBy(), QStringLiteral("name"));
    // With SQL parts the direction is kept apart from the column: GetOrderBy stays "name" in both
    // directions and only the descending flag changes.
    EXPECT_FALSE(parts->GetDescending());
    EXPECT_EQ(shown(0, 1), QStringLiteral("Ecknaht"));
    ASSERT_TRUE(GridSortByField(grid, QStringLiteral("name"), -1, 17, def));
    EXPECT_TRUE(parts->GetDescending());
    EXPECT_EQ(GetGridFieldSortOrder(grid, parts->FieldByName(QStringLiteral("name"))), 2);
    ASSERT_TRUE(GridSortByField(grid, QStringLiteral("name"), -1, 17, def));
    // The default column returns and the descending flag is cleared with it; left set from the
    // second click, it would list the ids backwards. The stored ORDER is still -1, because the
    // default is no choice of the user.
    EXPECT_EQ(parts->GetOrderBy(), def);
    EXPECT_FALSE(parts->GetDescending());
    EXPECT_EQ(stored(QStringLiteral("ORDER")), QStringLiteral("-1"));
    EXPECT_EQ(shown(0, 1), QStringLiteral("Kehlnaht"));
}

TEST_F(StdGridTest, ClickOnAnotherColumnWhileDescendingSortsAscendingByIt)
{
    query->Open();
    // An explicit 2 sorts descending at once, without the ascending step before it.
    ASSERT_TRUE(GridSortByField(grid, QStringLiteral("name"), 2, 0));
    // The cycle belongs to the column. Continuing from the 2 of "name" would give unsorted, but
    // the new column starts with ascending.
    ASSERT_TRUE(GridSortByField(grid, QStringLiteral("dicke"), -1, 0));
    EXPECT_TRUE(query->SQLText().endsWith(QStringLiteral("ORDER BY dicke")));
    // The thickness is compared as a number: as text, "10" would come before "6".
    EXPECT_EQ(shown(0, 2), QStringLiteral("6"));
}

TEST_F(StdGridTest, CalculatedFieldsAndUnknownNamesAreNotSorted)
{
    query->Open();
    const QString before = query->SQLText();
    // An unknown name without gsfAnyFieldName is ignored and still answered with true; false is
    // left for a sort that was tried and failed.
    EXPECT_TRUE(GridSortByField(grid, QStringLiteral("gibtsnicht"), -1, 17));
    EXPECT_EQ(query->SQLText(), before);
    EXPECT_EQ(stored(QStringLiteral("FIELD_ORDER")), QString());
}

TEST_F(StdGridTest, TheStatementsOwnOrderByIsTheLastOneOutsideBracketsAndLiterals)
{
    struct Case
    {
        const char *sql;
        int pos;
    };
    // The position is the zero-based index of the word ORDER, or -1. In "SELECT * FROM t ORDER BY
    // a" 16 characters stand before it. The cases leave out clauses in brackets, literals and
    // quoted names, accept a line break between ORDER and BY, and do not take the end of BORDER
    // for the keyword.
    const Case cases[] = {
        {"SELECT * FROM t", -1},
        {"SELECT * FROM t ORDER BY a", 16},
        {"SELECT DESCRIPTION FROM t ORDER BY a", 26},
        {"SELECT * FROM t WHERE x IN (SELECT TOP 1 y FROM u ORDER BY y)", -1},
        {"SELECT * FROM t WHERE x IN (SELECT TOP 1 y FROM u ORDER BY y) ORDER BY b", 62},
        {"SELECT * FROM t WHERE n = 'ORDER BY z' ORDER BY c", 39},
        {"SELECT [ORDER BY] FROM t", -1},
        {"SELECT * FROM t\r\nORDER\r\nBY c", 17},
        {"SELECT BORDER BY FROM t", -1},
    };
    for (const Case &c : cases)
        EXPECT_EQ(FindOrderByPos(QString::fromLatin1(c.sql)), c.pos) << c.sql;
}

TEST_F(StdGridTest, ResortKeepsASubSelectsOrderAndTheDescendingWordOfAColumnName)
{
    // The statement has two ORDER BY clauses, and only the outer one may be replaced. The inner
    // one picks the records for TOP 3, so changing it would change which rows appear and not only
    // their sequence.
    makeForm(QStringLiteral("SELECT id, name, dicke, bemerkung, aktiv FROM qs_naht WHERE id IN "
                            "(SELECT TOP 3 id FROM qs_naht ORDER BY dicke DESC) ORDER BY id"));
    query->Open();
    ASSERT_TRUE(GridSortByField(grid, QStringLiteral("name"), -1, 0));
    EXPECT_EQ(query->SQLText(), QStringLiteral("SELECT id, name, dicke, bemerkung, aktiv FROM qs_naht WHERE id IN "
                                               "(SELECT TOP 3 id FROM qs_naht ORDER BY dicke DESC) ORDER BY name"));
    EXPECT_EQ(query->RecordCount(), 3);
    // The DESC after "dicke" belongs to the sub-select, so the column is reported as unsorted,
    // 255.
    EXPECT_EQ(GetGridFieldSortOrder(grid, query->FieldByName(QStringLiteral("dicke"))), 255);
}

TEST_F(StdGridTest, AFailingSortIsTakenBackAndNotStoredToFailAgain)
{
    query->Open();
    const QString before = query->SQLText();
    // A name the dataset lacks, accepted by flag 8: the database refuses it.
    EXPECT_FALSE(GridSortByField(grid, QStringLiteral("gibtsnicht"), -1, 17 | gsfAnyFieldName));
    // Three things are taken back: the statement, the open state and the stored choice. The
    // settings end as after a third click, with an empty FIELD_ORDER and ORDER -1.
    EXPECT_EQ(query->SQLText(), before);
    EXPECT_TRUE(query->Active());
    EXPECT_EQ(stored(QStringLiteral("FIELD_ORDER")), QString());
    EXPECT_EQ(stored(QStringLiteral("ORDER")), QStringLiteral("-1"));
}

TEST_F(StdGridTest, StoredSortIsRestoredOnOpeningAndAnInvalidOneIsDropped)
{
    const QString key = QStringLiteral("~\\Grids\\w_naht\\wgr_naht");
    // The entries are written before the query is opened, as if an earlier session had left them.
    WritePrgStateStr(key, QStringLiteral("FIELD_ORDER"), QStringLiteral("dicke"));
    WritePrgStateInt(key, QStringLiteral("ORDER"), 2);
    query->Open();
    // Here the query is already open and the second argument is true; the calls made before an
    // opening pass false.
    RestoreGridSort(grid, true);
    EXPECT_TRUE(query->SQLText().endsWith(QStringLiteral("ORDER BY dicke DESC")));
    EXPECT_EQ(shown(0, 2), QStringLiteral("10"));

    // A name from the settings file that is no plain column name never reaches the SQL.
    makeForm();
    WritePrgStateStr(key, QStringLiteral("FIELD_ORDER"), QStringLiteral("id; DROP TABLE qs_naht"));
    query->Open();
    const QString before = query->SQLText();
    RestoreGridSort(grid, true);
    EXPECT_EQ(query->SQLText(), before);
    // The rejected entry is also removed from the settings, so it is not tried again at the next
    // opening.
    EXPECT_EQ(stored(QStringLiteral("FIELD_ORDER")), QString());
}

TEST_F(StdGridTest, StoredSortReachesAQueryThatIsNotOpenYet)
{
    const QString key = QStringLiteral("~\\Grids\\w_naht\\wgr_naht");
    WritePrgStateStr(key, QStringLiteral("FIELD_ORDER"), QStringLiteral("dicke"));
    WritePrgStateInt(key, QStringLiteral("ORDER"), 2);
    // As a window does in its creation, before it opens the query.
    RestoreGridSort(grid, false);
    // Restoring the sort only prepares the statement; opening the query is left to the window.
    EXPECT_FALSE(query->Active());
    query->Open();
    EXPECT_TRUE(query->SQLText().endsWith(QStringLiteral("ORDER BY dicke DESC"))) << query->SQLText().toStdString();
    EXPECT_EQ(shown(0, 2), QStringLiteral("10"));

    // The same for a query with SQL parts.
    auto *parts = new TmmADOQuery(form.get());
    parts->SetConnection(conn.get());
    parts->SetSelectList(QStringLiteral("SELECT id, name, dicke"));
    parts->SetFrom(QStringLiteral("qs_naht"));
    parts->SetOrderBy(QStringLiteral("id"));
    source->SetDataSet(parts);
    RestoreGridSort(grid, false);
    EXPECT_EQ(parts->GetOrderBy(), QStringLiteral("dicke"));
    EXPECT_TRUE(parts->GetDescending());

    // A column the closed query does not select is left out, so that the
    // window's own opening cannot fail on it.
    WritePrgStateStr(key, QStringLiteral("FIELD_ORDER"), QStringLiteral("bemerkung"));
    RestoreGridSort(grid, false);
    // The skipped entry leaves the query as it was, sorted by the column restored before, and does
    // not put it back to "id".
    EXPECT_EQ(parts->GetOrderBy(), QStringLiteral("dicke"));
    parts->Open();
    EXPECT_EQ(shown(0, 2), QStringLiteral("10"));
}

TEST_F(StdGridTest, ADocumentWindowInTheMdiAreaKeepsItsGridSettingsUnderItsOwnName)
{
    QMainWindow main;
    main.setObjectName(QStringLiteral("frm_main"));
    auto *area = new QMdiArea(&main);
    main.setCentralWidget(area);
    // The main window must be registered before a document window is shown, because an MDI child
    // finds its area through it.
    Application::SetMainForm(&main);
    main.show();
    // A document window holding the grid, as the program opens it.
    const auto openWindow = [this]() {
        auto *doc = new TForm;
        doc->setObjectName(QStringLiteral("w_naht"));
        doc->SetFormStyle(fsMDIChild);
        makeForm();
        form->setParent(doc);
        auto *layout = new QVBoxLayout(doc);
        // The document is now the parent and deletes the form. Releasing the unique_ptr keeps the
        // fixture from deleting it a second time.
        layout->addWidget(form.release());
        doc->show();
        EXPECT_NE(doc->MDISubWindow(), nullptr);
        return doc;
    };
    QPointer<TForm> doc = openWindow();
    // In the MDI area the document sits inside a sub-window below the main window. The search for
    // the owner must stop at the document, or the key would carry "frm_main" and windows would
    // share their settings.
    EXPECT_EQ(ComponentOwner(grid), doc.data());
    EXPECT_EQ(GridSettingsKey(grid), QStringLiteral("~\\Grids\\w_naht\\wgr_naht"));
    EXPECT_TRUE(OwnedComponents(doc).contains(grid));
    EXPECT_FALSE(OwnedComponents(&main).contains(grid));

    query->Open();
    ASSERT_TRUE(GridSortByField(grid, QStringLiteral("name"), -1, 17));
    grid->SetUseTFields(false);
    // An entry of Selected holds the field name, the width and the title, separated by tabs:
    // "name\t30\tName" is the field name with width 30.
    grid->SetSelected({QStringLiteral("name\t30\tName"), QStringLiteral("id\t4\tNr.")});
    SaveGridLayout(grid);
    // Deleting the sub-window deletes the document inside it, and with it the grid and the query;
    // the QPointer turns null.
    delete doc->MDISubWindow();
    EXPECT_TRUE(doc.isNull());

    doc = openWindow();
    grid->SetUseTFields(false);
    grid->SetSelected({QStringLiteral("id\t5\tNr."), QStringLiteral("name\t20\tName")});
    // The sort goes into the statement before the opening, so the data is fetched only once in the
    // right order; the column layout is restored afterwards. The designed columns begin with "id",
    // so "name" in front can only come from the settings.
    RestoreGridSort(grid, false);
    query->Open();
    RestoreGridLayout(grid);
    EXPECT_EQ(grid->ColumnFieldName(0), QStringLiteral("name"));
    EXPECT_EQ(shown(0, 0), QStringLiteral("Ecknaht"));
    // The main window is a local object, so the application must not keep its address past this
    // test.
    Application::SetMainForm(nullptr);
    delete doc->MDISubWindow();
}

TEST_F(StdGridTest, LayoutSurvivesClosingAndReopening)
{
    query->Open();
    grid->SetUseTFields(false);
    grid->SetSelected(
        {QStringLiteral("dicke\t12\tDicke"), QStringLiteral("name\t30\tName"), QStringLiteral("id\t4\tNr.")});
    SaveGridLayout(grid);
    EXPECT_EQ(stored(QStringLiteral("Columns")), QStringLiteral("3"));

    makeForm(); // the window opened again, with the designed columns
    query->Open();
    grid->SetUseTFields(false);
    // The designed columns differ from the saved ones in sequence and in widths, so both must come
    // from the settings for the comparison to hold.
    grid->SetSelected(
        {QStringLiteral("id\t5\tNr."), QStringLiteral("name\t20\tName"), QStringLiteral("dicke\t8\tDicke")});
    RestoreGridLayout(grid);
    EXPECT_EQ(grid->Selected(), (QStringList{QStringLiteral("dicke\t12\tDicke"), QStringLiteral("name\t30\tName"),
                                             QStringLiteral("id\t4\tNr.")}));
    EXPECT_EQ(grid->ColumnFieldName(0), QStringLiteral("dicke"));
}

TEST_F(StdGridTest, FewerStoredColumnsComeFirstAndAnIncompleteEntryKeepsTheColumns)
{
    const QString key = QStringLiteral("~\\Grids\\w_naht\\wgr_naht");
    // Columns is the number of stored entries, and the numbers behind Column and ColumnLength
    // count from 0. Two of the three designed columns are stored.
    WritePrgStateInt(key, QStringLiteral("Columns"), 2);
    WritePrgStateStr(key, QStringLiteral("Column0"), QStringLiteral("dicke"));
    WritePrgStateStr(key, QStringLiteral("ColumnLength0"), QStringLiteral("9"));
    WritePrgStateStr(key, QStringLiteral("Column1"), QStringLiteral("id"));
    WritePrgStateStr(key, QStringLiteral("ColumnLength1"), QStringLiteral("3"));
    query->Open();
    const QStringList designed{QStringLiteral("id\t5\tNr."), QStringLiteral("name\t20\tName"),
                               QStringLiteral("dicke\t8\tDicke")};
    grid->SetUseTFields(false);
    grid->SetSelected(designed);
    RestoreGridLayout(grid);
    // The stored columns come first with their stored widths, "dicke" with 9 and "id" with 3, and
    // keep their designed titles. The column "name", missing from the settings, follows unchanged
    // with 20.
    EXPECT_EQ(grid->Selected(), (QStringList{QStringLiteral("dicke\t9\tDicke"), QStringLiteral("id\t3\tNr."),
                                             QStringLiteral("name\t20\tName")}));

    // A width that is no number (an edited settings file) abandons the restore.
    WritePrgStateStr(key, QStringLiteral("ColumnLength1"), QStringLiteral("-5000"));
    grid->SetSelected(designed);
    RestoreGridLayout(grid);
    // The restore is all or nothing: the entry for "dicke" with width 9 is still valid, yet it is
    // not applied either.
    EXPECT_EQ(grid->Selected(), designed);
}

TEST_F(StdGridTest, FitToContentsWidensTheColumnsAndTheStoredWidthsFollow)
{
    query->Open();
    form->show();
    grid->SetUseTFields(false);
    // A width of 1 is too narrow for the names, so fitting has to widen this column.
    grid->SetSelected({QStringLiteral("id\t2\tNr."), QStringLiteral("name\t1\tName")});
    const int before = grid->columnWidth(1);
    FitGridColumns(grid);
    EXPECT_GT(grid->columnWidth(1), before);
    // The middle part of the entry is the width. It must follow the visible column, because
    // SaveGridLayout would otherwise store the old value.
    EXPECT_GT(grid->Selected()[1].section(QLatin1Char('\t'), 1, 1).toInt(), 1);
}

TEST_F(StdGridTest, CtrlInsertTogglesTheSelectionAndShiftClickSelectsOnlyTheCurrent)
{
    query->Open();
    grid->Options |= dgMultiSelect;
    // True means that the key was handled. With Shift added it is not, and the selection stays, so
    // the next Ctrl+Insert removes it.
    EXPECT_TRUE(HandleGridSelectKey(grid, VK_INSERT, ssCtrl));
    EXPECT_TRUE(grid->IsSelectedRecord());
    EXPECT_FALSE(HandleGridSelectKey(grid, VK_INSERT, ssCtrl | ssShift));
    EXPECT_TRUE(HandleGridSelectKey(grid, VK_INSERT, ssCtrl));
    EXPECT_FALSE(grid->IsSelectedRecord());
    grid->SelectRecord();
    // The first record stays selected while the cursor moves on. A Shift click must drop it and
    // select the current one, giving a count of 1 and not 2.
    query->Next();
    EXPECT_FALSE(HandleGridSelectClick(grid, ssLeft | ssShift | ssCtrl));
    EXPECT_TRUE(HandleGridSelectClick(grid, ssLeft | ssShift));
    EXPECT_EQ(grid->SelectedCount(), 1);
    EXPECT_TRUE(grid->IsSelectedRecord());
    // While a record is being edited the key is refused; Cancel ends the edit without changing the
    // data.
    query->Edit();
    EXPECT_FALSE(HandleGridSelectKey(grid, VK_INSERT, ssCtrl));
    query->Cancel();
}

TEST_F(StdGridTest, CellColoursComeFromTheTable)
{
    query->Open();
    grid->Options |= dgMultiSelect;
    grid->SelectRecord();
    struct Case
    {
        TGridDrawState state;
        std::initializer_list<bool> flags;
        bool highlight;
        TColor colour;
    };
    // In the last case the third flag is the first one set and gives the colour, and the fourth is
    // ignored.
    const Case cases[] = {
        {gdFocused, {}, true, TColor(0x02B0B0F0)},                 // selected and focused
        {0, {}, true, TColor(0x02D0D5D0)},                         // selected
        {0, {true}, true, TColor(0x02A0CFA0)},                     // selected, first flag
        {0, {false, false, true, true}, true, TColor(0x02A0A0B7)}, // only three flags count
    };
    for (const Case &c : cases) {
        TBrush brush;
        TFont font;
        // The font starts white, so black afterwards shows that the function has set it.
        font.Color = clWhite;
        EXPECT_TRUE(CalcGridCellColors(grid, c.state, c.flags, c.highlight, &brush, &font));
        EXPECT_EQ(brush.Color, c.colour);
        EXPECT_EQ(font.Color, clBlack);
    }
    grid->UnselectAll();
    TBrush brush;
    // A null font is accepted when only the background is wanted.
    CalcGridCellColors(grid, 0, {}, false, &brush, nullptr);
    EXPECT_EQ(brush.Color, TColor(0xC0C0C0));
    // The palette-relative form draws as the same colour.
    EXPECT_EQ(ColorToQColor(0x02B0B0F0), QColor(0xF0, 0xB0, 0xB0));
}

} // namespace
