/*
 * Puts a Jet database file and a framework wired to it at the disposal of the ADO tests. The
 * constructor settles the file name, creates the tables when the file is missing, starts the units
 * and then joins framework, connection and default query. exec and scalar open the same file
 * through a JetDatabase of their own, so a test can prepare and check data without the objects it
 * tests. setKeyColumns fills the lookup behind the framework's key column hook.
 */
#include "support/AdoTestDatabase.h"

#include "common2/adodb/kvcADOUnits.h"
#include "common2/core/kvcDBFramework.h"
#include "platform/jet/JetEngine.h"

#include <QFile>
#include <QHash>

#include <gtest/gtest.h>

FrameworkUnits::FrameworkUnits()
{
    adoUnitsInitialise();
}

FrameworkUnits::~FrameworkUnits()
{
    adoUnitsFinalise();
}

void CreateTestDatabase(const QString &fileName)
{
    JetDatabase db;
    db.open(fileName, QString(), true);
    db.executeNative(QStringLiteral(
        "CREATE TABLE IF NOT EXISTS qs_keysv (table_name TEXT(50) COLLATE JETTEXT PRIMARY KEY, maxid INTEGER);"
        "CREATE TABLE IF NOT EXISTS qs_wps (wps_id INTEGER PRIMARY KEY, wps_nr TEXT(20) COLLATE JETTEXT,"
        " dicke FLOAT, datum DATETIME);"
        "CREATE TABLE IF NOT EXISTS qs_pair (a INTEGER, b INTEGER, PRIMARY KEY (a, b));"));
    db.close();
}

QString ConnectionStringFor(const QString &fileName)
{
    return QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=") + fileName;
}

AdoTestDatabase::AdoTestDatabase(const QString &fileName)
{
    if (fileName.isEmpty()) {
        m_folder = std::make_unique<TempFolder>();
        m_fileName = m_folder->file(QStringLiteral("tessaro.db"));
    } else {
        m_fileName = fileName;
    }
    // An existing file is taken as it is, with its rows, so a second AdoTestDatabase on the same
    // name sees what the first one left.
    if (!QFile::exists(m_fileName))
        CreateTestDatabase(m_fileName);
    m_units = std::make_unique<FrameworkUnits>();
    m_framework = std::make_unique<TkvcDBFramework>();
    m_framework->SetDatabaseVendor(dvMSJet);
    m_framework->SetDefaultTableOwner(QStringLiteral("kv"));
    m_framework->SetKeySvTableName(QStringLiteral("kv.qs_keysv"));
    m_framework->SetDatabaseLoginMethod(floConnect);
    m_connection = std::make_unique<TADOConnection>();
    m_connection->setObjectName(QStringLiteral("ADOConnection"));
    m_connection->SetConnectionString(ConnectionStringFor(m_fileName));
    m_connection->Open();
    m_defaultQuery = std::make_unique<TADOQuery>();
    m_defaultQuery->setObjectName(QStringLiteral("defaultQuery"));
    m_defaultQuery->SetConnection(m_connection.get());
    m_framework->SetDefaultDatabase(m_connection.get());
    m_framework->SetDefaultQuery(m_defaultQuery.get());
    m_framework->Loaded();
}

AdoTestDatabase::~AdoTestDatabase()
{
    // The query holds a plain pointer to the connection and so goes first; the units started
    // before the framework and end after it. m_folder is released only after this body, when the
    // connection is gone.
    m_defaultQuery.reset();
    m_connection.reset();
    m_framework.reset();
    m_units.reset();
}

void AdoTestDatabase::exec(const QString &sql) const
{
    JetDatabase db;
    db.open(m_fileName, QString(), false);
    db.execute(sql);
}

int AdoTestDatabase::scalar(const QString &sql) const
{
    JetDatabase db;
    db.open(m_fileName, QString(), false);
    JetStatement st = db.prepare(sql);
    // No row gives -1, which a query that can itself yield -1 cannot tell apart.
    if (!st.step())
        return -1;
    return int(st.int64(0));
}

void AdoTestDatabase::setKeyColumns(const QString &table, const QStringList &columns)
{
    // Give the table without its owner: only the looked-up name loses its prefix, so "KV.QS_WPS"
    // finds the entry "qs_wps".
    m_keys[table.toLower()] = columns;
    m_framework->getPKColsFunction = [this](const QString &name, QStringList &keyColumns) {
        QString bare = name.toLower();
        if (bare.contains(QLatin1Char('.')))
            bare = bare.mid(bare.indexOf(QLatin1Char('.')) + 1);
        if (!m_keys.contains(bare))
            return false;
        keyColumns = m_keys.value(bare);
        return true;
    };
}
