// The field classes whose storage follows the database vendor.
#include "common2/core/kvcDBFramework.h"
#include "common2/db/kvcOrQuery.h"

#include <gtest/gtest.h>

#include <limits>

#include <memory>

namespace {

// The vendor is dvMSJet throughout, so a set affects the storage of a field here just when it
// contains dvMSJet.
class VendorFields : public ::testing::Test
{
protected:
    void SetUp() override
    {
        framework = std::make_unique<TkvcDBFramework>();
        framework->SetDatabaseVendor(dvMSJet);
    }
    // A one-row in-memory dataset with the field under test.
    template <class F> F *makeField(TFieldType columnType)
    {
        auto *field = new F(&data);
        field->SetFieldName(QStringLiteral("v"));
        field->SetDataSet(&data);
        data.AddFieldDef(QStringLiteral("v"), columnType);
        return field;
    }
    // The row is posted and then opened again, so the field is tested on an existing row in edit
    // mode. The tests end with Cancel to discard the open edit.
    void openWithRow()
    {
        data.CreateDataSet();
        data.Append();
        data.Post();
        data.Edit();
    }

    // Declared before the data set and so destroyed after it: the fields still have their
    // framework while the data set is taken down.
    std::unique_ptr<TkvcDBFramework> framework;
    TDataSet data;
};

struct StorageCase
{
    const char *name;
    // The vendors given to the three setters. A vendor in none of them uses integer storage.
    TDatabaseVendors booleanSet, smallIntSet, floatSet;
    TFieldType type;
    int size;
};

TEST_F(VendorFields, IntegerStorageFollowsTheVendorSets)
{
    // The sizes are bytes: 2 for boolean and small integer, 4 for integer and 8 for float. The
    // last case names just other vendors, so dvMSJet stays with the integer.
    const StorageCase cases[] = {
        {"no set", {}, {}, {}, ftInteger, 4},
        {"boolean", {dvMSJet}, {}, {}, ftBoolean, 2},
        {"small integer", {}, {dvMSJet}, {}, ftSmallint, 2},
        {"float", {}, {}, {dvMSJet}, ftFloat, 8},
        {"other vendor only", {dvOracle}, {dvSybase}, {dvMySQL}, ftInteger, 4},
    };
    for (const StorageCase &c : cases) {
        // A new field for each case, as the setters move vendors between the sets and one case
        // would otherwise affect the next.
        TkvcIntegerField field;
        field.SetkvcBooleanDatabases(c.booleanSet);
        field.SetkvcSmallIntDatabases(c.smallIntSet);
        field.SetkvcFloatDatabases(c.floatSet);
        EXPECT_EQ(field.DataType(), c.type) << c.name;
        EXPECT_EQ(field.kvcDataType(), c.type) << c.name;
        EXPECT_EQ(field.GetDataSize(), c.size) << c.name;
    }
}

TEST_F(VendorFields, StorageSetsStayDisjoint)
{
    TkvcIntegerField field;
    field.SetkvcSmallIntDatabases({dvMSJet, dvOracle});
    // dvMSJet is taken out of the small-integer set by this call, while dvOracle stays there. A
    // vendor has one storage type at a time.
    field.SetkvcBooleanDatabases({dvMSJet});
    EXPECT_EQ(field.kvcSmallIntDatabases(), TDatabaseVendors({dvOracle}));
    EXPECT_EQ(field.DataType(), ftBoolean);
    EXPECT_EQ(field.GetDataSize(), 2);
    // Leaving the boolean set for no other set means the integer set.
    field.SetkvcBooleanDatabases({});
    EXPECT_TRUE(field.kvcIntegerDatabases().contains(dvMSJet));
    EXPECT_EQ(field.DataType(), ftInteger);
    // Leaving the integer set that way means the small-integer set.
    field.SetkvcIntegerDatabases({});
    EXPECT_TRUE(field.kvcSmallIntDatabases().contains(dvMSJet));
    EXPECT_EQ(field.DataType(), ftSmallint);
    // Leaving the float set moves nowhere.
    field.SetkvcFloatDatabases({dvMSJet});
    field.SetkvcFloatDatabases({});
    EXPECT_FALSE(field.kvcSmallIntDatabases().contains(dvMSJet));
    EXPECT_FALSE(field.kvcIntegerDatabases().contains(dvMSJet));
    EXPECT_EQ(field.DataType(), ftInteger);
    EXPECT_EQ(field.toDebugString(), QStringLiteral("KVC"));
}

TEST_F(VendorFields, BooleanValuesReadAndWrite)
{
    TkvcIntegerField *field = makeField<TkvcIntegerField>(ftInteger);
    openWithRow();
    // No options are set yet, so a new field is in boolean mode: any value other than 0 is kept as
    // 1.
    field->SetAsInteger(5);
    EXPECT_EQ(field->AsInteger(), 1);
    EXPECT_TRUE(field->AsBoolean());
    EXPECT_EQ(field->AsString(), QStringLiteral("Wahr"));
    EXPECT_EQ(field->AsVariant(), QVariant(true));

    struct TextCase
    {
        const char *text;
        bool boolean;
        QVariant stored; // the value AsVariant gives back as an integer, null for none
    };
    // A number at the start counts and the rest is ignored, so "12abc" gives 12, or 1 in boolean
    // mode. Words for true and false are understood in both modes, but "ja" is not a true text
    // while no display values are set and gives 0. An empty text stores null, not 0. The smallest
    // int is included because its positive counterpart doesn't fit an int.
    const TextCase texts[] = {
        {"ja", true, 0},     {"12abc", false, 12},
        {"12abc", true, 1},  {"FALSCH", true, 0},
        {"wahr", true, 1},   {"Yes", false, 1},
        {"no", false, 0},    {"", false, QVariant()},
        {"-5", false, -5},   {"TRUE", true, 1},
        {"0", true, 0},      {"-20", false, -20},
        {"+20", false, 20},  {"-20", true, 1},
        {" -7x", false, -7}, {"-2147483648", false, std::numeric_limits<int>::min()},
        {"-", false, 0},
    };
    for (const TextCase &c : texts) {
        // The options come before the text, as they decide how it is converted when it is stored.
        field->SetkvcOptions(c.boolean ? TkvcFieldOptions(kfoBoolean) : TkvcFieldOptions());
        field->SetAsString(QString::fromUtf8(c.text));
        if (c.stored.isNull()) {
            EXPECT_TRUE(field->IsNull()) << c.text;
        } else {
            EXPECT_EQ(field->AsInteger(), c.stored.toInt()) << c.text << " boolean " << c.boolean;
        }
    }
    field->SetkvcOptions({});
    field->SetAsInteger(7);
    // Too large for an int. The exception has to come before anything is stored, so the 7 is still
    // there afterwards.
    EXPECT_THROW(field->SetAsString(QStringLiteral("99999999999")), EConvertError);
    EXPECT_EQ(field->AsInteger(), 7);
    EXPECT_EQ(field->AsString(), QStringLiteral("7"));
    EXPECT_EQ(field->AsVariant(), QVariant(7));
    data.Cancel();
}

TEST_F(VendorFields, DisplayValuesAndNulls)
{
    TkvcIntegerField *field = makeField<TkvcIntegerField>(ftInteger);
    openWithRow();
    // The text for true comes first and the text for false after the semicolon.
    field->SetkvcDisplayValues(QStringLiteral("Ja;Nein"));
    field->SetAsInteger(1);
    EXPECT_EQ(field->DisplayText(), QStringLiteral("Ja"));
    field->SetAsInteger(0);
    EXPECT_EQ(field->DisplayText(), QStringLiteral("Nein"));
    EXPECT_EQ(field->AsString(), QStringLiteral("Nein"));
    // With just one text given, false has no text of its own and is shown empty, not as "Nein" or
    // the default word.
    field->SetkvcDisplayValues(QStringLiteral("Ja"));
    EXPECT_EQ(field->DisplayText(), QString());
    field->SetAsInteger(1);
    EXPECT_EQ(field->DisplayText(), QStringLiteral("Ja"));
    EXPECT_EQ(field->Text(), QStringLiteral("Ja"));
    // "Ja" is now the true text, so it reads back as 1.
    field->SetAsString(QStringLiteral("ja"));
    EXPECT_EQ(field->AsInteger(), 1);
    // An empty setting brings back the default word for true, while the stored 1 is unchanged.
    field->SetkvcDisplayValues(QString());
    EXPECT_EQ(field->DisplayText(), QStringLiteral("Wahr"));

    field->Clear();
    EXPECT_TRUE(field->IsNull());
    EXPECT_EQ(field->DisplayText(), QString());
    // A null comes back as an invalid variant, so a caller can tell it from a stored false.
    EXPECT_FALSE(field->AsVariant().isValid());
    // Never null: a missing value reads 0, or 1 where a null counts as true.
    field->SetkvcOptions(kfoBoolean | kfoNoNull);
    EXPECT_FALSE(field->IsNull());
    EXPECT_EQ(field->AsInteger(), 0);
    EXPECT_TRUE(field->kvcNoNullDatabases().contains(dvMSJet));
    // Works in the other direction: changing the vendor set updates the option flag, so the two
    // stay in step.
    field->SetkvcDefaultTrueDatabases({dvMSJet});
    EXPECT_TRUE(field->kvcOptions().testFlag(kfoDefaultTrue));
    EXPECT_EQ(field->AsInteger(), 1);
    // Writing a null doesn't make the field null here, and it reads as true through the default.
    field->SetAsVariant(QVariant());
    EXPECT_EQ(field->AsVariant(), QVariant(true));
    field->SetkvcNoNullDatabases({});
    EXPECT_FALSE(field->kvcOptions().testFlag(kfoNoNull));
    data.Cancel();
}

TEST_F(VendorFields, FloatColumnIsReadTruncated)
{
    TkvcIntegerField *field = makeField<TkvcIntegerField>(ftFloat);
    // In boolean mode the 42 would be kept as 1, so the mode is switched off first.
    field->SetkvcOptions({});
    field->SetkvcFloatDatabases({dvMSJet});
    openWithRow();
    field->SetAsInteger(42);
    EXPECT_EQ(field->AsInteger(), 42);
    EXPECT_EQ(field->DataType(), ftFloat);
    // No decimals appear although the column is a float, as the field still shows an integer.
    EXPECT_EQ(field->DisplayText(), QStringLiteral("42"));
    data.Cancel();
}

struct DateCase
{
    const char *name;
    TDatabaseVendors dateTimeSet, noNullSet, no0Set;
    TFieldType type;
    int size;
    // AsVariant gives null for date 0, even where the row itself holds the 0.
    bool zeroReadsNull;
    // Date 0 is not stored at all and the field becomes null.
    bool zeroClears;
};

TEST_F(VendorFields, DateStorageFollowsTheVendorSets)
{
    // The last two cases differ in where the zero is dealt with: in the no-null set it is stored
    // and hidden on reading, in the no-zero set it is already turned into null on writing. The
    // first case has other vendors in its sets, so dvMSJet gets a plain 4-byte date.
    const DateCase cases[] = {
        {"defaults", {dvOracle}, {dvOracle8}, {}, ftDate, 4, false, false},
        {"date and time", {dvMSJet}, {}, {}, ftDateTime, 8, false, false},
        {"no null", {}, {dvMSJet}, {}, ftDate, 4, true, false},
        {"no zero date", {}, {}, {dvMSJet}, ftDate, 4, true, true},
    };
    for (const DateCase &c : cases) {
        TDataSet ds;
        auto *field = new TkvcDateField(&ds);
        field->SetFieldName(QStringLiteral("d"));
        field->SetDataSet(&ds);
        field->SetkvcDateTimeDatabases(c.dateTimeSet);
        field->SetkvcNoNullDatabases(c.noNullSet);
        field->SetkvcNo0Databases(c.no0Set);
        // Called once all the sets are in place, as Loaded does on its own for a field that is
        // read from a form.
        field->Loaded();
        EXPECT_EQ(field->DataType(), c.type) << c.name;
        EXPECT_EQ(field->GetDataSize(), c.size) << c.name;
        ds.AddFieldDef(QStringLiteral("d"), ftDateTime);
        ds.CreateDataSet();
        ds.Append();
        field->SetAsDateTime(0);
        EXPECT_EQ(field->IsNull(), c.zeroClears) << c.name;
        EXPECT_EQ(field->AsVariant().isNull(), c.zeroReadsNull) << c.name;
        // The same zero as an integer variant, which has to take the same path as
        // SetAsDateTime(0).
        field->SetAsVariant(QVariant(0));
        EXPECT_EQ(field->IsNull(), c.zeroClears) << c.name;
        // Noon on 2004-01-14. The column is ftDateTime in every case, so the half day comes back
        // even where the field reports ftDate.
        field->SetAsDateTime(38000.5);
        EXPECT_EQ(field->AsDateTime(), 38000.5) << c.name;
        EXPECT_FALSE(field->AsVariant().isNull()) << c.name;
        ds.Cancel();
    }
}

TEST_F(VendorFields, DateVendorSetsMoveBetweenEachOther)
{
    TkvcDateField field;
    // The new value replaces the whole set. dvSybase moves over from the date set, and dvOracle,
    // which a new field has in the date-time set, moves back to it.
    field.SetkvcDateTimeDatabases({dvSybase});
    EXPECT_FALSE(field.kvcDateDatabases().contains(dvSybase));
    EXPECT_TRUE(field.kvcDateDatabases().contains(dvOracle)); // left the date-time set
    field.SetkvcNo0Databases({dvMSJet});
    // The no-zero and no-null sets exclude each other and the later call wins, which the lines
    // below show in both directions.
    field.SetkvcNoNullDatabases({dvMSJet});
    EXPECT_TRUE(field.kvcNo0Databases().isEmpty());
    field.SetkvcNo0Databases({dvMSJet});
    EXPECT_FALSE(field.kvcNoNullDatabases().contains(dvMSJet));

    // The framework can force date and time storage for a vendor. The field takes this up in
    // Loaded, without a call to its own setter, and its vendor set shows the change.
    framework->SetForceDateTimeDatebases4kvcFd({dvMSJet});
    TDataSet ds;
    auto *forced = new TkvcDateField(&ds);
    forced->SetDataSet(&ds);
    forced->Loaded();
    EXPECT_EQ(forced->DataType(), ftDateTime);
    EXPECT_TRUE(forced->kvcDateTimeDatabases().contains(dvMSJet));
}

} // namespace
