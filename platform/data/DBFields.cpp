/*
 * Implements the typed columns of a dataset: a field reads and writes one column of the dataset's
 * current record and converts it to and from text, numbers, booleans, dates and bytes. Reads start
 * at GetData, or go straight to the store when DirectRow allows it, and the typed getters convert
 * the result. Writes run from the SetAs methods through SetAsVariant and the virtual ConvertValue,
 * which may throw, to SetData and so to the dataset. Number and date texts follow Settings, which
 * come from the dataset if there is one. CreateFieldOfType picks the class for a column type.
 */
#include "platform/data/DB.h"

#include <QFile>
#include <algorithm>
#include <cmath>
#include <limits>

namespace {

bool isNullVariant(const QVariant &v)
{
    return !v.isValid() || v.isNull();
}

// Built once on the first call and kept until the program ends, so TField::Settings can return a
// reference even for a field without a dataset.
const TFormatSettings &defaultSettings()
{
    static const TFormatSettings fs;
    return fs;
}

// Number patterns of display formats: "0" a digit, "#" an optional digit,
// "," thousands, "." the decimal point, other characters literal; a ";"
// separates the pattern for negative numbers.
QString formatNumber(const QString &pattern, double value, const TFormatSettings &fs)
{
    QString pat = pattern;
    const int semi = int(pat.indexOf(QLatin1Char(';')));
    bool negPattern = false;
    // The part after the ";" serves negative values and carries its own sign marks, so no minus is
    // added later: "0.00;(0.00)" shows -5 as "(5.00)". If nothing follows the ";", negative values
    // use the first part as well.
    if (semi >= 0) {
        if (value < 0 && semi + 1 < pat.size()) {
            pat = pat.mid(semi + 1);
            negPattern = true;
        } else {
            pat = pat.left(semi);
        }
    }
    int point = -1, minInt = 0, minFrac = 0, maxFrac = 0;
    bool thousands = false;
    QString prefix, suffix;
    bool inDigits = false, afterDigits = false;
    for (int i = 0; i < pat.size(); ++i) {
        const QChar c = pat[i];
        const bool digitChar = c == QLatin1Char('0') || c == QLatin1Char('#');
        // Once a literal has followed the digits, further "0", "#" and "," are plain suffix text
        // and no longer change the digit counts.
        if (digitChar || c == QLatin1Char(',') || (c == QLatin1Char('.') && !afterDigits)) {
            if (afterDigits) {
                suffix += c;
                continue;
            }
            inDigits = true;
            if (c == QLatin1Char('.'))
                point = i;
            else if (c == QLatin1Char(','))
                thousands = true;
            else if (point < 0) {
                if (c == QLatin1Char('0'))
                    ++minInt;
            } else {
                ++maxFrac;
                // Takes the whole count so far, so an optional digit in front of a required one
                // becomes required too: "0.#0" gives minFrac 2, while "0.0#" gives minFrac 1 and
                // maxFrac 2.
                if (c == QLatin1Char('0'))
                    minFrac = maxFrac;
            }
        } else if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            // Quoted text is copied without being read as pattern characters, so a "0" or "#"
            // inside it stays literal. A missing closing quote makes the rest of the pattern
            // literal.
            const int end = int(pat.indexOf(c, i + 1));
            const QString lit = pat.mid(i + 1, (end < 0 ? pat.size() : end) - i - 1);
            (inDigits ? suffix : prefix) += lit;
            if (inDigits)
                afterDigits = true;
            i = end < 0 ? int(pat.size()) : end;
        } else {
            if (inDigits)
                afterDigits = true;
            (afterDigits ? suffix : prefix) += c;
        }
    }
    const double absValue = std::fabs(value);
    // Rounds to the largest number of decimals allowed. QString::number writes "." whatever the
    // locale, so the search below is reliable, and the separator from the settings is put in at
    // the end.
    QString digits = QString::number(absValue, 'f', maxFrac);
    QString intPart = digits, fracPart;
    const int dot = int(digits.indexOf(QLatin1Char('.')));
    if (dot >= 0) {
        intPart = digits.left(dot);
        fracPart = digits.mid(dot + 1);
    }
    // Removes the zeros that stand for optional digits: 1.5 under "0.0#" is first "1.50", and as
    // minFrac is 1 it ends as "1.5".
    while (fracPart.size() > minFrac && fracPart.endsWith(QLatin1Char('0')))
        fracPart.chop(1);
    // A pattern without a "0" before the point shows no leading zero, so 0.5 under "#.##" becomes
    // ".5".
    if (intPart == QLatin1String("0") && minInt == 0)
        intPart.clear();
    // Pads up to the required integer digits: 7 under "000" becomes "007".
    while (intPart.size() < minInt)
        intPart.prepend(QLatin1Char('0'));
    // Grouping comes after the padding, so padded zeros are grouped as well.
    if (thousands && intPart.size() > 3) {
        QString grouped;
        int count = 0;
        // Counts from the right and sets a separator after every third digit. The test for i > 0
        // keeps one from landing in front, so "123456" becomes "123,456" and not ",123,456".
        for (int i = int(intPart.size()) - 1; i >= 0; --i) {
            grouped.prepend(intPart[i]);
            if (++count % 3 == 0 && i > 0)
                grouped.prepend(fs.ThousandSeparator);
        }
        intPart = grouped;
    }
    QString out = intPart;
    if (!fracPart.isEmpty())
        out += fs.DecimalSeparator + fracPart;
    // With optional digits alone, zero would leave no text at all; it is shown as "0" instead.
    if (out.isEmpty())
        out = QStringLiteral("0");
    const bool negative = value < 0 && !negPattern && (intPart.toDouble() != 0 || !fracPart.isEmpty());
    return (negative ? QStringLiteral("-") : QString()) + prefix + out + suffix;
}

// Reads hours with optional minutes and seconds and returns them as a fraction of a day: "9:30" is
// 34200 seconds, and divided by 86400 that is about 0.3958. Empty text, a part that is no number,
// more than three parts or a value out of range give false and leave out unchanged.
bool parseTime(const QString &text, const TFormatSettings &fs, TDateTime &out)
{
    const QStringList parts = text.trimmed().split(fs.TimeSeparator);
    if (parts.isEmpty() || parts.size() > 3)
        return false;
    // Parts left out stay 0, so "9" means nine o'clock exactly.
    int v[3] = {0, 0, 0};
    for (int i = 0; i < parts.size(); ++i) {
        bool ok = false;
        v[i] = parts[i].trimmed().toInt(&ok);
        if (!ok)
            return false;
    }
    if (v[0] < 0 || v[0] > 23 || v[1] < 0 || v[1] > 59 || v[2] < 0 || v[2] > 59)
        return false;
    out = (v[0] * 3600.0 + v[1] * 60.0 + v[2]) / 86400.0;
    return true;
}

} // namespace

// =====================================================================================
// TField
// =====================================================================================
TField::TField(QObject *owner) : QObject(owner) {}

// The dataset's field list holds plain pointers, so the field has to leave it before its memory
// goes.
TField::~TField()
{
    if (m_dataSet)
        m_dataSet->RemoveField(this);
}

// Moves the field from one dataset to another, or detaches it when dataSet is null. CheckInactive
// runs on each dataset before its field list changes, because the list must stay fixed while a
// dataset is open.
void TField::SetDataSet(TDataSet *dataSet)
{
    if (dataSet == m_dataSet)
        return;
    if (m_dataSet) {
        m_dataSet->CheckInactive();
        m_dataSet->RemoveField(this);
    }
    if (dataSet) {
        dataSet->CheckInactive();
        dataSet->AddField(this);
    }
    m_dataSet = dataSet;
}

int TField::Index() const
{
    return m_dataSet ? m_dataSet->Fields()->IndexOf(this) : -1;
}

// Moves the field to a new place in the dataset's field order. Without a dataset there is no
// order, and the call does nothing.
void TField::SetIndex(int index)
{
    if (!m_dataSet)
        return;
    m_dataSet->CheckInactive();
    auto &list = m_dataSet->Fields()->m_list;
    const auto it = std::find(list.begin(), list.end(), this);
    if (it == list.end())
        return;
    list.erase(it);
    // The limit is taken after the removal, so the last valid place is the size of the shortened
    // list. With three fields, index 9 becomes 2, which puts the field last, and a negative index
    // puts it first.
    index = std::clamp(index, 0, int(list.size()));
    list.insert(list.begin() + index, this);
}

// A negative m_displayWidth means no width was set, so an explicit 0 is kept. Otherwise a text
// column with a size uses that size, and other columns use 10.
int TField::DisplayWidth() const
{
    if (m_displayWidth >= 0)
        return m_displayWidth;
    if (IsStringFieldType(m_dataType) && m_size > 0)
        return m_size;
    return 10;
}

const TFormatSettings &TField::Settings() const
{
    return m_dataSet ? m_dataSet->FormatSettings() : defaultSettings();
}

// Gives an empty variant when there is no open dataset, so the getters built on it see a null
// value there and need no check of their own.
QVariant TField::GetData() const
{
    if (!m_dataSet || !m_dataSet->Active())
        return QVariant();
    return m_dataSet->FieldValueAt(this, m_dataSet->currentStoreRow());
}

// Reads a number without building a QVariant when DirectRow supplies a store row, and goes through
// GetData otherwise. Null and a negative row both give 0, so callers that must tell null from zero
// ask IsNull first.
double TField::StoredDouble() const
{
    int row = -1;
    if (DirectRow(row)) {
        if (row < 0 || Store().isNull(m_column, row))
            return 0;
        return Store().doubleAt(m_column, row);
    }
    const QVariant v = GetData();
    return isNullVariant(v) ? 0.0 : v.toDouble();
}

// The last step of every write in this class. The value is passed on as it is, so it must already
// have gone through ConvertValue; an empty variant stores null.
void TField::SetData(const QVariant &v)
{
    if (!m_dataSet)
        throw EDatabaseError(QStringLiteral("Field '%1' has no dataset").arg(m_fieldName));
    m_dataSet->SetFieldValue(this, v);
}

bool TField::GetIsNull() const
{
    return isNullVariant(GetData());
}
QVariant TField::GetAsVariant() const
{
    return GetData();
}
QString TField::GetAsString() const
{
    return GetData().toString();
}
int TField::GetAsInteger() const
{
    return int(GetAsLargeInt());
}
qint64 TField::GetAsLargeInt() const
{
    const QVariant v = GetData();
    bool ok = false;
    const qint64 r = v.toLongLong(&ok);
    // A null value also fails to convert but is meant to read as 0, so the error is raised just
    // for a value that is present and not numeric.
    if (!ok && !isNullVariant(v))
        ConversionError(QStringLiteral("Integer"));
    return r;
}
double TField::GetAsFloat() const
{
    const QVariant v = GetData();
    bool ok = false;
    const double r = v.toDouble(&ok);
    // As for integers, null reads as 0 and a present value that is no number raises the error.
    if (!ok && !isNullVariant(v))
        ConversionError(QStringLiteral("Float"));
    return r;
}
// A date is a double that counts days, with the time of day as the fraction, so no conversion is
// needed.
TDateTime TField::GetAsDateTime() const
{
    return GetAsFloat();
}
bool TField::GetAsBoolean() const
{
    return GetData().toBool();
}
// Byte arrays are returned as they are; other values are turned into text and encoded as UTF-8.
QByteArray TField::GetAsBytes() const
{
    const QVariant v = GetData();
    if (v.typeId() == QMetaType::QByteArray)
        return v.toByteArray();
    return v.toString().toUtf8();
}
// The flag tells display text from edit text. It makes no difference here; the number and date
// classes override this method to use it.
QString TField::GetText(bool) const
{
    return GetAsString();
}

// Hook that turns an assigned value into the form to be stored. SetAsVariant calls it with
// non-null values; an override rejects a bad value by throwing, which happens before SetData and
// so leaves the record untouched.
QVariant TField::ConvertValue(const QVariant &v) const
{
    return v;
}

void TField::ConversionError(const QString &typeName) const
{
    throw EDatabaseError(QStringLiteral("Cannot access field '%1' as type %2").arg(m_fieldName, typeName));
}

// Text for showing the value. A handler in OnGetText replaces the default text completely: it
// starts with an empty string, and what it leaves there is returned, even if that is still empty.
QString TField::DisplayText() const
{
    if (OnGetText) {
        QString text;
        // The handler takes a non-const field, hence the cast in this const method.
        OnGetText(const_cast<TField *>(this), text, true);
        return text;
    }
    return GetText(true);
}

// Text for editing the value; it differs from DisplayText in the false flag, which handlers and
// GetText can use to leave out decoration.
QString TField::Text() const
{
    if (OnGetText) {
        QString text;
        OnGetText(const_cast<TField *>(this), text, false);
        return text;
    }
    return GetText(false);
}

// A handler in OnSetText takes over the whole assignment. If it stores nothing, the field keeps
// its value.
void TField::SetText(const QString &text)
{
    if (OnSetText)
        OnSetText(this, text);
    else
        SetAsString(text);
}

// The typed setters meet here, so conversion and range checks sit in one place. Null skips
// ConvertValue and is passed on as an empty variant.
void TField::SetAsVariant(const QVariant &v)
{
    SetData(isNullVariant(v) ? QVariant() : ConvertValue(v));
}
// Empty text means null for a number, date or boolean, which have no empty value, while a text
// type gets the empty text itself.
void TField::SetAsString(const QString &v)
{
    SetAsVariant(v.isEmpty() && !IsStringFieldType(m_dataType) ? QVariant() : QVariant(v));
}
void TField::SetAsInteger(int v)
{
    SetAsVariant(v);
}
void TField::SetAsLargeInt(qint64 v)
{
    SetAsVariant(qlonglong(v));
}
void TField::SetAsFloat(double v)
{
    SetAsVariant(v);
}
void TField::SetAsDateTime(TDateTime v)
{
    SetAsVariant(v);
}
void TField::SetAsBoolean(bool v)
{
    SetAsVariant(v);
}
void TField::SetAsBytes(const QByteArray &v)
{
    SetAsVariant(v);
}
void TField::Clear()
{
    SetData(QVariant());
}

// The value the record had before changes. A calculated or otherwise non-data field has no stored
// column to ask, so it gives an empty variant, as does a closed dataset.
QVariant TField::OldValue() const
{
    if (!m_dataSet || !m_dataSet->Active() || !IsDataField())
        return QVariant();
    // During an edit the row comes from m_editRow, and a new record has no earlier value to
    // return. When m_readRow is set, another row is being read, and the code below uses the
    // current store row instead.
    if (m_dataSet->IsEditing() && m_dataSet->m_readRow < 0) {
        if (m_dataSet->State() == dsInsert)
            return QVariant();
        // The store still holds the values from before the edit.
        return m_dataSet->OriginalValue(m_column, m_dataSet->m_editRow);
    }
    const int row = m_dataSet->currentStoreRow();
    return m_dataSet->OriginalValue(m_column, row);
}

// Reads the store directly and so bypasses values typed in an edit that is not yet posted;
// NewValue returns those. A record being inserted has no stored value yet.
QVariant TField::CurValue() const
{
    if (!m_dataSet || !m_dataSet->Active() || !IsDataField())
        return QVariant();
    const int row = m_dataSet->currentStoreRow();
    if (m_dataSet->State() == dsInsert && m_dataSet->m_readRow < 0)
        return QVariant();
    return row < 0 ? QVariant() : m_dataSet->store().variantAt(m_column, row);
}

QVariant TField::NewValue() const
{
    return AsVariant();
}

// Size in bytes of the value in a fixed-size buffer. Types without a case here, such as ftGuid and
// the blobs, give 0.
int TField::GetDataSize() const
{
    switch (m_dataType) {
    case ftSmallint:
    case ftWord:
    case ftBoolean: return 2;
    case ftInteger:
    case ftAutoInc:
    case ftDate:
    case ftTime: return 4;
    case ftLargeint:
    case ftFloat:
    case ftCurrency:
    case ftDateTime: return 8;
    case ftBCD: return 34;
    // Text has room for a terminating zero: size 20 takes 21 bytes.
    case ftString:
    case ftFixedChar: return m_size + 1;
    // Wide characters take two bytes each, terminator included, so size 20 takes 42 bytes.
    case ftWideString:
    case ftFixedWideChar: return (m_size + 1) * 2;
    default: return 0;
    }
}

// Both sides have to agree: a read-only field refuses even if its dataset can be modified, and
// without a dataset there is nothing to modify.
bool TField::CanModify() const
{
    if (m_readOnly || !m_dataSet)
        return false;
    return m_dataSet->CanModify();
}

// Sends the field's own address as the event's number, so receivers have to cast it back to a
// TField pointer.
void TField::FocusControl()
{
    if (m_dataSet && m_dataSet->Active())
        m_dataSet->DataEvent(deFocusControl, qintptr(this));
}

// =====================================================================================
// Text fields
// =====================================================================================
TStringField::TStringField(QObject *owner) : TField(owner)
{
    m_dataType = ftString;
    // The derived text classes run this constructor first, so they start with size 20 unless they
    // set another, and then overwrite m_dataType.
    SetSize(20);
}
TWideStringField::TWideStringField(QObject *owner) : TStringField(owner)
{
    m_dataType = ftWideString;
}
TGuidField::TGuidField(QObject *owner) : TStringField(owner)
{
    m_dataType = ftGuid;
    SetSize(38);
}

// Takes the text straight from the store where possible, without a QVariant in between. Null gives
// an empty string, so callers cannot tell it from empty text by the result.
QString TStringField::GetAsString() const
{
    int row = -1;
    if (DirectRow(row)) {
        if (row < 0 || Store().isNull(m_column, row))
            return QString();
        return Store().textAt(m_column, row);
    }
    return GetData().toString();
}

// Blank text and null count as 0; other text must be a whole integer, so "12a" throws instead of
// giving 12.
int TStringField::GetAsInteger() const
{
    const QString s = GetAsString().trimmed();
    if (s.isEmpty())
        return 0;
    bool ok = false;
    const int v = s.toInt(&ok);
    if (!ok)
        throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(s));
    return v;
}

// Parses with the dataset's separators, the same ones ConvertValue uses when it writes a double as
// text.
double TStringField::GetAsFloat() const
{
    const QString s = GetAsString().trimmed();
    if (s.isEmpty())
        return 0;
    double v = 0;
    if (!TryStrToFloat(s, v, Settings()))
        throw EConvertError(QStringLiteral("'%1' is not a valid floating point value").arg(s));
    return v;
}

// Judges by the first letter or digit alone and ignores case, so "yes", "True" and "Ja" are true,
// and "no" and "0" are false. Blank text is false, and any other start throws.
bool TStringField::GetAsBoolean() const
{
    const QString s = GetAsString().trimmed();
    if (s.isEmpty())
        return false;
    const QChar c = s[0].toUpper();
    if (c == QLatin1Char('T') || c == QLatin1Char('Y') || c == QLatin1Char('J') || c == QLatin1Char('1'))
        return true;
    if (c == QLatin1Char('F') || c == QLatin1Char('N') || c == QLatin1Char('0'))
        return false;
    throw EConvertError(QStringLiteral("'%1' is not a valid boolean value").arg(s));
}

TDateTime TStringField::GetAsDateTime() const
{
    const QString s = GetAsString().trimmed();
    if (s.isEmpty())
        return 0;
    TDateTime d = 0;
    if (!TryStrToDate(s, d, Settings()))
        throw EConvertError(QStringLiteral("'%1' is not a valid date").arg(s));
    return d;
}

// Turns the value into text and then cuts it to the column size: with size 20, a text of 25
// characters keeps the first 20. A size of 0 means no limit.
QVariant TStringField::ConvertValue(const QVariant &v) const
{
    if (isNullVariant(v))
        return QVariant();
    QString s;
    // Doubles are written with the dataset's separators so that GetAsFloat can read them back.
    // Booleans become words whose first letter GetAsBoolean understands.
    if (v.typeId() == QMetaType::Double)
        s = FloatToStr(v.toDouble(), Settings());
    else if (v.typeId() == QMetaType::Bool)
        s = v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    else
        s = v.toString();
    // Texts longer than the column are cut, as the database would refuse them.
    if (Size() > 0 && s.size() > Size()
        && (m_dataType == ftString || m_dataType == ftWideString || m_dataType == ftFixedChar))
        s.truncate(Size());
    return s;
}

// =====================================================================================
// Numbers
// =====================================================================================
TNumericField::TNumericField(QObject *owner) : TField(owner)
{
    SetAlignment(Qt::AlignRight);
}

TIntegerField::TIntegerField(QObject *owner) : TNumericField(owner)
{
    m_dataType = ftInteger;
}
// The derived integer classes differ in m_dataType, which the base constructor has set to
// ftInteger before, and in their range checks or result width.
TSmallintField::TSmallintField(QObject *owner) : TIntegerField(owner)
{
    m_dataType = ftSmallint;
}
TWordField::TWordField(QObject *owner) : TIntegerField(owner)
{
    m_dataType = ftWord;
}
TAutoIncField::TAutoIncField(QObject *owner) : TIntegerField(owner)
{
    m_dataType = ftAutoInc;
}
TLargeintField::TLargeintField(QObject *owner) : TIntegerField(owner)
{
    m_dataType = ftLargeint;
}

// Source for the other integer getters. Null and a negative row give 0.
qint64 TIntegerField::GetAsLargeInt() const
{
    int row = -1;
    if (DirectRow(row)) {
        if (row < 0 || Store().isNull(m_column, row))
            return 0;
        return Store().intAt(m_column, row);
    }
    const QVariant v = GetData();
    return isNullVariant(v) ? 0 : v.toLongLong();
}

int TIntegerField::GetAsInteger() const
{
    return int(GetAsLargeInt());
}
double TIntegerField::GetAsFloat() const
{
    return double(GetAsLargeInt());
}
bool TIntegerField::GetAsBoolean() const
{
    return GetAsLargeInt() != 0;
}

// Null is tested first, because GetAsLargeInt would report it as 0 and the text would read "0"
// instead of being empty.
QString TIntegerField::GetAsString() const
{
    if (IsNull())
        return QString();
    return QString::number(GetAsLargeInt());
}

QString TIntegerField::GetText(bool displayText) const
{
    if (IsNull())
        return QString();
    // Display text uses DisplayFormat. Edit text uses EditFormat, and falls back to DisplayFormat
    // if none is set; without either, the plain digits are returned.
    const QString fmt = displayText || EditFormat().isEmpty() ? DisplayFormat() : EditFormat();
    if (fmt.isEmpty())
        return QString::number(GetAsLargeInt());
    return formatNumber(fmt, double(GetAsLargeInt()), Settings());
}

QVariant TIntegerField::GetAsVariant() const
{
    const QVariant v = GetData();
    if (isNullVariant(v))
        return QVariant();
    return QVariant(v.toInt());
}

// Replaces the 32-bit result of TIntegerField, so values above 2147483647 keep their full width.
QVariant TLargeintField::GetAsVariant() const
{
    const QVariant v = GetData();
    if (isNullVariant(v))
        return QVariant();
    return QVariant(v.toLongLong());
}

// Whatever type comes in, the result is either null or a qlonglong. The smaller integer classes
// depend on this when they check their range on the result.
QVariant TIntegerField::ConvertValue(const QVariant &v) const
{
    if (isNullVariant(v))
        return QVariant();
    if (v.typeId() == QMetaType::QString) {
        const QString s = v.toString().trimmed();
        if (s.isEmpty())
            return QVariant();
        bool ok = false;
        const qlonglong n = s.toLongLong(&ok);
        if (!ok)
            throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(s));
        return n;
    }
    if (v.typeId() == QMetaType::Bool)
        return qlonglong(v.toBool() ? 1 : 0);
    if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float) {
        const double d = v.toDouble();
        // NaN is false in both comparisons and so needs a test of its own before it could reach
        // llround.
        if (std::isnan(d) || d > double(std::numeric_limits<qint64>::max())
            || d < double(std::numeric_limits<qint64>::min()))
            throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(d));
        // Rounds halves away from zero: 2.5 becomes 3 and -2.5 becomes -3.
        return qlonglong(std::llround(d));
    }
    bool ok = false;
    const qlonglong n = v.toLongLong(&ok);
    if (!ok)
        throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(v.toString()));
    if (m_dataType == ftInteger || m_dataType == ftAutoInc) {
        if (n > std::numeric_limits<int>::max() || n < std::numeric_limits<int>::min())
            throw EDatabaseError(QStringLiteral("%1 is not a valid value for field '%2'. The allowed range is %3 to %4")
                                     .arg(n)
                                     .arg(FieldName())
                                     .arg(std::numeric_limits<int>::min())
                                     .arg(std::numeric_limits<int>::max()));
    }
    return n;
}

// The base class converts first and the range is checked on its result, so text and floating point
// input are covered too: both "40000" and 40000.0 throw.
QVariant TSmallintField::ConvertValue(const QVariant &v) const
{
    const QVariant n = TIntegerField::ConvertValue(v);
    if (!isNullVariant(n) && (n.toLongLong() < -32768 || n.toLongLong() > 32767))
        throw EDatabaseError(
            QStringLiteral("%1 is not a valid value for field '%2'. The allowed range is -32768 to 32767")
                .arg(n.toLongLong())
                .arg(FieldName()));
    return n;
}

// Works like the smallint check but without negative values: -1 throws and 65535 passes.
QVariant TWordField::ConvertValue(const QVariant &v) const
{
    const QVariant n = TIntegerField::ConvertValue(v);
    if (!isNullVariant(n) && (n.toLongLong() < 0 || n.toLongLong() > 65535))
        throw EDatabaseError(QStringLiteral("%1 is not a valid value for field '%2'. The allowed range is 0 to 65535")
                                 .arg(n.toLongLong())
                                 .arg(FieldName()));
    return n;
}

TFloatField::TFloatField(QObject *owner) : TNumericField(owner)
{
    m_dataType = ftFloat;
}
// m_currency makes GetText show amounts with thousands and two decimals when no format is set.
TCurrencyField::TCurrencyField(QObject *owner) : TFloatField(owner)
{
    m_dataType = ftCurrency;
    m_currency = true;
}
TBCDField::TBCDField(QObject *owner) : TFloatField(owner)
{
    m_dataType = ftBCD;
}
TFMTBCDField::TFMTBCDField(QObject *owner) : TFloatField(owner)
{
    m_dataType = ftFMTBcd;
}

double TFloatField::GetAsFloat() const
{
    return StoredDouble();
}

// The range is checked before rounding, because converting a number too large for an int has no
// defined result. Rounding goes to the nearest integer, with 2.5 becoming 3.
int TFloatField::GetAsInteger() const
{
    const double d = GetAsFloat();
    if (d > std::numeric_limits<int>::max() || d < std::numeric_limits<int>::min())
        throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(FloatToStr(d, Settings())));
    return int(std::llround(d));
}

QVariant TFloatField::GetAsVariant() const
{
    const QVariant v = GetData();
    return isNullVariant(v) ? QVariant() : QVariant(v.toDouble());
}

QString TFloatField::GetAsString() const
{
    if (IsNull())
        return QString();
    return FloatToStr(GetAsFloat(), Settings());
}

// For 1234.5 without formats, a currency field displays "1,234.50" when the separators are comma
// and point, but offers "1234.5" for editing, a form ConvertValue can parse again. Null gives
// empty text.
QString TFloatField::GetText(bool displayText) const
{
    if (IsNull())
        return QString();
    const double v = GetAsFloat();
    QString fmt = displayText || EditFormat().isEmpty() ? DisplayFormat() : EditFormat();
    if (fmt.isEmpty()) {
        // Amounts show two decimals with thousands; other numbers their shortest form.
        if (m_currency && displayText)
            return formatNumber(QStringLiteral("#,##0.00"), v, Settings());
        return FloatToStr(v, Settings());
    }
    return formatNumber(fmt, v, Settings());
}

// Converts to a double. Blank text becomes null and not 0, and text is parsed with the dataset's
// separators.
QVariant TFloatField::ConvertValue(const QVariant &v) const
{
    if (isNullVariant(v))
        return QVariant();
    if (v.typeId() == QMetaType::QString) {
        const QString s = v.toString().trimmed();
        if (s.isEmpty())
            return QVariant();
        double d = 0;
        if (!TryStrToFloat(s, d, Settings()))
            throw EConvertError(QStringLiteral("'%1' is not a valid floating point value").arg(s));
        return d;
    }
    if (v.typeId() == QMetaType::QDate || v.typeId() == QMetaType::QDateTime)
        return v.typeId() == QMetaType::QDate ? QDateToDateTime(v.toDate()) : QDateTimeToDateTime(v.toDateTime());
    bool ok = false;
    const double d = v.typeId() == QMetaType::Bool ? (v.toBool() ? 1.0 : 0.0) : v.toDouble(&ok);
    if (!ok && v.typeId() != QMetaType::Bool)
        throw EConvertError(QStringLiteral("'%1' is not a valid floating point value").arg(v.toString()));
    return d;
}

// =====================================================================================
// Boolean
// =====================================================================================
TBooleanField::TBooleanField(QObject *owner) : TField(owner)
{
    m_dataType = ftBoolean;
}

// Splits a pair such as "Yes;No" into the texts for true and false. GetAsString returns them and
// ConvertValue accepts them as input. Without a ";" the whole text stands for true and false is
// shown as empty.
void TBooleanField::SetDisplayValues(const QString &values)
{
    m_displayValues = values;
    if (values.isEmpty()) {
        m_true = QStringLiteral("True");
        m_false = QStringLiteral("False");
        return;
    }
    const int semi = int(values.indexOf(QLatin1Char(';')));
    m_true = semi < 0 ? values : values.left(semi);
    m_false = semi < 0 ? QString() : values.mid(semi + 1);
}

// Any non-zero number counts as true, -1 included; null counts as false.
bool TBooleanField::GetAsBoolean() const
{
    const QVariant v = GetData();
    if (isNullVariant(v))
        return false;
    return v.toLongLong() != 0 || (v.typeId() == QMetaType::Bool && v.toBool());
}

int TBooleanField::GetAsInteger() const
{
    return GetAsBoolean() ? 1 : 0;
}

// Keeps null apart from false, which GetAsBoolean alone cannot do.
QVariant TBooleanField::GetAsVariant() const
{
    const QVariant v = GetData();
    return isNullVariant(v) ? QVariant() : QVariant(GetAsBoolean());
}

QString TBooleanField::GetAsString() const
{
    if (IsNull())
        return QString();
    return GetAsBoolean() ? m_true : m_false;
}

QString TBooleanField::GetText(bool) const
{
    return GetAsString();
}

// Stores 1 or 0 as a qlonglong. Text is accepted in any letter case if it matches the display
// texts, "True" or "False", or is "1" or "0"; blank text becomes null and other text throws.
QVariant TBooleanField::ConvertValue(const QVariant &v) const
{
    if (isNullVariant(v))
        return QVariant();
    if (v.typeId() == QMetaType::QString) {
        const QString s = v.toString().trimmed();
        if (s.isEmpty())
            return QVariant();
        if (s.compare(m_true, Qt::CaseInsensitive) == 0 || s.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0
            || s == QLatin1String("1"))
            return qlonglong(1);
        if ((!m_false.isEmpty() && s.compare(m_false, Qt::CaseInsensitive) == 0)
            || s.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0 || s == QLatin1String("0"))
            return qlonglong(0);
        throw EConvertError(QStringLiteral("'%1' is not a valid boolean value for field '%2'").arg(s, FieldName()));
    }
    if (v.typeId() == QMetaType::Bool)
        return qlonglong(v.toBool() ? 1 : 0);
    // Compared as a double so that a fraction such as 0.5 counts as true and is not cut to 0
    // first.
    return qlonglong(v.toDouble() != 0 ? 1 : 0);
}

// =====================================================================================
// Dates and times
// =====================================================================================
TDateTimeField::TDateTimeField(QObject *owner) : TField(owner)
{
    m_dataType = ftDateTime;
}
TDateField::TDateField(QObject *owner) : TDateTimeField(owner)
{
    m_dataType = ftDate;
}
TTimeField::TTimeField(QObject *owner) : TDateTimeField(owner)
{
    m_dataType = ftTime;
}

// Null reads as 0, which is also a valid day number, so the text and variant getters test for null
// separately.
TDateTime TDateTimeField::GetAsDateTime() const
{
    return StoredDouble();
}

double TDateTimeField::GetAsFloat() const
{
    return GetAsDateTime();
}

// Hands out a QDateTime and not the stored day number; code that needs the number uses AsDateTime
// or AsFloat.
QVariant TDateTimeField::GetAsVariant() const
{
    const QVariant v = GetData();
    return isNullVariant(v) ? QVariant() : QVariant(DateTimeToQDateTime(v.toDouble()));
}

// Turns a day number into text. The date and time classes override it to supply their own default
// format, so GetAsString and GetText need no knowledge of the type.
QString TDateTimeField::FormatValue(TDateTime v, const QString &format) const
{
    if (!format.isEmpty())
        return FormatDateTime(format, v, Settings());
    return DateTimeToStr(v, Settings());
}

QString TDateField::FormatValue(TDateTime v, const QString &format) const
{
    return FormatDateTime(format.isEmpty() ? Settings().ShortDateFormat : format, v, Settings());
}

QString TTimeField::FormatValue(TDateTime v, const QString &format) const
{
    return FormatDateTime(format.isEmpty() ? Settings().LongTimeFormat : format, v, Settings());
}

QString TDateTimeField::GetAsString() const
{
    if (IsNull())
        return QString();
    return FormatValue(GetAsDateTime(), QString());
}

// DisplayFormat applies to display text alone. Edit text uses the type's default format.
QString TDateTimeField::GetText(bool displayText) const
{
    if (IsNull())
        return QString();
    return FormatValue(GetAsDateTime(), displayText ? DisplayFormat() : QString());
}

// Converts to a day number whose fraction is the time of day. Blank text and invalid Qt dates or
// times become null, while text that cannot be read throws.
QVariant TDateTimeField::ConvertValue(const QVariant &v) const
{
    if (isNullVariant(v))
        return QVariant();
    switch (v.typeId()) {
    // An invalid date is no value (not the zero date).
    case QMetaType::QDate: return v.toDate().isValid() ? QVariant(QDateToDateTime(v.toDate())) : QVariant();
    case QMetaType::QDateTime:
        return v.toDateTime().isValid() ? QVariant(QDateTimeToDateTime(v.toDateTime())) : QVariant();
    case QMetaType::QTime: {
        const QTime t = v.toTime();
        if (!t.isValid())
            return QVariant();
        // Milliseconds since midnight divided by those of a whole day: 12:00 gives 43200000 /
        // 86400000 = 0.5.
        return (t.msecsSinceStartOfDay()) / 86400000.0;
    }
    case QMetaType::QString: {
        const QString s = v.toString().trimmed();
        if (s.isEmpty())
            return QVariant();
        const TFormatSettings &fs = Settings();
        TDateTime d = 0, t = 0;
        // A time field accepts a time alone, so text that holds a date throws here.
        if (m_dataType == ftTime) {
            if (parseTime(s, fs, t))
                return t;
            throw EConvertError(QStringLiteral("'%1' is not a valid time").arg(s));
        }
        // The first blank separates the date from the time; without one, the whole text is a date
        // at midnight.
        const int blank = int(s.indexOf(QLatin1Char(' ')));
        const QString datePart = blank < 0 ? s : s.left(blank);
        if (TryStrToDate(datePart, d, fs)) {
            if (blank < 0)
                return d;
            // Adds the fraction to the day: day 45000 with "18:00" gives 45000.75. If either part
            // cannot be read, control reaches the common error below.
            if (parseTime(s.mid(blank + 1), fs, t))
                return d + t;
        }
        throw EConvertError(QStringLiteral("'%1' is not a valid date and time").arg(s));
    }
    // A number is taken as a day number as it stands.
    default: {
        bool ok = false;
        const double d = v.toDouble(&ok);
        if (!ok)
            throw EConvertError(QStringLiteral("'%1' is not a valid date and time").arg(v.toString()));
        return d;
    }
    }
}

// =====================================================================================
// Blobs
// =====================================================================================
TBlobField::TBlobField(QObject *owner) : TField(owner)
{
    m_dataType = ftBlob;
    SetSize(0);
}
TMemoField::TMemoField(QObject *owner) : TBlobField(owner)
{
    m_dataType = ftMemo;
}
TWideMemoField::TWideMemoField(QObject *owner) : TMemoField(owner)
{
    m_dataType = ftWideMemo;
}
TGraphicField::TGraphicField(QObject *owner) : TBlobField(owner)
{
    m_dataType = ftGraphic;
}

// Gives the content as bytes; text found in the column is encoded as UTF-8, and null gives an
// empty array.
QByteArray TBlobField::GetAsBytes() const
{
    const QVariant v = GetData();
    if (isNullVariant(v))
        return QByteArray();
    if (v.typeId() == QMetaType::QByteArray)
        return v.toByteArray();
    return v.toString().toUtf8();
}

// Makes one character of each byte, so the text is as long as the data. The memo class overrides
// this to decode UTF-8.
QString TBlobField::GetAsString() const
{
    return QString::fromLatin1(GetAsBytes());
}

// Shows a placeholder instead of the content, and its letter case tells whether there is any: a
// type name "Memo" would give "(Memo)" when null or empty and "(MEMO)" otherwise.
QString TBlobField::GetText(bool) const
{
    const QString name = BlobTypeName();
    return IsNull() || BlobSize() == 0 ? QStringLiteral("(%1)").arg(name) : QStringLiteral("(%1)").arg(name.toUpper());
}

QVariant TBlobField::ConvertValue(const QVariant &v) const
{
    if (isNullVariant(v))
        return QVariant();
    if (v.typeId() == QMetaType::QByteArray)
        return v;
    return v.toString().toUtf8();
}

// The column may hold bytes or text; bytes are decoded as UTF-8, which matches the encoding
// GetAsBytes uses for text.
QString TMemoField::GetAsString() const
{
    const QVariant v = GetData();
    if (isNullVariant(v))
        return QString();
    if (v.typeId() == QMetaType::QByteArray)
        return QString::fromUtf8(v.toByteArray());
    return v.toString();
}

QVariant TMemoField::GetAsVariant() const
{
    const QVariant v = GetData();
    return isNullVariant(v) ? QVariant() : QVariant(GetAsString());
}

// A memo is stored as text, so bytes from LoadFromFile or LoadFromStream are decoded as UTF-8 on
// their way in.
QVariant TMemoField::ConvertValue(const QVariant &v) const
{
    if (isNullVariant(v))
        return QVariant();
    if (v.typeId() == QMetaType::QByteArray)
        return QString::fromUtf8(v.toByteArray());
    return v.toString();
}

// Reads the whole file into memory. If it cannot be opened, the exception comes before the field
// is touched.
void TBlobField::LoadFromFile(const QString &fileName)
{
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly))
        throw EInOutError(QStringLiteral("Cannot open file \"%1\": %2").arg(fileName, f.errorString()));
    SetAsBytes(f.readAll());
}

// Replaces the file's content; a null field leaves an empty file. The old content is gone once the
// file is open, even if writing then fails.
void TBlobField::SaveToFile(const QString &fileName) const
{
    QFile f(fileName);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw EInOutError(QStringLiteral("Cannot create file \"%1\": %2").arg(fileName, f.errorString()));
    const QByteArray b = GetAsBytes();
    // A short write, as on a full disk, counts as a failure and not just the error result -1.
    if (f.write(b) != b.size())
        throw EInOutError(QStringLiteral("Cannot write file \"%1\": %2").arg(fileName, f.errorString()));
}

// Reads from the stream's present position to its end, so the caller opens the stream and rewinds
// it if needed.
void TBlobField::LoadFromStream(QIODevice &stream)
{
    SetAsBytes(stream.readAll());
}

void TBlobField::SaveToStream(QIODevice &stream) const
{
    stream.write(GetAsBytes());
}

// =====================================================================================
TField *CreateFieldOfType(TFieldType type, QObject *owner)
{
    // The new field belongs to owner through QObject; with a null owner the caller has to delete
    // it. It is not yet part of a dataset, which takes a call to SetDataSet.
    switch (type) {
    case ftString:
    // The constructor sets the class's own type, so a field made for ftFixedChar reports ftString
    // until SetDataType is called. The other cases that share a class behave the same way.
    case ftFixedChar: return new TStringField(owner);
    case ftWideString:
    case ftFixedWideChar: return new TWideStringField(owner);
    case ftGuid: return new TGuidField(owner);
    case ftSmallint: return new TSmallintField(owner);
    case ftInteger: return new TIntegerField(owner);
    case ftWord: return new TWordField(owner);
    case ftAutoInc: return new TAutoIncField(owner);
    case ftLargeint: return new TLargeintField(owner);
    case ftBoolean: return new TBooleanField(owner);
    case ftFloat: return new TFloatField(owner);
    case ftCurrency: return new TCurrencyField(owner);
    case ftBCD: return new TBCDField(owner);
    case ftFMTBcd: return new TFMTBCDField(owner);
    case ftDate: return new TDateField(owner);
    case ftTime: return new TTimeField(owner);
    case ftDateTime:
    case ftTimeStamp: return new TDateTimeField(owner);
    case ftMemo:
    case ftFmtMemo: return new TMemoField(owner);
    case ftWideMemo: return new TWideMemoField(owner);
    case ftGraphic: return new TGraphicField(owner);
    case ftBlob:
    case ftBytes:
    case ftVarBytes:
    case ftTypedBinary:
    case ftParadoxOle:
    case ftDBaseOle:
    case ftOraBlob:
    case ftOraClob: {
        TField *f = new TBlobField(owner);
        // These types share one class, so the requested type is set explicitly; otherwise the
        // field would report ftBlob.
        f->SetDataType(type);
        return f;
    }
    // A type without a class of its own gets a plain TField, which stores assigned values without
    // conversion.
    default: {
        TField *f = new TField(owner);
        f->SetDataType(type);
        return f;
    }
    }
}
