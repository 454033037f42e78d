// The calculators' one reader of an input field: a number of the field's
// range after the locale, the red mark for anything else (a text that is no
// number, a number that is not finite or lies outside the range), and the
// empty field that becomes "0" where the window allows it.
#include "CalcFixture.h"

#include "welding/calculators/calc_fields.h"

#include <QLineEdit>

namespace {

// The fixture gives its single line edit to both readers. CalcReadField answers in three ways, by
// its result, the out value and the mark on the field, while CalcReadInputField also rewrites an
// empty text. The edit is reused from text to text, so each read has to set or clear the mark left
// by the one before.
class CalcFields : public CalcWindow
{
protected:
    QLineEdit edit;
};

TEST_F(CalcFields, EveryRangeTakesItsLimitsAndMarksWhatLiesOutside)
{
    struct Case
    {
        const char *range;
        TCalcRange limits;
        const char *text;
        bool ok;
        double value;
    };
    // The limits show which ends belong to a range: 100 and 360 pass, while an opening angle of
    // 179,99 passes and 180 does not. 1e400 overflows a double and so counts as not finite, and
    // 1.5 fails because the decimal sign here is the comma.
    const Case cases[] = {
        {"length", kCalcLength, "0", true, 0},
        {"length", kCalcLength, "2,5", true, 2.5},
        {"length", kCalcLength, "1e300", true, 1e300},
        {"length", kCalcLength, "-0,01", false, 0},
        {"length", kCalcLength, "-5", false, 0},
        {"content", kCalcContent, "0", true, 0},
        {"content", kCalcContent, "100", true, 100},
        {"content", kCalcContent, "100,01", false, 0},
        {"content", kCalcContent, "-0,1", false, 0},
        {"content", kCalcContent, "1e300", false, 0},
        {"opening angle", kCalcOpeningAngle, "0", true, 0},
        {"opening angle", kCalcOpeningAngle, "179,99", true, 179.99},
        {"opening angle", kCalcOpeningAngle, "180", false, 0},
        {"opening angle", kCalcOpeningAngle, "-1", false, 0},
        {"arc angle", kCalcArcAngle, "360", true, 360},
        {"arc angle", kCalcArcAngle, "360,5", false, 0},
        {"any", kCalcAnyNumber, "-273,15", true, -273.15},
        {"any", kCalcAnyNumber, "inf", false, 0},
        {"any", kCalcAnyNumber, "nan", false, 0},
        {"any", kCalcAnyNumber, "1e400", false, 0},
        {"any", kCalcAnyNumber, "1.5", false, 0},
        {"any", kCalcAnyNumber, "", false, 0},
    };
    for (const Case &c : cases) {
        edit.setText(QString::fromUtf8(c.text));
        // No case expects -1, so a refused text must really write 0; leaving v untouched would
        // fail.
        double v = -1;
        EXPECT_EQ(CalcReadField(&edit, v, c.limits), c.ok) << c.range << " " << c.text;
        EXPECT_DOUBLE_EQ(v, c.value) << c.range << " " << c.text;
        EXPECT_EQ(CalcFieldMarked(&edit), !c.ok) << c.range << " " << c.text;
        EXPECT_EQ(red(&edit), !c.ok) << c.range << " " << c.text;
    }
}

TEST_F(CalcFields, AnEmptyInputBecomesZeroButANumberOutsideItsRangeStaysMarked)
{
    double v = -1;
    edit.setText(QString());
    EXPECT_TRUE(CalcReadInputField(&edit, v, TFormatSettings(), kCalcLength));
    EXPECT_EQ(edit.text(), QStringLiteral("0"));
    EXPECT_FALSE(CalcFieldMarked(&edit));
    // Only an empty text is replaced by "0". A refused number stays as typed and carries the mark.
    edit.setText(QStringLiteral("-3"));
    EXPECT_FALSE(CalcReadInputField(&edit, v, TFormatSettings(), kCalcLength));
    EXPECT_EQ(edit.text(), QStringLiteral("-3"));
    EXPECT_TRUE(CalcFieldMarked(&edit));
    // The field still carries the mark of -3 here, so this read also proves that a good number
    // clears it.
    edit.setText(QStringLiteral("3"));
    EXPECT_TRUE(CalcReadInputField(&edit, v, TFormatSettings(), kCalcLength));
    EXPECT_DOUBLE_EQ(v, 3);
    EXPECT_FALSE(red(&edit));
}

} // namespace
