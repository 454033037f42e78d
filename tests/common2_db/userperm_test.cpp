// User rights access: the fallback rights, the DB framework's limiting
// events, the per-user check for windows, and a registered permission
// manager.
#include "common2/core/kvcCommonComp.h"
#include "common2/core/kvcDBFramework.h"
#include "common2/db/utlAbstractUserPerm.h"

#include <gtest/gtest.h>
#include <memory>

namespace {

// Rights are looked up through global hooks, so each test starts with the fallback installed and
// has to leave no hook behind.
class UserPerm : public ::testing::Test
{
protected:
    void SetUp() override { utlAbstractUserPermInitialise(); }
    // The hooks set by the tests are lambdas that capture local variables by reference. Those
    // variables are gone once the test body ends, so the hooks have to be cleared before another
    // test asks for rights.
    void TearDown() override
    {
        FrameworkGlobals.PermissionProc = nullptr;
        RegisterPermissionManagerClass(nullptr);
        SetPermissionManagerProvider(nullptr);
        utlAbstractUserPermFinalise();
        fw.reset();
    }
    std::unique_ptr<TkvcDBFramework> fw;
    // Plain objects are enough, as these tests use them just by address, to tell one window or
    // data set from another.
    QObject form, dataSet, other;
};

// Grants select only, except for the one dataset it knows.
class TestManager : public TkvcPermissionManager
{
public:
    // Read from a static so that a test can change the answer of an instance it has no pointer to:
    // the factory hands each one over as a unique_ptr.
    bool AllowsAll() override { return allowsAll; }
    // Rights that were not requested are not added: a request without atSelect yields none.
    void GetComponentPermission(QObject *, TAuthorities requested, QObject *, TDataSetPermission &p) override
    {
        p.Authorities = requested & TAuthorities(atSelect);
    }
    // Only the first data set gets an entry of its own, with everything requested. The others have
    // to be answered from the default, which is select.
    void GetDataSetsPermission(QObject *, const QList<QObject *> &dataSets, TDataSetPermissions &p,
                               TAuthorities requested, int count) override
    {
        p.DefaultAuthorities = TAuthorities(atSelect);
        EXPECT_EQ(count, dataSets.size());
        if (!dataSets.isEmpty()) {
            TDataSetPermission entry;
            entry.DataSet = dataSets.first();
            entry.Authorities = requested;
            p.DataSets.append(entry);
        }
    }
    static bool allowsAll;
};
bool TestManager::allowsAll = false;

} // namespace

TEST_F(UserPerm, WithNothingRegisteredTheSevenTableRightsAreGranted)
{
    // SetUp has installed the fallback procedure, and with no manager, framework event or per-user
    // check its rights come through unchanged.
    EXPECT_EQ(GetAuthorities(&form, &dataSet), kvcTableAuthorities);
    EXPECT_TRUE(CheckAuthorities(&form, &dataSet, atSelect | atDelete));
    // atDBA is not among the table rights, so the fallback doesn't grant it.
    EXPECT_FALSE(CheckAuthorities(&form, &dataSet, atDBA));
    TkvcPermissionManager *manager = nullptr;
    // With neither a provider nor a class registered, the lookup reports false.
    EXPECT_FALSE(GetPermissionManager(manager));

    // Without the fallback procedure: the four basic rights.
    FallbackAuthoritiesProc = nullptr;
    EXPECT_EQ(GetAuthorities(&form, &dataSet), kvcBasicAuthorities);
    // Neither a window nor a data set is needed for the basic rights.
    EXPECT_EQ(GetAuthorities(nullptr, nullptr), TAuthorities(atSelect | atInsert | atDelete | atUpdate));
}

TEST_F(UserPerm, LimitingEventsOfTheDBFramework)
{
    fw = std::make_unique<TkvcDBFramework>();
    // The event gets the rights by reference and takes bits away from what was granted so far.
    fw->LimitAuthoritiesProc = [](QObject *, QObject *, TAuthorities &rights) { rights &= ~TAuthorities(atDelete); };
    EXPECT_FALSE(CheckAuthorities(&form, &dataSet, atDelete));
    EXPECT_TRUE(CheckAuthorities(&form, &dataSet, atSelect | atUpdate));

    QString seenTable;
    // The extended event also learns the table name. It adds to the plain event and doesn't
    // replace it, so the result below lacks both atDelete and atInsert.
    fw->LimitAuthoritiesExProc = [&seenTable](QObject *, QObject *, const QString &table, bool &,
                                              TAuthorities &rights) {
        seenTable = table;
        rights &= ~TAuthorities(atInsert);
    };
    const TAuthorities rights = GetDefaultAuthorities(&form, &dataSet, QStringLiteral("qs_wps"), false);
    EXPECT_EQ(seenTable, QStringLiteral("qs_wps"));
    EXPECT_EQ(rights, kvcTableAuthorities & ~TAuthorities(atDelete | atInsert));
}

TEST_F(UserPerm, PerUserCheckOnlyForAWindowWithTheGlobalCheckOn)
{
    fw = std::make_unique<TkvcDBFramework>();
    int calls = 0;
    // This one overwrites the rights where the events above narrow them, and the counter shows
    // whether it was asked at all.
    FrameworkGlobals.PermissionProc = [&calls](TkvcDBFramework *, QObject *, TDataSet *, TAuthorities &rights,
                                               const QString &) {
        ++calls;
        rights = TAuthorities(atSelect);
    };
    // No window, so no per-user check, even with the flag on. The next line has a window but the
    // flag is off.
    EXPECT_EQ(GetDefaultAuthorities(nullptr, &dataSet, QString(), true), kvcTableAuthorities);
    EXPECT_EQ(GetDefaultAuthorities(&form, &dataSet, QString(), false), kvcTableAuthorities);
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(GetDefaultAuthorities(&form, &dataSet, QString(), true), TAuthorities(atSelect));
    EXPECT_EQ(calls, 1);

    // The extended event may switch the global check on.
    fw->LimitAuthoritiesExProc = [](QObject *, QObject *, const QString &, bool &globalCheck, TAuthorities &) {
        globalCheck = true;
    };
    // The caller passes false, the event sets the flag through its reference, and the per-user
    // check then runs. So the event has to be called before the flag is tested.
    EXPECT_EQ(GetDefaultAuthorities(&form, &dataSet, QString(), false), TAuthorities(atSelect));
    EXPECT_EQ(calls, 2);
}

TEST_F(UserPerm, DataSetPermissionsWithoutManager)
{
    fw = std::make_unique<TkvcDBFramework>();
    fw->LimitAuthoritiesProc = [](QObject *, QObject *, TAuthorities &rights) { rights &= ~TAuthorities(atUpdate); };
    TDataSetPermissions permissions;
    // With no manager to ask, both default sets are filled from the limited fallback rights.
    GetDataSetsAuthorities(permissions, &form, {&dataSet});
    const TAuthorities expected = kvcTableAuthorities & ~TAuthorities(atUpdate);
    EXPECT_EQ(permissions.DefaultAuthorities, expected);
    EXPECT_EQ(permissions.DefaultAuthorities2, expected);
    // Objects that were not in the list, and a null pointer, are answered with the default.
    EXPECT_EQ(GetComponentAuthorities(permissions, &other), expected);
    EXPECT_EQ(GetComponentAuthorities(permissions, nullptr), expected);
}

TEST_F(UserPerm, ARegisteredManagerAnswers)
{
    int made = 0;
    // Registering stores the factory and doesn't call it yet. The counter below relies on that.
    RegisterPermissionManagerClass([&made]() {
        ++made;
        return std::make_unique<TestManager>();
    });
    TestManager::allowsAll = false;
    // The manager's answer takes the place of the fallback: select alone, not the seven table
    // rights.
    EXPECT_EQ(GetAuthorities(&form, &dataSet), TAuthorities(atSelect));
    EXPECT_FALSE(CheckAuthorities(&form, &dataSet, atInsert));

    TDataSetPermissions permissions;
    GetDataSetsAuthorities(permissions, &form, {&dataSet, &other});
    // The entry holds exactly what was requested, which shows that GetDataSetsAuthorities asks for
    // the four basic rights.
    EXPECT_EQ(GetComponentAuthorities(permissions, &dataSet), kvcBasicAuthorities);
    EXPECT_EQ(GetComponentAuthorities(permissions, &other), TAuthorities(atSelect));
    EXPECT_EQ(GetComponentAuthorities(permissions, nullptr), TAuthorities(atSelect));
    TestManager::allowsAll = true;
    // AllowsAll is asked again at this lookup, so it overrides permissions that were filled while
    // it was still false.
    EXPECT_EQ(GetComponentAuthorities(permissions, &other), kvcTableAuthorities);
    EXPECT_EQ(made, 1); // one instance, made on first use

    // A provider comes before the class.
    TestManager provided;
    // The provider hands out a pointer to an object on the test's stack, so it stays the owner and
    // the receiver must not delete it.
    SetPermissionManagerProvider([&provided](QObject *, TkvcPermissionManager *&m) {
        m = &provided;
        return true;
    });
    TkvcPermissionManager *manager = nullptr;
    ASSERT_TRUE(GetPermissionManager(manager));
    EXPECT_EQ(manager, &provided);
}
