// The SQL dialects: literals and conditions of the ISO-style base and of
// MS Jet, the hooks the dialect unit installs, the dialect registry and the
// connect hooks.
#include "common2/core/kvcCommonComp.h"
#include "common2/core/kvcDBFramework.h"
#include "common2/core/utlAbstractDBProcedures.h"
#include "common2/db/utlAbstractBase.h"
#include "common2/db/utlMSJetBase.h"
#include "platform/jet/JetEngine.h"
#include "support/TempFolder.h"

#include <QLocale>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>

namespace {

// The base answers as an ISO-style engine that wants a login.
class IsoBase : public TAbstractBase
{
public:
    using TAbstractBase::TAbstractBase;
    // The answer drives BeforeConnectProc: with true the hook turns floIntegrated into
    // floLoginPrompt, while another method such as floConnect stays as it was set.
    bool NeedsLogin() override { return true; }
    void AfterConnect() override { ++afterConnectCalls; }
    // Static, because the dialect is made inside the registered factory and the test never holds
    // the object. The count lives on between tests, so a test has to set it to 0 before it counts.
    static int afterConnectCalls;
};
int IsoBase::afterConnectCalls = 0;

const TDateTime kNewYear = EncodeDate(2025, 1, 1);
// Hour, minute and second each have one digit, so the two ways of padding can be told apart: zeros
// in the ISO form (09:05:07), blanks in the Jet form ( 9: 5: 7).
const TDateTime kNewYearMorning = EncodeDate(2025, 1, 1) + EncodeTime(9, 5, 7, 0);

// IsNull is derived from the value, so a case only has to pass QVariant() to get a NULL field. An
// empty but non-null string keeps IsNull false and reaches the dialect as a real value.
TSQLFieldValue fieldValue(const QString &name, TFieldType type, const QVariant &value)
{
    TSQLFieldValue f;
    f.FieldName = name;
    f.DataType = type;
    f.Value = value;
    f.IsNull = !value.isValid() || value.isNull();
    return f;
}

// Turns the output parameter of StrToSQL into a return value. With quote the result is a complete
// literal; without it only the escaped text comes back, with no apostrophes around it.
QString str(TAbstractBase &d, const QString &v, bool quote)
{
    QString t;
    d.StrToSQL(v, quote, t);
    return t;
}

} // namespace

TEST(DialectLiterals, DatesOfBaseAndJet)
{
    IsoBase iso(nullptr);
    TMSJetBase jet(nullptr);
    struct Case
    {
        TAbstractBase *dialect;
        bool quote;
        bool withTime;
        TDateTime value;
        const char *expected;
    };
    // Jet writes month/day/year between # signs only when quoting is asked for; unquoted it gives
    // the same ISO text as the base. Each one-digit part is filled with a blank to two places, so
    // June 5 becomes "# 6/ 5/2024#" and December 15 "#12/15/2024#".
    const Case cases[] = {
        {&iso, true, false, kNewYear, "'2025-01-01'"},
        {&iso, false, false, kNewYear, "2025-01-01"},
        {&iso, true, true, kNewYearMorning, "'2025-01-01 09:05:07'"},
        {&iso, false, true, kNewYearMorning, "2025-01-01 09:05:07"},
        {&jet, true, false, kNewYear, "# 1/ 1/2025#"},
        {&jet, false, false, kNewYear, "2025-01-01"},
        {&jet, true, false, EncodeDate(2024, 6, 5), "# 6/ 5/2024#"},
        {&jet, true, false, EncodeDate(2024, 12, 15), "#12/15/2024#"},
        {&jet, true, true, kNewYearMorning, "# 1/ 1/2025  9: 5: 7#"},
        {&jet, false, true, kNewYearMorning, "2025-01-01 09:05:07"},
        {&jet, true, true, EncodeDate(2024, 12, 15) + EncodeTime(23, 59, 58, 0), "#12/15/2024 23:59:58#"},
    };
    for (const Case &c : cases) {
        QString text;
        if (c.withTime)
            c.dialect->DateTimeToSQL(c.quote, text, c.value);
        else
            c.dialect->DateToSQL(c.quote, text, c.value);
        EXPECT_EQ(text, QString::fromLatin1(c.expected));
    }
}

TEST(DialectLiterals, StringsOfTheBaseDoubleApostropheAndBackslash)
{
    IsoBase iso(nullptr);
    EXPECT_EQ(str(iso, QStringLiteral("O'Brien"), true), QStringLiteral("'O''Brien'"));
    EXPECT_EQ(str(iso, QStringLiteral("O'Brien"), false), QStringLiteral("O''Brien"));
    // In the C++ source each pair of backslashes is one character, so the value holds a single
    // backslash and the literal is expected to hold two.
    EXPECT_EQ(str(iso, QStringLiteral("C:\\dir"), true), QStringLiteral("'C:\\\\dir'"));
    // The base keeps outer blanks inside the literal, whereas the Jet dialect cuts them when it
    // quotes.
    EXPECT_EQ(str(iso, QStringLiteral(" padded "), true), QStringLiteral("' padded '"));
    // A null QString still has to give a complete empty literal, otherwise the statement around it
    // would have a gap.
    EXPECT_EQ(str(iso, QString(), true), QStringLiteral("''"));
}

TEST(DialectLiterals, JetStrings)
{
    TMSJetBase jet(nullptr);
    struct Case
    {
        const char *value;
        bool quote;
        const char *expected;
    };
    // A quoted Jet string is trimmed first, which is why blank-tab-blank ends as '' and not as
    // CHAR(0x9). Then every double quote, tab or line break in these cases leaves the literal as a
    // CHAR() term joined with +: a, tab, b becomes 'a'+CHAR(0x9)+'b', and a lone double quote
    // gives CHAR(0x22) with no empty '' beside it. Unquoted text keeps its blanks and line breaks,
    // but apostrophes and backticks are doubled in both forms.
    const Case cases[] = {
        {"abc", true, "'abc'"},
        {"  abc  ", true, "'abc'"},
        {"", true, "''"},
        {" \t ", true, "''"},
        {"ab\r\ncd", true, "'ab'+CHAR(0xD)+CHAR(0xA)+'cd'"},
        {"\"", true, "CHAR(0x22)"},
        {"\"\"", true, "CHAR(0x22)+CHAR(0x22)"},
        {"a\tb", true, "'a'+CHAR(0x9)+'b'"},
        {"say \"hi\"", true, "'say '+CHAR(0x22)+'hi'+CHAR(0x22)"},
        {"O'Brien", true, "'O''Brien'"},
        {"x`y", true, "'x``y'"},
        // Jet knows no backslash escape: a backslash stays single.
        {"C:\\dir\\it's", true, "'C:\\dir\\it''s'"},
        {"C:\\dir\\it's`", false, "C:\\dir\\it''s``"},
        {"  kept  ", false, "  kept  "},
        {"line\r\nbreak", false, "line\r\nbreak"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(str(jet, QString::fromLatin1(c.value), c.quote), QString::fromLatin1(c.expected)) << c.value;
}

// Checks the escaping against the engine instead of against expected text: what StrToSQL doubles
// or splits into CHAR() terms must be stored as the original characters.
TEST(DialectLiterals, JetLiteralsReadBackThroughTheEngineAsWritten)
{
    TempFolder tmp;
    JetDatabase db;
    db.open(tmp.file(QStringLiteral("literals.mdb")));
    db.execute(QStringLiteral("CREATE TABLE t (id INTEGER PRIMARY KEY, s VARCHAR(100))"));
    TMSJetBase jet(nullptr);
    const char *const values[] = {"a`b", "``", "O'Brien`s", "x\r\n`y\"z", "`", "plain"};
    // Each value uses two ids, an odd one for the row written as a literal and the next even one
    // for the row written as a parameter: "a`b" gets 1 and 2, "``" gets 3 and 4.
    int id = 0;
    for (const char *raw : values) {
        const QString v = QString::fromUtf8(raw);
        SCOPED_TRACE(raw);
        // as a literal, written and read back, also after rewriting it from what was read
        db.execute(QStringLiteral("INSERT INTO t VALUES (%1, %2)").arg(++id).arg(str(jet, v, true)));
        JetStatement st = db.prepare(QStringLiteral("SELECT s FROM t WHERE id = %1").arg(id));
        ASSERT_TRUE(st.step());
        const QString read = st.text(0);
        EXPECT_EQ(read, v);
        // Writes the row again from the text just read. If a doubled character were stored
        // doubled, the value would grow with each such round and no longer equal the parameter
        // row.
        db.execute(QStringLiteral("UPDATE t SET s = %1 WHERE id = %2").arg(str(jet, read, true)).arg(id));
        // as a parameter: the same text, found by the literal conditions
        db.execute(QStringLiteral("INSERT INTO t VALUES (?, ?)"), {++id, v});
        QString condition, like;
        jet.StrCondition(v, QStringLiteral("s"), condition);
        // The added asterisk makes LikeCondition write LIKE with a % at the end; without a
        // wildcard it would fall back to an equals sign and repeat the check above.
        jet.LikeCondition(v + QLatin1Char('*'), QStringLiteral("s"), like);
        for (const QString &where : {condition, like}) {
            JetStatement count = db.prepare(QStringLiteral("SELECT count(*) FROM t WHERE ") + where);
            ASSERT_TRUE(count.step()) << where.toStdString();
            // At least 2 and not exactly 2, because the LIKE pattern may also find earlier rows:
            // for "`" the pattern "`%" matches ids 9 and 10 and also ids 3 and 4, which hold "``".
            EXPECT_GE(count.int64(0), 2) << where.toStdString();
        }
        // One distinct text over both ids means the literal row and the parameter row hold the
        // same characters.
        JetStatement same =
            db.prepare(QStringLiteral("SELECT count(DISTINCT s) FROM t WHERE id IN (%1, %2)").arg(id - 1).arg(id));
        ASSERT_TRUE(same.step());
        EXPECT_EQ(same.int64(0), 1);
    }
}

TEST(DialectLiterals, FloatsAreLocaleFreeAndTrimmed)
{
    const QLocale saved;
    // German writes a decimal comma, so a conversion that followed the default locale would give
    // "2,5", which SQL reads as two values. The default is global to the process and must be put
    // back at the end.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    TMSJetBase jet(nullptr);
    struct Case
    {
        int precision;
        int digits;
        double value;
        const char *expected;
    };
    // Digits limits the places after the point: 1/3 with 2 digits gives "0.33" and 0.005 gives
    // "0.01". Trailing zeros are dropped, and with them the point itself, so 3.000 becomes "3".
    const Case cases[] = {
        {8, 6, 2.50, "2.5"},
        {8, 6, 3.000, "3"},
        {8, 6, -0.125, "-0.125"},
        {8, 6, 0.0, "0"},
        {15, 2, 1.0 / 3.0, "0.33"},
        {8, 2, 0.005, "0.01"},
        // No literal is rounded to fewer than 15 significant digits.
        {8, 6, 1234567.891, "1234567.891"},
        {2, 2, 1234.5, "1234.5"},
    };
    for (const Case &c : cases) {
        QString text;
        jet.FloatToSQL(c.precision, c.digits, c.value, text);
        EXPECT_EQ(text, QString::fromLatin1(c.expected)) << c.value;
    }
    // The comma must still be in force here. This shows that FloatToSQL got its point without
    // switching the default locale for the rest of the program.
    EXPECT_EQ(QLocale().decimalPoint(), QStringLiteral(","));
    QLocale::setDefault(saved);
}

TEST(DialectConditions, FieldConditionsByType)
{
    TMSJetBase jet(nullptr);
    struct Case
    {
        TSQLFieldValue field;
        const char *column;
        const char *expected;
    };
    // An empty column falls back to FieldName; a given one such as "w.NAME" replaces it. NULL is
    // handled by type: strings also match '' and integers also match 0, while floats and dates
    // test IS NULL alone. An empty string is treated like NULL. Integers given as text may have
    // outer blanks, so " 12 " gives POS=12, and a date may come as a TDateTime or as a QDate.
    const Case cases[] = {
        {fieldValue("NAME", ftString, QStringLiteral("Mayer")), "", "NAME='Mayer'"},
        {fieldValue("NAME", ftString, QStringLiteral("Mayer")), "w.NAME", "w.NAME='Mayer'"},
        {fieldValue("NAME", ftString, QString(QLatin1String(""))), "", "(NAME IS NULL OR NAME='')"},
        {fieldValue("NAME", ftString, QVariant()), "", "(NAME IS NULL OR NAME='')"},
        {fieldValue("NAME", ftWideString, QStringLiteral("a\"b")), "", "NAME='a'+CHAR(0x22)+'b'"},
        {fieldValue("NOTE", ftMemo, QStringLiteral("it's")), "", "NOTE='it''s'"},
        {fieldValue("ID", ftGuid, QStringLiteral("{1-2}")), "", "ID='{1-2}'"},
        {fieldValue("POS", ftInteger, QVariant()), "", "(POS IS NULL OR POS=0)"},
        {fieldValue("POS", ftSmallint, QVariant()), "", "(POS IS NULL OR POS=0)"},
        {fieldValue("POS", ftInteger, 42), "", "POS=42"},
        {fieldValue("POS", ftAutoInc, -7), "", "POS=-7"},
        {fieldValue("POS", ftLargeint, qlonglong(9000000000LL)), "", "POS=9000000000"},
        {fieldValue("POS", ftInteger, QStringLiteral(" 12 ")), "", "POS=12"},
        {fieldValue("X", ftFloat, 2.5), "", "X=2.5"},
        {fieldValue("X", ftCurrency, 1234567.891), "", "X=1234567.891"},
        {fieldValue("X", ftBCD, 0.1), "", "X=0.1"},
        {fieldValue("X", ftFloat, QVariant()), "", "X IS NULL"},
        {fieldValue("D", ftDate, kNewYear), "", "D=# 1/ 1/2025#"},
        {fieldValue("D", ftDate, QDate(2025, 1, 1)), "", "D=# 1/ 1/2025#"},
        {fieldValue("D", ftDateTime, kNewYearMorning), "", "D=# 1/ 1/2025  9: 5: 7#"},
        {fieldValue("D", ftTimeStamp, kNewYearMorning), "", "D=# 1/ 1/2025  9: 5: 7#"},
        {fieldValue("D", ftDate, QVariant()), "", "D IS NULL"},
        {fieldValue("B", ftBoolean, true), "", "B=True"},
        {fieldValue("B", ftBoolean, false), "", "B=False"},
    };
    for (const Case &c : cases) {
        QString text;
        jet.FieldCondition(c.field, QString::fromLatin1(c.column), text);
        EXPECT_EQ(text, QString::fromLatin1(c.expected)) << c.expected;
    }
}

TEST(DialectConditions, FieldConditionRefusesBlobsAndInvalidNumbers)
{
    TMSJetBase jet(nullptr);
    // A value that can't be written as a literal of its field type has to raise and not be
    // shortened or guessed: 2.5 is not cut to 2 for an integer field, text that merely begins with
    // a number is not read up to its first odd character, and NaN has no SQL form. Binary fields
    // are refused whatever they hold.
    const TSQLFieldValue refused[] = {
        fieldValue("PIC", ftBlob, QByteArray("\x01\x02")),
        fieldValue("PIC", ftGraphic, QByteArray("x")),
        fieldValue("POS", ftInteger, QStringLiteral("5 OR 1=1")),
        fieldValue("POS", ftInteger, 2.5),
        fieldValue("X", ftFloat, QStringLiteral("1; DROP TABLE t")),
        fieldValue("X", ftFloat, std::numeric_limits<double>::quiet_NaN()),
        fieldValue("B", ftBoolean, QStringLiteral("maybe")),
        fieldValue("D", ftDate, QStringLiteral("tomorrow")),
    };
    for (const TSQLFieldValue &f : refused) {
        QString text;
        EXPECT_THROW(jet.FieldCondition(f, QString(), text), EDatabaseError) << f.FieldName.toStdString();
    }
}

TEST(DialectConditions, StringAndLikeConditions)
{
    TMSJetBase jet(nullptr);
    struct Case
    {
        bool like;
        const char *value;
        const char *column;
        const char *expected;
    };
    // In LIKE conditions * becomes % and ? becomes _, while % and _ already in the value stay and
    // count as wildcards too. A value with none of them is compared with an equals sign. An empty
    // column leaves only operator and value. The blanks around the results are part of the
    // expected text. For an empty value without a column the two methods differ: StrCondition
    // gives " IS NULL", LikeCondition "=''".
    const Case cases[] = {
        {false, "Mayer", "NAME", "NAME='Mayer'"},
        {false, "Mayer", "", "='Mayer'"},
        {false, "", "NAME", "(NAME IS NULL OR NAME='')"},
        {false, "", "", " IS NULL"},
        {true, "Ma*", "NAME", " NAME LIKE 'Ma%' "},
        {true, "M?yer", "", " LIKE 'M_yer' "},
        {true, "50%", "N", " N LIKE '50%' "},
        {true, "a_b", "N", " N LIKE 'a_b' "},
        {true, "Mayer", "NAME", " NAME='Mayer' "},
        {true, "Mayer", "", "='Mayer' "},
        {true, "", "NAME", " (NAME IS NULL OR NAME='')"},
        {true, "", "", "=''"},
        {true, "O'*", "NAME", " NAME LIKE 'O''%' "},
    };
    for (const Case &c : cases) {
        QString text;
        if (c.like)
            jet.LikeCondition(QString::fromLatin1(c.value), QString::fromLatin1(c.column), text);
        else
            jet.StrCondition(QString::fromLatin1(c.value), QString::fromLatin1(c.column), text);
        EXPECT_EQ(text, QString::fromLatin1(c.expected)) << c.value;
    }
}

// --- the unit: registry, hooks, connect hooks ----------------------------------------------

class DialectUnit : public ::testing::Test
{
protected:
    // Runs after every test, also where the Jet unit was never started or the base has already
    // been ended, so both calls have to cope with having nothing left to end. The Jet unit goes
    // first, in reverse of the start order.
    void TearDown() override
    {
        utlMSJetBaseFinalise();
        utlAbstractBaseFinalise();
    }
};

TEST_F(DialectUnit, WithoutRegisteredClassTheFirstUseIsAProgrammingFault)
{
    // Only the base unit is started, so no dialect class is registered. The fault therefore shows
    // at the first use of a dialect and not at the start.
    utlAbstractBaseInitialise();
    try {
        GetDefaultDialect();
        FAIL() << "no assertion";
    } catch (const EAssertionFailed &e) {
        EXPECT_TRUE(e.Message().startsWith(QStringLiteral("\r\nImplementation module utl*Base is not in project\r\n")))
            << e.what();
        EXPECT_TRUE(e.Message().contains(QStringLiteral("utlAbstractBase")));
    }
}

TEST_F(DialectUnit, HooksForwardToTheJetDialect)
{
    utlAbstractBaseInitialise();
    utlMSJetBaseInitialise();
    const TAbstractDBProcedures &p = AbstractDBProcedures;
    // ASSERT and not EXPECT, because the hooks are called directly below and an empty one must end
    // the test here.
    ASSERT_TRUE(p.DateToSQLProc && p.DateTimeToSQLProc && p.StrToSQLProc && p.FloatToSQLProc && p.FieldConditionProc
                && p.StrConditionProc && p.LikeConditionProc);
    ASSERT_TRUE(FrameworkGlobals.BeforeConnectProc && FrameworkGlobals.AfterConnectProc);

    QString text;
    p.DateToSQLProc(true, nullptr, text, kNewYear);
    EXPECT_EQ(text, QStringLiteral("# 1/ 1/2025#"));
    p.DateTimeToSQLProc(true, nullptr, text, kNewYearMorning);
    EXPECT_EQ(text, QStringLiteral("# 1/ 1/2025  9: 5: 7#"));
    p.StrToSQLProc(QStringLiteral(" x'y "), true, text);
    EXPECT_EQ(text, QStringLiteral("'x''y'"));
    p.FloatToSQLProc(8, 6, 2.5, text);
    EXPECT_EQ(text, QStringLiteral("2.5"));
    p.StrConditionProc(QStringLiteral("a"), QStringLiteral("C"), text);
    EXPECT_EQ(text, QStringLiteral("C='a'"));
    p.LikeConditionProc(QStringLiteral("a*"), QStringLiteral("C"), text);
    EXPECT_EQ(text, QStringLiteral(" C LIKE 'a%' "));
    EXPECT_NE(dynamic_cast<TMSJetBase *>(GetDialect(nullptr)), nullptr);
    // Without a connection GetDialect has to hand out the very same object as GetDefaultDialect,
    // not a second dialect of the same class.
    EXPECT_EQ(GetDialect(nullptr), GetDefaultDialect());
}

TEST_F(DialectUnit, StartAndEndAreCountedAndEndClearsEverything)
{
    utlAbstractBaseInitialise();
    utlAbstractBaseInitialise();
    utlMSJetBaseInitialise();
    // Two starts are open, so this end only lowers the count to 1 and the hooks stay. The next one
    // reaches 0 and clears them, even though the Jet unit has not been ended yet.
    utlAbstractBaseFinalise();
    EXPECT_TRUE(AbstractDBProcedures.StrToSQLProc); // still one start open
    utlAbstractBaseFinalise();
    EXPECT_FALSE(AbstractDBProcedures.StrToSQLProc);
    EXPECT_FALSE(AbstractDBProcedures.DateToSQLProc);
    EXPECT_FALSE(AbstractDBProcedures.FieldConditionProc);
    EXPECT_FALSE(FrameworkGlobals.BeforeConnectProc);
    EXPECT_FALSE(FrameworkGlobals.AfterConnectProc);
}

TEST_F(DialectUnit, BeforeConnectFollowsWhetherTheDialectWantsALogin)
{
    utlAbstractBaseInitialise();
    utlMSJetBaseInitialise();
    TkvcDBFramework fw;
    // Set beforehand so that the hook has something to clear: Jet needs no login, and the hook is
    // expected to choose floIntegrated and drop this option.
    fw.SetOptions(fwdbUseWinUser);
    FrameworkGlobals.BeforeConnectProc(&fw);
    EXPECT_EQ(fw.DatabaseLoginMethod(), floIntegrated);
    EXPECT_FALSE(fw.Options().testFlag(fwdbUseWinUser));

    // A dialect that wants a login turns the integrated method into a prompt.
    utlAbstractBaseFinalise();
    // The base unit is ended and started again so that the next dialect is made from IsoBase and
    // no longer from the Jet class. The framework keeps floIntegrated from the first half, which
    // is the input for the change to a prompt.
    utlAbstractBaseInitialise();
    RegisterDialectClass([](QObject *c) { return std::make_unique<IsoBase>(c); });
    FrameworkGlobals.BeforeConnectProc(&fw);
    EXPECT_EQ(fw.DatabaseLoginMethod(), floLoginPrompt);
    // Only the integrated method is replaced. A method chosen otherwise has to survive the hook,
    // even with a dialect that wants a login.
    fw.SetDatabaseLoginMethod(floConnect);
    FrameworkGlobals.BeforeConnectProc(&fw);
    EXPECT_EQ(fw.DatabaseLoginMethod(), floConnect);
}

TEST_F(DialectUnit, AfterConnectRunsOnlyOnAConnectedDatabase)
{
    utlAbstractBaseInitialise();
    RegisterDialectClass([](QObject *c) { return std::make_unique<IsoBase>(c); });
    TkvcDBFramework fw;
    // A plain QObject is enough as a connection, since the hook goes by the property named
    // "Connected", which setProperty adds at run time. A real connection must offer its state
    // under the same name.
    QObject connection;
    fw.SetDefaultDatabase(&connection);
    IsoBase::afterConnectCalls = 0;
    connection.setProperty("Connected", false);
    FrameworkGlobals.AfterConnectProc(&fw);
    EXPECT_EQ(IsoBase::afterConnectCalls, 0);
    connection.setProperty("Connected", true);
    FrameworkGlobals.AfterConnectProc(&fw);
    EXPECT_EQ(IsoBase::afterConnectCalls, 1);
    // The dialect was made for the framework's connection.
    EXPECT_EQ(GetDefaultDialect()->Connection(), &connection);
}
