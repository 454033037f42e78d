// The data grid over a real table: it opens at once over 100,000 rows and
// reads only the rows it hands to the view; it follows the dataset's cursor;
// the navigator's buttons carry their names and move the dataset.
#include "support/TempFolder.h"

#include "platform/data/ADODB.h"
#include "platform/jet/JetEngine.h"
#include "platform/vcl/Colors.h"
#include "platform/widgets/DBCtrls.h"
#include "platform/widgets/DBGrids.h"
#include "platform/widgets/DBNavigator.h"

#include "support/ScriptedMessageBoxes.h"
#include <QApplication>

#include <QHeaderView>
#include <QImage>
#include <QMenu>
#include <QProxyStyle>
#include <QScrollBar>
#include <QStyleFactory>
#include <QStyledItemDelegate>
#include <QPaintEvent>
#include <QTest>
#include <QTextCursor>
#include <gtest/gtest.h>
#include <functional>
#include <memory>

namespace {

// Row i gets id i, name "Naht i" and dicke i * 0.5, and the tests read their expected values off
// this. The grid counts its rows from 0, so grid row r, ordered by id, shows id r + 1: row 3 holds
// id 4, "Naht 4" and 2.0. The file is closed again before the dataset opens it by its path.
void createTable(const QString &path, int rows)
{
    JetDatabase db;
    db.open(path, QString(), true);
    db.executeNative(QStringLiteral("CREATE TABLE qs_naht (id INTEGER PRIMARY KEY, name TEXT(50) COLLATE JETTEXT,"
                                    " dicke DOUBLE)"));
    // One transaction spans all the inserts, so the 100,000 rows of the largest table are
    // committed together and not one by one.
    db.beginImmediate();
    JetStatement st = db.prepareNative(QStringLiteral("INSERT INTO qs_naht VALUES (?,?,?)"));
    for (int i = 1; i <= rows; ++i) {
        // The one prepared statement serves every row. It is reset before it is bound again, since
        // the pass before has executed it, and its parameters count from 0.
        st.reset();
        st.bindInt64(0, i);
        st.bindText(1, QStringLiteral("Naht %1").arg(i));
        st.bindDouble(2, i * 0.5);
        st.execute();
    }
    db.commit();
    db.close();
}

// Each test gets a fresh fixture with its own file. The grids and controls are locals of the test
// bodies, so they go before the connection, query and source they look at. Among the members the
// order of declaration matters: owner comes after temp and is therefore destroyed first, while the
// folder with the database file is still there.
class GridTest : public ::testing::Test
{
protected:
    // It returns nothing because the ASSERT macros need a void function. The tests take what it
    // sets up from the members conn, query and source.
    void open(int rows)
    {
        ASSERT_TRUE(temp.isValid());
        const QString path = temp.file(QStringLiteral("grid.mdb"));
        createTable(path, rows);
        openQuery(path, QStringLiteral("SELECT id, name, dicke FROM qs_naht ORDER BY id"));
    }

    // The query over the file, open, behind the data source.
    void openQuery(const QString &path, const QString &sql)
    {
        // The chain is built from the file upwards: connection, query, data source. Open comes
        // last, when the source is already attached. The tests attach their controls after that,
        // so these meet a dataset that is open and stands on its first record.
        conn = new TADOConnection(&owner);
        conn->SetConnectionString(QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=%1").arg(path));
        query = new TADOQuery(&owner);
        query->SetConnection(conn);
        query->SetSQLText(sql);
        source = new TDataSource(&owner);
        source->SetDataSet(query);
        query->Open();
    }

    // Declared before owner so that it outlives it: members are destroyed in reverse order.
    TempFolder temp;
    QObject owner;
    TADOConnection *conn = nullptr;
    TADOQuery *query = nullptr;
    TDataSource *source = nullptr;
};

// The dataset knows its full row count at once, while the model counts only the rows it has handed
// over so far. The test compares the two numbers after opening and again after a jump to the end.
TEST_F(GridTest, LargeTableOpensWithItsFirstRowsWithoutHandingAllToTheView)
{
    open(100000);
    TwwDBGrid grid;
    grid.resize(600, 300);
    grid.SetDataSource(source);
    grid.show();
    // Showing, layout and first painting happen here. The row count checked below is thus the one
    // after the view has asked for what it needs, and it must still be a single batch.
    QApplication::processEvents();

    EXPECT_EQ(grid.Model()->DataSetRows(), 100000);
    EXPECT_LT(grid.Model()->rowCount(), 100000);
    EXPECT_EQ(grid.Model()->rowCount(), TwwDBGridModel::BatchSize);
    EXPECT_EQ(grid.Model()->index(0, 1).data().toString(), QStringLiteral("Naht 1"));
    EXPECT_EQ(grid.Model()->headerData(1, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("name"));

    // Going to the last record hands the rows up to it to the view.
    query->Last();
    // No events are processed between Last and this check. The model has to hand over the rows
    // within the call, as a view can make a row current only when its model already counts it.
    EXPECT_EQ(grid.Model()->rowCount(), 100000);
    EXPECT_EQ(grid.currentIndex().row(), 99999);
    EXPECT_EQ(grid.Model()->index(99999, 1).data().toString(), QStringLiteral("Naht 100000"));
}

// The click goes through the view's own mouse handling. The test therefore covers the way from the
// grid to the dataset, the reverse of the test above.
TEST_F(GridTest, ClickingACellMovesTheDatasetAndTheSelectedListDescribesTheColumns)
{
    open(50);
    TwwDBGrid grid;
    grid.resize(600, 400);
    grid.SetDataSource(source);
    grid.show();
    QApplication::processEvents();

    ASSERT_EQ(grid.Selected().size(), 3);
    // An entry of the list is the field name, the width in characters and the title, separated by
    // tabs. For the TEXT(50) column the width comes out as 50.
    EXPECT_TRUE(grid.Selected()[1].startsWith(QStringLiteral("name\t50\t")));
    // Row 3, column 2 has to lie inside the viewport for the click to hit it, so the grid was
    // given its size and shown before. Row 3 is the record with id 4, and column 2 is dicke in the
    // order of the SELECT.
    const QRect cell = grid.visualRect(grid.Model()->index(3, 2));
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, cell.center());
    EXPECT_EQ(query->FieldByName(QStringLiteral("id"))->AsInteger(), 4);
    EXPECT_EQ(grid.SelectedField()->FieldName(), QStringLiteral("dicke"));

    // A column list of the pack's format picks, orders and titles the columns.
    grid.SetUseTFields(false);
    // The list leaves out name and puts dicke before id. Model columns follow the list and not the
    // query, so id is now column 1, and row 3 still reads "4" there.
    grid.SetSelected({QStringLiteral("dicke\t8\tDicke"), QStringLiteral("id\t5\tNr.")});
    EXPECT_EQ(grid.DataColumnCount(), 2);
    EXPECT_EQ(grid.ColCount(), 3); // with the indicator column
    EXPECT_EQ(grid.Model()->headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("Dicke"));
    EXPECT_EQ(grid.Model()->index(3, 1).data().toString(), QStringLiteral("4"));
}

// The event sets brush and font in one call, yet a view asks for background and foreground as
// separate roles. The counter shows that a request for several roles of one cell is answered from
// a single call of the event.
TEST_F(GridTest, APaintedCellAsksTheColourEventOnceForBothColours)
{
    open(50);
    TwwDBGrid grid;
    grid.resize(600, 300);
    int asked = 0;
    grid.OnCalcCellColors = [&](QObject *, TField *, TGridDrawState, bool, TBrush &brush, TFont &font) {
        ++asked;
        // The colours depend on the drawing row alone, so an answer given for the wrong row shows
        // up as the wrong pair: row 0 yellow and red, row 1 white and black.
        const bool even = grid.DrawingRow() % 2 == 0;
        brush.Color = even ? clYellow : clWhite;
        font.Color = even ? clRed : clBlack;
    };
    grid.SetDataSource(source);
    grid.show();
    QApplication::processEvents();

    // All roles of a cell at once, as the view paints it.
    struct Case
    {
        int row;
        TColor background, foreground;
    };
    for (const Case &c : {Case{0, clYellow, clRed}, Case{1, clWhite, clBlack}}) {
        // Showing the grid has already painted cells and raised the counter, and so has the case
        // before.
        asked = 0;
        QModelRoleData roles[] = {QModelRoleData(Qt::DisplayRole), QModelRoleData(Qt::ForegroundRole),
                                  QModelRoleData(Qt::BackgroundRole), QModelRoleData(Qt::TextAlignmentRole)};
        // multiData fills the whole array in one call. The roles come back in the order of the
        // array: text, foreground, background, alignment.
        grid.Model()->multiData(grid.Model()->index(c.row, 1), roles);
        EXPECT_EQ(asked, 1);
        EXPECT_EQ(roles[0].data().toString(), QStringLiteral("Naht %1").arg(c.row + 1));
        EXPECT_EQ(QColorToColor(roles[1].data().value<QColor>()), c.foreground);
        EXPECT_EQ(QColorToColor(roles[2].data().value<QColor>()), c.background);
        // A single role still asks on its own; the drawing row is over afterwards.
        EXPECT_EQ(QColorToColor(grid.Model()->index(c.row, 2).data(Qt::BackgroundRole).value<QColor>()),
                  c.background);
        // One call for the four roles together and one for the single role.
        EXPECT_EQ(asked, 2);
        // Outside of drawing, DrawingRow names the current record. RecNo counts from 1 and rows
        // from 0, hence the - 1: record 1 is row 0.
        EXPECT_EQ(grid.DrawingRow(), query->RecNo() - 1);
    }
    // Without a colour event a cell has no colours of its own.
    grid.OnCalcCellColors = nullptr;
    // An invalid value tells the view to use its own palette. A default colour returned here would
    // override the palette, for instance in another style.
    QModelRoleData roles[] = {QModelRoleData(Qt::ForegroundRole), QModelRoleData(Qt::BackgroundRole)};
    grid.Model()->multiData(grid.Model()->index(0, 1), roles);
    EXPECT_FALSE(roles[0].data().isValid());
    EXPECT_FALSE(roles[1].data().isValid());
}

// A header that sizes itself to its contents asks for the texts of many rows. Here the width must
// stay at 14 pixels after the record has moved and the events that follow have been handled.
TEST_F(GridTest, TheRecordIndicatorKeepsItsFixedWidthWithoutMeasuringTheRows)
{
    open(300);
    TwwDBGrid grid;
    grid.resize(600, 300);
    grid.SetDataSource(source);
    grid.show();
    QApplication::processEvents();
    ASSERT_TRUE(grid.verticalHeader()->isVisible());
    // From the first record, row 0, this leads to row 5. The checks below look for the arrow at
    // row 5 and for its absence at row 0.
    query->MoveBy(5);
    QApplication::processEvents();
    EXPECT_EQ(grid.verticalHeader()->width(), 14);
    EXPECT_EQ(grid.verticalHeader()->sizeHint(), QSize(14, grid.verticalHeader()->defaultSectionSize()));
    // The record indicator moves with the record.
    EXPECT_EQ(grid.Model()->headerData(5, Qt::Vertical, Qt::DisplayRole).toString(), QStringLiteral("\u25B6"));
    EXPECT_TRUE(grid.Model()->headerData(0, Qt::Vertical, Qt::DisplayRole).toString().isEmpty());
}

// A reset makes the view drop its layout, selection and scroll position, so its number matters.
// Closing takes one and opening one, although an opening brings both a new layout and new data.
TEST_F(GridTest, ReopeningTheDatasetResetsTheGridOnceForTheOpening)
{
    open(50);
    TwwDBGrid grid;
    grid.resize(600, 300);
    grid.SetDataSource(source);
    grid.show();
    QApplication::processEvents();
    int resets = 0;
    // Connected after the first opening and showing, so that their resets are not counted.
    QObject::connect(grid.Model(), &QAbstractItemModel::modelReset, [&] { ++resets; });
    query->Close();
    EXPECT_EQ(resets, 1);
    query->SetSQLText(QStringLiteral("SELECT id, name FROM qs_naht WHERE id > 10 ORDER BY id"));
    query->Open();
    EXPECT_EQ(resets, 2);
    EXPECT_EQ(grid.DataColumnCount(), 2);
    // The condition id > 10 leaves out the first ten rows, so row 0 is now id 11.
    EXPECT_EQ(grid.Model()->index(0, 1).data().toString(), QStringLiteral("Naht 11"));
    // A layout change sent on its own still rebuilds the columns: here the
    // one held back while the controls were disabled across a reopening.
    query->DisableControls();
    // While the controls are disabled the grid hears of neither the closing, the opening nor the
    // hidden field. EnableControls has to deliver enough for it to rebuild its columns.
    query->Close();
    query->Open();
    query->FieldByName(QStringLiteral("id"))->SetVisible(false);
    query->EnableControls();
    // Two fields less the hidden id leave one column. The name thereby moves from column 1 to
    // column 0, which the next check reads.
    EXPECT_EQ(grid.DataColumnCount(), 1);
    EXPECT_EQ(grid.Model()->index(0, 0).data().toString(), QStringLiteral("Naht 11"));
}

// The widths of the column list count characters, while a title in a proportional font can need
// more pixels than its character count suggests. The title's measured width is therefore the lower
// bound for the column.
TEST_F(GridTest, AColumnIsNeverNarrowerThanItsTitle)
{
    open(5);
    TwwDBGrid grid;
    grid.resize(900, 300);
    grid.SetDataSource(source);
    grid.SetUseTFields(false);
    // Widths in characters that match the titles' lengths, and one far too small.
    grid.SetSelected({QStringLiteral("dicke\t21\tDrahtdurchmesser [mm]"), QStringLiteral("name\t13\tUmhüllungstyp"),
                      QStringLiteral("id\t2\tbestätigt am")});
    grid.show();
    QApplication::processEvents();
    for (int c = 0; c < grid.DataColumnCount(); ++c) {
        // Measured with the header's own font, which may differ from that of the cells. The 4
        // pixels added below are room beside the text. The section's size hint also includes the
        // margins of the style and is checked separately.
        const int needed = grid.horizontalHeader()->fontMetrics().horizontalAdvance(grid.ColumnTitle(c));
        EXPECT_GE(grid.columnWidth(c), needed + 4) << grid.ColumnTitle(c).toStdString();
        EXPECT_GE(grid.columnWidth(c), grid.horizontalHeader()->sectionSizeHint(c)) << grid.ColumnTitle(c).toStdString();
    }
    // The width given stays when it is already wider than the title.
    grid.SetSelected({QStringLiteral("dicke\t60\tDicke")});
    // Sixty characters for a title of five: strictly greater shows that the title is a lower bound
    // and does not shrink a wide column to its own size.
    EXPECT_GT(grid.columnWidth(0), grid.horizontalHeader()->sectionSizeHint(0));
}

// The label of a field can be its own or one taken over from a column title. The two must stay
// distinguishable: the first is kept, the second is replaced when the title changes.
TEST_F(GridTest, AFieldWithoutALabelOfItsOwnIsNamedByItsColumnTitle)
{
    open(5);
    // Set before the grid sees the dataset, so the field already has a label of its own when the
    // titles arrive.
    query->FieldByName(QStringLiteral("dicke"))->SetDisplayLabel(QStringLiteral("Wanddicke"));
    TwwDBGrid grid;
    grid.SetDataSource(source);
    grid.SetUseTFields(false);
    // In a title "~" marks a line break. After a hyphen it disappears in the label and elsewhere
    // it becomes a space, so "Naht-~Bezeichnung~[kurz]" turns into "Naht-Bezeichnung [kurz]".
    grid.SetSelected({QStringLiteral("name\t20\tNaht-~Bezeichnung~[kurz]"), QStringLiteral("dicke\t8\tDicke")});
    EXPECT_EQ(query->FieldByName(QStringLiteral("name"))->DisplayLabel(), QStringLiteral("Naht-Bezeichnung [kurz]"));
    // A label of the field's own stays.
    EXPECT_EQ(query->FieldByName(QStringLiteral("dicke"))->DisplayLabel(), QStringLiteral("Wanddicke"));
    // The label follows the title into the other language.
    grid.SetSelected({QStringLiteral("name\t20\tSeam"), QStringLiteral("dicke\t8\tThickness")});
    // If the label taken over before counted as the field's own, it would still read
    // "Naht-Bezeichnung [kurz]" here.
    EXPECT_EQ(query->FieldByName(QStringLiteral("name"))->DisplayLabel(), QStringLiteral("Seam"));
    EXPECT_EQ(query->FieldByName(QStringLiteral("dicke"))->DisplayLabel(), QStringLiteral("Wanddicke"));
    // A field no column shows keeps its name.
    EXPECT_EQ(query->FieldByName(QStringLiteral("id"))->DisplayLabel(), QStringLiteral("id"));
    // A caption of a label loses its accelerator and closing colon.
    TField *id = query->FieldByName(QStringLiteral("id"));
    LabelFieldByCaption(id, QStringLiteral("&Nummer:"));
    EXPECT_EQ(id->DisplayLabel(), QStringLiteral("Nummer"));
}

// The handler is set from the start and the same point is clicked twice. The switch between the
// clicks is all that differs.
TEST_F(GridTest, TitleClicksReachTheTitleButtonEventOnlyWithTitleButtonsOn)
{
    open(5);
    TwwDBGrid grid;
    grid.resize(600, 300);
    grid.SetDataSource(source);
    QStringList clicked;
    grid.OnTitleButtonClick = [&](QObject *, const QString &name) { clicked << name; };
    grid.show();
    QApplication::processEvents();
    QHeaderView *header = grid.horizontalHeader();
    // Five pixels into the second column and at half the header's height. The position is in the
    // coordinates of the header's viewport, which is also the widget that gets the click.
    const QPoint at(header->sectionViewportPosition(1) + 5, header->height() / 2);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, at);
    EXPECT_TRUE(clicked.isEmpty());
    grid.SetTitleButtons(true);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, at);
    // The first click must not be delivered late: the list holds exactly the one from the second
    // click.
    EXPECT_EQ(clicked, QStringList{QStringLiteral("name")});
}

// The buttons are found by object name, so the names are part of what other code can rely on. The
// second half drives the dataset both through the buttons and directly, and the buttons have to
// follow in either case.
TEST_F(GridTest, NavigatorButtonsCarryTheirNamesAndFollowTheDataset)
{
    open(3);
    TwwDBNavigator nav;
    nav.AddStandardButtons();
    nav.SetDataSource(source);
    for (const char *name : {"navb_First", "navb_Prior", "navb_Next", "navb_Last", "navb_Insert", "navb_Delete",
                             "navb_Edit", "navb_Post", "navb_Cancel", "navb_Refresh", "navb_FilterDialog"})
        EXPECT_NE(nav.findChild<TwwNavButton *>(QString::fromLatin1(name)), nullptr) << name;
    TwwNavButton *next = nav.ButtonByName(QStringLiteral("navb_Next"));
    TwwNavButton *post = nav.ButtonByName(QStringLiteral("navb_Post"));
    TwwNavButton *edit = nav.ButtonByName(QStringLiteral("navb_Edit"));
    // The dataset is browsing, so there is nothing to post yet.
    EXPECT_FALSE(post->isEnabled());
    QTest::mouseClick(next, Qt::LeftButton);
    EXPECT_EQ(query->RecNo(), 2);
    QTest::mouseClick(edit, Qt::LeftButton);
    EXPECT_EQ(query->State(), dsEdit);
    EXPECT_TRUE(post->isEnabled());
    // While a record is being edited, moving on is not offered. Post becomes available at the same
    // moment.
    EXPECT_FALSE(next->isEnabled());
    // Called on the dataset and not through navb_Cancel: the navigator has to learn of the change
    // of state from its data source.
    query->Cancel();
    EXPECT_FALSE(post->isEnabled());
}

// The way of a value through a data-aware control: the field's text is shown, the first keystroke
// puts the dataset into edit mode, UpdateRecord writes the text into the field, and moving the
// cursor loads the next record's text.
TEST_F(GridTest, DataEditShowsAndWritesItsField)
{
    open(3);
    TwwDBEdit edit;
    edit.setDataSourceObject(source);
    edit.setDataField(QStringLiteral("name"));
    edit.show();
    EXPECT_EQ(edit.text(), QStringLiteral("Naht 1"));
    edit.setFocus();
    edit.selectAll();
    // All of the old text is selected, so the first key replaces it. That key also starts the
    // editing, and the remaining keys must add to the typed text and not to a text loaded anew.
    QTest::keyClicks(&edit, QStringLiteral("Wurzel"));
    EXPECT_EQ(query->State(), dsEdit);
    // Typing alone leaves the text in the control. This call carries it into the field without the
    // control having to lose the focus.
    edit.UpdateRecord();
    EXPECT_EQ(query->FieldByName(QStringLiteral("name"))->AsString(), QStringLiteral("Wurzel"));
    query->Post();
    query->Next();
    EXPECT_EQ(edit.text(), QStringLiteral("Naht 2"));
}

// Three controls on one dataset. Each part ends with the record cancelled, so the next one starts
// from stored values and from the browsing state.
TEST_F(GridTest, CheckBoxColumnsShowTheirStateAndComboAndDatePickerWriteTheirFields)
{
    open(3);
    TwwDBGrid grid;
    grid.SetDataSource(source);
    // The value for checked comes first, then the one for unchecked. The ids are 1, 2 and 3: id 2
    // is checked, while id 1 matches neither value and shows as unchecked.
    grid.SetCheckBoxValues(QStringLiteral("id"), QStringLiteral("2"), QStringLiteral("0"));
    EXPECT_EQ(grid.Model()->index(0, 0).data(Qt::CheckStateRole).toInt(), int(Qt::Unchecked));
    EXPECT_EQ(grid.Model()->index(1, 0).data(Qt::CheckStateRole).toInt(), int(Qt::Checked));
    // A column without check box values gives no check state at all. Even an unchecked state would
    // make the view draw a box.
    EXPECT_EQ(grid.Model()->index(1, 1).data(Qt::CheckStateRole), QVariant());

    TwwDBComboBox combo;
    combo.setDataSourceObject(source);
    combo.setDataField(QStringLiteral("name"));
    // Each item is the text shown and the value stored, separated by a tab. The first record
    // stores "Naht 1", so the box shows "Erste", and choosing "Zweite" writes "Naht 2".
    combo.SetItemList({QStringLiteral("Erste\tNaht 1"), QStringLiteral("Zweite\tNaht 2")});
    EXPECT_EQ(combo.currentText(), QStringLiteral("Erste"));
    combo.show();
    combo.setCurrentIndex(1);
    // Qt emits activated when a user chooses an item and not for setCurrentIndex, so the test
    // emits it itself to stand for the user's choice.
    emit combo.activated(1);
    EXPECT_EQ(query->FieldByName(QStringLiteral("name"))->AsString(), QStringLiteral("Naht 2"));
    // Back to browsing; otherwise the check for dsEdit after the picker's change would pass
    // without the picker having done anything.
    query->Cancel();

    TwwDBDateTimePicker picker;
    picker.setDataSourceObject(source);
    picker.setDataField(QStringLiteral("dicke")); // a number read as a day number
    picker.setDateTime(QDateTime(QDate(2024, 5, 17), QTime(0, 0)));
    EXPECT_EQ(query->State(), dsEdit);
    // The column is a plain DOUBLE, so the date arrives as the number QDateToDateTime gives for
    // it.
    EXPECT_DOUBLE_EQ(query->FieldByName(QStringLiteral("dicke"))->AsFloat(), QDateToDateTime(QDate(2024, 5, 17)));
    query->Cancel();
    picker.setReadOnlyValue(true);
    picker.setDateTime(QDateTime(QDate(2020, 1, 1), QTime(0, 0)));
    // The read-only picker may change what it displays, but it must not start an edit. The Cancel
    // before made sure that the dataset was browsing.
    EXPECT_EQ(query->State(), dsBrowse);
}

} // namespace

namespace {

// The text of the name column, which is the second one in the fixture's query. Rows count from 0
// and include a record being inserted.
QString shownName(TwwDBGrid &grid, int row)
{
    return grid.Model()->index(row, 1).data().toString();
}

} // namespace

// Insert puts the new record before the current one and Append puts it after the last. With three
// stored rows, Insert on row 1 shows the new record at row 1 and moves "Naht 2" to row 2, while
// Append from the same place shows it at row 3.
TEST_F(GridTest, ARecordBeingInsertedIsShownInAdditionToTheStoredRows)
{
    struct Case
    {
        bool append;
        int currentBefore; // the row the dataset stands on
        int newRow;        // where the new record shows
    } cases[] = {{false, 1, 1}, {true, 1, 3}, {false, 0, 0}};
    open(3);
    TwwDBGrid grid;
    grid.SetDataSource(source);
    grid.show();
    for (const Case &c : cases) {
        // All cases run on one dataset and one grid, so each starts from a known place: the first
        // record, then currentBefore steps on.
        query->First();
        query->MoveBy(c.currentBefore);
        c.append ? query->Append() : query->Insert();
        query->FieldByName(QStringLiteral("name"))->SetAsString(QStringLiteral("Neu"));
        // Three stored rows and the one not yet posted. The loop below reads four rows and relies
        // on this number.
        ASSERT_EQ(grid.Model()->rowCount(), 4) << c.newRow;
        QStringList shown;
        for (int row = 0; row < 4; ++row)
            shown << shownName(grid, row);
        QStringList expected{"Naht 1", "Naht 2", "Naht 3"};
        // The expected list is the stored order with the new name put in at newRow. Comparing
        // whole lists also catches a stored row shown twice or left out beside the new one.
        expected.insert(c.newRow, QStringLiteral("Neu"));
        EXPECT_EQ(shown, expected) << c.newRow;
        EXPECT_EQ(grid.currentIndex().row(), c.newRow);
        EXPECT_EQ(grid.Model()->headerData(c.newRow, Qt::Vertical, Qt::DisplayRole).toString(),
                  QStringLiteral("\u25B6"));
        query->Cancel();
        EXPECT_EQ(grid.Model()->rowCount(), 3);
        // After the cancel the row that had been moved down is back at its number, and the dataset
        // stays usable for the next case.
        EXPECT_EQ(shownName(grid, c.currentBefore), QStringLiteral("Naht %1").arg(c.currentBefore + 1));
    }
}

// The clicked row is numbered while the new record is still unposted, and leaving that record
// posts it first. The grid must still arrive at the record the user saw in that row.
TEST_F(GridTest, LeavingTheNewRecordInTheGridPostsItAndMovesToTheClickedRow)
{
    open(3);
    TwwDBGrid grid;
    grid.SetDataSource(source);
    grid.show();
    query->Next();
    // The dataset stands on "Naht 2", so the new record takes row 1, and "Naht 2" and "Naht 3"
    // move to rows 2 and 3.
    query->Insert();
    // The id is the primary key and 1 to 3 are taken; the post needs a free value.
    query->FieldByName(QStringLiteral("id"))->SetAsInteger(10);
    query->FieldByName(QStringLiteral("name"))->SetAsString(QStringLiteral("Neu"));
    // Naht 3 is the fourth row the grid shows.
    grid.setCurrentIndex(grid.Model()->index(3, 1));
    EXPECT_EQ(query->State(), dsBrowse);
    EXPECT_EQ(query->FieldByName(QStringLiteral("name"))->AsString(), QStringLiteral("Naht 3"));
    EXPECT_EQ(grid.Model()->rowCount(), 4);
    // The posted record keeps the row where it was inserted. Its id of 10 would sort last under
    // the query's ORDER BY, but the order is not applied again until the query is reopened.
    EXPECT_EQ(shownName(grid, 1), QStringLiteral("Neu"));
}

// A custom button draws its face from the first of these it has: a picture of the image list, its
// caption, its tool tip. The test goes through them from the weakest to the strongest.
TEST_F(GridTest, CustomNavigatorButtonsWithoutPicturesShowTheirCaption)
{
    open(1);
    TwwDBNavigator nav;
    nav.SetDataSource(source);
    TwwNavButton *print = nav.AddButton(nbsCustom, QStringLiteral("navb_Print"));
    print->setToolTip(QStringLiteral("Drucken"));
    // No caption has been set, so the tool tip serves as one. The caption set next takes its
    // place.
    EXPECT_EQ(print->text(), QStringLiteral("Drucken"));
    EXPECT_EQ(print->toolButtonStyle(), Qt::ToolButtonTextOnly);
    print->SetCaption(QStringLiteral("Druck"));
    EXPECT_EQ(print->text(), QStringLiteral("Druck"));
    // A standard style keeps its picture, and a list image replaces the caption.
    TwwNavButton *next = nav.AddButton(nbsNext, QStringLiteral("navb_Next"));
    EXPECT_EQ(next->toolButtonStyle(), Qt::ToolButtonIconOnly);
    TImageList images;
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::red);
    images.Add(pixmap);
    nav.SetImages(&images);
    // Index 0 is the red picture added above. From here on the button shows an icon alone, in the
    // same tool button style as a standard one.
    print->SetImageIndex(0);
    EXPECT_FALSE(print->icon().isNull());
    EXPECT_EQ(print->toolButtonStyle(), Qt::ToolButtonIconOnly);
}

// The record count tells whether the deletion took place and the box count whether the user was
// asked. Both are checked after each of the three clicks.
TEST_F(GridTest, TheNavigatorsDeleteButtonAsksFirst)
{
    open(3);
    TwwDBNavigator nav;
    nav.AddStandardButtons();
    nav.SetDataSource(source);
    TwwNavButton *del = nav.ButtonByName(QStringLiteral("navb_Delete"));
    // The answers are used in order: the first box is cancelled and the second confirmed.
    ScriptedMessageBoxes boxes({mbCancel, mbOK});
    QTest::mouseClick(del, Qt::LeftButton);
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.last().text, QStringLiteral("Delete record?"));
    EXPECT_EQ(boxes.last().buttons, mbOKCancel);
    EXPECT_EQ(query->RecordCount(), 3);
    QTest::mouseClick(del, Qt::LeftButton);
    EXPECT_EQ(query->RecordCount(), 2);
    // Without ConfirmDelete it deletes at once.
    nav.ConfirmDelete = false;
    QTest::mouseClick(del, Qt::LeftButton);
    // Still two boxes, while one record less remains: the third click deleted without asking.
    EXPECT_EQ(boxes.count(), 2);
    EXPECT_EQ(query->RecordCount(), 1);
}

// Standing on the last record is not the same as Eof. The dataset learns that it is at the end by
// trying to go further, and the buttons go by Eof and Bof, not by the record number.
TEST_F(GridTest, TheNavigatorsStepsGoGreyAtTheEndTheyFound)
{
    open(2);
    TwwDBNavigator nav;
    nav.AddStandardButtons();
    nav.SetDataSource(source);
    TwwNavButton *next = nav.ButtonByName(QStringLiteral("navb_Next"));
    TwwNavButton *last = nav.ButtonByName(QStringLiteral("navb_Last"));
    TwwNavButton *prior = nav.ButtonByName(QStringLiteral("navb_Prior"));
    int dataChanges = 0;
    // Hooked in after the navigator is attached, so the count starts with the first click.
    source->OnDataChange = [&](QObject *, TField *) { ++dataChanges; };
    QTest::mouseClick(next, Qt::LeftButton);
    EXPECT_EQ(dataChanges, 1);
    // On the last row, but the end not yet found: the step is still offered.
    EXPECT_TRUE(next->isEnabled());
    // From record 2 of 2 there is nothing further. The step sets Eof and leaves the current record
    // as it is.
    QTest::mouseClick(next, Qt::LeftButton);
    EXPECT_TRUE(query->Eof());
    // Finding the end shows no other record: the record's followers stay.
    EXPECT_EQ(dataChanges, 1);
    EXPECT_FALSE(next->isEnabled());
    EXPECT_FALSE(last->isEnabled());
    EXPECT_TRUE(prior->isEnabled());
    // Two steps are needed for Bof as well: the first goes from record 2 to record 1, and the
    // second finds no record before it.
    QTest::mouseClick(prior, Qt::LeftButton);
    QTest::mouseClick(prior, Qt::LeftButton);
    EXPECT_TRUE(query->Bof());
    EXPECT_FALSE(prior->isEnabled());
    EXPECT_TRUE(next->isEnabled());
}

// A memo can lose input when the dataset's change to edit mode makes it load the field again. The
// keyboard and the context menu start an edit in different ways, so both are tried.
TEST_F(GridTest, DataMemoKeepsEveryKeystrokeAndItsPopupDeleteOnABrowsingRecord)
{
    open(3);
    TDBMemo memo;
    memo.setDataSourceObject(source);
    memo.setDataField(QStringLiteral("name"));
    memo.show();
    ASSERT_EQ(memo.toPlainText(), QStringLiteral("Naht 1"));
    memo.setFocus();
    memo.selectAll();
    QTest::keyClicks(&memo, QStringLiteral("ZYX"));
    // The first key starts the edit. Had the field's text been loaded again at that moment, "Z"
    // would be missing here or the old text would be back.
    EXPECT_EQ(memo.toPlainText(), QStringLiteral("ZYX"));
    EXPECT_EQ(query->State(), dsEdit);
    memo.clearFocus();
    query->Post();
    EXPECT_EQ(query->FieldByName(QStringLiteral("name"))->AsString(), QStringLiteral("ZYX"));

    // The popup's Delete on the next record, still browsing.
    query->Next();
    ASSERT_EQ(query->State(), dsBrowse);
    QTextCursor c = memo.textCursor();
    c.setPosition(0);
    // The anchor stays at 0 and the cursor goes to 5, so five characters are selected and the "2"
    // remains after the deletion.
    c.setPosition(5, QTextCursor::KeepAnchor); // "Naht "
    memo.setTextCursor(c);
    // Qt hands the menu over to the caller, hence the unique_ptr. The actions belong to the menu,
    // so remove is valid only as long as it lives.
    std::unique_ptr<QMenu> menu(memo.createStandardContextMenu());
    QAction *remove = nullptr;
    // Looked up by object name, because the visible text of the action depends on the language.
    for (QAction *a : menu->actions())
        if (a->objectName() == QLatin1String("edit-delete"))
            remove = a;
    ASSERT_NE(remove, nullptr);
    remove->trigger();
    EXPECT_EQ(memo.toPlainText(), QStringLiteral("2"));
    // Deleting through the menu involves no key press, and yet the dataset has to enter edit mode.
    EXPECT_EQ(query->State(), dsEdit);
    query->Cancel();
    EXPECT_EQ(memo.toPlainText(), QStringLiteral("Naht 2"));
}

namespace {

// A column with an editor of its own edits in the cell, in the current
// record only and only while cell editing is on; other columns are shown.
TEST_F(GridTest, AColumnEditsThroughItsOwnDataAwareEditorInTheCurrentRecord)
{
    open(3);
    TwwDBGrid grid;
    grid.resize(600, 300);
    grid.SetDataSource(source);
    int made = 0;
    // Registered as "NAME" while the field is called "name": the lookup ignores case. The factory
    // counts its calls, so the test can tell a refused edit from an editor that was made and
    // closed.
    grid.SetColumnEditor(QStringLiteral("NAME"), [&](QWidget *parent, TField *field) {
        ++made;
        // The parent comes from the grid, which places the editor in the cell and disposes of it.
        // The source and the field name connect the editor to the dataset like any control on a
        // form.
        auto *edit = new TwwDBEdit(parent);
        edit->setDataSourceObject(source);
        edit->setDataField(field->FieldName());
        return edit;
    });
    grid.show();
    QApplication::processEvents();
    const QModelIndex name = grid.Model()->index(0, 1);
    EXPECT_TRUE(grid.HasColumnEditor(QStringLiteral("name")));
    // An editor alone does not make the column editable. The flag appears when cell editing is
    // switched on, and then for this column and not for dicke.
    EXPECT_FALSE(grid.Model()->flags(name) & Qt::ItemIsEditable);

    // Locked: nothing opens.
    grid.setCurrentIndex(name);
    grid.edit(name);
    EXPECT_EQ(grid.CellEditor(), nullptr);

    grid.SetCellEditing(true);
    EXPECT_TRUE(grid.Model()->flags(name) & Qt::ItemIsEditable);
    EXPECT_FALSE(grid.Model()->flags(grid.Model()->index(0, 2)) & Qt::ItemIsEditable);
    // Another row than the current one is not edited.
    grid.edit(grid.Model()->index(1, 1));
    // The factory has not been called at all, neither by the locked attempt nor for the other row.
    // An editor there would show the current record's value in a row that belongs to another
    // record.
    EXPECT_EQ(made, 0);

    grid.edit(name);
    auto *edit = qobject_cast<TwwDBEdit *>(grid.CellEditor());
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->text(), QStringLiteral("Naht 1"));
    edit->selectAll();
    QTest::keyClicks(edit, QStringLiteral("Wurzel"));
    // Brings the typed text into the field before the post. The model then reads the new name from
    // the dataset.
    edit->UpdateRecord();
    query->Post();
    EXPECT_EQ(grid.Model()->index(0, 1).data().toString(), QStringLiteral("Wurzel"));

    // Moving to another record ends the editor: it showed the record it was opened on.
    query->Next();
    // Gives the grid the chance to close the editor and delete it through the event loop.
    QApplication::processEvents();
    EXPECT_EQ(grid.CellEditor(), nullptr);
    // The grid did not open a new editor on the next record by itself.
    EXPECT_EQ(made, 1);
}

// What a widget was asked to draw: how often, and where.
struct PaintRecorder : QObject
{
    int paints = 0;
    QRegion region;
    bool eventFilter(QObject *, QEvent *event) override
    {
        // The regions of all paint events since the last reset are united, in the coordinates of
        // the watched widget. One recorder is used per widget so that these coordinates do not
        // mix.
        if (event->type() == QEvent::Paint) {
            ++paints;
            region += static_cast<QPaintEvent *>(event)->region();
        }
        // The event is passed on, so the widget still paints as it would without the recorder.
        return false;
    }
};

// The strip of one row title across the full width of the header, in the coordinates of its
// viewport. These are also the coordinates in which PaintRecorder collects its regions.
QRect rowTitleRect(QHeaderView *titles, int row)
{
    return QRect(0, titles->sectionViewportPosition(row), titles->viewport()->width(), titles->sectionSize(row));
}

// Moving the record should cost little drawing. The test looks at which row titles are drawn for a
// short move, and at whether a long scroll leaves a second painting of the cells waiting.
TEST_F(GridTest, AScrollDrawsTheIndicatorsTwoRowTitlesAgainAndTheCellsOnce)
{
    open(1000);
    TwwDBGrid grid;
    grid.resize(600, 300);
    grid.SetDataSource(source);
    grid.show();
    QApplication::processEvents();
    QHeaderView *titles = grid.verticalHeader();
    PaintRecorder cells, rowTitles;
    // Installed after the first painting is over, since that one covers every title and every
    // cell.
    grid.viewport()->installEventFilter(&cells);
    titles->viewport()->installEventFilter(&rowTitles);

    // The indicator moves from the first row to the fourth: those two titles
    // are drawn again, the rows between keep theirs.
    query->MoveBy(3);
    QApplication::processEvents();
    EXPECT_EQ(grid.Model()->headerData(0, Qt::Vertical, Qt::DisplayRole).toString(), QString());
    EXPECT_EQ(grid.Model()->headerData(3, Qt::Vertical, Qt::DisplayRole).toString(), QStringLiteral("\u25B6"));
    EXPECT_TRUE(rowTitles.region.contains(rowTitleRect(titles, 0)));
    EXPECT_TRUE(rowTitles.region.contains(rowTitleRect(titles, 3)));
    EXPECT_FALSE(rowTitles.region.intersects(rowTitleRect(titles, 1)));
    EXPECT_FALSE(rowTitles.region.intersects(rowTitleRect(titles, 2)));

    // Scrolled to the last record and drawn at once, the cells need no
    // second drawing afterwards.
    query->Last();
    // repaint draws at once and not through the event queue. With the counter set to 0 after it,
    // anything counted in processEvents is a painting that was still pending.
    grid.repaint();
    cells.paints = 0;
    QApplication::processEvents();
    EXPECT_EQ(cells.paints, 0);
    EXPECT_EQ(grid.currentIndex().row(), 999);
    EXPECT_EQ(grid.Model()->headerData(999, Qt::Vertical, Qt::DisplayRole).toString(), QStringLiteral("\u25B6"));
    EXPECT_EQ(grid.Model()->headerData(3, Qt::Vertical, Qt::DisplayRole).toString(), QString());
}

// =====================================================================================
// The cells as painted
// =====================================================================================
// A table of texts of every kind a cell shows: short and long ones, numbers,
// empty cells, characters beyond Latin-1, a text with a line break and one
// with spaces around it.
class PaintedGridTest : public GridTest
{
protected:
    // Replaces the open function of the base fixture with a table of five columns. Its 14 rows go
    // through the seven remarks twice, so rows 0 and 7 show the same remark.
    void SetUp() override
    {
        ASSERT_TRUE(temp.isValid());
        const QString path = temp.file(QStringLiteral("cells.mdb"));
        {
            JetDatabase db;
            db.open(path, QString(), true);
            db.executeNative(QStringLiteral("CREATE TABLE naht (id INTEGER PRIMARY KEY, name TEXT(20) COLLATE JETTEXT,"
                                            " bemerkung TEXT(200) COLLATE JETTEXT, dicke DOUBLE, mitte TEXT(20))"));
            JetStatement st = db.prepareNative(QStringLiteral("INSERT INTO naht VALUES (?,?,?,?,?)"));
            const QStringList remarks = {
                QStringLiteral("Wurzel WIG, Decklage MAG nach Anweisung der Schweißaufsicht vom Mai"),
                QStringLiteral("kurz"),
                QString(),
                QStringLiteral("Preis 12,50 € – Ø 8 mm ≤ 10 °C"),
                QStringLiteral("zwei\nZeilen"),
                QStringLiteral("  eingerückt "),
                QStringLiteral("Überlappstoß, Kehlnaht a5 beidseitig umlaufend durchgeschweißt und geprüft"),
            };
            for (int i = 0; i < 14; ++i) {
                st.reset();
                st.bindInt64(0, i + 1);
                st.bindText(1, QStringLiteral("Naht %1").arg(i + 1));
                st.bindText(2, remarks[i % remarks.size()]);
                // From 1234.25 up to 17279.5, so the numbers differ in length and their alignment
                // shows.
                st.bindDouble(3, (i + 1) * 1234.25);
                st.bindText(4, i % 2 ? QStringLiteral("M") : QStringLiteral("MAG 135"));
                st.execute();
            }
            db.close();
        }
        openQuery(path, QStringLiteral("SELECT id, name, bemerkung, dicke, mitte FROM naht ORDER BY id"));
        // Set on the field before a grid is attached. Besides texts at the left and numbers at the
        // right, there is thus a centred column.
        query->FieldByName(QStringLiteral("mitte"))->SetAlignment(Qt::AlignHCenter);
        // The current record is row 2, whose remark is the empty one. The tests below count on
        // both.
        query->MoveBy(2);
    }

    // A grid over the table whose long texts do not fit their column.
    void show(TwwDBGrid &grid)
    {
        grid.resize(700, 330);
        grid.SetDataSource(source);
        // Set after the data source, because the columns exist from then on. 260 pixels are too
        // few for the long remarks and enough for "kurz".
        grid.setColumnWidth(2, 260);
        grid.show();
        QApplication::processEvents();
    }

    // The cells as the grid paints them, and as the style paints the same
    // cells from the model's roles.
    static QImage painted(TwwDBGrid &grid) { return grid.viewport()->grab().toImage(); }
    // Both pictures come from the same grid in the same state, and the delegate is the only
    // difference. setItemDelegate does not take ownership, so the grid's own delegate survives the
    // exchange, and it must be put back before the local one goes out of scope.
    static QImage paintedByTheStyle(TwwDBGrid &grid)
    {
        QAbstractItemDelegate *own = grid.itemDelegate();
        QStyledItemDelegate styled;
        grid.setItemDelegate(&styled);
        const QImage image = painted(grid);
        grid.setItemDelegate(own);
        return image;
    }
};

// The first pixel row by row from the right (or left) that differs from
// the cell's background, within the cell: -1 when the cell shows no text.
int inkEdge(const QImage &image, const QRect &cell, bool fromRight)
{
    // The pixel one in from the top left corner stands for the background; no text reaches that
    // far into the corner. Taking it from the picture makes the function work for coloured and
    // selected cells as well.
    const QRgb background = image.pixel(cell.left() + 1, cell.top() + 1);
    int edge = -1;
    for (int y = cell.top(); y <= cell.bottom(); ++y)
        for (int x = cell.left(); x <= cell.right(); ++x)
            if (image.pixel(x, y) != background)
                edge = edge < 0 ? x : fromRight ? std::max(edge, x) : std::min(edge, x);
    // With ink in columns 12 to 40 the result is 40 from the right and 12 from the left. Columns
    // are those of the whole picture, so callers compare with the edges of the cell's rectangle.
    return edge;
}

// The grid paints its cells itself, and the result has to match a plain QStyledItemDelegate pixel
// for pixel. Each case changes one thing that influences the painting: wrapping, colours, state,
// font, style or palette.
TEST_F(PaintedGridTest, CellsLookAsTheStyleDrawsThem)
{
    struct Case
    {
        const char *name;
        // The second argument is a place for a style the case creates. QWidget::setStyle takes no
        // ownership, so something outside the grid has to hold it.
        std::function<void(TwwDBGrid &, std::unique_ptr<QStyle> &)> setUp;
        bool focused = false; // else the current cell is selected without the focus
    };
    const auto colours = [](TwwDBGrid &grid, std::unique_ptr<QStyle> &) {
        grid.OnCalcCellColors = [&grid](QObject *, TField *field, TGridDrawState, bool, TBrush &brush,
                                        TFont &font) {
            const int row = grid.DrawingRow();
            // Three backgrounds in turn, the third being the normal window colour, so coloured
            // rows stand beside uncoloured ones. The text colours vary by row and by column.
            brush.Color = row % 3 == 0 ? clYellow : row % 3 == 1 ? TColor(0x80FF80) : clWindow;
            font.Color = field->FieldName() == QLatin1String("dicke") ? clRed : row % 2 ? clBlue : clBlack;
        };
    };
    const std::vector<Case> cases = {
        {"plain, long texts cut at a word", [](TwwDBGrid &, std::unique_ptr<QStyle> &) {}},
        {"long texts elided without word wrap", [](TwwDBGrid &grid, std::unique_ptr<QStyle> &) { grid.setWordWrap(false); }},
        {"elided in the middle", [](TwwDBGrid &grid, std::unique_ptr<QStyle> &) {
             grid.setWordWrap(false);
             grid.setTextElideMode(Qt::ElideMiddle);
         }},
        {"colours of the colour event", colours},
        {"disabled grid", [](TwwDBGrid &grid, std::unique_ptr<QStyle> &) { grid.setEnabled(false); }},
        {"disabled grid with colours", [&](TwwDBGrid &grid, std::unique_ptr<QStyle> &style) {
             colours(grid, style);
             grid.setEnabled(false);
         }},
        {"italic bold font", [](TwwDBGrid &grid, std::unique_ptr<QStyle> &) {
             QFont font = grid.font();
             font.setItalic(true);
             font.setBold(true);
             grid.setFont(font);
         }},
        {"windows style", [](TwwDBGrid &grid, std::unique_ptr<QStyle> &style) {
             style.reset(QStyleFactory::create(QStringLiteral("Windows")));
             grid.setStyle(style.get());
         }},
        {"focused current cell", [](TwwDBGrid &, std::unique_ptr<QStyle> &) {}, true},
        {"a translucent highlight over colours", [&](TwwDBGrid &grid, std::unique_ptr<QStyle> &style) {
             colours(grid, style);
             QPalette palette = grid.palette();
             // With an alpha of 110 the cell's own colour shows through the highlight. A
             // background left out, or a highlight painted twice, then changes the result, which
             // an opaque colour would hide.
             palette.setColor(QPalette::Highlight, QColor(200, 30, 30, 110));
             grid.setPalette(palette);
         }},
        {"a translucent highlight, the decoration selected", [](TwwDBGrid &grid, std::unique_ptr<QStyle> &style) {
             // A style that selects a cell's decoration with it.
             struct DecorationSelected : QProxyStyle
             {
                 DecorationSelected() : QProxyStyle(QStringLiteral("Fusion")) {}
                 int styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
                               QStyleHintReturn *answer) const override
                 {
                     return hint == SH_ItemView_ShowDecorationSelected
                                ? 1
                                : QProxyStyle::styleHint(hint, option, widget, answer);
                 }
             };
             style = std::make_unique<DecorationSelected>();
             grid.setStyle(style.get());
             QPalette palette = grid.palette();
             palette.setColor(QPalette::Highlight, QColor(30, 30, 200, 110));
             grid.setPalette(palette);
         }},
        {"a style sheet", [](TwwDBGrid &grid, std::unique_ptr<QStyle> &) {
             grid.setStyleSheet(QStringLiteral("QTableView { color: darkgreen; }"));
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<QStyle> style; // outlives the grid that uses it
        TwwDBGrid grid;
        // The case is applied before the grid gets its data and is shown, so the first layout
        // already uses its font and style.
        c.setUp(grid, style);
        show(grid);
        if (c.focused) {
            // A widget has the keyboard focus only in the active window, so the window is
            // activated first.
            grid.activateWindow();
            grid.setFocus();
        } else {
            grid.clearFocus();
        }
        const QImage own = painted(grid);
        const QImage styled = paintedByTheStyle(grid);
        // The loops below read both pictures with the same coordinates, so they must be of equal
        // size.
        ASSERT_EQ(own.size(), styled.size());
        int differing = 0;
        for (int y = 0; y < own.height(); ++y)
            for (int x = 0; x < own.width(); ++x)
                differing += own.pixel(x, y) != styled.pixel(x, y);
        EXPECT_EQ(differing, 0);
        if (differing) {
            // Both pictures are kept when they differ, so they can be compared by eye. The name of
            // the case becomes part of the file name, with underscores for its spaces.
            own.save(QStringLiteral("/tmp/grid-own-%1.png").arg(QString::fromLatin1(c.name).replace(' ', '_')));
            styled.save(QStringLiteral("/tmp/grid-styled-%1.png").arg(QString::fromLatin1(c.name).replace(' ', '_')));
        }
    }
}

// The grid's solid lines against the table view's own, on the same grid:
// the whole viewport and a part of it drawn alone, scrolled, with hidden
// sections, in another style, right to left and in a translucent colour.
TEST_F(PaintedGridTest, GridLinesLieWhereTheTableViewDrawsThem)
{
    struct Case
    {
        const char *name;
        std::function<void(TwwDBGrid &, std::unique_ptr<QStyle> &)> setUp;
    };
    const std::vector<Case> cases = {
        {"plain", [](TwwDBGrid &, std::unique_ptr<QStyle> &) {}},
        {"scrolled across a column and down a row", [](TwwDBGrid &grid, std::unique_ptr<QStyle> &) {
             grid.setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
             grid.resize(420, 200);
             QApplication::processEvents();
             grid.horizontalScrollBar()->setValue(37);
             grid.verticalScrollBar()->setValue(1);
         }},
        {"a hidden row and column", [](TwwDBGrid &grid, std::unique_ptr<QStyle> &) {
             grid.setColumnHidden(1, true);
             grid.setRowHidden(3, true);
         }},
        {"the last rows hidden", [](TwwDBGrid &grid, std::unique_ptr<QStyle> &) {
             for (int r = 5; r < 14; ++r)
                 grid.setRowHidden(r, true);
         }},
        {"no titles", [](TwwDBGrid &grid, std::unique_ptr<QStyle> &) {
             grid.horizontalHeader()->hide();
             grid.verticalHeader()->hide();
         }},
        {"windows style", [](TwwDBGrid &grid, std::unique_ptr<QStyle> &style) {
             style.reset(QStyleFactory::create(QStringLiteral("Windows")));
             grid.setStyle(style.get());
         }},
        {"right to left", [](TwwDBGrid &grid, std::unique_ptr<QStyle> &) {
             grid.setLayoutDirection(Qt::RightToLeft);
         }},
        {"a translucent grid colour", [](TwwDBGrid &grid, std::unique_ptr<QStyle> &) {
             // Where two translucent lines cross or a line is drawn twice, the colour gets
             // stronger. Matching pictures therefore mean that each pixel is covered equally often
             // and not merely that the lines lie in the same places. Several roles are set because
             // styles derive the line colour from different ones.
             QPalette palette = grid.palette();
             for (QPalette::ColorRole role : {QPalette::Window, QPalette::Mid, QPalette::Midlight, QPalette::Base})
                 palette.setColor(role, QColor(40, 90, 160, 120));
             grid.setPalette(palette);
         }},
        {"a style sheet", [](TwwDBGrid &grid, std::unique_ptr<QStyle> &) {
             grid.setStyleSheet(QStringLiteral("QTableView { gridline-color: #3070c0; }"));
         }},
    };
    // Draws the given region of the viewport into a picture of the full viewport size, each part
    // at its own place. The magenta ground stays visible where nothing was drawn, so a line
    // missing at an edge shows up as a difference.
    const auto viewportDrawn = [](TwwDBGrid &grid, const QRegion &region) {
        QImage image(grid.viewport()->size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::magenta);
        grid.viewport()->render(&image, region.boundingRect().topLeft(), region);
        return image;
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<QStyle> style;
        TwwDBGrid grid;
        c.setUp(grid, style);
        show(grid);
        grid.clearFocus();
        // The grid keeps the table view's lines switched off and draws its own. Without this the
        // first picture would show the table view's lines too and the comparison would prove
        // nothing.
        ASSERT_EQ(grid.gridStyle(), Qt::NoPen);
        // The middle third of the width, from 7 pixels down and 61 high. Its edges are not tied to
        // cell borders, so lines have to be cut off where the region ends.
        const QRect part(grid.viewport()->width() / 3, 7, grid.viewport()->width() / 3, 61);
        for (const QRegion &region : {QRegion(grid.viewport()->rect()), QRegion(part)}) {
            const QImage own = viewportDrawn(grid, region);
            grid.setGridStyle(Qt::SolidLine);
            const QImage tableViews = viewportDrawn(grid, region);
            // Switched back before the next region, whose first picture must again show the grid's
            // own lines.
            grid.setGridStyle(Qt::NoPen);
            int differing = 0;
            for (int y = 0; y < own.height(); ++y)
                for (int x = 0; x < own.width(); ++x)
                    differing += own.pixel(x, y) != tableViews.pixel(x, y);
            EXPECT_EQ(differing, 0) << (region.rectCount() == 1 && region.boundingRect() == part ? "part" : "whole");
            if (differing)
                own.save(QStringLiteral("/tmp/grid-lines-%1.png").arg(QString::fromLatin1(c.name).replace(' ', '_')));
        }
    }
}

// The tests above compare two ways of painting and would pass if both were wrong alike. This one
// checks the picture itself against positions and colours.
TEST_F(PaintedGridTest, TheCellsShowWhatTheUserIsToSee)
{
    TwwDBGrid grid;
    grid.setWordWrap(false);
    grid.OnCalcCellColors = [&grid](QObject *, TField *, TGridDrawState, bool, TBrush &brush, TFont &font) {
        brush.Color = grid.DrawingRow() == 5 ? clYellow : clWindow;
        font.Color = clBlack;
    };
    show(grid);
    grid.clearFocus();
    const QImage image = painted(grid);
    TwwDBGridModel *model = grid.Model();
    // visualRect answers in viewport coordinates, which are also those of the picture from
    // painted.
    const auto cell = [&](int row, int column) { return grid.visualRect(model->index(row, column)); };

    // The current record's cell in the highlight colour, a coloured row in its colour.
    const QRect current = cell(2, 0);
    // The highlight colour depends on whether the window is active, and that can differ between
    // the systems the test runs on.
    EXPECT_EQ(QColor(image.pixel(current.left() + 1, current.top() + 1)),
              grid.palette().color(grid.isActiveWindow() ? QPalette::Active : QPalette::Inactive, QPalette::Highlight));
    const QRect coloured = cell(5, 1);
    EXPECT_EQ(QColor(image.pixel(coloured.left() + 1, coloured.top() + 1)), QColor(Qt::yellow));

    // A number stands at the right of its cell, within the text margin.
    const QRect number = cell(0, 3);
    const int numberRight = inkEdge(image, number, true);
    ASSERT_GE(numberRight, 0);
    EXPECT_GE(numberRight, number.right() - 6);
    // At least two pixels stay free at the right, and by the check before at most six.
    EXPECT_LT(numberRight, number.right() - 1);
    // The gap at the left is more than twice the one at the right. In a centred text the two would
    // be about equal.
    EXPECT_GT(inkEdge(image, number, false) - number.left(), 2 * (number.right() - numberRight));

    // A long text is cut to its cell: its ink reaches near the cell's end
    // but stays within the text margin; a short one stays at the left.
    const QRect cut = cell(0, 2);
    const int cutRight = inkEdge(image, cut, true);
    // The cut text ends within the last 20 pixels, so the column's width is used and not given
    // away to the ellipsis.
    EXPECT_GT(cutRight, cut.right() - 20);
    EXPECT_LT(cutRight, cut.right() - 1);
    EXPECT_LE(inkEdge(image, cut, false), cut.left() + 5);
    const QRect shortText = cell(1, 2);
    // "kurz" ends in the first third of its cell, which rules out centred or right-aligned
    // drawing.
    EXPECT_LT(inkEdge(image, shortText, true), shortText.left() + shortText.width() / 3);
    // An empty cell shows nothing but its background.
    EXPECT_EQ(inkEdge(image, cell(2, 2), true), -1);
}

} // namespace
