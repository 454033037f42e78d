#pragma once
// Brings the key table back in line with the data: for every catalogue table
// with one key column ending in "_id", the stored highest key is raised to the
// highest key in use. It is never lowered: a lowered counter would hand out
// keys that rows already hold, or held before they were deleted.
#include "common2/db/utlDatabaseDescr.h"

#include <QString>

class QObject;

// True when the column's name ends in "_id" (without regard to case).
bool IsIdColumn(const QString &columnName);
// Never raises: the first failure is shown and ends the run.
void SyncKeySvTable(const TDBTableDescr *catalogue, int count, QObject *component = nullptr);
// Shows a failure through the exception routine and raises it again.
void SyncKeySvEntry(const QString &tableName, const QString &keyColumn, const QString &keyTableName);
