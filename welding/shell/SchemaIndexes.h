#pragma once
// The secondary indexes of the delivered schema (welding/shell/schema/tessaro.sql,
// built into the program): tools/makedb makes them with the tables, and a
// database file made before an index was added gets it on its first
// read-write open.
#include <QList>
#include <QString>
#include <QStringList>

class JetDatabase;

struct TSchemaIndex
{
    QString name;
    QString sql; // the CREATE INDEX statement as the schema writes it
};

// The indexes a schema text declares: each CREATE INDEX statement stands on
// one line of its own.
QList<TSchemaIndex> SchemaIndexes(const QString &schemaText);
// Those of the schema built into the program.
QList<TSchemaIndex> DeliveredIndexes();

// Creates on `db` the indexes of `indexes` it lacks, in one transaction, and
// answers their names. An index that cannot be made on this file (its table
// or column is missing) is left out and named in `failure`; so is the whole
// step when the file cannot be written now (another program holds it), so
// that the next open tries again. A file opened read-only is left as it is.
QStringList CreateMissingIndexes(JetDatabase &db, const QList<TSchemaIndex> &indexes, QString *failure = nullptr);
