/*
 * Converts between Unicode text and single bytes of code page 1252 through one shared table for
 * 0x80..0x9F. Encoding searches the table and decoding indexes it; the table's entries are
 * distinct, so a decoded byte encodes back to itself.
 */
#include "platform/vcl/AnsiCodePage.h"

#include <QList>

namespace {
// 0x80..0x9F; every other byte is the Latin-1 character of the same number.
constexpr char16_t kHigh[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
                                0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
                                0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

char toByte(char32_t c)
{
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF))
        return char(c);
    for (int i = 0; i < 32; ++i)
        if (kHigh[i] == c)
            return char(0x80 + i);
    return '?';
}
}

QByteArray ToAnsi1252(const QString &text)
{
    QByteArray out;
    out.reserve(text.size());
    // Walks whole code points, so a character beyond 0xFFFF gives one '?' and not one for each
    // surrogate.
    for (const char32_t c : text.toUcs4())
        out.append(toByte(c));
    return out;
}

QString FromAnsi1252(const QByteArray &bytes)
{
    QString out;
    out.reserve(bytes.size());
    for (const char b : bytes) {
        const auto u = uchar(b);
        out.append(QChar(u >= 0x80 && u < 0xA0 ? kHigh[u - 0x80] : char16_t(u)));
    }
    return out;
}
