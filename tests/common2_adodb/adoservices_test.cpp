// The ADO database services: connecting, SQL kinds, parameters, and applying
// the changes of client datasets to the file.
#include "support/AdoTestDatabase.h"

#include "common2/adodb/mmStdADODB.h"
#include "common2/core/kvcDBFramework.h"
#include "common2/db/utlAbstractDB.h"
#include "common2/db/utlKvcDataSetInterfaces.h"
#include "common2/db/utlStdDB.h"
#include "platform/data/DBClient.h"
#include "platform/data/Provider.h"
#include "support/ScriptedMessageBoxes.h"

#include <gtest/gtest.h>

namespace {

// The members are destroyed in reverse order, provider before query before database, so neither
// outlives what it was built on. A client held by a test body goes earlier still.
class AdoServices : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Both %1 marks take the same id, so the rows are (1, 'W1'), (2, 'W2') and (3, 'W3').
        for (int id = 1; id <= 3; ++id)
            db.exec(QStringLiteral("INSERT INTO qs_wps (wps_id, wps_nr) VALUES (%1, 'W%1')").arg(id));
        services = GetDefaultDBComponents();
    }

    // A client dataset on a provider over a query of the table, as the windows have it.
    std::unique_ptr<TClientDataSet> openClient()
    {
        // Query and provider are kept in the fixture because the returned client goes on using
        // them. A second call would replace them under a client that is still alive, so a test
        // opens one client.
        query = std::make_unique<TADOQuery>();
        query->SetConnection(db.connection());
        query->SetSQLText(QStringLiteral("SELECT wps_id, wps_nr FROM qs_wps ORDER BY wps_id"));
        provider = std::make_unique<TDataSetProvider>();
        provider->SetDataSet(query.get());
        auto client = std::make_unique<TClientDataSet>();
        client->setObjectName(QStringLiteral("cdsWps"));
        client->SetProvider(provider.get());
        client->Open();
        return client;
    }
    // The default condition is true for all rows, which makes a call without an argument count the
    // whole table. The count is read from the database, not from the client's copy.
    int rows(const QString &where = QStringLiteral("1=1")) const
    {
        return db.scalar(QStringLiteral("SELECT count(*) FROM qs_wps WHERE ") + where);
    }

    AdoTestDatabase db;
    TAbstractDBComponets *services = nullptr;
    std::unique_ptr<TADOQuery> query;
    std::unique_ptr<TDataSetProvider> provider;
};

TEST(AdoConnect, FailureShowsTheDataSourceOnly)
{
    AdoTestDatabase db;
    TAbstractDBComponets *services = GetDefaultDBComponents();
    struct Case
    {
        QString connectionString;
        QString expected;
    };
    // Derived from the name of the test's own database, so the path lies beside it and no such
    // file is expected there.
    const QString missing = db.fileName() + QStringLiteral(".missing");
    // The first case expects the path between the quotes. The second has no Data Source, so the
    // quotes stay empty. Both carry a password, which must not turn up in the message.
    const Case cases[] = {
        {QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=") + missing
             + QStringLiteral(";Jet OLEDB:Database Password=geheim42"),
         QStringLiteral("Fehler bei der Erstellung der Verbindung zur Datenbank\r\n"
                        "Kontrollieren Sie die ADO-Konfiguration für '")
             + missing + QLatin1Char('\'')},
        {QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Jet OLEDB:Database Password=geheim42"),
         QStringLiteral("Fehler bei der Erstellung der Verbindung zur Datenbank\r\n"
                        "Kontrollieren Sie die ADO-Konfiguration für ''")},
    };
    for (const Case &c : cases) {
        TADOConnection connection;
        connection.SetConnectionString(c.connectionString);
        // Created afresh in each pass, so the count of 1 checked below belongs to this case alone.
        ScriptedMessageBoxes boxes({mbOK});
        EXPECT_FALSE(services->Connect(&connection, {}, floConnect));
        ASSERT_EQ(boxes.count(), 1);
        EXPECT_EQ(boxes.last().text, c.expected);
        EXPECT_EQ(boxes.last().type, mtError);
        EXPECT_FALSE(boxes.last().text.contains(QLatin1String("geheim42")));
    }
    // Silent: no box; raised again: the exception, no box.
    TADOConnection connection;
    connection.SetConnectionString(QStringLiteral("Data Source=") + missing);
    // No answers are scripted here, and the final count of 0 covers both calls that follow.
    ScriptedMessageBoxes none;
    EXPECT_FALSE(services->Connect(&connection, kooSilent, floConnect));
    EXPECT_THROW(services->Connect(&connection, kooReraise, floConnect), Exception);
    EXPECT_EQ(none.count(), 0);
}

TEST(AdoConnect, ConnectsAndInitDatabaseRefusesASecondCall)
{
    AdoTestDatabase db;
    TADOConnection connection;
    connection.SetConnectionString(ConnectionStringFor(db.fileName()));
    EXPECT_TRUE(InitDatabase(&connection));
    EXPECT_TRUE(connection.Connected());
    // The connection is still open from the first call, so the refusal is an assertion and not a
    // failed connect.
    EXPECT_THROW(InitDatabase(&connection), EAssertionFailed);
}

TEST_F(AdoServices, DeleteThenExecTransactionReachesTheFile)
{
    auto client = openClient();
    ASSERT_TRUE(client->Locate(QStringLiteral("wps_id"), 2));
    // This removes the record from the client's data and logs the change. The file keeps its three
    // rows until ExecTransaction applies the log.
    client->Delete();
    ScriptedMessageBoxes none;
    EXPECT_TRUE(ExecTransaction({client.get()}, 2));
    EXPECT_EQ(rows(), 2);
    EXPECT_EQ(rows(QStringLiteral("wps_id = 2")), 0);
    // A count of 0 shows that the applied deletion has left the change log and would not be sent a
    // second time.
    EXPECT_EQ(client->ChangeCount(), 0);
}

TEST_F(AdoServices, ChangesAwayFromTheCurrentRecordAreAppliedToo)
{
    auto client = openClient();
    client->First();
    client->Edit();
    client->FieldByName(QStringLiteral("wps_nr"))->SetAsString(QStringLiteral("changed"));
    client->Post();
    client->Last(); // the current record is unmodified
    // Guards the point of the test: looking at the current record's status alone would find
    // nothing to save, although record 1 has a logged change.
    ASSERT_EQ(client->UpdateStatus(), usUnmodified);
    EXPECT_TRUE(services->ExecTransaction({client.get()}, 2));
    EXPECT_EQ(rows(QStringLiteral("wps_nr = 'changed'")), 1);

    // Nothing pending: nothing applied, success.
    EXPECT_TRUE(services->ExecTransaction({client.get(), query.get()}, 2));
}

TEST_F(AdoServices, FailedApplyReportsFailureAndKeepsTheFileWhole)
{
    auto client = openClient();
    // Two changes, the second impossible (a key that exists): neither reaches the file.
    client->First();
    client->Edit();
    client->FieldByName(QStringLiteral("wps_nr"))->SetAsString(QStringLiteral("first"));
    client->Post();
    client->Last();
    client->Edit();
    // Row 3 takes key 1, which row 1 holds. The client accepts the post, and the clash appears
    // when the change reaches the table's unique key.
    client->FieldByName(QStringLiteral("wps_id"))->SetAsInteger(1);
    client->Post();

    bool ownHandlerCalled = false;
    // The handler just notes that it ran and leaves the action as it was given. It shows that the
    // service's own error handling still passes the event on to the dataset's handler.
    client->OnReconcileError = [&](TClientDataSet *, EReconcileError &, TUpdateKind, TReconcileAction &) {
        ownHandlerCalled = true;
    };
    ScriptedMessageBoxes boxes({mbOK});
    EXPECT_FALSE(services->ExecTransaction({client.get()}, 2));
    ASSERT_EQ(boxes.count(), 1);
    // The box gives the engine's reason under the heading.
    EXPECT_TRUE(boxes.last().text.startsWith(QStringLiteral("Das Sichern der Änderungen schlug fehl!\r\n")))
        << boxes.last().text.toStdString();
    EXPECT_TRUE(boxes.last().text.contains(QStringLiteral("UNIQUE"))) << boxes.last().text.toStdString();
    EXPECT_TRUE(ownHandlerCalled);
    EXPECT_TRUE(bool(client->OnReconcileError)); // the dataset's own handler is back
    // The first change was valid by itself, so its absence from the file shows that both changes
    // stand or fall together.
    EXPECT_EQ(rows(QStringLiteral("wps_nr = 'first'")), 0);
    EXPECT_EQ(rows(), 3);
    // The record being posted is being edited again with what was typed; the
    // other change, not stored either, is undone.
    EXPECT_TRUE(client->Active());
    EXPECT_EQ(client->ChangeCount(), 0);
    EXPECT_EQ(client->State(), dsEdit);
    // The value is the rejected key 1 as typed, not the stored 3, so the user can correct the
    // entry instead of typing it again.
    EXPECT_EQ(client->FieldByName(QStringLiteral("wps_id"))->AsInteger(), 1);
    // Leaves the edit state and drops the rejected key before moving, since moving away from an
    // edited record would post it once more.
    client->Cancel();
    client->First();
    EXPECT_NE(client->FieldByName(QStringLiteral("wps_nr"))->AsString(), QStringLiteral("first"));

    // Swallowed with option 8: no box, True; raised again with 16.
    client->First();
    client->Edit();
    // Key 2 belongs to the second row, so this change fails in the same way as the earlier one.
    client->FieldByName(QStringLiteral("wps_id"))->SetAsInteger(2);
    client->Post();
    ScriptedMessageBoxes none;
    // True here does not mean stored. The next call can throw only because the failed change is
    // still there to be applied again.
    EXPECT_TRUE(services->ExecTransaction({client.get()}, ketSwallow));
    EXPECT_THROW(services->ExecTransaction({client.get()}, ketReraise), Exception);
    EXPECT_EQ(none.count(), 0);
}

TEST_F(AdoServices, SqlKindsOnQueries)
{
    TADOQuery q;
    // The text is passed as a variable because SetSQLEx writes the adapted statement back into it.
    // The table prefix kv. is gone afterwards, and the variable equals what the query holds.
    QString sql = QStringLiteral("SELECT * FROM kv.qs_wps WHERE wps_id = :id");
    EXPECT_TRUE(services->SetSQLEx(&q, sqlSelect, sql, {}));
    EXPECT_EQ(sql, q.SQLText());
    EXPECT_FALSE(sql.contains(QLatin1String("kv.")));
    ASSERT_EQ(q.Parameters().Count(), 1);
    // The test never states a type for :id, so integer has to come from the service while it sets
    // the text.
    EXPECT_EQ(q.Parameters().Items(0)->DataType(), ftInteger);
    EXPECT_EQ(q.Parameters().Items(0)->ParamType(), ptInput);

    // The same text again neither closes nor reassigns.
    EXPECT_TRUE(services->SetParam(&q, QStringLiteral("id"), 2, ftUnknown));
    TDataSet *ds = &q;
    ASSERT_EQ(services->OpenDataSet(ds, {}), kdbOk);
    // Written with the prefix again, so it differs from the text the query holds. It counts as the
    // same only if the comparison is made after the prefix has been removed.
    QString same = QStringLiteral("SELECT * FROM kv.qs_wps WHERE wps_id = :id");
    EXPECT_TRUE(services->SetSQLEx(&q, sqlSelect, same, {}));
    EXPECT_TRUE(q.Active());
    // Still the row for id 2, so the parameter value and the open result both survived the
    // repeated call.
    EXPECT_EQ(q.FieldByName(QStringLiteral("wps_nr"))->AsString(), QStringLiteral("W2"));

    // Statement lists of an update object: nothing happens on a query.
    QString list = QStringLiteral("UPDATE kv.qs_wps SET wps_nr = 'x'");
    // The result is True although nothing was set, so a caller can pass all statement kinds to a
    // plain query without handling an error.
    EXPECT_TRUE(services->SetSQLEx(&q, sqlUpdate, list, {}));
    EXPECT_TRUE(q.Active());

    QString text;
    // Asking a query for an update statement is refused, unlike setting one, which is accepted and
    // ignored.
    EXPECT_FALSE(services->GetSQL(&q, sqlUpdate, text));
    EXPECT_TRUE(services->GetSQL(&q, sqlSelect, text));
    EXPECT_EQ(text, q.SQLText());
    EXPECT_FALSE(services->SetParam(&q, QStringLiteral("no_such_param"), 1, ftInteger));

    TADOQuery empty;
    TADOTable table;
    TDataSet other;
    EXPECT_EQ(services->GetSQLEmptyFlags(&q), 0);
    EXPECT_EQ(services->GetSQLEmptyFlags(&empty), 1);
    EXPECT_EQ(services->GetSQLEmptyFlags(&table), 3);
    EXPECT_EQ(services->GetSQLEmptyFlags(&other), 4);
    EXPECT_TRUE(services->IsDataSetKind(&q, kdkQuery));
    EXPECT_FALSE(services->IsDataSetKind(&q, kdkTable));
    // Kinds are bits that can be combined, so one call can ask whether a dataset is a query or a
    // table.
    EXPECT_TRUE(services->IsDataSetKind(&table, kdkQuery | kdkTable));
}

// Stands in for the framework's client dataset with an update object.
class StatementsClient : public TClientDataSet, public IKvcUpdateObjectStatements
{
public:
    bool HasUpdateObject() const override { return hasObject; }
    // The kind serves directly as index, so the three slots rely on update kinds numbered 0 to 2.
    void SetUpdateStatements(TUpdateKind kind, const QString &text) override { statements[kind] = text; }
    // Starts as false so that the test can first see the statement refused, then switch it on for
    // the same object.
    bool hasObject = false;
    QString statements[3];
};

TEST_F(AdoServices, StatementListsGoToTheUpdateObject)
{
    StatementsClient client;
    QString sql = QStringLiteral("UPDATE kv.qs_wps SET wps_nr = :wps_nr WHERE wps_id = :OLD_wps_id");
    EXPECT_FALSE(services->SetSQLEx(&client, sqlUpdate, sql, {}));

    client.hasObject = true;
    // Two statements in one text, separated by an exclamation mark and a line break. The prefix
    // must go from both while the separator stays, or the list could no longer be split.
    QString list = QStringLiteral("DELETE FROM kv.qs_wps WHERE wps_id = :OLD_wps_id!\r\n"
                                  "DELETE FROM kv.qs_naht WHERE wps_id = :OLD_wps_id");
    EXPECT_TRUE(services->SetSQLEx(&client, sqlDelete, list, {}));
    EXPECT_EQ(client.statements[ukDelete], list);
    EXPECT_FALSE(list.contains(QLatin1String("kv.")));
    EXPECT_TRUE(list.contains(QLatin1String("!\r\n")));

    // With kooRawExec the text is handed over untouched, so kv. is still in the stored statement.
    QString raw = QStringLiteral("INSERT INTO kv.qs_wps (wps_id) VALUES (:wps_id)");
    EXPECT_TRUE(services->SetSQLEx(&client, sqlInsert, raw, kooRawExec));
    EXPECT_EQ(client.statements[ukInsert], QStringLiteral("INSERT INTO kv.qs_wps (wps_id) VALUES (:wps_id)"));
}

TEST_F(AdoServices, ParametersFromFieldsAndOldValues)
{
    auto client = openClient();
    client->First();
    client->Edit();
    client->FieldByName(QStringLiteral("wps_nr"))->SetAsString(QStringLiteral("new"));
    // Posted but not applied, so the record has two values for wps_nr: the current 'new' and the
    // original 'W1'.
    client->Post();

    TADOQuery q;
    q.SetSQLText(QStringLiteral("UPDATE qs_wps SET wps_nr = :wps_nr WHERE wps_nr = :OLD_wps_nr AND wps_id = :other"));
    // No field is called other, so this value must still be 77 after the assignment instead of
    // being cleared.
    q.Parameters().ParamByName(QStringLiteral("other"))->SetValue(77);
    EXPECT_TRUE(services->AssignParamsFromFields(&q, client.get()));
    EXPECT_EQ(q.Parameters().ParamByName(QStringLiteral("wps_nr"))->Value().toString(), QStringLiteral("new"));
    // The OLD_ prefix selects the original value of the field named after it. That lets a WHERE
    // clause find the row as it is still stored.
    EXPECT_EQ(q.Parameters().ParamByName(QStringLiteral("OLD_wps_nr"))->Value().toString(), QStringLiteral("W1"));
    EXPECT_EQ(q.Parameters().ParamByName(QStringLiteral("other"))->Value().toInt(), 77);
}

TEST_F(AdoServices, DescriptionsAndCloning)
{
    TADOQuery q;
    q.setObjectName(QStringLiteral("qryWps"));
    q.SetSQLText(QStringLiteral("SELECT * FROM qs_wps"));
    QString text;
    services->DescribeDataSet(&q, text);
    EXPECT_EQ(text, QStringLiteral("SELECT * FROM qs_wps"));
    TDataSet plain;
    plain.setObjectName(QStringLiteral("mem"));
    // The variable still holds the query's SQL, so the check below also shows that the description
    // replaces the text and does not append to it. A dataset without SQL is described by class and
    // object name.
    services->DescribeDataSet(&plain, text);
    EXPECT_EQ(text, QStringLiteral("(TDataSet)mem"));

    // The clone becomes a child of this object and is deleted with it, so the test must not delete
    // it as well.
    QObject owner;
    TDataSet *clone = nullptr;
    ASSERT_TRUE(services->CloneQuery(&q, &owner, QStringLiteral("_2"), clone));
    auto *cloned = qobject_cast<TADOQuery *>(clone);
    // Stops the test here if the clone is of another class, because the lines below dereference
    // the pointer.
    ASSERT_NE(cloned, nullptr);
    // The suffix is appended to the source's name: qryWps and _2 give qryWps_2.
    EXPECT_EQ(cloned->objectName(), QStringLiteral("qryWps_2"));
    EXPECT_EQ(cloned->SQLText(), q.SQLText());
    EXPECT_EQ(cloned->parent(), &owner);
}

} // namespace
