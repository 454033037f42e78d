#include "common2/db/utlCheckKeySvTable.h"

#include "common2/core/kvcCommonComp.h"
#include "common2/core/kvcDBFramework.h"
#include "common2/db/utlAbstractDB.h"
#include "common2/db/utlStdDB.h"
#include "common2/db/utlStdDBText.h"

bool IsIdColumn(const QString &columnName)
{
    return columnName.right(3).compare(QLatin1String("_id"), Qt::CaseInsensitive) == 0;
}

void SyncKeySvTable(const TDBTableDescr *catalogue, int count, QObject *component)
{
    TkvcDBFramework *fw = nullptr;
    const QString keyTable = GetKvcDBFramework(fw, component) && fw ? fw->KeySvTableName() : QString();
    try {
        for (int i = 0; catalogue && i < qMin(count, kvcMaxTableDescrCount); ++i) {
            const TDBTableDescr &entry = catalogue[i];
            if (entry.keyColumnCount != 1 || !entry.keyColumns)
                continue;
            const QString column = QString::fromUtf8(entry.keyColumns[0]);
            if (!IsIdColumn(column))
                continue;
            SyncKeySvEntry(QString::fromUtf8(entry.table), column,
                           entry.keyTable ? QString::fromUtf8(entry.keyTable) : keyTable);
        }
    } catch (...) {
        // Already shown by the exception routine; the entries done so far stay.
    }
}

void SyncKeySvEntry(const QString &tableName, const QString &keyColumn, const QString &keyTableName)
{
    const QString table = tableName.toLower();
    TkvcDBFramework *fw = nullptr;
    const QString owner = GetKvcDBFramework(fw, nullptr) && fw ? fw->defaultTableOwner() : QString();
    const QString qualified = JoinOwnerTable(owner, table, nullptr);

    // Each failure is shown here and raised again, which ends the run.
    // The reads and the writes of an entry run in one write transaction, and
    // the stored key is only ever raised: a key another program draws at the
    // same moment is never lowered again.
    try {
        GetDBComponents(nullptr)->RunInWriteTransaction([&] {
            int highest = 0;
            if (!GetMaxValue(QStringLiteral("max(") + keyColumn + QLatin1Char(')'), qualified, highest, nullptr,
                             cnoReraise))
                highest = 0;

            const QString where = QStringLiteral(" WHERE table_name=") + SQLStr(table);
            int stored = 0;
            const bool hasRow =
                GetSQLInteger(QStringLiteral("SELECT maxid FROM ") + keyTableName + where, stored, scoReraise);
            if (!hasRow)
                ExecSQLEx(QStringLiteral("INSERT INTO ") + keyTableName + QStringLiteral(" (table_name,maxid) VALUES (")
                              + SQLStr(table) + QLatin1Char(',') + QString::number(highest) + QLatin1Char(')'),
                          sqlRawExec, kooReraise);
            else if (stored < highest)
                ExecSQLEx(QStringLiteral("UPDATE ") + keyTableName + QStringLiteral(" SET maxid=")
                              + QString::number(highest) + where + QStringLiteral(" AND maxid<")
                              + QString::number(highest),
                          sqlRawExec, kooReraise);
        });
    } catch (const std::exception &e) {
        HandleFrameworkException(e, QString(), QString(), OpenOptionsToExceptFlags(kooShowAndReraise));
        throw;
    }
}
