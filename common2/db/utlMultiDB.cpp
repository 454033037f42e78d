/*
 * Rewrites the table names in SQL text to suit the current database: owner added or removed, upper
 * case, and an alias for SQL Server. A SELECT is split into parts, its FROM list and the EXISTS
 * sub-selects of its WHERE part are converted, and the parts are joined again; sub-selects go
 * through the same path recursively. UPDATE, INSERT and DELETE have one table name, which is cut
 * out between two landmarks. ConvertTableName makes the change in each case and reads its settings
 * from the global framework on every call.
 */
#include "common2/db/utlMultiDB.h"

#include "common2/core/kvcCommonComp.h"
#include "common2/core/kvcDBFramework.h"
#include "common2/db/utlSQLScan.h"

#include <QStringList>

namespace {

// --- scanning ----------------------------------------------------------------------------

bool isIdentChar(QChar c)
{
    // These characters decide where a word ends, for keywords as well as for names; a dot is not
    // among them and is treated separately where names are read.
    return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$') || c == QLatin1Char('@');
}

bool isBlank(QChar c)
{
    return c.unicode() <= ' ';
}

// Length of the keyword (its words separated by any white space) when it
// stands at `i` as a whole word; 0 otherwise.
int keywordAt(const QString &s, int i, const QString &keyword)
{
    const int n = int(s.size());
    // A dot in front marks a qualified column, so the "order" in "t.order" is not taken for a
    // keyword.
    if (i > 0 && (isIdentChar(s.at(i - 1)) || s.at(i - 1) == QLatin1Char('.')))
        return 0;
    int j = i;
    const QStringList parts = keyword.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    for (int p = 0; p < parts.size(); ++p) {
        // Between two words at least one blank is required, and the blanks count towards the
        // length: "order  by" with two blanks returns 9.
        if (p > 0) {
            const int blanksFrom = j;
            while (j < n && isBlank(s.at(j)))
                ++j;
            if (j == blanksFrom)
                return 0;
        }
        const QString &w = parts.at(p);
        if (j + w.size() > n || QStringView(s).mid(j, w.size()).compare(w, Qt::CaseInsensitive) != 0)
            return 0;
        j += int(w.size());
    }
    // Without this test ORDERS or FROM_DATE would pass as keywords.
    if (j < n && isIdentChar(s.at(j)))
        return 0;
    return j - i;
}

struct Found
{
    int pos = -1;
    int len = 0;
    bool ok() const { return pos >= 0; }
};

// The keyword as a word outside brackets (as many "(" as ")" before it, from
// the start of the text) and outside literals, at or after `from`.
Found findWordOutside(const QString &s, const QString &keyword, int from)
{
    // The scan starts at 0 even when `from` is larger, since the bracket depth at `from` is known
    // only from the text before it. Words are stepped over whole, so a keyword is tested only
    // where a word begins.
    const int n = int(s.size());
    int depth = 0;
    int i = 0;
    while (i < n) {
        const QChar c = s.at(i);
        if (OpensSQLQuoted(c)) {
            i = SkipSQLQuoted(s, i);
            continue;
        }
        if (c == QLatin1Char('(')) {
            ++depth;
            ++i;
            continue;
        }
        if (c == QLatin1Char(')')) {
            --depth;
            ++i;
            continue;
        }
        if (isIdentChar(c)) {
            if (depth == 0 && i >= from) {
                const int len = keywordAt(s, i, keyword);
                if (len > 0)
                    return {i, len};
            }
            while (i < n && isIdentChar(s.at(i)))
                ++i;
            continue;
        }
        ++i;
    }
    return {};
}

// Position after the ")" that closes the "(" before `pos`; -1 when the text
// ends first.
int matchingBracket(const QString &s, int pos)
{
    // The depth starts at 1 for the bracket already passed. For "(a(b))c" and position 1 the
    // answer is 6, the index of "c".
    const int n = int(s.size());
    int depth = 1;
    int i = pos;
    while (i < n) {
        const QChar c = s.at(i);
        if (OpensSQLQuoted(c)) {
            i = SkipSQLQuoted(s, i);
            continue;
        }
        if (c == QLatin1Char('('))
            ++depth;
        else if (c == QLatin1Char(')') && --depth == 0)
            return i + 1;
        ++i;
    }
    return -1;
}

// --- the global framework's settings -----------------------------------------------------

struct Settings
{
    TDatabaseProperties properties;
    QString owner;
    TDatabaseVendor vendor = dvSybase;
};

// Without a framework the defaults stay: no properties, no owner and a vendor other than SQL
// Server, with which ConvertTableName changes nothing.
Settings settings()
{
    Settings st;
    if (const TkvcDBFramework *fw = FrameworkGlobals.DBFramework) {
        st.properties = fw->DatabaseProperties();
        st.owner = fw->defaultTableOwner();
        st.vendor = fw->DatabaseVendor();
    }
    return st;
}

// --- the FROM list -----------------------------------------------------------------------

bool isFromKeyword(const QString &upperWord)
{
    // Words that cannot be a table name or an alias in a FROM list. The caller passes the word in
    // upper case, as the comparison is exact.
    static const QStringList keywords = {
        QStringLiteral("ON"),    QStringLiteral("INNER"), QStringLiteral("LEFT"),   QStringLiteral("RIGHT"),
        QStringLiteral("FULL"),  QStringLiteral("OUTER"), QStringLiteral("CROSS"),  QStringLiteral("JOIN"),
        QStringLiteral("WHERE"), QStringLiteral("GROUP"), QStringLiteral("ORDER"),  QStringLiteral("HAVING"),
        QStringLiteral("UNION"), QStringLiteral("AS"),    QStringLiteral("SELECT"), QStringLiteral("NATURAL"),
    };
    return keywords.contains(upperWord);
}

bool isListEnd(const QString &upperWord)
{
    return upperWord == QLatin1String("WHERE") || upperWord == QLatin1String("GROUP")
           || upperWord == QLatin1String("ORDER") || upperWord == QLatin1String("HAVING")
           || upperWord == QLatin1String("UNION");
}

// End of a name that starts at `pos`: identifier characters, dots and
// bracketed or double-quoted parts ([kv].[qs_wps]).
int nameEnd(const QString &s, int pos)
{
    const int n = int(s.size());
    int i = pos;
    while (i < n) {
        const QChar c = s.at(i);
        if (isIdentChar(c) || c == QLatin1Char('.'))
            ++i;
        else if (c == QLatin1Char('[') || c == QLatin1Char('"'))
            i = SkipSQLQuoted(s, i);
        else
            break;
    }
    return i;
}

bool convertSelectText(QString &text);

// Converts the sub-select inside the brackets that open at `open` and whose
// closing bracket stands before `end`. When it changes, the text up to and
// with the opening bracket and the converted sub-select go to `out`, and
// `copied` moves to the closing bracket.
bool convertBracketedSelect(const QString &s, int open, int end, QString &out, int &copied)
{
    // `end` is the position after the closing bracket, so the inner text runs from open + 1 up to
    // end - 1, both brackets left out.
    QString inner = s.mid(open + 1, end - 1 - (open + 1));
    if (!convertSelectText(inner))
        return false;
    out += QStringView(s).mid(copied, open + 1 - copied);
    out += inner;
    // The closing bracket is not written yet; it follows with the next stretch copied from the
    // source.
    copied = end - 1;
    return true;
}

// Walks the FROM list and converts each table name in place; everything
// between the names stays as written.
bool convertFromListText(QString &list)
{
    // Source positions refer to this unchanged copy. `out` holds the converted form of everything
    // before `copied`, and text is added to it only when a name really changes. With kv as owner,
    // "a, b x" becomes "kv.a, kv.b x" on a database that needs no added alias.
    const QString s = list;
    const int n = int(s.size());
    QString out;
    out.reserve(n + 16);
    int copied = 0;
    bool changed = false;
    bool expectTable = true; // the next name is a table
    bool listItem = true;    // ...that stands in a comma list (alias rule, alias upper-cased)
    QVector<bool> groups;    // open brackets: true for a bracketed join, false for an expression

    int i = 0;
    while (i < n) {
        const QChar c = s.at(i);
        if (isBlank(c)) {
            ++i;
            continue;
        }
        // Only apostrophes are skipped here, because "[" and a double quote can start a table
        // name.
        if (c == QLatin1Char('\'')) {
            i = SkipSQLQuoted(s, i);
            continue;
        }
        if (c == QLatin1Char('(')) {
            // Where a table is expected the bracket holds a sub-select or a join; elsewhere it
            // belongs to an expression, such as the condition after ON.
            if (expectTable) {
                int j = i + 1;
                while (j < n && isBlank(s.at(j)))
                    ++j;
                if (keywordAt(s, j, QStringLiteral("SELECT")) > 0) {
                    // A sub-select standing for a table.
                    const int end = matchingBracket(s, i + 1);
                    if (end < 0)
                        break;
                    if (convertBracketedSelect(s, i, end, out, copied))
                        changed = true;
                    // The sub-select has been dealt with as a whole, so the walk goes on behind
                    // it; a name that follows is its alias and not a table.
                    i = end;
                    expectTable = false;
                    continue;
                }
                groups.append(true);
            } else {
                groups.append(false);
            }
            ++i;
            continue;
        }
        if (c == QLatin1Char(')')) {
            if (!groups.isEmpty())
                groups.removeLast();
            ++i;
            continue;
        }
        // One open expression bracket is enough, however deep the walk is inside it: the comma in
        // "ON f(a, b)" must not announce another table.
        const bool inExpression = groups.contains(false);
        if (c == QLatin1Char(',')) {
            if (!inExpression) {
                expectTable = true;
                listItem = true;
            }
            ++i;
            continue;
        }
        if (isIdentChar(c) || c == QLatin1Char('[') || c == QLatin1Char('"')) {
            const int end = nameEnd(s, i);
            const QString word = s.mid(i, end - i);
            const QString upper = word.toUpper();
            if (expectTable && !isFromKeyword(upper)) {
                // The table name, and for a list item its alias with it.
                int entryEnd = end;
                // The alias is passed along so that ConvertTableName sees the entry already has
                // one. A keyword after the name is no alias: in "a LEFT JOIN b" the entry is just
                // "a".
                if (listItem) {
                    int j = end;
                    while (j < n && isBlank(s.at(j)))
                        ++j;
                    if (j < n && isIdentChar(s.at(j))) {
                        int aliasEnd = nameEnd(s, j);
                        QString alias = s.mid(j, aliasEnd - j).toUpper();
                        if (alias == QLatin1String("AS")) {
                            // "name AS alias": the alias is the word after AS.
                            int k = aliasEnd;
                            while (k < n && isBlank(s.at(k)))
                                ++k;
                            aliasEnd = k < n && isIdentChar(s.at(k)) ? nameEnd(s, k) : aliasEnd;
                            alias = s.mid(k, aliasEnd - k).toUpper();
                        }
                        if (!isFromKeyword(alias))
                            entryEnd = aliasEnd;
                    }
                }
                QString entry = s.mid(i, entryEnd - i);
                if (ConvertTableName(entry, listItem)) {
                    out += QStringView(s).mid(copied, i - copied);
                    out += entry;
                    copied = entryEnd;
                    changed = true;
                }
                i = entryEnd;
                expectTable = false;
                continue;
            }
            // A table after JOIN is converted without its alias and gets none added.
            if (upper == QLatin1String("JOIN")) {
                expectTable = true;
                listItem = false;
            } else if (!inExpression && isListEnd(upper)) {
                // From this word on the text is copied as it stands. SplitSelectSQL can leave a
                // GROUP BY in the FROM part when there is no WHERE, and its columns must not be
                // read as tables.
                break;
            }
            // The step of at least one character keeps the loop from standing still.
            i = end > i ? end : i + 1;
            continue;
        }
        ++i;
    }
    if (!changed)
        return false;
    out += QStringView(s).mid(copied);
    list = out;
    return true;
}

// Both conversions of a SELECT (FROM list, EXISTS sub-selects of the WHERE
// part), rebuilt as ConvertSelectSQL does; used for sub-selects as well.
bool convertSelectText(QString &text)
{
    // This closes the recursion: a sub-select is converted by ConvertSelectSQL, which comes back
    // here for the sub-selects inside it. The separate result leaves the text untouched when
    // nothing changed.
    QString result;
    const bool changed = ConvertSelectSQL(text, result);
    if (changed)
        text = result;
    return changed;
}

// The FROM keyword is written anew because the split drops it, while WHERE and ORDER BY are still
// part of their texts. Empty parts only leave extra blanks: "SELECT a FROM t" gives "SELECT a
// FROM kv.t" with two blanks at the end.
QString rebuild(const QString &selectPart, const QString &fromPart, const QString &wherePart,
                const QString &orderByPart)
{
    return selectPart + QLatin1String(" FROM ") + fromPart + QLatin1Char(' ') + wherePart + QLatin1Char(' ')
           + orderByPart;
}

// --- single statements and lists ----------------------------------------------------------

using TSingleConvert = bool (*)(const QString &, QString &);

// Each item is trimmed and empty ones are dropped, so "A;;B" with ";" gives A, a line break, then
// ";B". A statement that cannot be converted still appears in the result, because the single
// routines copy it there first. True means at least one was converted.
bool convertList(const QString &statements, QString &result, const QString &separator, TSingleConvert convert)
{
    result.clear();
    if (separator.isEmpty())
        return convert(statements, result);
    if (statements.trimmed().isEmpty())
        return false;
    bool any = false;
    bool first = true;
    const QStringList items = statements.split(separator);
    for (const QString &raw : items) {
        const QString item = raw.trimmed();
        if (item.isEmpty())
            continue;
        QString converted;
        // The call stands before `|| any` so that it runs for each item; the other way round, the
        // conversions would stop after the first success.
        any = convert(item, converted) || any;
        if (first)
            result = converted;
        else
            result += QLatin1String("\r\n") + separator + converted;
        first = false;
    }
    return any;
}

} // namespace

// --- public routines ------------------------------------------------------------------------

bool ConvertTableName(QString &tableEntry, bool inFromList)
{
    // The order of the steps matters: the owner is settled first, then the case, and the alias is
    // taken last from the finished name. With owner kv, upper case and SQL Server, a FROM entry
    // "t" becomes "KV.T T".
    if (tableEntry.isEmpty())
        return false;
    const Settings st = settings();
    bool changed = false;
    const int dot = int(tableEntry.indexOf(QLatin1Char('.')));
    if (st.properties.testFlag(dprNoOwner)) {
        if (dot >= 0) {
            tableEntry = tableEntry.mid(dot + 1);
            changed = true;
        }
    } else if (dot < 0 && !st.owner.isEmpty()) {
        tableEntry = st.owner + QLatin1Char('.') + tableEntry;
        changed = true;
    }
    // The answer is True under this property even when the name was in upper case before.
    if (st.properties.testFlag(dprUpperCaseTablename)) {
        tableEntry = tableEntry.toUpper();
        changed = true;
    }
    // The alias repeats the bare name, so columns written as t.col still find their table once it
    // has an owner. An entry with a blank is taken to have an alias already, and one without a dot
    // needs none.
    if (st.vendor == dvMSSQL && inFromList && !tableEntry.contains(QLatin1Char(' '))) {
        const int last = int(tableEntry.lastIndexOf(QLatin1Char('.')));
        if (last >= 0) {
            tableEntry += QLatin1Char(' ') + tableEntry.mid(last + 1);
            changed = true;
        }
    }
    return changed;
}

// Used for the target of UPDATE, INSERT and DELETE, hence no FROM-list alias.
void ConvertTableNameTo(const QString &tableEntry, QString &result)
{
    result = tableEntry;
    ConvertTableName(result, false);
}

// For "SELECT a FROM t WHERE b=1 ORDER BY a" the parts are "SELECT a ", "t", "WHERE b=1" and
// "ORDER BY a". A GROUP BY stays in the part before it. Without a FROM outside brackets the answer
// is False and all four parts are empty.
bool SplitSelectSQL(const QString &selectText, QString &selectPart, QString &fromPart, QString &wherePart,
                    QString &orderByPart)
{
    selectPart.clear();
    fromPart.clear();
    wherePart.clear();
    orderByPart.clear();
    const Found from = findWordOutside(selectText, QStringLiteral("FROM"), 0);
    if (!from.ok())
        return false;
    const int fromEnd = from.pos + from.len;
    const Found where = findWordOutside(selectText, QStringLiteral("WHERE"), fromEnd);
    const Found order = findWordOutside(selectText, QStringLiteral("ORDER BY"), where.ok() ? where.pos : fromEnd);
    const int n = int(selectText.size());
    const int fromPartEnd = where.ok() ? where.pos : (order.ok() ? order.pos : n);

    selectPart = selectText.left(from.pos);
    fromPart = selectText.mid(fromEnd, fromPartEnd - fromEnd).trimmed();
    if (where.ok())
        wherePart = selectText.mid(where.pos, (order.ok() ? order.pos : n) - where.pos).trimmed();
    if (order.ok())
        orderByPart = selectText.mid(order.pos).trimmed();
    return true;
}

bool ConvertFromList(QString &fromList)
{
    return convertFromListText(fromList);
}

// Converts the FROM list only; sub-selects in the WHERE part stay as written, and on False the
// text is unchanged.
bool ConvertSelectFrom(QString &selectText)
{
    QString selectPart, fromPart, wherePart, orderByPart;
    if (!SplitSelectSQL(selectText, selectPart, fromPart, wherePart, orderByPart))
        return false;
    if (!ConvertFromList(fromPart))
        return false;
    selectText = rebuild(selectPart, fromPart, wherePart, orderByPart);
    return true;
}

// Brackets are walked through and not skipped, so an EXISTS inside them is found as well. An
// EXISTS nested in a converted sub-select is left to the recursion, since the walk jumps past the
// closing bracket.
bool ConvertExistsSubselects(QString &text)
{
    const QString s = text;
    const int n = int(s.size());
    QString out;
    int copied = 0;
    bool changed = false;
    int i = 0;
    while (i < n) {
        const QChar c = s.at(i);
        if (OpensSQLQuoted(c)) {
            i = SkipSQLQuoted(s, i);
            continue;
        }
        if (!isIdentChar(c)) {
            ++i;
            continue;
        }
        const int len = keywordAt(s, i, QStringLiteral("EXISTS"));
        int wordEnd = i;
        while (wordEnd < n && isIdentChar(s.at(wordEnd)))
            ++wordEnd;
        if (len == 0) {
            i = wordEnd;
            continue;
        }
        int open = wordEnd;
        while (open < n && isBlank(s.at(open)))
            ++open;
        if (open >= n || s.at(open) != QLatin1Char('(')) {
            i = wordEnd;
            continue;
        }
        const int end = matchingBracket(s, open + 1);
        // An unclosed sub-select raises an exception here, whereas the FROM list walk merely stops
        // at one.
        if (end < 0)
            throw Exception(QStringLiteral("lack of ')' in \"") + s + QLatin1Char('"'));
        if (convertBracketedSelect(s, open, end, out, copied))
            changed = true;
        i = end;
    }
    if (!changed)
        return false;
    out += QStringView(s).mid(copied);
    text = out;
    return true;
}

bool ConvertSelectSQL(const QString &selectText, QString &result)
{
    result = selectText;
    QString selectPart, fromPart, wherePart, orderByPart;
    if (!SplitSelectSQL(selectText, selectPart, fromPart, wherePart, orderByPart))
        return false;
    // Both conversions run before the results are combined, so a changed FROM list does not keep
    // the WHERE part from being converted. When neither changes, the result is the original text
    // with its spacing.
    const bool fromChanged = ConvertFromList(fromPart);
    const bool whereChanged = ConvertExistsSubselects(wherePart);
    if (!fromChanged && !whereChanged)
        return false;
    result = rebuild(selectPart, fromPart, wherePart, orderByPart);
    return true;
}

namespace {

// Converts the table name standing between two keywords, as in
// "UPDATE t SET" or "DELETE FROM t WHERE"; the statement is written again
// from `lead`, the new name and the rest from the second keyword on.
bool convertTableBetween(const QString &statement, const QString &first, const QString &second,
                         const QLatin1String &lead, QString &result)
{
    // The result is usable on False too, as it then equals the statement. With owner kv, "update t
    // set a=1" becomes "UPDATE kv.t set a=1": what stood before the name is replaced by `lead`.
    // True means the statement was rewritten, even if the name stayed the same.
    result = statement;
    const Found before = findWordOutside(statement, first, 0);
    if (!before.ok())
        return false;
    const Found after = findWordOutside(statement, second, before.pos + before.len);
    if (!after.ok())
        return false;
    QString table;
    ConvertTableNameTo(statement.mid(before.pos + before.len, after.pos - before.pos - before.len).trimmed(), table);
    result = lead + table + QLatin1Char(' ') + statement.mid(after.pos);
    return true;
}

} // namespace

bool ConvertUpdateSQL(const QString &statement, QString &result)
{
    return convertTableBetween(statement, QStringLiteral("UPDATE"), QStringLiteral("SET"), QLatin1String("UPDATE "),
                               result);
}

// The table name ends at the column list or at VALUES, whichever comes first; with neither of them
// the statement is returned as it is.
bool ConvertInsertSQL(const QString &statement, QString &result)
{
    result = statement;
    const Found into = findWordOutside(statement, QStringLiteral("INTO"), 0);
    if (!into.ok())
        return false;
    const int afterInto = into.pos + into.len;
    int end = -1;
    for (int i = afterInto; i < statement.size(); ++i) {
        const QChar c = statement.at(i);
        if (OpensSQLQuoted(c) && c != QLatin1Char('[')) {
            // One less than the position after the quoted part, because the loop adds one itself.
            i = SkipSQLQuoted(statement, i) - 1;
            continue;
        }
        if (c == QLatin1Char('(')) {
            end = i;
            break;
        }
    }
    const Found values = findWordOutside(statement, QStringLiteral("VALUES"), afterInto);
    // In "INSERT INTO t VALUES (1)" the first bracket belongs to the values; without this step the
    // name would be read as "t VALUES".
    if (values.ok() && (end < 0 || values.pos < end))
        end = values.pos;
    if (end < 0)
        return false;
    QString table;
    ConvertTableNameTo(statement.mid(afterInto, end - afterInto).trimmed(), table);
    result = QLatin1String("INSERT INTO ") + table + QLatin1Char(' ') + statement.mid(end);
    return true;
}

// The search starts at FROM, so the word DELETE is lost with the text before the name and comes
// back through the lead.
bool ConvertDeleteSQL(const QString &statement, QString &result)
{
    return convertTableBetween(statement, QStringLiteral("FROM"), QStringLiteral("WHERE"),
                               QLatin1String("DELETE FROM "), result);
}

bool ConvertUpdateSQLList(const QString &statements, QString &result, const QString &separator)
{
    return convertList(statements, result, separator, ConvertUpdateSQL);
}

bool ConvertDeleteSQLList(const QString &statements, QString &result, const QString &separator)
{
    return convertList(statements, result, separator, ConvertDeleteSQL);
}

bool ConvertInsertSQLList(const QString &statements, QString &result, const QString &separator)
{
    return convertList(statements, result, separator, ConvertInsertSQL);
}
