/*
 * Moves field values within a record, between datasets, or through an array indexed like the
 * dataset's fields. CopyRecord, ClearFieldList and ReadFieldValues share one parser for the field
 * list, which also switches on cpoPatterns in their own copy of the options, so it must run before
 * they choose a selection mode. CopyRecord reads its values before it opens a new record in the
 * same dataset, because the fields then show the new row. ReadFieldValues and WriteFieldValues
 * form a pair: an unassigned entry leaves its field alone, a null entry clears it. Nothing here
 * posts; that is left to the caller.
 */
#include "common2/db/utlCopy.h"

#include "common2/core/kvcCommonComp.h"
#include "common2/core/kvcDBFramework.h"
#include "common2/core/utlKvcQueryState.h"
#include "platform/data/DB.h"
#include "platform/vcl/SysUtils.h"

#include <QScopeGuard>

namespace {

// Outside pattern mode only `includes` is filled, and it then holds whole names, even when the
// caller means them as names to leave out.
struct TFieldPatterns
{
    bool none = false;    // "-*": do nothing
    bool all = false;     // "*"
    QStringList includes; // prefixes (patterns) or names
    QStringList excludes; // prefixes
};

// One "*" anywhere turns the whole list into patterns, so an item without a star becomes a prefix
// too. "ID,N*,-NO*" gives the includes ID and N and the exclude NO: IDX and NAME are taken, NOTE
// is not. Without a star the items are kept as whole names, and a leading "-" has no meaning.
TFieldPatterns parseList(const QString &list, TkvcCopyOptions &options)
{
    TFieldPatterns parsed;
    if (list.contains(QLatin1Char('*')))
        options |= cpoPatterns;
    for (QString item : list.split(QLatin1Char(','))) {
        item = item.trimmed();
        if (item.isEmpty())
            continue;
        if (!options.testFlag(cpoPatterns)) {
            parsed.includes << item;
            continue;
        }
        // What follows a leading star is not looked at: "*" and "*X" both take every field that is
        // not excluded.
        if (item.startsWith(QLatin1Char('*'))) {
            parsed.all = true;
        } else if (item.startsWith(QLatin1Char('-'))) {
            QString name = item.mid(1);
            if (name == QLatin1String("*")) {
                parsed.none = true;
                continue;
            }
            if (name.endsWith(QLatin1Char('*')))
                name.chop(1);
            parsed.excludes << name;
        } else {
            if (item.endsWith(QLatin1Char('*')))
                item.chop(1);
            parsed.includes << item;
        }
    }
    return parsed;
}

// A prefix with a dot is compared with the field's origin when the caller
// asks so; otherwise with its name.
bool prefixMatches(const TField *field, const QString &prefix, bool byOrigin)
{
    if (byOrigin && prefix.contains(QLatin1Char('.')))
        return field->Origin().startsWith(prefix, Qt::CaseInsensitive);
    return field->FieldName().startsWith(prefix, Qt::CaseInsensitive);
}

bool anyMatches(const TField *field, const QStringList &prefixes, bool byOrigin)
{
    for (const QString &p : prefixes)
        if (prefixMatches(field, p, byOrigin))
            return true;
    return false;
}

// With cpoAllFields a pattern list takes every field it does not exclude.
bool patternTakes(const TField *field, const TFieldPatterns &parsed, bool excludeByOrigin, bool allFields = false)
{
    // Excludes are tested first, so they win over "*", over cpoAllFields and over a matching
    // include. Dotted includes are compared with the origin in every case; for excludes the caller
    // decides.
    if (anyMatches(field, parsed.excludes, excludeByOrigin))
        return false;
    return parsed.all || allFields || anyMatches(field, parsed.includes, true);
}

bool inList(const QStringList &names, const QString &name)
{
    return names.contains(name, Qt::CaseInsensitive);
}

// ReadFieldValues leaves these types out when it selects by pattern or by exclusion. A memo named
// in a plain list is still read.
bool isMemo(const TField *field)
{
    const TFieldType t = field->DataType();
    return t == ftMemo || t == ftFmtMemo || t == ftWideMemo;
}

// An invalid QVariant counts as null here, which lets callers pass QVariant() for a field that is
// to be cleared.
void putValue(TField *field, const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        field->Clear();
    else
        field->SetValue(value);
}

// Writes with the read-only flag lifted for the write.
void putLifted(TField *field, const QVariant &value)
{
    const bool readOnly = field->ReadOnly();
    field->SetReadOnly(false);
    // The guard puts the flag back even when the write below raises, so a failed write does not
    // leave the field writable.
    const auto restore = qScopeGuard([field, readOnly] { field->SetReadOnly(readOnly); });
    putValue(field, value);
}

// Looks for the name as given, then with its first dot taken out, so "A.ID" falls back to "AID". A
// missing or read-only field raises unless an option says otherwise, and cpoSkipReadOnly is tested
// before cpoWriteReadOnly, which is why it wins.
void writeByName(TDataSet *destination, const QString &name, const QVariant &value, TkvcCopyOptions options)
{
    QString bare = name;
    const int dot = bare.indexOf(QLatin1Char('.'));
    if (dot >= 0)
        bare.remove(dot, 1);
    TField *field = destination->FindField(name);
    if (!field && dot >= 0)
        field = destination->FindField(bare);
    if (!field) {
        if (options.testFlag(cpoIgnoreMissing))
            return;
        throw EDatabaseError(QStringLiteral("There is not field \"%1\"").arg(bare));
    }
    if (field->ReadOnly()) {
        if (options.testFlag(cpoSkipReadOnly))
            return;
        if (!options.testFlag(cpoWriteReadOnly))
            throw EDatabaseError(QStringLiteral("Field \"%1\" is ReadOnly").arg(name));
        putLifted(field, value);
        return;
    }
    putValue(field, value);
}

// Unlike writeByName, this passes over a read-only field without an error when neither read-only
// option is set.
void writeByPosition(TField *field, const QVariant &value, TkvcCopyOptions options)
{
    if (field->ReadOnly()) {
        if (options.testFlag(cpoWriteReadOnly) && !options.testFlag(cpoSkipReadOnly))
            putLifted(field, value);
        return;
    }
    putValue(field, value);
}

void editIfBrowsing(TDataSet *dataSet)
{
    if (!dataSet->IsEditing())
        dataSet->Edit();
}

} // namespace

// The dataset's own options come before the framework's default, and of the two dataset options
// inserting wins when both are set. With no option at all the answer is to append.
bool AppendsOnInsert(TDataSet *dataSet)
{
    if (const auto *state = dynamic_cast<const IKvcQueryState *>(dataSet)) {
        const TkvcQueryOptions o = state->GetkvcOptions();
        if (o.testFlag(kqoInsertOnInsert))
            return false;
        if (o.testFlag(kqoAppendOnInsert))
            return true;
    }
    TkvcDBFramework *fw = nullptr;
    if (GetKvcDBFramework(fw, dataSet) && fw && fw->Options().testFlag(fwdbDefaultInsertOnInsert))
        return false;
    return true;
}

// Selects fields in the order patterns, exclusion, inclusion, all fields, and the first mode that
// is set decides. A different destination is written straight away; for the same dataset the
// values are held back until the new record is open. An empty list without cpoAllFields, or a "-*"
// item, returns False with nothing copied.
bool CopyRecord(TDataSet *source, TDataSet *destination, const QString &fieldList, void *userData,
                const TkvcNewRecordProc &newRecordProc, const TkvcNewRecordEvent &newRecordEvent,
                TkvcCopyOptions options)
{
    try {
        const bool same = source == destination;
        // A duplicate needs no edit state on the current record, because it gets a record of its
        // own further down.
        if (options.testFlag(cpoEditDestination) && !same)
            editIfBrowsing(destination);
        const TFieldPatterns parsed = parseList(fieldList, options);
        if ((fieldList.trimmed().isEmpty() && !options.testFlag(cpoAllFields)) || parsed.none)
            return false;

        // The chosen source fields, with the name (or position) they go to.
        struct Chosen
        {
            TField *field;
            QString name;
            int index;
        };
        std::vector<Chosen> chosen;
        bool byName = true;
        const TFields *fields = source->Fields();
        if (options.testFlag(cpoPatterns)) {
            for (int i = 0; i < fields->Count(); ++i) {
                TField *f = fields->Fields(i);
                // Between two datasets only data fields are copied by pattern. Within one dataset
                // the other kinds are selected as well, and writeByPosition then handles read-only
                // ones among them.
                if (!same && !f->IsDataField())
                    continue;
                if (patternTakes(f, parsed, true, options.testFlag(cpoAllFields)))
                    chosen.push_back({f, f->FieldName(), i});
            }
            // A duplicate goes back to the same field positions, so no lookup by name is needed,
            // and read-only fields are passed over instead of raising.
            byName = !same;
        } else if (options.testFlag(cpoExcludeList)) {
            for (int i = 0; i < fields->Count(); ++i)
                if (!inList(parsed.includes, fields->Fields(i)->FieldName()))
                    chosen.push_back({fields->Fields(i), fields->Fields(i)->FieldName(), i});
            byName = !same;
        } else if (options.testFlag(cpoIncludeList)) {
            for (const QString &name : parsed.includes) {
                TField *f = source->FieldByName(name);
                chosen.push_back({f, name, f->Index()});
            }
            byName = true;
        } else if (options.testFlag(cpoAllFields)) {
            for (int i = 0; i < fields->Count(); ++i) {
                const TFields *target = destination->Fields();
                // Fields are paired by position here, not by name. With five source fields and
                // three in the destination, fields 0 to 2 go to the destination's names at those
                // positions, while 3 and 4 are looked up under their own names.
                const QString name =
                    i < target->Count() ? target->Fields(i)->FieldName() : fields->Fields(i)->FieldName();
                chosen.push_back({fields->Fields(i), name, i});
            }
            byName = !same;
        } else {
            return true;
        }

        if (!same) {
            for (const Chosen &c : chosen)
                writeByName(destination, c.name, c.field->Value(), options);
            return true;
        }

        // All values are read before the new record is opened; afterwards the same field objects
        // would give the values of the new row.
        std::vector<QVariant> values;
        values.reserve(chosen.size());
        for (const Chosen &c : chosen)
            values.push_back(c.field->IsNull() ? QVariant() : c.field->Value());
        // The event comes before the procedure, and either replaces the default append or insert.
        // Whichever runs must leave the dataset on the new record, since the writes below go to
        // the current one.
        if (newRecordEvent)
            newRecordEvent(destination);
        else if (newRecordProc)
            newRecordProc(destination, userData);
        else if (AppendsOnInsert(destination))
            destination->Append();
        else
            destination->Insert();
        for (size_t i = 0; i < chosen.size(); ++i) {
            if (byName)
                writeByName(destination, chosen[i].name, values[i], options);
            else
                writeByPosition(destination->Fields()->Fields(chosen[i].index), values[i], options);
        }
        return true;
    } catch (const std::exception &e) {
        const QString value = QStringLiteral("(") + (source ? source->objectName() : QString()) + QLatin1Char(',')
                              + (destination ? destination->objectName() : QString()) + QLatin1Char(')');
        // The exception routine decides whether the caller sees the exception or just False.
        if (HandleFrameworkException(e, fieldList, value, 0))
            throw;
        return false;
    }
}

// Patterns are tried first, then exclusion; without either, the list is taken as names to clear,
// with no need for cpoIncludeList. cpoAllFields is not looked at, so "*" is the way to clear
// everything. An empty list or "-*" returns False and clears nothing.
bool ClearFieldList(TDataSet *dataSet, const QString &fieldList, TkvcCopyOptions options)
{
    try {
        if (options.testFlag(cpoEditDestination))
            editIfBrowsing(dataSet);
        const TFieldPatterns parsed = parseList(fieldList, options);
        if (fieldList.trimmed().isEmpty() || parsed.none)
            return false;
        const TFields *fields = dataSet->Fields();
        if (options.testFlag(cpoPatterns)) {
            for (int i = 0; i < fields->Count(); ++i)
                if (patternTakes(fields->Fields(i), parsed, false))
                    fields->Fields(i)->Clear();
        } else if (options.testFlag(cpoExcludeList)) {
            for (int i = 0; i < fields->Count(); ++i)
                if (!inList(parsed.includes, fields->Fields(i)->FieldName()))
                    fields->Fields(i)->Clear();
        } else {
            for (const QString &name : parsed.includes)
                dataSet->FieldByName(name)->Clear();
        }
        return true;
    } catch (const std::exception &e) {
        if (HandleFrameworkException(e, QString(), QString(), 0))
            throw;
        return false;
    }
}

// The destination must already accept writes, since Edit is not called here. Read-only fields are
// written too, and failures go straight to the caller.
void CopyFieldValues(TDataSet *destination, const QStringList &names, TDataSet *source)
{
    const TFields *fields = destination->Fields();
    for (const QString &name : names) {
        std::vector<TField *> targets;
        const int star = name.indexOf(QLatin1Char('*'));
        if (star >= 0) {
            // Text after the star is ignored, and this prefix is compared with regard to case,
            // unlike the patterns of the other routines: "Na*" does not take NAME.
            const QString prefix = name.left(star);
            for (int i = 0; i < fields->Count(); ++i)
                if (fields->Fields(i)->FieldName().startsWith(prefix, Qt::CaseSensitive))
                    targets.push_back(fields->Fields(i));
        } else {
            targets.push_back(destination->FieldByName(name));
        }
        for (TField *target : targets) {
            QVariant value;
            if (source) {
                TField *from = source->FieldByName(target->FieldName());
                if (!from->IsNull())
                    value = from->Value();
            }
            putLifted(target, value);
        }
    }
}

// An empty dataset returns -1 and leaves `values` as it was. Otherwise the array is resized to the
// field count first, so after a return of 0 it may still be full of unassigned entries.
int ReadFieldValues(TDataSet *dataSet, TArrayOfVariants &values, const QString &fieldList, TkvcCopyOptions options)
{
    if (dataSet->IsEmpty())
        return -1;
    const TFields *fields = dataSet->Fields();
    values.assign(size_t(fields->Count()), std::nullopt);
    try {
        const TFieldPatterns parsed = parseList(fieldList, options);
        if ((fieldList.trimmed().isEmpty() && !options.testFlag(cpoAllFields)) || parsed.none)
            return 0;
        int read = 0;
        auto take = [&](TField *f) {
            // A null field gets an assigned entry holding a null value, so WriteFieldValues clears
            // it rather than passing over it. A name listed twice fills one slot but counts twice.
            values[size_t(f->Index())] = f->IsNull() ? QVariant() : f->Value();
            ++read;
        };
        if (options.testFlag(cpoPatterns)) {
            for (int i = 0; i < fields->Count(); ++i) {
                TField *f = fields->Fields(i);
                if (f->IsDataField() && !isMemo(f) && patternTakes(f, parsed, false, options.testFlag(cpoAllFields)))
                    take(f);
            }
        } else if (options.testFlag(cpoExcludeList)) {
            for (int i = 0; i < fields->Count(); ++i)
                if (!isMemo(fields->Fields(i)) && !inList(parsed.includes, fields->Fields(i)->FieldName()))
                    take(fields->Fields(i));
        } else if (options.testFlag(cpoAllFields)) {
            // This mode has no memo test, so memo fields are read here as well.
            for (int i = 0; i < fields->Count(); ++i)
                take(fields->Fields(i));
        } else {
            for (const QString &name : parsed.includes)
                take(dataSet->FieldByName(name));
        }
        return read;
    } catch (const std::exception &e) {
        if (HandleFrameworkException(e, QString(), QString(), 0))
            throw;
        return 0;
    }
}

// Stops at the shorter of the array and the field list, so an array read from a dataset with
// another number of fields stays in bounds. The match is by position alone.
void WriteFieldValues(TDataSet *dataSet, const TArrayOfVariants &values)
{
    const TFields *fields = dataSet->Fields();
    for (size_t i = 0; i < values.size() && int(i) < fields->Count(); ++i)
        if (values[i])
            putValue(fields->Fields(int(i)), *values[i]);
}
