/*
 * Decides whether the current row of a dataset may be deleted by searching for rows that still
 * refer to it. The tables the delete touches are named first, then the catalogue gives the
 * references to each, and one SELECT per usable reference looks for the row's key values. Hits
 * from all the tables are gathered in one SearchResults and turned into text at the end. The
 * dataset has to stay on the row to be deleted throughout, because the conditions and the record's
 * description are both read from its current row.
 */
#include "common2/db/utlRestrictDelete.h"

#include "common2/core/kvcCommonComp.h"
#include "common2/core/kvcDBFramework.h"
#include "common2/core/utlAbstractProcedures.h"
#include "common2/core/utlLocalize.h"
#include "common2/db/kvcStdDBClientDataSet.h"
#include "common2/db/utlAbstractDB.h"
#include "common2/db/utlStdDB.h"
#include "common2/db/utlStdDBText.h"
#include "platform/data/DBClient.h"
#include "platform/data/Provider.h"
#include "platform/vcl/SysUtils.h"
#include <QScopeGuard>

namespace {

// More referring rows than this say nothing more to the user.
constexpr int kMaxReferringRows = 20;

// The event's description when it gives one, else the catalogue's.
void describeRow(const TDBTableDescr *catalogue, int count, const QString &owner, const QString &table,
                 TDataSet *dataSet, TDataPosition &position)
{
    TkvcDBFramework *fw = nullptr;
    // A handler that returns true has the last word; otherwise the catalogue fills the position.
    if (GetKvcDBFramework(fw, dataSet) && fw && fw->GetReferenceDescrFunction
        && fw->GetReferenceDescrFunction(owner, table, dataSet, position))
        return;
    // A table text the handler set before declining is kept, whatever the catalogue lookup writes
    // there.
    const QString tableText = position.TableText;
    GetDataPosition(catalogue, count, owner, position, dataSet, table);
    position.TableText = tableText;
}

} // namespace

QString BuildReferenceWhere(const QStringList &fkColumns, const QStringList &keyColumns, TDataSet *dataSet)
{
    if (fkColumns.size() != keyColumns.size())
        throw Exception(QStringLiteral("a_fkcols<>a_pkcols"));
    QStringList parts;
    // Columns are paired by index, so both lists must name the key parts in the same order. A key
    // of two columns gives two conditions joined by one AND.
    for (int i = 0; i < keyColumns.size(); ++i)
        parts << SQLCondField(dataSet->FieldByName(keyColumns.at(i)), fkColumns.at(i));
    return parts.join(QStringLiteral(" AND "));
}

bool AddReferringRecords(const TDBTableDescr *catalogue, int count, SearchResults &results, TDataSet *dataSet,
                         const QStringList &keyColumns, const QStringList &fkColumns, const QString &table,
                         const QString &owner)
{
    const QString sql = QStringLiteral("SELECT * FROM ") + JoinOwnerTable(owner, table, dataSet)
                        + QStringLiteral(" WHERE ") + BuildReferenceWhere(fkColumns, keyColumns, dataSet);
    TDataSet *query = nullptr;
    if (!OpenNewQuery(query, nullptr, sql, dataSet, kooShowAndReraise) || !query)
        return false;
    // Frees the query on every way out from here, including an exception while a row is being
    // described.
    const auto freeQuery = qScopeGuard([&] { GetDBComponents(dataSet)->FreeQuery(query); });
    bool found = false;
    int rows = 0;
    // The limit counts rows read, also those kept out of the results, and applies to each
    // reference separately, not to the whole report.
    for (query->First(); !query->Eof() && rows < kMaxReferringRows; query->Next(), ++rows) {
        TDataPosition position;
        position.State = 0;
        describeRow(catalogue, count, owner, table, query, position);
        found = true;
        // State 2 hides the row from the report, but found is already true, so the row still
        // blocks the delete.
        if (position.State != 2)
            results.AddPosition(position);
    }
    return found;
}

bool CheckTableReferences(const TDBTableDescr *catalogue, int count, SearchResults &results, TDataSet *dataSet,
                          const QString &tableName)
{
    const TDBTableDescr *entry = nullptr;
    QStringList keyColumns;
    // A table that has no catalogue entry, no references or no key columns counts as not referred
    // to, and no query is run for it.
    if (!FindTableDescr(catalogue, count, tableName, entry) || !entry->references || entry->referenceCount <= 0
        || !GetTableDescrPKColumns(*entry, keyColumns))
        return false;
    bool found = false;
    // The loop goes on after a hit so that the report can show the uses through the remaining
    // references too.
    for (int i = 0; i < entry->referenceCount; ++i) {
        const TDBReferenceDescr &reference = entry->references[i];
        QStringList fkColumns;
        if (!GetReferenceFKColumns(reference, fkColumns))
            continue;
        if (AddReferringRecords(catalogue, count, results, dataSet, keyColumns, fkColumns,
                                QString::fromUtf8(reference.table), QString::fromUtf8(reference.owner)))
            found = true;
    }
    return found;
}

bool GetDeletedTables(TDataSet *dataSet, QStringList &tables)
{
    tables.clear();
    if (!dataSet)
        return false;
    // A data window deletes through a client dataset: its update object names
    // the tables it deletes from, else its provider's dataset does.
    if (auto *view = qobject_cast<TkvcStdDBClientDataSet *>(dataSet); view && view->UpdateObject()) {
        // Tables marked NoDelete lose no rows here, so references to them don't matter. When no
        // table is left the answer is False; the provider is not asked in that case.
        for (const QString &line : view->UpdateObject()->kvcUsedTables()) {
            TkvcTableUpdateDescr descr;
            if (!ParseUsedTableLine(line, descr) || descr.NoDelete)
                continue;
            tables << (descr.Owner.isEmpty() ? descr.Table : descr.Owner + QLatin1Char('.') + descr.Table);
        }
        return !tables.isEmpty();
    }
    // Reached also by a data window without an update object. The question is passed on to the
    // provider's dataset, which may be a client dataset again, hence the recursion.
    if (auto *client = qobject_cast<TClientDataSet *>(dataSet)) {
        TDataSetProvider *provider = client->Provider();
        return provider && provider->DataSet() && GetDeletedTables(provider->DataSet(), tables);
    }
    return GetDBComponents(dataSet)->GetUsedTables(dataSet, tables);
}

bool BuildRestrictReport(const TDBTableDescr *catalogue, int count, TDataSet *dataSet, QString &text)
{
    SearchResults results;
    text.clear();
    QStringList tables;
    if (!GetDeletedTables(dataSet, tables))
        return false;
    bool found = false;
    for (const QString &tableName : tables) {
        if (!CheckTableReferences(catalogue, count, results, dataSet, tableName))
            continue;
        // Set before the record is described, so that a failing description cannot let the delete
        // through.
        found = true;
        try {
            QString owner, table;
            SplitTableName(tableName, owner, table);
            TDataPosition position;
            describeRow(catalogue, count, owner, table, dataSet, position);
            text += QStringLiteral("\r\n") + position.RecordText + QStringLiteral("\r\n")
                    + QString(31, QLatin1Char('*')) + QStringLiteral("\r\n")
                    + LangText(QStringLiteral("wird verwendet in:\r\n"), QStringLiteral("is used in"));
        } catch (const std::exception &) {
            // The report goes on without the description of the record itself.
        }
    }
    // AsText appends, so the headings of all the tables' records come first and the shared list of
    // referring rows follows once.
    if (found)
        results.AsText(text);
    return found;
}

bool IsRestrictedDelete(const TDBTableDescr *catalogue, int count, QObject *dataSet)
{
    // A null pointer or an object that is no dataset gives False, and no dialog is shown.
    auto *ds = qobject_cast<TDataSet *>(dataSet);
    if (!ds)
        return false;
    QString text;
    const bool found = BuildRestrictReport(catalogue, count, ds, text);
    if (found || !text.isEmpty())
        ShowSaveTextDlg(nullptr,
                        LangText(QStringLiteral("Datensatz wird verwendet und darf nicht gelöscht werden"),
                                 QStringLiteral("Dataset is in use and cannot be deleted")),
                        text, QStringLiteral("Loeschen.txt"), QStringLiteral("RestrictedFile"));
    return found;
}
