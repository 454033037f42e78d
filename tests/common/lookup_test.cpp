// The lookup combo with its search dialog, on a real table.
#include "GridFixture.h"
#include "common/ww/kvcImageLookupCDlg.h"
#include "common/ww/kvcLookupCDlg.h"
#include "platform/widgets/ExtCtrls.h"

#include <QBuffer>
#include "support/ScriptedMessageBoxes.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace
{
class LookupTest : public GridFixture
{
protected:
    void SetUp() override
    {
        GridFixture::SetUp();
        combo = new TkvcLookupCDlg(form.get());
        combo->SetLookupTable(query);
        combo->LookupField = QStringLiteral("id");
        combo->Selected = QStringList{QStringLiteral("name\t20\tName"), QStringLiteral("dicke\t8\tDicke")};
        form->show();
    }
    // Runs `action` in the dialog, then presses OK (or Cancel).
    void inDialog(std::function<void(TkvcLookupDialog *)> action, bool ok = true)
    {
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
    int shownRows = -1;
    inDialog([&](TkvcLookupDialog *dialog) {
        shownRows = dialog->Grid()->Model()->rowCount();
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

TEST_F(LookupTest, TitleClicksSortAscendingThenDescendingAndKeepTheRow)
{
    QStringList sql;
    inDialog([&](TkvcLookupDialog *dialog) {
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
    }, false);
    ASSERT_EQ(sql.size(), 3);
    EXPECT_EQ(sql[0], QStringLiteral("SELECT id, name, dicke, bemerkung, aktiv FROM qs_naht ORDER BY qs_naht.name"));
    EXPECT_TRUE(sql[1].endsWith(QStringLiteral(" ORDER BY qs_naht.name DESC")));
    EXPECT_TRUE(sql[2].endsWith(QStringLiteral(" ORDER BY qs_naht.dicke")));
    EXPECT_EQ(combo->SortState(), 1);
}

TEST(LookupSql, OrderIsAppendedWithItsBlankAfterTheCondition)
{
    const struct
    {
        const char *sql;
        const char *column;
        bool desc;
        const char *result;
    } cases[] = {
        {"SELECT * FROM t WHERE a=1", "name", false, "SELECT * FROM t WHERE a=1 ORDER BY name"},
        {"SELECT * FROM t\r\norder by x", "name", true, "SELECT * FROM t ORDER BY name DESC"},
        {"SELECT * FROM t ", "b", false, "SELECT * FROM t ORDER BY b"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(SqlWithOrderBy(QString::fromUtf8(c.sql), QString::fromUtf8(c.column), c.desc),
                  QString::fromUtf8(c.result));
    EXPECT_EQ(SortColumnFromOrigin(QStringLiteral("\"kv.qs_mat\".\"name\""), QStringLiteral("name"), false),
              QStringLiteral("qs_mat.\"name\""));
    EXPECT_EQ(SortColumnFromOrigin(QStringLiteral("m.bezeichnung"), QStringLiteral("b"), true),
              QStringLiteral("bezeichnung"));
    EXPECT_EQ(SortColumnFromOrigin(QString(), QStringLiteral("name"), false), QStringLiteral("name"));
}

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
    conn->Execute(QStringLiteral("INSERT INTO qs_naht VALUES (6, 'Neu', 1, 'x', 0)"));
    int rows = -1;
    inDialog([&](TkvcLookupDialog *dialog) { rows = dialog->Grid()->Model()->rowCount(); }, false);
    EXPECT_EQ(rows, 5);   // not marked: the open query stays as it was
    MarkLookupQueryChanged(query);
    inDialog([&](TkvcLookupDialog *dialog) { rows = dialog->Grid()->Model()->rowCount(); }, false);
    EXPECT_EQ(rows, 6);

    auto *gone = new TADOQuery;
    MarkLookupQueryChanged(gone);
    EXPECT_TRUE(IsLookupQueryChanged(gone));
    delete gone;
    auto *fresh = new TADOQuery;
    EXPECT_FALSE(IsLookupQueryChanged(fresh));   // never mistaken for the freed one
    delete fresh;
}

TEST_F(LookupTest, OptionsInsertMembersExcludeEachOtherAndBeforeDropDownCanStopIt)
{
    combo->SetkvcOptions(lcdDisableInsertToLookupTable);
    combo->SetkvcOptions(lcdDisableInsertToLookupTable | lcdEnableInsertToLookupTable);
    EXPECT_EQ(combo->kvcOptions(), int(lcdEnableInsertToLookupTable));
    combo->SetkvcOptions(lcdEnableInsertToLookupTable | lcdDisableInsertToLookupTable);
    EXPECT_EQ(combo->kvcOptions(), int(lcdDisableInsertToLookupTable));   // now the disabling one is new

    ScriptedMessageBoxes boxes({mbOK});
    combo->kvcBeforeLookupDropDown = [](TkvcLookupCDlg *, TkvcBeforeLookupAction &action, QString &text) {
        action = bldMessageBox;
        text = QStringLiteral("Nicht jetzt");
    };
    combo->DropDown();
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.last().text, QStringLiteral("Nicht jetzt"));
    EXPECT_EQ(combo->Dialog(), nullptr);
}

TEST_F(LookupTest, KeysStepThroughTheTableAndBrowsingNeedsNoEditing)
{
    query->Open();
    combo->setFocus();
    QTest::keyClick(combo, Qt::Key_Down);
    EXPECT_EQ(combo->LookupValue(), QStringLiteral("1"));
    QTest::keyClick(combo, Qt::Key_Down);
    EXPECT_EQ(combo->LookupValue(), QStringLiteral("2"));
    QTest::keyClick(combo, Qt::Key_Delete);
    EXPECT_EQ(combo->LookupValue(), QString());
    QTest::keyClick(combo, Qt::Key_Up);
    EXPECT_EQ(combo->LookupValue(), QStringLiteral("5"));
}

// A bound lookup with multi-selection: one detail record per selected row.
class MultiSelectTest : public LookupTest
{
protected:
    void SetUp() override
    {
        LookupTest::SetUp();
        conn->Execute(QStringLiteral("CREATE TABLE qs_det (id INTEGER PRIMARY KEY, naht_id INTEGER)"));
        conn->Execute(QStringLiteral("INSERT INTO qs_det VALUES (10, 1)"));
        detail = new TADOQuery(form.get());
        detail->SetConnection(conn.get());
        detail->SetSQLText(QStringLiteral("SELECT id, naht_id FROM qs_det ORDER BY id"));
        detail->Open();
        detail->AfterInsert = [this](TDataSet *ds) { ds->FieldByName(QStringLiteral("id"))->SetAsInteger(++nextId); };
        detailSource = new TDataSource(form.get());
        detailSource->SetDataSet(detail);
        combo->SetDataSource(detailSource);
        combo->SetDataField(QStringLiteral("naht_id"));
        combo->SetkvcOptions(lcdMultiselect);
        combo->SetEditable(true);
    }
    void chooseRows(QList<int> ids)
    {
        inDialog([this, ids](TkvcLookupDialog *dialog) {
            dialog->Grid()->UnselectAll();
            for (int id : ids) {
                query->Locate(QStringLiteral("id"), id);
                dialog->Grid()->SelectRecord();
            }
        });
    }
    QList<int> stored()
    {
        detail->Close();
        detail->Open();
        QList<int> ids;
        for (detail->First(); !detail->Eof(); detail->Next())
            ids << detail->FieldByName(QStringLiteral("naht_id"))->AsInteger();
        return ids;
    }
    TADOQuery *detail = nullptr;
    TDataSource *detailSource = nullptr;
    int nextId = 10;
};

TEST_F(MultiSelectTest, KeepingTheStartValueInsertsOnlyTheNewRows)
{
    chooseRows({1, 3});
    EXPECT_EQ(stored(), (QList<int>{1, 3}));
}

TEST_F(MultiSelectTest, DroppingTheStartValueDeletesTheBoundRecordFirst)
{
    chooseRows({2, 4});
    EXPECT_EQ(stored(), (QList<int>{2, 4}));
}

TEST_F(MultiSelectTest, AFailingInsertAfterTheDeleteIsReportedAndTheRecordRestored)
{
    detail->BeforePost = [](TDataSet *ds) {
        if (ds->FieldByName(QStringLiteral("naht_id"))->AsInteger() == 5)
            throw EDatabaseError(QStringLiteral("naht 5 refused"));
    };
    ScriptedMessageBoxes boxes({mbOK});
    chooseRows({2, 5});
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_TRUE(boxes.last().text.contains(QStringLiteral("naht 5 refused")));
    const QList<int> ids = stored();
    EXPECT_TRUE(ids.contains(1));   // the removed record is back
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
    pictures->kvcLookupTableIdFieldName = QStringLiteral("id");
    pictures->kvcBlobTableIdFieldName = QStringLiteral("skizze_id");
    pictures->SetkvcOptions(lcdEnableInsertToLookupTable);
    EXPECT_TRUE(pictures->kvcOptions() & lcdDisableInsertToLookupTable);
    EXPECT_FALSE(pictures->kvcOptions() & lcdEnableInsertToLookupTable);

    int ownScrolls = 0;
    query->AfterScroll = [&](TDataSet *) { ++ownScrolls; };
    bool shownFor1 = false, hiddenFor2 = false, hiddenFor3 = false;
    WhenModalShown(QStringLiteral("LookupDlg"), [&](QWidget *w) {
        auto *dialog = static_cast<TkvcLookupDialog *>(w);
        query->Locate(QStringLiteral("id"), 1);
        shownFor1 = pictures->PictureImage() && !pictures->PictureImage()->isHidden()
                    && !pictures->PictureImage()->Picture().IsEmpty();
        query->Locate(QStringLiteral("id"), 2);   // a PNG: recognised, not shown
        hiddenFor2 = pictures->PictureImage()->isHidden();
        query->Locate(QStringLiteral("id"), 3);   // no blob row
        hiddenFor3 = pictures->PictureImage()->isHidden();
        dialog->CancelButton()->click();
    });
    query->Open();
    ownScrolls = 0;
    pictures->DropDown();
    EXPECT_TRUE(shownFor1);
    EXPECT_TRUE(hiddenFor2);
    EXPECT_TRUE(hiddenFor3);
    EXPECT_GE(ownScrolls, 3);
    const int before = ownScrolls;
    query->Locate(QStringLiteral("id"), 5);   // after the dialog the table's own handler alone runs
    EXPECT_EQ(ownScrolls, before + 1);
}
} // namespace
