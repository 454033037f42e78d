#pragma once
// Refusing to delete a record that other records still refer to, found
// through the table catalogue rather than through foreign keys of the
// database, and the report that tells the user where the record is used.
#include "common2/db/utlDatabaseDescr.h"
#include "common2/db/utlSearchResult.h"

#include <QString>
#include <QStringList>

class QObject;
class TDataSet;

// The referring rows' condition: fk[i] compared with the value of the
// dataset's field keyColumns[i], joined by " AND ". Throws Exception
// "a_fkcols<>a_pkcols" when the lists differ in length.
QString BuildReferenceWhere(const QStringList &fkColumns, const QStringList &keyColumns, TDataSet *dataSet);
// Collects the rows of owner.table that refer to the dataset's current row
// (at most 20); True when any exists.
bool AddReferringRecords(const TDBTableDescr *catalogue, int count, SearchResults &results, TDataSet *dataSet,
                         const QStringList &keyColumns, const QStringList &fkColumns, const QString &table,
                         const QString &owner);
// AddReferringRecords for every reference of the table's entry.
bool CheckTableReferences(const TDBTableDescr *catalogue, int count, SearchResults &results, TDataSet *dataSet,
                          const QString &tableName);
// The tables a delete through the dataset removes rows from: those of a table
// or query, or, for a client dataset, those its update object writes (else
// those of its provider's dataset). False when none can be named.
bool GetDeletedTables(TDataSet *dataSet, QStringList &tables);
// Checks every table of the dataset and writes the report; True when any row refers.
bool BuildRestrictReport(const TDBTableDescr *catalogue, int count, TDataSet *dataSet, QString &text);
// True when the delete must be refused; the user has then been shown the report.
bool IsRestrictedDelete(const TDBTableDescr *catalogue, int count, QObject *dataSet);
