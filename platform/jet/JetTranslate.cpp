// Translation of the Jet SQL the program sends into SQLite SQL.
//
// The statement is cut into tokens first, so that nothing inside a string
// literal, a date literal or a quoted identifier is ever touched; then a few
// small passes rewrite the tokens in place and the text is joined again.
#include "platform/jet/JetEngine.h"

#include <QHash>
#include <QRegularExpression>

#include <vector>

namespace {

enum class Kind { Space, Ident, Number, String, Date, Quoted, Param, Punct };

struct Tok
{
    Kind kind;
    QString text;             // as it stood in the statement
    QString out;              // what is written for it
    QString before;           // text written in front of it (LIMIT clauses)
    bool charCallEnd = false; // the ')' closing a call of a text function
};

bool isIdentStart(QChar c)
{
    return c.isLetter() || c == QLatin1Char('_');
}
bool isIdentChar(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$');
}

[[noreturn]] void syntaxError(const QString &what)
{
    throw EJetError(what, 1 /* SQLITE_ERROR */);
}

std::vector<Tok> tokenize(const QString &s)
{
    std::vector<Tok> toks;
    const qsizetype n = s.size();
    qsizetype i = 0;
    auto push = [&](Kind k, qsizetype from, qsizetype to) {
        Tok t{k, s.mid(from, to - from), QString(), QString()};
        t.out = t.text;
        toks.push_back(std::move(t));
    };
    while (i < n) {
        const QChar c = s.at(i);
        const qsizetype start = i;
        if (c.isSpace()) {
            while (i < n && s.at(i).isSpace())
                ++i;
            push(Kind::Space, start, i);
        } else if (c == QLatin1Char('\'')) {
            ++i;
            for (;;) {
                if (i >= n)
                    syntaxError(QStringLiteral("Unterminated string literal in SQL statement"));
                if (s.at(i) == QLatin1Char('\'')) {
                    if (i + 1 < n && s.at(i + 1) == QLatin1Char('\'')) {
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                ++i;
            }
            push(Kind::String, start, i);
        } else if (c == QLatin1Char('"') || c == QLatin1Char('`')) {
            ++i;
            for (;;) {
                if (i >= n)
                    syntaxError(QStringLiteral("Unterminated quoted name in SQL statement"));
                if (s.at(i) == c) {
                    if (i + 1 < n && s.at(i + 1) == c) {
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                ++i;
            }
            push(Kind::Quoted, start, i);
        } else if (c == QLatin1Char('[')) {
            const qsizetype close = s.indexOf(QLatin1Char(']'), i + 1);
            if (close < 0)
                syntaxError(QStringLiteral("Unterminated [name] in SQL statement"));
            i = close + 1;
            push(Kind::Quoted, start, i);
        } else if (c == QLatin1Char('#')) {
            const qsizetype close = s.indexOf(QLatin1Char('#'), i + 1);
            if (close < 0)
                syntaxError(QStringLiteral("Unterminated date literal in SQL statement"));
            i = close + 1;
            push(Kind::Date, start, i);
        } else if (c == QLatin1Char(':') && i + 1 < n && isIdentStart(s.at(i + 1))) {
            i += 2;
            while (i < n && isIdentChar(s.at(i)))
                ++i;
            push(Kind::Param, start, i);
        } else if (isIdentStart(c)) {
            while (i < n && isIdentChar(s.at(i)))
                ++i;
            push(Kind::Ident, start, i);
        } else if (c.isDigit() || (c == QLatin1Char('.') && i + 1 < n && s.at(i + 1).isDigit())) {
            if (c == QLatin1Char('0') && i + 1 < n
                && (s.at(i + 1) == QLatin1Char('x') || s.at(i + 1) == QLatin1Char('X'))) {
                i += 2;
                while (i < n && isIdentChar(s.at(i)))
                    ++i;
            } else {
                while (i < n && (s.at(i).isDigit() || s.at(i) == QLatin1Char('.')))
                    ++i;
                if (i < n && (s.at(i) == QLatin1Char('e') || s.at(i) == QLatin1Char('E'))) {
                    qsizetype j = i + 1;
                    if (j < n && (s.at(j) == QLatin1Char('+') || s.at(j) == QLatin1Char('-')))
                        ++j;
                    if (j < n && s.at(j).isDigit()) {
                        i = j;
                        while (i < n && s.at(i).isDigit())
                            ++i;
                    }
                }
            }
            push(Kind::Number, start, i);
        } else {
            ++i;
            push(Kind::Punct, start, i);
        }
    }
    return toks;
}

bool isWord(const Tok &t, const char *word)
{
    return t.kind == Kind::Ident && t.text.compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
}
bool isPunct(const Tok &t, char c)
{
    return t.kind == Kind::Punct && t.text.size() == 1 && t.text.at(0) == QLatin1Char(c);
}

// Functions whose result is a text: "+" next to their call joins texts.
bool isTextFunction(const Tok &t)
{
    static const char *const names[] = {"char", "chr",    "ucase", "lcase", "upper", "lower",
                                        "mid",  "substr", "trim",  "ltrim", "rtrim", "replace"};
    for (const char *n : names)
        if (isWord(t, n))
            return true;
    return false;
}

// Index of the next / previous token that is not white space (-1 when none).
int nextSig(const std::vector<Tok> &t, int i)
{
    for (++i; i < int(t.size()); ++i)
        if (t[i].kind != Kind::Space)
            return i;
    return -1;
}
int prevSig(const std::vector<Tok> &t, int i)
{
    for (--i; i >= 0; --i)
        if (t[i].kind != Kind::Space)
            return i;
    return -1;
}

// For every '(' the index of the ')' that closes it (-1 when the text ends
// first), found in one pass so that translation stays linear.
std::vector<int> matchParens(const std::vector<Tok> &t)
{
    std::vector<int> match(t.size(), -1);
    std::vector<int> open;
    for (int i = 0; i < int(t.size()); ++i) {
        if (isPunct(t[i], '(')) {
            open.push_back(i);
        } else if (isPunct(t[i], ')') && !open.empty()) {
            match[size_t(open.back())] = i;
            open.pop_back();
        }
    }
    return match;
}

// Column types whose values are texts or dates: such columns get the
// engine's collations when a statement makes them.
bool isTextTypeWord(const QString &w)
{
    const QString u = w.toUpper();
    return u.contains(QLatin1String("CHAR")) || u.contains(QLatin1String("TEXT")) || u == QLatin1String("MEMO")
           || u == QLatin1String("STRING") || u == QLatin1String("VARYING") || u == QLatin1String("CLOB")
           || u == QLatin1String("NTEXT");
}
bool isDateTypeWord(const QString &w)
{
    const QString u = w.toUpper();
    return u == QLatin1String("DATETIME") || u == QLatin1String("DATE") || u == QLatin1String("TIME")
           || u == QLatin1String("TIMESTAMP") || u == QLatin1String("SMALLDATETIME");
}
bool isColumnConstraintWord(const Tok &k)
{
    static const char *const words[] = {"constraint", "primary", "not",        "null",          "unique",    "check",
                                        "default",    "collate", "references", "autoincrement", "generated", "as"};
    for (const char *w : words)
        if (isWord(k, w))
            return true;
    return false;
}
bool isTableConstraintWord(const Tok &k)
{
    return isWord(k, "constraint") || isWord(k, "primary") || isWord(k, "unique") || isWord(k, "check")
           || isWord(k, "foreign");
}

int twoDigitYear(int y, int digits)
{
    if (digits > 2)
        return y;
    // Jet's window for two-digit years.
    return y < 30 ? 2000 + y : 1900 + y;
}

// "# 6/ 5/2024#", "# 1/ 1/2025  9: 5: 7#", "#2024-06-05 09:05#", "#9:05 PM#".
QString dateLiteral(const QString &lit)
{
    const QString body = lit.mid(1, lit.size() - 2);
    static const QRegularExpression us(
        QStringLiteral("^\\s*(\\d{1,2})\\s*/\\s*(\\d{1,2})\\s*/\\s*(\\d{1,4})"
                       "(?:\\s+(\\d{1,2})\\s*:\\s*(\\d{1,2})(?:\\s*:\\s*(\\d{1,2}))?\\s*([AaPp][Mm])?)?\\s*$"));
    static const QRegularExpression iso(
        QStringLiteral("^\\s*(\\d{4})\\s*-\\s*(\\d{1,2})\\s*-\\s*(\\d{1,2})"
                       "(?:[\\sT]+(\\d{1,2})\\s*:\\s*(\\d{1,2})(?:\\s*:\\s*(\\d{1,2}))?\\s*([AaPp][Mm])?)?\\s*$"));
    static const QRegularExpression timeOnly(
        QStringLiteral("^\\s*(\\d{1,2})\\s*:\\s*(\\d{1,2})(?:\\s*:\\s*(\\d{1,2}))?\\s*([AaPp][Mm])?\\s*$"));

    int year = 1899, month = 12, day = 30, hour = 0, minute = 0, second = 0;
    QString ampm;
    QRegularExpressionMatch m;
    if ((m = us.match(body)).hasMatch()) {
        month = m.captured(1).toInt();
        day = m.captured(2).toInt();
        year = twoDigitYear(m.captured(3).toInt(), int(m.captured(3).size()));
        hour = m.captured(4).toInt();
        minute = m.captured(5).toInt();
        second = m.captured(6).toInt();
        ampm = m.captured(7);
    } else if ((m = iso.match(body)).hasMatch()) {
        year = m.captured(1).toInt();
        month = m.captured(2).toInt();
        day = m.captured(3).toInt();
        hour = m.captured(4).toInt();
        minute = m.captured(5).toInt();
        second = m.captured(6).toInt();
        ampm = m.captured(7);
    } else if ((m = timeOnly.match(body)).hasMatch()) {
        hour = m.captured(1).toInt();
        minute = m.captured(2).toInt();
        second = m.captured(3).toInt();
        ampm = m.captured(4);
    } else {
        syntaxError(QStringLiteral("Invalid date literal %1 in SQL statement").arg(lit));
    }
    if (!ampm.isEmpty()) {
        if (hour < 1 || hour > 12)
            syntaxError(QStringLiteral("Invalid date literal %1 in SQL statement").arg(lit));
        const bool pm = ampm.at(0).toUpper() == QLatin1Char('P');
        hour = (hour % 12) + (pm ? 12 : 0);
    }
    const QDate date(year, month, day);
    const QTime time(hour, minute, second);
    if (!date.isValid() || !time.isValid())
        syntaxError(QStringLiteral("Invalid date literal %1 in SQL statement").arg(lit));
    return QLatin1Char('\'') + JetDateTimeText(QDateTime(date, time)) + QLatin1Char('\'');
}

} // namespace

// Gives the column definition of tokens [from, to) the engine's collation
// after its type, unless it names one itself.
void addCollation(std::vector<Tok> &t, const std::vector<int> &match, int from, int to)
{
    int name = from;
    while (name < to && t[name].kind == Kind::Space)
        ++name;
    if (name >= to || (t[name].kind != Kind::Ident && t[name].kind != Kind::Quoted) || isTableConstraintWord(t[name]))
        return;
    for (int k = name + 1; k < to; ++k)
        if (isWord(t[k], "collate"))
            return;
    const char *collation = nullptr;
    int last = -1;
    for (int k = name + 1; k < to; ++k) {
        if (t[k].kind == Kind::Space)
            continue;
        if (t[k].kind == Kind::Ident && !isColumnConstraintWord(t[k])) {
            if (isTextTypeWord(t[k].text))
                collation = JetCollationName;
            else if (isDateTypeWord(t[k].text) && !collation)
                collation = JetDateCollationName;
            last = k;
            continue;
        }
        if (last >= 0 && isPunct(t[k], '(') && match[size_t(k)] > 0 && match[size_t(k)] < to) {
            last = k = match[size_t(k)]; // the size of the type
            continue;
        }
        break;
    }
    if (collation && last >= 0)
        t[last].out += QLatin1String(" COLLATE ") + QLatin1String(collation);
}

// "a + b" where both sides are plain names or parameters: what "+" does is
// known only from the values (two texts are joined, as Jet does), so it
// becomes jet_plus(a, b). A side that is part of a stronger operation
// ("x * a + b", "-a + b") is left to SQLite.
void translateNamePlus(std::vector<Tok> &t)
{
    const int n = int(t.size());
    auto isName = [&](int i) {
        return i >= 0
               && (t[i].kind == Kind::Quoted || t[i].kind == Kind::Param || isPunct(t[i], '?')
                   || (t[i].kind == Kind::Ident && !isWord(t[i], "null") && !isWord(t[i], "select")));
    };
    // The first and last token of the operand that ends / starts at i.
    auto leftStart = [&](int i) {
        const int dot = prevSig(t, i);
        if (dot >= 0 && isPunct(t[dot], '.')) {
            const int owner = prevSig(t, dot);
            return isName(owner) ? owner : -1;
        }
        return i;
    };
    auto rightEnd = [&](int i) {
        if (isName(i) && t[i].kind == Kind::Ident) {
            const int nx = nextSig(t, i);
            if (nx >= 0 && isPunct(t[nx], '('))
                return -1; // a call
            if (nx >= 0 && isPunct(t[nx], '.')) {
                const int col = nextSig(t, nx);
                return isName(col) ? col : -1;
            }
        }
        return isName(i) ? i : -1;
    };
    auto isPlus = [&](int i) { return i >= 0 && isPunct(t[i], '+') && t[i].out == QLatin1String("+"); };
    auto stronger = [&](int i) {
        return i >= 0 && t[i].kind == Kind::Punct
               && (isPunct(t[i], '*') || isPunct(t[i], '/') || isPunct(t[i], '%') || isPunct(t[i], '-')
                   || isPunct(t[i], '+') || isPunct(t[i], '|') || isPunct(t[i], '&') || isPunct(t[i], '.')
                   || isPunct(t[i], '^'));
    };
    for (int i = 0; i < n; ++i) {
        if (!isPlus(i))
            continue;
        const int le = prevSig(t, i);
        if (!isName(le) || (t[le].kind == Kind::Ident && nextSig(t, le) != i))
            continue;
        const int ls = leftStart(le);
        if (ls < 0 || stronger(prevSig(t, ls)) || isWord(t[ls], "collate"))
            continue;
        std::vector<int> pluses;
        int end = -1;
        int at = i;
        while (isPlus(at)) {
            const int re = rightEnd(nextSig(t, at));
            if (re < 0)
                break;
            pluses.push_back(at);
            end = re;
            at = nextSig(t, re);
        }
        if (pluses.empty())
            continue;
        // the operand after the chain must not belong to a stronger operation
        if (at >= 0
            && (isPunct(t[at], '*') || isPunct(t[at], '/') || isPunct(t[at], '%') || isPunct(t[at], '|')
                || isPunct(t[at], '&') || isPunct(t[at], '^') || isWord(t[at], "collate")))
            continue;
        if (isPlus(at))
            continue; // a chain that goes on with something else than a name
        t[ls].before += QLatin1String("jet_plus(");
        for (int p : pluses) {
            t[p].out = QStringLiteral(",");
            if (p > 0 && t[p - 1].kind == Kind::Space)
                t[p - 1].out.clear();
        }
        t[end].out += QLatin1Char(')');
        i = end;
    }
}

JetTranslation TranslateJetSql(const QString &jetSql)
{
    std::vector<Tok> t = tokenize(jetSql);
    const int n = int(t.size());
    JetTranslation result;
    const std::vector<int> match = matchParens(t);
    auto matchingParen = [&match](const std::vector<Tok> &, int open) { return match[size_t(open)]; };
    QHash<QString, QString> paramSpelling; // folded name -> first spelling

    // Owner prefix "kv." before a table name: Jet has no owners.
    for (int i = 0; i + 2 < n; ++i) {
        if (isWord(t[i], "kv") && isPunct(t[i + 1], '.')
            && (t[i + 2].kind == Kind::Ident || t[i + 2].kind == Kind::Quoted)) {
            const int p = prevSig(t, i);
            if (p >= 0 && isPunct(t[p], '.'))
                continue;
            t[i].out.clear();
            t[i + 1].out.clear();
        }
    }

    for (int i = 0; i < n; ++i) {
        Tok &k = t[i];
        if (k.kind == Kind::Date) {
            k.out = dateLiteral(k.text);
        } else if (k.kind == Kind::Param) {
            // One spelling per name, as the platform's parameters ignore case.
            const QString name = k.text.mid(1);
            const auto known = paramSpelling.constFind(name.toCaseFolded());
            if (known != paramSpelling.constEnd()) {
                k.out = QLatin1Char(':') + known.value();
            } else {
                paramSpelling.insert(name.toCaseFolded(), name);
                result.parameters << name;
            }
        } else if (k.kind == Kind::String) {
            // A backquote stands doubled inside a literal, as the dialect writes it.
            if (k.text.contains(QLatin1String("``")))
                k.out.replace(QLatin1String("``"), QLatin1String("`"));
        } else if (isPunct(k, '&')) {
            // Jet's "&" joins texts (SQLite's would be a bitwise and).
            k.out = QStringLiteral("||");
        } else if (k.kind == Kind::Ident) {
            const int p = prevSig(t, i);
            const int nx = nextSig(t, i);
            const bool afterDot = p >= 0 && isPunct(t[p], '.');
            const bool call = nx >= 0 && isPunct(t[nx], '(');
            if (afterDot)
                continue;
            if (isWord(k, "distinctrow")) {
                k.out = QStringLiteral("DISTINCT");
            } else if (!call && (isWord(k, "true") || isWord(k, "false"))) {
                k.out = isWord(k, "true") ? QStringLiteral("1") : QStringLiteral("0");
            } else if (call && (isWord(k, "date") || isWord(k, "time"))) {
                // Jet's DATE() and TIME() without arguments; SQLite's own take arguments.
                const int close = nextSig(t, nx);
                if (close >= 0 && isPunct(t[close], ')'))
                    k.out = isWord(k, "date") ? QStringLiteral("jet_date") : QStringLiteral("jet_time");
            } else if (call && isTextFunction(k)) {
                if (isWord(k, "chr"))
                    k.out = QStringLiteral("char");
                const int close = matchingParen(t, nx);
                if (close >= 0)
                    t[close].charCallEnd = true;
            }
        }
    }

    // "+" joining string pieces becomes "||" (in SQLite "+" always adds numbers).
    auto isStringPiece = [&](int i, bool left) {
        if (i < 0)
            return false;
        if (t[i].kind == Kind::String)
            return true;
        if (left)
            return t[i].charCallEnd;
        if (isTextFunction(t[i])) {
            const int nx = nextSig(t, i);
            return nx >= 0 && isPunct(t[nx], '(');
        }
        return false;
    };
    for (int i = 0; i < n; ++i) {
        if (isPunct(t[i], '+') && (isStringPiece(prevSig(t, i), true) || isStringPiece(nextSig(t, i), false)))
            t[i].out = QStringLiteral("||");
    }
    translateNamePlus(t);

    // IIF(c, a, b) -> CASE WHEN c THEN a ELSE b END
    for (int i = 0; i < n; ++i) {
        if (!isWord(t[i], "iif"))
            continue;
        const int open = nextSig(t, i);
        if (open < 0 || !isPunct(t[open], '('))
            continue;
        const int close = matchingParen(t, open);
        if (close < 0)
            continue;
        std::vector<int> commas;
        int depth = 0;
        for (int j = open + 1; j < close; ++j) {
            if (isPunct(t[j], '(') && match[size_t(j)] > j)
                j = match[size_t(j)]; // the inner call's own commas
            else if (depth == 0 && isPunct(t[j], ','))
                commas.push_back(j);
        }
        if (commas.size() != 2)
            continue;
        t[i].out = QStringLiteral("CASE");
        t[open].out = QStringLiteral(" WHEN ");
        t[commas[0]].out = QStringLiteral(" THEN ");
        t[commas[1]].out = QStringLiteral(" ELSE ");
        for (int c : commas)
            if (c + 1 < close && t[c + 1].kind == Kind::Space)
                t[c + 1].out.clear();
        t[close].out = QStringLiteral(" END");
    }

    // SELECT [DISTINCT] TOP n ... -> SELECT [DISTINCT] ... LIMIT n
    // A select's own clauses end at the ')' around it, or at a ';' or a set
    // operator of its own level; a '(' left open runs to the end of the text.
    // Where the clauses that start after each token end is found for all
    // tokens in one pass from the right, so nested selects stay linear.
    std::vector<int> clausesEnd(size_t(n), -1);
    {
        std::vector<bool> closesPair(size_t(n), false);
        for (int k = 0; k < n; ++k)
            if (match[size_t(k)] > k)
                closesPair[size_t(match[size_t(k)])] = true;
        std::vector<int> outer; // the end of each enclosing level
        int end = -1;
        for (int k = n - 1; k >= 0; --k) {
            clausesEnd[size_t(k)] = end;
            if (isPunct(t[k], ')')) {
                if (closesPair[size_t(k)])
                    outer.push_back(end);
                end = k;
            } else if (isPunct(t[k], '(')) {
                if (match[size_t(k)] > k) {
                    end = outer.back();
                    outer.pop_back();
                } else {
                    end = -1;
                }
            } else if (isPunct(t[k], ';') || isWord(t[k], "union") || isWord(t[k], "except")
                       || isWord(t[k], "intersect")) {
                end = k;
            }
        }
    }
    QString trailing;
    for (int i = 0; i < n; ++i) {
        if (!isWord(t[i], "select"))
            continue;
        int j = nextSig(t, i);
        if (j >= 0 && (isWord(t[j], "distinct") || isWord(t[j], "distinctrow") || isWord(t[j], "all")))
            j = nextSig(t, j);
        if (j < 0 || !isWord(t[j], "top"))
            continue;
        const int num = nextSig(t, j);
        if (num < 0 || t[num].kind != Kind::Number)
            continue;
        const QString limit = QStringLiteral(" LIMIT ") + t[num].text;
        for (int k = j; k <= num; ++k)
            t[k].out.clear();
        if (num + 1 < n && t[num + 1].kind == Kind::Space)
            t[num + 1].out.clear();
        const int end = clausesEnd[size_t(num)];
        if (end < 0) {
            trailing += limit;
        } else {
            // Keep white space before the end after the LIMIT clause.
            int at = end;
            while (at > 0 && t[at - 1].kind == Kind::Space)
                --at;
            t[at].before += limit;
        }
    }

    // ALTER TABLE t ALTER COLUMN c type: carried out by the engine itself.
    {
        int a = nextSig(t, -1);
        if (a >= 0 && isWord(t[a], "alter")) {
            const int tb = nextSig(t, a);
            int name = tb >= 0 && isWord(t[tb], "table") ? nextSig(t, tb) : -1;
            // the table name may carry an owner that was cut above
            while (name >= 0 && t[name].out.isEmpty())
                name = nextSig(t, name);
            const int a2 = name >= 0 ? nextSig(t, name) : -1;
            const int col = a2 >= 0 && isWord(t[a2], "alter") ? nextSig(t, a2) : -1;
            int cname = col >= 0 && isWord(t[col], "column") ? nextSig(t, col) : -1;
            if (cname >= 0 && (t[cname].kind == Kind::Ident || t[cname].kind == Kind::Quoted)) {
                auto unquote = [](const Tok &k) {
                    if (k.kind != Kind::Quoted)
                        return k.text;
                    return k.text.mid(1, k.text.size() - 2);
                };
                QString type;
                for (int k = cname + 1; k < n; ++k)
                    type += t[k].before + t[k].out;
                type = type.trimmed();
                if (type.endsWith(QLatin1Char(';')))
                    type.chop(1);
                result.isAlterColumn = true;
                result.alterTable = unquote(t[name]);
                result.alterColumn = unquote(t[cname]);
                result.alterType = type.trimmed();
            }
        }
    }

    // Text and date columns a statement makes compare as the engine's other columns do.
    {
        const int a = nextSig(t, -1);
        if (a >= 0 && isWord(t[a], "create")) {
            int tb = nextSig(t, a);
            if (tb >= 0 && (isWord(t[tb], "temp") || isWord(t[tb], "temporary")))
                tb = nextSig(t, tb);
            if (tb >= 0 && isWord(t[tb], "table")) {
                int open = tb;
                while (open >= 0 && !isPunct(t[open], '(') && !isWord(t[open], "as"))
                    open = nextSig(t, open);
                if (open >= 0 && isPunct(t[open], '(') && match[size_t(open)] > open) {
                    const int close = match[size_t(open)];
                    int from = open + 1;
                    for (int k = open + 1; k <= close; ++k) {
                        if (isPunct(t[k], '(') && match[size_t(k)] > k && match[size_t(k)] < close) {
                            k = match[size_t(k)];
                        } else if (k == close || isPunct(t[k], ',')) {
                            addCollation(t, match, from, k);
                            from = k + 1;
                        }
                    }
                }
            }
        } else if (a >= 0 && isWord(t[a], "alter") && !result.isAlterColumn) {
            int k = nextSig(t, a);
            if (k >= 0 && isWord(t[k], "table")) {
                while (k >= 0 && !isWord(t[k], "add"))
                    k = nextSig(t, k);
                if (k >= 0) {
                    int from = nextSig(t, k);
                    if (from >= 0 && isWord(t[from], "column"))
                        from = nextSig(t, from);
                    int to = from;
                    while (to >= 0 && to < n && !isPunct(t[to], ';'))
                        ++to;
                    if (from >= 0)
                        addCollation(t, match, from, to < 0 ? n : to);
                }
            }
        }
    }

    QString out;
    out.reserve(jetSql.size() + 16);
    for (const Tok &k : t) {
        out += k.before;
        out += k.out;
    }
    out += trailing;
    result.sql = out;
    return result;
}

QString JetToSqlite(const QString &jetSql)
{
    return TranslateJetSql(jetSql).sql;
}
