#pragma once
// Shared types of the data layer: the open options passed to nearly every data
// call, the kinds of SQL text, the query options and the result codes. They sit
// in the core so that the database framework component (whose events take
// them) and the database services above it share one definition; the services
// interface itself is utlAbstractDB in common2/db.
#include <QFlags>
#include <QtGlobal>

// Open options (16 bits, bit 0 first).
enum TkvcOpenOption : quint16 {
    kooCloseBefore = 1u << 0,           // close an open dataset before opening it
    kooSilent = 1u << 1,                // swallow a failure, report it through the result
    kooReraise = 1u << 2,               // raise a failure again, without a message
    kooShowAndReraise = 1u << 3,        // show through the exception routine, then raise again
    kooShowAndAbort = 1u << 4,          // show through the exception routine, end in an abort
    kooAuthorityPassed = 1u << 5,       // the caller has checked the select right
    kooRawExec = 1u << 6,               // take the text unchanged (no vendor rewrite)
    kooEnableMore = 1u << 7,            // more than one result row is allowed
    kooRecordCount = 1u << 8,           // an integer scalar query answers the number of rows
    kooCountMax = 1u << 9,              // first column a count, second the wanted value
    kooDoNotAssignDefaultDB = 1u << 10, // do not give the dataset the default connection
    kooWriteLog = 1u << 11,             // write the call to the log
};
Q_DECLARE_FLAGS(TkvcOpenOptions, TkvcOpenOption)
Q_DECLARE_OPERATORS_FOR_FLAGS(TkvcOpenOptions)

// Kind of an SQL text handed to the database services.
enum TSQLStringType : quint8 {
    sqlSelect, // the select text of a query or client dataset
    sqlInsert, // statement lists of an update object
    sqlUpdate,
    sqlDelete,
    sqlInsertExec, // one statement to execute
    sqlUpdateExec,
    sqlDeleteExec,
    sqlUnknownType, // one statement whose kind is found out: insert, else update
    sqlRawExec,     // a statement taken unchanged
};

// Query options (one byte, bit 0 first).
enum TGetQueryOption : quint8 {
    gqoNew = 1u << 0, // a new query instead of the shared default query
    gqoWW = 1u << 1,
    gqoKvc = 1u << 2,
    gqoUpdateObject = 1u << 3,
    gqoUpdateMulti = 1u << 4,
};
Q_DECLARE_FLAGS(TGetQueryOptions, TGetQueryOption)
Q_DECLARE_OPERATORS_FOR_FLAGS(TGetQueryOptions)

// Result codes of the data calls (one byte).
using TkvcDBResult = quint8;
constexpr TkvcDBResult kdbOk = 0;           // done
constexpr TkvcDBResult kdbFailed = 2;       // failed, or no row
constexpr TkvcDBResult kdbNotSupported = 8; // not supported by this implementation
constexpr TkvcDBResult kdbCountZero = 32;   // GetSQLInteger with kooCountMax: the count is 0

// Dataset kinds asked by IsDataSetKind (any combination).
constexpr quint8 kdkQuery = 2;
constexpr quint8 kdkTable = 4;

// Options of ExecTransaction (one byte).
constexpr quint8 ketSwallow = 8;  // swallow a failure: no message, no refresh, result stays True
constexpr quint8 ketReraise = 16; // raise a failure again
