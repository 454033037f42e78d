// The SQL text builders and range texts: literals and conditions with and
// without the dialect installed, for several vendors; AND handling, the ISO
// date reader, range texts, and the float formats beneath them.
#include "common2/core/kvcCommonComp.h"
#include "common2/core/kvcDBFramework.h"
#include "common2/core/utlAbstractDBProcedures.h"
#include "common2/db/utlAbstractBase.h"
#include "common2/db/utlFloatText.h"
#include "common2/db/utlMSJetBase.h"
#include "common2/db/utlStdDBText.h"

#include <QLocale>
#include <gtest/gtest.h>
#include <memory>

namespace {

// Holds the framework whose vendor steers the builders. Most builders take no framework argument,
// so a test has to call use() before it asks them for a text.
class SQLText : public ::testing::Test
{
protected:
    // The new framework is constructed before the assignment destroys the old one, so two of them
    // exist for a moment when a test calls this again.
    void use(TDatabaseVendor vendor)
    {
        fw = std::make_unique<TkvcDBFramework>();
        fw->SetDatabaseVendor(vendor);
    }
    // The general part is initialised before the Jet part and TearDown takes them down in reverse.
    // The flag records that there is something to take down.
    void withJetDialect()
    {
        utlAbstractBaseInitialise();
        utlMSJetBaseInitialise();
        dialect = true;
    }
    // Runs after a failed check too, so a dialect installed by one test can't change the texts of
    // the next. The dialect goes before the framework.
    void TearDown() override
    {
        if (dialect) {
            utlMSJetBaseFinalise();
            utlAbstractBaseFinalise();
        }
        fw.reset();
    }

    std::unique_ptr<TkvcDBFramework> fw;
    bool dialect = false;
};

// Fills the record as a data set would: an invalid or null variant sets IsNull, so a test passes
// QVariant() for a field without a value.
TSQLFieldValue fieldValue(const QString &name, TFieldType type, const QVariant &value)
{
    TSQLFieldValue f;
    f.FieldName = name;
    f.DataType = type;
    f.Value = value;
    f.IsNull = !value.isValid() || value.isNull();
    return f;
}

// A day count from 1899-12-30, here 38153, with the time of day as a fraction. That is why the
// tests can add EncodeTime to it, and why the value 0 stands for the base date.
const TDateTime kJune15 = EncodeDate(2004, 6, 15);

} // namespace

TEST_F(SQLText, StringLiteralsWithoutDialectPerVendor)
{
    struct Case
    {
        TDatabaseVendor vendor;
        const char *value;
        // False leaves out the outer quotes, but quotes inside the text are still doubled.
        bool quote;
        const char *expected;
    };
    // The same input shows the vendor rules side by side: the single quote is doubled throughout,
    // the backslash just for dvMySQL and the back-quote just for dvMSSQL. Leading and trailing
    // blanks are kept without the dialect.
    const Case cases[] = {
        {dvMSJet, "O'Neil\\x", true, "'O''Neil\\x'"},
        {dvMSJet, "a`b", true, "'a`b'"},
        {dvSybase, "O'Neil\\x", true, "'O''Neil\\x'"},
        {dvMySQL, "O'Neil\\x", true, "'O''Neil\\\\x'"},
        {dvOracle, "O'Neil\\x", true, "'O''Neil\\x'"},
        {dvOracle8, "O'Neil", false, "O''Neil"},
        {dvMSSQL, "O'Neil`s\\x", true, "'O''Neil``s\\x'"},
        // The empty text is an empty literal everywhere.
        {dvOracle, "", true, "''"},
        {dvOracle, "", false, ""},
        {dvMSJet, "", true, "''"},
        {dvMSJet, "  kept  ", true, "'  kept  '"},
    };
    for (const Case &c : cases) {
        use(c.vendor);
        EXPECT_EQ(SQLStr(QString::fromLatin1(c.value), c.quote), QString::fromLatin1(c.expected))
            << DatabaseVendorName(c.vendor).toStdString() << " " << c.value;
    }
}

TEST_F(SQLText, BuildersAnswerThroughTheDialectWhenItIsInstalled)
{
    use(dvMSJet);
    withJetDialect();
    // Unlike the builder without a dialect, this one drops the outer blanks, and it splices
    // control characters in as CHAR calls: CR and LF split the text into 'a' and 'b' with two
    // calls between them.
    EXPECT_EQ(SQLStr(QStringLiteral("  a\r\nb ")), QStringLiteral("'a'+CHAR(0xD)+CHAR(0xA)+'b'"));
    EXPECT_EQ(SQLStr(QStringLiteral("it's\\"), false), QStringLiteral("it''s\\"));
    EXPECT_EQ(SQLCondLike(QStringLiteral("Ma*"), QStringLiteral("NAME")), QStringLiteral(" NAME LIKE 'Ma%' "));
    EXPECT_EQ(SQLCondStr(QString(), QStringLiteral("NAME")), QStringLiteral("(NAME IS NULL OR NAME='')"));
    // The Jet literal has the month first and fills a one-digit number with a blank, hence "#
    // 6/15/2004#".
    EXPECT_EQ(SQLCondDate(QStringLiteral("D"), kJune15), QStringLiteral("D=# 6/15/2004#"));
    EXPECT_EQ(SQLCondDateTime(QStringLiteral("D"), kJune15 + EncodeTime(8, 0, 0, 0)),
              QStringLiteral("D=# 6/15/2004  8: 0: 0#"));
    // Date 0 counts as no date, so the condition accepts NULL as well as the base date. Its month
    // has two digits and needs no blank.
    EXPECT_EQ(SQLCondDate(QStringLiteral("D"), 0), QStringLiteral("(D IS NULL OR D=#12/30/1899#)"));
    EXPECT_EQ(SQLCondField(fieldValue(QStringLiteral("N"), ftString, QStringLiteral("a\"b"))),
              QStringLiteral("N='a'+CHAR(0x22)+'b'"));
    // The second argument replaces the name held in the field value, so a table alias can be put
    // in front.
    EXPECT_EQ(SQLCondField(fieldValue(QStringLiteral("D"), ftDate, kJune15), QStringLiteral("w.D")),
              QStringLiteral("w.D=# 6/15/2004#"));
}

TEST_F(SQLText, ConditionsWithoutDialect)
{
    // This has to come before the array, as the builders run while its elements are initialised
    // and would otherwise not see the vendor.
    use(dvSybase);
    struct Case
    {
        QString got;
        const char *expected;
    };
    // Empty text and the number 0 also match NULL, as a missing value and an empty one count as
    // the same. A null ftDateTime value differs and gives a plain IS NULL. For LIKE, * becomes %
    // and ? becomes _, and a text without a wildcard turns into an equality. A % already in the
    // text counts as a wildcard, so "10%" keeps LIKE. Floats are cut to a readable length:
    // 0.30000000000000004 is written as 0.3.
    const Case cases[] = {
        {SQLCondLike(QStringLiteral("Ma*"), QStringLiteral("NAME")), " NAME LIKE 'Ma%' "},
        {SQLCondLike(QStringLiteral("M?yer"), QString()), " LIKE 'M_yer' "},
        {SQLCondLike(QStringLiteral("Mayer"), QStringLiteral("NAME")), " NAME='Mayer' "},
        {SQLCondLike(QStringLiteral("10%"), QStringLiteral("P")), " P LIKE '10%' "},
        {SQLCondLike(QString(), QStringLiteral("NAME")), " (NAME IS NULL OR NAME='')"},
        {SQLCondLike(QString(), QString()), "=''"},
        {SQLCondStr(QStringLiteral("O'Neil"), QStringLiteral("NAME")), "NAME='O''Neil'"},
        {SQLCondStr(QString(), QStringLiteral("NAME")), "(NAME IS NULL OR NAME='')"},
        {SQLCondStrOrEmpty(QStringLiteral("NAME"), QStringLiteral("x")), "(NAME='x')"},
        {SQLCondStrOrEmpty(QStringLiteral("NAME"), QString()), "(NAME IS NULL OR NAME='')"},
        {SQLCondInt(5, QStringLiteral("POS")), "POS=5"},
        {SQLCondInt(-3, QStringLiteral("POS")), "POS=-3"},
        {SQLCondInt(0, QStringLiteral("POS")), "(POS IS NULL OR POS=0)"},
        {SQLCondDate(QStringLiteral("D"), kJune15), "D='2004-06-15'"},
        {SQLCondDate(QStringLiteral("D"), 0), "(D IS NULL OR D='1899-12-30')"},
        {SQLCondDateTime(QStringLiteral("D"), kJune15 + EncodeTime(13, 45, 30, 0)), "D='2004-06-15 13:45:30'"},
        {SQLCondField(fieldValue(QStringLiteral("NAME"), ftString, QStringLiteral("it's"))), "NAME='it''s'"},
        {SQLCondField(fieldValue(QStringLiteral("NAME"), ftString, QVariant())), "(NAME IS NULL OR NAME='')"},
        {SQLCondField(fieldValue(QStringLiteral("POS"), ftInteger, QVariant())), "(POS IS NULL OR POS=0)"},
        {SQLCondField(fieldValue(QStringLiteral("POS"), ftWord, 7), QStringLiteral("t.POS")), "t.POS=7"},
        {SQLCondField(fieldValue(QStringLiteral("X"), ftFloat, 2.5)), "X=2.5"},
        {SQLCondField(fieldValue(QStringLiteral("X"), ftFMTBcd, 0.30000000000000004)), "X=0.3"},
        {SQLCondField(fieldValue(QStringLiteral("D"), ftDate, kJune15)), "D='2004-06-15'"},
        {SQLCondField(fieldValue(QStringLiteral("D"), ftDateTime, QVariant())), "D IS NULL"},
        {SQLCondField(fieldValue(QStringLiteral("B"), ftBoolean, true)), "B=True"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(c.got, QString::fromLatin1(c.expected));
    // A blob can't be compared in a condition, so the builder throws and returns no text.
    EXPECT_THROW(SQLCondField(fieldValue(QStringLiteral("P"), ftBlob, QByteArray("x"))), EDatabaseError);
    // The value of an integer field must really be a number. Text that isn't one is refused with
    // an exception and doesn't get into the condition.
    EXPECT_THROW(SQLCondField(fieldValue(QStringLiteral("P"), ftInteger, QStringLiteral("1 OR 1=1"))), EDatabaseError);
}

TEST_F(SQLText, NumbersForSqlNeverDependOnTheLocale)
{
    // A default-constructed QLocale is a copy of the current default, taken here so that it can be
    // put back at the end.
    const QLocale saved;
    // German writes a decimal comma, so a number formatted through the default locale would show
    // at once: "2,5" would be two values in SQL.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(FloatToSQLStr(8, 6, nullptr, 2.5), QStringLiteral("2.5"));
    EXPECT_EQ(FloatToSQLStr(8, 6, nullptr, 3.0), QStringLiteral("3"));
    // All ten digits survive although the first argument is 8, so that argument must not be taken
    // for a limit on the digits here.
    EXPECT_EQ(FloatToSQLStr(8, 6, nullptr, 1234567.891), QStringLiteral("1234567.891"));
    // A half is rounded away from zero: -0.125 is exact in binary and becomes -0.13, not -0.12.
    EXPECT_EQ(FloatToSQLStr(8, 2, nullptr, -0.125), QStringLiteral("-0.13"));
    use(dvMSJet);
    EXPECT_EQ(FloatToSQLStr(8, 6, fw.get(), 2.5), QStringLiteral("2.5"));
    // A framework with another separator gets it, and the text stays as formatted.
    fw->defaultDecimalSeparator = QLatin1Char(',');
    // Here the trailing zero stays, whereas the same value with a point came out as "2.5" above.
    EXPECT_EQ(FloatToSQLStr(8, 2, fw.get(), 2.5), QStringLiteral("2,50"));
    // The formatting must not have changed the default locale on its way.
    EXPECT_EQ(QLocale().decimalPoint(), QStringLiteral(","));
    // The default locale belongs to the whole process, so tests that run later would inherit the
    // German one without this.
    QLocale::setDefault(saved);
}

TEST(SQLTextPlain, FloatToStrTrimmedAndWildcards)
{
    // Fixed with two decimals gives "2.50", from which the trailing zero is taken. For 3.0 below,
    // the separator goes along with its zeros.
    EXPECT_EQ(FloatToStrTrimmed(TkvcFloatFormat::Fixed, 15, 2, 2.5, TFormatSettings::Invariant()),
              QStringLiteral("2.5"));
    EXPECT_EQ(FloatToStrTrimmed(TkvcFloatFormat::Fixed, 15, 3, 3.0, TFormatSettings::Invariant()), QStringLiteral("3"));
    // Without explicit settings the text has a comma and keeps its trailing zero, so the trimming
    // depends on the separator.
    EXPECT_EQ(FloatToStrTrimmed(TkvcFloatFormat::Fixed, 15, 2, 2.5), QStringLiteral("2,50"));
    // The zeros of 100 stand before any decimal separator and belong to the number, so they must
    // stay.
    EXPECT_EQ(FloatToStrTrimmed(TkvcFloatFormat::General, 15, 0, 100.0, TFormatSettings::Invariant()),
              QStringLiteral("100"));
    EXPECT_TRUE(FloatIsZero(0.0));
    // The comparison is exact, with no tolerance: even 1e-300 is not zero.
    EXPECT_FALSE(FloatIsZero(1e-300));

    QString text = QStringLiteral("M*er?");
    // The text is changed in place, and the result tells whether anything was replaced.
    EXPECT_TRUE(WildcardsToSQL(text));
    EXPECT_EQ(text, QStringLiteral("M%er_"));
    text = QStringLiteral("Mayer%");
    // False means that no * or ? was found, not that the text has no wildcard. SQLCondLike still
    // has to look for a % itself.
    EXPECT_FALSE(WildcardsToSQL(text));
    EXPECT_EQ(text, QStringLiteral("Mayer%"));
}

TEST(SQLTextPlain, IsoDateTexts)
{
    struct Case
    {
        const char *text;
        // Lets an empty text, "NULL" and the base date pass as "no date".
        bool nullAllowed;
        bool ok;
        int y, m, d;
    };
    // The form is strict: four, two and two digits joined by hyphens, with nothing behind them.
    // The day must exist in the calendar, so February 29 passes for 2024 and fails for 2023.
    // "null" in small letters fails even where a null is allowed, as the word is compared with its
    // case.
    const Case cases[] = {
        {"2004-06-15", false, true, 2004, 6, 15}, {"2024-02-29", false, true, 2024, 2, 29},
        {"2023-02-29", false, false, 0, 0, 0},    {"2004-02-30", false, false, 0, 0, 0},
        {"2004-13-01", false, false, 0, 0, 0},    {"2004-6-15", false, false, 0, 0, 0},
        {"2004/06/15", false, false, 0, 0, 0},    {"20a4-06-15", false, false, 0, 0, 0},
        {"2004-06-15 ", false, false, 0, 0, 0},   {"", false, false, 0, 0, 0},
        {"NULL", false, false, 0, 0, 0},          {"null", true, false, 0, 0, 0},
    };
    for (const Case &c : cases) {
        // Starts at a value that no case expects, so a reader that reports success without setting
        // the date is noticed.
        TDateTime date = -1;
        EXPECT_EQ(SQLTextToDate(QString::fromLatin1(c.text), date, c.nullAllowed), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(date, EncodeDate(c.y, c.m, c.d)) << c.text;
        }
    }
    // Three spellings of a missing date, which all have to succeed and give day 0.
    for (const char *zero : {"", "NULL", "1899-12-30"}) {
        TDateTime date = -1;
        EXPECT_TRUE(SQLTextToDate(QString::fromLatin1(zero), date, true)) << zero;
        EXPECT_EQ(date, 0.0);
    }
}

TEST(SQLTextPlain, AndHandling)
{
    struct Case
    {
        const char *in;
        const char *expected;
    };
    // The word is removed in any mix of cases, together with the white space round it, tabs and
    // line ends included. It must be a word of its own, so "x=brand" keeps its last three letters,
    // and with nothing in front of it, as in " and ", the text stays as it is.
    const Case removeCases[] = {
        {"a=1 AND \r\n", "a=1"}, {"a=1 and", "a=1"},
        {"a=1\tAnD\t", "a=1"},   {"a=1  \r\n AND", "a=1"},
        {"x=brand", "x=brand"},  {"a=1 AND b=2", "a=1 AND b=2"},
        {" and ", " and "},      {"", ""},
    };
    for (const Case &c : removeCases)
        EXPECT_EQ(RemoveTrailingAnd(QString::fromLatin1(c.in)), QString::fromLatin1(c.expected)) << c.in;

    // An AND that is already there is not doubled and keeps its spelling: "a=1 and  " ends in one
    // blank, still in small letters. Blank input gives an empty text, so no condition starts with
    // a lone AND.
    const Case appendCases[] = {
        {"", ""},
        {"   ", ""},
        {"a=1", "a=1 AND "},
        {"a=1  \r\n", "a=1 AND "},
        {"a=1 AND", "a=1 AND "},
        {"a=1 and  ", "a=1 and "},
        {"x=brand", "x=brand AND "},
    };
    for (const Case &c : appendCases)
        EXPECT_EQ(AppendAnd(QString::fromLatin1(c.in)), QString::fromLatin1(c.expected)) << c.in;

    // A trailing AND on either side is dropped before the two are joined, and an empty side adds
    // no AND at all.
    EXPECT_EQ(CombineConditions(QStringLiteral("a=1"), QStringLiteral("b=2 AND ")), QStringLiteral("a=1 AND b=2"));
    EXPECT_EQ(CombineConditions(QStringLiteral("a=1 AND "), QStringLiteral("b=2")), QStringLiteral("a=1 AND b=2"));
    EXPECT_EQ(CombineConditions(QString(), QStringLiteral("b=2 and")), QStringLiteral("b=2"));
    EXPECT_EQ(CombineConditions(QStringLiteral("a=1"), QString()), QStringLiteral("a=1"));
}

TEST(SQLTextPlain, RangeTexts)
{
    struct Case
    {
        QString got;
        const char *expected;
    };
    // A bound of 0 means that the side is open, and two zeros give no text. A positive digit count
    // sets fixed decimals, so 1 gives "2,5 - 10,0", while a negative one sets significant digits:
    // -3 turns 1.23456 into 1,23 and leaves 2 without decimals. One-sided texts have two blanks
    // before the unit and two-sided texts have one. The integer version writes an open range as
    // the bare number, with no sign before it.
    const Case cases[] = {
        {FloatRangeToText(QStringLiteral("mm"), QString(), -5, 0, 20), "<= 20  mm"},
        {FloatRangeToText(QStringLiteral("mm"), QStringLiteral("t "), 1, 2.5, 0), "t >= 2,5  mm"},
        {FloatRangeToText(QStringLiteral("mm"), QString(), 1, 2.5, 10), "2,5 - 10,0 mm"},
        {FloatRangeToText(QStringLiteral("mm"), QString(), -3, 1.23456, 2), "1,23 - 2 mm"},
        {FloatRangeToText(QStringLiteral("mm"), QString(), 2, 0, 0), ""},
        {FloatRangeToStr(-5, 0, 0, 20), "<= 20"},
        {FloatRangeToStr(5, 2, 1.5, 3), "1,50 - 3,00"},
        {FloatRangeToStr(5, 1, 7, 0), ">= 7,0"},
        {FloatRangeToStr(5, 1, 0, 0), ""},
        {FloatRangeToStr(-4, 0, 0.5, 1, TFormatSettings::Invariant()), "0.5 - 1"},
        {IntRangeToStr(0, 7), "7"},
        {IntRangeToStr(3, 0), "3"},
        {IntRangeToStr(0, 0), ""},
        {IntRangeToStr(3, 7), "3 - 7"},
        {IntToStrWithSuffix(0, QStringLiteral(" mm")), ""},
        {IntToStrWithSuffix(5, QStringLiteral(" mm")), "5 mm"},
        {IntToStrWithSuffix(-2, QStringLiteral("x")), "-2x"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(c.got, QString::fromLatin1(c.expected));
}

TEST(FloatText, FormatsOfThePlatform)
{
    struct Case
    {
        double v;
        TkvcFloatFormat f;
        int p;
        // Decimals for Fixed, but the least number of exponent digits for Exponent: 2 gives
        // "E+03".
        int d;
        const char *expected;
    };
    // Rounding works on the decimal digits with halves away from zero, so 1.005 becomes 1.01
    // although its binary value lies slightly below. The precision is applied before the decimals:
    // 123456.789 with 8 digits is first 123456.79 and then filled up with zeros. A Fixed value
    // that rounds to zero loses its minus sign, and 1e20, too large for 15 digits, changes to the
    // exponent form. General changes to it for small numbers between 0.00001 and 0.000001.
    const Case cases[] = {
        {2.5, TkvcFloatFormat::Fixed, 15, 2, "2.50"},
        {2.5, TkvcFloatFormat::Fixed, 15, 0, "3"},
        {-2.5, TkvcFloatFormat::Fixed, 15, 0, "-3"},
        {0.15, TkvcFloatFormat::Fixed, 15, 1, "0.2"},
        {1.005, TkvcFloatFormat::Fixed, 15, 2, "1.01"},
        {123456.789, TkvcFloatFormat::Fixed, 8, 6, "123456.790000"},
        {0.004, TkvcFloatFormat::Fixed, 15, 2, "0.00"},
        {-0.004, TkvcFloatFormat::Fixed, 15, 2, "0.00"},
        {99.96, TkvcFloatFormat::Fixed, 15, 1, "100.0"},
        {1e20, TkvcFloatFormat::Fixed, 15, 2, "1E+20"},
        {0.0, TkvcFloatFormat::Fixed, 15, 3, "0.000"},
        {20.0, TkvcFloatFormat::General, 5, 0, "20"},
        {1.23456, TkvcFloatFormat::General, 3, 0, "1.23"},
        {0.5, TkvcFloatFormat::General, 15, 0, "0.5"},
        {1234567.0, TkvcFloatFormat::General, 4, 0, "1.235E6"},
        {0.000001, TkvcFloatFormat::General, 15, 0, "1E-6"},
        {0.00001, TkvcFloatFormat::General, 15, 0, "0.00001"},
        {0.1 + 0.2, TkvcFloatFormat::General, 15, 0, "0.3"},
        {0.0, TkvcFloatFormat::General, 15, 0, "0"},
        {1500.0, TkvcFloatFormat::Exponent, 4, 2, "1.500E+03"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(FloatToTextF(c.v, c.f, c.p, c.d), QString::fromLatin1(c.expected)) << c.v;
    EXPECT_EQ(FloatToTextF(2.5, TkvcFloatFormat::Fixed, 15, 2, QLatin1Char(',')), QStringLiteral("2,50"));
}

TEST_F(SQLText, FieldConditionsOfDataSetFields)
{
    // The columns have to be defined before CreateDataSet, which builds the data set from them.
    TDataSet ds;
    ds.AddFieldDef(QStringLiteral("NAME"), ftString, 40);
    ds.AddFieldDef(QStringLiteral("POS"), ftInteger);
    ds.AddFieldDef(QStringLiteral("X"), ftFloat);
    ds.AddFieldDef(QStringLiteral("D"), ftDate);
    ds.AddFieldDef(QStringLiteral("DT"), ftDateTime);
    ds.AddFieldDef(QStringLiteral("PIC"), ftBlob);
    ds.CreateDataSet();
    ds.Append();
    ds.FieldByName(QStringLiteral("NAME"))->SetAsString(QStringLiteral("O'Neil"));
    ds.FieldByName(QStringLiteral("X"))->SetAsFloat(2.5);
    ds.FieldByName(QStringLiteral("D"))->SetAsDateTime(kJune15);
    ds.FieldByName(QStringLiteral("DT"))->SetAsDateTime(kJune15 + EncodeTime(13, 45, 30, 0));
    // POS and PIC were given no value, so both are null in the posted row.
    ds.Post();

    use(dvSybase);
    EXPECT_EQ(SQLCondField(ds.FieldByName(QStringLiteral("NAME"))), QStringLiteral("NAME='O''Neil'"));
    // The null integer is treated like 0, and the given name appears in both halves of the
    // condition.
    EXPECT_EQ(SQLCondField(ds.FieldByName(QStringLiteral("POS")), QStringLiteral("t.POS")),
              QStringLiteral("(t.POS IS NULL OR t.POS=0)"));
    EXPECT_EQ(SQLCondField(ds.FieldByName(QStringLiteral("X"))), QStringLiteral("X=2.5"));
    EXPECT_EQ(SQLCondField(ds.FieldByName(QStringLiteral("D"))), QStringLiteral("D='2004-06-15'"));
    EXPECT_EQ(SQLCondField(ds.FieldByName(QStringLiteral("DT"))), QStringLiteral("DT='2004-06-15 13:45:30'"));
    // The type decides here, not the content: the blob is null and is refused all the same.
    EXPECT_THROW(SQLCondField(ds.FieldByName(QStringLiteral("PIC"))), EDatabaseError);

    // From here on the same row is put through the Jet dialect, so a difference in the texts comes
    // from the vendor and the dialect and not from the data.
    use(dvMSJet);
    withJetDialect();
    ds.Edit();
    ds.FieldByName(QStringLiteral("POS"))->SetAsInteger(12);
    ds.Post();
    EXPECT_EQ(SQLCondField(ds.FieldByName(QStringLiteral("POS"))), QStringLiteral("POS=12"));
    EXPECT_EQ(SQLCondField(ds.FieldByName(QStringLiteral("D"))), QStringLiteral("D=# 6/15/2004#"));
    // The time follows the date after one blank, as 13 fills both places of the hour. An hour of 8
    // would bring a second blank.
    EXPECT_EQ(SQLCondField(ds.FieldByName(QStringLiteral("DT"))), QStringLiteral("DT=# 6/15/2004 13:45:30#"));
    EXPECT_EQ(SQLCondField(ds.FieldByName(QStringLiteral("NAME"))), QStringLiteral("NAME='O''Neil'"));
    EXPECT_THROW(SQLCondField(ds.FieldByName(QStringLiteral("PIC"))), EDatabaseError);
}

// A number may be typed with a comma or a point and with blanks round it, but the whole text has
// to be one number. "1,2,3" has a separator too many, and "1 OR 1=1" starts with a number but
// doesn't end there.
TEST(SQLTextPlain, NumbersTypedIntoASearchMask)
{
    const struct
    {
        const char *text;
        bool ok;
        // Compared just for texts that are accepted. 1e999 is beyond the range of a double and
        // must fail, as must "inf" and "nan", which have no place in a condition.
        double value;
    } cases[] = {{"12", true, 12},    {" 2,5 ", true, 2.5}, {"168.3", true, 168.3}, {"-1", true, -1},
                 {"", false, 0},      {"  ", false, 0},     {"abc", false, 0},      {"1 OR 1=1", false, 0},
                 {"1,2,3", false, 0}, {"inf", false, 0},    {"nan", false, 0},      {"1e999", false, 0}};
    for (const auto &c : cases) {
        double value = 0;
        EXPECT_EQ(ReadMaskNumber(QString::fromLatin1(c.text), value), c.ok) << c.text;
        if (c.ok) {
            EXPECT_DOUBLE_EQ(value, c.value) << c.text;
        }
    }
}
