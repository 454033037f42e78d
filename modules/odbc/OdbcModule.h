#pragma once
// The module that reads the older database through unixODBC
// (libtessaro_odbc.so).
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

struct TOdbcModule
{
    // Each answers a TModuleStatus with the reason in message; the
    // diagnostic of a connection names only its state, never its attributes.
    // Connects the data source by name only, read-only. A refused connection
    // answers failed with an empty message and the diagnostic's state
    // ("SQLSTATE 08001", or empty) in *state.
    int (*Connect)(const QString &dataSource, void **connection, QString *message, QString *state);
    void (*Disconnect)(void *connection);
    // All rows of the table of owner "kv", or of the table itself when the
    // source has no owners; the names of its columns in their order.
    int (*OpenTable)(void *connection, const QString &table, void **rows, QStringList *columns, QString *message);
    // The next row's values of the columns (from 0, ascending); false in
    // *more at the end.
    int (*Fetch)(void *rows, const QList<int> &columns, QVariantList *values, bool *more, QString *message);
    void (*CloseTable)(void *rows);
};

#define TESSARO_ODBC_MODULE "tessaro_odbc"
#define TESSARO_ODBC_ENTRY "tessaro_odbc_v1"
