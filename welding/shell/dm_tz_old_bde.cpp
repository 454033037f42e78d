#include "welding/shell/dm_tz_old_bde.h"

#include "common2/core/utlLocalize.h"
#include "platform/data/ADODB.h"
#include "platform/vcl/SysUtils.h"

#include <QDateTime>
#include <QSet>

#include <sql.h>
#include <sqlext.h>

namespace {

const char *const kDeleteOrder[] = {"qs_bewert_prf",    "qs_persn_doku",
                                    "qs_sklageblb",     "qs_z_mch",
                                    "qs_z_proben",      "qs_wpar_verl",
                                    "qs_wpar_schw",     "qs_wpar_erg_zug",
                                    "qs_wpar_erg_kerb", "qs_wpar_erg_biege",
                                    "qs_wpar_anlage",   "qs_wpar",
                                    "qs_asme_tat",      "qs_asme_prf",
                                    "qs_asme",          "qs_z_vrl",
                                    "qs_z_tat",         "qs_z_prf",
                                    "qs_z_287",         "qs_wpsfl",
                                    "qs_wpsna",         "qs_wps",
                                    "qs_peblb",         "qs_persn",
                                    "qs_sklage",        "qs_pqr_doku",
                                    "qs_auftr_doku",    "qs_pruefer",
                                    "qs_bewert",        "qs_man_rem",
                                    "qs_man_prfstelle", "qs_userpr",
                                    "qs_firma",         "qs_wb",
                                    "qs_tempvblb",      "qs_tempverl",
                                    "qs_skblb",         "qs_skizz",
                                    "qs_pqrwp",         "qs_pqr",
                                    "qs_pulvr",         "qs_szw",
                                    "qs_ntabm",         "qs_naht",
                                    "qs_stoff",         "qs_loblb",
                                    "qs_logo",          "qs_keysv",
                                    "qs_kateg",         "qs_config",
                                    "qs_gas",           "qs_blatt",
                                    "qs_auftr"};

// The statement and connection handles, freed in order.
struct Handle
{
    SQLSMALLINT type = 0;
    SQLHANDLE h = SQL_NULL_HANDLE;
    Handle() = default;
    Handle(const Handle &) = delete;
    Handle &operator=(const Handle &) = delete;
    ~Handle() { reset(); }
    void reset()
    {
        if (h != SQL_NULL_HANDLE)
            SQLFreeHandle(type, h);
        h = SQL_NULL_HANDLE;
    }
};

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
bool isTemporal(SQLSMALLINT t)
{
    return t == SQL_TYPE_DATE || t == SQL_TYPE_TIME || t == SQL_TYPE_TIMESTAMP || t == SQL_DATE || t == SQL_TIME
           || t == SQL_TIMESTAMP;
}
bool isInteger(SQLSMALLINT t)
{
    return t == SQL_INTEGER || t == SQL_SMALLINT || t == SQL_TINYINT || t == SQL_BIGINT || t == SQL_BIT;
}
bool isReal(SQLSMALLINT t)
{
    return t == SQL_REAL || t == SQL_FLOAT || t == SQL_DOUBLE || t == SQL_DECIMAL || t == SQL_NUMERIC;
}

} // namespace

struct Tdm_tz_old_bde_datamod::Odbc
{
    Handle env, dbc;
    bool connected = false;

    void fail(const QString &what, SQLSMALLINT type, SQLHANDLE h, bool withText)
    {
        const QString d = diagnostic(type, h, withText);
        throw EDatabaseError(d.isEmpty() ? what : what + QStringLiteral(" (") + d + QLatin1Char(')'));
    }

    // Reads one column of the current row as a value for the program's database.
    QVariant read(SQLHSTMT st, SQLUSMALLINT col, SQLSMALLINT type)
    {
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
            const QDate d(ts.year, ts.month, ts.day);
            const QTime t(ts.hour, ts.minute, ts.second, int(ts.fraction / 1000000));
            return QDateTime(d.isValid() ? d : QDate(1899, 12, 30), t.isValid() ? t : QTime(0, 0));
        }
        // Text and bytes come in pieces until the driver has no more.
        const bool binary = isBinary(type);
        QByteArray all;
        char buffer[8192];
        for (;;) {
            const SQLRETURN rc = SQLGetData(st, col, binary ? SQL_C_BINARY : SQL_C_CHAR, buffer, sizeof buffer, &ind);
            if (rc == SQL_NO_DATA)
                break;
            if (!ok(rc))
                fail(QStringLiteral("Cannot read a column"), SQL_HANDLE_STMT, st, true);
            if (ind == SQL_NULL_DATA)
                return QVariant();
            const qsizetype room = binary ? qsizetype(sizeof buffer) : qsizetype(sizeof buffer) - 1;
            const qsizetype got = (ind == SQL_NO_TOTAL || ind > room) ? room : qsizetype(ind);
            all.append(buffer, got);
            if (rc == SQL_SUCCESS)
                break;
        }
        return binary ? QVariant(all) : QVariant(QString::fromUtf8(all));
    }
};

QString OldDataSourceName()
{
    return QStringLiteral("Kavlin Tessaro");
}

QStringList TakeoverDeleteOrder()
{
    QStringList list;
    for (const char *t : kDeleteOrder)
        list << QLatin1String(t);
    return list;
}

QStringList TakeoverCopyOrder()
{
    // The delete order reversed, with the documents of a person right after
    // its pictures and the key table last, so that keys drawn afterwards go
    // on from the old counters.
    QStringList list = TakeoverDeleteOrder();
    std::reverse(list.begin(), list.end());
    list.removeAll(QStringLiteral("qs_persn_doku"));
    list.removeAll(QStringLiteral("qs_keysv"));
    list.insert(list.indexOf(QStringLiteral("qs_peblb")) + 1, QStringLiteral("qs_persn_doku"));
    list.append(QStringLiteral("qs_keysv"));
    return list;
}

Tdm_tz_old_bde_datamod::Tdm_tz_old_bde_datamod(TADOConnection *target, QObject *owner)
    : QObject(owner), m_odbc(std::make_unique<Odbc>()), m_target(target), m_dataSourceName(OldDataSourceName())
{
    setObjectName(QStringLiteral("dm_tz_old_bde_datamod"));
}

Tdm_tz_old_bde_datamod::~Tdm_tz_old_bde_datamod()
{
    Disconnect();
}

void Tdm_tz_old_bde_datamod::Connect()
{
    Disconnect();
    Odbc &o = *m_odbc;
    o.env.type = SQL_HANDLE_ENV;
    if (!ok(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &o.env.h)))
        throw EDatabaseError(QStringLiteral("The ODBC driver manager cannot be used"));
    SQLSetEnvAttr(o.env.h, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
    o.dbc.type = SQL_HANDLE_DBC;
    if (!ok(SQLAllocHandle(SQL_HANDLE_DBC, o.env.h, &o.dbc.h)))
        throw EDatabaseError(QStringLiteral("The ODBC driver manager cannot be used"));
    SQLSetConnectAttr(o.dbc.h, SQL_ATTR_LOGIN_TIMEOUT, reinterpret_cast<SQLPOINTER>(15), 0);
    // The data source by name only: user and password, where the source needs
    // them, stay in its own configuration.
    const QByteArray dsn = m_dataSourceName.toUtf8();
    const SQLRETURN rc = SQLConnectA(o.dbc.h, reinterpret_cast<SQLCHAR *>(const_cast<char *>(dsn.constData())), SQL_NTS,
                                     nullptr, 0, nullptr, 0);
    if (!ok(rc))
        o.fail(LangText(QStringLiteral("Keine Verbindung zur ODBC-Datenquelle \"%1\""),
                        QStringLiteral("Cannot connect to the ODBC data source \"%1\""))
                   .arg(m_dataSourceName),
               SQL_HANDLE_DBC, o.dbc.h, false);
    o.connected = true;
    SQLSetConnectAttr(o.dbc.h, SQL_ATTR_ACCESS_MODE, reinterpret_cast<SQLPOINTER>(SQL_MODE_READ_ONLY), 0);
}

bool Tdm_tz_old_bde_datamod::Connected() const
{
    return m_odbc->connected;
}

void Tdm_tz_old_bde_datamod::Disconnect()
{
    Odbc &o = *m_odbc;
    if (o.connected)
        SQLDisconnect(o.dbc.h);
    o.connected = false;
    o.dbc.reset();
    o.env.reset();
}

void Tdm_tz_old_bde_datamod::ClearTable(const QString &table)
{
    if (Log)
        Log(LangText(QStringLiteral("Entfernen von Daten aus %1 ..."), QStringLiteral("removing data from %1 ..."))
                .arg(table));
    m_target->Execute(QStringLiteral("DELETE FROM ") + table);
}

void Tdm_tz_old_bde_datamod::CopyTable(const QString &table)
{
    if (Log)
        Log(LangText(QStringLiteral("kopiere %1 ...").arg(table), QStringLiteral("copying ...")));
    if (!Connected())
        throw EDatabaseError(QStringLiteral("The old database is not connected"));
    Odbc &o = *m_odbc;
    Handle st;
    st.type = SQL_HANDLE_STMT;
    if (!ok(SQLAllocHandle(SQL_HANDLE_STMT, o.dbc.h, &st.h)))
        o.fail(QStringLiteral("Cannot read table %1").arg(table), SQL_HANDLE_DBC, o.dbc.h, false);
    // The old tables belong to the owner "kv"; a source without owners has them plain.
    // The names come from the program's own list, never from outside.
    QByteArray sql = "SELECT * FROM kv." + table.toLatin1();
    if (!ok(SQLExecDirectA(st.h, reinterpret_cast<SQLCHAR *>(sql.data()), SQL_NTS))) {
        SQLFreeStmt(st.h, SQL_CLOSE);
        sql = "SELECT * FROM " + table.toLatin1();
        if (!ok(SQLExecDirectA(st.h, reinterpret_cast<SQLCHAR *>(sql.data()), SQL_NTS)))
            o.fail(QStringLiteral("Cannot read table %1 of the old database").arg(table), SQL_HANDLE_STMT, st.h, true);
    }
    SQLSMALLINT count = 0;
    SQLNumResultCols(st.h, &count);

    JetDatabase &db = m_target->Engine();
    QHash<QString, QString> targetColumns; // lower case -> as named
    for (const JetColumnInfo &c : db.columns(table))
        targetColumns.insert(c.name.toLower(), c.name);
    struct Source
    {
        SQLUSMALLINT index;
        SQLSMALLINT type;
    };
    QList<Source> sources;
    QStringList names;
    for (SQLUSMALLINT i = 1; i <= SQLUSMALLINT(count); ++i) {
        SQLCHAR name[256] = {0};
        SQLSMALLINT nameLen = 0, type = 0, digits = 0, nullable = 0;
        SQLULEN size = 0;
        SQLDescribeColA(st.h, i, name, sizeof name, &nameLen, &type, &size, &digits, &nullable);
        const QString column = QString::fromUtf8(reinterpret_cast<char *>(name));
        const auto found = targetColumns.constFind(column.toLower());
        if (found == targetColumns.constEnd())
            continue; // the new table has no such column
        sources.append({i, type});
        names << found.value();
    }
    if (names.isEmpty())
        return;
    QStringList marks;
    for (int i = 0; i < names.size(); ++i)
        marks << QStringLiteral("?");
    JetStatement insert = db.prepare(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                         .arg(table, names.join(QLatin1Char(',')), marks.join(QLatin1Char(','))));
    int row = 0;
    for (;;) {
        const SQLRETURN rc = SQLFetch(st.h);
        if (rc == SQL_NO_DATA)
            break;
        if (!ok(rc))
            o.fail(QStringLiteral("Cannot read table %1 of the old database").arg(table), SQL_HANDLE_STMT, st.h, true);
        ++row;
        if (BeforeRow)
            BeforeRow(table, row);
        insert.reset();
        for (int i = 0; i < sources.size(); ++i) {
            insert.bindValue(i, o.read(st.h, sources[i].index, sources[i].type));
        }
        insert.execute();
    }
}
