/*
 * Copies the detail rows of one parent to another parent. Each routine first lists the parent's
 * rows, by key, bookmark or key columns, and only then adds copies, so rows added to the open
 * dataset are not copied again. The two query-based routines share the steps that open the rows,
 * append a copy and post it, while the multi-key one works on a filtered table. The progress
 * callback runs as stage 0 before the copying and as stage 1 after it, and a row that fails to
 * post makes the result False without necessarily ending the run.
 */
#include "common2/db/utlCopyDB.h"

#include "common2/core/kvcCommonComp.h"
#include "common2/core/kvcDBFramework.h"
#include "common2/core/utlAbstractProgress.h"
#include "common2/db/utlAbstractDB.h"
#include "common2/db/utlMultiDB.h"
#include "common2/db/utlStdDB.h"
#include "common2/db/utlStdDBText.h"
#include "platform/data/DB.h"
#include "platform/vcl/SysUtils.h"
#include <QScopeGuard>

#include <memory>

namespace {

// Above this many rows the user sees a progress indicator.
constexpr int kProgressThreshold = 40;
constexpr int kMaxKeyFields = 10;

// Gives the value as SQL text by its type: texts go through SQLStr, booleans become 1 or 0, dates
// and floating-point numbers use the database formatters. Other types are written as their plain
// text, without quotes.
QString literalOf(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::QString:
    case QMetaType::QChar:
    case QMetaType::QByteArray: return SQLStr(value.toString());
    case QMetaType::Bool: return value.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    case QMetaType::Double:
    case QMetaType::Float: return FloatToSQLStr(15, 15, nullptr, value.toDouble());
    case QMetaType::QDate:
    case QMetaType::QDateTime: return DateTimeToStrDB(true, nullptr, QDateTimeToDateTime(value.toDateTime()));
    default: return value.toString();
    }
}

QString selectRows(const QString &table, const QString &parentField, const QVariant &oldParent,
                   const QString &extraCondition)
{
    QString rewritten;
    ConvertTableNameTo(table, rewritten);
    QString sql = QStringLiteral("SELECT * FROM ") + rewritten + QStringLiteral(" WHERE ")
                  + ValueCondition(parentField, oldParent);
    // The brackets keep an OR inside the extra condition from reaching past the parent: "A=1 OR
    // B=2" would otherwise bring in rows of other parents.
    if (!extraCondition.trimmed().isEmpty())
        sql += QStringLiteral(" AND (") + extraCondition + QLatin1Char(')');
    return sql;
}

// Turns an exception from the callback into False, which is how a callback can ask for a stop. No
// callback counts as consent.
bool callProgress(const TCopyProgressProc &progress, int stage, int count, TDataSet *dataSet, const QVariant &newParent)
{
    if (!progress)
        return true;
    try {
        progress(stage, count, dataSet, newParent);
        return true;
    } catch (const std::exception &) {
        return false;
    }
}

// Posts the new row; a failure is reported, the row cancelled, and the
// copying goes on unless the exception routine raises it again.
bool postRow(TDataSet *dataSet, const QString &context)
{
    try {
        dataSet->Post();
        return true;
    } catch (const std::exception &e) {
        // Cancelling takes the dataset out of insert state, so the caller can move on to the next
        // row.
        if (dataSet->IsEditing())
            dataSet->Cancel();
        if (HandleFrameworkException(e, context, QString(), 0))
            throw;
        return false;
    }
}

// Replaces the parent in the array rather than in the field, so it has to run before
// WriteFieldValues. It assigns the slot even when the field list left the parent column out.
void setParent(TDataSet *dataSet, TArrayOfVariants &values, const QString &parentField, const QVariant &newParent)
{
    const int index = dataSet->FieldByName(parentField)->Index();
    if (index >= 0 && size_t(index) < values.size())
        values[size_t(index)] = newParent;
}

// Opens the parent's rows of the table and gives the query the INSERT that
// writes the copies; false when there is nothing to copy from.
bool openCopySource(TAbstractDBComponets *services, TDataSet *&query, const QString &table, const QString &parentField,
                    const QVariant &oldParent, const QString &extraCondition)
{
    // The query is handed back through the reference, so the caller's cleanup frees it whatever
    // this returns.
    if (!services->CreateAndOpenQuery(query, nullptr, selectRows(table, parentField, oldParent, extraCondition),
                                      kooCloseBefore | kooShowAndReraise, gqoNew))
        return false;
    QString insertSQL;
    BuildInsertSQLForDataSet(query, table, insertSQL);
    services->SetSQL(query, sqlInsert, insertSQL);
    return true;
}

// Reads the current row and appends its copy under the new parent; the
// copy stays in insert state for the caller to finish.
void appendCopy(TDataSet *query, TArrayOfVariants &values, const QString &fieldList, TkvcCopyOptions readOptions,
                const QString &parentField, const QVariant &newParent)
{
    // The read must come before Append, which makes the new row the current one. The parent is
    // changed between reading and writing, so the new row does not receive the old parent.
    ReadFieldValues(query, values, fieldList, readOptions);
    query->Append();
    setParent(query, values, parentField, newParent);
    WriteFieldValues(query, values);
}

// A copying that failed as a whole: the half-made row is dropped and the failure reported.
void reportCopyFailure(TDataSet *query, const std::exception &e)
{
    // The query may still be null when opening it was what failed. The routine's answer is not
    // used, so the callers return False instead of raising the exception again.
    if (query && query->IsEditing())
        query->Cancel();
    HandleFrameworkException(e, QString(), QString(), 0);
}

// A dataset filter term: texts in apostrophes (doubled inside), other values as their text.
QString filterCondition(const QString &column, const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return column + QStringLiteral(" IS NULL");
    // This text is for the dataset's own filter, not for the database, which is why it does not go
    // through literalOf. The name O'Neil becomes 'O''Neil'.
    if (value.typeId() == QMetaType::QString || value.typeId() == QMetaType::QChar)
        return column + QStringLiteral("='") + value.toString().replace(QLatin1Char('\''), QStringLiteral("''"))
               + QLatin1Char('\'');
    return column + QLatin1Char('=') + value.toString();
}

} // namespace

// Null needs its own form, because in SQL a comparison with "= NULL" is not true for any row.
// Column ID with the integer 5 gives "ID=5".
QString ValueCondition(const QString &column, const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return column + QStringLiteral(" IS NULL");
    return column + QLatin1Char('=') + literalOf(value);
}

// Names each parameter after its field, so the values of a new row can be matched to the statement
// by name. Fields A and B of table T give "INSERT INTO T (A,B) VALUES (:A,:B)".
void BuildInsertSQLForDataSet(TDataSet *dataSet, const QString &table, QString &text)
{
    QStringList names, params;
    for (int i = 0; i < dataSet->FieldCount(); ++i) {
        const QString name = dataSet->Fields()->Fields(i)->FieldName();
        names << name;
        params << QLatin1Char(':') + name;
    }
    text = QStringLiteral("INSERT INTO ") + table + QStringLiteral(" (") + names.join(QLatin1Char(','))
           + QStringLiteral(") VALUES (") + params.join(QLatin1Char(',')) + QLatin1Char(')');
}

// Copies rows that have a single key column and gives each copy a new key. Without a key column
// the work goes to the bookmark version, and newKey and afterCopy are then not called. Finding
// nothing to copy counts as success.
bool CopyDetailRecords(const QString &table, const QString &keyField, const QString &parentField,
                       const QString &extraCondition, TkvcCopyOptions readOptions, const QString &fieldList,
                       const TCopyProgressProc &progress, const TCopyNewKeyFunc &newKey,
                       const TCopyAfterProc &afterCopy, const QVariant &newParent, const QVariant &oldParent)
{
    if (keyField.isEmpty())
        return CopyDetailRecordsNoKey(table, parentField, oldParent, extraCondition, readOptions, fieldList, progress,
                                      {}, newParent);
    TAbstractDBComponets *services = GetDefaultDBComponents();
    TDataSet *query = nullptr;
    std::unique_ptr<IKvcProgress> indicator;
    // Runs on every way out, early returns included. It is declared after the query and the
    // indicator, so both still exist when it runs.
    const auto cleanup = qScopeGuard([&] {
        indicator.reset();
        if (query)
            services->FreeQuery(query);
    });
    bool result = true;
    try {
        if (!openCopySource(services, query, table, parentField, oldParent, extraCondition))
            return true;

        TField *key = query->FieldByName(keyField);
        // The keys are fixed before the first append. Walking the open query while adding to it
        // could meet the copies as well.
        QVariantList keys;
        for (query->First(); !query->Eof(); query->Next())
            keys << key->Value();
        // A callback that raises here does not prevent copying at once: the loop ends after the
        // first row that posts, and the result is False.
        bool stopAfterRow = !callProgress(progress, 0, int(keys.size()), query, newParent);
        if (stopAfterRow)
            result = false;
        if (keys.size() > kProgressThreshold)
            CreateProgress(indicator, int(keys.size()));

        int copied = 0;
        for (int i = 0; i < keys.size(); ++i) {
            if (indicator)
                indicator->SetPosition(i);
            const QVariant &oldKey = keys.at(i);
            // After a post the current row is the copy, so the next original has to be found again
            // by its key. The search is skipped when the query already stands on it. A key that is
            // no longer found ends the whole copying.
            if (key->Value() != oldKey && !query->Locate(keyField, oldKey))
                throw Exception(QStringLiteral("cannot find key") + oldKey.toString());
            TArrayOfVariants values;
            appendCopy(query, values, fieldList, readOptions, parentField, newParent);
            // newKey returns True when it has set the key itself; otherwise the table's next key
            // is fetched. This must follow appendCopy, which may have written the old key into the
            // field. The array has already been written by then, so newKey has to make its changes
            // through the query.
            if (!(newKey && newKey(values, query)))
                key->SetValue(GetPrimaryKey(table));
            // Taken before the post, while the copy is surely the current row. With old key 12 and
            // new key 57 the context of a failure report starts "12>57".
            const QVariant newKeyValue = key->Value();
            if (!postRow(query,
                         oldKey.toString() + QLatin1Char('>') + newKeyValue.toString() + QStringLiteral("\r\n"))) {
                result = false;
                continue;
            }
            ++copied;
            if (afterCopy) {
                // An exception from afterCopy ends the loop after this row. The row is already
                // posted and is not taken back here.
                try {
                    afterCopy(oldKey, newKeyValue, query);
                } catch (const std::exception &) {
                    result = false;
                    stopAfterRow = true;
                }
            }
            if (stopAfterRow)
                break;
        }
        // The final count is the rows found plus the copies posted: five rows with one failed post
        // give 9. This call is also made after an early stop.
        if (!callProgress(progress, 1, int(keys.size()) + copied, query, newParent))
            result = false;
    } catch (const std::exception &e) {
        reportCopyFailure(query, e);
        result = false;
    }
    return result;
}

// For tables without a single key column: bookmarks take the place of keys to find the originals
// again. There is no new key to assign and no call after each copy, but valuesProc may adjust the
// row before it is posted.
bool CopyDetailRecordsNoKey(const QString &table, const QString &parentField, const QVariant &oldParent,
                            const QString &extraCondition, TkvcCopyOptions readOptions, const QString &fieldList,
                            const TCopyProgressProc &progress, const TCopyValuesProc &valuesProc,
                            const QVariant &newParent)
{
    TAbstractDBComponets *services = GetDefaultDBComponents();
    TDataSet *query = nullptr;
    std::unique_ptr<IKvcProgress> indicator;
    QList<TBookmark> bookmarks;
    // Bookmarks are released through the query, so that has to happen before the query itself is
    // freed.
    const auto cleanup = qScopeGuard([&] {
        // Bookmarks the copying did not get to are released here, each once.
        for (TBookmark &b : bookmarks)
            if (query)
                query->FreeBookmark(b);
        indicator.reset();
        if (query)
            services->FreeQuery(query);
    });
    bool result = true;
    try {
        if (!openCopySource(services, query, table, parentField, oldParent, extraCondition))
            return true;

        for (query->First(); !query->Eof(); query->Next())
            bookmarks << query->GetBookmark();
        // Kept apart from the list, because takeFirst shortens it with each pass.
        const int rows = int(bookmarks.size());
        bool stopAfterRow = !callProgress(progress, 0, rows, query, newParent);
        if (stopAfterRow)
            result = false;
        if (rows > kProgressThreshold)
            CreateProgress(indicator, rows);

        int copied = 0;
        for (int i = 0; i < rows; ++i) {
            if (indicator)
                indicator->SetPosition(i);
            // Taking the bookmark off the list keeps the cleanup from releasing it a second time.
            TBookmark bookmark = bookmarks.takeFirst();
            query->GotoBookmark(bookmark);
            query->FreeBookmark(bookmark);
            TArrayOfVariants values;
            appendCopy(query, values, fieldList, readOptions, parentField, newParent);
            // The array has been written to the row by now, so a change meant for the copy has to
            // go through the query.
            if (valuesProc)
                valuesProc(values, query);
            if (!postRow(query, QString())) {
                result = false;
                continue;
            }
            ++copied;
            if (stopAfterRow)
                break;
        }
        if (!callProgress(progress, 1, rows + copied, query, newParent))
            result = false;
    } catch (const std::exception &e) {
        reportCopyFailure(query, e);
        result = false;
    }
    return result;
}

// Columns other than the parent keep their values, key columns among them, so it is the new parent
// that tells a copy's key from the original's. An exception from the callback makes the result
// False but does not stop the loop, and failures outside the callback and the post go to the
// caller.
bool CopyDetailRecordsMultiKey(const QString &table, const QStringList &keyFields, const TCopyProgressProc &progress,
                               const QVariant &newParent, const QVariant &oldParent, const QString &parentField)
{
    const QStringList keys = keyFields.mid(0, kMaxKeyFields);
    QString rewritten;
    ConvertTableNameTo(table, rewritten);
    std::unique_ptr<TDataSet> dataSet(GetDefaultDBComponents()->CreateTable(rewritten, nullptr));
    if (!dataSet)
        return false;
    dataSet->Open();
    dataSet->SetFilter(filterCondition(parentField, oldParent));
    dataSet->SetFiltered(true);
    // Key values are gathered while the parent filter is on, since the loop below replaces that
    // filter for each row.
    std::vector<QVariantList> rows;
    for (dataSet->First(); !dataSet->Eof(); dataSet->Next()) {
        QVariantList values;
        for (const QString &k : keys)
            values << (dataSet->FieldByName(k)->IsNull() ? QVariant() : dataSet->FieldByName(k)->Value());
        rows.push_back(values);
    }
    bool result = callProgress(progress, 0, int(rows.size()), dataSet.get(), newParent);
    int copied = 0;
    for (const QVariantList &row : rows) {
        QStringList parts;
        for (int i = 0; i < keys.size(); ++i)
            parts << filterCondition(keys.at(i), row.at(i));
        dataSet->SetFilter(parts.join(QStringLiteral(" AND ")));
        dataSet->First();
        // A row that its key values no longer find is passed over; it is not counted as copied and
        // does not change the result.
        if (dataSet->Eof())
            continue;
        // Read before Insert for the same reason as in appendCopy: the fields show the new row
        // afterwards. Nulls are kept as invalid values, which the loop below turns into Clear.
        std::vector<QVariant> values;
        for (int i = 0; i < dataSet->FieldCount(); ++i) {
            TField *f = dataSet->Fields()->Fields(i);
            values.push_back(f->IsNull() ? QVariant() : f->Value());
        }
        dataSet->Insert();
        for (int i = 0; i < dataSet->FieldCount(); ++i) {
            TField *f = dataSet->Fields()->Fields(i);
            if (f->FieldName().compare(parentField, Qt::CaseInsensitive) == 0)
                f->SetValue(newParent);
            else if (!values[size_t(i)].isValid())
                f->Clear();
            else
                f->SetValue(values[size_t(i)]);
        }
        if (postRow(dataSet.get(), QString()))
            ++copied;
        else
            result = false;
    }
    if (!callProgress(progress, 1, int(rows.size()) + copied, dataSet.get(), newParent))
        result = false;
    return result;
}
