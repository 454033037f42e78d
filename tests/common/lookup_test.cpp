// The lookup combo with its search dialog, on a real table.
#include "GridFixture.h"
#include "common/ww/kvcImageLookupCDlg.h"
#include "common/ww/kvcLookupCDlg.h"
#include "common2/adodb/mmADOQuery.h"
#include "common2/core/kvcFramework.h"
#include "platform/vcl/ImgList.h"
#include "platform/widgets/DBCtrls.h"
#include "platform/widgets/ExtCtrls.h"

#include "support/ScriptedMessageBoxes.h"
#include <QBuffer>

#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QTest>

namespace {
// Drives the lookup combo through its modal search dialog on a table of five rows, and checks the
// value, the text, the SQL and the records written back. A fixture connects the combo to the
// query, a test sets options, and inDialog hands a callback the open dialog before pressing OK or
// Cancel. The callbacks store what they see in local variables, which are compared once the dialog
// has closed. Derived fixtures add a bound detail table, multi-selection and a master query whose
// field filters the lookup. The plain LookupSql tests call the SQL text helpers without a dialog.
class LookupTest : public GridFixture
{
protected:
    void SetUp() override
    {
        GridFixture::SetUp();
        combo = new TkvcLookupCDlg(form.get());
        combo->SetLookupTable(query);
        combo->LookupField = QStringLiteral("id");
        // An entry holds field name, width in characters and column title, separated by tabs:
        // "dicke\t8\tDicke" shows the field dicke 8 characters wide under the title Dicke.
        combo->Selected = QStringList{QStringLiteral("name\t20\tName"), QStringLiteral("dicke\t8\tDicke")};
        form->show();
    }
    // Runs `action` in the dialog, then presses OK (or Cancel).
    void inDialog(std::function<void(TkvcLookupDialog *)> action, bool ok = true)
    {
        // The handler has to be registered before DropDown, which returns only after the modal
        // dialog has been closed. The button click after the action is what ends the dialog.
        // Because the call blocks, callbacks may capture a test's local variables by reference.
        WhenModalShown(QStringLiteral("LookupDlg"), [action, ok](QWidget *w) {
            auto *dialog = static_cast<TkvcLookupDialog *>(w);
            action(dialog);
            (ok ? dialog->OKButton() : dialog->CancelButton())->click();
        });
        combo->DropDown();
    }
    TkvcLookupCDlg *combo = nullptr;
};

TEST_F(LookupTest, ShowsTheTableSearchesAndReturnsTheChosenRow)
{
    // The start value -1 is no possible row count, so a callback that never ran fails the
    // comparison below.
    int shownRows = -1;
    inDialog([&](TkvcLookupDialog *dialog) {
        shownRows = dialog->Grid()->Model()->rowCount();
        // Typing in the search field moves the query's current record. Lower-case "stu" has to
        // find "Stumpfnaht", so the search ignores case. OK then takes the current row, whose key
        // is 2.
        QTest::keyClicks(dialog->SearchField(), QStringLiteral("stu"));
        EXPECT_EQ(query->FieldByName(QStringLiteral("name"))->AsString(), QStringLiteral("Stumpfnaht"));
    });
    EXPECT_EQ(shownRows, 5);
    EXPECT_EQ(combo->LookupValue(), QStringLiteral("2"));
    EXPECT_EQ(combo->Text(), QStringLiteral("Stumpfnaht"));

    // Cancel keeps the value.
    inDialog([](TkvcLookupDialog *dialog) { QTest::keyClicks(dialog->SearchField(), QStringLiteral("Wur")); }, false);
    EXPECT_EQ(combo->LookupValue(), QStringLiteral("2"));
}

TEST_F(LookupTest, TheSortedColumnsTitleShowsItsDirection)
{
    TkvcFramework framework;
    TImageList arrows;
    // The order of adding gives the image indexes: white is 0, green is 1 and red is 2. The
    // expected colours at the end of the test therefore tell which index the title used.
    for (QColor colour : {QColor(Qt::white), QColor(Qt::green), QColor(Qt::red)}) {
        QPixmap pixmap(16, 16);
        pixmap.fill(colour);
        arrows.Add(pixmap);
    }
    framework.SetDefaultImageList(&arrows);
    QList<QColor> shown;
    // Samples the centre pixel of the 16-pixel icon. A title without an icon yields an invalid
    // colour, which equals none of the three fills, so a missing icon is not taken for image 0.
    const auto titleColour = [](TwwDBGrid *grid, int column) {
        const QIcon icon = grid->Model()->headerData(column, Qt::Horizontal, Qt::DecorationRole).value<QIcon>();
        return icon.isNull() ? QColor() : icon.pixmap(16).toImage().pixelColor(8, 8);
    };
    inDialog(
        [&](TkvcLookupDialog *dialog) {
            TwwDBGrid *grid = dialog->Grid();
            int name = -1;
            for (int c = 0; c < grid->DataColumnCount(); ++c)
                if (grid->ColumnFieldName(c) == QLatin1String("name"))
                    name = c;
            // A failed ASSERT leaves only this callback. inDialog still presses its button
            // afterwards, so the dialog closes and the test can go on to report.
            ASSERT_GE(name, 0);
            // Calls the title handler directly instead of simulating a mouse click. The first call
            // sorts ascending (green, image 1), the second call on the same column turns to
            // descending (red, image 2).
            grid->OnTitleButtonClick(grid, QStringLiteral("name"));
            shown << titleColour(grid, name);
            grid->OnTitleButtonClick(grid, QStringLiteral("name"));
            shown << titleColour(grid, name);
            // Another column's title shows no direction (image 0).
            shown << titleColour(grid, name == 0 ? 1 : 0);
        },
        false);
    EXPECT_EQ(shown, (QList<QColor>{QColor(Qt::green), QColor(Qt::red), QColor(Qt::white)}));
}

TEST_F(LookupTest, TitleClicksSortAscendingThenDescendingAndKeepTheRow)
{
    QStringList sql;
    inDialog(
        [&](TkvcLookupDialog *dialog) {
            // Starts on a row that is first in neither direction. Sorting changes the statement
            // and with it the row order, so finding id 4 current afterwards shows that the
            // position was restored by key.
            ASSERT_TRUE(query->Locate(QStringLiteral("id"), 4));
            dialog->Grid()->OnTitleButtonClick(dialog->Grid(), QStringLiteral("name"));
            sql << query->SQLText();
            EXPECT_EQ(query->FieldByName(QStringLiteral("id"))->AsInteger(), 4);
            query->First();
            EXPECT_EQ(query->FieldByName(QStringLiteral("name"))->AsString(), QStringLiteral("Ecknaht"));
            dialog->Grid()->OnTitleButtonClick(dialog->Grid(), QStringLiteral("name"));
            sql << query->SQLText();
            query->First();
            EXPECT_EQ(query->FieldByName(QStringLiteral("name"))->AsString(), QStringLiteral("Wurzel"));
            dialog->Grid()->OnTitleButtonClick(dialog->Grid(), QStringLiteral("dicke"));
            sql << query->SQLText();
        },
        false);
    // The size is asserted because the next lines index the list. It would be shorter if the
    // callback had stopped early.
    ASSERT_EQ(sql.size(), 3);
    // The sort column replaces the query's own ORDER BY id instead of being added to it, and it is
    // qualified with its table, qs_naht.name.
    EXPECT_EQ(sql[0], QStringLiteral("SELECT id, name, dicke, bemerkung, aktiv FROM qs_naht\r\nORDER BY qs_naht.name"));
    EXPECT_TRUE(sql[1].endsWith(QStringLiteral("\r\nORDER BY qs_naht.name DESC")));
    EXPECT_TRUE(sql[2].endsWith(QStringLiteral("\r\nORDER BY qs_naht.dicke")));
    // The sort state outlives the cancelled dialog. The last click went to another column, dicke,
    // which starts ascending again although name was descending, and 1 is the state that goes with
    // it.
    EXPECT_EQ(combo->SortState(), 1);
}

// The helper takes the statement apart and puts it together again: the clauses after FROM start on
// lines of their own, a WHERE condition gets parentheses, and trailing blanks go. "WHERE a=1" thus
// becomes "WHERE (a=1)" although only the order was asked for. An ORDER BY inside parentheses or a
// quoted string does not count as the statement's own.
TEST(LookupSql, TheOrderReplacesOnlyTheStatementsOwnOrderBy)
{
    const struct
    {
        const char *sql;
        const char *column;
        bool desc;
        const char *result;
    } cases[] = {
        {"SELECT * FROM t WHERE a=1", "name", false, "SELECT * FROM t\r\nWHERE (a=1)\r\nORDER BY name"},
        {"SELECT * FROM t\r\norder by x", "name", true, "SELECT * FROM t\r\nORDER BY name DESC"},
        {"SELECT * FROM t ", "b", false, "SELECT * FROM t\r\nORDER BY b"},
        // A sub-select's own ORDER BY stays where it is.
        {"SELECT * FROM t WHERE id IN (SELECT TOP 1 id FROM u ORDER BY d) ORDER BY x", "name", false,
         "SELECT * FROM t\r\nWHERE (id IN (SELECT TOP 1 id FROM u ORDER BY d))\r\nORDER BY name"},
        {"SELECT a, 'x ORDER BY y' AS c FROM t", "a", false, "SELECT a, 'x ORDER BY y' AS c FROM t\r\nORDER BY a"},
        {"SELECT k, COUNT(*) AS n FROM t GROUP BY k", "n", true,
         "SELECT k, COUNT(*) AS n FROM t\r\nGROUP BY k\r\nORDER BY n DESC"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(SqlWithOrderBy(QString::fromUtf8(c.sql), QString::fromUtf8(c.column), c.desc),
                  QString::fromUtf8(c.result))
            << c.sql;
}

// An origin is split at the dots outside quotes. The column part keeps its quotes, while the table
// part loses them together with an owner before it: "kv.qs_mat"."name" gives qs_mat."name". With
// no column part, as in an empty origin or "qs_mat.", the field name passed as second argument is
// used.
TEST(LookupSql, TheSortColumnOfAnOriginIsNeverEmptyOrHeadless)
{
    const struct
    {
        const char *origin;
        // With alias set only the column part is returned, so m.bezeichnung becomes bezeichnung. A
        // quoted name that contains a dot, "kv.qs_mat", is a single part and comes back whole.
        bool alias;
        const char *column;
    } cases[] = {
        {"\"kv.qs_mat\".\"name\"", false, "qs_mat.\"name\""},
        {"m.bezeichnung", true, "bezeichnung"},
        {"", false, "name"},
        {"\"qs_mat\".bez", false, "qs_mat.bez"},
        {"\"qs_mat\".bez", true, "bez"},
        {"t.\"name\"", true, "\"name\""},
        {"t.\"name\"", false, "t.\"name\""},
        {"kv.\"qs_mat\".\"name\"", false, "qs_mat.\"name\""},
        {"\"kv.qs_mat\"", true, "\"kv.qs_mat\""},
        {"qs_mat.", false, "name"},
        {"m.bezeichnung", false, "m.bezeichnung"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(SortColumnFromOrigin(QString::fromUtf8(c.origin), QStringLiteral("name"), c.alias),
                  QString::fromUtf8(c.column))
            << c.origin << " alias " << c.alias;
}

// The list edit holds the keys as comma-separated text. Reading accepts the blank in "3, 5" and
// marks two rows. OK writes the keys back without blanks, so the text changes to "3,5" although
// the selection did not.
TEST_F(LookupTest, ListSelectionPreselectsAndWritesTheKeys)
{
    auto *list = new QLineEdit(form.get());
    list->setText(QStringLiteral("3, 5"));
    combo->kvcListEdit = list;
    combo->SetkvcOptions(lcdList);
    combo->SetEditable(true);
    int preselected = -1;
    inDialog([&](TkvcLookupDialog *dialog) { preselected = dialog->Grid()->SelectedCount(); });
    EXPECT_EQ(preselected, 2);
    EXPECT_EQ(list->text(), QStringLiteral("3,5"));
}

TEST_F(LookupTest, MarkedQueriesAreRequeriedAndAFreedOneLeavesTheList)
{
    combo->SetkvcOptions(lcdRefreshIf);
    query->Open();
    // The row goes in through the connection, past the open query, which therefore still holds its
    // five rows until something requeries it.
    conn->Execute(QStringLiteral("INSERT INTO qs_naht VALUES (6, 'Neu', 1, 'x', 0)"));
    int rows = -1;
    inDialog([&](TkvcLookupDialog *dialog) { rows = dialog->Grid()->Model()->rowCount(); }, false);
    EXPECT_EQ(rows, 5); // not marked: the open query stays as it was
    // The mark is what makes lcdRefreshIf requery at the next drop-down; the option alone left the
    // rows as they were.
    MarkLookupQueryChanged(query);
    inDialog([&](TkvcLookupDialog *dialog) { rows = dialog->Grid()->Model()->rowCount(); }, false);
    EXPECT_EQ(rows, 6);

    // Created without a parent, so the test must delete it itself. Its destruction has to remove
    // the mark too: a later query may be allocated at the same address, and a pointer left in the
    // list would make that new query look changed.
    auto *gone = new TADOQuery;
    MarkLookupQueryChanged(gone);
    EXPECT_TRUE(IsLookupQueryChanged(gone));
    delete gone;
    auto *fresh = new TADOQuery;
    EXPECT_FALSE(IsLookupQueryChanged(fresh)); // never mistaken for the freed one
    delete fresh;
}

TEST_F(LookupTest, OptionsInsertMembersExcludeEachOtherAndBeforeDropDownCanStopIt)
{
    combo->SetkvcOptions(lcdDisableInsertToLookupTable);
    // Both options are passed, and the one not set before wins. Disable was set, so enable is the
    // new one and replaces it. The next call passes the same pair, but now enable is set and
    // disable wins, so the result depends on the previous state and not on the order in the
    // expression.
    combo->SetkvcOptions(lcdDisableInsertToLookupTable | lcdEnableInsertToLookupTable);
    EXPECT_EQ(combo->kvcOptions(), int(lcdEnableInsertToLookupTable));
    combo->SetkvcOptions(lcdEnableInsertToLookupTable | lcdDisableInsertToLookupTable);
    EXPECT_EQ(combo->kvcOptions(), int(lcdDisableInsertToLookupTable)); // now the disabling one is new

    // Answers the expected message box with OK, so that the modal box does not wait for a user.
    ScriptedMessageBoxes boxes({mbOK});
    combo->kvcBeforeLookupDropDown = [](TkvcLookupCDlg *, TkvcBeforeLookupAction &action, QString &text) {
        action = bldMessageBox;
        text = QStringLiteral("Nicht jetzt");
    };
    combo->DropDown();
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.last().text, QStringLiteral("Nicht jetzt"));
    // The event chose a message box instead of the lookup, so the drop-down ended before a dialog
    // was created.
    EXPECT_EQ(combo->Dialog(), nullptr);
}

TEST_F(LookupTest, KeysStepThroughTheTableAndBrowsingNeedsNoEditing)
{
    query->Open();
    combo->setFocus();
    // With no value yet, Down starts at the first row. Later presses step on from the current
    // value.
    QTest::keyClick(combo, Qt::Key_Down);
    EXPECT_EQ(combo->LookupValue(), QStringLiteral("1"));
    QTest::keyClick(combo, Qt::Key_Down);
    EXPECT_EQ(combo->LookupValue(), QStringLiteral("2"));
    // No option is set here, and Delete clears the value without SetEditable. With lcdEnableEdit
    // the key depends on the editable state, as TheClearKeyEmptiesAnEditableValueOnlyWhenAllowed
    // shows.
    QTest::keyClick(combo, Qt::Key_Delete);
    EXPECT_EQ(combo->LookupValue(), QString());
    // From an empty value Up starts at the last row, key 5. Stepping back from the previously
    // chosen row 2 would have given 1.
    QTest::keyClick(combo, Qt::Key_Up);
    EXPECT_EQ(combo->LookupValue(), QStringLiteral("5"));
}

// A bound lookup: the detail table's naht_id points into qs_naht.
class BoundLookupTest : public LookupTest
{
protected:
    void SetUp() override
    {
        LookupTest::SetUp();
        conn->Execute(QStringLiteral("CREATE TABLE qs_det (id INTEGER PRIMARY KEY, naht_id INTEGER)"));
        // Reads startNaht at this moment, so a derived fixture that wants another start value must
        // set it before calling this SetUp.
        conn->Execute(QStringLiteral("INSERT INTO qs_det VALUES (10, %1)").arg(startNaht));
        detail = new TADOQuery(form.get());
        detail->SetConnection(conn.get());
        detail->SetSQLText(QStringLiteral("SELECT id, naht_id FROM qs_det ORDER BY id"));
        detail->Open();
        detailSource = new TDataSource(form.get());
        detailSource->SetDataSet(detail);
        // The data source already has its open dataset when the combo is bound to it, so naht_id
        // and its current record exist at that point.
        combo->SetDataSource(detailSource);
        combo->SetDataField(QStringLiteral("naht_id"));
    }
    int startNaht = 3; // the detail record's value at the start
    TADOQuery *detail = nullptr;
    TDataSource *detailSource = nullptr;
};

// A bound lookup with multi-selection: one detail record per selected row.
class MultiSelectTest : public BoundLookupTest
{
protected:
    void SetUp() override
    {
        // Must come before the base SetUp, which writes startNaht into the detail table. Set
        // afterwards, it would leave the record at 3.
        startNaht = 1;
        BoundLookupTest::SetUp();
        // The combo fills in naht_id for the records it inserts but not the table's primary key.
        // This handler supplies it: the existing record has id 10, so the new ones get 11, 12 and
        // so on.
        detail->AfterInsert = [this](TDataSet *ds) { ds->FieldByName(QStringLiteral("id"))->SetAsInteger(++nextId); };
        combo->SetkvcOptions(lcdMultiselect);
        combo->SetEditable(true);
    }
    void chooseRows(QList<int> ids)
    {
        inDialog([this, ids](TkvcLookupDialog *dialog) {
            // Starts from an empty selection, so that only the given ids decide the result,
            // whatever the dialog marked on opening.
            dialog->Grid()->UnselectAll();
            for (int id : ids) {
                // SelectRecord marks the current record, so the query has to be moved to the row
                // first.
                query->Locate(QStringLiteral("id"), id);
                dialog->Grid()->SelectRecord();
            }
        });
    }
    QList<int> stored()
    {
        // Closing and opening the query reads the table again, so the result shows the stored
        // records. They come in the order of the detail id, which puts the oldest record first.
        detail->Close();
        detail->Open();
        QList<int> ids;
        for (detail->First(); !detail->Eof(); detail->Next())
            ids << detail->FieldByName(QStringLiteral("naht_id"))->AsInteger();
        return ids;
    }
    int nextId = 10;
};

// The bound record 10 already holds 1 and stays; only a record for 3 is added. Inserting both
// chosen rows would give 1, 1, 3.
TEST_F(MultiSelectTest, KeepingTheStartValueInsertsOnlyTheNewRows)
{
    chooseRows({1, 3});
    EXPECT_EQ(stored(), (QList<int>{1, 3}));
}

// The start value 1 is not among the chosen rows, so its record must disappear while 2 and 4 are
// stored. Without the deletion the result would begin with 1.
TEST_F(MultiSelectTest, DroppingTheStartValueDeletesTheBoundRecordFirst)
{
    chooseRows({2, 4});
    EXPECT_EQ(stored(), (QList<int>{2, 4}));
}

TEST_F(MultiSelectTest, AFailingInsertAfterTheDeleteIsReportedAndTheRecordRestored)
{
    // Refuses just the value 5, so the error comes in the middle of the work, when the old record
    // has been removed and 2 was chosen as well.
    detail->BeforePost = [](TDataSet *ds) {
        if (ds->FieldByName(QStringLiteral("naht_id"))->AsInteger() == 5)
            throw EDatabaseError(QStringLiteral("naht 5 refused"));
    };
    ScriptedMessageBoxes boxes({mbOK});
    chooseRows({2, 5});
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_TRUE(boxes.last().text.contains(QStringLiteral("naht 5 refused")));
    // Checks membership instead of the whole list: the start value must be back and the refused
    // one absent. Whether 2 stays stored is left open.
    const QList<int> ids = stored();
    EXPECT_TRUE(ids.contains(1)); // the removed record is back
    EXPECT_FALSE(ids.contains(5));
}

// --- the picture lookup ----------------------------------------------------------------------

TEST_F(LookupTest, PictureLookupShowsTheRowsPictureAndKeepsTheTablesScrollHandler)
{
    conn->Execute(QStringLiteral("CREATE TABLE qs_skblb (skizze_id INTEGER PRIMARY KEY, bild LONGBINARY)"));
    auto *blobs = new TADOQuery(form.get());
    blobs->SetConnection(conn.get());
    blobs->SetSQLText(QStringLiteral("SELECT skizze_id, bild FROM qs_skblb"));
    blobs->Open();
    // Encodes a green 30 by 20 picture in memory in the given format and stores the bytes through
    // the blob query, so that the test needs no picture files.
    auto addBlob = [&](int id, const char *format) {
        QImage image(30, 20, QImage::Format_RGB32);
        image.fill(Qt::green);
        QByteArray data;
        QBuffer buffer(&data);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, format);
        blobs->Append();
        blobs->FieldByName(QStringLiteral("skizze_id"))->SetAsInteger(id);
        blobs->FieldByName(QStringLiteral("bild"))->SetAsBytes(data);
        blobs->Post();
    };
    addBlob(1, "BMP");
    addBlob(2, "PNG");

    auto *pictures = new TkvcImageLookupCDlg(form.get());
    pictures->SetLookupTable(query);
    pictures->LookupField = QStringLiteral("id");
    pictures->Selected = combo->Selected;
    pictures->kvcBlobTable = blobs;
    pictures->kvcBlobFieldName = QStringLiteral("bild");
    // These two names link the tables: the id of the lookup row is searched for in skizze_id of
    // the blob table. Row 3 has no partner there.
    pictures->kvcLookupTableIdFieldName = QStringLiteral("id");
    pictures->kvcBlobTableIdFieldName = QStringLiteral("skizze_id");
    // The picture lookup turns the request round: asked to enable inserting, it ends up with the
    // disabling option set and the enabling one cleared.
    pictures->SetkvcOptions(lcdEnableInsertToLookupTable);
    EXPECT_TRUE(pictures->kvcOptions() & lcdDisableInsertToLookupTable);
    EXPECT_FALSE(pictures->kvcOptions() & lcdEnableInsertToLookupTable);

    int ownScrolls = 0;
    // Set before the drop-down, because the lookup puts its own scroll handling in front of this
    // handler while the dialog is open and has to go on calling it.
    query->AfterScroll = [&](TDataSet *) { ++ownScrolls; };
    bool shownFor1 = false, hiddenFor2 = false, hiddenFor3 = false;
    WhenModalShown(QStringLiteral("LookupDlg"), [&](QWidget *w) {
        auto *dialog = static_cast<TkvcLookupDialog *>(w);
        query->Locate(QStringLiteral("id"), 1);
        // The pointer is tested first, so a missing image control gives false here instead of a
        // crash.
        shownFor1 = pictures->PictureImage() && !pictures->PictureImage()->isHidden()
                    && !pictures->PictureImage()->Picture().IsEmpty();
        query->Locate(QStringLiteral("id"), 2); // a PNG: recognised, not shown
        hiddenFor2 = pictures->PictureImage()->isHidden();
        query->Locate(QStringLiteral("id"), 3); // no blob row
        hiddenFor3 = pictures->PictureImage()->isHidden();
        dialog->CancelButton()->click();
    });
    query->Open();
    // Opening the query may already have called the handler. Resetting the counter makes the later
    // check count only the scrolls from the drop-down on, at least one for each of the three
    // Locate calls.
    ownScrolls = 0;
    pictures->DropDown();
    EXPECT_TRUE(shownFor1);
    EXPECT_TRUE(hiddenFor2);
    EXPECT_TRUE(hiddenFor3);
    EXPECT_GE(ownScrolls, 3);
    const int before = ownScrolls;
    query->Locate(QStringLiteral("id"), 5); // after the dialog the table's own handler alone runs
    EXPECT_EQ(ownScrolls, before + 1);
}
// The old condition and the new one each get parentheses before AND joins them. Without these an
// OR in the statement's own WHERE would bind more weakly than the AND, and rows could pass without
// meeting the new condition. A WHERE inside a sub-select stays untouched and belongs to the outer
// condition.
TEST(LookupSql, AConditionGoesBeforeGroupAndOrderAndJoinsTheStatementsWhere)
{
    const struct
    {
        const char *sql, *result;
    } cases[] = {
        {"SELECT * FROM t", "SELECT * FROM t\r\nWHERE (a=:R)"},
        {"SELECT * FROM t where b=1", "SELECT * FROM t\r\nWHERE (b=1)\r\nAND (a=:R)"},
        {"SELECT * FROM t ORDER BY id", "SELECT * FROM t\r\nWHERE (a=:R)\r\nORDER BY id"},
        {"SELECT * FROM t WHERE b=1\norder by id DESC",
         "SELECT * FROM t\r\nWHERE (b=1)\r\nAND (a=:R)\r\nORDER BY id DESC"},
        {"SELECT k, COUNT(*) FROM t GROUP BY k", "SELECT k, COUNT(*) FROM t\r\nWHERE (a=:R)\r\nGROUP BY k"},
        // "nowhere" is a name, not the keyword.
        {"SELECT nowhere FROM t", "SELECT nowhere FROM t\r\nWHERE (a=:R)"},
        {"SELECT * FROM t WHERE id IN (SELECT id FROM u WHERE c=2)",
         "SELECT * FROM t\r\nWHERE (id IN (SELECT id FROM u WHERE c=2))\r\nAND (a=:R)"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(SqlWithCondition(QString::fromUtf8(c.sql), QStringLiteral("a=:R")), QString::fromUtf8(c.result))
            << c.sql;
}

// The rows the dialog shows, by their keys.
QList<int> shownKeys(TkvcLookupDialog *dialog)
{
    QList<int> keys;
    // Takes the dataset from the grid and not from the combo's query, because the dialog may show
    // a clone or a second query. The loop leaves that dataset at its end, so a test that goes on
    // to choose a row must call Locate after this function.
    TDataSet *ds = dialog->Grid()->DataSet();
    for (ds->First(); !ds->Eof(); ds->Next())
        keys << ds->FieldByName(QStringLiteral("id"))->AsInteger();
    return keys;
}

// A one-row query whose field "aktiv" (or "name") filters the lookup.
class RefreshFieldTest : public LookupTest
{
protected:
    void SetUp() override
    {
        LookupTest::SetUp();
        master = new TADOQuery(form.get());
        master->SetConnection(conn.get());
        // Row 2 shares its aktiv value with row 4, while rows 1, 3 and 5 have the other one.
        // Filtering by this record therefore gives 2 and 4, and filtering by row 1 gives 1, 3 and
        // 5.
        master->SetSQLText(QStringLiteral("SELECT id, name, aktiv FROM qs_naht WHERE id=2"));
        master->Open();
        combo->kvcRefreshField = master->FieldByName(QStringLiteral("aktiv"));
    }
    TADOQuery *master = nullptr;
};

TEST_F(RefreshFieldTest, TheSecondQueryIsAFilteredCloneAndTheFirstComesBack)
{
    combo->kvcParamFieldName = QStringLiteral("aktiv");
    combo->SetkvcOptions(lcdUseSecondQuery);
    // Called after the table, the refresh field and the options have been set, since it prepares
    // the lookup from them.
    combo->Loaded();
    QList<int> keys;
    QString sql;
    inDialog([&](TkvcLookupDialog *dialog) {
        keys = shownKeys(dialog);
        sql = static_cast<TADOQuery *>(dialog->Grid()->DataSet())->SQLText();
        // Moves the clone, not the original query, because OK takes its key from the dataset that
        // the grid shows.
        dialog->Grid()->DataSet()->Locate(QStringLiteral("id"), 4);
    });
    EXPECT_EQ(keys, (QList<int>{2, 4}));
    EXPECT_EQ(
        sql,
        QStringLiteral(
            "SELECT id, name, dicke, bemerkung, aktiv FROM qs_naht\r\nWHERE (aktiv=:REFRESHFIELD)\r\nORDER BY id"));
    // The clone is a child of the original query and found by its object name. After the dialog it
    // is closed but kept, and the combo points to the original query again, whose SQL has not
    // changed.
    auto *clone = query->findChild<TDataSet *>(QStringLiteral("wqry_naht_SECOND"));
    ASSERT_NE(clone, nullptr);
    EXPECT_FALSE(clone->Active());
    EXPECT_EQ(combo->LookupTable(), query);
    EXPECT_EQ(combo->LookupValue(), QStringLiteral("4"));
    EXPECT_EQ(combo->Text(), QStringLiteral("O'Brien-Naht"));
    EXPECT_EQ(query->SQLText(), QStringLiteral("SELECT id, name, dicke, bemerkung, aktiv FROM qs_naht ORDER BY id"));

    // The next drop-down reuses the clone, with the refresh field's new value.
    master->Close();
    master->SetSQLText(QStringLiteral("SELECT id, name, aktiv FROM qs_naht WHERE id=1"));
    master->Open();
    // The field has to be fetched again, because reopening the master makes new field objects and
    // the old pointer would no longer be valid.
    combo->kvcRefreshField = master->FieldByName(QStringLiteral("aktiv"));
    inDialog([&](TkvcLookupDialog *dialog) { keys = shownKeys(dialog); }, false);
    EXPECT_EQ(keys, (QList<int>{1, 3, 5}));
    // Still a single child dataset after two drop-downs, so the clone was not created a second
    // time.
    EXPECT_EQ(query->findChildren<TDataSet *>(QString(), Qt::FindDirectChildrenOnly).size(), 1);
}

TEST_F(RefreshFieldTest, AParameterOfTheLookupQueryTakesTheRefreshFieldsValue)
{
    query->SetSQLText(
        QStringLiteral("SELECT id, name, dicke, bemerkung, aktiv FROM qs_naht WHERE aktiv=:a ORDER BY id"));
    // No parameter field name is set here: the statement's own parameter :a takes the refresh
    // field's value. Each later drop-down fills it again and requeries, so the new master value 1,
    // 3, 5 shows without a clone.
    combo->Loaded(); // fills the parameter and opens the query
    EXPECT_TRUE(query->Active());
    EXPECT_EQ(query->RecordCount(), 2);
    QList<int> keys;
    master->Close();
    master->SetSQLText(QStringLiteral("SELECT id, name, aktiv FROM qs_naht WHERE id=1"));
    master->Open();
    combo->kvcRefreshField = master->FieldByName(QStringLiteral("aktiv"));
    inDialog([&](TkvcLookupDialog *dialog) { keys = shownKeys(dialog); }, false);
    EXPECT_EQ(keys, (QList<int>{1, 3, 5}));
}

TEST_F(RefreshFieldTest, ALiteralFilterQuotesTheValueOrAsksForAnEmptyOne)
{
    // This query class keeps select list, table and order separately, so the filter can be written
    // into its own WHERE part, which the test reads back with GetWhere1.
    auto *parts = new TmmADOQuery(form.get());
    parts->setObjectName(QStringLiteral("wqry_parts"));
    parts->SetConnection(conn.get());
    parts->SetSelectList(QStringLiteral("SELECT id, name, dicke"));
    parts->SetFrom(QStringLiteral("qs_naht"));
    parts->SetOrderBy(QStringLiteral("id"));
    combo->SetLookupTable(parts);
    combo->kvcParamFieldName = QStringLiteral("name");
    // Writes the value into the SQL as a literal instead of a parameter. The quote in O'Brien-Naht
    // must be doubled, otherwise it would end the string early.
    combo->SetkvcOptions(lcdWhereAsString);
    master->Close();
    master->SetSQLText(QStringLiteral("SELECT id, name, aktiv FROM qs_naht WHERE id=4"));
    master->Open();
    combo->kvcRefreshField = master->FieldByName(QStringLiteral("name")); // O'Brien-Naht
    QList<int> keys;
    inDialog([&](TkvcLookupDialog *dialog) { keys = shownKeys(dialog); }, false);
    EXPECT_EQ(keys, (QList<int>{4}));
    EXPECT_EQ(parts->GetWhere1(), QStringLiteral("name='O''Brien-Naht'"));

    master->Edit();
    // The field is emptied in the edit buffer only, and the lookup must already use that state. An
    // empty value asks for both '' and NULL, since a comparison with '' does not find NULL. None
    // of the rows has an empty name, so the list is empty.
    master->FieldByName(QStringLiteral("name"))->Clear();
    inDialog([&](TkvcLookupDialog *dialog) { keys = shownKeys(dialog); }, false);
    EXPECT_EQ(keys, QList<int>{});
    EXPECT_EQ(parts->GetWhere1(), QStringLiteral("(name='' OR name IS NULL)"));
    master->Cancel();
}

TEST_F(LookupTest, ASecondQueryOfTheWindowIsShownAndTheModifyEventIsAskedAtEachStep)
{
    auto *second = new TADOQuery(form.get());
    second->SetConnection(conn.get());
    second->SetSQLText(QStringLiteral("SELECT id, name, dicke FROM qs_naht WHERE id > 3 ORDER BY id"));
    combo->kvcSecondLookupQuery = second;
    QStringList calls;
    // Records the context number and which query was handed over, so that the order of the calls
    // can be compared as a whole.
    combo->kvcModifyLookupQuery = [&](TkvcLookupCDlg *, TDataSet *ds, TkvcModifyLookupContext context) {
        calls << QStringLiteral("%1:%2")
                     .arg(int(context))
                     .arg(ds == second ? QStringLiteral("second") : QStringLiteral("first"));
    };
    combo->Loaded();
    QList<int> keys;
    inDialog([&](TkvcLookupDialog *dialog) {
        keys = shownKeys(dialog);
        second->Locate(QStringLiteral("id"), 5);
    });
    EXPECT_EQ(keys, (QList<int>{4, 5}));
    // Over Loaded and one complete drop-down there are exactly three calls: context 0 with the
    // first query, then 1 and 2 with the second one.
    EXPECT_EQ(calls, (QStringList{QStringLiteral("0:first"), QStringLiteral("1:second"), QStringLiteral("2:second")}));
    EXPECT_EQ(combo->LookupTable(), query);
    EXPECT_EQ(combo->LookupValue(), QStringLiteral("5"));
    EXPECT_EQ(combo->Text(), QStringLiteral("Wurzel"));
}

// An option set on the combo takes precedence over the framework. Forcing enables inserting only
// where the combo says nothing (options 0), and the disabling option holds even when forced.
TEST_F(LookupTest, InsertButtonsFollowTheOptionsAndTheFramework)
{
    TkvcFramework framework;
    const struct
    {
        int options;
        bool forced, allowed;
    } cases[] = {
        {0, false, false},
        {0, true, true},
        {lcdEnableInsertToLookupTable, false, true},
        {lcdDisableInsertToLookupTable, true, false},
    };
    for (const auto &c : cases) {
        framework.Options = c.forced ? TkvcFrameworkOptions(fwForceEnableInsertToLookupTable) : TkvcFrameworkOptions();
        combo->SetkvcOptions(c.options);
        EXPECT_EQ(combo->IsInsertToLookupTableAllowed(), c.allowed) << c.options << c.forced;
    }
}

TEST_F(LookupTest, ANewRowIsInsertedSavedOnlyWhilePendingAndPostedByOK)
{
    combo->SetkvcOptions(lcdEnableInsertToLookupTable);
    // Both flags start with the opposite of what is expected, so the test also fails if the
    // callback never runs.
    bool saveBefore = true, saveWhilePending = false;
    QString insertText, saveText;
    WhenModalShown(QStringLiteral("LookupDlg"), [&](QWidget *w) {
        auto *dialog = static_cast<TkvcLookupDialog *>(w);
        ASSERT_NE(combo->InsertButton(), nullptr);
        insertText = combo->InsertButton()->text();
        saveText = combo->SaveButton()->text();
        saveBefore = combo->SaveButton()->isEnabled();
        combo->InsertButton()->click();
        saveWhilePending = combo->SaveButton()->isEnabled();
        query->FieldByName(QStringLiteral("id"))->SetAsInteger(7);
        query->FieldByName(QStringLiteral("name"))->SetAsString(QStringLiteral("Lochnaht"));
        // OK is pressed while the new row is still pending and Save was never used. It has to post
        // the row first, then take its key 7 as the value.
        dialog->OKButton()->click();
    });
    combo->DropDown();
    EXPECT_EQ(insertText, QStringLiteral("Einfügen"));
    EXPECT_EQ(saveText, QStringLiteral("Speichern"));
    EXPECT_FALSE(saveBefore);
    EXPECT_TRUE(saveWhilePending);
    EXPECT_EQ(query->State(), dsBrowse);
    EXPECT_EQ(combo->LookupValue(), QStringLiteral("7"));
    EXPECT_EQ(combo->Text(), QStringLiteral("Lochnaht"));
    // A separate query reads the row from the database. The lookup query alone could not tell a
    // stored row from one in its own buffer.
    TADOQuery check;
    check.SetConnection(conn.get());
    check.SetSQLText(QStringLiteral("SELECT name FROM qs_naht WHERE id=7"));
    check.Open();
    EXPECT_EQ(check.FieldByName(QStringLiteral("name"))->AsString(), QStringLiteral("Lochnaht"));
}

TEST_F(LookupTest, TallRowsWrapAndGrowTheDialog)
{
    combo->kvcRowHeightPercent = 250;
    int height = 0;
    bool wraps = false;
    inDialog(
        [&](TkvcLookupDialog *dialog) {
            height = dialog->height();
            // Wrapping is a state of the view and an option of the grid; both must be set.
            wraps = dialog->Grid()->wordWrap() && (dialog->Grid()->Options & dgWordWrap);
        },
        false);
    EXPECT_EQ(height, 450);
    EXPECT_TRUE(wraps);
}

TEST_F(LookupTest, ManyColumnsWidenTheDialogSoEveryColumnShows)
{
    int narrow = 0;
    inDialog([&](TkvcLookupDialog *dialog) { narrow = dialog->width(); }, false);
    EXPECT_EQ(narrow, 500); // two columns fit the dialog's own width

    struct Case
    {
        int nameChars, thicknessChars;
        bool fitsTheScreen;
    } cases[] = {{25, 10, true}, {40, 30, false}};
    for (const Case &c : cases) {
        const QString name = QStringLiteral("name\t%1\tName").arg(c.nameChars);
        const QString thickness = QStringLiteral("dicke\t%1\tDicke").arg(c.thicknessChars);
        // Adding " 2" extends the title, the last part of an entry, so both fields appear twice.
        // The first case asks for 2 * (25 + 10) = 70 characters, the second for 2 * (40 + 30) =
        // 140, which is expected to exceed the screen limit.
        combo->Selected = QStringList{name, thickness, name + QStringLiteral(" 2"), thickness + QStringLiteral(" 2")};
        bool allShown = false;
        int wide = 0, screenWidth = 0;
        inDialog(
            [&](TkvcLookupDialog *dialog) {
                wide = dialog->width();
                screenWidth = dialog->screen()->availableGeometry().width();
                QHeaderView *header = dialog->Grid()->horizontalHeader();
                // The last column by position may have another logical index, and the section
                // functions below need the logical one. All columns show when its right edge lies
                // within the viewport.
                const int last = header->logicalIndex(header->count() - 1);
                allShown =
                    header->sectionViewportPosition(last) + header->sectionSize(last) <= header->viewport()->width();
            },
            false);
        EXPECT_GT(wide, 500) << c.nameChars;
        if (c.fitsTheScreen) {
            EXPECT_TRUE(allShown) << wide << " of " << screenWidth;
        } else {
            // As far as the screen allows.
            EXPECT_EQ(wide, screenWidth * 9 / 10);
        }
    }
}

TEST_F(LookupTest, AValueWithoutARowAsksTheNotFoundEvent)
{
    query->Open();
    combo->kvcOnNotFoundLookupEvent = [](TkvcLookupCDlg *, const QString &value, QString &text) {
        text = QStringLiteral("(%1 fehlt)").arg(value);
    };
    // No row has this key. The value is passed to the event, which supplies the text to show in
    // place of a name; for 3, which exists, the table's own text appears.
    combo->SetLookupValue(QStringLiteral("99"));
    EXPECT_EQ(combo->Text(), QStringLiteral("(99 fehlt)"));
    combo->SetLookupValue(QStringLiteral("3"));
    EXPECT_EQ(combo->Text(), QStringLiteral("Ecknaht"));
}

TEST_F(BoundLookupTest, GetTextOnInitOpensTheLookupAndShowsTheBoundText)
{
    combo->SetkvcOptions(lcdGetTextOnInit);
    combo->Loaded();
    // The test never opened the query itself, so Loaded did it. The bound value 3 then gives the
    // text Ecknaht without a drop-down.
    EXPECT_TRUE(query->Active());
    EXPECT_EQ(combo->Text(), QStringLiteral("Ecknaht"));
}

// SetEditable is not called, so the dialog may be used for looking only. OK is disabled, and
// neither Return nor a double click on a row may close the dialog as a choice. The detail record
// keeps its 3 and does not enter edit mode.
TEST_F(BoundLookupTest, BrowsingBeforeEditingChoosesNothing)
{
    bool okEnabled = true;
    inDialog(
        [&](TkvcLookupDialog *dialog) {
            okEnabled = dialog->OKButton()->isEnabled();
            query->Locate(QStringLiteral("id"), 1);
            QTest::keyClick(dialog->SearchField(), Qt::Key_Return);
            EXPECT_TRUE(dialog->isVisible());
            QTest::mouseDClick(dialog->Grid()->viewport(), Qt::LeftButton, {},
                               dialog->Grid()->visualRect(dialog->Grid()->Model()->index(0, 0)).center());
            EXPECT_TRUE(dialog->isVisible());
        },
        false);
    EXPECT_FALSE(okEnabled);
    EXPECT_EQ(detail->FieldByName(QStringLiteral("naht_id"))->AsInteger(), 3);
    EXPECT_EQ(detail->State(), dsBrowse);
}

TEST_F(BoundLookupTest, SelectOnClickTogglesRowsAndTheScrollEventDecidesOK)
{
    combo->SetkvcOptions(lcdMultiselect | lcdSelectOnClick);
    combo->SetEditable(true);
    int ownScrolls = 0;
    query->AfterScroll = [&](TDataSet *) { ++ownScrolls; };
    // The event can only narrow the decision: a false passed in stays false, and a true stays so
    // only for rows with aktiv 1.
    combo->kvcAfterScrollDS = [](TkvcLookupCDlg *, TDataSet *ds, bool &enable) {
        enable = enable && ds->FieldByName(QStringLiteral("aktiv"))->AsInteger() == 1;
    };
    QList<int> selected;
    QList<bool> okByRow;
    inDialog(
        [&](TkvcLookupDialog *dialog) {
            TwwDBGrid *g = dialog->Grid();
            auto clickRow = [g](int row) {
                QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, g->visualRect(g->Model()->index(row, 0)).center());
            };
            // A click toggles, and the bound value 3 belongs to grid row 2. Were it marked
            // already, the first click there would drop it and reverse the result.
            g->UnselectAll();
            // Grid rows count from 0, so row 1 is id 2. The clicks mark 2, 3 and 4, and the second
            // click on row 2 drops 3 again, which leaves 2 and 4.
            clickRow(1);
            okByRow << dialog->OKButton()->isEnabled(); // id 2: aktiv
            clickRow(2);
            okByRow << dialog->OKButton()->isEnabled(); // id 3: not
            clickRow(3);
            clickRow(2); // a second click drops the row again
            for (query->First(); !query->Eof(); query->Next())
                if (g->IsSelectedRecord())
                    selected << query->FieldByName(QStringLiteral("id"))->AsInteger();
        },
        false);
    EXPECT_EQ(selected, (QList<int>{2, 4}));
    EXPECT_EQ(okByRow, (QList<bool>{true, false}));
    EXPECT_GT(ownScrolls, 0);
    const int before = ownScrolls;
    query->Locate(QStringLiteral("id"), 5); // the chain is undone, the table's own handler stays
    EXPECT_EQ(ownScrolls, before + 1);
}

TEST_F(LookupTest, AListSelectionIntoADataEditWritesItsField)
{
    conn->Execute(QStringLiteral("CREATE TABLE qs_liste (id INTEGER PRIMARY KEY, nahtliste TEXT(50))"));
    conn->Execute(QStringLiteral("INSERT INTO qs_liste VALUES (1, '1')"));
    auto *lists = new TADOQuery(form.get());
    lists->SetConnection(conn.get());
    lists->SetSQLText(QStringLiteral("SELECT id, nahtliste FROM qs_liste"));
    lists->Open();
    auto *listSource = new TDataSource(form.get());
    listSource->SetDataSet(lists);
    auto *list = new TDBEdit(form.get());
    list->setDataSourceObject(listSource);
    list->setDataField(QStringLiteral("nahtliste"));
    combo->kvcListEdit = list;
    combo->SetkvcOptions(lcdList);
    combo->SetEditable(true);
    // The combo was given no data source of its own; it reports the one of the list edit, through
    // which the selection is written.
    EXPECT_EQ(combo->GetDataSource(), listSource);
    inDialog([&](TkvcLookupDialog *dialog) {
        query->Locate(QStringLiteral("id"), 4);
        dialog->Grid()->SelectRecord();
    });
    // The list is written into the field but not posted, so the record stays in edit mode. The key
    // 1 already stored was kept, and 4 was added to it.
    EXPECT_EQ(lists->State(), dsEdit);
    EXPECT_EQ(lists->FieldByName(QStringLiteral("nahtliste"))->AsString(), QStringLiteral("1,4"));
}

} // namespace

namespace {
// Copies the label's state while the dialog is open, so that the checks can run after it has
// closed.
struct SearchByView
{
    bool visible = false;
    QString text;
    QPoint at, expected;
};

SearchByView searchByOf(TkvcLookupDialog *dialog)
{
    SearchByView v;
    QLabel *label = dialog->SearchByLabel();
    // isHidden looks at the label's own state, whereas isVisible would also depend on its parents
    // being shown.
    v.visible = !label->isHidden();
    v.text = label->text();
    v.at = label->pos();
    const QRect field = dialog->SearchField()->geometry();
    // The label stands half a field width plus a gap of 6 pixels to the right of the search field,
    // level with the characters label. QRect::right() is the last pixel inside, hence the 1: a
    // field at x 10 with width 100 gives 109 + 1 + 6 + 50 = 166.
    v.expected = QPoint(field.right() + 1 + 6 + field.width() / 2, dialog->SearchCharsLabel()->y());
    return v;
}
} // namespace

TEST_F(LookupTest, TheSearchByLabelNamesTheSortFieldNextToTheSearchField)
{
    // The fields are made anew whenever the sorted query reopens.
    query->AfterOpen = [](TDataSet *ds) {
        ds->FieldByName(QStringLiteral("dicke"))->SetDisplayLabel(QStringLiteral("Blechdicke"));
    };
    combo->kvcSortField = QStringLiteral("name");
    SearchByView initial, clicked;
    inDialog(
        [&](TkvcLookupDialog *dialog) {
            initial = searchByOf(dialog);
            dialog->Grid()->OnTitleButtonClick(dialog->Grid(), QStringLiteral("dicke"));
            clicked = searchByOf(dialog);
        },
        false);
    EXPECT_TRUE(initial.visible);
    // A field without a label of its own is named as its column calls it.
    EXPECT_EQ(initial.text, LookupSearchByText() + QStringLiteral(" Name"));
    EXPECT_EQ(initial.at, initial.expected);
    // The field's display label takes precedence over the title in Selected, so the text says
    // Blechdicke and not Dicke.
    EXPECT_EQ(clicked.text, LookupSearchByText() + QStringLiteral(" Blechdicke"));
    EXPECT_EQ(clicked.at, clicked.expected);
}

// Either reason is enough alone: the first case has two columns but a fixed order, the second
// allows sorting but has a single column.
TEST_F(LookupTest, TheSearchByLabelHidesWithoutSortingOrWithOneColumn)
{
    const struct
    {
        int options;
        QStringList selected;
    } cases[] = {
        {lcdDisableSortChange, {QStringLiteral("name\t20\tName"), QStringLiteral("dicke\t8\tDicke")}},
        {0, {QStringLiteral("name\t20\tName")}},
    };
    for (const auto &c : cases) {
        combo->SetkvcOptions(c.options);
        combo->Selected = c.selected;
        bool visible = true;
        inDialog([&](TkvcLookupDialog *dialog) { visible = !dialog->SearchByLabel()->isHidden(); }, false);
        EXPECT_FALSE(visible) << c.options;
    }
}

TEST_F(LookupTest, BitmappedButtonsShowTheNavigatorImagesOfTheFramework)
{
    TkvcFramework framework;
    TImageList images;
    for (int i = 0; i < 40; ++i) {
        QPixmap p(16, 16);
        // Each index gets a colour of its own, up to 39 * 6 = 234, so a button's colour tells
        // which image it carries. Index 27 gives (162, 93, 100) and index 33 gives (198, 57, 100).
        p.fill(QColor(i * 6, 255 - i * 6, 100));
        images.Add(QIcon(p));
    }
    framework.SetDefaultImageList(&images);
    combo->SetkvcOptions(lcdEnableInsertToLookupTable);
    const QColor insertColour(27 * 6, 255 - 27 * 6, 100), saveColour(33 * 6, 255 - 33 * 6, 100);
    auto colourOf = [](QPushButton *b) {
        return b->icon().isNull() ? QColor() : QColor(b->icon().pixmap(16, 16).toImage().pixel(8, 8));
    };
    const struct
    {
        bool bitmaps;
        int shiftSave; // what the framework's procedure adds to the save button's index
        bool insertPicture, savePicture;
    } cases[] = {
        {false, 0, false, false},
        {true, 0, true, true},
        {true, 300, true, false}, // beyond 254: no navigator image
    };
    for (const auto &c : cases) {
        combo->UseBitmapButtons = c.bitmaps;
        // The procedure receives the index by reference and may change it before the image is
        // fetched. Only the save button's 33 is moved, to 333 in the last case, so the insert
        // button must keep its picture.
        framework.DefineNavigatorImagesProcedure = [&c](QWidget *, int &index, QObject *) {
            if (index == 33)
                index += c.shiftSave;
        };
        QColor insert, save;
        inDialog(
            [&](TkvcLookupDialog *) {
                insert = colourOf(combo->InsertButton());
                save = colourOf(combo->SaveButton());
            },
            false);
        // An invalid colour stands for a button without an icon, both here and in colourOf.
        EXPECT_EQ(insert, c.insertPicture ? insertColour : QColor()) << c.bitmaps << c.shiftSave;
        EXPECT_EQ(save, c.savePicture ? saveColour : QColor()) << c.bitmaps << c.shiftSave;
    }
}

TEST_F(LookupTest, TheClearKeyEmptiesAnEditableValueOnlyWhenAllowed)
{
    query->Open();
    combo->SetkvcOptions(lcdEnableEdit);
    combo->setFocus();
    auto pressDelete = [this] {
        // Sets the value again before each key press, so that the attempts do not depend on each
        // other: "2" means the key was refused, an empty string that it worked.
        combo->SetLookupValue(QStringLiteral("2"));
        QTest::keyClick(combo, Qt::Key_Delete);
        return combo->LookupValue();
    };
    EXPECT_FALSE(combo->AllowClearKey());
    EXPECT_EQ(pressDelete(), QStringLiteral("2"));
    combo->SetEditable(true);
    EXPECT_TRUE(combo->AllowClearKey());
    EXPECT_EQ(pressDelete(), QString());
    combo->SetkvcReadOnly(true);
    EXPECT_FALSE(combo->AllowClearKey());
    EXPECT_EQ(pressDelete(), QStringLiteral("2"));
    combo->SetkvcReadOnly(false);
    // Taking read-only away is enough; the editable state set earlier has survived it.
    EXPECT_TRUE(combo->AllowClearKey());
}
