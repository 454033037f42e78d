// The welding time and mass window: every panel computed when it opens,
// the stored inputs with their digits, a marked non-number.
#include "CalcFixture.h"

#include "welding/calculators/w_schwzeit_masseber.h"

#include <QComboBox>
#include <QTabWidget>
#include <memory>

namespace {

// Holds one calculator window per test and reaches its widgets by object name. open() creates and
// shows the window, the tests type into it through helpers they share with the other calculator
// tests, and t() reads back the text that the recalculation left. Inputs that should be loaded
// from the store have to be written before open().
class TimeAndMass : public CalcWindow
{
protected:
    void open()
    {
        form.reset(CreateForm<Tw_schwzeit_masseber_form>());
        form->show();
    }
    void TearDown() override
    {
        // The window goes before the base class cleans up; left to the member's destructor it
        // would outlive CalcWindow::TearDown().
        form.reset();
        CalcWindow::TearDown();
    }
    // findChild matches the object name and the type and gives null when either differs, so a
    // widget that is no line edit needs its type named, as in c<QTabWidget>("PageControl1").
    template <class T = QLineEdit> T *c(const char *name) { return form->findChild<T *>(QLatin1String(name)); }
    QString t(const char *name) { return c(name)->text(); }
    std::unique_ptr<Tw_schwzeit_masseber_form> form;
};

TEST_F(TimeAndMass, OpensWithEveryPanelComputed)
{
    open();
    const std::pair<const char *, const char *> expected[] = {
        {"e_C12", "77,74"}, {"e_C25", "82"},    {"e_E29", "1"},      {"e_C38", "4,00"},   {"e_C47", "188,4"},
        {"e_E47", "3x4"},   {"e_B5", "332,93"}, {"e_B6", "1498,19"}, {"e_B13", "627,56"}, {"e_B20", "3,58"},
        {"e_F5", "0,59"},   {"e_F13", "0,00"},  {"e_L2", "4800"},
    };
    // The field name is streamed into the message because the loop gives every failure the same
    // line.
    for (const auto &[field, text] : expected)
        EXPECT_EQ(t(field).toStdString(), text) << field;
}

TEST_F(TimeAndMass, TypingRecalculatesItsPanelOnly)
{
    open();
    typeInto(c("e_F12"), QStringLiteral("100"));
    EXPECT_EQ(t("e_F13"), QStringLiteral("3,03"));
    typeInto(c("e_B3"), QStringLiteral("6a"));
    EXPECT_TRUE(red(c("e_B3")));
    EXPECT_TRUE(t("e_B5").isEmpty());
    EXPECT_TRUE(t("e_B6").isEmpty());
    // The value from opening is still there: the bad wall in e_B3 empties its own panel and leaves
    // this one alone.
    EXPECT_EQ(t("e_B13"), QStringLiteral("627,56"));
    c<QComboBox>("cb_schwpos")->setCurrentText(QStringLiteral("PF"));
    EXPECT_EQ(t("e_C24"), QStringLiteral("127,2")); // 60 * 476.9 / 450 * 2
    typeInto(c("e_blechdicke"), QString());
    EXPECT_EQ(t("e_blechdicke"), QStringLiteral("0"));
    // The field shows "0" by now, so these results are blank for a thickness of zero, not for an
    // empty text.
    EXPECT_TRUE(t("e_C12").isEmpty());
    EXPECT_TRUE(t("e_C25").isEmpty());
}

// Every input has the range of its quantity: a negative length, gap, height
// or wall, an included angle of 180 degrees or more, an arc beyond a full
// turn, or a number that is not finite is marked and blanks its panel.
TEST_F(TimeAndMass, AnInputOutsideItsRangeIsMarkedAndBlanksItsPanel)
{
    open();
    struct Case
    {
        const char *field, *text, *result;
    };
    // The angle stops short of its upper limit, so 180 is refused, while the arc includes its own,
    // so 361 is the first whole number refused.
    const Case cases[] = {
        {"e_blechdicke", "-10", "e_C13"},
        {"e_steghoehe", "-1", "e_C13"},
        {"e_wurzelspalt", "-2", "e_C13"},
        {"e_lage", "-1", "e_C13"},
        {"e_offnungswinkel", "180", "e_C12"},
        {"e_offnungswinkel", "250", "e_C13"},
        {"e_offnungswinkel", "-60", "e_C12"},
        {"e_blechdicke", "inf", "e_C12"},
        {"e_2blechdicke", "-20", "e_C43"},
        {"e_2gewaehlt", "-10", "e_C43"},
        {"e_2lage", "-1", "e_C43"},
        {"e_B2", "-2250", "e_B6"},
        {"e_B3", "-6", "e_B5"},
        {"e_B4", "-4500", "e_B6"},
        {"e_B12", "-45", "e_B13"},
        {"e_B12", "361", "e_B13"},
        {"e_B17", "-500", "e_B20"},
        {"e_F2", "-50", "e_F5"},
        {"e_F10", "-2,9", "e_F13"},
        {"e_F12", "-100", "e_F13"},
        {"e_L1", "-50", "e_L2"},
        {"e_J2", "nan", "e_L2"},
    };
    for (const Case &k : cases)
        expectRefused(c(k.field), QLatin1String(k.text), c(k.result));
    // The edges of the ranges are values.
    typeInto(c("e_offnungswinkel"), QStringLiteral("179,9"));
    EXPECT_FALSE(red(c("e_offnungswinkel")));
    // A filled e_C12 also shows that the infinite thickness tried above is no longer in its field.
    EXPECT_FALSE(t("e_C12").isEmpty());
    typeInto(c("e_B12"), QStringLiteral("360"));
    EXPECT_FALSE(red(c("e_B12")));
    EXPECT_FALSE(t("e_B13").isEmpty());
}

// A thin plate: the root never weighs more than the weld.
TEST_F(TimeAndMass, ThinPlateRootIsAtMostTheWeld)
{
    open();
    typeInto(c("e_blechdicke"), QStringLiteral("2"));
    typeInto(c("e_wurzelspalt"), QStringLiteral("1"));
    EXPECT_EQ(t("e_C13"), QStringLiteral("33,83"));
    // The same text as e_C13: on this 2 mm plate the root has reached its cap, the whole weld.
    EXPECT_EQ(t("e_C19"), QStringLiteral("33,83"));
    EXPECT_EQ(t("e_C17"), QStringLiteral("3"));
}

TEST_F(TimeAndMass, StoredInputsKeepTheirDigits)
{
    WritePrgStateStr(QStringLiteral("~\\Schweisszeit-Masseberechnung"), QStringLiteral("Blechdicke"),
                     QStringLiteral("10,125"));
    WritePrgStateStr(QStringLiteral("~\\Massenberechnung\\Konus"), QStringLiteral("klainer"), QStringLiteral("x"));
    open();
    EXPECT_EQ(t("e_blechdicke"), QStringLiteral("10,125"));
    EXPECT_EQ(t("e_F8"), QStringLiteral("0"));
    EXPECT_EQ(t("e_steghoehe"), QStringLiteral("0,00"));
    typeInto(c("e_B4"), QStringLiteral("4500,5"));
    c<QTabWidget>("PageControl1")->setCurrentIndex(2);
    // The old window must be gone before open(): the argument of reset() is evaluated first, so
    // the new window would otherwise load its inputs before the old one had stored them.
    form.reset();
    open();
    EXPECT_EQ(t("e_B4"), QStringLiteral("4500,5"));
    EXPECT_EQ(c<QTabWidget>("PageControl1")->currentIndex(), 2);
    // The scale is not kept.
    EXPECT_EQ(t("e_L1"), QStringLiteral("50"));
}

} // namespace
