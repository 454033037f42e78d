/*
 * Maps the Windows font families a report is designed with to Liberation families for output.
 * QRPrintFont is the entry point: it registers Qt substitutions on first use, then rewrites the
 * font's family list through QRMetricFamily. That lookup drops trailing style words before
 * searching the table, so QRPrintFont restores bold and italic from the original name. Families
 * the table doesn't list pass through unchanged.
 */
#include "platform/qr/QRTypes.h"

#include <QStringList>
#include <mutex>

QFont QRDefaultFont()
{
    QFont f(QStringLiteral("Arial"));
    f.setPointSizeF(10);
    return f;
}

namespace {

struct MetricFamily
{
    const char *windows;
    const char *liberation;
};

// Base names after the style words are taken off, compared without case.
const MetricFamily kMetricFamilies[] = {
    {"arial", "Liberation Sans"},
    {"arial mt", "Liberation Sans"},
    {"helvetica", "Liberation Sans"},
    {"ms sans serif", "Liberation Sans"},
    {"microsoft sans serif", "Liberation Sans"},
    {"times new roman", "Liberation Serif"},
    {"times new roman ps", "Liberation Serif"},
    {"times", "Liberation Serif"},
    {"ms serif", "Liberation Serif"},
    {"courier new", "Liberation Mono"},
    {"courier", "Liberation Mono"},
};

// Style words that Windows font names may carry after the family ("Arial Bold").
const char *const kStyleWords[] = {"bold",  "fett",    "italic", "kursiv", "regular", "standard", "normal",
                                   "black", "oblique", "cyr",    "ce",     "baltic",  "greek",    "tur"};

// Runs once, through the call_once in QRPrintFont, so text laid out before the first such call
// doesn't have these substitutions yet.
void registerSubstitutes()
{
    // Texts that name a family themselves (HTML of rich texts) find the same fonts.
    for (const MetricFamily &m : kMetricFamilies) {
        const QString windows = QString::fromLatin1(m.windows);
        const QString liberation = QString::fromLatin1(m.liberation);
        QFont::insertSubstitution(windows, liberation);
        QString title = windows;
        bool up = true;
        for (QChar &c : title) {
            if (up)
                c = c.toUpper();
            // A space makes the next letter upper case, so "times new roman" is also registered as
            // "Times New Roman".
            up = c == QLatin1Char(' ');
        }
        QFont::insertSubstitution(title, liberation);
    }
}

} // namespace

QString QRMetricFamily(const QString &family)
{
    QStringList words = family.simplified().toLower().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    auto isStyle = [](const QString &w) {
        for (const char *s : kStyleWords)
            if (w == QLatin1String(s))
                return true;
        return false;
    };
    // Strips from the end only and keeps at least one word: "Arial Bold Italic" becomes "arial",
    // while a family named just "Black" stays whole.
    while (words.size() > 1 && isStyle(words.last()))
        words.removeLast();
    const QString base = words.join(QLatin1Char(' '));
    for (const MetricFamily &m : kMetricFamilies)
        if (base == QLatin1String(m.windows))
            return QString::fromLatin1(m.liberation);
    // Returns the name as given, style words and case included; QRPrintFont relies on this to tell
    // that nothing was mapped.
    return family;
}

QFont QRPrintFont(const QFont &designed)
{
    static std::once_flag once;
    std::call_once(once, registerSubstitutes);
    QFont f = designed;
    const QString family = designed.family();
    const QString mapped = QRMetricFamily(family);
    // "Arial Bold" maps to plain "Liberation Sans", so the weight must move into the font. Flags
    // are only switched on, which keeps a bold set by the designer.
    if (mapped != family) {
        const QString lower = family.toLower();
        if (lower.contains(QLatin1String("bold")) || lower.contains(QLatin1String("fett"))
            || lower.contains(QLatin1String("black")))
            f.setBold(true);
        if (lower.contains(QLatin1String("italic")) || lower.contains(QLatin1String("kursiv"))
            || lower.contains(QLatin1String("oblique")))
            f.setItalic(true);
    }
    QStringList families;
    families << mapped;
    // Fallback families keep their order; those mapping to a name already listed are skipped.
    for (const QString &other : designed.families()) {
        const QString m = QRMetricFamily(other);
        if (!families.contains(m))
            families << m;
    }
    f.setFamilies(families);
    return f;
}
