// Text comparison, LIKE and the canonical date text of the engine.
#include "platform/jet/JetEngine.h"
#include "platform/jet/JetInternal.h"

#include <QCollator>
#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QTime>

#include <algorithm>
#include <cstring>

#include <cmath>

// --- comparison ----------------------------------------------------------------------
//
// Texts sort as a German user expects: without regard to case, an umlaut
// beside its base letter (after it only where the texts are otherwise
// equal), "ß" as "ss". The collator does the work; plain ASCII texts, by far
// the most, are compared through a table of the collator's own weights, so
// that both paths give one order.

namespace {

struct AsciiWeights
{
    // 0: a character the collator ignores or that needs it (control characters).
    quint16 weight[128] = {};
};

QCollator makeCollator()
{
    QCollator c{QLocale(QLocale::German, QLocale::Germany)};
    c.setCaseSensitivity(Qt::CaseInsensitive);
    c.setNumericMode(false);
    c.setIgnorePunctuation(false);
    return c;
}

// One collator per thread: connections may be used from several threads.
const QCollator &collator()
{
    thread_local const QCollator c = makeCollator();
    return c;
}

const AsciiWeights &asciiWeights()
{
    static const AsciiWeights table = [] {
        AsciiWeights t;
        const QCollator c = makeCollator();
        QList<char16_t> chars;
        for (char16_t ch = 0x20; ch < 0x7F; ++ch)
            if (c.compare(QStringView(&ch, 1), QStringView()) != 0) // not ignorable
                chars.append(ch);
        std::stable_sort(chars.begin(), chars.end(), [&c](char16_t a, char16_t b) {
            return c.compare(QStringView(&a, 1), QStringView(&b, 1)) < 0;
        });
        quint16 rank = 0;
        for (qsizetype i = 0; i < chars.size(); ++i) {
            if (i == 0 || c.compare(QStringView(&chars[i - 1], 1), QStringView(&chars[i], 1)) != 0)
                ++rank;
            t.weight[chars[i]] = rank;
        }
        return t;
    }();
    return table;
}

} // namespace

int JetCollateUtf8(const char *a, int n1, const char *b, int n2)
{
    // An identical start decides nothing in any order: it is skipped, and
    // the comparison begins one character before the first difference (that
    // character may combine with what follows it).
    const int n = n1 < n2 ? n1 : n2;
    int k = 0;
    while (k < n && a[k] == b[k])
        ++k;
    if (k == n1 && k == n2)
        return 0;
    // (before k both texts hold the same bytes; at k at least one has a byte)
    auto continues = [&](int pos) { return (uchar(pos < n1 ? a[pos] : b[pos]) & 0xC0) == 0x80; };
    while (k > 0 && continues(k))
        --k; // to the start of the character the difference is in
    if (k > 0) {
        --k;
        while (k > 0 && continues(k))
            --k; // to the start of the character before it
    }
    a += k;
    b += k;
    n1 -= k;
    n2 -= k;

    const AsciiWeights &w = asciiWeights();
    const int m = n1 < n2 ? n1 : n2;
    int i = 0;
    for (; i < m; ++i) {
        const unsigned char x = uchar(a[i]), y = uchar(b[i]);
        if ((x | y) & 0x80)
            break;
        const quint16 wx = w.weight[x], wy = w.weight[y];
        if (wx == 0 || wy == 0)
            break;
        if (wx != wy)
            return wx < wy ? -1 : 1;
    }
    if (i == m) {
        // One text is a prefix of the other: decided when the rest is plain too.
        const char *rest = n1 > m ? a + m : b + m;
        const int restLen = (n1 > m ? n1 : n2) - m;
        bool plain = true;
        for (int r = 0; r < restLen && plain; ++r)
            plain = !(uchar(rest[r]) & 0x80) && w.weight[uchar(rest[r])] != 0;
        if (plain)
            return n1 == n2 ? 0 : (n1 < n2 ? -1 : 1);
    }
    // The collator compares the texts from the last character that was
    // equal in both (plain ASCII up to here, so i - 1 starts a character).
    const int from = i > 0 ? i - 1 : 0;
    thread_local QString sa, sb;
    sa = QString::fromUtf8(a + from, n1 - from);
    sb = QString::fromUtf8(b + from, n2 - from);
    const int c = collator().compare(sa, sb);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

int JetCompareText(QStringView a, QStringView b)
{
    const QByteArray ua = a.toUtf8(), ub = b.toUtf8();
    return JetCollateUtf8(ua.constData(), int(ua.size()), ub.constData(), int(ub.size()));
}

// --- LIKE ------------------------------------------------------------------------------

namespace {

bool anyRun(QChar c)
{
    return c == QLatin1Char('%') || c == QLatin1Char('*');
}
bool oneChar(QChar c)
{
    return c == QLatin1Char('_') || c == QLatin1Char('?');
}

} // namespace

// Both texts already case-folded. Classic matcher that remembers the last
// "any run" to fall back to, so that it stays linear for ordinary patterns.
// Besides the runs and single characters: '#' one digit, "[...]" one
// character of a list ("[a-c]" a range, "[!...]" any character not in it).

namespace {

// Length of the pattern item at p[pi] ("[...]" counts as one); 0 when the
// '[' has no closing ']' and stands for itself.
qsizetype classLength(QStringView p, qsizetype pi)
{
    qsizetype j = pi + 1;
    if (j < p.size() && p.at(j) == QLatin1Char('!'))
        ++j;
    if (j < p.size() && p.at(j) == QLatin1Char(']'))
        ++j; // a ']' right after the '[' (or "[!") is a member
    while (j < p.size() && p.at(j) != QLatin1Char(']'))
        ++j;
    return j < p.size() ? j - pi + 1 : 0;
}

// Does the character c belong to the list "[...]" at p[pi, pi + len)?
bool inClass(QStringView p, qsizetype pi, qsizetype len, char32_t c)
{
    qsizetype j = pi + 1;
    const qsizetype end = pi + len - 1; // the closing ']'
    bool negate = false;
    if (j < end && p.at(j) == QLatin1Char('!')) {
        negate = true;
        ++j;
    }
    bool found = false;
    while (j < end) {
        const char32_t lo = p.at(j).unicode();
        if (j + 2 < end && p.at(j + 1) == QLatin1Char('-')) {
            const char32_t hi = p.at(j + 2).unicode();
            if (c >= lo && c <= hi)
                found = true;
            j += 3;
        } else {
            if (c == lo)
                found = true;
            ++j;
        }
    }
    return found != negate;
}

} // namespace

bool JetLikeFolded(QStringView p, QStringView s, QChar escape)
{
    qsizetype pi = 0, si = 0;
    qsizetype starP = -1, starS = 0;
    const bool hasEscape = !escape.isNull();
    while (si < s.size()) {
        if (pi < p.size()) {
            const QChar pc = p.at(pi);
            // a surrogate pair counts as one character
            const qsizetype width = s.at(si).isHighSurrogate() && si + 1 < s.size() ? 2 : 1;
            if (hasEscape && pc == escape && pi + 1 < p.size()) {
                if (p.at(pi + 1) == s.at(si)) {
                    pi += 2;
                    ++si;
                    continue;
                }
            } else if (anyRun(pc)) {
                starP = pi++;
                starS = si;
                continue;
            } else if (oneChar(pc)) {
                ++pi;
                si += width;
                continue;
            } else if (pc == QLatin1Char('#')) {
                if (s.at(si).isDigit()) {
                    ++pi;
                    ++si;
                    continue;
                }
            } else if (pc == QLatin1Char('[') && classLength(p, pi) > 0) {
                const qsizetype len = classLength(p, pi);
                const char32_t c = width == 2 ? QChar::surrogateToUcs4(s.at(si), s.at(si + 1)) : s.at(si).unicode();
                if (inClass(p, pi, len, c)) {
                    pi += len;
                    si += width;
                    continue;
                }
            } else if (pc == s.at(si)) {
                ++pi;
                ++si;
                continue;
            }
        }
        if (starP < 0)
            return false;
        pi = starP + 1;
        si = ++starS;
    }
    while (pi < p.size() && anyRun(p.at(pi)))
        ++pi;
    return pi == p.size();
}

bool JetLike(QStringView pattern, QStringView text, QChar escape)
{
    const QString p = pattern.toString().toCaseFolded();
    const QString s = text.toString().toCaseFolded();
    return JetLikeFolded(p, s, escape.isNull() ? escape : QString(escape).toCaseFolded().at(0));
}

// --- dates -----------------------------------------------------------------------------

namespace {

const QDate &baseDate()
{
    static const QDate base(1899, 12, 30);
    return base;
}

inline void put2(QChar *&o, int v)
{
    *o++ = QLatin1Char(char('0' + v / 10));
    *o++ = QLatin1Char(char('0' + v % 10));
}

QString canonical(int y, int mo, int d, int h, int mi, int s)
{
    QString out(19, Qt::Uninitialized);
    QChar *o = out.data();
    if (y < 0 || y > 9999)
        y = 0;
    put2(o, y / 100);
    put2(o, y % 100);
    *o++ = QLatin1Char('-');
    put2(o, mo);
    *o++ = QLatin1Char('-');
    put2(o, d);
    *o++ = QLatin1Char(' ');
    put2(o, h);
    *o++ = QLatin1Char(':');
    put2(o, mi);
    *o++ = QLatin1Char(':');
    put2(o, s);
    return out;
}

} // namespace

QString JetDateTimeText(TDateTime value)
{
    // Whole days from the base date; the fraction is the time of day, also
    // for days before the base (where the number is negative).
    double days = std::trunc(value);
    long long secs = std::llround(std::fabs(value - days) * 86400.0);
    if (secs >= 86400) {
        secs -= 86400;
        days += value < 0 ? -1 : 1;
    }
    const QDate d = baseDate().addDays(qint64(days));
    return canonical(d.year(), d.month(), d.day(), int(secs / 3600), int(secs / 60 % 60), int(secs % 60));
}

QString JetDateTimeText(const QDateTime &value)
{
    // Stored to the second, rounded as the date-time numbers are.
    const QDateTime r = value.time().msec() >= 500 ? value.addMSecs(1000 - value.time().msec()) : value;
    const QDate d = r.date();
    const QTime t = r.time();
    return canonical(d.year(), d.month(), d.day(), t.hour(), t.minute(), t.second());
}

QString JetDateTimeText(const QDate &value)
{
    return canonical(value.year(), value.month(), value.day(), 0, 0, 0);
}

namespace {

// Reads "yyyy-MM-dd[( |T)hh:mm[:ss[.zzz]]]"; false when the text is no such date.
bool parseParts(QStringView s, QDate &date, QTime &time)
{
    qsizetype i = 0;
    const qsizetype n = s.size();
    auto num = [&](int maxDigits, int &v) {
        v = 0;
        int digits = 0;
        while (i < n && digits < maxDigits && s.at(i).isDigit()) {
            v = v * 10 + s.at(i).digitValue();
            ++i;
            ++digits;
        }
        return digits > 0;
    };
    auto sep = [&](char c) {
        if (i < n && s.at(i) == QLatin1Char(c)) {
            ++i;
            return true;
        }
        return false;
    };
    while (i < n && s.at(i).isSpace())
        ++i;
    int y, mo, d, h = 0, mi = 0, sec = 0, ms = 0;
    if (!num(4, y) || !sep('-') || !num(2, mo) || !sep('-') || !num(2, d))
        return false;
    if (i < n && (s.at(i) == QLatin1Char(' ') || s.at(i) == QLatin1Char('T'))) {
        ++i;
        if (!num(2, h) || !sep(':') || !num(2, mi))
            return false;
        if (sep(':')) {
            if (!num(2, sec))
                return false;
            if (sep('.')) {
                int frac = 0, digits = 0;
                while (i < n && s.at(i).isDigit()) {
                    if (digits < 3) {
                        frac = frac * 10 + s.at(i).digitValue();
                        ++digits;
                    }
                    ++i;
                }
                while (digits++ < 3)
                    frac *= 10;
                ms = frac;
            }
        }
    }
    while (i < n && s.at(i).isSpace())
        ++i;
    if (i != n)
        return false;
    date = QDate(y, mo, d);
    time = QTime(h, mi, sec, ms);
    return date.isValid() && time.isValid();
}

} // namespace

bool JetParseDateTime(QStringView text, TDateTime &out)
{
    QDate d;
    QTime t;
    if (!parseParts(text, d, t))
        return false;
    const double days = double(baseDate().daysTo(d));
    const double frac = t.msecsSinceStartOfDay() / 86400000.0;
    out = days < 0 ? days - frac : days + frac;
    return true;
}

bool JetParseDateTime(QStringView text, QDateTime &out)
{
    QDate d;
    QTime t;
    if (!parseParts(text, d, t))
        return false;
    out = QDateTime(d, t);
    return true;
}

// --- date order --------------------------------------------------------------------------

namespace {

int binaryOrder(const char *a, int n1, const char *b, int n2)
{
    const int c = std::memcmp(a, b, size_t(n1 < n2 ? n1 : n2));
    if (c != 0)
        return c < 0 ? -1 : 1;
    return n1 == n2 ? 0 : (n1 < n2 ? -1 : 1);
}

bool dateOf(const char *p, int n, TDateTime &out)
{
    if (n > 40)
        return false;
    for (int i = 0; i < n; ++i)
        if (uchar(p[i]) & 0x80)
            return false;
    return JetParseDateTime(QString::fromLatin1(p, n), out);
}

} // namespace

int JetCollateDate(const char *a, int n1, const char *b, int n2)
{
    // Two canonical texts sort as they stand.
    if (n1 == 19 && n2 == 19)
        return binaryOrder(a, n1, b, n2);
    TDateTime x = 0, y = 0;
    if (dateOf(a, n1, x) && dateOf(b, n2, y)) {
        // compared to the second, as the dates are stored
        const qint64 sx = qRound64(x * 86400.0), sy = qRound64(y * 86400.0);
        return sx == sy ? 0 : (sx < sy ? -1 : 1);
    }
    return binaryOrder(a, n1, b, n2);
}
