/*
 * Reads tables of an ODBC data source row by row and hands them out through a table of plain
 * function pointers. Connecting yields an opaque Connection, opening a table on it yields a Rows
 * with the statement and its column types, and each fetch advances that statement and turns the
 * requested columns into QVariants. Failures travel as EDatabaseError up to the lambdas of the
 * table, where ModuleGuard wraps the call. A Rows uses its Connection's handle without keeping it
 * alive, so it must be closed before the connection is.
 */
#include "modules/odbc/OdbcModule.h"

#include "modules/ModuleGuard.h"

#include <QByteArray>
#include <QDateTime>
#include <memory>

#include <sql.h>
#include <sqlext.h>

namespace {

// The statement and connection handles, freed in order.
struct Handle
{
    // Set before the handle is allocated, because reset() passes it to SQLFreeHandle, which must
    // be told the right kind.
    SQLSMALLINT type = 0;
    SQLHANDLE h = SQL_NULL_HANDLE;
    Handle() = default;
    // A copy would free the same handle a second time.
    Handle(const Handle &) = delete;
    Handle &operator=(const Handle &) = delete;
    ~Handle() { reset(); }
    void reset()
    {
        if (h != SQL_NULL_HANDLE)
            SQLFreeHandle(type, h);
        // Cleared so that a second reset() does nothing: Connection resets its handles by hand,
        // and their own destructors then call it again.
        h = SQL_NULL_HANDLE;
    }
};

// SQL_SUCCESS_WITH_INFO counts as success, which the piecewise reading in Rows::read relies on,
// since a truncated piece answers that. SQL_NO_DATA does not count, so callers that expect it test
// for it first.
bool ok(SQLRETURN rc)
{
    return rc == SQL_SUCCESS || rc == SQL_SUCCESS_WITH_INFO;
}

// The first diagnostic of a handle: its state and, for statements, its text
// (a connection's text may repeat the connection's attributes, so only the
// state is given for it).
QString diagnostic(SQLSMALLINT type, SQLHANDLE h, bool withText)
{
    SQLCHAR state[6] = {0};
    SQLINTEGER native = 0;
    SQLCHAR text[512] = {0};
    SQLSMALLINT len = 0;
    // Only record 1 is asked for. With no record the result is empty, and fail() then leaves out
    // the parentheses.
    if (!ok(SQLGetDiagRecA(type, h, 1, state, &native, text, sizeof text, &len)))
        return QString();
    QString s = QStringLiteral("SQLSTATE %1").arg(QString::fromLatin1(reinterpret_cast<char *>(state)));
    if (withText)
        s += QStringLiteral(": ") + QString::fromUtf8(reinterpret_cast<char *>(text));
    return s;
}

bool isBinary(SQLSMALLINT t)
{
    return t == SQL_BINARY || t == SQL_VARBINARY || t == SQL_LONGVARBINARY;
}
// Accepts the ODBC 3 type codes as well as the older ones, since a driver may report either.
bool isTemporal(SQLSMALLINT t)
{
    return t == SQL_TYPE_DATE || t == SQL_TYPE_TIME || t == SQL_TYPE_TIMESTAMP || t == SQL_DATE || t == SQL_TIME
           || t == SQL_TIMESTAMP;
}
bool isInteger(SQLSMALLINT t)
{
    return t == SQL_INTEGER || t == SQL_SMALLINT || t == SQL_TINYINT || t == SQL_BIGINT || t == SQL_BIT;
}
// DECIMAL and NUMERIC are fetched as double too, which keeps about 15 significant digits.
bool isReal(SQLSMALLINT t)
{
    return t == SQL_REAL || t == SQL_FLOAT || t == SQL_DOUBLE || t == SQL_DECIMAL || t == SQL_NUMERIC;
}

[[noreturn]] void fail(const QString &what, SQLSMALLINT type, SQLHANDLE h, bool withText)
{
    const QString d = diagnostic(type, h, withText);
    throw EDatabaseError(d.isEmpty() ? what : what + QStringLiteral(" (") + d + QLatin1Char(')'));
}

// ODBC demands this order at the end: disconnect, free the connection handle, then its
// environment. The flag keeps SQLDisconnect away from a handle that was allocated but never
// connected.
struct Connection
{
    Handle env, dbc;
    bool connected = false;
    ~Connection()
    {
        if (connected)
            SQLDisconnect(dbc.h);
        dbc.reset();
        env.reset();
    }
};

struct Rows
{
    Handle st;
    QString table;
    QList<SQLSMALLINT> types;

    // Reads one column of the current row as a value for the program's database.
    static QVariant read(SQLHSTMT st, SQLUSMALLINT col, SQLSMALLINT type)
    {
        // Receives the length or SQL_NULL_DATA. A NULL column leaves the value at 0, so only this
        // tells it from a real zero.
        SQLLEN ind = 0;
        if (isInteger(type)) {
            SQLBIGINT v = 0;
            if (!ok(SQLGetData(st, col, SQL_C_SBIGINT, &v, 0, &ind)))
                fail(QStringLiteral("Cannot read a column"), SQL_HANDLE_STMT, st, true);
            return ind == SQL_NULL_DATA ? QVariant() : QVariant(qlonglong(v));
        }
        if (isReal(type)) {
            double v = 0;
            if (!ok(SQLGetData(st, col, SQL_C_DOUBLE, &v, 0, &ind)))
                fail(QStringLiteral("Cannot read a column"), SQL_HANDLE_STMT, st, true);
            return ind == SQL_NULL_DATA ? QVariant() : QVariant(v);
        }
        if (isTemporal(type)) {
            SQL_TIMESTAMP_STRUCT ts{};
            if (!ok(SQLGetData(st, col, SQL_C_TYPE_TIMESTAMP, &ts, sizeof ts, &ind)))
                fail(QStringLiteral("Cannot read a column"), SQL_HANDLE_STMT, st, true);
            if (ind == SQL_NULL_DATA)
                return QVariant();
            // The fraction counts nanoseconds and QTime wants milliseconds: 250000000 / 1000000
            // gives 250. An invalid date becomes 1899-12-30, day zero of OLE dates, and an invalid
            // time midnight, so a column that is not NULL still yields a valid QDateTime.
            const QDate d(ts.year, ts.month, ts.day);
            const QTime t(ts.hour, ts.minute, ts.second, int(ts.fraction / 1000000));
            return QDateTime(d.isValid() ? d : QDate(1899, 12, 30), t.isValid() ? t : QTime(0, 0));
        }
        // Text and bytes come in pieces until the driver has no more.
        const bool binary = isBinary(type);
        QByteArray all;
        char buffer[8192];
        for (;;) {
            // Each call goes on where the previous one for this column stopped.
            const SQLRETURN rc = SQLGetData(st, col, binary ? SQL_C_BINARY : SQL_C_CHAR, buffer, sizeof buffer, &ind);
            if (rc == SQL_NO_DATA)
                break;
            if (!ok(rc))
                fail(QStringLiteral("Cannot read a column"), SQL_HANDLE_STMT, st, true);
            if (ind == SQL_NULL_DATA)
                return QVariant();
            // A text piece ends with a NUL that is not data, so it carries at most 8191 bytes; a
            // binary piece can fill all 8192.
            const qsizetype room = binary ? qsizetype(sizeof buffer) : qsizetype(sizeof buffer) - 1;
            // The driver reports what was left before this call, not what it delivered. A text of
            // 20000 bytes reports 20000, 11809 and 3618, and the appended pieces are 8191, 8191
            // and 3618. With SQL_NO_TOTAL the length is unknown and the piece is taken as full.
            const qsizetype got = (ind == SQL_NO_TOTAL || ind > room) ? room : qsizetype(ind);
            all.append(buffer, got);
            // Plain success marks the last piece; success with info means more may follow.
            if (rc == SQL_SUCCESS)
                break;
        }
        return binary ? QVariant(all) : QVariant(QString::fromUtf8(all));
    }
};

void connect(const QString &dataSource, Connection &o, QString &state)
{
    o.env.type = SQL_HANDLE_ENV;
    if (!ok(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &o.env.h)))
        throw EDatabaseError(QStringLiteral("The ODBC driver manager cannot be used"));
    // The version has to be declared before a connection handle can be allocated from the
    // environment.
    SQLSetEnvAttr(o.env.h, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
    o.dbc.type = SQL_HANDLE_DBC;
    if (!ok(SQLAllocHandle(SQL_HANDLE_DBC, o.env.h, &o.dbc.h)))
        throw EDatabaseError(QStringLiteral("The ODBC driver manager cannot be used"));
    // In seconds, and effective only when set before connecting.
    SQLSetConnectAttr(o.dbc.h, SQL_ATTR_LOGIN_TIMEOUT, reinterpret_cast<SQLPOINTER>(15), 0);
    // The data source by name only: user and password, where the source needs
    // them, stay in its own configuration.
    const QByteArray dsn = dataSource.toUtf8();
    const SQLRETURN rc = SQLConnectA(o.dbc.h, reinterpret_cast<SQLCHAR *>(const_cast<char *>(dsn.constData())), SQL_NTS,
                                     nullptr, 0, nullptr, 0);
    if (!ok(rc)) {
        // The caller names the source; only the state is added.
        state = diagnostic(SQL_HANDLE_DBC, o.dbc.h, false);
        throw EDatabaseError(QString());
    }
    // From here on the destructor must disconnect.
    o.connected = true;
    // A hint to the driver; the statements run here are SELECTs only.
    SQLSetConnectAttr(o.dbc.h, SQL_ATTR_ACCESS_MODE, reinterpret_cast<SQLPOINTER>(SQL_MODE_READ_ONLY), 0);
}

void openTable(Connection &o, const QString &table, Rows &r, QStringList &columns)
{
    r.table = table;
    r.st.type = SQL_HANDLE_STMT;
    // There is no statement to question yet if this fails, so the diagnostic comes from the
    // connection and carries its state alone.
    if (!ok(SQLAllocHandle(SQL_HANDLE_STMT, o.dbc.h, &r.st.h)))
        fail(QStringLiteral("Cannot read table %1").arg(table), SQL_HANDLE_DBC, o.dbc.h, false);
    // The old tables belong to the owner "kv"; a source without owners has them plain.
    // The names come from the program's own list, never from outside.
    QByteArray sql = "SELECT * FROM kv." + table.toLatin1();
    if (!ok(SQLExecDirectA(r.st.h, reinterpret_cast<SQLCHAR *>(sql.data()), SQL_NTS))) {
        // Whatever made the first query fail, the plain name is tried next on the same handle,
        // closed first for reuse. If both fail, the message describes the second attempt.
        SQLFreeStmt(r.st.h, SQL_CLOSE);
        sql = "SELECT * FROM " + table.toLatin1();
        if (!ok(SQLExecDirectA(r.st.h, reinterpret_cast<SQLCHAR *>(sql.data()), SQL_NTS)))
            fail(QStringLiteral("Cannot read table %1 of the old database").arg(table), SQL_HANDLE_STMT, r.st.h, true);
    }
    SQLSMALLINT count = 0;
    SQLNumResultCols(r.st.h, &count);
    // ODBC counts columns from 1 while the lists count from 0, so types[0] describes column 1;
    // fetch() adds the 1 back.
    for (SQLUSMALLINT i = 1; i <= SQLUSMALLINT(count); ++i) {
        SQLCHAR name[256] = {0};
        SQLSMALLINT nameLen = 0, type = 0, digits = 0, nullable = 0;
        SQLULEN size = 0;
        SQLDescribeColA(r.st.h, i, name, sizeof name, &nameLen, &type, &size, &digits, &nullable);
        columns << QString::fromUtf8(reinterpret_cast<char *>(name));
        r.types << type;
    }
}

void fetch(Rows &r, const QList<int> &columns, QVariantList &values, bool &more)
{
    values.clear();
    const SQLRETURN rc = SQLFetch(r.st.h);
    more = rc != SQL_NO_DATA;
    if (!more)
        return;
    if (!ok(rc))
        fail(QStringLiteral("Cannot read table %1 of the old database").arg(r.table), SQL_HANDLE_STMT, r.st.h, true);
    // Ascending order matters because many drivers let SQLGetData move only forward within a row.
    for (int c : columns)
        values << Rows::read(r.st.h, SQLUSMALLINT(c + 1), r.types.value(c));
}

const TOdbcModule kTable{
    [](const QString &dataSource, void **connection, QString *message, QString *state) {
        *connection = nullptr;
        // Emptied up front, so a failure before the connection attempt reports no state.
        state->clear();
        return ModuleGuard(message, [&] {
            auto o = std::make_unique<Connection>();
            // If this throws, the unique_ptr frees whatever handles were already made and the
            // caller's pointer stays null; ownership passes on only after success.
            connect(dataSource, *o, *state);
            *connection = o.release();
        });
    },
    [](void *connection) { delete static_cast<Connection *>(connection); },
    [](void *connection, const QString &table, void **rows, QStringList *columns, QString *message) {
        *rows = nullptr;
        return ModuleGuard(message, [&] {
            auto r = std::make_unique<Rows>();
            columns->clear();
            openTable(*static_cast<Connection *>(connection), table, *r, *columns);
            *rows = r.release();
        });
    },
    [](void *rows, const QList<int> &columns, QVariantList *values, bool *more, QString *message) {
        return ModuleGuard(message, [&] { fetch(*static_cast<Rows *>(rows), columns, *values, *more); });
    },
    [](void *rows) { delete static_cast<Rows *>(rows); },
};

} // namespace

TESSARO_MODULE_ENTRY tessaro_odbc_v1()
{
    return &kTable;
}
