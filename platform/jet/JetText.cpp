// Text comparison, LIKE and the canonical date text of the engine.
#include "platform/jet/JetEngine.h"
#include "platform/jet/JetInternal.h"

#include <QDate>
#include <QDateTime>
#include <QTime>

#include <cmath>

// --- comparison ----------------------------------------------------------------------

int JetCompareText(QStringView a, QStringView b)
{
    const int c = a.compare(b, Qt::CaseInsensitive);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

// --- LIKE ------------------------------------------------------------------------------

namespace {

bool anyRun(QChar c) { return c == QLatin1Char('%') || c == QLatin1Char('*'); }
bool oneChar(QChar c) { return c == QLatin1Char('_') || c == QLatin1Char('?'); }

// Both texts already case-folded. Classic matcher that remembers the last
// "any run" to fall back to, so that it stays linear for ordinary patterns.
} // namespace

bool JetLikeFolded(QStringView p, QStringView s, QChar escape)
{
    qsizetype pi = 0, si = 0;
    qsizetype starP = -1, starS = 0;
    const bool hasEscape = !escape.isNull();
    while (si < s.size()) {
        if (pi < p.size()) {
            const QChar pc = p.at(pi);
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
            } else if (oneChar(pc) || pc == s.at(si)) {
                // a surrogate pair counts as one character
                if (oneChar(pc) && s.at(si).isHighSurrogate() && si + 1 < s.size())
                    ++si;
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
