/*
 * A line edit that keeps a double value and shows it as a number, amount, percentage, date or
 * time, or puts an input mask on its text. SetValue writes from value to text; ApplyEditText reads
 * a numeric text back when Enter is pressed or the focus leaves. m_shownText holds the text the
 * edit itself put up, so an untouched text is not read back and costs no digits. While a numeric
 * edit has the focus it shows the plain number instead of the formatted one. UpdateTypedViews
 * derives the integer, float, date and time views and has to run after a change of value or text.
 */
#include "common/kvEdit.h"

#include <QRegularExpression>

#include "common/Kvdates.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QRegularExpression>
#include <QWidget>

#include <cmath>
#include <limits>

namespace {
bool isDateFormat(TFormat f)
{
    return f == foDate || f == foFullDate;
}
bool isTimeFormat(TFormat f)
{
    return f == foTime || f == foMTime;
}
// How a date format writes its text, and so how its text is read back: month
// first for both; the short one with the locale's separator of its mask, the
// full one with the hyphens its mask holds as literals. The date view reads
// the text in this order, not in the locale's, so a shown date reads back as
// itself whatever the locale's own order is.
TFormatSettings dateTextSettings(TFormat f, const TFormatSettings &fs)
{
    TFormatSettings own = fs;
    if (f == foFullDate) {
        own.ShortDateFormat = QStringLiteral("mm/dd/yyyy");
        own.DateSeparator = QLatin1Char('-');
    } else {
        own.ShortDateFormat = QStringLiteral("mm/dd/yy");
    }
    return own;
}

// Depends on the order of TFormat: the numeric formats must stay together between foReal and
// foPctNS.
bool isNumericFormat(TFormat f)
{
    return f >= foReal && f <= foPctNS;
}

// Characters that Qt's input mask gives a meaning get a backslash: "9" becomes "\9", while "-"
// stays as it is.
QString qtLiteral(QChar c)
{
    static const QString special = QStringLiteral("AaNnXx90Dd#HhBb><!\\[]{};");
    return special.contains(c) ? QStringLiteral("\\") + c : QString(c);
}
} // namespace

// Translates a mask of up to three fields (mask, save flag, blank character) into Qt's notation.
// With "-" as date separator, "!99/99/99;1; " becomes "00-00-00; ". The save flag has no effect on
// the result.
QString EditMaskToInputMask(const QString &editMask, const TFormatSettings &fs)
{
    // Split off the save-literals and blank-character fields at the last
    // two unescaped semicolons.
    QString mask;
    QStringList fields;
    QString current;
    for (int i = 0; i < editMask.size(); ++i) {
        const QChar c = editMask.at(i);
        // An escaped pair is copied whole, backslash included, so an escaped semicolon does not
        // split the fields; the second loop resolves the escape.
        if (c == QLatin1Char('\\') && i + 1 < editMask.size()) {
            current += c;
            current += editMask.at(++i);
        } else if (c == QLatin1Char(';')) {
            fields << current;
            current.clear();
        } else {
            current += c;
        }
    }
    fields << current;
    // A semicolon belongs to the mask unless it starts one of the last two fields.
    while (fields.size() > 3) {
        // "a;b;1;_" splits into four parts and is joined back to "a;b", "1" and "_".
        fields[0] += QLatin1Char(';') + fields[1];
        fields.removeAt(1);
    }
    mask = fields.value(0);
    QString blank = fields.size() > 2 ? fields.at(2) : QString();

    QString out;
    for (int i = 0; i < mask.size(); ++i) {
        const QChar c = mask.at(i);
        switch (c.unicode()) {
        case '!':
            if (i == 0)
                continue; // trim leading blanks: no Qt counterpart needed
            out += qtLiteral(c);
            break;
        case '\\':
            if (i + 1 < mask.size())
                out += qtLiteral(mask.at(++i));
            break;
        // The two notations use 0 and 9 the opposite way round: 0 is a required digit in the edit
        // mask and an optional one in Qt, and 9 the reverse.
        case '0': out += QLatin1Char('9'); break;
        case '9': out += QLatin1Char('0'); break;
        case '#': out += QLatin1Char('#'); break;
        case 'L': out += QLatin1Char('A'); break;
        case 'l': out += QLatin1Char('a'); break;
        case 'A': out += QLatin1Char('N'); break;
        case 'a': out += QLatin1Char('n'); break;
        case 'C': out += QLatin1Char('X'); break;
        case 'c': out += QLatin1Char('x'); break;
        case '>': out += QLatin1Char('>'); break;
        case '<':
            // "<>" ends case conversion, which Qt writes as "!". The pair must be recognised
            // before a lone "<", which means lower case.
            if (i + 1 < mask.size() && mask.at(i + 1) == QLatin1Char('>')) {
                out += QLatin1Char('!');
                ++i;
            } else {
                out += QLatin1Char('<');
            }
            break;
        case '/': out += qtLiteral(fs.DateSeparator); break;
        case ':': out += qtLiteral(fs.TimeSeparator); break;
        case '_': out += QLatin1Char(' '); break;
        default: out += qtLiteral(c); break;
        }
    }
    // Returned without a blank character, because an empty string is what makes setInputMask
    // remove the mask.
    if (out.isEmpty())
        return QString();
    if (!blank.isEmpty())
        out += QLatin1Char(';') + blank.left(1);
    return out;
}

// Formats without a mask give an empty string, which clears the mask of the format before. The
// leading 9 makes the first digit optional: with ":" as time separator, foTime ends up as "09:99;
// " in Qt's notation.
QString FormatEditMask(TFormat format)
{
    switch (format) {
    case foDate: return QStringLiteral("!99/99/99;1; ");
    case foFullDate: return QStringLiteral("!90-00-0000;1; ");
    case foTime: return QStringLiteral("!90:00;1; ");
    case foMTime: return QStringLiteral("!90:00;1;0");
    case foPhone: return QStringLiteral("!\\(999\\)999\\-9999;1; ");
    case foSocial: return QStringLiteral("!999\\-99\\-9999;1; ");
    case foZipCode: return QStringLiteral("!99999\\-9999;1; ");
    case foPhoneExt: return QStringLiteral("!\\(999\\)999\\-9999 \\x9999;1; ");
    default: return QString();
    }
}

// Rounds halves away from zero: 1.125 with 2 decimals is scaled to 112.5, gives 112 + 1 and
// returns 1.13; -2.5 with 0 decimals gives -3. When the scaled number does not fit into 32 bits
// (beyond about 21.4 million with 2 decimals) or is not finite, it returns false and leaves result
// untouched.
bool RoundToDecimals(int decimals, double value, double &result)
{
    const double scale = std::pow(10.0, decimals);
    const double y = value * scale;
    const double rounded = std::trunc(y) + std::trunc((y - std::trunc(y)) * 2);
    if (!std::isfinite(rounded) || rounded > std::numeric_limits<qint32>::max()
        || rounded < std::numeric_limits<qint32>::min())
        return false;
    result = rounded / scale;
    return true;
}

TkvSuperEdit::TkvSuperEdit(QWidget *parent) : QLineEdit(parent)
{
    setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
}

void TkvSuperEdit::setTextQuiet(const QString &text)
{
    // Signals are held back only while m_quiet is set, which the focus handlers do. The earlier
    // state is restored, not simply switched off, so a block set by the caller survives.
    const bool blocked = m_quiet ? blockSignals(true) : signalsBlocked();
    setText(text);
    blockSignals(blocked);
    UpdateTypedViews(); // a window-text change recomputes the views
}

void TkvSuperEdit::SetAlignment(Qt::Alignment alignment)
{
    m_alignment = alignment;
    setAlignment(alignment | Qt::AlignVCenter);
}

void TkvSuperEdit::SetAutoAlign(bool v)
{
    m_autoAlign = v;
    // Applying the mask again is what sets the alignment.
    setEditFormatMask();
    update();
}

void TkvSuperEdit::emptyZero()
{
    // Runs after UpdateDisplayText, which writes a zero as digits. m_shownText is cleared too,
    // because ApplyEditText takes an empty text with an empty m_shownText and a zero value as
    // nothing to read.
    if (m_numeric && !m_showZero && m_value == 0) {
        setTextQuiet(QString());
        m_shownText.clear();
    }
}

void TkvSuperEdit::SetFormat(TFormat format)
{
    m_format = format;
    m_numeric = isNumericFormat(format);
    // A zero date or time counts as none, so it is shown as an empty text.
    if ((m_numeric && !m_showZero && m_value == 0) || ((isDateFormat(format) || isTimeFormat(format)) && m_value == 0))
        setTextQuiet(QString());
    setEditFormatMask();
    // Setting the mask has already rewritten a numeric text from m_value, so this finds it
    // unchanged and keeps the value.
    ApplyEditText();
}

void TkvSuperEdit::SetValue(double x)
{
    if (x == m_value)
        return;
    m_value = x;
    // A limit of 0 means no limit. The maximum is applied last and so wins over a larger minimum:
    // with 10 as minimum and 5 as maximum, 3 becomes 10 and then 5.
    if (m_minValue != 0 && x < m_minValue)
        m_value = m_minValue;
    if (m_maxValue != 0 && m_value > m_maxValue)
        m_value = m_maxValue;
    UpdateDisplayText();
    emptyZero();
    if (isDateFormat(m_format) || isTimeFormat(m_format)) {
        if (m_value == 0)
            setTextQuiet(QString());
        else
            setDateTimeText();
    }
    UpdateTypedViews();
    // Called last, when the text and the typed views already match the new value.
    ValueChanged();
}

void TkvSuperEdit::SetMinValue(double v)
{
    m_minValue = v;
    SetValue(m_value);
}

void TkvSuperEdit::SetMaxValue(double v)
{
    m_maxValue = v;
    SetValue(m_value);
}

// Like the setters for decimals, digits and zero display, this changes only the shown text;
// m_value keeps its full precision.
void TkvSuperEdit::SetRoundValue(bool v)
{
    m_roundValue = v;
    UpdateDisplayText();
    emptyZero();
}
void TkvSuperEdit::SetDecimals(int v)
{
    m_decimals = v;
    UpdateDisplayText();
    emptyZero();
}
void TkvSuperEdit::SetDigits(int v)
{
    m_digits = v;
    UpdateDisplayText();
    emptyZero();
}
void TkvSuperEdit::SetShowZero(bool v)
{
    m_showZero = v;
    UpdateDisplayText();
    emptyZero();
}
void TkvSuperEdit::SetShowGray(bool v)
{
    m_showGray = v;
    update();
}

void TkvSuperEdit::SetCustomMask(const QString &mask)
{
    m_customMask = mask;
    setEditFormatMask();
}

void TkvSuperEdit::Loaded()
{
    if (QWidget *form = window()) {
        bool ok = false;
        // An integer "Tag" above 32767 on the window turns on the background fill that the focus
        // handlers apply and remove.
        const int tag = form->property("Tag").toInt(&ok);
        if (ok && tag > 32767)
            m_locator = loFill;
    }
    setEditFormatMask();
    UpdateTypedViews();
    UpdateDisplayText();
    ApplyEditText();
}

void TkvSuperEdit::setEditFormatMask()
{
    const QString mask = m_format == foCustom ? m_customMask : FormatEditMask(m_format);
    // The separators are taken from FormatSettings at this moment, so a later change of them shows
    // up only when the mask is set again.
    setInputMask(EditMaskToInputMask(mask, FormatSettings));
    if (m_numeric)
        UpdateDisplayText();
    // A custom mask keeps the alignment it has.
    if (m_autoAlign && m_format != foCustom)
        SetAlignment(m_numeric ? Qt::AlignRight : Qt::AlignLeft);
}

QString TkvSuperEdit::formatNumber(double v) const
{
    const int decimals = m_format == foInteger ? 0 : qMax(0, m_decimals);
    const int digits = qBound(1, m_digits, 18);
    QString text;
    // With 3 digits, 1234.5 is shown as "1.23E+03".
    if (v != 0 && std::fabs(v) >= std::pow(10.0, digits)) {
        // More integer digits than the precision: scientific notation.
        text = QString::number(v, 'E', digits - 1);
    } else {
        // Rounded to the significant digits first and to the decimals after: 123.456 with 4 digits
        // and 2 decimals becomes 123.5 and then "123.50".
        const double rounded = QString::number(v, 'g', digits).toDouble();
        text = QString::number(rounded, 'f', decimals);
        if (m_format == foDollar) {
            // Group the integer digits for the currency view.
            const int minus = text.startsWith(QLatin1Char('-')) ? 1 : 0;
            int point = text.indexOf(QLatin1Char('.'));
            if (point < 0)
                point = text.size();
            // Working leftwards from the point keeps the remaining positions valid, and stopping
            // at minus keeps a separator from following the sign: "-123456.00" gets just one,
            // before "456".
            for (int i = point - 3; i > minus; i -= 3)
                text.insert(i, QLatin1Char('\x01'));
        }
    }
    // The placeholder keeps the two replacements apart. With "," as decimal and "." as group
    // separator, 1234567.5 becomes "1.234.567,50"; a "." inserted directly would have been turned
    // into "," here.
    text.replace(QLatin1Char('.'), FormatSettings.DecimalSeparator);
    text.replace(QLatin1Char('\x01'), FormatSettings.ThousandSeparator);
    if (m_format == foDollar)
        text += QLatin1Char(' ') + CurrencyString;
    else if (m_format == foPercent)
        text += QLatin1Char('%');
    return text;
}

// The value as the user edits it: every digit, no grouping, no exponent.
QString TkvSuperEdit::plainNumber(double v) const
{
    QString text = QString::number(v, 'f', 15);
    if (text.contains(QLatin1Char('.'))) {
        // The point ends the loop, so zeros of the integer part survive: 10 is written with 15
        // decimals, cut to "10." and then to "10".
        while (text.endsWith(QLatin1Char('0')))
            text.chop(1);
        if (text.endsWith(QLatin1Char('.')))
            text.chop(1);
    }
    text.replace(QLatin1Char('.'), FormatSettings.DecimalSeparator);
    return text;
}

void TkvSuperEdit::UpdateDisplayText()
{
    if (!m_numeric)
        return;
    // Percentages are stored as fractions: 0.25 is shown as 25.
    double v = (m_format == foPercent || m_format == foPctNS) ? m_value * 100 : m_value;
    if (m_roundValue) {
        double r = v;
        // When the number is too large to round this way, it is shown unrounded.
        if (RoundToDecimals(m_decimals, v, r))
            v = r;
    }
    QString text = formatNumber(v);
    // This format drops the minus, so a negative value is told by the text colour and by the plain
    // number shown while editing.
    if (m_format == foPctNS && text.startsWith(QLatin1Char('-')))
        text.remove(0, 1);
    setTextQuiet(text);
    m_shownText = text;
    QPalette pal = palette();
    // Setting the colour each time also removes the red that ApplyEditText gives to a text it
    // cannot read.
    pal.setColor(QPalette::Text, m_value >= 0 ? QColor(Qt::black) : ColorToQColor(0x000080));
    setPalette(pal);
}

namespace {
// A typed number in the edit's locale. Group separators count only in the
// integer part between groups of three digits ("1.234,5"); anything else
// ("2.5" in German) is no number rather than a number read differently.
bool readNumberText(const QString &text, double &number, const TFormatSettings &fs)
{
    if (TryStrToFloat(text, number, fs))
        return true;
    const QChar group = fs.ThousandSeparator;
    if (group == fs.DecimalSeparator || !text.contains(group))
        return false;
    // With "." as group and "," as decimal separator, "12.345,6" splits into "12.345" and ",6" and
    // is read as "12345,6". "12.34" fails the pattern, and so does a group separator after the
    // decimal one.
    const qsizetype decimal = text.indexOf(fs.DecimalSeparator);
    QString integer = decimal < 0 ? text : text.left(decimal);
    const QString fraction = decimal < 0 ? QString() : text.mid(decimal);
    const QRegularExpression grouped(
        QStringLiteral("^-?[0-9]{1,3}(%1[0-9]{3})+$").arg(QRegularExpression::escape(QString(group))));
    if (fraction.contains(group) || !grouped.match(integer).hasMatch())
        return false;
    integer.remove(group);
    return TryStrToFloat(integer + fraction, number, fs);
}
}

void TkvSuperEdit::stripNumberText()
{
    if (text().isEmpty())
        UpdateDisplayText();
    QString t = text();
    QString stripped;
    // Currency and percent signs are dropped here: "12,5%" becomes "12,5".
    for (QChar c : t)
        if (c.isDigit() || c == QLatin1Char(',') || c == QLatin1Char('-') || c == QLatin1Char('.'))
            stripped += c;
    if (stripped != t)
        setTextQuiet(stripped);
}

void TkvSuperEdit::setDateTimeText()
{
    if (isDateFormat(m_format)) {
        // UpdateTypedViews reads the text with these same settings; the two must stay in step or
        // day and month could be swapped.
        const TFormatSettings own = dateTextSettings(m_format, FormatSettings);
        setTextQuiet(FormatDateTime(own.ShortDateFormat, m_value, own));
    } else {
        setTextQuiet(FormatDateTime(QStringLiteral("hh:nn"), m_value, FormatSettings));
    }
}

void TkvSuperEdit::ApplyEditText()
{
    m_invalidText = false;
    if (m_numeric) {
        const QString typed = text().isEmpty() ? QStringLiteral("0") : text();
        // The text as this edit put it up: the value stays exactly as it was
        // (a grouped, rounded or exponent text would not read back the same).
        const bool unchanged = !m_shownText.isEmpty() && typed == m_shownText;
        // A value of 2.3456 shown as "2.35" stays 2.3456 while that text is untouched, whereas a
        // typed "2.4" is read. An edit the user cleared counts as "0" and sets the value to zero.
        if (!unchanged && !(text().isEmpty() && m_value == 0 && m_shownText.isEmpty())) {
            QString t;
            for (QChar c : typed)
                if (c.isDigit() || c == QLatin1Char(',') || c == QLatin1Char('-') || c == QLatin1Char('.'))
                    t += c;
            double number = 0;
            if (!readNumberText(t, number, FormatSettings)) {
                // Not a number: the text stays for the user to correct,
                // marked, and the value stays what it was.
                m_invalidText = true;
                QPalette pal = palette();
                pal.setColor(QPalette::Text, ColorToQColor(clRed));
                setPalette(pal);
                UpdateTypedViews();
                return;
            }
            // The reverse of the display step: a typed 25 is stored as 0.25.
            if (m_format == foPercent || m_format == foPctNS)
                number /= 100;
            m_value = number;
        } else if (text().isEmpty() && m_shownText.isEmpty()) {
            // An emptied edit of a zero value, or an edit the user cleared.
            if (m_value != 0 && !m_focused)
                m_value = 0;
        }
    }
    // For dates and times m_value is not changed here; only the date and time views follow the
    // text.
    UpdateDisplayText();
    UpdateTypedViews();
    emptyZero();
}

void TkvSuperEdit::UpdateTypedViews()
{
    // Everything is cleared first, so a view whose type cannot hold the value reads 0 instead of a
    // cut-off number: 200 gives 0 in m_shortInt but 200 in m_smallInt and m_integer.
    m_shortInt = 0;
    m_smallInt = 0;
    m_integer = 0;
    m_real = 0;
    m_single = 0;
    m_double = 0;
    m_date = 0;
    m_time = 0;
    const bool dated = isDateFormat(m_format) || isTimeFormat(m_format);
    if (!m_numeric && !dated)
        return;
    const double v = m_value;
    const double even = std::nearbyint(v); // a half goes to the even neighbour
    if (v > -128 && v < 127)
        m_shortInt = qint8(even);
    if (v > -32768 && v < 32767)
        m_smallInt = qint16(even);
    if (v > -2147483647.0 && v < 2147483647.0)
        m_integer = qint32(even);
    if (std::fabs(v) < 1.7e38)
        m_real = v;
    if (std::fabs(v) < 3.4e38)
        m_single = float(v);
    if (std::fabs(v) < 1.7e308)
        m_double = v;
    // Date and time come from the text, not from m_value, so the text must be set before this
    // runs.
    m_date = TextToDate(text(), 0, isDateFormat(m_format) ? dateTextSettings(m_format, FormatSettings) : FormatSettings);
    // Years up to m_epoch move forward by 2000: with an epoch of 30, year 29 becomes 2029 and year
    // 31 stays. The fraction of the day is carried over, and a date that cannot be encoded stays
    // as it was.
    if (m_epoch > 0 && m_date != 0) {
        int y = 0, m = 0, d = 0;
        DecodeDate(m_date, y, m, d);
        TDateTime moved = 0;
        if (y <= m_epoch && TryEncodeDate(y + 2000, m, d, moved))
            m_date = moved + (m_date - std::floor(m_date));
    }
    m_time = TextToTime(text(), 0, FormatSettings);
}

void TkvSuperEdit::focusInEvent(QFocusEvent *event)
{
    m_focused = true;
    // Swapping the formatted text for the plain one is no change by the user, so textChanged is
    // held back meanwhile.
    m_quiet = true;
    if (m_locator == loFill)
        applyBackground(m_locColor);
    if (m_numeric && !m_invalidText) {
        // The plain value to edit; leaving it as it stands keeps the value.
        const QString plain =
            (m_value == 0 && !m_showZero)
                ? QString()
                : plainNumber((m_format == foPercent || m_format == foPctNS) ? m_value * 100 : m_value);
        setTextQuiet(plain);
        m_shownText = plain;
    }
    m_quiet = false;
    QLineEdit::focusInEvent(event);
    update();
    // Comes after the base handler, which may set a cursor position or selection of its own.
    selectAll();
}

void TkvSuperEdit::focusOutEvent(QFocusEvent *event)
{
    m_focused = false;
    m_quiet = true;
    if (m_locator == loFill)
        applyBackground(clWindow);
    // Runs before the base handler, which emits editingFinished, so receivers find a numeric value
    // already updated.
    ApplyEditText();
    m_quiet = false;
    QLineEdit::focusOutEvent(event);
}

void TkvSuperEdit::keyPressEvent(QKeyEvent *event)
{
    // Enter applies the text and moves on to the next widget. The key does not reach QLineEdit, so
    // returnPressed is not emitted.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        ApplyEditText();
        focusNextChild();
        event->accept();
        return;
    }
    if (m_numeric && !event->text().isEmpty() && event->key() != Qt::Key_Backspace
        && !(event->modifiers() & Qt::ControlModifier)) {
        const QChar c = event->text().at(0);
        const bool allowed =
            c.isDigit() || c == QLatin1Char(',') || c == QLatin1Char('-') || c == QLatin1Char('.') || c == QChar(8);
        // Other printable characters are swallowed, while control keys and Ctrl shortcuts go
        // through. Pasted text does not pass this filter; ApplyEditText strips it later.
        if (!allowed && c.isPrint()) {
            event->accept();
            return;
        }
    }
    QLineEdit::keyPressEvent(event);
}

void TkvSuperEdit::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::EnabledChange || event->type() == QEvent::ReadOnlyChange)
        update();
    QLineEdit::changeEvent(event);
}

void TkvSuperEdit::applyBackground(TColor color)
{
    m_paintedColor = color;
    QPalette pal = palette();
    pal.setColor(QPalette::Base, ColorToQColor(color));
    setPalette(pal);
}

void TkvSuperEdit::paintEvent(QPaintEvent *event)
{
    TColor wanted = m_paintedColor;
    // Grey wins for a disabled or read-only edit without focus. Otherwise the focus colour stays
    // until focusOutEvent removes it, and anything else returns to the window colour.
    if ((!isEnabled() || isReadOnly()) && m_showGray && !m_focused)
        wanted = clBtnFace;
    else if (m_paintedColor != m_locColor)
        wanted = clWindow;
    // Setting the palette requests another paint, so it is done only when the colour really
    // changes; otherwise each paint would cause the next.
    if (wanted != m_paintedColor)
        applyBackground(wanted);
    QLineEdit::paintEvent(event);
}
