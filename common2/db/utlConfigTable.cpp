/*
 * Reads, writes and deletes named settings as rows of the settings table, looked up by key. Both
 * entry points first ask the framework for the table's name and return False without running a
 * statement when there is none. Keys and values go through SQLStr before they are joined into the
 * SQL text, while the table name goes in as it stands.
 */
#include "common2/db/utlConfigTable.h"

#include "common2/core/kvcCommonComp.h"
#include "common2/core/kvcDBFramework.h"
#include "common2/db/utlStdDB.h"
#include "common2/db/utlStdDBText.h"

namespace {

bool configTable(QObject *component, QString &table)
{
    TkvcDBFramework *fw = nullptr;
    if (!GetKvcDBFramework(fw, component) || !fw)
        return false;
    table = fw->ConfigTableName();
    return !table.isEmpty();
}

} // namespace

bool ReadConfigValue(const QString &key, QString &value, QObject *component)
{
    QString table;
    if (!configTable(component, table))
        return false;
    return GetSQLString(QStringLiteral("SELECT config_value FROM ") + table + QStringLiteral(" WHERE config_key=")
                            + SQLStr(key, true, component),
                        value, {}, component);
}

bool WriteConfigValue(const QString &key, const QString &value, QObject *component)
{
    QString table;
    if (!configTable(component, table))
        return false;
    const QString where = QStringLiteral(" WHERE config_key=") + SQLStr(key, true, component);
    if (value.isEmpty())
        return ExecSQLEx(QStringLiteral("DELETE FROM ") + table + where, sqlDeleteExec, {}, component) == kdbOk;
    // The SELECT asks only whether the key has a row. The answer picks UPDATE or INSERT, so
    // writing a key again changes its row instead of adding a second.
    int one = 0;
    if (GetSQLInteger(QStringLiteral("SELECT 1 FROM ") + table + where, one, {}, component))
        return ExecSQLEx(QStringLiteral("UPDATE ") + table + QStringLiteral(" SET config_value=")
                             + SQLStr(value, true, component) + where,
                         sqlUnknownType, {}, component)
               == kdbOk;
    return ExecSQLEx(QStringLiteral("INSERT INTO ") + table + QStringLiteral(" (config_key,config_value) VALUES (")
                         + SQLStr(key, true, component) + QLatin1Char(',') + SQLStr(value, true, component)
                         + QLatin1Char(')'),
                     sqlInsertExec, {}, component)
           == kdbOk;
}
