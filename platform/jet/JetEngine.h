#pragma once
// The database engine: an SQLite file (SQLCipher, optionally keyed) that
// accepts the Jet SQL the program sends. Statements are translated once when
// prepared; rows are read straight from the SQLite cursor without going through
// QVariant, so that datasets can fetch large results quickly.
//
// Texts compare and sort as Jet sorts German text: without regard to case,
// umlauts with their base letters, "ß" as "ss". Text columns are declared with
// the collation JetCollationName ("JETTEXT"), date columns with
// JetDateCollationName ("JETDATE"); every column made through Jet SQL gets
// them. LIKE is our own case-insensitive one that knows '%'/'_', Jet's '*'/'?',
// '#' for a digit and character lists ("[a-c]", "[!M]").
//
// Dates are stored as text in one canonical form that sorts correctly:
// "yyyy-MM-dd hh:mm:ss" (always with the time; midnight for a plain date).
#include "platform/vcl/SysUtils.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>

struct sqlite3;
struct sqlite3_stmt;

// Name of the collation every text column is declared with.
inline constexpr const char *JetCollationName = "JETTEXT";
// Name of the collation date columns are declared with: a text that is a
// date ("2004-06-15", "2004-06-15 00:00:00") compares as that date.
inline constexpr const char *JetDateCollationName = "JETDATE";

// --- errors ---------------------------------------------------------------------
// A fault of the engine. The message names only the data source, never a key.
class EJetError : public EDatabaseError
{
public:
    EJetError(QString message, int sqliteCode) : EDatabaseError(std::move(message)), m_code(sqliteCode) {}
    explicit EJetError(QString message) : EJetError(std::move(message), 1) {}
    // The SQLite result code (primary or extended) that caused the error.
    int ResultCode() const { return m_code; }
    QString ClassName() const override { return QStringLiteral("EJetError"); }
    Exception *Clone() const override { return new EJetError(*this); }
    [[noreturn]] void Raise() const override { throw *this; }

private:
    int m_code;
};

// --- connection strings ----------------------------------------------------------
// "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=...;Jet OLEDB:Database Password=...;..."
struct JetConnectionString
{
    QString provider;
    QString dataSource;
    QString password; // becomes the SQLCipher key; never shown
    QString userId;
    bool readOnly = false;                // "Mode=Read" / "Mode=Share Deny Write" etc. with read only
    QList<QPair<QString, QString>> items; // every item as it stood (keys trimmed)

    static JetConnectionString parse(const QString &text);
    // The value of an item, keys compared without regard to case; empty when absent.
    QString value(const QString &key) const;
};

// --- dates --------------------------------------------------------------------------
// Canonical stored text of a date-time number ("2024-06-05 09:05:07").
QString JetDateTimeText(TDateTime value);
QString JetDateTimeText(const QDateTime &value);
QString JetDateTimeText(const QDate &value);
// Reads the canonical form (also without time, or with 'T', or with
// fractional seconds); false when the text is no date.
bool JetParseDateTime(QStringView text, TDateTime &out);
bool JetParseDateTime(QStringView text, QDateTime &out);

// --- translation ------------------------------------------------------------------
// The result of translating one Jet statement.
struct JetTranslation
{
    QString sql;            // SQLite text; :name and ? parameters stay as they were
    QStringList parameters; // distinct parameter names in order of first appearance (without ':')
    // Set for "ALTER TABLE t ALTER COLUMN c type": the engine carries it out itself.
    bool isAlterColumn = false;
    QString alterTable, alterColumn, alterType;
};

// Translates Jet SQL into SQLite SQL: #m/d/yyyy [h:n:s]# literals (blanks
// allowed) into canonical date texts, "+" between string pieces and
// CHAR(0x..) into "||" and char(), SELECT [DISTINCT] TOP n into LIMIT n,
// IIF into iif, True/False into 1/0, an owner "kv." before a table name
// removed, Jet functions SQLite lacks into our own. Literals and quoted
// identifiers are never changed inside. Throws EJetError on malformed input
// (an unterminated literal, a date literal that is no date).
JetTranslation TranslateJetSql(const QString &jetSql);
// Only the SQL text of TranslateJetSql.
QString JetToSqlite(const QString &jetSql);

// --- schema information ---------------------------------------------------------------
struct JetColumnInfo
{
    QString name;
    QString declType; // as declared ("TEXT(50) COLLATE JETTEXT" gives "TEXT(50)")
    bool notNull = false;
    bool primaryKey = false;
    bool autoIncrement = false;
    QString defaultValue; // SQL text of the default, empty when none
};

class JetDatabase;

// --- prepared statement / cursor --------------------------------------------------------
enum class JetType { Null, Integer, Float, Text, Blob };

// A statement belongs to the database object that prepared it and must not
// outlive that object. After close() its statements refuse to run; the file is
// let go when the last of them is destroyed.
class JetStatement
{
public:
    JetStatement() = default;
    ~JetStatement();
    JetStatement(JetStatement &&other) noexcept;
    JetStatement &operator=(JetStatement &&other) noexcept;
    JetStatement(const JetStatement &) = delete;
    JetStatement &operator=(const JetStatement &) = delete;

    bool isValid() const { return m_stmt != nullptr || m_special != nullptr; }
    sqlite3_stmt *handle() const { return m_stmt; }
    const QString &sql() const { return m_sql; } // the translated text

    // Parameters: distinct names in order of first appearance; index is 0-based.
    int parameterCount() const;
    QString parameterName(int index) const;        // without ':'; empty for '?'
    int parameterIndex(const QString &name) const; // -1 when unknown; ':' optional, case-insensitive

    void bindNull(int index);
    void bindInt64(int index, qint64 value);
    void bindDouble(int index, double value);
    void bindText(int index, const QString &value);
    void bindText(int index, QByteArrayView utf8);
    void bindBlob(int index, QByteArrayView bytes);
    void bindDateTime(int index, TDateTime value); // canonical date text
    // Null, bool, integers, doubles, strings, byte arrays, QDate/QDateTime (canonical text).
    void bindValue(int index, const QVariant &value);
    void bindValue(const QString &name, const QVariant &value); // throws EJetError when unknown
    void clearBindings();

    // Runs to the next row: true when a row is there, false when done. Throws EJetError.
    bool step();
    // Back to before the first row; bindings stay.
    void reset();
    // Runs a statement that returns no rows (or drops them); answers the changes count.
    int execute();
    bool atEnd() const { return m_done; }

    // Columns of the result.
    int columnCount() const;
    QString columnName(int col) const;
    QString columnDeclType(int col) const;      // empty for an expression
    QString columnTableName(int col) const;     // base table, empty for an expression
    QString columnOriginName(int col) const;    // base column, empty for an expression
    int columnIndex(const QString &name) const; // -1 when none; without regard to case

    // Values of the current row (valid after step() answered true).
    JetType columnType(int col) const;
    bool isNull(int col) const;
    qint64 int64(int col) const;
    double toDouble(int col) const;
    QString text(int col) const;
    QByteArrayView textUtf8(int col) const; // valid until the next step/reset
    QByteArrayView blob(int col) const;     // valid until the next step/reset
    QVariant value(int col) const;          // slow path: Null, qlonglong, double, QString, QByteArray

private:
    friend class JetDatabase;
    void check(int rc, const char *what) const;
    sqlite3_stmt *m_stmt = nullptr;
    JetDatabase *m_db = nullptr;
    QString m_sql;
    QStringList m_params;
    bool m_done = false;
    std::function<int()> m_special; // statements the engine carries out itself
};

// --- connection -----------------------------------------------------------------------------
class JetDatabase
{
public:
    JetDatabase();
    ~JetDatabase();
    JetDatabase(const JetDatabase &) = delete;
    JetDatabase &operator=(const JetDatabase &) = delete;

    // Opens (creating when `create`) the file; an empty key opens it unencrypted.
    // Sets WAL journal, foreign keys on, the busy timeout, our collation and functions.
    // Throws EJetError naming only the file on any failure (wrong key included).
    void open(const QString &path, const QString &key = QString(), bool create = true, bool readOnly = false);
    void openConnectionString(const QString &connectionString, bool create = false);
    void close();
    bool isOpen() const { return m_db != nullptr; }
    QString dataSource() const { return m_path; }
    sqlite3 *handle() const { return m_db; }
    // True when the open file cannot be written: opened read-only, or the file or its folder refuses writing.
    bool isReadOnly() const;

    // Milliseconds a statement waits for another writer before failing (default 10000).
    void setBusyTimeout(int ms);
    int busyTimeout() const { return m_busyTimeout; }

    // Prepares Jet SQL (translated) or SQLite SQL as it stands.
    JetStatement prepare(const QString &jetSql);
    JetStatement prepareNative(const QString &sqliteSql);

    // Runs one Jet statement with positional (0-based, distinct names in order) parameters;
    // answers the changes count.
    int execute(const QString &jetSql, const QVariantList &params = QVariantList());
    // Runs SQLite text as it stands, several statements allowed, no parameters.
    void executeNative(const QString &sqliteSql);

    // Transactions. begin() is deferred: it takes the write lock only at the first
    // change, and fails at once with SQLITE_BUSY when another process wrote in
    // between; a transaction that writes should therefore use beginImmediate(),
    // which takes the write lock at once (waiting up to the busy timeout).
    // A cursor that is still stepping keeps its read snapshot: reset it before
    // writing through the same connection after other processes may have written.
    void begin();
    void beginImmediate();
    void commit();
    void rollback();
    bool inTransaction() const;

    // Called once before each statement that may write (and before every
    // statement run as text: transactions, savepoints), so that results still
    // being read on demand can be read to their end first: their rows then
    // come from the snapshot they started in, and the write does not fail on
    // a read snapshot that another process has moved past.
    void setBeforeWrite(std::function<void()> handler) { m_beforeWrite = std::move(handler); }

    qint64 lastInsertRowId() const;
    int changes() const;
    QString lastError() const; // text of the last failure, naming only the data source

    // Schema.
    QStringList tableNames() const;               // user tables, sorted
    bool tableExists(const QString &table) const; // without regard to case
    QList<JetColumnInfo> columns(const QString &table) const;

    // Carries out "ALTER TABLE table ALTER COLUMN column type": success when the
    // column already has that type; otherwise the table is rebuilt with the new
    // type, keeping its rows, indexes and triggers. Answers true when it changed anything.
    bool alterColumn(const QString &table, const QString &column, const QString &type);

private:
    friend class JetStatement;
    [[noreturn]] void fail(int rc, const QString &what) const;
    void reindexForCollation();
    void setLastError(const QString &text) const { m_lastError = text; }
    void aboutToWrite();
    sqlite3 *m_db = nullptr;
    std::function<void()> m_beforeWrite;
    bool m_inBeforeWrite = false;
    QString m_path;
    int m_busyTimeout = 10000;
    mutable QString m_lastError;
};

// Compares two texts the way the collation JETTEXT does (<0, 0, >0).
int JetCompareText(QStringView a, QStringView b);
// Jet's LIKE as the program sends it: '%' or '*' any run of characters, '_' or
// '?' exactly one; everything else matches itself without regard to case.
// With an escape character, it makes the next character match itself.
bool JetLike(QStringView pattern, QStringView text, QChar escape = QChar());
