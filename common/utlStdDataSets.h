#pragma once
// The non-visual components a window or data module sets up in code: its
// queries, data sources and persistent fields. A window lists them in a short
// table at the top of its .cpp and builds them with these makers, so every
// window names, sizes and labels its fields the same way and a grid shows
// them as the window declared them.
//
// A field made here belongs to its dataset (Qt parent) and is one of its
// persistent fields; the dataset must be closed while fields are added.
#include "platform/data/DB.h"

#include <QString>

class QObject;
class TADOTable;
class TmmADOQuery;

// Adds a persistent field of class F; an empty `label` keeps the field name as
// its caption. `visible` False hides it in grids; `size` 0 keeps the default.
template <class F>
F *AddField(TDataSet *dataSet, const QString &name, const QString &label = QString(), bool visible = true, int size = 0)
{
    auto *f = new F(dataSet);
    f->SetFieldName(name);
    if (!label.isEmpty())
        f->SetDisplayLabel(label);
    f->SetVisible(visible);
    if (size > 0)
        f->SetSize(size);
    f->SetDataSet(dataSet);
    return f;
}

// A persistent field of the class the platform makes for `type`.
TField *AddFieldOfType(TDataSet *dataSet, TFieldType type, const QString &name, int size = 0,
                       const QString &label = QString());
// A text field of `size` characters.
TWideStringField *AddText(TDataSet *dataSet, const QString &name, int size, const QString &label = QString(),
                          bool visible = true);
// A hidden integer key.
TIntegerField *AddKey(TDataSet *dataSet, const QString &name);
// A calculated text field, filled by the dataset's OnCalcFields.
TWideStringField *AddCalc(TDataSet *dataSet, const QString &name, const QString &label = QString(), bool visible = true,
                          int size = 40);
// Frees the persistent fields the dataset owns (it must be closed), so that
// a window can declare them again for a new statement.
void ClearFields(TDataSet *dataSet);

// Any other non-visual component of the table (a provider, an update object,
// a connection), named as the translation tables and the edit controller
// find it.
template <class C> C *MakeNamed(QObject *owner, const QString &name)
{
    auto *c = new C(owner);
    c->setObjectName(name);
    return c;
}

// A query of the program's database services with its statement.
TmmADOQuery *MakeQuery(QObject *owner, const QString &name, const QString &sql = QString());
// A table of one picture per key: the required integer key and the blob.
TADOTable *MakeBlobTable(QObject *owner, const QString &name, const QString &table, const QString &keyName,
                         const QString &blobName);
// A data source over `dataSet` (may be nullptr), editing on typing only with `autoEdit`.
TDataSource *MakeSource(QObject *owner, const QString &name, TDataSet *dataSet = nullptr, bool autoEdit = true);
