/*
 * Supplies the default colours and rule texts of the generated style sheet and turns a stored
 * colour back into style-sheet notation. Two constant tables are copied into each new object,
 * whose values can then be changed on their own, while names and defaults are read from the tables
 * themselves. The enums in the header index both tables, so an entry moved here without its
 * enumerator would style a different rule.
 */
#include "comXML/utlXMLcss.h"

namespace {

// RGB as written in the style sheet, stored the platform's way round.
constexpr TColor bgr(unsigned rgb)
{
    // Red and blue change places and green stays: 0x90a0c0 becomes 0xc0a090.
    return TColor(((rgb & 0xff) << 16) | (rgb & 0xff00) | ((rgb >> 16) & 0xff));
}

const std::array<stdcolorstruct, TXMLCss::ColorCount> kDefaults = {{
    {"Hintergrundfarbe", bgr(0x90a0c0)},
    {"Hintergrundfarbe im Kopf", bgr(0x90a0c0)},
    {"Schriftfarbe im Kopf", bgr(0x000000)},
    {"Hintergrundfarbe für Datenfelder im Kopf", bgr(0x90a0c0)},
    {"Schriftfarbe für Datenfelder im Kopf", bgr(0x008000)},
    {"Rahmenfarbe im Kopf", bgr(0x8090b0)},
    {"Hintergrundfarbe im Tabellenkopf", bgr(0x7080a0)},
    {"Schriftfarbe im Tabellenkopf", bgr(0xffffff)},
    {"Hintergrundfarbe in der Tabelle", bgr(0xb0c0d8)},
    {"Schriftfarbe in der Tabelle", bgr(0x000000)},
    {"Rahmenfarbe in der Tabelle", bgr(0x8090b0)},
}};

// Each text starts with a semicolon because it is appended directly behind a rule's colour
// declarations.
const char *const kTexts[TXMLCss::TextCount] = {
    ";font-size:10pt;font-family:\"arial\"",
    ";border-width=\"0pt\"",
    ";font-family:\"helvetica\";width:200;font-size:12pt;padding-left=\"4pt\";padding-right=\"4pt\"",
    ";font-family:\"helvetica\";font-size:14pttext-align:\"right\";padding-left=\"4pt\";padding-right=\"4pt\"",
    ";border-width=\"0pt\"",
    ";font-size:9pt;font-weight:normal;border-width=\"7\";border-color:\"green\"",
    ";font-size:9pt;text-align:\"right\";padding-left=\"4pt\";padding-right=\"4pt\"",
    ";font-size:9pt;padding-left=\"4pt\";padding-right=\"4pt\"",
    ";font-size:9pt;padding-left=\"4pt\";padding-right=\"4pt\"",
    ";font-size:9pt;padding-left=\"4pt\";padding-right=\"4pt\"",
};

} // namespace

TXMLCss::TXMLCss()
{
    for (int i = 0; i < ColorCount; ++i)
        Colors[i] = kDefaults[size_t(i)].color;
    for (int i = 0; i < TextCount; ++i)
        Texts[i] = QString::fromUtf8(kTexts[i]);
}

const std::array<stdcolorstruct, TXMLCss::ColorCount> &TXMLCss::DefaultColors()
{
    return kDefaults;
}

QString TXMLCss::ColorName(int index)
{
    if (index < 0 || index >= ColorCount)
        return QString();
    return QString::fromUtf8(kDefaults[size_t(index)].name);
}

QString TXMLCss::ColorText(int index) const
{
    // The index is not checked, so it must lie in 0 to 10. Red and blue are swapped back, and
    // padding to six digits keeps leading zeros: 0x008000 gives "#008000".
    const unsigned c = unsigned(Colors[index]);
    const unsigned rgb = ((c & 0xff) << 16) | (c & 0xff00) | ((c >> 16) & 0xff);
    return QStringLiteral("\"#%1\"").arg(rgb, 6, 16, QLatin1Char('0'));
}
