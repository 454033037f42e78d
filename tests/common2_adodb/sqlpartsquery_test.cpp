// The framework's query and client dataset with SQL parts, on a real database
// file: parts changed one at a time, the rebuilt text, operation states, the
// log of parameters, and a master/detail pair.
#include "support/AdoTestDatabase.h"

#include "common2/adodb/mmADOQuery.h"
#include "common2/core/kvcCommonComp.h"
#include "common2/core/kvcDBFramework.h"
#include "common2/core/kvcFramework.h"
#include "common2/db/kvcClientDataSet.h"
#include "common2/db/utlAbstractDB.h"
#include "common2/db/utlMultiDB.h"
#include "platform/data/Provider.h"

#include <gtest/gtest.h>

namespace {

// The text as the vendor rewrite hands it on.
QString rewritten(QString text)
{
    ConvertSelectFrom(text);
    return text;
}

class SQLPartsQuery : public ::testing::Test
{
protected:
    void SetUp() override
    {
        db.exec(QStringLiteral("INSERT INTO qs_wps (wps_id, wps_nr, dicke) VALUES (1, 'A-1', 2.5)"));
        db.exec(QStringLiteral("INSERT INTO qs_wps (wps_id, wps_nr, dicke) VALUES (2, 'A-2', 4)"));
        db.exec(QStringLiteral("INSERT INTO qs_wps (wps_id, wps_nr, dicke) VALUES (3, 'A-3', 4)"));
        query.setObjectName(QStringLiteral("qryWps"));
        query.SetConnection(db.connection());
    }

    AdoTestDatabase db;
    TmmADOQuery query;
};

TEST_F(SQLPartsQuery, PartsChangeOneAtATimeAndRebuildTheText)
{
    query.SetSQLText(QStringLiteral("SELECT wps_id, wps_nr FROM kv.qs_wps WHERE dicke > 1 ORDER BY wps_nr DESC"));
    EXPECT_EQ(query.GetSelectList(), QStringLiteral("SELECT wps_id, wps_nr"));
    EXPECT_EQ(query.GetFrom(), QStringLiteral("kv.qs_wps"));
    EXPECT_EQ(query.GetWhere(), QStringLiteral("dicke > 1"));
    EXPECT_EQ(query.GetOrderBy(), QStringLiteral("wps_nr"));
    EXPECT_TRUE(query.GetDescending());
    EXPECT_EQ(query.GetOrderByClause(), QStringLiteral("wps_nr DESC"));

    query.SetWhere2(QStringLiteral("WHERE dicke = 4"));
    EXPECT_EQ(query.GetWhere2(), QStringLiteral("dicke = 4"));
    // The rebuilt text has passed the vendor rewrite: MS Jet takes no owner.
    EXPECT_EQ(query.SQLText(), rewritten(QStringLiteral("SELECT wps_id, wps_nr FROM kv.qs_wps\r\nWHERE (dicke > 1)\r\n"
                                                        "AND (dicke = 4)\r\nORDER BY wps_nr DESC")));
    query.Open();
    EXPECT_EQ(query.RecordCount(), 2);
    EXPECT_EQ(query.FieldByName(QStringLiteral("wps_nr"))->AsString(), QStringLiteral("A-3"));

    // The same value again leaves the open query alone.
    query.SetWhere2(QStringLiteral("dicke = 4"));
    EXPECT_TRUE(query.Active());
    query.SetDescending(true);
    EXPECT_TRUE(query.Active());

    // A change closes it; the caller opens it again.
    query.SetDescending(false);
    EXPECT_FALSE(query.Active());
    query.SetWhere1(QStringLiteral("wps_id < 3"));
    query.SetGroupBy(QStringLiteral("wps_id, wps_nr"));
    EXPECT_EQ(query.SQLText(), rewritten(QStringLiteral("SELECT wps_id, wps_nr FROM kv.qs_wps\r\nWHERE (dicke > 1)\r\n"
                                                        "AND (wps_id < 3)\r\nAND (dicke = 4)\r\n"
                                                        "GROUP BY wps_id, wps_nr\r\nORDER BY wps_nr")));
    query.Open();
    EXPECT_EQ(query.RecordCount(), 1);

    query.SetWhere(QString());
    query.SetWhere1(QString());
    query.SetWhere2(QString());
    query.SetGroupBy(QString());
    query.SetOrderBy(QString());
    EXPECT_EQ(query.SQLText(), rewritten(QStringLiteral("SELECT wps_id, wps_nr FROM kv.qs_wps")));
    EXPECT_EQ(query.GetOrderByClause(), QString());
}

// Every getter splits the text first, whichever is asked first.
TEST_F(SQLPartsQuery, EveryGetterReadsTheTextBeforeAnyOther)
{
    query.SetSQLText(QStringLiteral("SELECT dicke, COUNT(*) FROM kv.qs_wps GROUP BY dicke ORDER BY dicke DESC"));
    EXPECT_EQ(query.GetGroupBy(), QStringLiteral("dicke"));

    TmmADOQuery other;
    other.SetConnection(db.connection());
    other.SetSQLText(query.SQLText());
    EXPECT_EQ(other.GetOrderByClause(), QStringLiteral("dicke DESC"));
}

TEST_F(SQLPartsQuery, ThePartsAreTakenFromTheTextOnce)
{
    query.SetSQLText(QStringLiteral("SELECT * FROM kv.qs_wps"));
    query.Open();
    EXPECT_EQ(query.GetFrom(), QStringLiteral("kv.qs_wps"));
    query.Close();
    // A text assigned from outside is not split again.
    query.SetSQLText(QStringLiteral("SELECT wps_id FROM kv.qs_wps WHERE wps_id = 2"));
    EXPECT_EQ(query.GetWhere(), QString());
}

TEST_F(SQLPartsQuery, OperationStatesDuringTheHandlers)
{
    query.SetSQLText(QStringLiteral("SELECT wps_id, wps_nr FROM kv.qs_wps ORDER BY wps_id"));
    std::vector<quint32> seen;
    auto record = [&](TDataSet *) { seen.push_back(query.GetOperationState()); };
    query.BeforePost = record;
    query.AfterPost = record;
    query.BeforeDelete = record;
    query.AfterDelete = record;
    query.BeforeCancel = record;
    query.AfterCancel = record;
    query.Open();
    query.Edit();
    query.FieldByName(QStringLiteral("wps_nr"))->SetAsString(QStringLiteral("B-1"));
    query.Post();
    query.Append();
    query.FieldByName(QStringLiteral("wps_id"))->SetAsInteger(9);
    query.Post();
    query.Edit();
    query.Cancel();
    query.Append();
    query.Cancel();
    query.Delete();
    const std::vector<quint32> expected = {0x410000, 0x440000, 0x480000, 0x600000, 0x8200,
                                           0x8800,   0x9000,   0xC000,   0x120,    0x180};
    EXPECT_EQ(seen, expected);
    EXPECT_EQ(query.GetOperationState(), 0u);
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT count(*) FROM qs_wps WHERE wps_nr = 'B-1'")), 1);

    // A handler that fails leaves the word at 0.
    query.BeforePost = [](TDataSet *) { throw EDatabaseError(QStringLiteral("refused")); };
    query.Edit();
    EXPECT_THROW(query.Post(), EDatabaseError);
    EXPECT_EQ(query.GetOperationState(), 0u);
    query.Cancel();
}

TEST_F(SQLPartsQuery, AfterScrollOnceMoreWhenEmpty)
{
    query.SetSQLText(QStringLiteral("SELECT * FROM kv.qs_wps WHERE wps_id = 99"));
    int scrolls = 0;
    query.AfterScroll = [&](TDataSet *) { ++scrolls; };
    query.Open();
    const int plain = scrolls;
    query.Close();
    query.SetkvcOptions(kgoDoAfterScrollIfEmpty);
    scrolls = 0;
    query.Open();
    EXPECT_EQ(scrolls, plain + 1);
}

TEST_F(SQLPartsQuery, DescriptionAndParameterLog)
{
    query.SetSQLText(QStringLiteral("SELECT * FROM kv.qs_wps WHERE wps_id = :id AND wps_nr = :nr"));
    query.Parameters().ParamByName(QStringLiteral("id"))->SetAsInteger(2);
    QString text;
    query.GetDescription(text);
    EXPECT_EQ(text, QStringLiteral("SELECT * FROM kv.qs_wps WHERE wps_id = :id AND wps_nr = :nr\r\n"
                                   "   Parameters[0]= :id=2\r\n   Parameters[1]= :nr=UNASSIGNED"));

    QString logged;
    FrameworkGlobals.WriteLogProc = [&](const QString &entry, TDebugOptions, int context) {
        EXPECT_EQ(context, lcDatasetOpen);
        logged = entry;
        return true;
    };
    TkvcFramework framework;
    framework.SetDebugOptions(doStrongDebug);
    query.Parameters().ParamByName(QStringLiteral("nr"))->SetAsString(QStringLiteral("A-2"));
    query.Open();
    EXPECT_EQ(query.RecordCount(), 1);
    FrameworkGlobals.WriteLogProc = nullptr;
    EXPECT_TRUE(logged.startsWith(QStringLiteral("Openning.. SELECT")));
    EXPECT_TRUE(logged.endsWith(QStringLiteral("\r\n    id=2\r\n    nr=\"A-2\"")));
}

TEST_F(SQLPartsQuery, ParameterValuesOfUsersAndRightsStatementsAreNeverLogged)
{
    db.exec(QStringLiteral(
        "CREATE TABLE qs_userpr (username TEXT(50) COLLATE JETTEXT, pw_hash TEXT(100) COLLATE JETTEXT)"));
    db.exec(QStringLiteral("INSERT INTO qs_userpr VALUES ('anna', 'h4sh')"));
    db.framework()->SetUserPermTableName(QStringLiteral("kv.qs_userpr"));
    QStringList logged;
    FrameworkGlobals.WriteLogProc = [&](const QString &entry, TDebugOptions, int) {
        logged << entry;
        return true;
    };
    TkvcFramework framework;
    framework.SetDebugOptions(doStrongDebug);
    struct
    {
        const char *sql;
        bool hidden;
    } cases[] = {
        {"SELECT username FROM kv.qs_userpr WHERE username = :u AND pw_hash = :h", true},
        {"SELECT u.username FROM [qs_userpr] u WHERE u.username = :u AND :h <> ''", true},
        {"SELECT wps_nr FROM kv.qs_wps WHERE wps_nr = :u OR wps_nr = :h", false},
    };
    for (const auto &c : cases) {
        logged.clear();
        query.Close();
        query.SetSQLText(QString::fromUtf8(c.sql));
        query.Parameters().ParamByName(QStringLiteral("u"))->SetAsString(QStringLiteral("anna"));
        query.Parameters().ParamByName(QStringLiteral("h"))->SetAsString(QStringLiteral("geheim"));
        QString description;
        query.GetDescription(description);
        query.Open();
        const QString all = description + logged.join(QLatin1Char('\n'));
        EXPECT_EQ(all.contains(QStringLiteral("geheim")), !c.hidden) << c.sql << "\n" << all.toStdString();
        EXPECT_EQ(all.contains(QStringLiteral("anna")), !c.hidden) << c.sql;
        if (c.hidden) {
            EXPECT_TRUE(description.contains(QStringLiteral(":u=***"))) << description.toStdString();
        }
    }
    FrameworkGlobals.WriteLogProc = nullptr;
}

TEST_F(SQLPartsQuery, DetailQueryTakesItsParametersFromTheMaster)
{
    query.SetSQLText(QStringLiteral("SELECT wps_id, wps_nr FROM kv.qs_wps ORDER BY wps_id"));
    TDataSource source;
    source.SetDataSet(&query);
    TmmADOQuery detail;
    detail.SetConnection(db.connection());
    detail.SetSQLText(QStringLiteral("SELECT dicke FROM kv.qs_wps WHERE wps_id = :wps_id"));
    detail.SetDataSource(&source);
    query.Open();
    detail.Open();
    EXPECT_EQ(detail.Parameters().ParamByName(QStringLiteral("wps_id"))->DataType(), ftInteger);
    EXPECT_EQ(detail.FieldByName(QStringLiteral("dicke"))->AsFloat(), 2.5);
    query.Next();
    EXPECT_EQ(detail.FieldByName(QStringLiteral("dicke"))->AsFloat(), 4.0);
}

// --- the client dataset --------------------------------------------------------------------------

class ClientDataSetParts : public SQLPartsQuery
{
protected:
    void SetUp() override
    {
        SQLPartsQuery::SetUp();
        db.exec(QStringLiteral("CREATE TABLE qs_naht (naht_id INTEGER PRIMARY KEY, wps_id INTEGER, naht_nr TEXT(20))"));
        db.exec(QStringLiteral("INSERT INTO qs_naht (naht_id, wps_id, naht_nr) VALUES (1, 1, 'N-1')"));
        db.exec(QStringLiteral("INSERT INTO qs_naht (naht_id, wps_id, naht_nr) VALUES (2, 2, 'N-2')"));
        db.exec(QStringLiteral("INSERT INTO qs_naht (naht_id, wps_id, naht_nr) VALUES (3, 2, 'N-3')"));
        query.SetSQLText(QStringLiteral("SELECT wps_id, wps_nr FROM kv.qs_wps ORDER BY wps_id"));
        provider.SetDataSet(&query);
        master.setObjectName(QStringLiteral("cdsWps"));
        master.SetProvider(&provider);
        master.SetCommandText(query.SQLText());
        masterSource.setObjectName(QStringLiteral("dsWps"));
        masterSource.SetDataSet(&master);

        seamQuery.SetConnection(db.connection());
        seamQuery.SetSQLText(QStringLiteral("SELECT naht_id, wps_id, naht_nr FROM kv.qs_naht WHERE wps_id = :wps_id"));
        seamProvider.SetDataSet(&seamQuery);
        detail.SetProvider(&seamProvider);
        detail.SetCommandText(seamQuery.SQLText());
    }

    TDataSetProvider provider;
    TkvcClientDataSet master;
    TDataSource masterSource;
    TmmADOQuery seamQuery;
    TDataSetProvider seamProvider;
    TkvcClientDataSet detail;
};

TEST_F(ClientDataSetParts, RewritesItsOwnTextToSortAndFilter)
{
    master.Open();
    EXPECT_EQ(master.GetFrom(), QStringLiteral("kv.qs_wps"));
    master.SetWhere2(QStringLiteral("dicke = 4"));
    master.SetDescending(true);
    EXPECT_FALSE(master.Active());
    EXPECT_EQ(
        master.CommandText(),
        rewritten(QStringLiteral("SELECT wps_id, wps_nr FROM kv.qs_wps\r\nWHERE (dicke = 4)\r\nORDER BY wps_id DESC")));
    master.Open();
    EXPECT_EQ(master.RecordCount(), 2);
    EXPECT_EQ(master.FieldByName(QStringLiteral("wps_id"))->AsInteger(), 3);
    QString text;
    master.GetDescription(text);
    EXPECT_EQ(text, master.CommandText());
}

TEST_F(ClientDataSetParts, WithoutProviderOrDataTheOpenEndsSilently)
{
    TkvcClientDataSet lonely;
    EXPECT_THROW(lonely.Open(), EAbort);
    EXPECT_FALSE(lonely.Active());
}

TEST_F(ClientDataSetParts, TableProviderTypeDoesNotSplitOnOpen)
{
    master.SetkvcProviderType(ptTable);
    master.Open();
    EXPECT_FALSE(master.SQLPartsParsed());
    EXPECT_EQ(master.GetFrom(), QStringLiteral("kv.qs_wps"));
    EXPECT_TRUE(master.SQLPartsParsed());
}

TEST_F(ClientDataSetParts, DetailFollowsTheMaster)
{
    for (bool reopen : {false, true}) {
        SCOPED_TRACE(reopen ? "refresh on master scroll" : "platform handling");
        detail.Close();
        master.Close();
        detail.SetkvcCDSOptions(reopen ? TkvcCDSOptions(kcoRefreshOnMasterScroll) : TkvcCDSOptions());
        detail.SetMasterSource(&masterSource);
        detail.SetMasterFields(QStringLiteral("wps_id"));
        int opens = 0;
        detail.AfterOpen = [&](TDataSet *) { ++opens; };
        master.Open();
        detail.Open();
        EXPECT_EQ(detail.RecordCount(), 1);
        master.Next();
        EXPECT_EQ(detail.RecordCount(), 2);
        EXPECT_EQ(detail.FieldByName(QStringLiteral("naht_nr"))->AsString(), QStringLiteral("N-2"));
        master.Next();
        EXPECT_EQ(detail.RecordCount(), 0);
        EXPECT_GE(opens, 3);
        // The master closing does not empty the detail.
        master.Close();
        EXPECT_TRUE(detail.Active());
        detail.AfterOpen = nullptr;
    }
}

TEST_F(ClientDataSetParts, ReopeningForTheMasterKeepsPendingChanges)
{
    detail.SetkvcCDSOptions(kcoRefreshOnMasterScroll);
    detail.SetMasterSource(&masterSource);
    detail.SetMasterFields(QStringLiteral("wps_id"));
    master.Open();
    detail.Open();
    detail.Edit();
    detail.FieldByName(QStringLiteral("naht_nr"))->SetAsString(QStringLiteral("N-1 edited"));
    master.Next();
    // The edit was posted and stays pending instead of being read away.
    EXPECT_EQ(detail.State(), dsBrowse);
    EXPECT_EQ(detail.ChangeCount(), 1);
    detail.CancelUpdates();
    master.Prior();
    master.Next();
    EXPECT_EQ(detail.RecordCount(), 2);
}

TEST_F(ClientDataSetParts, MasterLinkDropsMaskedEvents)
{
    detail.SetMasterSource(&masterSource);
    detail.SetMasterFields(QStringLiteral("wps_id"));
    master.Open();
    detail.Open();
    EXPECT_EQ(detail.GetDataEventMask(), 0);
    detail.SetDataEventMask(quint16((1u << deDataSetScroll) | (1u << deDataSetChange) | (1u << deRecordChange)));
    EXPECT_NE(detail.GetDataEventMask(), 0);
    master.Next();
    // The detail did not follow: the scroll never reached it.
    EXPECT_EQ(detail.RecordCount(), 1);
    detail.SetDataEventMask(0);
    master.Next();
    master.Prior();
    EXPECT_EQ(detail.RecordCount(), 2);
}

TEST_F(ClientDataSetParts, PostAppliesWhileTheStateWordReadsAfterInsert)
{
    detail.SetkvcOptions(kgoExecTransaction);
    quint32 during = 0;
    seamProvider.BeforeUpdateRecord = [&](TDataSetProvider *, TDataSet *, const TDelta &, const TDeltaRecord &,
                                          bool &) { during = detail.GetOperationState(); };
    detail.Params().ParamByName(QStringLiteral("wps_id"))->SetAsInteger(1);
    detail.Open();
    detail.Append();
    detail.FieldByName(QStringLiteral("naht_id"))->SetAsInteger(4);
    detail.FieldByName(QStringLiteral("wps_id"))->SetAsInteger(1);
    detail.Post();
    EXPECT_EQ(during, kvcstate::AfterPostInsert);
    EXPECT_TRUE(during & kvcstate::AfterInsertBit);
    EXPECT_EQ(detail.GetOperationState(), 0u);
    EXPECT_EQ(detail.ChangeCount(), 0);
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT count(*) FROM qs_naht WHERE naht_id = 4")), 1);
}

} // namespace
