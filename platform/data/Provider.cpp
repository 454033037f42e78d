/*
 * Carries rows from a source dataset to a client dataset and writes the client's logged changes
 * back to the database. GetRecords runs the source with the client's command and parameters, then
 * copies its rows or hands them over. On the way back, ApplyUpdates walks the delta, normally
 * inside its own transaction, and lets a handler or ResolveRecord deal with each record.
 * ResolveRecord builds one INSERT, UPDATE or DELETE from the field definitions that GetRecords
 * filled with origins, key marks and provider flags, so these settings decide what is written and
 * how a row is found.
 */
#include "platform/data/Provider.h"
#include "platform/data/ADODB.h"

#include <memory>

namespace {

bool isNullVariant(const QVariant &v)
{
    return !v.isValid() || v.isNull();
}

QString quoteName(const QString &name)
{
    // Doubling inner quotes keeps the name one identifier: a"b becomes "a""b".
    QString n = name;
    n.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + n + QLatin1Char('"');
}

// "table.column" or "column" of a column's origin, split.
void splitOrigin(const QString &origin, QString &table, QString &column)
{
    // The last dot separates the column, so "a.b.c" gives table "a.b" and column "c".
    const int dot = int(origin.lastIndexOf(QLatin1Char('.')));
    if (dot < 0) {
        table.clear();
        column = origin;
    } else {
        table = origin.left(dot);
        column = origin.mid(dot + 1);
    }
}

void bindCell(JetStatement &st, int index, const TFieldDef &def, const QVariant &v)
{
    // The order of the tests matters: null comes first for every type, and dates already held as
    // Qt values are split from those held as numbers. Any nonzero boolean is stored as 1, so -1
    // and 1 end up equal.
    if (isNullVariant(v))
        st.bindNull(index);
    else if (IsDateFieldType(def.DataType) && (v.typeId() == QMetaType::QDateTime || v.typeId() == QMetaType::QDate))
        st.bindValue(index, v); // an invalid one binds as NULL
    else if (IsDateFieldType(def.DataType))
        st.bindDateTime(index, v.toDouble());
    else if (def.DataType == ftBoolean)
        st.bindInt64(index, v.toLongLong() != 0 ? 1 : 0);
    else if (StoreKindOf(def.DataType) == TStoreKind::Blob)
        st.bindBlob(index, v.toByteArray());
    else
        st.bindValue(index, v);
}

} // namespace

TDataSetProvider::TDataSetProvider(QObject *owner) : QObject(owner) {}

void TDataSetProvider::GetRecords(TClientDataSet *client)
{
    TDataSet *ds = m_dataSet;
    if (!ds)
        throw EDatabaseError(QStringLiteral("%1: Missing DataSet property").arg(objectName()));
    // Noted before the dataset is closed and reopened below, since it decides later whether the
    // rows may be taken away from it.
    const bool wasActive = ds->Active();
    auto *ado = qobject_cast<TCustomADODataSet *>(ds);
    if (ado) {
        if (!client->CommandText().isEmpty()) {
            if (auto *q = qobject_cast<TADOQuery *>(ado))
                q->SetSQLText(client->CommandText());
            else
                ado->SetCommandText(client->CommandText());
        }
        // The client's parameters replace the query's values of the same names.
        if (!client->Params().IsEmpty())
            ado->Parameters().AssignValues(client->Params());
    }
    // An open dataset still shows the result of its former command or parameters; closing it makes
    // Open run it again.
    if (ds->Active() && (ado || !client->Params().IsEmpty()))
        ds->Close();
    ds->Open();
    // Works on a copy of the definitions, overlaid with the settings of the field objects. FieldNo
    // counts from 1, so field 1 belongs to defs[0]. The key flag is moved out of ProviderFlags
    // into InKey, where ResolveRecord looks for it.
    std::vector<TFieldDef> defs = ds->FieldDefs();
    for (TField *f : *ds->Fields())
        if (f->IsDataField() && f->FieldNo() > 0 && size_t(f->FieldNo()) <= defs.size()) {
            TFieldDef &d = defs[size_t(f->FieldNo() - 1)];
            d.ProviderFlags = f->ProviderFlags() & ~int(pfInKey);
            d.InKey = (f->ProviderFlags() & pfInKey) != 0;
            d.Origin = f->Origin();
            d.Required = f->Required();
            d.ReadOnly = f->ReadOnly();
        }
    // A query opened for the client hands over the rows it read and the rest
    // of its result, which the client reads on demand; one that stays open
    // for others (or shows only some of its rows) gives a copy of all its rows.
    const bool handOver = !wasActive && !ds->Filtered();
    const int rows = handOver ? ds->loadedRowCount() : ds->rowCount();
    // Maps each visible position to its row in the store, so the client gets the rows in the order
    // the dataset shows them.
    std::vector<int> order;
    order.reserve(size_t(rows));
    for (int i = 0; i < rows; ++i)
        order.push_back(ds->storeRowAt(i));
    if (!handOver) {
        client->LoadData(defs, ds->store(), order);
        if (!wasActive)
            ds->Close();
    } else {
        // The query is closed right after: its rows move to the client.
        std::unique_ptr<TRowCursor> rest = ds->TakeRowCursor();
        // The cursor and the store are taken before Close, while the dataset still holds them. The
        // cursor is attached after LoadData, so the remaining rows follow those already loaded.
        client->LoadData(defs, ds->TakeStore(), order);
        client->SetRowCursor(std::move(rest));
        ds->Close();
    }
}

// A table component's own name comes first, then the first base table found among the columns. The
// handler runs last and sees the name found so far.
QString TDataSetProvider::TableName() const
{
    QString table;
    if (m_dataSet) {
        if (auto *t = qobject_cast<TADOTable *>(m_dataSet.data()))
            table = t->TableName();
        if (table.isEmpty())
            for (const TFieldDef &d : m_dataSet->FieldDefs())
                if (!d.BaseTable.isEmpty()) {
                    table = d.BaseTable;
                    break;
                }
    }
    if (OnGetTableName)
        OnGetTableName(const_cast<TDataSetProvider *>(this), m_dataSet, table);
    return table;
}

// Writes one change as a single statement. Values are bound to '?' marks in the order they were
// collected, so binds must grow in the same order as the SQL text.
void TDataSetProvider::ResolveRecord(const TDelta &delta, const TDeltaRecord &record)
{
    auto *ado = qobject_cast<TCustomADODataSet *>(m_dataSet.data());
    if (!ado || !ado->Connection())
        throw EDatabaseError(
            QStringLiteral("%1: Unable to resolve the changes: the dataset has no connection").arg(objectName()));
    const QString table = TableName();
    if (table.isEmpty())
        throw EDatabaseError(QStringLiteral("Unable to resolve records. Table name not found."));
    // Columns of the table: the origin names it, or the column has no origin at all.
    struct Col
    {
        int index;
        QString name;
    };
    std::vector<Col> cols;
    for (size_t i = 0; i < delta.Fields.size(); ++i) {
        const TFieldDef &d = delta.Fields[i];
        QString t, c;
        // For table Orders, an origin "Orders.Id" gives the column Id, while "Customers.Name" from
        // a join is left out of the statement.
        splitOrigin(d.Origin.isEmpty() ? d.Name : d.Origin, t, c);
        if (t.isEmpty() || t.compare(table, Qt::CaseInsensitive) == 0)
            cols.push_back({int(i), c});
    }
    JetDatabase &db = ado->Connection()->Engine();
    QString sql;
    std::vector<std::pair<int, QVariant>> binds;
    auto where = [&]() {
        QStringList parts;
        for (const Col &c : cols) {
            const TFieldDef &d = delta.Fields[size_t(c.index)];
            bool use = false;
            // The key columns take part in every mode. The changed mode adds the old values of
            // modified columns, so another user's edit of the same column makes the statement
            // match no row. A delete has no changed columns and goes by the key alone there.
            switch (m_updateMode) {
            case upWhereKeyOnly: use = d.InKey; break;
            case upWhereChanged:
                use = d.InKey || (record.UpdateKind == ukModify && record.Changed[size_t(c.index)]);
                break;
            case upWhereAll: use = d.InKey || (d.ProviderFlags & pfInWhere); break;
            }
            // Blobs and memos are not compared, even when they are marked as key or changed.
            if (!use || StoreKindOf(d.DataType) == TStoreKind::Blob || d.DataType == ftMemo || d.DataType == ftWideMemo)
                continue;
            const QVariant &old = record.OldValues[size_t(c.index)];
            // In SQL a comparison with NULL by "=" matches no row, so a null old value needs IS
            // NULL and binds nothing.
            if (isNullVariant(old)) {
                parts << quoteName(c.name) + QStringLiteral(" IS NULL");
            } else {
                parts << quoteName(c.name) + QStringLiteral(" = ?");
                binds.emplace_back(c.index, old);
            }
        }
        // Without a condition the UPDATE or DELETE would hit every row of the table.
        if (parts.isEmpty())
            throw EDatabaseError(QStringLiteral("Unable to find record. No key specified."));
        return QStringLiteral(" WHERE ") + parts.join(QStringLiteral(" AND "));
    };
    switch (record.UpdateKind) {
    case ukInsert: {
        QStringList names, marks;
        for (const Col &c : cols) {
            const TFieldDef &d = delta.Fields[size_t(c.index)];
            // Null values are left out, so the database can apply the column's default.
            // Auto-increment columns are left for it to number.
            if (!(d.ProviderFlags & pfInUpdate) || d.AutoIncrement || isNullVariant(record.NewValues[size_t(c.index)]))
                continue;
            names << quoteName(c.name);
            marks << QStringLiteral("?");
            binds.emplace_back(c.index, record.NewValues[size_t(c.index)]);
        }
        sql = names.isEmpty() ? QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(quoteName(table))
                              : QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                    .arg(quoteName(table), names.join(QLatin1Char(',')), marks.join(QLatin1Char(',')));
        break;
    }
    case ukModify: {
        QStringList sets;
        for (const Col &c : cols) {
            const TFieldDef &d = delta.Fields[size_t(c.index)];
            if (!(d.ProviderFlags & pfInUpdate) || d.AutoIncrement || !record.Changed[size_t(c.index)])
                continue;
            sets << quoteName(c.name) + QStringLiteral(" = ?");
            binds.emplace_back(c.index, record.NewValues[size_t(c.index)]);
        }
        // Nothing to write counts as success. It must return before where(), which could throw for
        // a missing key.
        if (sets.isEmpty())
            return;
        sql = QStringLiteral("UPDATE %1 SET %2").arg(quoteName(table), sets.join(QLatin1Char(',')));
        // Called after the SET values are bound, as its marks come later in the text. A new Qty on
        // key 7 gives SET "Qty" = ? WHERE "Id" = ?, bound to the new Qty and then 7.
        sql += where();
        break;
    }
    case ukDelete:
        sql = QStringLiteral("DELETE FROM %1").arg(quoteName(table));
        sql += where();
        break;
    }
    JetStatement st = db.prepareNative(sql);
    int i = 0;
    for (const auto &b : binds)
        bindCell(st, i++, delta.Fields[size_t(b.first)], b.second);
    // No row matched the old values, so the record is gone or was altered since it was read. An
    // insert has no such condition to check.
    if (st.execute() == 0 && record.UpdateKind != ukInsert)
        throw EDatabaseError(QStringLiteral("Record not found or changed by another user"));
}

TApplyResult TDataSetProvider::ApplyUpdates(const TDelta &delta, int maxErrors, TClientDataSet *)
{
    TApplyResult result;
    auto *ado = qobject_cast<TCustomADODataSet *>(m_dataSet.data());
    TADOConnection *conn = ado ? ado->Connection() : nullptr;
    // A transaction already open belongs to the caller, who must commit it or roll it back; this
    // method then does neither.
    const bool ownTransaction = conn && !conn->InTransaction();
    if (ownTransaction)
        conn->BeginTrans();
    for (size_t i = 0; i < delta.Records.size(); ++i) {
        const TDeltaRecord &rec = delta.Records[i];
        try {
            bool applied = false;
            // A handler that sets applied has done the write itself, and the generated statement
            // is skipped.
            if (BeforeUpdateRecord)
                BeforeUpdateRecord(this, m_dataSet, delta, rec, applied);
            if (!applied)
                ResolveRecord(delta, rec);
        } catch (const EAbort &) {
            // An abort ends the whole run and is passed on, instead of being logged as an error of
            // one record.
            if (ownTransaction)
                conn->RollbackTrans();
            throw;
        } catch (const Exception &e) {
            TUpdateError err;
            err.RecordIndex = int(i);
            int code = 0;
            if (const auto *ole = dynamic_cast<const EOleException *>(&e))
                code = ole->ErrorCode();
            else if (const auto *jet = dynamic_cast<const EJetError *>(&e))
                code = jet->ResultCode();
            err.Error = EReconcileError(e.Message(), e.ClassName(), code);
            result.Errors.push_back(std::move(err));
            // A negative maxErrors sets no limit, 0 stops at the first error and 1 at the second.
            // Below the limit the loop goes on, and the good records are committed at the end
            // despite the errors.
            if (maxErrors >= 0 && int(result.Errors.size()) > maxErrors) {
                result.RolledBack = true;
                result.Processed = int(i) + 1;
                break;
            }
        } catch (...) {
            if (ownTransaction)
                conn->RollbackTrans();
            throw;
        }
    }
    if (ownTransaction) {
        if (result.RolledBack)
            conn->RollbackTrans();
        else
            conn->CommitTrans();
    } else if (result.RolledBack) {
        // Without a transaction of our own nothing can be undone here: what
        // was written stays written and leaves the log; the rest stays pending.
        result.RolledBack = false;
    }
    return result;
}
