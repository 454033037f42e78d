// The data routines on a real database file: opening, counting, executing,
// single values, maxima, unique values, rights, refresh.
#include "support/AdoTestDatabase.h"

#include "common2/adodb/mmStdADODB.h"
#include "common2/core/kvcDBFramework.h"
#include "common2/db/utlAbstractDB.h"
#include "common2/db/utlStdDB.h"
#include "support/ScriptedMessageBoxes.h"

#include <gtest/gtest.h>

namespace {

// Opens, counts, executes and reads single values through the data routines, on a small table that
// each test gets anew. The routines are given table names with the owner "kv.", while db.exec and
// db.scalar use the plain name to prepare and check the rows past them. The free functions mostly
// answer true or false, those of the default components a result code. What happens on a failure
// depends on the open options passed: silence, an exception or a message box.
class DataRoutines : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The ids 1, 2 and 5 leave a gap, so the maximum of 5 differs from the count of 3 and id 3
        // serves as a missing row. Two rows share the thickness 4, and this first one alone has a
        // date.
        db.exec(QStringLiteral(
            "INSERT INTO qs_wps (wps_id, wps_nr, dicke, datum) VALUES (1, 'A-1', 2.5, '2004-06-15 00:00:00')"));
        db.exec(QStringLiteral("INSERT INTO qs_wps (wps_id, wps_nr, dicke) VALUES (2, 'A-2', 4)"));
        db.exec(QStringLiteral("INSERT INTO qs_wps (wps_id, wps_nr, dicke) VALUES (5, 'O''Brien', 4)"));
    }

    AdoTestDatabase db;
};

TEST_F(DataRoutines, CountsAndTestsExistence)
{
    EXPECT_EQ(CountRecords(QStringLiteral("kv.qs_wps")), 3);
    EXPECT_EQ(CountRecords(QStringLiteral("kv.qs_wps WHERE dicke = 4")), 2);
    // The third argument counts distinct values of a column: 2.5 and 4 make two, although there
    // are three rows.
    EXPECT_EQ(CountRecords(QStringLiteral("kv.qs_wps"), {}, QStringLiteral("dicke")), 2);
    EXPECT_EQ(CountRecords(QStringLiteral("kv.qs_wps WHERE wps_id = 2"), cnoExists), 1);
    EXPECT_EQ(CountRecords(QStringLiteral("kv.qs_wps WHERE wps_id = 3"), cnoExists), 0);
    // The text is a complete SELECT here, not just a table with a condition, and the option says
    // so.
    EXPECT_EQ(CountRecords(QStringLiteral("SELECT x FROM kv.qs_wps WHERE dicke > 3"), cnoTextHasFrom), 2);
}

TEST_F(DataRoutines, ValueFieldIsAppendedAsLiteralOfItsType)
{
    // A dataset in memory provides the value fields; their type decides how the value is written
    // into the statement.
    TDataSet values;
    values.AddFieldDef(QStringLiteral("nr"), ftString, 40);
    values.AddFieldDef(QStringLiteral("id"), ftInteger);
    values.CreateDataSet();
    values.Append();
    values.FieldByName(QStringLiteral("nr"))->SetAsString(QStringLiteral("O'Brien"));
    values.FieldByName(QStringLiteral("id"))->SetAsInteger(5);
    values.Post();

    TField *nr = values.FieldByName(QStringLiteral("nr"));
    TField *id = values.FieldByName(QStringLiteral("id"));
    // The condition ends with the equals sign, and the field's value is appended behind it. For
    // O'Brien this needs a quoted literal with the apostrophe doubled.
    EXPECT_EQ(CountRecords(QStringLiteral("kv.qs_wps WHERE wps_nr ="), {}, QString(), nullptr, nr), 1);
    EXPECT_EQ(CountRecords(QStringLiteral("kv.qs_wps WHERE wps_id ="), {}, QString(), nullptr, id), 1);
    QString text;
    EXPECT_TRUE(GetSQLString(QStringLiteral("SELECT wps_id FROM kv.qs_wps WHERE wps_nr = "), text, {}, nullptr, nr));
    EXPECT_EQ(text, QStringLiteral("5"));

    // A text that tries to end the literal stays one value.
    values.Edit();
    nr->SetAsString(QStringLiteral("x' OR '1'='1"));
    values.Post();
    // If the apostrophes were not doubled, the OR would be true for every row and the count would
    // be 3.
    EXPECT_EQ(CountRecords(QStringLiteral("kv.qs_wps WHERE wps_nr ="), {}, QString(), nullptr, nr), 0);

    // A null value field answers 0 without asking the database.
    values.Edit();
    nr->Clear();
    values.Post();
    // The table does not exist, so the 0 without an error shows that nothing was sent.
    EXPECT_EQ(CountRecords(QStringLiteral("no_such_table WHERE x ="), {}, QString(), nullptr, nr), 0);
    text = QStringLiteral("old");
    // A null value field counts as success here, and the old text is cleared.
    EXPECT_TRUE(GetSQLString(QStringLiteral("SELECT 1 FROM no_such_table WHERE x = "), text, {}, nullptr, nr));
    EXPECT_TRUE(text.isEmpty());
}

TEST_F(DataRoutines, ScalarsAndMaximum)
{
    int i = 0;
    EXPECT_TRUE(GetSQLInteger(QStringLiteral("SELECT max(wps_id) FROM kv.qs_wps"), i));
    EXPECT_EQ(i, 5);
    // Without a row the result is 0, which cannot be told apart from a stored 0.
    EXPECT_EQ(GetSQLIntegerDef(QStringLiteral("SELECT wps_id FROM kv.qs_wps WHERE wps_id = 99")), 0);
    QString s;
    EXPECT_TRUE(GetSQLString(QStringLiteral("SELECT wps_nr FROM kv.qs_wps WHERE wps_id = 2"), s));
    EXPECT_EQ(s, QStringLiteral("A-2"));
    EXPECT_EQ(GetSQLStringDef(QStringLiteral("SELECT wps_nr FROM kv.qs_wps WHERE wps_id = 99")), QString());

    TAbstractDBComponets *services = GetDefaultDBComponents();
    double d = 0;
    EXPECT_EQ(services->GetSQLFloat(QStringLiteral("SELECT dicke FROM kv.qs_wps WHERE wps_id = 1"), d, {}), kdbOk);
    EXPECT_DOUBLE_EQ(d, 2.5);
    TDateTime dt = 0;
    EXPECT_EQ(services->GetSQLDateTime(QStringLiteral("SELECT datum FROM kv.qs_wps WHERE wps_id = 1"), dt, {}), kdbOk);
    EXPECT_DOUBLE_EQ(dt, EncodeDate(2004, 6, 15));
    // Row 2 has no date, and a null column is answered as a failure.
    EXPECT_EQ(services->GetSQLDateTime(QStringLiteral("SELECT datum FROM kv.qs_wps WHERE wps_id = 2"), dt, {}),
              kdbFailed);

    int m = -1;
    EXPECT_TRUE(GetMaxValue(QStringLiteral("max(wps_id)"), QStringLiteral("kv.qs_wps"), m));
    EXPECT_EQ(m, 5);
    m = -1;
    // A maximum over no rows yields one row holding null. That answers false and leaves the
    // variable at -1.
    EXPECT_FALSE(GetMaxValue(QStringLiteral("max(wps_id)"), QStringLiteral("kv.qs_wps WHERE wps_id > 100"), m));
    EXPECT_EQ(m, -1);

    // The count and the maximum: 32 over no rows (value untouched), 0 with the maximum.
    int v = -7;
    EXPECT_EQ(services->GetSQLInteger(QStringLiteral("SELECT count(*), max(wps_id) FROM kv.qs_wps WHERE wps_id > 100"),
                                      v, kooCountMax),
              kdbCountZero);
    EXPECT_EQ(v, -7);
    EXPECT_EQ(services->GetSQLInteger(QStringLiteral("SELECT count(*), max(wps_id) FROM kv.qs_wps"), v, kooCountMax),
              kdbOk);
    EXPECT_EQ(v, 5);
    // With this option the value is the number of rows, 3, and not the first wps_id.
    EXPECT_EQ(services->GetSQLInteger(QStringLiteral("SELECT wps_id FROM kv.qs_wps"), v, kooRecordCount), kdbOk);
    EXPECT_EQ(v, 3);
}

TEST_F(DataRoutines, ExecutesStatementsWithTheOwnerRewritten)
{
    EXPECT_TRUE(ExecSQL(QStringLiteral("INSERT INTO kv.qs_wps (wps_id, wps_nr) VALUES (7, 'B')"), sqlInsertExec));
    // Same work as ExecSQL, but with a result code in place of true or false.
    EXPECT_EQ(ExecSQLEx(QStringLiteral("UPDATE kv.qs_wps SET wps_nr = 'C' WHERE wps_id = 7"), sqlUpdateExec), kdbOk);
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT count(*) FROM qs_wps WHERE wps_nr = 'C'")), 1);
    EXPECT_EQ(ExecSQLEx(QStringLiteral("DELETE FROM kv.qs_wps WHERE wps_id = 7"), sqlDeleteExec), kdbOk);
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT count(*) FROM qs_wps")), 3);
}

TEST_F(DataRoutines, FailuresFollowTheOpenOptions)
{
    const QString bad = QStringLiteral("SELECT * FROM no_such_table");
    // Silent: no box, failure answered.
    {
        ScriptedMessageBoxes boxes;
        EXPECT_EQ(ExecSQLEx(QStringLiteral("DELETE FROM no_such_table"), sqlDeleteExec, kooSilent), kdbFailed);
        EXPECT_FALSE(OpenStdQuery(bad, kooSilent));
        EXPECT_EQ(boxes.count(), 0);
    }
    // Raised again without a box.
    {
        ScriptedMessageBoxes boxes;
        EXPECT_THROW(OpenStdQuery(bad, kooReraise), Exception);
        EXPECT_THROW(ExecSQLEx(QStringLiteral("DELETE FROM no_such_table"), sqlDeleteExec, kooReraise), Exception);
        EXPECT_EQ(boxes.count(), 0);
    }
    // Otherwise the exception routine tells the user and the call fails.
    {
        ScriptedMessageBoxes boxes({mbOK});
        EXPECT_FALSE(OpenStdQuery(bad));
        EXPECT_EQ(boxes.count(), 1);
    }
}

TEST_F(DataRoutines, OpenQueriesAndDataSets)
{
    EXPECT_TRUE(OpenStdQuery(QStringLiteral("SELECT wps_nr FROM kv.qs_wps ORDER BY wps_id")));
    // OpenStdQuery works on one query shared through the framework, so the next call replaces what
    // this one has opened.
    TDataSet *shared = qobject_cast<TDataSet *>(db.framework()->defaultQuery());
    ASSERT_NE(shared, nullptr);
    EXPECT_EQ(shared->RecordCount(), 3);
    // An empty result is answered false, just like a failure.
    EXPECT_FALSE(OpenStdQuery(QStringLiteral("SELECT wps_nr FROM kv.qs_wps WHERE wps_id > 100")));

    QObject form;
    TDataSet *query = nullptr;
    // Over no rows the new query is freed and the pointer is null, so there is nothing for the
    // caller to delete.
    EXPECT_FALSE(OpenNewQuery(query, &form, QStringLiteral("SELECT * FROM kv.qs_wps WHERE wps_id > 100")));
    EXPECT_EQ(query, nullptr);
    ASSERT_TRUE(OpenNewQuery(query, &form, QStringLiteral("SELECT * FROM kv.qs_wps")));
    EXPECT_EQ(query->parent(), &form);
    EXPECT_EQ(query->RecordCount(), 3);

    // Open and without kooCloseBefore: left as it is.
    db.exec(QStringLiteral("INSERT INTO qs_wps (wps_id) VALUES (9)"));
    // The added row stays unseen, because an open dataset is not read again. Closing it first
    // brings the count to 4.
    EXPECT_EQ(OpenDataSet(query), kdbOk);
    EXPECT_EQ(query->RecordCount(), 3);
    EXPECT_EQ(OpenDataSet(query, kooCloseBefore), kdbOk);
    EXPECT_EQ(query->RecordCount(), 4);
    // Deleted by hand, since the form would otherwise still have it as a child when the last check
    // looks for leftovers.
    delete query;

    // CreateAndOpenQuery over no rows frees the query.
    TDataSet *q = nullptr;
    EXPECT_FALSE(GetDefaultDBComponents()->CreateAndOpenQuery(
        q, &form, QStringLiteral("SELECT * FROM kv.qs_wps WHERE 1=0"), {}, gqoNew));
    EXPECT_EQ(q, nullptr);
    EXPECT_TRUE(form.findChildren<TDataSet *>().isEmpty());
}

TEST_F(DataRoutines, OpenWithoutSelectRightFailsAndStaysClosed)
{
    // Takes away the right to select, whatever the rights were before.
    db.framework()->LimitAuthoritiesProc = [](QObject *, QObject *, TAuthorities &rights) {
        rights &= ~TAuthorities(atSelect);
    };
    TADOQuery query;
    query.SetSQLText(QStringLiteral("SELECT * FROM kv.qs_wps"));
    TDataSet *ds = &query;
    EXPECT_EQ(GetDefaultDBComponents()->OpenDataSet(ds, {}), kdbFailed);
    EXPECT_FALSE(query.Active());
    // A caller that has checked the right itself opens it.
    EXPECT_EQ(GetDefaultDBComponents()->OpenDataSet(ds, kooAuthorityPassed), kdbOk);
    EXPECT_TRUE(query.Active());
}

TEST_F(DataRoutines, RefreshKeepsThePlaceAndAlwaysEnablesControls)
{
    TDataSet *query = nullptr;
    ASSERT_TRUE(OpenNewQuery(query, nullptr, QStringLiteral("SELECT wps_id, wps_nr FROM kv.qs_wps ORDER BY wps_id")));
    // Opened without a parent, so the test has to own the query.
    std::unique_ptr<TDataSet> owned(query);
    query->Locate(QStringLiteral("wps_id"), 2);
    // The new row sorts first and moves id 2 from the second to the third place. Returning by row
    // number would land on another row.
    db.exec(QStringLiteral("INSERT INTO qs_wps (wps_id, wps_nr) VALUES (0, 'first')"));
    RefreshDataSet(query, rdsRelocateByKey);
    EXPECT_EQ(query->FieldByName(QStringLiteral("wps_id"))->AsInteger(), 2);
    EXPECT_EQ(query->RecordCount(), 4);
    EXPECT_FALSE(query->ControlsDisabled());

    // A reopen that fails leaves the controls enabled.
    static_cast<TADOQuery *>(query)->SetSQLText(QStringLiteral("SELECT * FROM no_such_table"));
    // The exception reaches the caller, but the controls must be enabled before it leaves.
    EXPECT_THROW(RefreshDataSet(query, rdsKeepBookmark), Exception);
    EXPECT_FALSE(query->ControlsDisabled());
}

TEST_F(DataRoutines, UniqueValueCountsUpBehindTheSuffix)
{
    db.exec(QStringLiteral("INSERT INTO qs_wps (wps_id, wps_nr) VALUES (10, 'P-7')"));
    db.exec(QStringLiteral("INSERT INTO qs_wps (wps_id, wps_nr) VALUES (11, 'P-7_1')"));
    // The candidate takes the place of %s, inside the quotes.
    const QString pattern = QStringLiteral("kv.qs_wps WHERE wps_nr='%s'");
    QString value = QStringLiteral("P-7");
    // P-7 and P-7_1 are taken, so counting up behind the underscore ends at P-7_2. The last
    // argument limits the length of the value.
    EXPECT_TRUE(MakeUniqueValue(pattern, value, QStringLiteral("_0"), 20));
    EXPECT_EQ(value, QStringLiteral("P-7_2"));
    value = QStringLiteral("free");
    EXPECT_TRUE(MakeUniqueValue(pattern, value, QStringLiteral("_0"), 20));
    EXPECT_EQ(value, QStringLiteral("free"));
    value = QStringLiteral("O'Brien");
    EXPECT_TRUE(MakeUniqueValue(pattern, value, QStringLiteral("_0"), 20));
    // The apostrophe is doubled for the query, but not in the value handed back.
    EXPECT_EQ(value, QStringLiteral("O'Brien_1"));

    // Every candidate taken (a short column cycles through the same few): the
    // search gives up instead of asking for ever.
    value = QStringLiteral("ab");
    // The condition holds for every candidate, so none is free. The value then keeps what the
    // caller put in.
    EXPECT_FALSE(MakeUniqueValue(QStringLiteral("kv.qs_wps WHERE '%s' <> ''"), value, QStringLiteral("_0"), 3));
    EXPECT_EQ(value, QStringLiteral("ab"));

    // A failed existence test is a failure, not a free value.
    ScriptedMessageBoxes boxes({mbOK});
    value = QStringLiteral("x");
    EXPECT_FALSE(MakeUniqueValue(QStringLiteral("no_such_table WHERE c='%s'"), value, QStringLiteral("_0"), 20));
    EXPECT_EQ(value, QStringLiteral("x"));
}

TEST_F(DataRoutines, TablesOfASelect)
{
    QStringList tables;
    EXPECT_TRUE(
        GetUsedTablesFromSQL(QStringLiteral("SELECT w.a, n.b FROM kv.qs_wps w, kv.qs_naht n WHERE w.x = n.x"), tables));
    // The aliases are dropped, and the tables keep the order of the FROM list.
    EXPECT_EQ(tables, (QStringList{QStringLiteral("kv.qs_wps"), QStringLiteral("kv.qs_naht")}));
    EXPECT_FALSE(GetUsedTablesFromSQL(QStringLiteral("SELECT 1"), tables));
    QString owner, table;
    SplitTableName(QStringLiteral("qs_wps"), owner, table);
    // A name without an owner gets "kv" as the default.
    EXPECT_EQ(owner, QStringLiteral("kv"));
    EXPECT_EQ(table, QStringLiteral("qs_wps"));
}

TEST_F(DataRoutines, RequiredFieldTellsTheUser)
{
    TDataSet values;
    values.AddFieldDef(QStringLiteral("nr"), ftString, 40);
    values.CreateDataSet();
    values.Append();
    TField *nr = values.FieldByName(QStringLiteral("nr"));
    nr->SetAsString(QString());
    {
        ScriptedMessageBoxes boxes({mbOK});
        // True means that the entry is missing and the user has been told, so a caller stops on
        // true.
        EXPECT_TRUE(CheckRequiredField(nr, QStringLiteral("WPS-Nr.")));
        EXPECT_EQ(boxes.last().text, QStringLiteral("Im Feld \"WPS-Nr.\" muß ein Eintrag gemacht werden!"));
    }
    // A single blank counts as an entry, and no box appears.
    nr->SetAsString(QStringLiteral(" "));
    ScriptedMessageBoxes none;
    EXPECT_FALSE(CheckRequiredField(nr));
}

} // namespace

namespace {

TEST_F(DataRoutines, ColumnTexts)
{
    QString text;
    SQLColumnToText(QStringLiteral("SELECT wps_nr FROM kv.qs_wps ORDER BY wps_id"), 0, QStringLiteral(", "), text);
    EXPECT_EQ(text, QStringLiteral("A-1, A-2, O'Brien"));
    // The shared query was used for reading and is closed again afterwards.
    EXPECT_FALSE(qobject_cast<TDataSet *>(db.framework()->defaultQuery())->Active());

    TDataSet *query = nullptr;
    ASSERT_TRUE(
        OpenNewQuery(query, nullptr, QStringLiteral("SELECT wps_id, wps_nr FROM kv.qs_wps ORDER BY wps_id DESC")));
    std::unique_ptr<TDataSet> owned(query);
    // The query runs in descending order, so the ascending text comes from the sort option.
    DataSetColumnToText(query, 4, QStringLiteral(";"), text, QStringLiteral("wps_nr")); // 4: sorted
    EXPECT_EQ(text, QStringLiteral("A-1;A-2;O'Brien"));
    // No column is named; the callback builds each item and leaves a row out by answering false.
    // Id 2 is dropped, and without sorting 5 comes before 1.
    DataSetColumnToText(query, 0, QStringLiteral("|"), text, QString(), [](TDataSet *ds, QString &item) {
        if (ds->FieldByName(QStringLiteral("wps_id"))->AsInteger() == 2)
            return false;
        item = QStringLiteral("#") + ds->FieldByName(QStringLiteral("wps_id"))->AsString();
        return true;
    });
    EXPECT_EQ(text, QStringLiteral("#5|#1"));
}

TEST(FloatDisplayFormats, PatternByDecimals)
{
    struct Case
    {
        int decimals;
        QString expected;
    };
    // One mark is written for each decimal, up to 17: 16 stays 16, but 20 is cut to 17. A negative
    // number uses 15.
    const Case cases[] = {
        {0, QStringLiteral("#.")},
        {2, QStringLiteral("#.##")},
        {16, QStringLiteral("#.") + QString(16, QLatin1Char('#'))},
        {20, QStringLiteral("#.") + QString(17, QLatin1Char('#'))},
        {-1, QStringLiteral("#.") + QString(15, QLatin1Char('#'))}, // the field's own precision
    };
    for (const Case &c : cases) {
        // A new dataset each round, because a format that is already set is kept: one from the
        // round before would hide the new pattern.
        TDataSet ds;
        ds.AddFieldDef(QStringLiteral("f"), ftFloat);
        ds.AddFieldDef(QStringLiteral("g"), ftFloat);
        ds.AddFieldDef(QStringLiteral("s"), ftString, 10);
        ds.CreateDataSet();
        // A field with its own format must keep it, and the text field must get none.
        ds.FieldByName(QStringLiteral("g"))->SetDisplayFormat(QStringLiteral("0.0"));
        SetFloatDisplayFormats(&ds, c.decimals);
        EXPECT_EQ(ds.FieldByName(QStringLiteral("f"))->DisplayFormat(), c.expected) << c.decimals;
        EXPECT_EQ(ds.FieldByName(QStringLiteral("g"))->DisplayFormat(), QStringLiteral("0.0"));
        EXPECT_TRUE(ds.FieldByName(QStringLiteral("s"))->DisplayFormat().isEmpty());
    }
}

} // namespace
