/*
 * Writes the changes of a client dataset to the database with SQL statements built from its
 * fields. The update object reads the used-table lines, matches fields to tables by their origin
 * and makes an INSERT, UPDATE or DELETE for each table concerned. With an update object attached,
 * changes reach it on two paths: InternalDelete writes a delete at once, and DoApplyUpdates goes
 * through the delta and makes the fields read each changed record in turn. Both call Apply, which
 * builds the statements when needed, checks the keys, calls the custom procedure and then runs the
 * list. The dataset and its update object point at each other, and each clears the other's pointer
 * when it goes away.
 */
#include "common2/db/kvcStdDBClientDataSet.h"

#include "common2/core/kvcDBFramework.h"
#include "common2/core/utlAbstractDBProcedures.h"
#include "common2/db/kvcOrQuery.h"
#include "common2/db/utlAbstractDB.h"
#include "common2/db/utlStdDBText.h"
#include "platform/data/Provider.h"
#include "platform/win/MessageBoxService.h"
#include <QScopeGuard>

#include <memory>

namespace {

bool isNullVariant(const QVariant &v)
{
    return !v.isValid() || v.isNull();
}

// The text after a prefix that stands at the start exactly as written.
bool takePrefix(QString &text, const QString &prefix)
{
    if (!text.startsWith(prefix))
        return false;
    text = text.mid(prefix.size());
    return true;
}

// The field's value as it is stored (a day number for dates), old or current.
QVariant storedValue(const TField *field, bool old)
{
    if (old)
        return field->OldValue();
    // The null test has to come first: AsDateTime yields a plain day number, which could not tell
    // an empty date from a real one.
    if (field->IsNull())
        return QVariant();
    if (IsDateFieldType(field->DataType()))
        return QVariant(field->AsDateTime());
    return field->AsVariant();
}

bool sameStoredValue(const TField *field)
{
    const QVariant now = storedValue(field, false), old = storedValue(field, true);
    const bool nowNull = isNullVariant(now), oldNull = isNullVariant(old);
    // Null equals only null, so a change from null to 0 or to an empty string counts as a change.
    if (nowNull || oldNull)
        return nowNull == oldNull;
    const TFieldType type = field->DataType();
    // Strings are compared before the numeric test below, which would take "01" and "1" for the
    // same value.
    if (IsStringFieldType(type))
        return now.toString() == old.toString();
    if (IsBlobFieldType(type))
        return now.toByteArray() == old.toByteArray();
    if (type == ftBoolean)
        return now.toBool() == old.toBool();
    // Numbers and day numbers are compared as doubles, so the same value held in two variant
    // types, such as an integer 5 and a double 5.0, counts as unchanged.
    bool okA = false, okB = false;
    const double a = now.toDouble(&okA), b = old.toDouble(&okB);
    if (okA && okB)
        return a == b;
    return now == old;
}

bool isIntegerKey(TFieldType type)
{
    return type == ftSmallint || type == ftInteger;
}

} // namespace

// --- used-table lines and origins -----------------------------------------------------------------

bool ParseUsedTableLine(const QString &line, TkvcTableUpdateDescr &descr)
{
    // A line reads [update:][nodelete:][owner.]table,alias,key[,key...].
    // "update:x.orders,o,id,pos" gives UpdateLine, Owner "x", Table "orders", Alias "o" and the
    // keys "id" and "pos". The alias may be empty, but its comma must be there.
    descr = TkvcTableUpdateDescr();
    QString text = line.trimmed();
    // The prefixes are taken in this order only; with "nodelete:" written first, a following
    // "update:" would stay in the table name.
    descr.UpdateLine = takePrefix(text, QStringLiteral("update:"));
    descr.NoDelete = takePrefix(text, QStringLiteral("nodelete:"));
    const QStringList parts = text.split(QLatin1Char(','));
    if (parts.size() < 3)
        return false;
    QString table = parts[0].trimmed();
    const int dot = int(table.indexOf(QLatin1Char('.')));
    if (dot >= 0) {
        descr.Owner = table.left(dot).trimmed();
        table = table.mid(dot + 1).trimmed();
    }
    descr.Table = table;
    descr.Alias = parts[1].trimmed();
    for (int i = 2; i < parts.size(); ++i) {
        const QString key = parts[i].trimmed();
        if (!key.isEmpty())
            descr.KeyColumns << key;
    }
    return !descr.Table.isEmpty() && !descr.KeyColumns.isEmpty();
}

void SplitFieldOrigin(const QString &origin, QString &table, QString &column)
{
    table.clear();
    column.clear();
    // A quoted part may hold owner and table together: "x.orders".id gives table orders and column
    // id. If no dot follows the closing quote, the column stays empty and updateColumnOf then
    // treats the field as not belonging to the table.
    const int open = int(origin.indexOf(QLatin1Char('"')));
    if (open >= 0) {
        const int close = int(origin.indexOf(QLatin1Char('"'), open + 1));
        if (close > open) {
            const QString inside = origin.mid(open + 1, close - open - 1);
            const int dot = int(inside.indexOf(QLatin1Char('.')));
            table = dot >= 0 ? inside.mid(dot + 1) : inside;
            const int columnDot = int(origin.indexOf(QLatin1Char('.'), close + 1));
            column = columnDot >= 0 ? origin.mid(columnDot + 1) : QString();
            return;
        }
    }
    const int first = int(origin.indexOf(QLatin1Char('.')));
    if (first < 0) {
        column = origin;
        return;
    }
    // With two dots the first part is the owner and is dropped: x.orders.id gives first = 1 and
    // second = 8, hence table orders and column id. Any further dot stays in the column.
    const int second = int(origin.indexOf(QLatin1Char('.'), first + 1));
    if (second < 0) {
        table = origin.left(first);
        column = origin.mid(first + 1);
    } else {
        table = origin.mid(first + 1, second - first - 1);
        column = origin.mid(second + 1);
    }
}

namespace {

// The column of the table of `descr` that `field` is written to; empty for a
// field without an origin (an expression belongs to no table) or of another table.
QString updateColumnOf(TField *field, const TkvcTableUpdateDescr &descr)
{
    // An origin that names a column but no table matches every used-table line, so such a field is
    // written to each of those tables. Neither the owner nor the alias of the line is compared.
    if (!field->IsDataField() || field->Origin().isEmpty())
        return QString();
    QString table, column;
    SplitFieldOrigin(field->Origin(), table, column);
    // The table is compared without regard to case.
    if (!table.isEmpty() && table.compare(descr.Table, Qt::CaseInsensitive) != 0)
        return QString();
    return column;
}

} // namespace

// --- TkvcStdDBClientDataSet -----------------------------------------------------------------------

TkvcStdDBClientDataSet::TkvcStdDBClientDataSet(QObject *owner) : TkvcClientDataSet(owner) {}

TkvcStdDBClientDataSet::~TkvcStdDBClientDataSet()
{
    if (m_updateObject && m_updateObject->m_dataSet == this)
        m_updateObject->m_dataSet = nullptr;
}

void TkvcStdDBClientDataSet::SetUpdateObject(TkvcStdDBUpdateObject *updateObject)
{
    // Keeps the link one to one: the old update object lets go of this dataset, and a dataset that
    // held the new object loses it, before the two new pointers are set. A null argument only
    // detaches.
    if (updateObject == m_updateObject)
        return;
    if (m_updateObject && m_updateObject->m_dataSet == this)
        m_updateObject->m_dataSet = nullptr;
    if (updateObject) {
        if (TkvcStdDBClientDataSet *other = updateObject->m_dataSet; other && other != this)
            other->m_updateObject = nullptr;
        updateObject->m_dataSet = this;
    }
    m_updateObject = updateObject;
}

void TkvcStdDBClientDataSet::SetUpdateStatements(TUpdateKind kind, const QString &statements)
{
    // Without an update object the statements are dropped. With one, Apply runs them only as long
    // as its options do not make it build its own list for this kind.
    if (m_updateObject)
        m_updateObject->SetSQL(kind, statements.split(QStringLiteral("\r\n")));
}

void TkvcStdDBClientDataSet::GetSQLText(QString &text)
{
    text = CommandText();
    if (!text.isEmpty())
        return;
    if (TDataSetProvider *provider = Provider(); provider && provider->DataSet()) {
        GetDBComponents(this)->GetSQL(provider->DataSet(), sqlSelect, text);
        if (!text.isEmpty())
            return;
    }
    TkvcClientDataSet::GetSQLText(text);
}

void TkvcStdDBClientDataSet::PrepareSQL()
{
    // The texts are brought into line in one of two directions: a command text of this dataset is
    // passed to the provider's dataset, otherwise the SELECT of that dataset becomes the command
    // text here.
    TkvcClientDataSet::PrepareSQL();
    TDataSetProvider *provider = Provider();
    TDataSet *source = provider ? provider->DataSet() : nullptr;
    if (!source)
        return;
    TAbstractDBComponets *services = GetDBComponents(this);
    QString text = CommandText();
    if (!text.isEmpty()) {
        services->SetSQLEx(source, sqlSelect, text, kooRawExec);
    } else {
        services->GetSQL(source, sqlSelect, text);
        SetCommandText(text);
    }
}

void TkvcStdDBClientDataSet::InternalDelete()
{
    if (m_updateObject && UpdateStatus() != usInserted) {
        // A record that never reached the database has nothing to delete there.
        const int row = currentStoreRow();
        // The statement must run while the record is still current, because its key values are
        // read from the fields. If Apply throws, the row is neither noted nor removed; once noted,
        // DoApplyUpdates does not delete it a second time.
        m_updateObject->Apply(ukDelete);
        m_deletesWritten.insert(row);
    }
    TkvcClientDataSet::InternalDelete();
}

TApplyResult TkvcStdDBClientDataSet::DoApplyUpdates(const TDelta &delta, int maxErrors)
{
    if (!m_updateObject)
        return TkvcClientDataSet::DoApplyUpdates(delta, maxErrors);
    GetDBComponents(this)->RunInWriteTransaction([&] {
        // An exception from Apply ends this loop at the failing record; maxErrors counts only on
        // the path without an update object.
        for (const TDeltaRecord &record : delta.Records) {
            if (record.UpdateKind == ukDelete && m_deletesWritten.contains(record.Row))
                continue;
            // The fields read the changed record while its statements are built and run.
            const int previous = PushReadRow(record.Row);
            const auto pop = qScopeGuard([&] { PopReadRow(previous); });
            m_updateObject->Apply(record.UpdateKind);
        }
    });
    // The notes are removed only after the whole run has succeeded. After an exception they
    // remain, so a repeated call still skips the deletes that were already written.
    for (const TDeltaRecord &record : delta.Records)
        if (record.UpdateKind == ukDelete)
            m_deletesWritten.remove(record.Row);
    return TApplyResult();
}

// --- TkvcStdDBUpdateObject ------------------------------------------------------------------------

TkvcStdDBUpdateObject::TkvcStdDBUpdateObject(QObject *owner) : QObject(owner) {}

TkvcStdDBUpdateObject::~TkvcStdDBUpdateObject()
{
    if (m_dataSet && m_dataSet->m_updateObject == this)
        m_dataSet->m_updateObject = nullptr;
}

void TkvcStdDBUpdateObject::CheckDataSet()
{
    // This only tells the user and does not stop the caller; Apply raises the exception itself
    // afterwards.
    if (!m_dataSet)
        MessageDlg(QStringLiteral("kvcStdDBUpdateObject requires a DataSet"), mtInformation, mbOK);
}

TkvcStdDBUpdateObjectOptions TkvcStdDBUpdateObject::effectiveOptions() const
{
    // The database properties can only add options to those set on the object. m_options itself
    // stays as it is, so the result follows the database in use at each call.
    TkvcStdDBUpdateObjectOptions options = m_options;
    const TDatabaseProperties properties = GetDatabaseProperties(m_dataSet.data());
    if (properties.testFlag(dprWhereAsString))
        options |= uoWhereAsString;
    if (properties.testFlag(dprWhereStringAsString))
        options |= uoWhereStringAsString;
    return options;
}

QString TkvcStdDBUpdateObject::tableNameOf(const TkvcTableUpdateDescr &descr) const
{
    return JoinOwnerTable(descr.Owner, descr.Table, m_dataSet.data());
}

QString TkvcStdDBUpdateObject::valueLiteral(TField *field, const QString &column, TkvcStdDBUpdateObjectOptions) const
{
    // The result takes one of three forms: NULL, a date literal, or a parameter named after the
    // column that ExecStatement has filled from the fields. The null test comes first so that an
    // empty date is not formatted as a date, unless the engine stores a value of its own for it.
    if (field->IsNull() && !WritesNullAsValue(field))
        return QStringLiteral("NULL");
    const TDatabaseProperties properties = GetDatabaseProperties(m_dataSet.data());
    const bool asString = properties.testFlag(dprUpdateDateAsString) || properties.testFlag(dprUpdateAllAsString);
    if (asString && field->DataType() == ftDate)
        return DateToStrDB(true, m_dataSet.data(), field->AsDateTime());
    if (asString && field->DataType() == ftDateTime)
        return DateTimeToStrDB(true, m_dataSet.data(), field->AsDateTime());
    return QLatin1Char(':') + column;
}

bool TkvcStdDBUpdateObject::buildInsert(const TkvcTableUpdateDescr &descr, TkvcStdDBUpdateObjectOptions options,
                                        QString &statement)
{
    QStringList columns, values;
    // Leaving out null columns ties the statement to one record, so it also needs
    // uoBuildWhenNeeded, under which Apply builds anew for each record. A column left out of an
    // INSERT gets the default of the database instead of an explicit NULL.
    const bool skipNulls = options.testFlag(uoBuildWhenNeeded) && options.testFlag(uoNoInsertNulls);
    for (TField *field : *m_dataSet->Fields()) {
        const QString column = updateColumnOf(field, descr);
        if (column.isEmpty())
            continue;
        if (skipNulls && field->IsNull() && !WritesNullAsValue(field))
            continue;
        columns << column;
        values << valueLiteral(field, column, options);
    }
    if (columns.isEmpty())
        return false;
    const QString table = tableNameOf(descr);
    QString columnList = columns.join(QLatin1Char(',')), valueList = values.join(QLatin1Char(','));
    // The call stands before the text is joined, so a change it makes to these variables ends up
    // in the statement.
    CallStatementLists(this, table, true, columnList, valueList);
    statement = QStringLiteral("INSERT INTO ") + table + QStringLiteral(" (") + columnList
                + QStringLiteral(")\r\nVALUES (") + valueList + QLatin1Char(')');
    return true;
}

bool TkvcStdDBUpdateObject::buildUpdate(const TkvcTableUpdateDescr &descr, TkvcStdDBUpdateObjectOptions options,
                                        bool insertKind, QString &statement)
{
    QStringList items;
    // As with the nulls of an INSERT, this depends on the record at hand and so needs
    // uoBuildWhenNeeded too. In a view over two tables where only a column of the second has
    // changed, the first yields no items and gets no UPDATE.
    const bool skipUnchanged = options.testFlag(uoBuildWhenNeeded) && options.testFlag(uoNoModifyNoModified);
    for (TField *field : *m_dataSet->Fields()) {
        const QString column = updateColumnOf(field, descr);
        if (column.isEmpty())
            continue;
        if (skipUnchanged && sameStoredValue(field))
            continue;
        const QString value = valueLiteral(field, column, options);
        if (value == QLatin1String("NULL"))
            items << column + QStringLiteral("=NULL");
        else if (value.startsWith(QLatin1Char(':')))
            items << column + QStringLiteral("=:") + column;
        else
            items << column + QLatin1Char('=') + value;
    }
    if (items.isEmpty())
        return false;
    const QString table = tableNameOf(descr);
    QString columnList, setList = items.join(QStringLiteral("\r\n,"));
    CallStatementLists(this, table, false, columnList, setList);
    statement = QStringLiteral("UPDATE ") + table + QStringLiteral(" SET ") + setList
                + keyCondition(descr, options, insertKind);
    return true;
}

QString TkvcStdDBUpdateObject::keyCondition(const TkvcTableUpdateDescr &descr, TkvcStdDBUpdateObjectOptions options,
                                            bool insertKind) const
{
    QString text;
    // Literal key values need a current record to read from; without one, each key becomes a
    // parameter.
    const bool hasRows = m_dataSet && m_dataSet->Active() && !m_dataSet->IsEmpty();
    for (int i = 0; i < descr.KeyColumns.size(); ++i) {
        const QString &column = descr.KeyColumns[i];
        text += i == 0 ? QStringLiteral(" WHERE ") : QStringLiteral(" AND ");
        TField *field = hasRows ? m_dataSet->FindField(column) : nullptr;
        const bool isString = field && IsStringFieldType(field->DataType());
        const bool literal =
            field && (options.testFlag(uoWhereAsString) || (options.testFlag(uoWhereStringAsString) && isString));
        // For a key id the parameter is :OLD_id in a modify or delete and :id with insertKind. The
        // literal form below makes the same choice: if the key went from 5 to 7, a modify looks
        // for id=5, the row as the database still has it.
        if (!literal) {
            text += column + (insertKind ? QStringLiteral("= :") : QStringLiteral("= :OLD_")) + column;
            continue;
        }
        // An updated row of an inserted view record is found by its current key.
        const QVariant value = storedValue(field, !insertKind);
        // In SQL a comparison with NULL meets no row, hence IS NULL. An empty string key is looked
        // for as well, since a missing text may be stored either way. Within Apply, checkKeys
        // refuses a record with such a key before the statement runs.
        if (isNullVariant(value)) {
            text += isString ? QStringLiteral("(") + column + QStringLiteral(" IS NULL OR ") + column
                                   + QStringLiteral("='')")
                             : column + QStringLiteral(" IS NULL");
            continue;
        }
        QString valueText;
        const TFieldType type = field->DataType();
        if (isString)
            valueText = SQLStr(value.toString(), true, m_dataSet.data());
        else if (isIntegerKey(type))
            valueText = QString::number(value.toLongLong());
        else if (type == ftDate)
            valueText = DateToStrDB(true, m_dataSet.data(), value.toDouble());
        else if (type == ftDateTime)
            valueText = DateTimeToStrDB(true, m_dataSet.data(), value.toDouble());
        else
            valueText = value.toString();
        text += column + QLatin1Char('=') + valueText;
    }
    return text;
}

bool TkvcStdDBUpdateObject::BuildSQL(TUpdateKind kind)
{
    // The list is filled along with the statements and tells checkKeys which key columns were used
    // and whether their current (true) or old (false) values count. A plain INSERT has no key
    // condition and adds nothing.
    m_keyedLines.clear();
    if (!m_dataSet)
        return false;
    const TkvcStdDBUpdateObjectOptions options = effectiveOptions();
    QStringList statements;
    for (const QString &line : m_usedTables) {
        TkvcTableUpdateDescr descr;
        if (!ParseUsedTableLine(line, descr))
            continue;
        QString statement;
        switch (kind) {
        case ukModify:
            if (buildUpdate(descr, options, false, statement)) {
                statements << statement;
                m_keyedLines.emplace_back(descr, false);
            }
            break;
        case ukInsert:
            // The row of an "update:" table exists already when a view record is inserted, so it
            // is updated under its current key instead of being inserted.
            if (descr.UpdateLine) {
                if (buildUpdate(descr, options, true, statement)) {
                    statements << statement;
                    m_keyedLines.emplace_back(descr, true);
                }
            } else if (buildInsert(descr, options, statement)) {
                statements << statement;
            }
            break;
        case ukDelete:
            if (!descr.NoDelete) {
                statements << QStringLiteral("DELETE FROM ") + tableNameOf(descr) + keyCondition(descr, options, false);
                m_keyedLines.emplace_back(descr, false);
            }
            break;
        }
    }
    // ExecSQLList cuts the list at m_separator followed by a line break, so the "!" written here
    // and m_separator have to agree.
    const QString text = statements.join(QStringLiteral("\r\n!\r\n"));
    // Splitting an empty text would give a list with one empty line, and the isEmpty test in Apply
    // would then take the kind for built.
    m_sql[kind] = text.isEmpty() ? QStringList() : text.split(QStringLiteral("\r\n"));
    return !statements.isEmpty();
}

void TkvcStdDBUpdateObject::checkKeys(TUpdateKind kind) const
{
    Q_UNUSED(kind);
    // Only statements from BuildSQL are checked; a list set from outside leaves no entries here. A
    // key column that is no field, or has no value, cannot single out one row, so the change is
    // refused with an exception before anything runs.
    for (const auto &[descr, current] : m_keyedLines) {
        for (const QString &column : descr.KeyColumns) {
            TField *field = m_dataSet->FindField(column);
            if (!field)
                throw EDatabaseError(QStringLiteral("The key column %1 of table %2 is no field of %3: the change is "
                                                    "not written")
                                         .arg(column, descr.Table, m_dataSet->objectName()));
            if (isNullVariant(storedValue(field, !current)))
                throw EDatabaseError(QStringLiteral("The key column %1 of table %2 has no value: the change is not "
                                                    "written")
                                         .arg(column, descr.Table));
        }
    }
}

void TkvcStdDBUpdateObject::Apply(TUpdateKind kind)
{
    m_applyingKind = kind;
    const TkvcStdDBUpdateObjectOptions options = effectiveOptions();
    if (m_usedTables.isEmpty() && !options.testFlag(uoDisableFindUsedTablesWhenEmpty))
        CheckDataSet();
    if (!m_dataSet)
        throw EDatabaseError(QStringLiteral("kvcStdDBUpdateObject requires a DataSet"));
    // Literal key values belong to one record, so a modify or delete has to be built again for
    // each record even without uoBuildWhenNeeded.
    const bool whereAsString = options.testFlag(uoWhereAsString) || options.testFlag(uoWhereStringAsString);
    // An empty list is built as well: running nothing would drop the change
    // from the change log although it never reached the database.
    if (!options.testFlag(uoDisableBuild)
        && (options.testFlag(uoBuildWhenNeeded) || (kind != ukInsert && whereAsString) || m_sql[kind].isEmpty())) {
        // A modify that yields no statement has nothing to write and ends here, before the custom
        // procedure is called. An insert or delete goes on, so the custom procedure still hears of
        // it.
        const bool built = BuildSQL(kind);
        if (kind == ukModify && !built)
            return;
        checkKeys(kind);
    }
    if (kvcCustomUpdateProcedure) {
        QString statements = m_sql[kind].join(QStringLiteral("\r\n"));
        TCustomUpdateAction action = cuaPost;
        kvcCustomUpdateProcedure(kind, m_dataSet, statements, action);
        // The text is stored back, so a change made by the custom procedure is what ExecSQLList
        // runs. With cuaDone nothing is run here.
        m_sql[kind] = statements.isEmpty() ? QStringList() : statements.split(QStringLiteral("\r\n"));
        if (action == cuaDone)
            return;
    }
    // The flag covers the running of the statements, not the building before it, and the guard
    // clears it when a statement throws as well.
    m_applying = true;
    const auto clear = qScopeGuard([this] { m_applying = false; });
    ExecSQLList(kind);
}

void TkvcStdDBUpdateObject::ExecSQLList(TUpdateKind kind)
{
    QString text;
    // Each line gets a line break, the last one too, so a separator at the very end is still
    // found. No line of a statement may itself end with the separator, because the text would be
    // cut there.
    for (const QString &line : m_sql[kind])
        text += line + QStringLiteral("\r\n");
    QStringList statements;
    for (const QString &part : text.split(m_separator + QStringLiteral("\r\n"))) {
        const QString statement = part.trimmed();
        if (!statement.isEmpty())
            statements << statement;
    }
    if (statements.isEmpty())
        return;
    // The statements of one record share a transaction. For a delete from InternalDelete this is
    // the only one; coming from DoApplyUpdates it lies inside the one around the whole delta.
    GetDBComponents(m_dataSet.data())->RunInWriteTransaction([&] {
        for (const QString &statement : statements)
            ExecStatement(statement);
    });
}

void TkvcStdDBUpdateObject::ExecStatement(const QString &statement)
{
    TAbstractDBComponets *services = GetDBComponents(m_dataSet.data());
    try {
        TDataSet *query = services->CreateQuery(nullptr, gqoNew);
        const auto release = qScopeGuard([&] { services->FreeQuery(query); });
        services->SetSQL(query, sqlRawExec, statement);
        // The values come from the fields of the dataset, which during DoApplyUpdates read the
        // record set by PushReadRow.
        if (m_dataSet)
            services->AssignParamsFromFields(query, m_dataSet);
        services->ExecQuery(query, kooReraise);
        // An UPDATE or DELETE of one record of the view must meet exactly one row.
        QString verb;
        // The verb is the run of letters at the start, so "UPDATE orders SET ..." gives "UPDATE".
        // A statement that starts with anything but a letter gives an empty verb, and its row
        // count is not checked.
        for (const QChar c : statement) {
            if (!c.isLetter())
                break;
            verb += c.toUpper();
        }
        // 0 rows means that the key meets no record any more, 2 or more that it is not unique for
        // the table. A negative count is let through. The exception is raised inside the try
        // block, so its message gets the statement text as well.
        const int rows = services->GetRowsAffected(query);
        if ((verb == QLatin1String("UPDATE") || verb == QLatin1String("DELETE")) && rows >= 0 && rows != 1)
            throw EDatabaseError(QStringLiteral("The statement changed %1 rows instead of one").arg(rows));
    } catch (const Exception &e) {
        // The message is extended on a clone because the caught exception is const. Raising the
        // clone instead of a new EDatabaseError lets outer handlers still tell the kind of error.
        std::unique_ptr<Exception> copy(e.Clone());
        copy->SetMessage(e.Message() + QStringLiteral("\r\n") + statement);
        copy->Raise();
    } catch (const std::exception &e) {
        throw EDatabaseError(QString::fromUtf8(e.what()) + QStringLiteral("\r\n") + statement);
    }
}

TAuthorities TkvcStdDBUpdateObject::GetTableAuthorities(const TDataSetPermission &permission) const
{
    // Without a table list the general rights apply as they are. Otherwise Authorities2 is the
    // starting point and each used table can only take rights away; a table without an entry
    // changes nothing.
    if (permission.Tables.isEmpty())
        return permission.Authorities;
    TAuthorities rights = permission.Authorities2;
    for (const QString &line : m_usedTables) {
        // The owner stays in the name here, unlike in ParseUsedTableLine: a line for "x.orders"
        // matches an entry "x.orders" but not "orders".
        QString table = line.section(QLatin1Char(','), 0, 0).trimmed();
        takePrefix(table, QStringLiteral("update:"));
        takePrefix(table, QStringLiteral("nodelete:"));
        for (const TTablePermission &entry : permission.Tables)
            if (entry.TableName.compare(table, Qt::CaseInsensitive) == 0) {
                // Only the first entry for a table counts. A right remains only if no matching
                // entry lacks it, so the strictest table decides for the whole view.
                rights &= entry.Authorities;
                break;
            }
    }
    return rights;
}
