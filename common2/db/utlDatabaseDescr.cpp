/*
 * Finds tables in the application's constant catalogue and turns its C strings into Qt strings and
 * lists. A key lookup by name runs through FindTableDescr to the entry's column array, while
 * GetDataPosition searches the catalogue itself and then reads the dataset's current row. The
 * small helpers absorb null pointers and counts out of range, and no state is kept between calls.
 */
#include "common2/db/utlDatabaseDescr.h"

#include "common2/core/kvcDBFramework.h"
#include "common2/core/utlLocalize.h"
#include "common2/db/utlAbstractBase.h"
#include "common2/db/utlStdDB.h"
#include "platform/data/DB.h"

namespace {

QString text(const char *value)
{
    return value ? QString::fromUtf8(value) : QString();
}

QString caption(TDBCaptionFunction function)
{
    return function ? function() : QString();
}

// A negative count walks nothing, and a count above the limit is cut to it: 1200 gives 1000
// entries.
int boundedCount(int count)
{
    return qBound(0, count, kvcMaxTableDescrCount);
}

// The list is emptied before the checks, so a False answer leaves no columns of an earlier call in
// it.
bool columnsOf(const char *const *names, int count, QStringList &columns)
{
    columns.clear();
    if (!names || count <= 0)
        return false;
    for (int i = 0; i < count; ++i)
        columns << text(names[i]);
    return true;
}

} // namespace

// On False the entry is null; on True it points into the catalogue, so it is valid as long as that
// array.
bool FindTableDescr(const TDBTableDescr *catalogue, int count, const QString &tableName, const TDBTableDescr *&entry)
{
    entry = nullptr;
    if (!catalogue)
        return false;
    QString owner, table;
    SplitTableName(tableName, owner, table);
    for (int i = 0; i < boundedCount(count); ++i) {
        const TDBTableDescr &d = catalogue[i];
        if (table.compare(text(d.table), Qt::CaseInsensitive) == 0
            && owner.compare(text(d.owner), Qt::CaseInsensitive) == 0) {
            entry = &d;
            return true;
        }
    }
    return false;
}

bool GetTableDescrPKColumns(const TDBTableDescr &entry, QStringList &columns)
{
    return columnsOf(entry.keyColumns, entry.keyColumnCount, columns);
}

bool GetPrimaryKeyColumns(const TDBTableDescr *catalogue, int count, const QString &tableName, QStringList &columns)
{
    columns.clear();
    const TDBTableDescr *entry = nullptr;
    return FindTableDescr(catalogue, count, tableName, entry) && GetTableDescrPKColumns(*entry, columns);
}

bool GetReferenceFKColumns(const TDBReferenceDescr &reference, QStringList &columns)
{
    return columnsOf(reference.fkColumns, reference.fkColumnCount, columns);
}

bool GetDataPosition(const TDBTableDescr *catalogue, int count, const QString &owner, TDataPosition &position,
                     TDataSet *dataSet, const QString &table)
{
    position.Module.clear();
    position.UpWindow.clear();
    position.Window.clear();
    position.RecordText.clear();
    position.TableText.clear();

    // Here the case rule comes from the dataset's properties, whereas FindTableDescr ignores case
    // whatever the database.
    const Qt::CaseSensitivity cs =
        GetDatabaseProperties(dataSet).testFlag(dprCaseSensitiveData) ? Qt::CaseSensitive : Qt::CaseInsensitive;
    bool found = false;
    for (int i = 0; catalogue && i < boundedCount(count); ++i) {
        const TDBTableDescr &d = catalogue[i];
        if (table.compare(text(d.table), cs) != 0 || owner.compare(text(d.owner), cs) != 0)
            continue;
        position.Module = caption(d.moduleCaption);
        position.UpWindow = caption(d.upWindowCaption);
        position.Window = caption(d.windowCaption);
        // When the dataset lacks the caption field, the record text stays empty and the fallback
        // further down fills it.
        if (d.captionField && dataSet)
            if (TField *field = dataSet->FindField(text(d.captionField)))
                position.RecordText = caption(d.recordCaption) + QStringLiteral(": ") + field->AsString();
        found = true;
        break;
    }

    if (position.Window.isEmpty())
        position.Window =
            LangText(QStringLiteral("(nutze Tabelle '%1')"), QStringLiteral("(using table '%1')")).arg(table);
    // The first text field that is not null supplies the record text; without one, the first
    // non-null field of another type does. A null dataset leaves the text empty.
    if (position.RecordText.isEmpty() && dataSet) {
        TField *firstAny = nullptr;
        for (int i = 0; i < dataSet->FieldCount(); ++i) {
            TField *field = dataSet->Fields()->Fields(i);
            if (field->IsNull())
                continue;
            if (kvcsql::IsTextType(field->DataType())) {
                position.RecordText = field->AsString();
                firstAny = nullptr;
                break;
            }
            if (!firstAny)
                firstAny = field;
        }
        if (position.RecordText.isEmpty() && firstAny)
            position.RecordText = firstAny->AsString();
    }
    return found;
}
