/*
 * Splits a SELECT into its clauses, lets code change one clause at a time and joins them again.
 * Parse looks for the clause keywords in the word list that topLevelWords makes and cuts the
 * original text at their positions; Build joins the parts and adds the three extra conditions. In
 * TkvcSQLPartsOwner the setters of the parts first make sure the source text has been split, then
 * store the new value, rebuild the whole text and hand it to SQLPartsAssign. The split happens
 * once, so from then on the parts are the master copy.
 */
#include "common2/db/kvcSQLParts.h"

#include "common2/db/utlSQLScan.h"

#include <vector>

namespace {

bool isWordChar(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_');
}

struct Word
{
    QString upper;
    int start;
    int end; // one past the last character
};

// The words of the text that stand outside brackets, literals and quoted names.
std::vector<Word> topLevelWords(const QString &text)
{
    std::vector<Word> words;
    int depth = 0;
    const int n = int(text.size());
    for (int i = 0; i < n;) {
        const QChar c = text.at(i);
        if (OpensSQLQuoted(c)) {
            i = SkipSQLQuoted(text, i);
            continue;
        }
        if (c == QLatin1Char('(')) {
            ++depth;
            ++i;
            continue;
        }
        // A closing bracket without an opening one leaves the depth at 0. A negative depth would
        // hide every later keyword, since only words at depth 0 are kept.
        if (c == QLatin1Char(')')) {
            if (depth > 0)
                --depth;
            ++i;
            continue;
        }
        if (isWordChar(c)) {
            int j = i;
            while (j < n && isWordChar(text.at(j)))
                ++j;
            // A qualified name ("t.from") is no keyword.
            const bool qualified = i > 0 && text.at(i - 1) == QLatin1Char('.');
            if (depth == 0 && !qualified)
                words.push_back({text.mid(i, j - i).toUpper(), i, j});
            i = j;
            continue;
        }
        ++i;
    }
    return words;
}

// A two-word keyword ("ORDER BY") at word index i: only blanks between them.
bool isPair(const QString &text, const std::vector<Word> &words, size_t i, const char *first)
{
    if (words[i].upper != QLatin1String(first) || i + 1 >= words.size() || words[i + 1].upper != QLatin1String("BY"))
        return false;
    return text.mid(words[i].end, words[i + 1].start - words[i].end).trimmed().isEmpty();
}

} // namespace

void TkvcSQLParts::Parse(const QString &text)
{
    Select.clear();
    From.clear();
    Where.clear();
    GroupBy.clear();
    OrderBy.clear();
    Descending = false;

    const std::vector<Word> words = topLevelWords(text);
    size_t fromIndex = words.size();
    for (size_t i = 0; i < words.size(); ++i)
        if (words[i].upper == QLatin1String("FROM")) {
            fromIndex = i;
            break;
        }
    if (fromIndex == words.size()) {
        Select = text.trimmed();
        return;
    }
    Select = text.left(words[fromIndex].start).trimmed();

    // Clause starts after FROM: where each part begins and where its text starts.
    struct Clause
    {
        QString *part;
        int keywordStart;
        int textStart;
    };
    // The clauses are noted in the order they stand in the text, and each one runs up to the
    // keyword of the next. "SELECT a FROM t WHERE x=1 ORDER BY a DESC" gives From "t", Where "x=1"
    // and, at first, OrderBy "a DESC".
    std::vector<Clause> clauses;
    bool haveWhere = false, haveGroup = false, haveOrder = false;
    for (size_t i = fromIndex + 1; i < words.size(); ++i) {
        if (!haveWhere && words[i].upper == QLatin1String("WHERE")) {
            haveWhere = true;
            clauses.push_back({&Where, words[i].start, words[i].end});
        } else if (!haveGroup && isPair(text, words, i, "GROUP")) {
            haveGroup = true;
            clauses.push_back({&GroupBy, words[i].start, words[i + 1].end});
            ++i;
        } else if (!haveOrder && isPair(text, words, i, "ORDER")) {
            haveOrder = true;
            clauses.push_back({&OrderBy, words[i].start, words[i + 1].end});
            ++i;
        }
    }
    const int fromTextStart = words[fromIndex].end;
    const int fromTextEnd = clauses.empty() ? int(text.size()) : clauses.front().keywordStart;
    From = text.mid(fromTextStart, fromTextEnd - fromTextStart).trimmed();
    for (size_t k = 0; k < clauses.size(); ++k) {
        const int end = k + 1 < clauses.size() ? clauses[k + 1].keywordStart : int(text.size());
        *clauses[k].part = text.mid(clauses[k].textStart, end - clauses[k].textStart).trimmed();
    }

    // Descending only when DESC ends the whole sort list.
    if (OrderBy.size() >= 4) {
        // "a DESC" gives at = 2 with a blank before it, so OrderBy becomes "a" and Descending
        // true. In "mydesc" the character before is a "y", so the name stays whole; "a DESC, b"
        // does not end in DESC and is kept as written.
        const int at = int(OrderBy.size()) - 4;
        if (OrderBy.mid(at).compare(QLatin1String("DESC"), Qt::CaseInsensitive) == 0
            && (at == 0 || OrderBy.at(at - 1).isSpace())) {
            Descending = true;
            OrderBy = OrderBy.left(at).trimmed();
        }
    }
}

QString TkvcSQLParts::Build() const
{
    QString sql = Select;
    if (!From.isEmpty())
        sql += QStringLiteral(" FROM ") + From;
    bool first = true;
    // The brackets keep an OR inside one condition from reaching into the next: Where "a=1 OR b=2"
    // with Where2 "c=3" gives WHERE (a=1 OR b=2) AND (c=3).
    for (const QString *condition : {&Where, &Where1, &Where2, &Where3}) {
        if (condition->isEmpty())
            continue;
        sql += (first ? QStringLiteral("\r\nWHERE ") : QStringLiteral("\r\nAND ")) + QLatin1Char('(') + *condition
               + QLatin1Char(')');
        first = false;
    }
    if (!GroupBy.isEmpty())
        sql += QStringLiteral("\r\nGROUP BY ") + GroupBy;
    if (!OrderBy.isEmpty())
        sql += QStringLiteral("\r\nORDER BY ") + OrderByClause();
    return sql;
}

QString TkvcSQLParts::OrderByClause() const
{
    if (OrderBy.isEmpty())
        return QString();
    return Descending ? OrderBy + QStringLiteral(" DESC") : OrderBy;
}

QString NormaliseSQLCondition(const QString &condition)
{
    // "WHERE(a=1)" becomes "(a=1)", while "WHEREABOUTS=1" is kept because a word character follows
    // the fifth letter. A bare "WHERE" becomes empty, and Build leaves an empty condition out.
    QString text = condition.trimmed();
    if (text.left(5).compare(QLatin1String("WHERE"), Qt::CaseInsensitive) == 0
        && (text.size() == 5 || !isWordChar(text.at(5))))
        text = text.mid(5).trimmed();
    return text;
}

// --- TkvcSQLPartsOwner -----------------------------------------------------------------------

void TkvcSQLPartsOwner::ParseSQLParts()
{
    // A second split would have to read the rebuilt text, in which Where1 to Where3 are already
    // part of the WHERE clause; Build would then add them once more.
    if (m_parsed)
        return;
    m_parts.Parse(SQLPartsSourceText());
    m_parsed = true;
}

void TkvcSQLPartsOwner::rebuild()
{
    SQLPartsAssign(m_parts.Build());
}

void TkvcSQLPartsOwner::setPart(QString &part, const QString &value)
{
    // The split must come before the comparison and the assignment, because Parse overwrites the
    // member that part refers to. An equal value returns early, so the dataset is not closed for
    // nothing.
    ParseSQLParts();
    if (part == value)
        return;
    part = value;
    rebuild();
}

void TkvcSQLPartsOwner::SetWhere(const QString &text)
{
    setPart(m_parts.Where, NormaliseSQLCondition(text));
}
void TkvcSQLPartsOwner::SetWhere1(const QString &text)
{
    setPart(m_parts.Where1, NormaliseSQLCondition(text));
}
void TkvcSQLPartsOwner::SetWhere2(const QString &text)
{
    setPart(m_parts.Where2, NormaliseSQLCondition(text));
}
void TkvcSQLPartsOwner::SetWhere3(const QString &text)
{
    setPart(m_parts.Where3, NormaliseSQLCondition(text));
}
void TkvcSQLPartsOwner::SetOrderBy(const QString &text)
{
    setPart(m_parts.OrderBy, text);
}
void TkvcSQLPartsOwner::SetSelectList(const QString &text)
{
    setPart(m_parts.Select, text);
}
void TkvcSQLPartsOwner::SetFrom(const QString &text)
{
    setPart(m_parts.From, text);
}
void TkvcSQLPartsOwner::SetGroupBy(const QString &text)
{
    setPart(m_parts.GroupBy, text);
}

void TkvcSQLPartsOwner::SetDescending(bool descending)
{
    ParseSQLParts();
    if (m_parts.Descending == descending)
        return;
    // The direction is kept even while OrderBy is empty; it shows in the text as soon as there is
    // a sort list.
    m_parts.Descending = descending;
    rebuild();
}

QString TkvcSQLPartsOwner::GetWhere()
{
    ParseSQLParts();
    return m_parts.Where;
}

QString TkvcSQLPartsOwner::GetOrderBy()
{
    ParseSQLParts();
    return m_parts.OrderBy;
}

bool TkvcSQLPartsOwner::GetDescending()
{
    ParseSQLParts();
    return m_parts.Descending;
}

QString TkvcSQLPartsOwner::GetOrderByClause()
{
    ParseSQLParts();
    return m_parts.OrderByClause();
}

QString TkvcSQLPartsOwner::GetGroupBy()
{
    ParseSQLParts();
    return m_parts.GroupBy;
}

QString TkvcSQLPartsOwner::GetSelectList()
{
    ParseSQLParts();
    return m_parts.Select;
}

QString TkvcSQLPartsOwner::GetFrom()
{
    ParseSQLParts();
    return m_parts.From;
}
