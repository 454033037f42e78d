/*
 * Builds fields, queries, tables and data sources in code, each owned by the object passed in. The
 * text, key and calculated makers go through AddField, which attaches a field to its dataset only
 * after naming and sizing it; AddFieldOfType keeps the same order for a type known only at run
 * time. ClearFields removes such fields before a new set is declared.
 */
#include "common/utlStdDataSets.h"

#include "common2/adodb/mmADOQuery.h"
#include "platform/data/ADODB.h"

#include <vector>

TField *AddFieldOfType(TDataSet *dataSet, TFieldType type, const QString &name, int size, const QString &label)
{
    TField *f = CreateFieldOfType(type, dataSet);
    f->SetFieldName(name);
    if (size > 0)
        f->SetSize(size);
    if (!label.isEmpty())
        f->SetDisplayLabel(label);
    f->SetDataSet(dataSet);
    return f;
}

TWideStringField *AddText(TDataSet *dataSet, const QString &name, int size, const QString &label, bool visible)
{
    return AddField<TWideStringField>(dataSet, name, label, visible, size);
}

TIntegerField *AddKey(TDataSet *dataSet, const QString &name)
{
    return AddField<TIntegerField>(dataSet, name, QString(), false);
}

TWideStringField *AddCalc(TDataSet *dataSet, const QString &name, const QString &label, bool visible, int size)
{
    TWideStringField *f = AddText(dataSet, name, size, label, visible);
    f->SetFieldKind(fkCalculated);
    return f;
}

void ClearFields(TDataSet *dataSet)
{
    // A copy: freeing a field takes it out of the list.
    std::vector<TField *> fields(dataSet->Fields()->begin(), dataSet->Fields()->end());
    // Only fields parented to the dataset are deleted; one that has another owner stays in the
    // list.
    for (TField *f : fields)
        if (f->parent() == dataSet)
            delete f;
}

TmmADOQuery *MakeQuery(QObject *owner, const QString &name, const QString &sql)
{
    auto *q = new TmmADOQuery(owner);
    q->setObjectName(name);
    // An empty statement is not set, so the caller can supply one later.
    if (!sql.isEmpty())
        q->SetSQLText(sql);
    return q;
}

TADOTable *MakeBlobTable(QObject *owner, const QString &name, const QString &table, const QString &keyName,
                         const QString &blobName)
{
    auto *t = new TADOTable(owner);
    t->setObjectName(name);
    t->SetTableName(table);
    AddField<TIntegerField>(t, keyName)->SetRequired(true);
    AddField<TBlobField>(t, blobName);
    return t;
}

TDataSource *MakeSource(QObject *owner, const QString &name, TDataSet *dataSet, bool autoEdit)
{
    auto *s = new TDataSource(owner);
    s->setObjectName(name);
    s->SetAutoEdit(autoEdit);
    // Without a dataset the source stays unconnected until one is set.
    if (dataSet)
        s->SetDataSet(dataSet);
    return s;
}
