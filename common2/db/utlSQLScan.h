#pragma once
// Small scanners shared by the code that reads SQL texts by hand: literals
// and quoted names are stepped over whole, so that nothing inside them is
// taken for a keyword, a bracket or a separator.
#include <QChar>
#include <QString>

// Whether `c` opens a literal or quoted name: '...', "..." or [...].
inline bool OpensSQLQuoted(QChar c)
{
    return c == QLatin1Char('\'') || c == QLatin1Char('"') || c == QLatin1Char('[');
}

// Position after the literal or quoted name that starts at `pos` (the quote
// doubled inside '...' and "..." stays in it); the end of the text when it
// is not closed.
inline int SkipSQLQuoted(const QString &s, int pos)
{
    const int n = int(s.size());
    const QChar open = s.at(pos);
    const QChar close = open == QLatin1Char('[') ? QLatin1Char(']') : open;
    int i = pos + 1;
    while (i < n) {
        if (s.at(i) == close) {
            if (close != QLatin1Char(']') && i + 1 < n && s.at(i + 1) == close) {
                i += 2;
                continue;
            }
            return i + 1;
        }
        ++i;
    }
    return n;
}
