/*
 * Adapts integer and date fields to what the current database vendor can store. Sets of vendors
 * decide the storage type, whether null is allowed and how zero dates are treated; the setters
 * keep these sets consistent and derive the data type from them. Values are normalised on the way
 * in by the SetAs methods and on the way out by the GetAs methods. GetAsVariant has a second form,
 * used while the dataset's update object is applying changes, that returns what the column needs
 * instead of what the program should see.
 */
#include "common2/db/kvcOrQuery.h"

#include "common2/core/kvcCommonComp.h"
#include "common2/db/kvcStdDBClientDataSet.h"

#include <cmath>
#include <limits>

namespace {

// Default display texts. SetAsString accepts them as input even after SetkvcDisplayValues has put
// other texts in their place.
const QString kTrueText = QStringLiteral("Wahr");
const QString kFalseText = QStringLiteral("Falsch");

bool isNullVariant(const QVariant &v)
{
    return !v.isValid() || v.isNull();
}

TDatabaseVendor globalVendor()
{
    return GetDatabaseVendor(nullptr);
}
TDatabaseProperties globalProperties()
{
    return GetDatabaseProperties(nullptr);
}

} // namespace

bool IsWritingFieldToDatabase(const TField *field)
{
    // A null field, a dataset of another class or one without an update object all give false, so
    // such fields read in their normal form.
    auto *view = field ? qobject_cast<TkvcStdDBClientDataSet *>(field->DataSet()) : nullptr;
    return view && view->UpdateObject() && view->UpdateObject()->IsApplying();
}

bool WritesNullAsValue(const TField *field)
{
    // Answers for date fields alone; an integer field gives false here even when its own no-null
    // set holds the vendor.
    const auto *date = qobject_cast<const TkvcDateField *>(field);
    return date && date->kvcNoNullDatabases().contains(globalVendor());
}

// =====================================================================================
// TkvcIntegerField
// =====================================================================================
TkvcIntegerField::TkvcIntegerField(QObject *owner)
    : TIntegerField(owner), m_trueText(kTrueText), m_falseText(kFalseText)
{
    // Passing the set to its own setter looks idle, but the setter adds the current vendor and
    // switches kfoNoNull on.
    if (globalProperties().testFlag(dprNoNullNumeric))
        SetkvcNoNullDatabases(m_noNull);
    UpdateDataType();
}

void TkvcIntegerField::UpdateDataType()
{
    const TDatabaseVendor vendor = globalVendor();
    // The order matters just when a vendor is in several sets. A vendor in none of these three
    // gets ftInteger, whether or not it is in IntegerSet.
    if (m_storage[SmallIntSet].contains(vendor))
        SetDataType(ftSmallint);
    else if (m_storage[BooleanSet].contains(vendor))
        SetDataType(ftBoolean);
    else if (m_storage[FloatSet].contains(vendor))
        SetDataType(ftFloat);
    else
        SetDataType(ftInteger);
}

void TkvcIntegerField::Loaded()
{
    // From here on a change of a storage set updates the data type at once; during loading the
    // setters leave it alone, and this single update covers them all.
    m_loading = false;
    UpdateDataType();
}

void TkvcIntegerField::setStorage(StorageSet set, TDatabaseVendors vendors)
{
    const TDatabaseVendors old = m_storage[set];
    // Takes the new vendors out of the other sets, so that a vendor has one storage type at most.
    for (int other = 0; other < StorageSetCount; ++other)
        if (other != set)
            m_storage[other] = m_storage[other].without(vendors);
    m_storage[set] = vendors;
    // A vendor that leaves a set and belongs to no other still needs a storage.
    const TDatabaseVendors left = old.without(vendors);
    // Example: BooleanSet goes from {A, B} to {A}. B is left over and in no other set, so it moves
    // to IntegerSet. B leaving IntegerSet would move to SmallIntSet instead. A vendor leaving
    // FloatSet is added nowhere and ends as ftInteger through UpdateDataType.
    for (int v = 0; v < kvcDatabaseVendorCount; ++v) {
        const auto vendor = TDatabaseVendor(v);
        if (!left.contains(vendor))
            continue;
        bool elsewhere = false;
        for (int other = 0; other < StorageSetCount; ++other)
            elsewhere = elsewhere || m_storage[other].contains(vendor);
        if (elsewhere)
            continue;
        if (set == BooleanSet || set == SmallIntSet)
            m_storage[IntegerSet].include(vendor);
        else if (set == IntegerSet)
            m_storage[SmallIntSet].include(vendor);
    }
    if (!m_loading)
        UpdateDataType();
}

void TkvcIntegerField::SetkvcNoNullDatabases(TDatabaseVendors vendors)
{
    m_noNull = vendors;
    const TDatabaseVendor vendor = globalVendor();
    // A database that cannot hold null numbers stays in the set whatever the caller passes.
    // kfoNoNull then mirrors the set for the current vendor, because the getters test the flag and
    // not the set.
    if (globalProperties().testFlag(dprNoNullNumeric))
        m_noNull.include(vendor);
    if (m_noNull.contains(vendor))
        m_options |= kfoNoNull;
    else
        m_options &= ~TkvcFieldOptions(kfoNoNull);
}

void TkvcIntegerField::SetkvcDefaultTrueDatabases(TDatabaseVendors vendors)
{
    m_defaultTrue = vendors;
    if (m_defaultTrue.contains(globalVendor()))
        m_options |= kfoDefaultTrue;
    else
        m_options &= ~TkvcFieldOptions(kfoDefaultTrue);
}

TkvcFieldOptions TkvcIntegerField::kvcOptions() const
{
    TkvcFieldOptions options = m_options;
    // Worked out from the set at each call, so it follows the current vendor; the other flags come
    // back as stored.
    options.setFlag(kfoDefaultTrue, m_defaultTrue.contains(globalVendor()));
    return options;
}

void TkvcIntegerField::SetkvcOptions(TkvcFieldOptions options)
{
    m_options = options;
    const TDatabaseVendor vendor = globalVendor();
    // Writes the two vendor-dependent flags back into their sets for the current vendor; the
    // entries of other vendors stay as they are.
    m_noNull.setContains(vendor, options.testFlag(kfoNoNull));
    m_defaultTrue.setContains(vendor, options.testFlag(kfoDefaultTrue));
}

void TkvcIntegerField::SetkvcDisplayValues(const QString &values)
{
    if (values == m_displayValues)
        return;
    m_displayValues = values;
    if (values.isEmpty()) {
        m_trueText = kTrueText;
        m_falseText = kFalseText;
    } else {
        // "Ja;Nein" gives "Ja" for true and "Nein" for false. Without a semicolon the whole text
        // is for true and false shows as empty. Only the first semicolon separates, so "a;b;c"
        // leaves "b;c" for false.
        const int separator = int(values.indexOf(QLatin1Char(';')));
        if (separator < 0) {
            m_trueText = values.left(255);
            m_falseText.clear();
        } else {
            m_trueText = values.left(separator).left(255);
            m_falseText = values.mid(separator + 1).left(255);
        }
    }
    // Views of an open dataset may still show the old texts and are told to lay out again.
    if (DataSet() && DataSet()->Active())
        DataSet()->DataEvent(deLayoutChange);
}

bool TkvcIntegerField::isFloatColumn() const
{
    return m_storage[FloatSet].contains(globalVendor());
}

bool TkvcIntegerField::storedIsNull() const
{
    // Goes past this class's GetIsNull, which denies null under kfoNoNull. The getters need the
    // real answer to choose a default or a blank text.
    return TIntegerField::GetIsNull();
}

int TkvcIntegerField::GetDataSize() const
{
    // The sizes match the types UpdateDataType picks: 2 bytes for small integer and boolean, 8 for
    // float, 4 for integer.
    const TDatabaseVendor vendor = globalVendor();
    if (m_storage[SmallIntSet].contains(vendor) || m_storage[BooleanSet].contains(vendor))
        return 2;
    if (m_storage[FloatSet].contains(vendor))
        return 8;
    return 4;
}

bool TkvcIntegerField::GetIsNull() const
{
    // With kfoNoNull a stored null counts as a value, and GetAsLargeInt supplies it as 0 or 1.
    if (m_options.testFlag(kfoNoNull))
        return false;
    return storedIsNull();
}

qint64 TkvcIntegerField::GetAsLargeInt() const
{
    if (storedIsNull()) {
        const TkvcFieldOptions options = kvcOptions();
        // A stored null reads as 1 just when all three flags are set, otherwise as 0. This must
        // come before the conversions below, which expect a stored value.
        return options.testFlag(kfoBoolean) && options.testFlag(kfoNoNull) && options.testFlag(kfoDefaultTrue) ? 1 : 0;
    }
    qint64 value = 0;
    if (isFloatColumn()) {
        // The fraction is cut towards zero: 3.9 gives 3 and -3.9 gives -3. The range test is
        // written as a negation so that NaN, for which both comparisons are false, raises the
        // error too.
        const double d = std::trunc(GetData().toDouble());
        if (!(d >= double(std::numeric_limits<int>::min()) && d <= double(std::numeric_limits<int>::max())))
            throw EConvertError(QStringLiteral("Range check error"));
        value = qint64(d);
    } else {
        value = TIntegerField::GetAsLargeInt();
    }
    // Any non-zero number counts as true. Folding it to 1 lets GetAsBoolean and GetText compare
    // with 1 even if the column holds -1.
    if (m_options.testFlag(kfoBoolean) && value != 0)
        value = 1;
    return value;
}

int TkvcIntegerField::GetAsInteger() const
{
    return int(GetAsLargeInt());
}
double TkvcIntegerField::GetAsFloat() const
{
    return double(GetAsLargeInt());
}
bool TkvcIntegerField::GetAsBoolean() const
{
    return GetAsLargeInt() == 1;
}

QString TkvcIntegerField::GetAsString() const
{
    if (IsNull())
        return QString();
    const qint64 value = GetAsLargeInt();
    if (m_options.testFlag(kfoBoolean))
        return value != 0 ? m_trueText : m_falseText;
    return QString::number(value);
}

QString TkvcIntegerField::GetText(bool displayText) const
{
    if (!m_options.testFlag(kfoBoolean) && !isFloatColumn())
        return TIntegerField::GetText(displayText);
    // Tests the stored null, so the display stays blank even under kfoNoNull, where GetAsString
    // returns the text of the default value.
    if (storedIsNull())
        return QString();
    const qint64 value = GetAsLargeInt();
    if (m_options.testFlag(kfoBoolean))
        return value == 1 ? m_trueText : m_falseText;
    // A float column gets here after GetAsLargeInt has checked its range, so a number too large
    // for an integer raises an error instead of being formatted.
    return TIntegerField::GetText(displayText);
}

QVariant TkvcIntegerField::GetAsVariant() const
{
    if (IsNull())
        return QVariant();
    const qint64 value = GetAsLargeInt();
    // Under kfoNoNull a stored null has passed the test above and is written as its default, 0 or
    // 1.
    if (IsWritingFieldToDatabase(this)) {
        // What reaches the database takes the column's form for the vendor.
        const TDatabaseVendor vendor = globalVendor();
        if (m_storage[BooleanSet].contains(vendor))
            return QVariant(value != 0);
        if (m_storage[FloatSet].contains(vendor))
            return QVariant(double(value));
        return QVariant(int(value));
    }
    // Outside of writing, a boolean field gives a bool whatever the column type is, so callers
    // need not know the vendor.
    if (m_options.testFlag(kfoBoolean))
        return QVariant(value != 0);
    return QVariant(int(value));
}

void TkvcIntegerField::store(qint64 value)
{
    // The qualified calls go to the base setter directly; an unqualified one would enter this
    // class's SetAsVariant, which itself ends in store, and recurse without end.
    if (isFloatColumn())
        TField::SetAsVariant(double(value));
    else
        TField::SetAsVariant(qlonglong(value));
}

void TkvcIntegerField::SetAsBoolean(bool value)
{
    SetAsInteger(value ? 1 : 0);
}

void TkvcIntegerField::SetAsInteger(int value)
{
    // Stores the number unchanged, even for a boolean field; a 5 set here is folded to 1 on
    // reading, while SetAsVariant folds it before storing.
    store(value);
}

void TkvcIntegerField::SetAsString(const QString &text)
{
    const QString t = text.trimmed();
    const auto is = [&t](const QString &word) { return !word.isEmpty() && t.compare(word, Qt::CaseInsensitive) == 0; };
    // Blank text means no value: null, or the default when kfoNoNull is set.
    if (t.isEmpty()) {
        SetAsVariant(QVariant());
        return;
    }
    // The true words are tested before the false ones, so a text that fits both is true. The fixed
    // words and the configured display texts count for fields without kfoBoolean as well.
    if (is(QStringLiteral("Yes")) || is(QStringLiteral("True")) || is(kTrueText) || t == QLatin1String("1")
        || is(m_trueText)) {
        SetAsVariant(1);
        return;
    }
    if (is(QStringLiteral("No")) || is(QStringLiteral("False")) || is(kFalseText) || t == QLatin1String("0")
        || is(m_falseText)) {
        SetAsVariant(0);
        return;
    }
    // The value of the leading digits, after an optional sign.
    qsizetype i = 0;
    bool negative = false;
    if (t.at(0) == QLatin1Char('-') || t.at(0) == QLatin1Char('+')) {
        negative = t.at(0) == QLatin1Char('-');
        i = 1;
    }
    // The negative side reaches one further: 2147483648 is accepted after a minus sign but
    // 2147483647 is the most without one. Checking after each digit also keeps the 64-bit value
    // itself from overflowing.
    const qint64 limit = negative ? -qint64(std::numeric_limits<int>::min()) : std::numeric_limits<int>::max();
    qint64 value = 0;
    for (; i < t.size(); ++i) {
        const QChar c = t.at(i);
        if (!c.isDigit())
            break;
        value = value * 10 + c.digitValue();
        if (value > limit)
            throw EConvertError(QStringLiteral("Integer overflow"));
    }
    // Reading stops at the first character that is no digit, so "12abc" stores 12, and "abc" or a
    // lone "-" stores 0.
    SetAsVariant(int(negative ? -value : value));
}

void TkvcIntegerField::SetAsVariant(const QVariant &value)
{
    // Under kfoNoNull a null is replaced at once by 1 or 0, depending on kfoDefaultTrue, so the
    // record itself holds a number.
    if (isNullVariant(value)) {
        if (m_options.testFlag(kfoNoNull))
            store(kvcOptions().testFlag(kfoDefaultTrue) ? 1 : 0);
        else
            TField::SetAsVariant(QVariant());
        return;
    }
    qint64 n = 0;
    if (value.typeId() == QMetaType::Bool) {
        n = value.toBool() ? 1 : 0;
    } else {
        const QVariant converted = ConvertValue(value);
        if (isNullVariant(converted)) {
            // Calls itself with an invalid variant, which the first branch handles, so the null
            // rule stands in one place and the recursion ends after one step.
            SetAsVariant(QVariant());
            return;
        }
        n = converted.toLongLong();
    }
    if (m_options.testFlag(kfoBoolean) && n != 0)
        n = 1;
    store(n);
}

// =====================================================================================
// TkvcDateField
// =====================================================================================
TkvcDateField::TkvcDateField(QObject *owner) : TDateTimeField(owner)
{
    if (globalProperties().testFlag(dprNoNullDate))
        m_noNull.include(globalVendor());
    UpdateDataType();
}

void TkvcDateField::UpdateDataType()
{
    // Asks for the vendor of the field's own dataset, whereas GetDataSize and the value methods
    // use the global one.
    SetDataType(m_dateTime.contains(GetDatabaseVendor(DataSet())) ? ftDateTime : ftDate);
}

void TkvcDateField::Loaded()
{
    TkvcDBFramework *fw = nullptr;
    if (GetKvcDBFramework(fw, DataSet()) && fw) {
        // Holds back the type updates in the setters until all sets are merged with the
        // framework's forced ones.
        m_loading = true;
        // Taken before the setters run: setting the no-null set empties the no-zero set.
        const TDatabaseVendors no0 = m_no0;
        // The order decides conflicts. A vendor forced into both type sets ends as date-time,
        // because that setter runs second and takes it out of the date set. In the same way the
        // no-zero set, applied last, wins over the no-null set.
        SetkvcDateDatabases(TDatabaseVendors::fromBits(m_date.bits() | fw->forceDateDatebases4kvcFd().bits()));
        SetkvcDateTimeDatabases(
            TDatabaseVendors::fromBits(m_dateTime.bits() | fw->forceDateTimeDatebases4kvcFd().bits()));
        SetkvcNoNullDatabases(
            TDatabaseVendors::fromBits(m_noNull.bits() | fw->forceNoNullDateDatabases4kvcFd().bits()));
        SetkvcNo0Databases(TDatabaseVendors::fromBits(no0.bits() | fw->forceNo0DateDatabases4kvcFd().bits()));
    }
    m_loading = false;
    UpdateDataType();
}

void TkvcDateField::SetkvcDateTimeDatabases(TDatabaseVendors vendors)
{
    // A vendor dropped from the date-time set moves to the date set: going from {A, B} to {A}
    // leaves B as a plain date. A vendor newly added leaves the date set, so the two do not
    // overlap. SetkvcDateDatabases mirrors this.
    const TDatabaseVendors left = m_dateTime.without(vendors);
    m_date = TDatabaseVendors::fromBits(m_date.without(vendors).bits() | left.bits());
    m_dateTime = vendors;
    if (!m_loading)
        UpdateDataType();
}

void TkvcDateField::SetkvcDateDatabases(TDatabaseVendors vendors)
{
    const TDatabaseVendors left = m_date.without(vendors);
    m_dateTime = TDatabaseVendors::fromBits(m_dateTime.without(vendors).bits() | left.bits());
    m_date = vendors;
    if (!m_loading)
        UpdateDataType();
}

void TkvcDateField::SetkvcNoNullDatabases(TDatabaseVendors vendors)
{
    m_noNull = vendors;
    if (GetDatabaseProperties(DataSet()).testFlag(dprNoNullDate))
        m_noNull.include(GetDatabaseVendor(DataSet()));
    // The two rules are opposites, zero for null and null for zero, so choosing one drops the
    // other. A caller that wants both sets must set this one first.
    m_no0 = TDatabaseVendors();
}

void TkvcDateField::SetkvcNo0Databases(TDatabaseVendors vendors)
{
    m_no0 = vendors;
    if (globalProperties().testFlag(dprNo0Date))
        m_no0.include(globalVendor());
    // Keeps the sets apart: a vendor that may not receive a zero date must not have its nulls
    // written as one.
    m_noNull = m_noNull.without(m_no0);
}

int TkvcDateField::GetDataSize() const
{
    return m_dateTime.contains(globalVendor()) ? 8 : 4;
}

QVariant TkvcDateField::GetAsVariant() const
{
    const TDatabaseVendor vendor = globalVendor();
    const bool null = TDateTimeField::GetIsNull();
    const bool zero = !null && GetAsDateTime() == 0;
    if (IsWritingFieldToDatabase(this)) {
        // A null goes out as the zero date for a no-null vendor, and a zero date goes out as null
        // for a no-zero vendor. Other values pass unchanged.
        if (null)
            return m_noNull.contains(vendor) ? QVariant(DateTimeToQDateTime(0)) : QVariant();
        if (zero && m_no0.contains(vendor))
            return QVariant();
        return TDateTimeField::GetAsVariant();
    }
    if (null)
        return QVariant();
    // The counterpart for reading: a zero date that was written in place of a null comes back as
    // null, so the program does not take it for a real date.
    if (zero && (m_noNull.contains(vendor) || m_no0.contains(vendor)))
        return QVariant();
    return TDateTimeField::GetAsVariant();
}

void TkvcDateField::SetAsDateTime(TDateTime value)
{
    // Replaced on entry, so the record holds null from the start and not just when it is written.
    if (value == 0 && m_no0.contains(globalVendor()))
        Clear();
    else
        TField::SetAsVariant(value);
}

void TkvcDateField::SetAsVariant(const QVariant &value)
{
    if (isNullVariant(value)) {
        // Stays null even for a no-null vendor; the zero date takes its place in GetAsVariant
        // during writing.
        Clear();
        return;
    }
    // For these vendors zero is an ordinary date and is stored as such.
    if (!m_no0.contains(globalVendor())) {
        TDateTimeField::SetAsVariant(value);
        return;
    }
    // The engine cannot hold the zero date: it becomes a missing date.
    const QVariant converted = ConvertValue(value);
    if (isNullVariant(converted) || converted.toDouble() == 0)
        Clear();
    else
        TField::SetAsVariant(converted);
}
