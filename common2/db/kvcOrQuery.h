#pragma once
// Field classes whose storage follows the database vendor. The same logical
// column is a boolean, small integer, integer or float column on different
// engines, and a date or date-and-time column; some engines cannot hold NULL
// in a number or date column, others cannot hold the zero date. Each field
// keeps, per storage rule, the set of vendors the rule applies to and picks
// its data type and null handling by the vendor of the database framework.
#include "common2/core/kvcDBFramework.h"
#include "platform/data/DB.h"

#include <QFlags>

enum TkvcFieldOption : quint8 {
    kfoBoolean = 1u << 0,     // a yes/no flag: any value other than 0 is 1
    kfoNoNull = 1u << 1,      // the field never reads as null
    kfoDefaultTrue = 1u << 2, // a null reads and writes as 1
};
Q_DECLARE_FLAGS(TkvcFieldOptions, TkvcFieldOption)
Q_DECLARE_OPERATORS_FOR_FLAGS(TkvcFieldOptions)

class TkvcIntegerField : public TIntegerField
{
    Q_OBJECT
public:
    explicit TkvcIntegerField(QObject *owner = nullptr);

    // Sets the data type from the vendor (after changing the vendor sets at run time).
    void UpdateDataType();
    // The end of loading: from now on the vendor-set setters update the data type.
    void Loaded();

    TkvcFieldOptions kvcOptions() const;
    void SetkvcOptions(TkvcFieldOptions options);
    // The four storage sets stay disjoint.
    TDatabaseVendors kvcBooleanDatabases() const { return m_storage[BooleanSet]; }
    void SetkvcBooleanDatabases(TDatabaseVendors vendors) { setStorage(BooleanSet, vendors); }
    TDatabaseVendors kvcSmallIntDatabases() const { return m_storage[SmallIntSet]; }
    void SetkvcSmallIntDatabases(TDatabaseVendors vendors) { setStorage(SmallIntSet, vendors); }
    TDatabaseVendors kvcIntegerDatabases() const { return m_storage[IntegerSet]; }
    void SetkvcIntegerDatabases(TDatabaseVendors vendors) { setStorage(IntegerSet, vendors); }
    TDatabaseVendors kvcFloatDatabases() const { return m_storage[FloatSet]; }
    void SetkvcFloatDatabases(TDatabaseVendors vendors) { setStorage(FloatSet, vendors); }
    TDatabaseVendors kvcNoNullDatabases() const { return m_noNull; }
    void SetkvcNoNullDatabases(TDatabaseVendors vendors);
    TDatabaseVendors kvcDefaultTrueDatabases() const { return m_defaultTrue; }
    void SetkvcDefaultTrueDatabases(TDatabaseVendors vendors);
    // "true text;false text"; empty: "Wahr" and "Falsch".
    QString kvcDisplayValues() const { return m_displayValues; }
    void SetkvcDisplayValues(const QString &values);
    QString toDebugString() const { return QStringLiteral("KVC"); }
    TFieldType kvcDataType() const { return DataType(); }
    void SetkvcDataType(TFieldType) {}

    int GetDataSize() const override;
    void SetAsBoolean(bool value) override;
    void SetAsInteger(int value) override;
    void SetAsString(const QString &text) override;
    void SetAsVariant(const QVariant &value) override;

protected:
    bool GetIsNull() const override;
    int GetAsInteger() const override;
    qint64 GetAsLargeInt() const override;
    double GetAsFloat() const override;
    bool GetAsBoolean() const override;
    QString GetAsString() const override;
    QVariant GetAsVariant() const override;
    QString GetText(bool displayText) const override;

private:
    enum StorageSet { BooleanSet, SmallIntSet, IntegerSet, FloatSet, StorageSetCount };
    void setStorage(StorageSet set, TDatabaseVendors vendors);
    bool isFloatColumn() const;
    bool storedIsNull() const;
    // Writes a value as it stands: a double for a float column, else an integer.
    void store(qint64 value);

    TkvcFieldOptions m_options = kfoBoolean;
    TDatabaseVendors m_storage[StorageSetCount];
    TDatabaseVendors m_noNull, m_defaultTrue;
    QString m_displayValues, m_trueText, m_falseText;
    bool m_loading = false;
};

class TkvcDateField : public TDateTimeField
{
    Q_OBJECT
public:
    explicit TkvcDateField(QObject *owner = nullptr);

    void UpdateDataType();
    // Takes the vendor sets the database framework forces, then the data type.
    void Loaded();

    TDatabaseVendors kvcDateTimeDatabases() const { return m_dateTime; }
    void SetkvcDateTimeDatabases(TDatabaseVendors vendors);
    TDatabaseVendors kvcDateDatabases() const { return m_date; }
    void SetkvcDateDatabases(TDatabaseVendors vendors);
    // The zero date stands for a missing date.
    TDatabaseVendors kvcNoNullDatabases() const { return m_noNull; }
    void SetkvcNoNullDatabases(TDatabaseVendors vendors);
    // The zero date is written as NULL.
    TDatabaseVendors kvcNo0Databases() const { return m_no0; }
    void SetkvcNo0Databases(TDatabaseVendors vendors);

    int GetDataSize() const override;
    void SetAsDateTime(TDateTime value) override;
    void SetAsVariant(const QVariant &value) override;

protected:
    QVariant GetAsVariant() const override;

private:
    TDatabaseVendors m_dateTime = {dvOracle};
    TDatabaseVendors m_date = {dvSybase, dvPervasive};
    TDatabaseVendors m_noNull = {dvOracle8};
    TDatabaseVendors m_no0;
    bool m_loading = false;
};

// True while the field's dataset writes its changes through an update object.
bool IsWritingFieldToDatabase(const TField *field);
// True when a missing value of the field reaches the database as a value of
// its own (the zero date of an engine that cannot hold a null date).
bool WritesNullAsValue(const TField *field);
