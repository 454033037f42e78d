// The services interface itself: the answers of the base class and the
// registry that makes the one services object.
#include "common2/db/utlAbstractDB.h"

#include <gtest/gtest.h>

namespace {

// The least an implementation must supply; everything else is the base's.
class MinimalServices : public TAbstractDBComponets
{
public:
    bool IsDataSetKind(TDataSet *, quint8) override { return false; }
    int GetSQLEmptyFlags(TDataSet *) override { return 4; }
    // The dataset becomes a child of the owner, which lets a test look among the owner's children
    // to see whether it was freed.
    TDataSet *CreateQuery(QObject *owner, TGetQueryOptions) override { return new TDataSet(owner); }
    TDataSet *CreateTable(const QString &, QObject *owner) override { return new TDataSet(owner); }
    std::unique_ptr<QIODevice> CreateBlobStream(TField *, TBlobStreamMode) override { return nullptr; }
    // Accepts any text without keeping it, so opening a query here does not depend on its SQL.
    bool SetSQLEx(TDataSet *, TSQLStringType, QString &, TkvcOpenOptions) override { return true; }
    bool GetSQL(TDataSet *, TSQLStringType, QString &) override { return false; }
    bool SetParam(TDataSet *, const QString &, const QVariant &, TFieldType) override { return false; }
    bool CloneQuery(TDataSet *, QObject *, const QString &, TDataSet *&) override { return false; }
    bool SetMasterSource(TDataSet *, TDataSource *) override { return false; }
    bool GetMasterSource(TDataSet *, TDataSource *&) override { return false; }
    // Opens the in-memory dataset as it stands (no rows unless a test adds some).
    TkvcDBResult OpenDataSet(TDataSet *&dataSet, TkvcOpenOptions) override
    {
        dataSet->CreateDataSet();
        return kdbOk;
    }
    TkvcDBResult ExecQuery(TDataSet *, TkvcOpenOptions) override { return kdbOk; }
    bool GetUsedTables(TDataSet *, QStringList &) override { return false; }
    // Counts the rows held in memory, so a dataset just opened by OpenDataSet reports 0.
    int GetRecordCount(TDataSet *dataSet) override { return dataSet->RecordCount(); }
};

TEST(AbstractDBComponents, BaseAnswersNotSupportedAndDefaults)
{
    MinimalServices services;
    QString text;
    int i = 0;
    double d = 0;
    TDateTime dt = 0;
    // The reading and executing calls answer with a code of their own instead of raising an error,
    // so a caller can tell an unsupported service from a failed one.
    EXPECT_EQ(services.ExecSQLText(QStringLiteral("DELETE FROM t"), sqlDeleteExec, {}), kdbNotSupported);
    EXPECT_EQ(services.GetSQLString(QStringLiteral("SELECT 1"), text, {}), kdbNotSupported);
    EXPECT_EQ(services.GetSQLInteger(QStringLiteral("SELECT 1"), i, {}), kdbNotSupported);
    EXPECT_EQ(services.GetSQLFloat(QStringLiteral("SELECT 1"), d, {}), kdbNotSupported);
    EXPECT_EQ(services.GetSQLDateTime(QStringLiteral("SELECT 1"), dt, {}), kdbNotSupported);
    EXPECT_EQ(services.GetPrimaryKey(QStringLiteral("t"), i), kdbNotSupported);
    QObject connection;
    // A plain QObject will do as the connection, since the base refuses to connect.
    EXPECT_FALSE(services.Connect(&connection, {}, floConnect));
    EXPECT_FALSE(services.AssignParamsFromFields(nullptr, nullptr));
    // Unlike its neighbours, this one reports success when called with an empty first argument.
    EXPECT_TRUE(services.ExecTransaction({}, 2));
    EXPECT_EQ(services.PrepareLookupTable(nullptr), 0);
}

TEST(AbstractDBComponents, DescriptionIsClassInBracketsThenName)
{
    MinimalServices services;
    TDataSet dataSet;
    // The object name is what appears after the brackets; without it the two datasets of one class
    // could not be told apart.
    dataSet.setObjectName(QStringLiteral("qryWps"));
    QString text;
    services.DescribeDataSet(&dataSet, text);
    EXPECT_EQ(text, QStringLiteral("(TDataSet)qryWps"));
}

TEST(AbstractDBComponents, CreateAndOpenQueryWithoutRowsFreesTheQuery)
{
    MinimalServices services;
    QObject owner;
    TDataSet *query = reinterpret_cast<TDataSet *>(&owner); // must be overwritten
    // Setting the SQL and opening both succeed in MinimalServices, so the false result comes from
    // the dataset having no rows.
    EXPECT_FALSE(services.CreateAndOpenQuery(query, &owner, QStringLiteral("SELECT * FROM t"), {}, {}));
    EXPECT_EQ(query, nullptr);
    // The query must be gone at once: the owner is still alive, and no event loop runs that could
    // carry out a deferred deletion.
    EXPECT_TRUE(owner.findChildren<TDataSet *>().isEmpty());
}

// Must run before any test of this program registers a class.
TEST(AbstractDBComponents, WithoutRegisteredClassIsAProgrammingFault)
{
    // A registration lasts for the rest of the process, so with another test order this case could
    // no longer be produced.
    if (HasDBComponentsClass())
        GTEST_SKIP() << "a class is registered already";
    try {
        GetDBComponents(nullptr);
        ADD_FAILURE() << "no fault";
    } catch (const EAssertionFailed &e) {
        EXPECT_TRUE(e.Message().contains(QLatin1String("Implementation module utlStd*DB is not in project")));
    }
}

TEST(AbstractDBComponents, GetDBComponentsCachesOneObject)
{
    // The class stays registered after this test, which is why the fault test has to come earlier.
    SetDBComponentsClass([] { return std::make_unique<MinimalServices>(); });
    ASSERT_TRUE(HasDBComponentsClass());
    QObject a, b;
    TAbstractDBComponets *first = GetDBComponents(&a);
    // The connection passed in does not select the object: a and b get the same one, and so does
    // the call without a connection.
    EXPECT_EQ(GetDBComponents(&b), first);
    EXPECT_EQ(GetDefaultDBComponents(), first);

    // The replaceable function, when assigned, answers instead.
    MinimalServices other;
    // The function refers to a local object, so it has to be taken away again before that object
    // goes out of scope.
    GetDBComponentsFunction = [&](QObject *) -> TAbstractDBComponets * { return &other; };
    EXPECT_EQ(GetDBComponents(nullptr), &other);
    GetDBComponentsFunction = nullptr;
    // The cached object outlived the replacement and is not made anew.
    EXPECT_EQ(GetDBComponents(nullptr), first);
}

} // namespace
