// The connection settings: six keys of the settings store, each able to
// override the ones before it.
#include "support/AdoTestDatabase.h"

#include "common2/adodb/mmStdADODB.h"
#include "common2/core/kvcDBFramework.h"
#include "common2/core/utlPrgState.h"
#include "common2/db/utlAbstractDB.h"
#include "common2/db/utlStdDB.h"

#include <gtest/gtest.h>

namespace {

// Configures ADO connections while more and more settings are stored, and checks which connection
// string wins: the one given by the caller, then the machine-wide one, then the customer's own.
// ConfigureConnection is called again after each store, since it is that call which applies the
// settings. Both stores are directed to a temporary folder through environment variables before
// the database and its services are set up.
TEST(ConnectionSettings, LaterKeysOverrideEarlierOnes)
{
    TempFolder stores;
    qputenv("TESSARO_KEYSTORE_DIR", stores.file(QStringLiteral("user")).toUtf8());
    qputenv("TESSARO_KEYSTORE_MACHINE_DIR", stores.file(QStringLiteral("machine")).toUtf8());
    {
        AdoTestDatabase db;
        TAbstractDBComponets *services = GetDefaultDBComponents();
        const QString customer = QStringLiteral("ACME");

        TADOConnection connection;
        const QString given = QStringLiteral("Data Source=given.db");
        // Nothing stored: the connection string given stands.
        services->ConfigureConnection(&connection, &given, customer);
        EXPECT_EQ(connection.ConnectionString(), given);
        TADOConnection started;
        InitConnection(&started, given);
        EXPECT_EQ(started.ConnectionString(), given);

        ASSERT_TRUE(WritePrgStateStr(QStringLiteral("HKEY_KVC_LM\\MSJet"), QStringLiteral("ConnectionString"),
                                     QStringLiteral("Data Source=machine.db")));
        // The caller still passes its own string, yet the stored one replaces it.
        services->ConfigureConnection(&connection, &given, customer);
        EXPECT_EQ(connection.ConnectionString(), QStringLiteral("Data Source=machine.db"));

        ASSERT_TRUE(WritePrgStateStr(QStringLiteral(".\\ACME\\MSJet"), QStringLiteral("ConnectionString"),
                                     QStringLiteral("Data Source=user.db")));
        // This setting ends up in the framework, not in the connection.
        ASSERT_TRUE(
            WritePrgStateStr(QStringLiteral(".\\ACME"), QStringLiteral("DateFormatDB"), QStringLiteral("yyyy-mm-dd")));
        // A null pointer means that no string is given. Both stored strings exist now, and the
        // customer's overrides the machine's.
        services->ConfigureConnection(&connection, nullptr, customer);
        EXPECT_EQ(connection.ConnectionString(), QStringLiteral("Data Source=user.db"));
        EXPECT_EQ(db.framework()->DateFormatDB(), QStringLiteral("yyyy-mm-dd"));

        // Not an ADO connection: a programming fault.
        QObject other;
        EXPECT_THROW(services->ConfigureConnection(&other, nullptr, customer), EAssertionFailed);
    }
    // The variables belong to the whole process, so later tests would otherwise inherit these
    // folders.
    qunsetenv("TESSARO_KEYSTORE_DIR");
    qunsetenv("TESSARO_KEYSTORE_MACHINE_DIR");
}

} // namespace
