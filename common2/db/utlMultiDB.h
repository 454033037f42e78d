#pragma once
// The vendor rewrite of the program's SQL. Statements are written once, with
// every table name qualified by the owner (kv.qs_wps); these routines rewrite
// the table names of SELECT, INSERT, UPDATE and DELETE statements for the
// vendor of the global database framework: the owner is cut (MS Jet) or put
// in front, names are upper-cased where the vendor wants it, and MSSQL gets
// the bare table name as alias in FROM lists. Nothing else in a statement is
// touched: keywords are found outside string literals and outside brackets,
// and the text around the table names keeps its case and blanks.
#include <QString>

// One item of a table list, possibly with an alias after a blank
// ("kv.qs_wps w"). True when it changed.
bool ConvertTableName(QString &tableEntry, bool inFromList);
void ConvertTableNameTo(const QString &tableEntry, QString &result);

// Splits a SELECT at FROM, WHERE and ORDER BY (words outside brackets and
// literals). The select part is untrimmed, the others are trimmed; the WHERE
// and ORDER BY parts begin with their keyword. False when there is no FROM.
bool SplitSelectSQL(const QString &selectText, QString &selectPart, QString &fromPart, QString &wherePart,
                    QString &orderByPart);

// Converts every table name of a FROM list: comma lists, every join form
// (JOIN, INNER JOIN, LEFT/RIGHT [OUTER] JOIN, ...), Jet's bracketed joins
// and sub-selects. True when some name changed (the list is replaced then).
bool ConvertFromList(QString &fromList);
// The FROM list of a SELECT; true when it changed.
bool ConvertSelectFrom(QString &selectText);
// The sub-selects of EXISTS (...) in a text; throws Exception
// "lack of ')' in \"...\"" when a bracket is not closed.
bool ConvertExistsSubselects(QString &text);
// The FROM list and the EXISTS sub-selects of the WHERE part.
bool ConvertSelectSQL(const QString &selectText, QString &result);

// True when the statement has the form and was rebuilt; the statement comes
// back unchanged and False when it is empty or lacks a keyword.
bool ConvertUpdateSQL(const QString &statement, QString &result);
bool ConvertInsertSQL(const QString &statement, QString &result);
bool ConvertDeleteSQL(const QString &statement, QString &result);

// A list of statements joined by `separator` (none: one statement). Each
// further statement is appended as "\r\n" + separator + statement. True when
// any statement was rebuilt.
bool ConvertUpdateSQLList(const QString &statements, QString &result, const QString &separator);
bool ConvertDeleteSQLList(const QString &statements, QString &result, const QString &separator);
bool ConvertInsertSQLList(const QString &statements, QString &result, const QString &separator);
