/*
 * Runs SQL on an SQLite database through the Jet layer and shows the results as datasets that can
 * be edited. A connection opens its database on first use and keeps lists of its attached datasets
 * and of the cursors still reading. Opening a dataset prepares its text, binds the parameters,
 * derives the field types and fills the row store with a first packet; a TJetRowCursor reads the
 * rest on demand. Posts and deletes are built per base table and find the row by its old values.
 * Unfinished cursors are read to their end or abandoned before the database goes away.
 */
#include "platform/data/ADODB.h"
#include "platform/jet/JetBackgroundOpen.h"

#include <QFile>
#include <QRegularExpression>
#include <algorithm>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unordered_map>

namespace {

bool isNullVariant(const QVariant &v)
{
    return !v.isValid() || v.isNull();
}

// Makes a name usable as an SQL identifier whatever characters it holds: the name is put in double
// quotes and each quote inside it is doubled, so a"b becomes "a""b".
QString quoteName(const QString &name)
{
    QString n = name;
    n.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + n + QLatin1Char('"');
}

// Days of a civil date counted from 1 Jan 1970 (proleptic Gregorian).
qint64 daysFromCivil(qint64 y, unsigned m, unsigned d)
{
    // The year is counted from March, so January and February belong to the year before and the
    // leap day falls at the year's end, where it shifts no other month.
    y -= m <= 2;
    // An era is 400 years or 146097 days. The 399 taken off a negative year makes the division
    // round down, since C++ rounds toward zero. For 1 Mar 2000 the era is 5 and yoe, doy and doe
    // are 0, so the result is 5 * 146097 - 719468 = 11017.
    const qint64 era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = unsigned(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + qint64(doe) - 719468;
}

// Reads the stored date text "yyyy-MM-dd[ hh:mm:ss]" without allocating;
// other forms go to the engine's reader. Every row of a date column comes
// here, so the digits are checked all at once instead of one by one.
bool parseStoredDate(QByteArrayView t, double &out)
{
    // The length alone separates the two accepted forms, 10 characters for a date and 19 for a
    // date with a time. A false return leaves out untouched and is no error: readCell and
    // RereadRow then try JetParseDateTime.
    const qsizetype n = t.size();
    if (n != 10 && n != 19)
        return false;
    const unsigned char *p = reinterpret_cast<const unsigned char *>(t.data());
    if (p[4] != '-' || p[7] != '-')
        return false;
    // A character below '0' wraps around, so one comparison a digit tells both bounds.
    const auto digit = [p](int i) { return unsigned(p[i]) - unsigned('0'); };
    const unsigned y0 = digit(0), y1 = digit(1), y2 = digit(2), y3 = digit(3), m0 = digit(5), m1 = digit(6),
                   d0 = digit(8), d1 = digit(9);
    if ((y0 > 9) | (y1 > 9) | (y2 > 9) | (y3 > 9) | (m0 > 9) | (m1 > 9) | (d0 > 9) | (d1 > 9))
        return false;
    const unsigned mo = m0 * 10 + m1, d = d0 * 10 + d1;
    if (mo < 1 || mo > 12 || d < 1 || d > 31)
        return false;
    int seconds = 0;
    if (n == 19) {
        if ((p[10] != ' ' && p[10] != 'T') || p[13] != ':' || p[16] != ':')
            return false;
        const unsigned h0 = digit(11), h1 = digit(12), i0 = digit(14), i1 = digit(15), s0 = digit(17), s1 = digit(18);
        if ((h0 > 9) | (h1 > 9) | (i0 > 9) | (i1 > 9) | (s0 > 9) | (s1 > 9))
            return false;
        seconds = int((h0 * 10 + h1) * 3600 + (i0 * 10 + i1) * 60 + s0 * 10 + s1);
    }
    const int y = int(y0 * 1000 + y1 * 100 + y2 * 10 + y3);
    // The added 25569 moves day 0 from 1 Jan 1970 to 30 Dec 1899, the start of the platform's date
    // numbers. 1 Mar 2000 is 11017 days after the first and so becomes 36586.
    const double days = double(daysFromCivil(y, mo, d) + 25569);
    // 1899-12-29 06:00:00 has days -1 and a fraction of 0.25 and is stored as -1.25; plain
    // addition would give -0.75. On 30 Dec 1899 itself days is 0 and the same time gives 0.25.
    const double frac = seconds / 86400.0;
    // Before the epoch the fraction counts away from zero, as the platform stores it.
    out = days >= 0 ? days + frac : days - frac;
    return true;
}

// Reads a cell of any stored type by its column's reader (the typed loops
// of the read take the common cases themselves).
void readCell(TRowStore &store, int c, TJetReader reader, sqlite3_value *v)
{
    const int jt = sqlite3_value_type(v);
    if (jt == SQLITE_NULL) {
        store.appendNull(c);
        return;
    }
    switch (reader) {
    case RInt:
        // Text is read as a whole number after blanks are trimmed, and text that is none becomes
        // null rather than 0: " 42 " gives 42, "abc" gives null. A stored floating value loses its
        // fraction instead, so 12.9 gives 12.
        if (jt == SQLITE_TEXT) {
            bool ok = false;
            const qint64 n =
                QByteArrayView(reinterpret_cast<const char *>(sqlite3_value_text(v)), sqlite3_value_bytes(v))
                    .trimmed()
                    .toLongLong(&ok);
            if (ok)
                store.appendInt(c, n);
            else
                store.appendNull(c);
        } else {
            store.appendInt(c, jt == SQLITE_FLOAT ? qint64(sqlite3_value_double(v)) : sqlite3_value_int64(v));
        }
        break;
    case RBool:
        // Booleans end as 0 or 1 whatever was stored. The word true in any case and any whole
        // number but 0 count as true, so the text "-1" gives 1, and so does a stored number of -1.
        if (jt == SQLITE_TEXT) {
            const QByteArrayView t =
                QByteArrayView(reinterpret_cast<const char *>(sqlite3_value_text(v)), sqlite3_value_bytes(v)).trimmed();
            store.appendInt(c, (t.compare("true", Qt::CaseInsensitive) == 0 || t.toLongLong() != 0) ? 1 : 0);
        } else {
            store.appendInt(c, sqlite3_value_double(v) != 0 ? 1 : 0);
        }
        break;
    case RDouble: store.appendDouble(c, sqlite3_value_double(v)); break;
    case RDate:
        if (jt == SQLITE_TEXT) {
            const QByteArrayView t(static_cast<const char *>(sqlite3_value_blob(v)), sqlite3_value_bytes(v));
            double d = 0;
            // The quick reader goes first and the general one sees only what it turned down. Text
            // that neither can read becomes null, so one odd cell does not end the reading of the
            // result.
            if (parseStoredDate(t, d) || JetParseDateTime(QString::fromUtf8(t.data(), t.size()), d))
                store.appendDouble(c, d);
            else
                store.appendNull(c);
        } else {
            store.appendDouble(c, sqlite3_value_double(v));
        }
        break;
    case RText:
    case RBlob: {
        // A number in a text or blob column is made text first.
        const char *t = jt == SQLITE_TEXT || jt == SQLITE_BLOB ? static_cast<const char *>(sqlite3_value_blob(v))
                                                               : reinterpret_cast<const char *>(sqlite3_value_text(v));
        // The pointer is fetched before the length is asked for: for a number, sqlite3_value_text
        // makes the text, and sqlite3_value_bytes then gives the length of that text. SQLite gives
        // a null pointer for a blob of no bytes, so an empty string stands in for it and the cell
        // stays empty instead of null.
        store.appendBytes(c, t ? t : "", sqlite3_value_bytes(v));
        break;
    }
    }
}

// When the write-ahead log of a file was last written, and how long it is
// (0 without one): any commit of another connection changes it.
qint64 walStamp(const QString &databasePath)
{
    struct stat st{};
    if (::stat(QFile::encodeName(databasePath + QStringLiteral("-wal")).constData(), &st) != 0)
        return 0;
    return (qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec) ^ (qint64(st.st_size) << 20);
}

// The log's stamp when the connection's results still being read began
// reading: they share one read snapshot of the file.
std::unordered_map<const TADOConnection *, qint64> &snapshotStamps()
{
    static std::unordered_map<const TADOConnection *, qint64> stamps;
    return stamps;
}

} // namespace

TFieldType FieldTypeOfDeclType(const QString &declType, int &size, bool autoIncrement)
{
    // The number after the opening parenthesis is the size: VARCHAR(50) gives 50 and DECIMAL(10,2)
    // gives 10. It is set to 0 first, so a caller's old value never comes through when the
    // declaration has none.
    size = 0;
    QString t = declType.trimmed().toUpper();
    static const QRegularExpression sizeRe(QStringLiteral("\\(\\s*(\\d+)"));
    const auto m = sizeRe.match(t);
    if (m.hasMatch())
        size = m.captured(1).toInt();
    const int paren = int(t.indexOf(QLatin1Char('(')));
    QString base = (paren >= 0 ? t.left(paren) : t).trimmed();
    const int blank = int(base.indexOf(QLatin1Char(' ')));
    // Only the first word is compared, so DOUBLE PRECISION is found as DOUBLE. The whole base is
    // kept as well, because AUTOINCREMENT may stand after other words, as in INTEGER PRIMARY KEY
    // AUTOINCREMENT.
    const QString first = blank >= 0 ? base.left(blank) : base;
    // This test comes before the integer names: a counter is usually declared INTEGER and would
    // otherwise become a plain, writable ftInteger.
    if (autoIncrement || first == QLatin1String("COUNTER") || first == QLatin1String("AUTOINCREMENT")
        || base.contains(QLatin1String("AUTOINCREMENT")))
        return ftAutoInc;
    if (first == QLatin1String("TEXT") || first == QLatin1String("VARCHAR") || first == QLatin1String("NVARCHAR")
        || first == QLatin1String("CHAR") || first == QLatin1String("NCHAR") || first == QLatin1String("STRING")
        || first == QLatin1String("CHARACTER") || first == QLatin1String("ALPHANUMERIC")) {
        // Text declared without a length gets 255 characters. The memo types below keep size 0.
        if (size <= 0)
            size = 255;
        return ftWideString;
    }
    if (first == QLatin1String("MEMO") || first == QLatin1String("LONGTEXT") || first == QLatin1String("LONGCHAR")
        || first == QLatin1String("NOTE") || first == QLatin1String("NTEXT") || first == QLatin1String("CLOB"))
        return ftMemo;
    if (first == QLatin1String("INTEGER") || first == QLatin1String("INT") || first == QLatin1String("LONG")
        || first == QLatin1String("INTEGER4") || first == QLatin1String("MEDIUMINT"))
        return ftInteger;
    if (first == QLatin1String("SMALLINT") || first == QLatin1String("SHORT") || first == QLatin1String("INTEGER2"))
        return ftSmallint;
    if (first == QLatin1String("BYTE") || first == QLatin1String("TINYINT") || first == QLatin1String("INTEGER1"))
        return ftWord;
    if (first == QLatin1String("BIGINT"))
        return ftLargeint;
    if (first == QLatin1String("BIT") || first == QLatin1String("YESNO") || first == QLatin1String("LOGICAL")
        || first == QLatin1String("BOOLEAN") || first == QLatin1String("BOOL") || first == QLatin1String("LOGICAL1"))
        return ftBoolean;
    if (first == QLatin1String("DOUBLE") || first == QLatin1String("FLOAT") || first == QLatin1String("REAL")
        || first == QLatin1String("SINGLE") || first == QLatin1String("NUMBER") || first == QLatin1String("FLOAT8")
        || first == QLatin1String("FLOAT4") || first == QLatin1String("IEEEDOUBLE")
        || first == QLatin1String("IEEESINGLE"))
        return ftFloat;
    if (first == QLatin1String("CURRENCY") || first == QLatin1String("MONEY"))
        return ftCurrency;
    if (first == QLatin1String("DECIMAL") || first == QLatin1String("NUMERIC") || first == QLatin1String("DEC"))
        return ftBCD;
    if (first == QLatin1String("DATETIME") || first == QLatin1String("DATE") || first == QLatin1String("TIME")
        || first == QLatin1String("TIMESTAMP"))
        return ftDateTime;
    if (first == QLatin1String("LONGBINARY") || first == QLatin1String("BLOB") || first == QLatin1String("IMAGE")
        || first == QLatin1String("OLEOBJECT") || first == QLatin1String("BINARY")
        || first == QLatin1String("VARBINARY") || first == QLatin1String("GENERAL"))
        return ftBlob;
    if (first == QLatin1String("GUID") || first == QLatin1String("UNIQUEIDENTIFIER"))
        return ftGuid;
    // SQLite's affinity rules for anything else.
    if (t.contains(QLatin1String("INT")))
        return ftInteger;
    if (t.contains(QLatin1String("CHAR")) || t.contains(QLatin1String("CLOB")) || t.contains(QLatin1String("TEXT"))) {
        if (size <= 0)
            size = 255;
        return ftWideString;
    }
    if (t.contains(QLatin1String("BLOB")))
        return ftBlob;
    return ftFloat;
}

// =====================================================================================
// TADOConnection
// =====================================================================================
TADOConnection::TADOConnection(QObject *owner) : QObject(owner) {}

TADOConnection::~TADOConnection()
{
    // The stamps are kept by address, so the entry must go with the object: a later connection at
    // the same address would otherwise start with this one's stamp.
    snapshotStamps().erase(this);
    // Results still read on demand stop where they are: the statements go with the file.
    if (m_db)
        m_db->setBeforeWrite(nullptr);
    // Abandon takes the cursor out of m_cursors through Forget, so the loop runs over a copy. The
    // cursors belong to others and live on, but hold neither a statement nor a connection
    // afterwards.
    const std::vector<TJetRowCursor *> cursors = m_cursors;
    for (TJetRowCursor *c : cursors)
        c->Abandon();
    // Datasets may outlive the connection. With the pointer cleared, their destructors do not call
    // Detach on an object that is gone, and Database() reports the missing connection.
    for (TCustomADODataSet *ds : m_dataSets)
        ds->m_connection = nullptr;
    m_dataSets.clear();
    ForgetLayouts();
    if (m_db && m_db->isOpen()) {
        // An open transaction is rolled back, not committed. Errors are swallowed here because an
        // exception must not leave a destructor.
        try {
            if (m_transLevel > 0)
                m_db->rollback();
            m_db->close();
        } catch (...) {
        }
    }
}

namespace {

// The connection string without its password items, as it may be read back.
QString withoutPassword(const QString &text)
{
    const JetConnectionString cs = JetConnectionString::parse(text);
    // Text without a password comes back exactly as given. Only when there is one to leave out is
    // the string put together again from its parsed items.
    if (cs.password.isEmpty() && cs.value(QStringLiteral("Pwd")).isEmpty())
        return text;
    QStringList parts;
    for (const auto &item : cs.items) {
        if (item.first.compare(QLatin1String("Jet OLEDB:Database Password"), Qt::CaseInsensitive) == 0
            || item.first.compare(QLatin1String("Password"), Qt::CaseInsensitive) == 0
            || item.first.compare(QLatin1String("Pwd"), Qt::CaseInsensitive) == 0)
            continue;
        QString v = item.second;
        // A value that holds a semicolon or a quote, or has blanks at its ends, is quoted again so
        // that it parses back to the same value: a;b is written "a;b", and quotes inside are
        // doubled.
        if (v.contains(QLatin1Char(';')) || v.contains(QLatin1Char('"')) || v.trimmed() != v) {
            v.replace(QLatin1String("\""), QLatin1String("\"\""));
            v = QLatin1Char('"') + v + QLatin1Char('"');
        }
        parts << item.first + QLatin1Char('=') + v;
    }
    return parts.join(QLatin1Char(';'));
}

} // namespace

void TADOConnection::SetConnectionString(const QString &text)
{
    // Once open, m_connectionString lacks the password. Assigning back what was read from the
    // connection therefore ends here and leaves m_openString, with its password, as it was. Any
    // other text closes the connection before both strings are replaced.
    if (text == m_connectionString)
        return;
    if (Connected())
        Close();
    m_connectionString = text;
    m_openString = text;
}

QString TADOConnection::DataSourceName() const
{
    return JetConnectionString::parse(m_connectionString).dataSource;
}

bool TADOConnection::Connected() const
{
    return m_db && m_db->isOpen();
}

void TADOConnection::SetConnected(bool v)
{
    if (v)
        Open();
    else
        Close();
}

// Does nothing when already connected, so Engine can call it before each use. The new database is
// held in a local pointer and moved to m_db only once it is open: when opening throws, the
// connection stays closed and AfterConnect is not called.
void TADOConnection::Open()
{
    if (Connected())
        return;
    if (BeforeConnect)
        BeforeConnect(this);
    ForgetLayouts();
    std::unique_ptr<JetDatabase> db;
    // An open begun for another connection string is waited for and let go.
    if (const std::unique_ptr<JetBackgroundOpen> opening = std::move(m_opening);
        opening && opening->connectionString() == m_openString)
        db = opening->take();
    if (!db) {
        db = std::make_unique<JetDatabase>();
        db->openConnectionString(m_openString, false);
    }
    // The database calls back before it writes, so that results still being read are completed
    // with the rows from before the change. The callback holds this connection's address, which is
    // why Close and the destructor take it away again.
    db->setBeforeWrite([this] { ReadOpenCursors(); });
    m_db = std::move(db);
    // Once connected, the password is kept for a reopen only: what is read back lacks it.
    m_connectionString = withoutPassword(m_openString);
    m_transLevel = 0;
    if (AfterConnect)
        AfterConnect(this);
}

// Starts opening the file ahead of need; Open later collects the result. A second call for the
// same string leaves the running open alone, and a call for another string lets the old one go
// before the new one begins.
void TADOConnection::BeginOpen()
{
    if (Connected() || (m_opening && m_opening->connectionString() == m_openString))
        return;
    m_opening.reset();
    m_opening = std::make_unique<JetBackgroundOpen>(m_openString, false);
}

void TADOConnection::Close()
{
    // A background open is dropped even when nothing is connected yet, since Close must also undo
    // a BeginOpen that Open never collected.
    m_opening.reset();
    if (!Connected())
        return;
    if (BeforeDisconnect)
        BeforeDisconnect(this);
    // Datasets that stay open keep every row of their results.
    ReadOpenCursors();
    // A copy, because closing a dataset may run handlers that attach or detach datasets and so
    // change m_dataSets during the loop.
    const std::vector<TCustomADODataSet *> sets = m_dataSets;
    for (TCustomADODataSet *ds : sets)
        ds->Close();
    if (m_transLevel > 0) {
        // An open transaction ends with the connection: nothing half-written stays.
        try {
            m_db->rollback();
        } catch (...) {
        }
        m_transLevel = 0;
    }
    // What holds a statement must let go before the file is closed: first the remaining cursors,
    // then the schema statements in ForgetLayouts. The list is copied because Abandon removes
    // entries from it.
    for (TJetRowCursor *c : std::vector<TJetRowCursor *>(m_cursors))
        c->Abandon();
    ForgetLayouts();
    m_db->setBeforeWrite(nullptr);
    m_db->close();
    m_db.reset();
    if (AfterDisconnect)
        AfterDisconnect(this);
}

// Answers from a cache that holds as long as the schema version stays the same; one changed table
// empties it for all tables. Names are stored in lower case, so Orders and ORDERS share an entry.
// The layout is returned by value and stays usable after the cache is emptied.
TADOTableLayout TADOConnection::TableLayout(const QString &table)
{
    JetDatabase &db = Engine();
    const qint64 schema = SchemaVersion();
    if (schema != m_layoutsSchema) {
        m_layouts.clear();
        m_layoutsSchema = schema;
    }
    const QString key = table.toLower();
    auto it = m_layouts.constFind(key);
    if (it != m_layouts.constEnd())
        return it.value();
    TADOTableLayout layout;
    // The key columns are gathered in the order in which the database lists the columns. A table
    // without a primary key gets an empty list, on which KeyCondition falls back to comparing the
    // other columns.
    layout.columns = db.columns(table);
    for (const JetColumnInfo &c : layout.columns)
        if (c.primaryKey)
            layout.keyColumns << c.name;
    m_layouts.insert(key, layout);
    return layout;
}

qint64 TADOConnection::SchemaVersion()
{
    // Every change of a table (here or by another program) counts the file's
    // schema version up; tables of the connection's own temporary schema have
    // a version of their own.
    if (!m_schemaVersion) {
        m_schemaVersion = std::make_unique<JetStatement>(m_db->prepareNative(QStringLiteral("PRAGMA main.schema_version")));
        m_tempSchemaVersion =
            std::make_unique<JetStatement>(m_db->prepareNative(QStringLiteral("PRAGMA temp.schema_version")));
    }
    const auto read = [](JetStatement &st) {
        st.reset();
        const qint64 v = st.step() ? st.int64(0) : -1;
        // Reset at once: a statement left at a row would keep a read snapshot open.
        st.reset();
        return v;
    };
    const qint64 main = read(*m_schemaVersion);
    const qint64 temp = read(*m_tempSchemaVersion);
    // Both versions are packed into one number, main in the upper 32 bits: main 5 and temp 2 give
    // 21474836482. The mask keeps a temp version of -1, read when there is no row, from
    // overwriting the upper half.
    return (main << 32) | (temp & 0xffffffff);
}

// Called on opening, on closing and on destruction, so neither a layout nor a prepared statement
// of one database is ever used with the next.
void TADOConnection::ForgetLayouts()
{
    m_layouts.clear();
    m_layoutsSchema = -1;
    m_schemaVersion.reset();
    m_tempSchemaVersion.reset();
}

void TADOConnection::ReadOpenCursors()
{
    // Reading one result to its end may end others (a handler of the dataset
    // reading more): each is looked up again.
    while (!m_cursors.empty()) {
        TJetRowCursor *c = m_cursors.front();
        if (TDataSet *owner = c->Owner())
            owner->FetchAll();
        else
            c->Abandon();
        // A cursor that could not be read to its end (an error) is let go.
        if (!m_cursors.empty() && m_cursors.front() == c)
            c->Abandon();
    }
}

// The way to the database for all that runs statements: it opens the connection when needed and
// otherwise costs one check. The reference holds only until Close, so it must not be kept.
JetDatabase &TADOConnection::Engine()
{
    Open();
    return *m_db;
}

int TADOConnection::BeginTrans()
{
    // Only the outermost level is a real transaction; SQLite does not nest them, so deeper levels
    // are savepoints named after their number. The second call creates tessaro_level2 and returns
    // 2. The level goes up last, so a failed start leaves the count right.
    JetDatabase &db = Engine();
    if (m_transLevel == 0)
        db.beginImmediate();
    else
        db.executeNative(QStringLiteral("SAVEPOINT tessaro_level%1").arg(m_transLevel + 1));
    return ++m_transLevel;
}

void TADOConnection::CommitTrans()
{
    if (m_transLevel == 0)
        throw EDatabaseError(QStringLiteral("No transaction is active"));
    // Level 2 releases tessaro_level2, the name BeginTrans gave it, and the work becomes final
    // only when level 1 commits. The count goes down after the statement has succeeded.
    if (m_transLevel == 1)
        m_db->commit();
    else
        m_db->executeNative(QStringLiteral("RELEASE SAVEPOINT tessaro_level%1").arg(m_transLevel));
    --m_transLevel;
}

void TADOConnection::RollbackTrans()
{
    if (m_transLevel == 0)
        throw EDatabaseError(QStringLiteral("No transaction is active"));
    if (m_transLevel == 1)
        m_db->rollback();
    else
        m_db->executeNative(QStringLiteral("ROLLBACK TO SAVEPOINT tessaro_level%1; RELEASE SAVEPOINT tessaro_level%1")
                                .arg(m_transLevel));
    --m_transLevel;
}

int TADOConnection::Execute(const QString &sql, const TParams *params)
{
    JetStatement st = Engine().prepare(sql);
    if (params)
        BindParams(st, *params);
    return st.execute();
}

void TADOConnection::Attach(TCustomADODataSet *ds)
{
    // A dataset is listed once however often it attaches, so Close does not meet it twice. Detach
    // of a dataset that is not listed changes nothing.
    if (std::find(m_dataSets.begin(), m_dataSets.end(), ds) == m_dataSets.end())
        m_dataSets.push_back(ds);
}

void TADOConnection::Detach(TCustomADODataSet *ds)
{
    m_dataSets.erase(std::remove(m_dataSets.begin(), m_dataSets.end(), ds), m_dataSets.end());
}

void BindParams(JetStatement &st, const TParams &params)
{
    for (int i = 0; i < st.parameterCount(); ++i) {
        const QString name = st.parameterName(i);
        // A named parameter is looked up by name, an unnamed one by its position in the statement.
        // One that is not found or has no value is bound as NULL, so the statement still runs.
        TParam *p = name.isEmpty() ? (i < params.Count() ? params.Items(i) : nullptr) : params.FindParam(name);
        if (!p || p->IsNull()) {
            st.bindNull(i);
            continue;
        }
        const QVariant v = p->Value();
        // A number in a date parameter is a date number and is bound as a date, so that it
        // compares with the stored dates. A value that is already a date goes the ordinary way
        // through bindValue.
        if (IsDateFieldType(p->DataType())
            && (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Int || v.typeId() == QMetaType::LongLong))
            st.bindDateTime(i, v.toDouble());
        else if (p->DataType() == ftBoolean)
            st.bindInt64(i, v.toBool() ? 1 : 0);
        else
            st.bindValue(i, v);
    }
}

// =====================================================================================
// TCustomADODataSet
// =====================================================================================
TCustomADODataSet::TCustomADODataSet(QObject *owner) : TDataSet(owner)
{
    // A result is read as far as it is looked at: a packet on opening, more as needed.
    SetPacketRecords(256);
}

TCustomADODataSet::~TCustomADODataSet()
{
    // The pointer is null when the connection was destroyed first, as its destructor clears it in
    // each attached dataset.
    if (m_connection)
        m_connection->Detach(this);
}

void TCustomADODataSet::SetConnection(TADOConnection *connection)
{
    if (connection == m_connection)
        return;
    // The connection can be changed only while the dataset is closed, because an open result reads
    // from the old one. The pointer and the connection's list change together: the list is how the
    // connection's destructor finds the pointers to clear.
    CheckInactive();
    if (m_connection)
        m_connection->Detach(this);
    m_connection = connection;
    if (m_connection)
        m_connection->Attach(this);
}

void TCustomADODataSet::SetCommandText(const QString &text)
{
    if (text == m_commandText)
        return;
    Close();
    m_commandText = text;
    SyncParams();
}

void TCustomADODataSet::SyncParams()
{
    // The text comes from SelectText, which derived classes build in their own way. Parameters are
    // parsed again only when it differs from the last text seen, so values already given survive
    // the repeated calls made through Parameters().
    const QString text = SelectText();
    if (text == m_parsedText)
        return;
    m_parsedText = text;
    if (m_paramCheck)
        m_params.ParseSQL(text);
}

TParams &TCustomADODataSet::Parameters()
{
    SyncParams();
    return m_params;
}

void TCustomADODataSet::SetDataSource(TDataSource *source)
{
    // A dataset cannot be its own master, as it would have to take its parameters from the record
    // it is about to replace.
    if (source && source->DataSet() == this)
        DatabaseError(QStringLiteral("Circular datalinks are not allowed"));
    masterLinkInternal()->SetDataSource(source);
}

JetDatabase &TCustomADODataSet::Database() const
{
    if (!m_connection)
        DatabaseError(QStringLiteral("Missing Connection or ConnectionString"));
    return m_connection->Engine();
}

void TCustomADODataSet::AssignMasterParams()
{
    TDataSource *src = MasterSource();
    TDataSet *master = src ? src->DataSet() : nullptr;
    // Without an open master the parameters keep the values they have, so a detail can also be
    // opened with values set by hand. The same holds for each parameter whose name matches no
    // field of the master.
    if (!master || !master->Active())
        return;
    TParams &params = Parameters();
    for (int i = 0; i < params.Count(); ++i) {
        TParam *p = params.Items(i);
        if (TField *f = master->FindField(p->Name())) {
            if (p->ParamType() == ptUnknown)
                p->SetParamType(ptInput);
            p->AssignField(f);
        }
    }
}

// Reopens the detail so that InternalOpen takes the parameters from the master's new record.
// Controls are disabled meanwhile, so the closed state in between is not shown, and they are
// enabled again on the failing path too, since the calls must balance.
void TCustomADODataSet::MasterChanged()
{
    // The detail shows the rows of the master's current record.
    if (!Active())
        return;
    CheckBrowseMode();
    DisableControls();
    try {
        Close();
        Open();
    } catch (...) {
        EnableControls();
        throw;
    }
    EnableControls();
}

void TCustomADODataSet::InternalOpen()
{
    const QString sql = SelectText();
    if (sql.trimmed().isEmpty())
        DatabaseError(QStringLiteral("CommandText does not return a result set"));
    JetDatabase &db = Database();
    // Only the master's fields of the parameters' names make the detail follow a field change.
    QStringList names;
    // The parameter names double as the names of the master's fields. A query with :CustomerID and
    // :Year gives the link "CustomerID;Year".
    for (int i = 0; i < Parameters().Count(); ++i)
        names << Parameters().Items(i)->Name();
    masterLinkInternal()->SetFieldNames(names.join(QLatin1Char(';')));
    AssignMasterParams();
    JetStatement st = db.prepare(sql);
    BindParams(st, Parameters());
    OpenResult(std::move(st));
}

// Takes over a statement that is prepared and bound but not yet stepped, and builds from it the
// field definitions, the store and the list of rows. InternalOpen and InternalRefresh both end
// here. The old cursor goes first, because it would append to the store that is laid out anew.
void TCustomADODataSet::OpenResult(JetStatement &&st)
{
    SetRowCursor(nullptr);
    // A result started while others of the connection are still being read
    // shares their read snapshot: when another program wrote to the file
    // since, those are read to their end first, so that this one sees the
    // file as it is now.
    if (m_connection) {
        const QString file = Database().dataSource();
        // A changed stamp means that a commit has reached the log since the open results began.
        // Once they are read out the list is empty and the stamp is taken afresh; while cursors
        // remain, the old stamp stays, as it describes the snapshot they share.
        if (!m_connection->m_cursors.empty() && walStamp(file) != snapshotStamps()[m_connection])
            m_connection->ReadOpenCursors();
        if (m_connection->m_cursors.empty())
            snapshotStamps()[m_connection] = walStamp(file);
    }
    m_tables.clear();
    // A statement without columns, such as an UPDATE, is carried out all the same: its effect and
    // its row count stand before the error about the missing result is raised.
    if (st.columnCount() == 0) {
        m_rowsAffected = st.execute();
        DatabaseError(QStringLiteral("CommandText does not return a result set"));
    }
    const bool hasRow = st.step();
    // The columns as the first step found them: when another program changed
    // the table since the statement was prepared, the step prepared it again.
    const int cols = st.columnCount();
    std::vector<TFieldDef> &defs = FieldDefs();
    defs.clear();
    std::vector<TStoreKind> kinds;
    std::vector<TJetReader> readers;
    for (int c = 0; c < cols; ++c) {
        TFieldDef d;
        d.Name = st.columnName(c);
        d.BaseTable = st.columnTableName(c);
        d.BaseColumn = st.columnOriginName(c);
        if (!d.BaseTable.isEmpty())
            d.Origin = d.BaseTable + QLatin1Char('.') + d.BaseColumn;
        const QString decl = st.columnDeclType(c);
        bool autoInc = false;
        if (!d.BaseTable.isEmpty()) {
            const TADOTableLayout &info = InfoOf(d.BaseTable);
            for (const JetColumnInfo &ci : info.columns)
                if (ci.name.compare(d.BaseColumn, Qt::CaseInsensitive) == 0) {
                    autoInc = ci.autoIncrement;
                    // A value is demanded from the user only where the database could not supply
                    // one: a column that is NOT NULL, has no default and is no counter.
                    d.Required = ci.notNull && ci.defaultValue.isEmpty() && !ci.autoIncrement;
                    d.InKey = ci.primaryKey;
                }
        }
        int size = 0;
        // A declared type decides the field type. An expression such as COUNT(*) has no
        // declaration, so the type of its value in the first row decides, and without any row it
        // becomes text of 255 characters.
        if (!decl.isEmpty()) {
            d.DataType = FieldTypeOfDeclType(decl, size, autoInc);
        } else {
            switch (hasRow ? st.columnType(c) : JetType::Text) {
            case JetType::Integer: d.DataType = ftInteger; break;
            case JetType::Float: d.DataType = ftFloat; break;
            case JetType::Blob: d.DataType = ftBlob; break;
            default:
                d.DataType = ftWideString;
                size = 255;
                break;
            }
        }
        d.Size = size;
        d.AutoIncrement = d.DataType == ftAutoInc;
        d.ReadOnly = d.AutoIncrement;
        // An undeclared integer gets the wide type when its first value does not fit into 32 bits:
        // 3000000000 is above 2147483647 and gives ftLargeint, while 12 stays ftInteger.
        if (d.DataType == ftInteger && hasRow && decl.isEmpty() && st.columnType(c) == JetType::Integer) {
            const qint64 v = st.int64(c);
            if (v > std::numeric_limits<int>::max() || v < std::numeric_limits<int>::min())
                d.DataType = ftLargeint;
        }
        defs.push_back(d);
        kinds.push_back(StoreKindOf(d.DataType));
        // The store kind alone does not tell how to read a cell: booleans and dates are kept as
        // plain numbers but need conversions of their own, so they are picked out before the kinds
        // are looked at.
        TJetReader r = RText;
        if (d.DataType == ftBoolean)
            r = RBool;
        else if (IsDateFieldType(d.DataType))
            r = RDate;
        else
            switch (kinds.back()) {
            case TStoreKind::Int: r = RInt; break;
            case TStoreKind::Double: r = RDouble; break;
            case TStoreKind::Text: r = RText; break;
            case TStoreKind::Blob: r = RBlob; break;
            }
        readers.push_back(r);
    }
    mutableStore().setColumns(kinds);
    std::vector<int> &all = allRows();
    all.clear();
    auto cursor = std::make_unique<TJetRowCursor>(std::move(st), std::move(readers), hasRow, m_connection);
    // Inside a transaction of the program the rows are read at once: what it
    // writes next must not change what the rest would read.
    const bool onDemand = PacketRecords() > 0 && !Database().inTransaction();
    const int rows = cursor->ReadRows(mutableStore(), onDemand ? PacketRecords() : std::numeric_limits<int>::max());
    // The rows lie in the store as 0 to rows - 1 in the order they were read, so the list of all
    // rows begins as these same numbers.
    all.resize(size_t(rows));
    for (int r = 0; r < rows; ++r)
        all[size_t(r)] = r;
    // A result that fitted into the first packet needs no cursor; the local one is destroyed on
    // return. Otherwise the dataset takes it over and reads on through it.
    if (!cursor->AtEnd())
        SetRowCursor(std::move(cursor));
    m_rowsAffected = -1;
}

// =====================================================================================
// TJetRowCursor: the rest of a result, read on demand
// =====================================================================================
TJetRowCursor::TJetRowCursor(JetStatement &&st, std::vector<TJetReader> readers, bool hasRow,
                             TADOConnection *connection)
    : m_st(std::move(st)), m_readers(std::move(readers)), m_pending(hasRow), m_connection(connection)
{
    // The columns are sorted by reader once, so that ReadRows can run one tight loop for each kind
    // instead of choosing a reader for each cell.
    for (int c = 0; c < int(m_readers.size()); ++c)
        switch (m_readers[size_t(c)]) {
        case RInt: m_intColumns.push_back(c); break;
        case RDouble: m_doubleColumns.push_back(c); break;
        case RText:
        case RBlob: m_bytesColumns.push_back(c); break;
        case RDate: m_dateColumns.push_back(c); break;
        case RBool: m_otherColumns.push_back(c); break;
        }
    // m_pending means that the statement stands on a row not yet copied; the caller has already
    // made the first step. Without such a row the statement is let go at once, and the cursor is
    // not listed with the connection as one still reading.
    if (!m_pending)
        m_st = JetStatement();
    else if (m_connection)
        m_connection->m_cursors.push_back(this);
}

TJetRowCursor::~TJetRowCursor()
{
    Forget();
}

void TJetRowCursor::Forget()
{
    // Clearing the pointer makes a second call harmless: Abandon may already have run when the
    // destructor gets here. It also keeps the cursor from reaching for a connection that has gone.
    if (m_connection) {
        auto &l = m_connection->m_cursors;
        l.erase(std::remove(l.begin(), l.end(), this), l.end());
        m_connection = nullptr;
    }
}

// Ends the reading for good and keeps the rows already in the store. Letting go of the statement
// also gives up its read snapshot, and further ReadRows calls return 0.
void TJetRowCursor::Abandon()
{
    m_pending = false;
    m_st = JetStatement();
    Forget();
}

// Copies up to maxRows rows to the end of the store and returns how many were added. It is called
// for the first packet and again for later ones, so the store may already hold rows. At the end of
// the result the cursor abandons itself.
int TJetRowCursor::ReadRows(TRowStore &store, int maxRows)
{
    if (!m_pending || maxRows <= 0)
        return 0;
    const int start = store.rowCount();
    int rows = 0;
    {
        // The hot loop takes each cell once through its value and grows the
        // store in steps.
        sqlite3_stmt *h = m_st.handle();
        // Each row is built in place at the end of the store; a failure
        // while reading one leaves the rows before it.
        struct DropUnfinished
        {
            TRowStore &store;
            ~DropUnfinished() { store.dropUnfinishedRow(); }
        } dropUnfinished{store};
        int capacity = start;
        while (m_pending && rows < maxRows) {
            if (start + rows == capacity) {
                // Room is made for no more than is asked, and for at least as much again as was
                // read: a packet of 256 asks for 256, a full read goes 1024, 2048, 4096.
                const int chunk = std::min(maxRows - rows, std::max(1024, rows));
                capacity = start + rows + chunk;
                if (capacity > m_reserved) {
                    // Doubling what was reserved keeps small packets from moving the store each
                    // time: with 512 reserved and 768 needed, 1024 are reserved and the next
                    // packet of 256 fits as well. The product is formed in 64 bits and capped at 1
                    // << 30, so it cannot overflow.
                    m_reserved = std::max(capacity, int(std::min<qint64>(2 * qint64(m_reserved), 1 << 30)));
                    store.reserve(m_reserved);
                    store.reserveBytes(m_reserved);
                }
            }
            // Each kind's own stored type and null first; anything else goes
            // to the cell reader.
            for (const int c : m_intColumns) {
                sqlite3_value *v = sqlite3_column_value(h, c);
                const int jt = sqlite3_value_type(v);
                if (jt == SQLITE_INTEGER)
                    store.appendInt(c, sqlite3_value_int64(v));
                else if (jt == SQLITE_NULL)
                    store.appendNull(c);
                else
                    readCell(store, c, m_readers[size_t(c)], v);
            }
            for (const int c : m_doubleColumns) {
                sqlite3_value *v = sqlite3_column_value(h, c);
                // Everything but null goes through SQLite's own conversion to a floating value,
                // the same call readCell makes for this reader, so no other case is needed.
                if (sqlite3_value_type(v) != SQLITE_NULL)
                    store.appendDouble(c, sqlite3_value_double(v));
                else
                    store.appendNull(c);
            }
            for (const int c : m_bytesColumns) {
                sqlite3_value *v = sqlite3_column_value(h, c);
                const int jt = sqlite3_value_type(v);
                if (jt == SQLITE_TEXT || jt == SQLITE_BLOB) {
                    // A text column's value is already UTF-8 (the file's
                    // encoding), a blob's bytes are taken as they are.
                    const char *t = static_cast<const char *>(sqlite3_value_blob(v));
                    store.appendBytes(c, t ? t : "", sqlite3_value_bytes(v));
                } else if (jt == SQLITE_NULL) {
                    store.appendNull(c);
                } else {
                    readCell(store, c, m_readers[size_t(c)], v);
                }
            }
            for (const int c : m_dateColumns) {
                sqlite3_value *v = sqlite3_column_value(h, c);
                const int jt = sqlite3_value_type(v);
                double d = 0;
                // As bytes: the text needs no terminator (which the library would copy it for).
                if (jt == SQLITE_TEXT
                    && parseStoredDate(
                        QByteArrayView(static_cast<const char *>(sqlite3_value_blob(v)), sqlite3_value_bytes(v)), d))
                    store.appendDouble(c, d);
                else if (jt == SQLITE_NULL)
                    store.appendNull(c);
                else
                    readCell(store, c, m_readers[size_t(c)], v);
            }
            for (const int c : m_otherColumns)
                readCell(store, c, m_readers[size_t(c)], sqlite3_column_value(h, c));
            // The row counts only from here on. The step to the next row comes afterwards, so the
            // values are copied while the statement still stands on them.
            store.endRow();
            ++rows;
            m_pending = m_st.step();
        }
    }
    if (!m_pending)
        Abandon();
    return rows;
}

// Keeps each table's layout for as long as the result is open, so a join with many columns asks
// the connection once for each table. The reference points into m_tables and does not outlast its
// clearing in InternalClose or OpenResult.
const TADOTableLayout &TCustomADODataSet::InfoOf(const QString &table)
{
    const QString key = table.toLower();
    auto it = m_tables.find(key);
    if (it != m_tables.end())
        return it.value();
    if (!m_connection)
        DatabaseError(QStringLiteral("Missing Connection or ConnectionString"));
    return m_tables.insert(key, m_connection->TableLayout(table)).value();
}

void TCustomADODataSet::InternalClose()
{
    m_tables.clear();
}

bool TCustomADODataSet::CanModifyData() const
{
    // One column that comes from a table is enough, since InternalPost leaves the computed columns
    // out. Before any field definitions exist the answer is yes.
    for (const TFieldDef &d : FieldDefs())
        if (!d.BaseTable.isEmpty())
            return true;
    return FieldDefs().empty();
}

QString TCustomADODataSet::BaseTableOf(const TField *field) const
{
    // FieldNo counts from 1 and the definitions from 0. Fields that do not come from the result
    // have no base table and give an empty string.
    if (!field || !field->IsDataField() || field->FieldNo() <= 0)
        return QString();
    return FieldDefs()[size_t(field->FieldNo() - 1)].BaseTable;
}

// Binds a value in the form in which the column is stored, so that it can be both written and
// compared in a WHERE condition. index is the place in the statement and column the place in the
// result; the two seldom agree.
void TCustomADODataSet::BindCell(JetStatement &st, int index, int column, const QVariant &value) const
{
    if (isNullVariant(value)) {
        st.bindNull(index);
        return;
    }
    const TFieldType t = FieldDefs()[size_t(column)].DataType;
    if (IsDateFieldType(t) && (value.typeId() == QMetaType::QDateTime || value.typeId() == QMetaType::QDate))
        st.bindValue(index, value); // an invalid one binds as NULL
    else if (IsDateFieldType(t))
        st.bindDateTime(index, value.toDouble());
    else if (t == ftBoolean)
        st.bindInt64(index, value.toLongLong() != 0 ? 1 : 0);
    else if (StoreKindOf(t) == TStoreKind::Blob)
        st.bindBlob(index, value.toByteArray());
    else
        st.bindValue(index, value);
}

// Returns the WHERE part that finds a row by its old values and adds to binds one pair for each
// question mark, in the same order. The callers bind them after their own parameters. With the key
// ID = 7 the result is WHERE "ID" = ? and one pair.
QString TCustomADODataSet::KeyCondition(const QString &table, const std::vector<int> &columns,
                                        const std::vector<QVariant> &old,
                                        std::vector<std::pair<int, QVariant>> &binds) const
{
    const auto &defs = FieldDefs();
    const TADOTableLayout &info = const_cast<TCustomADODataSet *>(this)->InfoOf(table);
    // The key of the table when the result holds all of it; otherwise every
    // column of the table that can be compared.
    std::vector<int> keyCols;
    for (const QString &k : info.keyColumns) {
        int found = -1;
        for (int c : columns)
            if (defs[size_t(c)].BaseColumn.compare(k, Qt::CaseInsensitive) == 0)
                found = c;
        // Part of a key does not identify a row, so when one key column is missing from the result
        // the ones already found are dropped and the fallback below applies.
        if (found < 0) {
            keyCols.clear();
            break;
        }
        keyCols.push_back(found);
    }
    if (keyCols.empty())
        for (int c : columns)
            if (StoreKindOf(defs[size_t(c)].DataType) != TStoreKind::Blob && defs[size_t(c)].DataType != ftMemo)
                keyCols.push_back(c);
    if (keyCols.empty())
        DatabaseError(QStringLiteral("Insufficient key column information for updating or refreshing"));
    QStringList parts;
    for (int c : keyCols) {
        const QVariant &v = old[size_t(c)];
        // In SQL a comparison with NULL is never true, so a null value becomes IS NULL. It takes
        // no question mark, and no pair is added, or the later values would be bound one place too
        // far.
        if (isNullVariant(v)) {
            parts << quoteName(defs[size_t(c)].BaseColumn) + QStringLiteral(" IS NULL");
        } else {
            parts << quoteName(defs[size_t(c)].BaseColumn) + QStringLiteral(" = ?");
            binds.emplace_back(c, v);
        }
    }
    return QStringLiteral(" WHERE ") + parts.join(QStringLiteral(" AND "));
}

// Brings the stored form of a row back into the store after an insert, for the columns of one
// table only, so the other tables of a join keep their values. When the row is not found, the
// store stays as posted.
void TCustomADODataSet::RereadRow(const QString &table, qint64 rowId, int row)
{
    const auto &defs = FieldDefs();
    std::vector<int> cols;
    QStringList names;
    for (size_t c = 0; c < defs.size(); ++c)
        if (defs[c].BaseTable.compare(table, Qt::CaseInsensitive) == 0) {
            cols.push_back(int(c));
            names << quoteName(defs[c].BaseColumn);
        }
    if (cols.empty())
        return;
    JetStatement st = Database().prepareNative(
        QStringLiteral("SELECT %1 FROM %2 WHERE rowid = ?").arg(names.join(QLatin1Char(',')), quoteName(table)));
    st.bindInt64(0, rowId);
    if (!st.step())
        return;
    TRowStore &store = mutableStore();
    for (size_t i = 0; i < cols.size(); ++i) {
        // c is the column in the store and sc its place in this SELECT. With the table's columns
        // at 2 and 5 of the result, sc runs 0 and 1.
        const int c = cols[i];
        const int sc = int(i);
        if (st.isNull(sc)) {
            store.setNull(c, row);
            continue;
        }
        const TFieldType t = defs[size_t(c)].DataType;
        if (IsDateFieldType(t)) {
            double v = 0;
            // A date may be stored as text or as a number. Text that neither reader understands
            // leaves the value already in the store.
            if (st.columnType(sc) == JetType::Text) {
                if (parseStoredDate(st.textUtf8(sc), v) || JetParseDateTime(st.text(sc), v))
                    store.setDouble(c, row, v);
            } else {
                store.setDouble(c, row, st.toDouble(sc));
            }
        } else if (t == ftBoolean) {
            store.setInt(c, row, st.toDouble(sc) != 0 ? 1 : 0);
        } else {
            switch (store.kind(c)) {
            case TStoreKind::Int: store.setInt(c, row, st.int64(sc)); break;
            case TStoreKind::Double: store.setDouble(c, row, st.toDouble(sc)); break;
            case TStoreKind::Text: store.setBytes(c, row, st.textUtf8(sc)); break;
            case TStoreKind::Blob:
                store.setBytes(c, row, st.columnType(sc) == JetType::Blob ? st.blob(sc) : st.textUtf8(sc));
                break;
            }
        }
    }
}

void TCustomADODataSet::InternalPost(int row, bool inserted, const std::vector<QVariant> &oldValues,
                                     const std::vector<bool> &changed)
{
    const auto &defs = FieldDefs();
    JetDatabase &db = Database();
    // The tables of the columns in their order of first appearance.
    QStringList tables;
    for (const TFieldDef &d : defs)
        if (!d.BaseTable.isEmpty() && !tables.contains(d.BaseTable, Qt::CaseInsensitive))
            tables << d.BaseTable;
    if (tables.isEmpty())
        DatabaseError(QStringLiteral("Insufficient base table information for updating or refreshing"));
    const TRowStore &store = this->store();
    // Copied before anything is written: RereadRow changes the store after each insert, and the
    // tables still to come must be bound with the values as posted.
    std::vector<QVariant> now = store.rowValues(row);
    // A row of a join is written table by table: all of it or, when one
    // statement fails, none of it (a savepoint inside an open transaction).
    struct PostTransaction
    {
        JetDatabase &db;
        bool active = false;
        bool nested = false;
        PostTransaction(JetDatabase &d, bool needed) : db(d)
        {
            // A single table needs no transaction of its own, as one statement takes effect as a
            // whole or not at all.
            if (!needed)
                return;
            nested = db.inTransaction();
            // SQLite refuses a second BEGIN, so inside an open transaction a savepoint limits the
            // rollback to this post and leaves the program's earlier work alone.
            if (nested)
                db.executeNative(QStringLiteral("SAVEPOINT ado_post"));
            else
                db.beginImmediate();
            active = true;
        }
        void commit()
        {
            if (!active)
                return;
            active = false;
            if (nested)
                db.executeNative(QStringLiteral("RELEASE ado_post"));
            else
                db.commit();
        }
        ~PostTransaction()
        {
            if (!active || !db.isOpen())
                return;
            try {
                if (nested)
                    db.executeNative(QStringLiteral("ROLLBACK TO ado_post; RELEASE ado_post"));
                else
                    db.rollback();
            } catch (const EJetError &) {
                // the failure that brought us here is the one reported
            }
        }
    } transaction(db, tables.size() > 1);
    for (const QString &table : tables) {
        std::vector<int> cols;
        for (size_t c = 0; c < defs.size(); ++c)
            if (defs[c].BaseTable.compare(table, Qt::CaseInsensitive) == 0)
                cols.push_back(int(c));
        if (inserted) {
            QStringList names, marks;
            std::vector<int> bound;
            for (int c : cols)
                if (!defs[size_t(c)].AutoIncrement && (changed[size_t(c)] || !isNullVariant(now[size_t(c)]))) {
                    names << quoteName(defs[size_t(c)].BaseColumn);
                    marks << QStringLiteral("?");
                    bound.push_back(c);
                }
            // In a join, a table for which nothing was entered gets no row. With a single table
            // the user did ask for a row, so it is inserted with nothing but defaults; INSERT does
            // not allow an empty column list.
            if (bound.empty() && tables.size() > 1)
                continue;
            const QString sql =
                bound.empty() ? QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(quoteName(table))
                              : QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                    .arg(quoteName(table), names.join(QLatin1Char(',')), marks.join(QLatin1Char(',')));
            JetStatement st = db.prepareNative(sql);
            for (size_t i = 0; i < bound.size(); ++i)
                BindCell(st, int(i), bound[i], now[size_t(bound[i])]);
            st.execute();
            // Defaults and counters the database gave the row. The row is
            // written either way: a table that cannot be read back by its
            // row id keeps the values as posted.
            try {
                RereadRow(table, db.lastInsertRowId(), row);
            } catch (const EJetError &) {
            }
        } else {
            QStringList sets;
            std::vector<int> bound;
            for (int c : cols)
                if (changed[size_t(c)] && !defs[size_t(c)].AutoIncrement) {
                    sets << quoteName(defs[size_t(c)].BaseColumn) + QStringLiteral(" = ?");
                    bound.push_back(c);
                }
            // A table none of whose columns changed is not touched, so a post without changes runs
            // no statement at all.
            if (bound.empty())
                continue;
            std::vector<std::pair<int, QVariant>> keyBinds;
            // The old values find the row, so a changed key works too: the row is looked up under
            // its former key and SET gives it the new one.
            const QString where = KeyCondition(table, cols, oldValues, keyBinds);
            JetStatement st = db.prepareNative(
                QStringLiteral("UPDATE %1 SET %2%3").arg(quoteName(table), sets.join(QLatin1Char(',')), where));
            // One counter runs through both parts, since the places follow the order in the text:
            // two changed columns take 0 and 1, and the key after WHERE takes 2.
            int i = 0;
            for (int c : bound)
                BindCell(st, i++, c, now[size_t(c)]);
            for (const auto &kb : keyBinds)
                BindCell(st, i++, kb.first, kb.second);
            // No row updated means that the old values no longer match. The error leaves this
            // method before commit, so in a join the tables already written are rolled back.
            if (st.execute() == 0)
                DatabaseError(QStringLiteral(
                    "Row cannot be located for updating. Some values may have been changed since it was last read."));
        }
    }
    transaction.commit();
}

void TCustomADODataSet::InternalDelete()
{
    const auto &defs = FieldDefs();
    QString table;
    // Only the first table that appears among the columns loses its row; in a join the rows of the
    // other tables stay.
    for (const TFieldDef &d : defs)
        if (!d.BaseTable.isEmpty()) {
            table = d.BaseTable;
            break;
        }
    if (table.isEmpty())
        DatabaseError(QStringLiteral("Insufficient base table information for updating or refreshing"));
    const int row = currentStoreRow();
    const std::vector<QVariant> values = store().rowValues(row);
    std::vector<int> cols;
    for (size_t c = 0; c < defs.size(); ++c)
        if (defs[c].BaseTable.compare(table, Qt::CaseInsensitive) == 0)
            cols.push_back(int(c));
    std::vector<std::pair<int, QVariant>> keyBinds;
    const QString where = KeyCondition(table, cols, values, keyBinds);
    JetStatement st = Database().prepareNative(QStringLiteral("DELETE FROM %1%2").arg(quoteName(table), where));
    int i = 0;
    for (const auto &kb : keyBinds)
        BindCell(st, i++, kb.first, kb.second);
    if (st.execute() == 0)
        DatabaseError(QStringLiteral(
            "Row cannot be located for updating. Some values may have been changed since it was last read."));
    // Reached only after the database has deleted the row, so a failed delete leaves the record in
    // view.
    RemoveCurrentFromOrder();
}

void TCustomADODataSet::InternalRefresh()
{
    // Read the result again and keep the current record by its key where possible.
    const int row = currentStoreRow();
    std::vector<QVariant> key;
    std::vector<int> keyCols;
    const auto &defs = FieldDefs();
    for (size_t c = 0; c < defs.size(); ++c)
        if (defs[c].InKey)
            keyCols.push_back(int(c));
    // The key values are copied out now, because OpenResult empties the store they come from.
    // Without a current row the list stays empty and no row is looked for.
    if (row >= 0)
        for (int c : keyCols)
            key.push_back(store().variantAt(c, row));
    allRows().clear();
    InvalidateCalcCache();
    AssignMasterParams();
    JetStatement st = Database().prepare(SelectText());
    BindParams(st, Parameters());
    // defs refers to the very list that OpenResult clears and fills again, hence a true copy. It
    // is put back afterwards, so the open fields keep the definitions they were made with.
    std::vector<TFieldDef> saved = defs;
    OpenResult(std::move(st));
    FieldDefs() = saved;
    int keep = -1;
    if (!key.empty())
        keep = FindLoadedRow([&](int r) {
            for (size_t i = 0; i < keyCols.size(); ++i)
                if (store().variantAt(keyCols[i], r) != key[i])
                    return false;
            return true;
        });
    RebuildOrder(keep);
}

void TCustomADODataSet::Requery()
{
    Refresh();
}

// =====================================================================================
// TADOQuery, TADOTable, TADODataSet, TADOCommand
// =====================================================================================
TADOQuery::TADOQuery(QObject *owner) : TCustomADODataSet(owner) {}

void TADOQuery::SetSQL(const QStringList &lines)
{
    if (lines == m_sql)
        return;
    Close();
    m_sql = lines;
    SyncParams();
}

void TADOQuery::SetSQLText(const QString &text)
{
    QString t = text;
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    // Empty text gives an empty list, where split would give one empty line, so that it compares
    // equal to a query never filled. Line ends are unified first, so no carriage return stays at
    // the end of a line.
    SetSQL(t.isEmpty() ? QStringList() : t.split(QLatin1Char('\n')));
}

// Runs the text for its effect and returns the number of rows affected, without opening a result
// or touching the store. Parameters named after fields of an open master take its values first, as
// they do on opening.
int TADOQuery::ExecSQL()
{
    const QString sql = SQLText();
    if (sql.trimmed().isEmpty())
        DatabaseError(QStringLiteral("CommandText does not return a result set"));
    JetStatement st = Database().prepare(sql);
    AssignMasterParams();
    BindParams(st, Parameters());
    m_rowsAffected = st.execute();
    return m_rowsAffected;
}

TADOTable::TADOTable(QObject *owner) : TCustomADODataSet(owner)
{
    // The command text is a table name here and not SQL, so nothing in it may be taken for a
    // parameter.
    SetParamCheck(false);
}

QString TADOTable::SelectText() const
{
    const QString t = CommandText().trimmed();
    if (t.isEmpty())
        return QString();
    // The name goes in as written, so one with blanks in it must bring its own quotes or brackets.
    // An empty name gives empty text, which InternalOpen reports as an error.
    return QStringLiteral("SELECT * FROM ") + t;
}

TADODataSet::TADODataSet(QObject *owner) : TCustomADODataSet(owner) {}

TADOCommand::TADOCommand(QObject *owner) : QObject(owner) {}

void TADOCommand::SetCommandText(const QString &text)
{
    m_commandText = text;
    // Unlike the datasets, a command parses its text on each assignment, even of the same text.
    if (m_paramCheck)
        m_params.ParseSQL(text);
}

int TADOCommand::Execute()
{
    if (!m_connection)
        throw EDatabaseError(QStringLiteral("Missing Connection or ConnectionString"));
    // Engine() opens the connection when needed. The row count is stored only after success, so
    // after an error RowsAffected still tells of the run before.
    JetStatement st = m_connection->Engine().prepare(m_commandText);
    BindParams(st, m_params);
    m_rowsAffected = st.execute();
    return m_rowsAffected;
}
