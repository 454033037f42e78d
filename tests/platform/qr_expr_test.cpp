// The expression language of report expressions and the number masks.
#include "platform/qr/QREvaluator.h"

#include <gtest/gtest.h>

namespace {

// Fixed answers for everything an expression can ask from outside. Page and time are constants, so
// results with DATE, TIME or PAGENUMBER are the same on every run.
TQRExprEnvironment environment()
{
    TQRExprEnvironment env;
    env.Field = [](const QString &q, const QString &f, QVariant &v) {
        // A field may be named without a query or with qry in any case; another prefix counts as
        // unknown.
        if (!q.isEmpty() && q.compare(QLatin1String("qry"), Qt::CaseInsensitive) != 0)
            return false;
        // The field leer exists but holds no value. It is answered with true, so it reads as empty
        // text, whereas a name not in this list is an error.
        static const QVariantMap fields = {{"name", QStringLiteral("Meier")},
                                           {"vorname", QStringLiteral("Anna")},
                                           {"amount", 12.5},
                                           {"count_", 3},
                                           {"leer", QVariant()},
                                           {"datum", QDate(2024, 2, 29)}};
        // A direct lookup in the map would respect case, so the keys are compared one by one. This
        // is how [Name] finds name.
        for (auto it = fields.begin(); it != fields.end(); ++it)
            if (it.key().compare(f, Qt::CaseInsensitive) == 0) {
                v = it.value();
                return true;
            }
        return false;
    };
    env.PageNumber = [] { return 4; };
    env.Now = [] { return EncodeDate(2025, 3, 7) + EncodeTime(14, 5, 9, 0); };
    return env;
}

struct Case
{
    const char *expression;
    const char *text;
};

TEST(QRExpression, ResultsAsText)
{
    // Some rows fix less obvious rules. COPY counts from 1, so position 9 of Schweissnaht starts
    // at naht, and a start past the end gives empty text. INT(7.9) + FRAC(2.25) is 7 + 0.25. A
    // date plus 1 is the next day, here across the end of a leap February.
    const Case cases[] = {
        {"'gedruckt am ' +DATE", "gedruckt am 07.03.2025"},
        {"name + ', ' + vorname", "Meier, Anna"},
        {"qry.name", "Meier"},
        {"[Name]", "Meier"},
        {"1 + 2 * 3", "7"},
        {"(1 + 2) * 3", "9"},
        {"-amount / 2", "-6,25"},
        {"amount * count_", "37,5"},
        {"'Seite ' + STR(PAGENUMBER)", "Seite 4"},
        {"IF(amount > 10, 'gross', 'klein')", "gross"},
        {"IF(name = 'Meier' AND NOT (count_ <> 3), 'ja', 'nein')", "ja"},
        {"IF(leer = '', 'leer', 'voll')", "leer"},
        {"count_ >= 3 OR FALSE", "True"},
        {"'abc' < 'abd'", "True"},
        {"UPPER(name) + LOWER('XY') + PRETTY('hALLO')", "MEIERxyHallo"},
        {"COPY('Schweissnaht', 9, 4)", "naht"},
        {"COPY('abc', 5, 2)", ""},
        {"INT(7.9) + FRAC(2.25)", "7,25"},
        {"DIV(17, 5)", "3"},
        {"SQRT(16)", "4"},
        {"FORMATNUMERIC('#,##0.00', 1234.5)", "1.234,50"},
        {"FORMATNUMERIC('0.0', amount)", "12,5"},
        {"datum", "29.02.2024"},
        {"datum + 1", "01.03.2024"},
        {"TIME", "14:05:09"},
        {"'It''s'", "It's"},
        {"leer + 'x'", "x"},
        {"", ""},
    };
    const TQRExprEnvironment env = environment();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.expression);
        // The result is turned into text with the environment's own format, which supplies the
        // decimal comma.
        EXPECT_EQ(TQREvaluator::Evaluate(QString::fromUtf8(c.expression), env).AsText(env.Format),
                  QString::fromUtf8(c.text));
    }
}

TEST(QRExpression, ErrorsNameTheProblem)
{
    // Only part of each message is compared. Unknown names are repeated as they were typed, with
    // their prefix. In the last row, 1 is already a complete expression, so the second number is
    // left over.
    const struct
    {
        const char *expression;
        const char *message;
    } cases[] = {
        {"unknown + 1", "Unknown identifier 'unknown'"},
        {"other.name", "Unknown identifier 'other.name'"},
        {"'open", "Unterminated string"},
        {"1 +", "Operand expected"},
        {"(1 + 2", "')' expected"},
        {"NOSUCH(1)", "Unknown function 'NOSUCH'"},
        {"IF(1, 2)", "Wrong number of arguments for IF"},
        {"1 / 0", "Division by zero"},
        {"1 2", "Unexpected"},
    };
    const TQRExprEnvironment env = environment();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.expression);
        try {
            TQREvaluator::Evaluate(QString::fromUtf8(c.expression), env);
            // ADD_FAILURE records the miss and goes on, so one expression without an error does
            // not hide the remaining rows.
            ADD_FAILURE() << "no error";
        } catch (const EQRExpressionError &e) {
            EXPECT_TRUE(e.Message().contains(QString::fromUtf8(c.message))) << e.what();
        }
    }
}

TEST(QRExpression, AggregatesAddUpRecordsUntilReset)
{
    double value = 0;
    TQRExprEnvironment env;
    // Answers any field name with the current value, which is captured by reference. Changing the
    // variable therefore acts as moving to the next record.
    env.Field = [&](const QString &, const QString &, QVariant &v) {
        v = value;
        return true;
    };
    TQREvaluator sum, count, avg, mx, mn;
    sum.Prepare(QStringLiteral("SUM(x * 2)"));
    count.Prepare(QStringLiteral("COUNT"));
    avg.Prepare(QStringLiteral("AVERAGE(x)"));
    mx.Prepare(QStringLiteral("MAX(x)"));
    // The aggregate may sit inside a larger expression; only its own part runs over the records,
    // and the rest is worked out around it.
    mn.Prepare(QStringLiteral("'min ' + STR(MIN(x))"));
    EXPECT_TRUE(sum.IsAggregate());
    // An evaluator without a prepared expression is no aggregate.
    EXPECT_FALSE(TQREvaluator().IsAggregate());
    for (double v : {3.0, 1.0, 5.0}) {
        value = v;
        // One Update per record feeds each evaluator; Value then reads the result. For 3, 1 and 5
        // the sum of x * 2 is 18 and the average is 9 / 3 = 3.
        for (TQREvaluator *e : {&sum, &count, &avg, &mx, &mn})
            e->Update(env);
    }
    EXPECT_EQ(sum.Value(env).AsNumber(), 18);
    EXPECT_EQ(count.Value(env).AsNumber(), 3);
    EXPECT_EQ(avg.Value(env).AsNumber(), 3);
    EXPECT_EQ(mx.Value(env).AsNumber(), 5);
    EXPECT_EQ(mn.Value(env).AsText(), QStringLiteral("min 1"));
    // Reset clears what was added up but keeps the expression, so Value still works and gives 0.
    sum.Reset();
    EXPECT_EQ(sum.Value(env).AsNumber(), 0);
}

TEST(QRFormatFloat, Masks)
{
    // A 0 in a mask forces a digit and a # drops it when not needed, so 0.5 under #.## prints ,5.
    // A second section serves negative values and replaces the minus sign. Halves round away from
    // zero: -2.25 becomes (2,3). The value -1.005 gives -1,01 although its binary form lies
    // slightly nearer to zero. A negative value that rounds to zero loses its sign.
    const struct
    {
        const char *mask;
        double value;
        const char *text;
    } cases[] = {
        {"0.00", 3.14159, "3,14"}, {"#,##0.00", 1234567.891, "1.234.567,89"},
        {"#,##0", 999, "999"},     {"0.##", 2.5, "2,5"},
        {"0.##", 2, "2"},          {"#.##", 0.5, ",5"},
        {"000", 7, "007"},         {"0.0 'mm'", 12.34, "12,3 mm"},
        {"0.00", -1.005, "-1,01"}, {"0.0;(0.0)", -2.25, "(2,3)"},
        {"0", 0.4, "0"},           {"0.00", -0.001, "0,00"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.mask);
        EXPECT_EQ(QRFormatFloat(QString::fromUtf8(c.mask), c.value), QString::fromUtf8(c.text));
    }
    TFormatSettings point;
    point.DecimalSeparator = QLatin1Char('.');
    point.ThousandSeparator = QLatin1Char(',');
    EXPECT_EQ(QRFormatFloat(QStringLiteral("#,##0.00"), 1234.5, point), QStringLiteral("1,234.50"));
    // A null character switches grouping off, even though the mask asks for it.
    point.ThousandSeparator = QChar();
    EXPECT_EQ(QRFormatFloat(QStringLiteral("#,##0.00"), 1234.5, point), QStringLiteral("1234.50"));
    // The third section is used for zero.
    EXPECT_EQ(QRFormatFloat(QStringLiteral("0.0;-0.0;'null'"), 0, point), QStringLiteral("null"));
    // A tiny value must not slip into exponent notation.
    EXPECT_EQ(QRFormatFloat(QStringLiteral("0.00"), 0.0000001, point), QStringLiteral("0.00"));
    // Rounding carries into the whole part, which grows by a digit.
    EXPECT_EQ(QRFormatFloat(QStringLiteral("0.0"), 99.96, point), QStringLiteral("100.0"));
}

} // namespace
