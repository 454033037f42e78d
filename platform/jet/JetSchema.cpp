// Schema information and the one structure change the program makes:
// ALTER TABLE ... ALTER COLUMN, which SQLite does not know. A column that
// already has the type is left alone; otherwise the table is rebuilt with the
// new column definition in one transaction, keeping its rows, indexes and
// triggers, so that a failure leaves the table as it was.
#define SQLITE_HAS_CODEC 1
#include <sqlite3.h>

#include "platform/jet/JetEngine.h"

#include <vector>

namespace {

QString quoteIdent(const QString &name)
{
    QString q = name;
    q.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + q + QLatin1Char('"');
}

// A piece of a column definition: a word, a quoted text, or one other character,
// with the white space that stood in front of it.
struct Piece
{
    // Joining space and text of the pieces in order gives the input back unchanged; splitCreate()
    // counts its positions on that.
    QString space;
    QString text;
    // Set for an unquoted run of letters, digits and underscores, a number included. Quoted text
    // keeps it false, so a column written as "NOT" in quotes is not taken for a keyword.
    bool word = false;
};

// Cuts the text in one pass, each turn taking at least one character. VARCHAR(50) gives four
// pieces: VARCHAR, (, 50 and ). A quoted text stays whole, so brackets and commas inside it do not
// act as separators later.
std::vector<Piece> pieces(const QString &s)
{
    std::vector<Piece> out;
    qsizetype i = 0;
    const qsizetype n = s.size();
    while (i < n) {
        Piece p;
        while (i < n && s.at(i).isSpace())
            p.space += s.at(i++);
        // White space at the very end has no text to stand in front of and gets a piece of its own
        // with an empty text. Without it the pieces would no longer add up to the input.
        if (i >= n) {
            if (!p.space.isEmpty())
                out.push_back(p);
            break;
        }
        const QChar c = s.at(i);
        const qsizetype start = i;
        if (c == QLatin1Char('\'') || c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('[')) {
            const QChar close = c == QLatin1Char('[') ? QLatin1Char(']') : c;
            ++i;
            while (i < n) {
                if (s.at(i) == close) {
                    // A doubled quote is an escaped one and does not end the text: 'it''s' is a
                    // single piece. Square brackets have no such escape, so the first ] closes
                    // them. A quote that is never closed runs to the end of the input.
                    if (close != QLatin1Char(']') && i + 1 < n && s.at(i + 1) == close) {
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                ++i;
            }
        } else if (c.isLetterOrNumber() || c == QLatin1Char('_')) {
            while (i < n && (s.at(i).isLetterOrNumber() || s.at(i) == QLatin1Char('_')))
                ++i;
            p.word = true;
        } else {
            ++i;
        }
        p.text = s.mid(start, i - start);
        out.push_back(p);
    }
    return out;
}

bool is(const Piece &p, const char *word)
{
    return p.word && p.text.compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
}

// These words mark where a column's type ends; what stands before the first of them counts as
// type, so a type of several words such as DOUBLE PRECISION stays together.
bool isConstraintWord(const Piece &p)
{
    static const char *const words[] = {"CONSTRAINT", "PRIMARY", "NOT",     "NULL",       "UNIQUE",
                                        "CHECK",      "DEFAULT", "COLLATE", "REFERENCES", "AUTOINCREMENT"};
    for (const char *w : words)
        if (is(p, w))
            return true;
    return false;
}

QString unquote(const QString &s)
{
    if (s.size() >= 2) {
        const QChar a = s.front(), b = s.back();
        if ((a == QLatin1Char('"') && b == QLatin1Char('"')) || (a == QLatin1Char('`') && b == QLatin1Char('`'))
            || (a == QLatin1Char('[') && b == QLatin1Char(']')) || (a == QLatin1Char('\'') && b == QLatin1Char('\'')))
            return s.mid(1, s.size() - 2);
    }
    return s;
}

// A type with its "NOT NULL" / "NULL" cut off.
struct ColumnType
{
    QString type; // "VARCHAR(250)"
    bool notNull = false;
};

// Takes the pieces up to the first constraint word as the type, then looks for the pair NOT NULL
// in the rest. "VARCHAR(50) NOT NULL" gives the type VARCHAR(50) with notNull set; a bare NULL
// leaves the flag false.
ColumnType splitType(const QString &def)
{
    ColumnType ct;
    const std::vector<Piece> ps = pieces(def);
    QString type;
    size_t i = 0;
    for (; i < ps.size(); ++i) {
        if (isConstraintWord(ps[i]))
            break;
        // The first piece loses the space in front of it, later ones keep theirs, so the type's
        // own spelling survives.
        type += (type.isEmpty() ? QString() : ps[i].space) + ps[i].text;
    }
    for (; i < ps.size(); ++i) {
        if (is(ps[i], "NOT") && i + 1 < ps.size() && is(ps[i + 1], "NULL")) {
            ct.notNull = true;
            ++i;
        }
    }
    ct.type = type.trimmed();
    return ct;
}

enum class Family { Text, Integer, Real, Numeric, Blob, Date, Other };

struct TypeInfo
{
    Family family = Family::Other;
    int length = -1; // -1: no length (unbounded text)
};

// Sorts a declared type into a family by the words its name contains, the first matching test
// winning, and reads the first number in the brackets as length: DECIMAL(10,2) gives 10. fits()
// looks at the length for the Text family alone.
TypeInfo typeInfo(const QString &type)
{
    TypeInfo ti;
    const QString up = type.toUpper();
    const qsizetype paren = up.indexOf(QLatin1Char('('));
    const QString name = (paren < 0 ? up : up.left(paren)).simplified();
    if (paren >= 0) {
        bool ok = false;
        const int len = up.mid(paren + 1, up.indexOf(QLatin1Char(')'), paren) - paren - 1)
                            .section(QLatin1Char(','), 0, 0)
                            .trimmed()
                            .toInt(&ok);
        if (ok)
            ti.length = len;
    }
    auto has = [&](const char *w) { return name.contains(QLatin1String(w)); };
    // Must come before the general text test: LONGTEXT and NTEXT also contain TEXT but do not
    // start with it, and would be given the limit of 255 there.
    if (has("MEMO") || has("LONGTEXT") || has("LONGCHAR") || has("CLOB") || has("NTEXT")) {
        ti.family = Family::Text;
        ti.length = -1;
    } else if (has("CHAR") || has("TEXT") || has("STRING") || has("VARYING")) {
        ti.family = Family::Text;
        // Jet's TEXT and VARCHAR without a size hold 255 characters
        if (ti.length < 0 && !name.startsWith(QLatin1String("TEXT")))
            ti.length = 255;
    } else if (has("INT") || has("COUNTER") || has("AUTOINCREMENT") || has("BYTE") || has("BIT") || has("BOOL")
               || has("YESNO") || has("LOGICAL")) {
        ti.family = Family::Integer;
    } else if (has("DOUBLE") || has("FLOAT") || has("REAL") || has("SINGLE")) {
        ti.family = Family::Real;
    } else if (has("DATE") || has("TIME")) {
        ti.family = Family::Date;
    } else if (has("DEC") || has("NUMERIC") || has("CURRENCY") || has("MONEY")) {
        ti.family = Family::Numeric;
    } else if (has("BLOB") || has("BINARY") || has("IMAGE") || has("OLE")) {
        ti.family = Family::Blob;
    }
    return ti;
}

// The existing column already serves the requested definition: same kind of
// value, room for as many characters, and the same NULL rule.
bool fits(const JetColumnInfo &col, const ColumnType &want)
{
    // A differing NULL rule forces a rebuild even when the types agree.
    if (col.notNull != want.notNull)
        return false;
    const TypeInfo have = typeInfo(col.declType);
    const TypeInfo need = typeInfo(want.type);
    if (have.family != need.family)
        return false;
    if (have.family == Family::Text) {
        // An unbounded column has room for any requested text. Otherwise the request must have a
        // length no greater than the column's: VARCHAR(100) serves a request for VARCHAR(50) and
        // is not shrunk, while VARCHAR(50) does not serve VARCHAR(100) or MEMO.
        if (have.length < 0)
            return true;
        return need.length >= 0 && have.length >= need.length;
    }
    // An unrecognised type has no family to judge by, so only the same spelling counts, apart from
    // case and runs of white space.
    if (have.family == Family::Other)
        return col.declType.simplified().compare(want.type.simplified(), Qt::CaseInsensitive) == 0;
    return true;
}

// Splits the body of "CREATE TABLE name (...)" into its items; answers the
// position of the '(' and of the matching ')'.
bool splitCreate(const QString &sql, qsizetype &open, qsizetype &close, QStringList &items)
{
    // For "CREATE TABLE t (a INT, b DECIMAL(10,2))" open becomes 15, close 38, and the items are
    // "a INT" and " b DECIMAL(10,2)". The comma between 10 and 2 lies at depth 2 and does not
    // split.
    const std::vector<Piece> ps = pieces(sql);
    qsizetype pos = 0;
    int depth = 0;
    QString cur;
    open = close = -1;
    for (const Piece &p : ps) {
        // pos now stands at the start of the piece's text; each path that goes on adds the text's
        // length before the next piece.
        pos += p.space.size();
        if (!p.word && p.text == QLatin1String("(")) {
            if (depth == 0 && open < 0) {
                open = pos;
                depth = 1;
                pos += p.text.size();
                continue;
            }
            ++depth;
        } else if (!p.word && p.text == QLatin1String(")")) {
            --depth;
            if (depth == 0 && open >= 0) {
                close = pos;
                items << cur;
                return true;
            }
        } else if (depth == 1 && !p.word && p.text == QLatin1String(",")) {
            items << cur;
            cur.clear();
            pos += p.text.size();
            continue;
        }
        // Brackets inside an item are part of it; the outer pair has already been dealt with above
        // and never gets here.
        if (depth >= 1)
            cur += p.space + p.text;
        pos += p.text.size();
    }
    return false;
}

} // namespace

QList<JetColumnInfo> JetDatabase::columns(const QString &table) const
{
    QList<JetColumnInfo> list;
    auto *self = const_cast<JetDatabase *>(this);
    JetStatement st = self->prepareNative(QStringLiteral("PRAGMA table_info(%1)").arg(quoteIdent(table)));
    while (st.step()) {
        JetColumnInfo c;
        c.name = st.text(1);
        c.declType = st.text(2);
        c.notNull = st.int64(3) != 0;
        c.defaultValue = st.isNull(4) ? QString() : st.text(4);
        // SQLite gives the column's place in the key, counted from 1, and 0 for a column outside
        // it; the second column of a composite key reports 2.
        c.primaryKey = st.int64(5) != 0;
        list << c;
    }
    for (JetColumnInfo &c : list) {
        // AUTOINCREMENT is allowed on a primary key only, so other columns need no lookup.
        if (!c.primaryKey)
            continue;
        int notNull = 0, pk = 0, autoinc = 0;
        const QByteArray t = table.toUtf8(), col = c.name.toUtf8();
        if (sqlite3_table_column_metadata(m_db, nullptr, t.constData(), col.constData(), nullptr, nullptr, &notNull,
                                          &pk, &autoinc)
            == SQLITE_OK)
            c.autoIncrement = autoinc != 0;
    }
    return list;
}

// Answers false when the column already fits and nothing was touched, true after a rebuild, and
// throws EJetError otherwise. `type` may carry a NULL rule, as in "VARCHAR(50) NOT NULL".
bool JetDatabase::alterColumn(const QString &tableName, const QString &columnName, const QString &type)
{
    if (!isOpen())
        throw EJetError(QStringLiteral("The database is not open"), SQLITE_MISUSE);

    // The stored spelling of the table and its CREATE statement.
    QString table, createSql;
    {
        JetStatement st = prepareNative(QStringLiteral("SELECT name, sql FROM sqlite_master WHERE type='table'"));
        while (st.step()) {
            if (st.text(0).compare(tableName, Qt::CaseInsensitive) == 0) {
                // The stored spelling matters further down: the query for indexes and triggers
                // compares tbl_name exactly, while the caller's name may differ in case.
                table = st.text(0);
                createSql = st.text(1);
                break;
            }
        }
    }
    if (table.isEmpty()) {
        m_lastError = QStringLiteral("ALTER TABLE: no table %1 in database \"%2\"").arg(tableName, m_path);
        throw EJetError(m_lastError, SQLITE_ERROR);
    }
    const QList<JetColumnInfo> cols = columns(table);
    // Points into cols, which therefore has to stay alive and unchanged to the end of the method.
    const JetColumnInfo *col = nullptr;
    for (const JetColumnInfo &c : cols)
        if (c.name.compare(columnName, Qt::CaseInsensitive) == 0)
            col = &c;
    if (!col) {
        m_lastError = QStringLiteral("ALTER TABLE: no column %1 in table %2").arg(columnName, table);
        throw EJetError(m_lastError, SQLITE_ERROR);
    }
    const ColumnType want = splitType(type);
    if (want.type.isEmpty()) {
        m_lastError = QStringLiteral("ALTER TABLE: no type given for column %1").arg(columnName);
        throw EJetError(m_lastError, SQLITE_ERROR);
    }
    if (fits(*col, want))
        return false;

    // The new definition keeps the old column's constraints other than its
    // type and NULL rule; a text column keeps comparing as Jet does.
    qsizetype open = -1, close = -1;
    QStringList items;
    if (!splitCreate(createSql, open, close, items)) {
        m_lastError = QStringLiteral("ALTER TABLE: cannot read the definition of table %1").arg(table);
        throw EJetError(m_lastError, SQLITE_ERROR);
    }
    bool replaced = false;
    for (QString &item : items) {
        const std::vector<Piece> ps = pieces(item);
        size_t i = 0;
        while (i < ps.size() && ps[i].text.trimmed().isEmpty())
            ++i;
        // An item is recognised by its first piece with the quotes taken off, so [Name] and "Name"
        // both match Name.
        if (i >= ps.size() || unquote(ps[i].text).compare(col->name, Qt::CaseInsensitive) != 0)
            continue;
        // The name goes into the new definition as it was written, quotes included.
        const QString name = ps[i].text;
        size_t j = i + 1;
        while (j < ps.size() && !isConstraintWord(ps[j]))
            ++j; // the old type
        QString kept;
        bool hasCollate = false;
        for (; j < ps.size(); ++j) {
            // The old NULL rule is dropped here because the requested one is written right after
            // the new type. Changing "Name VARCHAR(50) NOT NULL UNIQUE" to VARCHAR(100) keeps only
            // UNIQUE.
            if (is(ps[j], "NOT") && j + 1 < ps.size() && is(ps[j + 1], "NULL")) {
                ++j;
                continue;
            }
            if (is(ps[j], "NULL"))
                continue;
            if (is(ps[j], "COLLATE"))
                hasCollate = true;
            kept += ps[j].space + ps[j].text;
        }
        QString def = name + QLatin1Char(' ') + want.type;
        if (want.notNull)
            def += QLatin1String(" NOT NULL");
        def += kept;
        // A collation the column already names wins; one is added only where there is none, and
        // only for text and dates.
        if (!hasCollate && typeInfo(want.type).family == Family::Text)
            def += QLatin1String(" COLLATE ") + QLatin1String(JetCollationName);
        else if (!hasCollate && typeInfo(want.type).family == Family::Date)
            def += QLatin1String(" COLLATE ") + QLatin1String(JetDateCollationName);
        item = QLatin1Char(' ') + def.trimmed();
        replaced = true;
        break;
    }
    if (!replaced) {
        m_lastError =
            QStringLiteral("ALTER TABLE: cannot find column %1 in the definition of table %2").arg(col->name, table);
        throw EJetError(m_lastError, SQLITE_ERROR);
    }
    const QString tmp = table + QLatin1String("__jet_rebuild");
    // Whatever follows the closing bracket is carried over, so a table made WITHOUT ROWID stays
    // one.
    const QString newCreate =
        QStringLiteral("CREATE TABLE %1 (%2)").arg(quoteIdent(tmp), items.join(QLatin1Char(',')).trimmed())
        + createSql.mid(close + 1);

    // Dropping the table takes its indexes and triggers along, so their SQL has to be read
    // beforehand. Entries without SQL are the indexes SQLite makes itself for UNIQUE and PRIMARY
    // KEY; the new CREATE brings those back.
    QStringList dependents;
    {
        JetStatement st = prepareNative(QStringLiteral(
            "SELECT sql FROM sqlite_master WHERE type IN ('index','trigger') AND sql IS NOT NULL AND tbl_name=?"));
        st.bindText(0, table);
        while (st.step())
            dependents << st.text(0);
    }

    // Outside a transaction the references are switched off while the table
    // is swapped; inside one a savepoint keeps the caller's transaction.
    const bool nested = inTransaction();
    if (!nested)
        executeNative(QStringLiteral("PRAGMA foreign_keys=OFF"));
    struct Restore
    {
        JetDatabase *db;
        bool nested;
        ~Restore()
        {
            if (!nested && db->isOpen())
                sqlite3_exec(db->handle(), "PRAGMA foreign_keys=ON", nullptr, nullptr, nullptr);
        }
    } restore{this, nested};

    if (nested)
        executeNative(QStringLiteral("SAVEPOINT jet_alter_column; PRAGMA defer_foreign_keys=ON"));
    else
        beginImmediate();
    try {
        prepareNative(newCreate).execute(); // one statement, nothing else
        // Copies by position, which holds because the items kept their order and number.
        executeNative(QStringLiteral("INSERT INTO %1 SELECT * FROM %2").arg(quoteIdent(tmp), quoteIdent(table)));
        executeNative(QStringLiteral("DROP TABLE %1").arg(quoteIdent(table)));
        // The name is free only after the drop. The indexes and triggers follow last: their SQL
        // names the original table, their own names were in use until the drop, and triggers made
        // earlier could fire during the copy.
        executeNative(QStringLiteral("ALTER TABLE %1 RENAME TO %2").arg(quoteIdent(tmp), quoteIdent(table)));
        for (const QString &sql : std::as_const(dependents))
            executeNative(sql);
        if (!nested) {
            JetStatement check = prepareNative(QStringLiteral("PRAGMA foreign_key_check"));
            if (check.step())
                throw EJetError(QStringLiteral("ALTER TABLE: rows of the database would break a reference"),
                                SQLITE_CONSTRAINT);
            // Lets go of the check's statement before the commit.
            check = JetStatement();
            commit();
        } else {
            executeNative(QStringLiteral("RELEASE jet_alter_column"));
        }
    } catch (const Exception &e) {
        const QString msg = QStringLiteral("ALTER TABLE %1 ALTER COLUMN %2 failed, the table is unchanged: %3")
                                .arg(table, col->name, e.Message());
        // ROLLBACK TO undoes the changes but leaves the savepoint open, hence the RELEASE after
        // it; the caller's transaction goes on. The results of these calls are not looked at, so
        // the error reported is the one that stopped the rebuild.
        if (nested)
            sqlite3_exec(m_db, "ROLLBACK TO jet_alter_column; RELEASE jet_alter_column", nullptr, nullptr, nullptr);
        else
            sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
        m_lastError = msg;
        throw EJetError(msg, SQLITE_ERROR);
    }
    return true;
}
