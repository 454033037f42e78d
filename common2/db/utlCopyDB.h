#pragma once
// Copying all detail rows of one parent to another parent in the database,
// each copy with a new key, calling the application back per row.
#include "common2/db/utlCopy.h"

#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>

class TDataSet;

// stage 0 before the first copy, 1 after the last.
using TCopyProgressProc = std::function<void(int stage, int count, TDataSet *dataSet, const QVariant &newParent)>;
// True when it has set the key field of the new row itself.
using TCopyNewKeyFunc = std::function<bool(TArrayOfVariants &values, TDataSet *dataSet)>;
using TCopyAfterProc = std::function<void(const QVariant &oldKey, const QVariant &newKey, TDataSet *dataSet)>;
// Called with the values written into the new row, just before it is posted.
using TCopyValuesProc = std::function<void(TArrayOfVariants &values, TDataSet *dataSet)>;

// "INSERT INTO table (f1,f2,...) VALUES (:f1,:f2,...)" over the dataset's fields.
void BuildInsertSQLForDataSet(TDataSet *dataSet, const QString &table, QString &text);
// The condition "column=<value as a literal of its type>", "column IS NULL" for a null value.
QString ValueCondition(const QString &column, const QVariant &value);

// Copies the detail rows of the old parent to the new parent; True when every
// row went through. A row that cannot be posted is cancelled and the copying
// goes on; the answer is then False.
bool CopyDetailRecords(const QString &table, const QString &keyField, const QString &parentField,
                       const QString &extraCondition, TkvcCopyOptions readOptions, const QString &fieldList,
                       const TCopyProgressProc &progress, const TCopyNewKeyFunc &newKey,
                       const TCopyAfterProc &afterCopy, const QVariant &newParent, const QVariant &oldParent);
// The same for a table without a single key field: the rows are copied whole.
bool CopyDetailRecordsNoKey(const QString &table, const QString &parentField, const QVariant &oldParent,
                            const QString &extraCondition, TkvcCopyOptions readOptions, const QString &fieldList,
                            const TCopyProgressProc &progress, const TCopyValuesProc &values,
                            const QVariant &newParent);
// The same for a table whose key has several columns (at most 10), through a table dataset.
bool CopyDetailRecordsMultiKey(const QString &table, const QStringList &keyFields, const TCopyProgressProc &progress,
                               const QVariant &newParent, const QVariant &oldParent, const QString &parentField);
