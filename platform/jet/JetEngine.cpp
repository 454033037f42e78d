// The database engine over the SQLite C API of SQLCipher.
#define SQLITE_HAS_CODEC 1
#include <sqlite3.h>

#include "platform/jet/JetEngine.h"
#include "platform/jet/JetInternal.h"
#include "platform/jet/JetKeyDerivation.h"

#include <QDateTime>
#include <QFileInfo>
#include <QScopeGuard>

#include <cmath>
#include <cstring>

// --- connection strings --------------------------------------------------------------

JetConnectionString JetConnectionString::parse(const QString &text)
{
    // One pass over the text: each turn of the loop reads one item and leaves i just behind its
    // ';', or at n or beyond when the text is used up. The named fields are filled from the items
    // at the end.
    JetConnectionString cs;
    const qsizetype n = text.size();
    qsizetype i = 0;
    while (i < n) {
        // name up to '='
        const qsizetype eq = text.indexOf(QLatin1Char('='), i);
        const qsizetype semi = text.indexOf(QLatin1Char(';'), i);
        // A ';' before the next '=' ends an item that has no value. In "Exclusive;Mode=Read" semi
        // is 9 and eq is 14, so "Exclusive" is kept with a null value and i moves to 10.
        if (eq < 0 || (semi >= 0 && semi < eq)) {
            // an item without a value
            const qsizetype end = semi < 0 ? n : semi;
            const QString name = text.mid(i, end - i).trimmed();
            if (!name.isEmpty())
                cs.items.append({name, QString()});
            i = end + 1;
            continue;
        }
        const QString name = text.mid(i, eq - i).trimmed();
        i = eq + 1;
        // Skipping blanks here lets a quote be recognised in "Password= 'x'" too.
        while (i < n && text.at(i) == QLatin1Char(' '))
            ++i;
        QString value;
        if (i < n && (text.at(i) == QLatin1Char('"') || text.at(i) == QLatin1Char('\''))) {
            // a quoted value may hold ';'; a doubled quote stands for one
            const QChar q = text.at(i++);
            while (i < n) {
                // Two quotes in a row add one to the value and reading goes on, so "a""b" gives
                // a"b. A single one ends the value. Without a closing quote the value runs to the
                // end of the text.
                if (text.at(i) == q) {
                    if (i + 1 < n && text.at(i + 1) == q) {
                        value += q;
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                value += text.at(i++);
            }
            // Whatever stands between the closing quote and the next ';' is dropped.
            const qsizetype end = text.indexOf(QLatin1Char(';'), i);
            i = end < 0 ? n : end + 1;
        } else {
            const qsizetype end = text.indexOf(QLatin1Char(';'), i);
            value = text.mid(i, (end < 0 ? n : end) - i).trimmed();
            i = end < 0 ? n : end + 1;
        }
        if (!name.isEmpty())
            cs.items.append({name, value});
    }
    cs.provider = cs.value(QStringLiteral("Provider"));
    cs.dataSource = cs.value(QStringLiteral("Data Source"));
    cs.password = cs.value(QStringLiteral("Jet OLEDB:Database Password"));
    // The plain "Password" item counts only when the Jet item is absent or empty.
    if (cs.password.isEmpty())
        cs.password = cs.value(QStringLiteral("Password"));
    cs.userId = cs.value(QStringLiteral("User ID"));
    const QString mode = cs.value(QStringLiteral("Mode"));
    // Only the exact word "Read", in any case, makes the connection read-only; "ReadWrite" or a
    // missing Mode does not.
    cs.readOnly = mode.compare(QLatin1String("Read"), Qt::CaseInsensitive) == 0;
    return cs;
}

// Names are compared without regard to case and the first match wins, so a repeated item later in
// the string has no effect here. A missing item and an item without a value both give a null
// string.
QString JetConnectionString::value(const QString &key) const
{
    for (const auto &item : items)
        if (item.first.compare(key, Qt::CaseInsensitive) == 0)
            return item.second;
    return QString();
}

// --- SQLite functions and collation ------------------------------------------------------

namespace {

// The text has to be fetched before its byte count: sqlite3_value_text may convert the value, and
// sqlite3_value_bytes then gives the length of the converted form.
inline QString argText(sqlite3_value *v)
{
    const auto *p = reinterpret_cast<const char *>(sqlite3_value_text(v));
    return QString::fromUtf8(p, sqlite3_value_bytes(v));
}

inline void resultText(sqlite3_context *ctx, const QString &s)
{
    const QByteArray u = s.toUtf8();
    // SQLITE_TRANSIENT makes SQLite take its own copy, which it needs because u is gone when this
    // function returns.
    sqlite3_result_text(ctx, u.constData(), int(u.size()), SQLITE_TRANSIENT);
}

// SQLite passes lengths in bytes and texts that need not end in a zero, so both lengths must be
// handed on.
int collateJetText(void *, int n1, const void *p1, int n2, const void *p2)
{
    return JetCollateUtf8(static_cast<const char *>(p1), n1, static_cast<const char *>(p2), n2);
}

int collateJetDate(void *, int n1, const void *p1, int n2, const void *p2)
{
    return JetCollateDate(static_cast<const char *>(p1), n1, static_cast<const char *>(p2), n2);
}

// "+" between two values whose types are known only when the row is read:
// two texts are joined, as Jet does; otherwise the values are added, and a
// text that is no number makes the statement fail instead of counting as 0.
struct PlusValue
{
    bool isText = false;
    QByteArray text;
    // While integral is true, i holds the exact number and d follows it. Once it is false only d
    // counts.
    bool integral = true;
    qint64 i = 0;
    double d = 0;

    static PlusValue of(sqlite3_value *v)
    {
        PlusValue p;
        switch (sqlite3_value_type(v)) {
        case SQLITE_TEXT:
            p.isText = true;
            p.text = QByteArray(reinterpret_cast<const char *>(sqlite3_value_text(v)), sqlite3_value_bytes(v));
            break;
        case SQLITE_INTEGER:
            p.i = sqlite3_value_int64(v);
            p.d = double(p.i);
            break;
        default:
            // Real values end up here. NULL does not, because fnPlus returns before it builds any
            // PlusValue from one.
            p.integral = false;
            p.d = sqlite3_value_double(v);
            break;
        }
        return p;
    }
    // A text as a number; false when it is none.
    bool toNumber()
    {
        if (!isText)
            return true;
        // Whole numbers are tried first so that they stay exact: " 12 " becomes the integer 12,
        // "1.5" a double, and so does a whole number too large for 64 bits. An empty text is no
        // number and gives false.
        const QByteArray t = text.trimmed();
        bool ok = false;
        i = t.toLongLong(&ok);
        if (ok) {
            d = double(i);
            integral = true;
        } else {
            d = t.toDouble(&ok);
            integral = false;
        }
        isText = false;
        return ok;
    }
};

// Works from left to right, so the order of the operands matters: for '1', '2', 3 the two texts
// are joined to "12", which then meets a number, is converted and gives 15.
void fnPlus(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    // One NULL operand makes the whole result NULL; a function that returns without setting a
    // result yields NULL in SQLite.
    for (int k = 0; k < argc; ++k)
        if (sqlite3_value_type(argv[k]) == SQLITE_NULL)
            return; // NULL
    PlusValue acc = PlusValue::of(argv[0]);
    for (int k = 1; k < argc; ++k) {
        PlusValue v = PlusValue::of(argv[k]);
        if (acc.isText && v.isText) {
            acc.text += v.text;
            continue;
        }
        if (!acc.toNumber() || !v.toNumber()) {
            sqlite3_result_error(ctx, "Type mismatch: \"+\" between a text and a number", -1);
            return;
        }
        // The sum stays a 64-bit integer only while both sides are integers. 2 + 0.5 turns the
        // accumulator into the double 2.5, and it stays a double for the operands that follow.
        if (acc.integral && v.integral) {
            acc.i += v.i;
            acc.d = double(acc.i);
        } else {
            acc.integral = false;
            acc.d += v.d;
        }
    }
    if (acc.isText)
        sqlite3_result_text(ctx, acc.text.constData(), int(acc.text.size()), SQLITE_TRANSIENT);
    else if (acc.integral)
        sqlite3_result_int64(ctx, acc.i);
    else
        sqlite3_result_double(ctx, acc.d);
}

// Takes the place of SQLite's own LIKE operator. SQLite calls "X LIKE Y" as like(Y, X), so argv[0]
// is the pattern and argv[1] the text; an ESCAPE clause arrives as the third argument.
void fnLike(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    for (int i = 0; i < argc; ++i)
        if (sqlite3_value_type(argv[i]) == SQLITE_NULL)
            return; // NULL
    QChar escape;
    if (argc == 3) {
        // The escape character is folded because it is looked for in a folded pattern; an unfolded
        // capital letter would not be found there. The size is counted in UTF-16 units, so a
        // character that needs two of them is refused.
        const QString e = argText(argv[2]).toCaseFolded();
        if (e.size() != 1) {
            sqlite3_result_error(ctx, "ESCAPE expression must be a single character", -1);
            return;
        }
        escape = e.at(0);
    }
    // The folded pattern is kept with the statement while the pattern stays the same.
    auto *folded = static_cast<QString *>(sqlite3_get_auxdata(ctx, 0));
    // SQLite keeps auxiliary data only for an argument that is constant in the statement. For a
    // pattern taken from a column this is null again and the folding is repeated.
    if (!folded) {
        folded = new QString(argText(argv[0]).toCaseFolded());
        // From here on SQLite owns the string and frees it through the lambda. The pointer has to
        // be fetched again before use, since the string may already be deleted.
        sqlite3_set_auxdata(ctx, 0, folded, [](void *p) { delete static_cast<QString *>(p); });
        folded = static_cast<QString *>(sqlite3_get_auxdata(ctx, 0));
        if (!folded) {
            // SQLite may free it at once when it cannot keep it
            const QString pattern = argText(argv[0]).toCaseFolded();
            sqlite3_result_int(ctx, JetLikeFolded(pattern, argText(argv[1]).toCaseFolded(), escape) ? 1 : 0);
            return;
        }
    }
    const QString text = argText(argv[1]).toCaseFolded();
    sqlite3_result_int(ctx, JetLikeFolded(*folded, text, escape) ? 1 : 0);
}

void fnUcase(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL)
        return;
    // Qt's conversion also covers letters outside ASCII, which SQLite's built-in upper() leaves as
    // they are by default.
    resultText(ctx, argText(argv[0]).toUpper());
}

void fnLcase(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL)
        return;
    resultText(ctx, argText(argv[0]).toLower());
}

void fnLen(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL)
        return;
    // Counts UTF-16 units, so a character outside the basic plane counts as 2. A number is
    // measured by its text: len(123) is 3.
    sqlite3_result_int64(ctx, argText(argv[0]).size());
}

// MID(text, start[, length]), start counted from 1.
void fnMid(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    for (int i = 0; i < argc; ++i)
        if (sqlite3_value_type(argv[i]) == SQLITE_NULL)
            return;
    const QString s = argText(argv[0]);
    const qint64 start = sqlite3_value_int64(argv[1]);
    if (start < 1) {
        sqlite3_result_error(ctx, "MID: start must be 1 or more", -1);
        return;
    }
    // Without a length the whole text length is used. That may reach past the end, but
    // QString::mid cuts it there. For MID('hello', 2, 3) the call is mid(1, 3), which gives "ell".
    qint64 len = argc > 2 ? sqlite3_value_int64(argv[2]) : s.size();
    if (len < 0) {
        sqlite3_result_error(ctx, "MID: length must not be negative", -1);
        return;
    }
    resultText(ctx, s.mid(qsizetype(start - 1), qsizetype(len)));
}

// The first argument is passed on with its type unchanged when it is not NULL. Otherwise the
// second one is returned as it is, or an empty text when there is none.
void fnNz(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    if (sqlite3_value_type(argv[0]) != SQLITE_NULL)
        sqlite3_result_value(ctx, argv[0]);
    else if (argc > 1)
        sqlite3_result_value(ctx, argv[1]);
    else
        sqlite3_result_text(ctx, "", 0, SQLITE_STATIC);
}

void fnNow(sqlite3_context *ctx, int, sqlite3_value **)
{
    resultText(ctx, JetDateTimeText(QDateTime::currentDateTime()));
}

void fnDate(sqlite3_context *ctx, int, sqlite3_value **)
{
    resultText(ctx, JetDateTimeText(QDate::currentDate()));
}

void fnTime(sqlite3_context *ctx, int, sqlite3_value **)
{
    // Day zero of the date numbering is 30 December 1899, so a time without a date is written as a
    // time on that day.
    resultText(ctx, JetDateTimeText(QDateTime(QDate(1899, 12, 30), QTime::currentTime())));
}

// Collations and functions belong to a single connection, so this runs for each open. It must come
// before any statement that sorts by these collations or calls these functions, including the
// index rebuild in reindexForCollation().
void registerFunctions(sqlite3 *db)
{
    sqlite3_create_collation_v2(db, JetCollationName, SQLITE_UTF8, nullptr, collateJetText, nullptr);
    sqlite3_create_collation_v2(db, JetDateCollationName, SQLITE_UTF8, nullptr, collateJetDate, nullptr);
    // The deterministic flag tells SQLite that equal arguments give equal results, so it may
    // compute a call with constant arguments once per statement.
    const int det = SQLITE_UTF8 | SQLITE_DETERMINISTIC;
    sqlite3_create_function(db, "like", 2, det, nullptr, fnLike, nullptr, nullptr);
    sqlite3_create_function(db, "like", 3, det, nullptr, fnLike, nullptr, nullptr);
    sqlite3_create_function(db, "ucase", 1, det, nullptr, fnUcase, nullptr, nullptr);
    sqlite3_create_function(db, "lcase", 1, det, nullptr, fnLcase, nullptr, nullptr);
    sqlite3_create_function(db, "len", 1, det, nullptr, fnLen, nullptr, nullptr);
    sqlite3_create_function(db, "mid", 2, det, nullptr, fnMid, nullptr, nullptr);
    sqlite3_create_function(db, "mid", 3, det, nullptr, fnMid, nullptr, nullptr);
    sqlite3_create_function(db, "nz", 1, det, nullptr, fnNz, nullptr, nullptr);
    sqlite3_create_function(db, "nz", 2, det, nullptr, fnNz, nullptr, nullptr);
    // An argument count of -1 accepts a chain of operands of any length in one call.
    sqlite3_create_function(db, "jet_plus", -1, det, nullptr, fnPlus, nullptr, nullptr);
    // These three read the clock and so must not carry the deterministic flag. The prefixed names
    // leave SQLite's own date() and time() as they are.
    sqlite3_create_function(db, "now", 0, SQLITE_UTF8, nullptr, fnNow, nullptr, nullptr);
    sqlite3_create_function(db, "jet_date", 0, SQLITE_UTF8, nullptr, fnDate, nullptr, nullptr);
    sqlite3_create_function(db, "jet_time", 0, SQLITE_UTF8, nullptr, fnTime, nullptr, nullptr);
}

QString sqliteMessage(sqlite3 *db)
{
    // sqlite3_open_v2 leaves a null handle only when it could not allocate one, hence the fixed
    // text.
    return db ? QString::fromUtf8(sqlite3_errmsg(db)) : QStringLiteral("out of memory");
}

} // namespace

// --- statement ---------------------------------------------------------------------------------

JetStatement::~JetStatement()
{
    // If close() has already been called on the database, finalising its last statement is also
    // what frees the SQLite connection.
    if (m_stmt)
        sqlite3_finalize(m_stmt);
}

JetStatement::JetStatement(JetStatement &&o) noexcept
    : m_stmt(o.m_stmt),
      m_db(o.m_db),
      m_sql(std::move(o.m_sql)),
      m_params(std::move(o.m_params)),
      m_done(o.m_done),
      m_special(std::move(o.m_special))
{
    // The source must give up the handle, or both destructors would finalise it. m_special is
    // cleared by hand because a moved-from std::function has no specified content.
    o.m_stmt = nullptr;
    o.m_db = nullptr;
    o.m_special = nullptr;
}

JetStatement &JetStatement::operator=(JetStatement &&o) noexcept
{
    // Without this test a self-assignment would finalise the statement and then keep the dead
    // pointer.
    if (this != &o) {
        if (m_stmt)
            sqlite3_finalize(m_stmt);
        m_stmt = o.m_stmt;
        m_db = o.m_db;
        m_sql = std::move(o.m_sql);
        m_params = std::move(o.m_params);
        m_done = o.m_done;
        m_special = std::move(o.m_special);
        o.m_stmt = nullptr;
        o.m_db = nullptr;
        o.m_special = nullptr;
    }
    return *this;
}

// Turns an SQLite result code into an exception. JetDatabase::fail() always throws, so the throw
// at the end is reached only by a statement that has no database.
void JetStatement::check(int rc, const char *what) const
{
    if (rc == SQLITE_OK)
        return;
    if (m_db)
        m_db->fail(rc, QString::fromLatin1(what));
    throw EJetError(QStringLiteral("%1: statement is not prepared").arg(QString::fromLatin1(what)), rc);
}

int JetStatement::parameterCount() const
{
    return m_stmt ? sqlite3_bind_parameter_count(m_stmt) : 0;
}

// Indexes in this class start at 0, while SQLite counts parameters from 1; hence the + 1 here and
// in each bind call.
QString JetStatement::parameterName(int index) const
{
    if (!m_stmt)
        return QString();
    const char *name = sqlite3_bind_parameter_name(m_stmt, index + 1);
    if (!name || !*name)
        return QString();
    // ":name", "@name", "$name"; a bare "?NNN" has no name
    if (name[0] == '?')
        return QString();
    // Drops the prefix character, so parameterIndex() can compare bare names.
    return QString::fromUtf8(name + 1);
}

int JetStatement::parameterIndex(const QString &name) const
{
    if (!m_stmt)
        return -1;
    // The name may be given with or without its colon, in any case. The first match is returned,
    // and -1 when there is none.
    QStringView wanted(name);
    if (wanted.startsWith(QLatin1Char(':')))
        wanted = wanted.mid(1);
    const int count = sqlite3_bind_parameter_count(m_stmt);
    for (int i = 0; i < count; ++i) {
        if (parameterName(i).compare(wanted, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

namespace {
// Checked up front so that the message names the index and the number of parameters. An unprepared
// or special statement has no parameters, so each index is refused for it.
void checkIndex(const JetStatement &st, int index)
{
    if (index < 0 || index >= st.parameterCount())
        throw EJetError(
            QStringLiteral("Parameter index %1 out of range (%2 parameters)").arg(index).arg(st.parameterCount()),
            SQLITE_RANGE);
}
} // namespace

void JetStatement::bindNull(int index)
{
    checkIndex(*this, index);
    check(sqlite3_bind_null(m_stmt, index + 1), "bind");
}

void JetStatement::bindInt64(int index, qint64 value)
{
    checkIndex(*this, index);
    check(sqlite3_bind_int64(m_stmt, index + 1, value), "bind");
}

void JetStatement::bindDouble(int index, double value)
{
    checkIndex(*this, index);
    check(sqlite3_bind_double(m_stmt, index + 1, value), "bind");
}

void JetStatement::bindText(int index, const QString &value)
{
    // The temporary UTF-8 buffer lives until the end of this full expression, and the other
    // overload has SQLite copy it before that.
    bindText(index, QByteArrayView(value.toUtf8()));
}

void JetStatement::bindText(int index, QByteArrayView utf8)
{
    checkIndex(*this, index);
    // An empty text is a text, not NULL: give SQLite a valid pointer.
    const char *p = utf8.data() ? utf8.data() : "";
    check(sqlite3_bind_text(m_stmt, index + 1, p, int(utf8.size()), SQLITE_TRANSIENT), "bind");
}

void JetStatement::bindBlob(int index, QByteArrayView bytes)
{
    checkIndex(*this, index);
    // Binding a null pointer would store NULL. A zeroblob of length 0 keeps an empty blob distinct
    // from NULL.
    if (bytes.isEmpty())
        check(sqlite3_bind_zeroblob(m_stmt, index + 1, 0), "bind");
    else
        check(sqlite3_bind_blob(m_stmt, index + 1, bytes.data(), int(bytes.size()), SQLITE_TRANSIENT), "bind");
}

// Days count from 30 December 1899: -693593 is 1 January of the year 1, and 2958466 is 1 January
// 10000, which is already refused, while 2958465.5 is still bound. The test for finite values is
// needed because comparisons with NaN are false and would let it through.
void JetStatement::bindDateTime(int index, TDateTime value)
{
    // A number that is no date (not finite, beyond the year 9999) is no value.
    if (!std::isfinite(value) || value < -693593.0 || value >= 2958466.0) {
        bindNull(index);
        return;
    }
    bindText(index, JetDateTimeText(value));
}

void JetStatement::bindValue(int index, const QVariant &value)
{
    if (!value.isValid() || value.isNull()) {
        bindNull(index);
        return;
    }
    // The stored type of the variant decides the SQLite type, so a number goes in as a number and
    // not as its text.
    switch (value.metaType().id()) {
    case QMetaType::Bool: bindInt64(index, value.toBool() ? 1 : 0); break;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar: bindInt64(index, value.toLongLong()); break;
    case QMetaType::ULong:
    // SQLite integers are signed. A value above the signed 64-bit maximum keeps its bits and is
    // stored as a negative number, the largest one as -1.
    case QMetaType::ULongLong: bindInt64(index, qint64(value.toULongLong())); break;
    case QMetaType::Double:
    case QMetaType::Float: bindDouble(index, value.toDouble()); break;
    case QMetaType::QByteArray: bindBlob(index, value.toByteArray()); break;
    case QMetaType::QDate:
        // The same year range as in bindDateTime(); anything outside it becomes NULL.
        if (value.toDate().isValid() && value.toDate().year() >= 1 && value.toDate().year() <= 9999)
            bindText(index, JetDateTimeText(value.toDate()));
        else
            bindNull(index);
        break;
    case QMetaType::QDateTime:
        if (value.toDateTime().isValid() && value.toDateTime().date().year() >= 1
            && value.toDateTime().date().year() <= 9999)
            bindText(index, JetDateTimeText(value.toDateTime()));
        else
            bindNull(index);
        break;
    // Strings and the types not listed above are bound as the text the variant converts to.
    default: bindText(index, value.toString()); break;
    }
}

void JetStatement::bindValue(const QString &name, const QVariant &value)
{
    // A name the statement does not have raises an error, so a misspelt parameter cannot pass
    // unnoticed as NULL.
    const int index = parameterIndex(name);
    if (index < 0)
        throw EJetError(QStringLiteral("Unknown parameter %1").arg(name), SQLITE_RANGE);
    bindValue(index, value);
}

// reset() keeps the bound values; this sets them all to NULL.
void JetStatement::clearBindings()
{
    if (m_stmt)
        sqlite3_clear_bindings(m_stmt);
}

// Returns true while there is a row to read. The end, and also a failure, sets m_done, and from
// then on the answer is false until reset() is called.
bool JetStatement::step()
{
    // A special statement has no SQLite statement behind it, only a function to call. It runs at
    // most once between resets and never yields a row.
    if (m_special) {
        if (!m_done) {
            if (m_db)
                m_db->aboutToWrite();
            m_special();
            m_done = true;
        }
        return false;
    }
    if (!m_stmt)
        throw EJetError(QStringLiteral("Statement is not prepared"), SQLITE_MISUSE);
    // After close() an existing statement still keeps the SQLite handle alive, so stepping would
    // work on a database its owner regards as closed. The pointer itself is not owned: the
    // JetDatabase must outlive the stepping.
    if (m_db && !m_db->isOpen())
        throw EJetError(QStringLiteral("The database is closed"), SQLITE_MISUSE);
    // sqlite3_step would restart a finished statement by itself, and an INSERT would then be
    // carried out twice.
    if (m_done)
        return false;
    // Announces the write once per run: the statement is busy from its first step until it ends or
    // is reset, and queries are left out as read-only.
    if (m_db && m_db->m_beforeWrite && !sqlite3_stmt_busy(m_stmt) && !sqlite3_stmt_readonly(m_stmt))
        m_db->aboutToWrite();
    const int rc = sqlite3_step(m_stmt);
    if (rc == SQLITE_ROW)
        return true;
    m_done = true;
    if (rc == SQLITE_DONE)
        return false;
    // sqlite3_reset gives the detailed code and message of the failed step
    const int detail = sqlite3_reset(m_stmt);
    // The code from the reset is preferred. The step's own code is the fallback, so that a failure
    // cannot pass as success; check() then throws.
    check(detail != SQLITE_OK ? detail : rc, "step");
    return false;
}

// Makes the statement ready to run again with the values still bound to it.
void JetStatement::reset()
{
    m_done = false;
    if (m_stmt)
        sqlite3_reset(m_stmt);
}

int JetStatement::execute()
{
    if (m_special) {
        // A second call without a reset() in between does nothing. The mark is set before the
        // function runs, so a run that throws is not repeated either.
        if (m_done)
            return 0;
        m_done = true;
        if (m_db)
            m_db->aboutToWrite();
        return m_special();
    }
    // Rows changed by this statement itself; 0 for a query or a change of structure.
    sqlite3 *h = m_db ? m_db->handle() : nullptr;
    // sqlite3_changes keeps the count of the last INSERT, UPDATE or DELETE. After an UPDATE of 5
    // rows a CREATE TABLE would still report 5, but the total has not moved, so 0 is returned.
    const int before = h ? sqlite3_total_changes(h) : 0;
    // Rows that the statement yields are stepped over and dropped.
    while (step()) {
    }
    if (!h || sqlite3_total_changes(h) == before)
        return 0;
    return sqlite3_changes(h);
}

int JetStatement::columnCount() const
{
    return m_stmt ? sqlite3_column_count(m_stmt) : 0;
}

namespace {
// SQLite returns null where there is nothing to name, such as the declared type or table of an
// expression column. That becomes a null string.
inline QString fromUtf8(const char *p)
{
    return p ? QString::fromUtf8(p) : QString();
}
} // namespace

QString JetStatement::columnName(int col) const
{
    return m_stmt ? fromUtf8(sqlite3_column_name(m_stmt, col)) : QString();
}

QString JetStatement::columnDeclType(int col) const
{
    return m_stmt ? fromUtf8(sqlite3_column_decltype(m_stmt, col)) : QString();
}

// Gives the table itself, not an alias used in the query. This call and the one for the origin
// name need an SQLite library built with column metadata.
QString JetStatement::columnTableName(int col) const
{
    return m_stmt ? fromUtf8(sqlite3_column_table_name(m_stmt, col)) : QString();
}

QString JetStatement::columnOriginName(int col) const
{
    return m_stmt ? fromUtf8(sqlite3_column_origin_name(m_stmt, col)) : QString();
}

// Compares without regard to case. When two columns share a name, the first is found.
int JetStatement::columnIndex(const QString &name) const
{
    const int count = columnCount();
    for (int i = 0; i < count; ++i)
        if (columnName(i).compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

// This is the type of the value in the current row, which may differ from row to row and from the
// declared type. Ask for it before reading the value in another type, because SQLite leaves it
// undefined after a conversion.
JetType JetStatement::columnType(int col) const
{
    switch (sqlite3_column_type(m_stmt, col)) {
    case SQLITE_INTEGER: return JetType::Integer;
    case SQLITE_FLOAT: return JetType::Float;
    case SQLITE_TEXT: return JetType::Text;
    case SQLITE_BLOB: return JetType::Blob;
    default: return JetType::Null;
    }
}

bool JetStatement::isNull(int col) const
{
    return sqlite3_column_type(m_stmt, col) == SQLITE_NULL;
}

// SQLite converts as needed: NULL and a text that does not start with a number both read as 0, so
// use isNull() to tell NULL from a real 0.
qint64 JetStatement::int64(int col) const
{
    return sqlite3_column_int64(m_stmt, col);
}

double JetStatement::toDouble(int col) const
{
    return sqlite3_column_double(m_stmt, col);
}

QString JetStatement::text(int col) const
{
    // The pointer is fetched before the byte count, as in argText(), because the fetch may convert
    // the value. The length is passed on, so a text with a zero byte inside is read in full.
    const auto *p = reinterpret_cast<const char *>(sqlite3_column_text(m_stmt, col));
    if (!p)
        return QString();
    return QString::fromUtf8(p, sqlite3_column_bytes(m_stmt, col));
}

// Nothing is copied. The view points into SQLite's memory and holds only until the next step,
// reset or finalise, or until the same column is read in another type.
QByteArrayView JetStatement::textUtf8(int col) const
{
    const auto *p = reinterpret_cast<const char *>(sqlite3_column_text(m_stmt, col));
    if (!p)
        return QByteArrayView();
    return QByteArrayView(p, sqlite3_column_bytes(m_stmt, col));
}

QByteArrayView JetStatement::blob(int col) const
{
    // SQLite returns null for an empty blob as well as for NULL, so both give a null view;
    // isNull() tells them apart. The view lives no longer than that of textUtf8().
    const auto *p = static_cast<const char *>(sqlite3_column_blob(m_stmt, col));
    if (!p)
        return QByteArrayView();
    return QByteArrayView(p, sqlite3_column_bytes(m_stmt, col));
}

QVariant JetStatement::value(int col) const
{
    switch (sqlite3_column_type(m_stmt, col)) {
    case SQLITE_INTEGER: return QVariant(qlonglong(sqlite3_column_int64(m_stmt, col)));
    case SQLITE_FLOAT: return QVariant(sqlite3_column_double(m_stmt, col));
    case SQLITE_TEXT: return QVariant(text(col));
    // The bytes are copied, so the variant stays valid after the next step. An empty blob gives a
    // valid variant with an empty array, and NULL an invalid variant.
    case SQLITE_BLOB: return QVariant(blob(col).toByteArray());
    default: return QVariant();
    }
}

// --- database ------------------------------------------------------------------------------------

JetDatabase::JetDatabase() = default;

JetDatabase::~JetDatabase()
{
    close();
}

// Must be called right after the failing call, because the message is read from the connection and
// the next SQLite call may replace it. It never returns.
void JetDatabase::fail(int rc, const QString &what) const
{
    // SQLite's messages name no key; we add only the data source.
    const QString msg = QStringLiteral("%1 (database \"%2\"): %3").arg(what, m_path, sqliteMessage(m_db));
    m_lastError = msg;
    throw EJetError(msg, rc);
}

// The steps have a fixed order: open, key, cipher settings, first read, functions, then journal
// mode, foreign keys and index check. The key and its settings only take effect before the first
// read. A previous database is closed first, even if the new open then fails.
void JetDatabase::open(const QString &path, const QString &key, bool create, bool readOnly)
{
    close();
    m_lastError.clear();
    // The one way out on failure up to the index check. It always throws, so the code after a call
    // to it can rely on success.
    auto failOpen = [&](int rc, const QString &why) {
        const QString msg = QStringLiteral("Cannot open the database \"%1\": %2").arg(path, why);
        // SQLite usually hands out a handle even when the open fails, and that handle must be
        // closed too. The reason texts built from it are made before this runs.
        if (m_db) {
            sqlite3_close_v2(m_db);
            m_db = nullptr;
        }
        m_path.clear();
        m_lastError = msg;
        throw EJetError(msg, rc);
    };
    if (path.isEmpty())
        failOpen(SQLITE_CANTOPEN, QStringLiteral("no data source given"));
    if (!create && !QFileInfo::exists(path))
        failOpen(SQLITE_CANTOPEN, QStringLiteral("the file does not exist"));

    int flags = readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE;
    // SQLite accepts the create flag only together with read-write access, so a read-only open
    // never creates a file.
    if (create && !readOnly)
        flags |= SQLITE_OPEN_CREATE;
    // A connection is used by one thread at a time (the GUI thread's, one
    // connection per dataset connection; the start's is opened on a worker
    // and handed over once the worker is done with it): the library's own
    // lock around every call would only cost.
    flags |= SQLITE_OPEN_NOMUTEX;
    // SQLite expects the path in UTF-8. The same absolute path goes to JetCodecKey() below, so
    // both mean the same file.
    const QByteArray file = QFileInfo(path).absoluteFilePath().toUtf8();
    int rc = sqlite3_open_v2(file.constData(), &m_db, flags, nullptr);
    if (rc != SQLITE_OK)
        failOpen(rc, sqliteMessage(m_db));
    m_path = path;
    // Codes now carry detail in their upper bits: 517 is a form of SQLITE_BUSY, as 517 & 0xff is
    // 5. Compare with a basic code only after masking, as done below.
    sqlite3_extended_result_codes(m_db, 1);
    // Wait for other programs' locks from the first read on: the schema read
    // below meets a lock while another program opens or checkpoints the file.
    sqlite3_busy_timeout(m_db, m_busyTimeout);

    if (!key.isEmpty()) {
        // The key goes straight to the codec: never into an SQL text. For a
        // file that has its salt, the key is derived here (see JetCodecKey).
        QByteArray k = JetCodecKey(QString::fromUtf8(file), key);
        // This does not test the key. A wrong one shows up only when the first page is read, in
        // the schema query below.
        rc = sqlite3_key(m_db, k.constData(), int(k.size()));
        // The local copy is overwritten before the result is looked at, so the failing path does
        // it as well.
        k.fill('\0');
        if (rc != SQLITE_OK)
            failOpen(rc, QStringLiteral("the database cannot be decrypted"));
        // The cipher settings the files are made with, named rather than left
        // to the library's defaults, so that a later library version with other
        // defaults still opens them (a setting the library does not know is
        // ignored by it).
        QByteArray settings = QByteArrayLiteral("PRAGMA cipher_page_size = 1024;");
        // Page size, HMAC and key derivation have to match those the file was written with.
        // Changing a value here would make existing encrypted files unreadable.
        settings += "PRAGMA kdf_iter = " + QByteArray::number(JetKdfIterations) + ';';
        settings += "PRAGMA cipher_use_hmac = ON;";
        settings += "PRAGMA cipher_hmac_algorithm = HMAC_SHA1;";
        settings += "PRAGMA cipher_kdf_algorithm = PBKDF2_HMAC_SHA1;";
        rc = sqlite3_exec(m_db, settings.constData(), nullptr, nullptr, nullptr);
        if (rc != SQLITE_OK)
            failOpen(rc, QStringLiteral("the cipher settings cannot be applied"));
    }
    // Reading the schema proves the key (or that the file is an unencrypted database).
    rc = sqlite3_exec(m_db, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) {
        // With a wrong key the first page decrypts to nonsense, which SQLite cannot tell from a
        // file of another kind; hence one message for both cases.
        if ((rc & 0xff) == SQLITE_NOTADB)
            failOpen(rc, QStringLiteral("wrong password, or the file is not a database"));
        failOpen(rc, sqliteMessage(m_db));
    }
    // The collations have to be known before reindexForCollation() can rebuild the indexes that
    // use them.
    registerFunctions(m_db);
    // The journal mode is recorded in the file itself, so setting it needs write access.
    if (!readOnly) {
        rc = sqlite3_exec(m_db, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr);
        if (rc != SQLITE_OK)
            failOpen(rc, sqliteMessage(m_db));
    }
    // SQLite does not store this setting in the file, so it has to be given anew for each
    // connection.
    rc = sqlite3_exec(m_db, "PRAGMA foreign_keys=ON", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK)
        failOpen(rc, sqliteMessage(m_db));
    if (!readOnly)
        reindexForCollation();
}

// Indexes over text columns hold the order of the collation they were built
// with. A file whose indexes were built with an older order of JETTEXT has
// them rebuilt once, so that lookups and ranges find every row; the version
// of the order is kept in the file's user version.
void JetDatabase::reindexForCollation()
{
    // Raise this number whenever the order of JETTEXT changes; otherwise existing files keep
    // indexes in the old order and lookups miss rows.
    constexpr int kCollationVersion = 2;
    int version = 0;
    {
        // The inner blocks finalise their statements at once, so no read is still open when the
        // rebuild starts.
        JetStatement st = prepareNative(QStringLiteral("PRAGMA user_version"));
        if (st.step())
            version = int(st.int64(0));
    }
    if (version >= kCollationVersion)
        return;
    bool hasTables = false, hasIndexes = false;
    {
        JetStatement st =
            prepareNative(QStringLiteral("SELECT type FROM sqlite_master WHERE type IN ('table','index')"));
        while (st.step()) {
            if (st.text(0) == QLatin1String("index"))
                hasIndexes = true;
            else
                hasTables = true;
        }
    }
    // The version stays at 0 here. The first writable open after tables have been added therefore
    // runs the rebuild once and records the version then.
    if (!hasTables)
        return; // a new file: its indexes are built with the current order
    // When there are tables but no index, only the version is written.
    const QString sql = QStringLiteral("%1PRAGMA user_version = %2")
                            .arg(hasIndexes ? QStringLiteral("REINDEX JETTEXT; ") : QString())
                            .arg(kCollationVersion);
    // Rebuild and version number share one transaction, so a file can never carry the new number
    // with old indexes. BEGIN IMMEDIATE takes the write lock first, before any work is done.
    if (sqlite3_exec(m_db, ("BEGIN IMMEDIATE; " + sql + "; COMMIT").toUtf8().constData(), nullptr, nullptr, nullptr)
        != SQLITE_OK) {
        // Left for the next start (another program holds the file, or two
        // texts now equal stand in a unique index); reading goes on.
        sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
    }
}

void JetDatabase::openConnectionString(const QString &connectionString, bool create)
{
    const JetConnectionString cs = JetConnectionString::parse(connectionString);
    open(cs.dataSource, cs.password, create, cs.readOnly);
}

// May be called again on a closed database. The busy timeout is kept for the next open, and
// lastError() stays readable.
void JetDatabase::close()
{
    if (m_db) {
        // Statements still alive keep the handle until they are finalised.
        sqlite3_close_v2(m_db);
        m_db = nullptr;
    }
    m_path.clear();
}

// SQLite is asked instead of the flag given to open(), because it falls back to reading only when
// the file is write-protected.
bool JetDatabase::isReadOnly() const
{
    return m_db && sqlite3_db_readonly(m_db, "main") == 1;
}

void JetDatabase::setBusyTimeout(int ms)
{
    // Remembered even while closed; open() applies it to the new connection.
    m_busyTimeout = ms;
    if (m_db)
        sqlite3_busy_timeout(m_db, ms);
}

namespace {
void requireOpen(const JetDatabase &db)
{
    if (!db.isOpen())
        throw EJetError(QStringLiteral("The database is not open"), SQLITE_MISUSE);
}
} // namespace

JetStatement JetDatabase::prepareNative(const QString &sqliteSql)
{
    requireOpen(*this);
    JetStatement st;
    // The statement keeps a plain pointer to this object, so the database must neither be
    // destroyed nor moved while its statements are in use.
    st.m_db = this;
    st.m_sql = sqliteSql;
    const QByteArray u = sqliteSql.toUtf8();
    const char *tail = nullptr;
    const int rc = sqlite3_prepare_v2(m_db, u.constData(), int(u.size()), &st.m_stmt, &tail);
    if (rc != SQLITE_OK)
        fail(rc, QStringLiteral("Cannot prepare statement"));
    // SQLite reports success without a statement for an empty text. The function that does nothing
    // lets step() and execute() run instead of failing as not prepared.
    if (!st.m_stmt) {
        // nothing but blanks or a comment
        st.m_special = [] { return 0; };
    } else if (tail) {
        // Only blanks and semicolons may follow the first statement: "SELECT 1; " passes, "SELECT
        // 1; SELECT 2" is refused, and so is a comment after the semicolon. The tail points into
        // u, which must still be alive here.
        for (const char *p = tail; *p; ++p) {
            if (*p != ' ' && *p != '\t' && *p != '\r' && *p != '\n' && *p != ';') {
                m_lastError = QStringLiteral("Only one statement may be run at a time");
                throw EJetError(m_lastError, SQLITE_ERROR);
            }
        }
    }
    return st;
}

JetStatement JetDatabase::prepare(const QString &jetSql)
{
    requireOpen(*this);
    JetTranslation tr;
    try {
        tr = TranslateJetSql(jetSql);
    } catch (const EJetError &e) {
        // A translation error arises before SQLite is involved, so it is recorded here to make
        // lastError() report it too.
        m_lastError = e.Message();
        throw;
    }
    // SQLite has no statement that changes a column's type, so the work is left to alterColumn().
    // Preparing changes nothing yet; the table is altered when the statement is run.
    if (tr.isAlterColumn) {
        JetStatement st;
        st.m_db = this;
        st.m_sql = tr.sql;
        // Copied for the lambda, because tr ends with this function while the statement lives on.
        const QString table = tr.alterTable, column = tr.alterColumn, type = tr.alterType;
        st.m_special = [this, table, column, type] {
            alterColumn(table, column, type);
            return 0;
        };
        return st;
    }
    JetStatement st = prepareNative(tr.sql);
    st.m_params = tr.parameters;
    return st;
}

// Values are bound by position. Giving fewer than the statement has parameters is allowed, and the
// rest stay NULL, as SQLite treats a parameter without a value.
int JetDatabase::execute(const QString &jetSql, const QVariantList &params)
{
    JetStatement st = prepare(jetSql);
    if (params.size() > st.parameterCount() && !st.m_special)
        throw EJetError(QStringLiteral("Too many parameter values (%1 for %2 parameters)")
                            .arg(params.size())
                            .arg(st.parameterCount()),
                        SQLITE_RANGE);
    for (int i = 0; i < params.size(); ++i)
        st.bindValue(i, params.at(i));
    return st.execute();
}

void JetDatabase::aboutToWrite()
{
    // The hook may itself write through this database, which leads back here. The flag ends that
    // recursion at the first nested call.
    if (!m_beforeWrite || m_inBeforeWrite)
        return;
    m_inBeforeWrite = true;
    // Clears the flag even when the hook throws. Such an exception passes on to the caller, and
    // the write it announced does not take place.
    const auto done = qScopeGuard([this] { m_inBeforeWrite = false; });
    m_beforeWrite();
}

// Unlike prepareNative() this accepts several statements in one text, run in turn until one fails.
// The hook is called once for the whole text, whatever it contains, so also for BEGIN and COMMIT.
void JetDatabase::executeNative(const QString &sqliteSql)
{
    requireOpen(*this);
    aboutToWrite();
    char *err = nullptr;
    const QByteArray u = sqliteSql.toUtf8();
    const int rc = sqlite3_exec(m_db, u.constData(), nullptr, nullptr, &err);
    if (rc != SQLITE_OK) {
        // The message is copied before it is freed. SQLite may leave err null, and then the
        // connection's own message is used.
        const QString text = err ? QString::fromUtf8(err) : sqliteMessage(m_db);
        sqlite3_free(err);
        m_lastError = QStringLiteral("Statement failed (database \"%1\"): %2").arg(m_path, text);
        throw EJetError(m_lastError, rc);
    }
}

// Takes no lock yet; SQLite does that at the first read or write in the transaction.
void JetDatabase::begin()
{
    executeNative(QStringLiteral("BEGIN"));
}

// Asks for the write lock at once, waiting up to the busy timeout, so a conflict with another
// writer shows here and not halfway through the work.
void JetDatabase::beginImmediate()
{
    executeNative(QStringLiteral("BEGIN IMMEDIATE"));
}

// When this fails because the file is busy, the transaction stays open: commit again or call
// rollback().
void JetDatabase::commit()
{
    executeNative(QStringLiteral("COMMIT"));
}

void JetDatabase::rollback()
{
    // SQLite ends a transaction by itself after some errors, such as a full disk. A ROLLBACK would
    // then fail, so it is sent only while one is open.
    if (inTransaction())
        executeNative(QStringLiteral("ROLLBACK"));
}

bool JetDatabase::inTransaction() const
{
    // SQLite switches autocommit off for as long as a transaction lasts.
    return m_db && sqlite3_get_autocommit(m_db) == 0;
}

qint64 JetDatabase::lastInsertRowId() const
{
    return m_db ? sqlite3_last_insert_rowid(m_db) : 0;
}

// The count of the last INSERT, UPDATE or DELETE on this connection, which statements of other
// kinds leave unchanged; JetStatement::execute() returns 0 for those.
int JetDatabase::changes() const
{
    return m_db ? sqlite3_changes(m_db) : 0;
}

QString JetDatabase::lastError() const
{
    return m_lastError;
}

QStringList JetDatabase::tableNames() const
{
    requireOpen(*this);
    QStringList names;
    // The cast is needed because prepareNative() is not const: it hands out this object and may
    // record an error. The query itself only reads.
    auto *self = const_cast<JetDatabase *>(this);
    // The escaped underscore stands for itself, so a table called "sqliteX" is listed while
    // SQLite's internal "sqlite_" tables are not. Views are left out by the type test.
    JetStatement st = self->prepareNative(QStringLiteral(
        "SELECT name FROM sqlite_master WHERE type='table' AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\' ORDER BY name"));
    while (st.step())
        names << st.text(0);
    return names;
}

bool JetDatabase::tableExists(const QString &table) const
{
    // Reads the whole list on each call and compares without regard to case, so a caller that
    // checks many names does better to fetch tableNames() once.
    const QStringList names = tableNames();
    for (const QString &n : names)
        if (n.compare(table, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}
