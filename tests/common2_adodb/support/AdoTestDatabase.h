#pragma once
// A real database file in a temporary folder with the framework set up over
// it as the program has it: MS Jet vendor, owner "kv", the key table
// kv.qs_keysv, an ADO connection as the default database and a shared query.
#include "support/TempFolder.h"

#include "platform/data/ADODB.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <memory>

class TkvcDBFramework;

// Starts the framework's units and the database units the tests need, and
// ends them again (in reverse) when destroyed.
class FrameworkUnits
{
public:
    FrameworkUnits();
    ~FrameworkUnits();
};

// Creates a database file with the tables the tests use.
void CreateTestDatabase(const QString &fileName);
// "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=<file>".
QString ConnectionStringFor(const QString &fileName);

class AdoTestDatabase
{
public:
    // Opens (creating when it does not exist) the database file `fileName`;
    // an empty name makes one in a temporary folder of its own.
    explicit AdoTestDatabase(const QString &fileName = QString());
    ~AdoTestDatabase();

    QString fileName() const { return m_fileName; }
    TkvcDBFramework *framework() const { return m_framework.get(); }
    TADOConnection *connection() const { return m_connection.get(); }
    // Runs SQL on a connection of its own (not through the code under test).
    void exec(const QString &sql) const;
    int scalar(const QString &sql) const;
    // The key columns the application would answer from its table catalogue.
    void setKeyColumns(const QString &table, const QStringList &columns);

private:
    std::unique_ptr<TempFolder> m_folder;
    QString m_fileName;
    std::unique_ptr<FrameworkUnits> m_units;
    std::unique_ptr<TkvcDBFramework> m_framework;
    std::unique_ptr<TADOConnection> m_connection;
    std::unique_ptr<TADOQuery> m_defaultQuery;
    QHash<QString, QStringList> m_keys;
};
