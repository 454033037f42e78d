// The preheat window: the pages computed from the inputs as loaded, a text
// that is no number marked red with the results emptied, and the inputs
// stored and read back with the digits the user typed.
#include "CalcFixture.h"

#include "welding/calculators/w_vorwaermtemp.h"

#include <QTabWidget>
#include <QTableWidget>
#include <memory>

namespace {

// The branches have to be spelled exactly as the window spells them. With any other spelling the
// stored values would go unread and the design texts would appear instead.
const QString kCet = QStringLiteral("~\\Worwaermtemp\\CET");
const QString kCev = QStringLiteral("~\\Worwaermtemp\\CEV");

// Owns the preheat window of one test. open() creates and shows it, which loads the stored inputs
// and computes both pages, so anything written to the store must come first. Destroying the window
// writes the inputs back, and the tests use reset() followed by open() as a restart of the
// program.
class Preheat : public CalcWindow
{
protected:
    void open()
    {
        form.reset(CreateForm<Tw_vorwaermtemp_form>());
        form->show();
    }
    void TearDown() override
    {
        // The window is destroyed while the base fixture is still set up; as a member it would
        // otherwise live on past CalcWindow::TearDown().
        form.reset();
        CalcWindow::TearDown();
    }
    template <class T = QLineEdit> T *c(const char *name) { return form->findChild<T *>(QLatin1String(name)); }
    QString t(const char *name) { return c(name)->text(); }
    std::unique_ptr<Tw_vorwaermtemp_form> form;
};

TEST_F(Preheat, OpensWithTheDefaultsComputed)
{
    open();
    EXPECT_EQ(t("e_CET"), QStringLiteral("0,38"));
    EXPECT_EQ(t("e_CET_vorwaermtemp"), QStringLiteral("133"));
    EXPECT_EQ(t("e_CET_dicke"), QStringLiteral("ab 20mm"));
    EXPECT_EQ(t("e_CEV"), QStringLiteral("0,52"));
    EXPECT_EQ(t("e_CEV_vorwaermtemp"), QStringLiteral("150 °C ... 250 °C"));
    EXPECT_EQ(t("e_CEV_eignung"), QStringLiteral("Bedingte Schweißeignung"));
    // The guide table keeps its column titles in row 0 as ordinary items, so the last of its
    // entries is in row 4.
    auto *grid = c<QTableWidget>("sg_vorwaerm");
    EXPECT_EQ(grid->item(0, 2)->text(), QStringLiteral("Empfehlung für Elektrodentyp"));
    EXPECT_EQ(grid->item(4, 0)->text(), QStringLiteral("über 0,60"));
}

TEST_F(Preheat, ALetterMarksItsFieldAndEmptiesTheResultsOfItsPage)
{
    open();
    typeInto(c("e_CET_Mn"), QStringLiteral("1,6x"));
    EXPECT_TRUE(red(c("e_CET_Mn")));
    EXPECT_FALSE(red(c("e_CET_C")));
    EXPECT_TRUE(t("e_CET").isEmpty());
    EXPECT_TRUE(t("e_CET_vorwaermtemp").isEmpty());
    EXPECT_EQ(t("e_CEV"), QStringLiteral("0,52")); // the other page stays
    // Correcting the text has to clear the mark and bring the result back without the window being
    // reopened.
    typeInto(c("e_CET_Mn"), QStringLiteral("1,6"));
    EXPECT_FALSE(red(c("e_CET_Mn")));
    EXPECT_EQ(t("e_CET"), QStringLiteral("0,38"));
    // An emptied field becomes "0" at once.
    typeInto(c("e_CET_Mn"), QString());
    EXPECT_EQ(t("e_CET_Mn"), QStringLiteral("0"));
    // Without manganese the sum falls by 0.16, from 0.377 to 0.217.
    EXPECT_EQ(t("e_CET"), QStringLiteral("0,22"));
    typeInto(c("e_CET_Si"), QStringLiteral("0,9"));
    EXPECT_EQ(t("e_CET"), QStringLiteral("Höchstwerte überschritten"));
    EXPECT_EQ(t("e_CET_dicke"), QStringLiteral("-"));
    // Both changes are needed. The thickness matters only below a CEV of 0.45, and the lower
    // manganese brings it from 0.519 to 0.18 + 0.10 + 0.052 + 0.037 = 0.369.
    typeInto(c("e_CEV_t"), QStringLiteral("19,99"));
    typeInto(c("e_CEV_Mn"), QStringLiteral("0,6"));
    EXPECT_EQ(t("e_CEV_vorwaermtemp"), QStringLiteral("keine Vorwärmung nötig"));
}

// The window shows the advice of the limit for a value that shows as it.
TEST_F(Preheat, ABandLimitTypedInGetsTheLimitsAdvice)
{
    open();
    // With the other alloying contents at zero the CET is just C + Mn/10, so the pairs below land
    // exactly on a limit or one hundredth under it.
    const char *const cetZero[] = {"e_CET_Cr", "e_CET_Mo", "e_CET_Ni", "e_CET_Cu", "e_CET_V", "e_CET_Si"};
    for (const char *name : cetZero)
        typeInto(c(name), QStringLiteral("0"));
    struct CetCase
    {
        const char *C, *Mn, *shown, *band;
    };
    for (const CetCase &k : {CetCase{"0,18", "1,60", "0,34", "ab 20mm"}, CetCase{"0,17", "1,60", "0,33", "ab 30mm"},
                             CetCase{"0,24", "1,60", "0,40", "ab 8mm"}, CetCase{"0,08", "1,40", "0,22", "ab 50mm"}}) {
        typeInto(c("e_CET_C"), QLatin1String(k.C));
        typeInto(c("e_CET_Mn"), QLatin1String(k.Mn));
        EXPECT_EQ(t("e_CET").toStdString(), k.shown) << k.C << " " << k.Mn;
        EXPECT_EQ(t("e_CET_dicke").toStdString(), k.band) << k.C << " " << k.Mn;
    }
    const char *const cevZero[] = {"e_CEV_Cr", "e_CEV_Mo", "e_CEV_V", "e_CEV_Ni", "e_CEV_Cu"};
    for (const char *name : cevZero)
        typeInto(c(name), QStringLiteral("0"));
    // At this thickness a CEV that fell just short of 0.45 would show no need for preheating, so a
    // rounding slip at the limit cannot go unnoticed.
    typeInto(c("e_CEV_t"), QStringLiteral("10"));
    typeInto(c("e_CEV_C"), QStringLiteral("0,25"));
    typeInto(c("e_CEV_Mn"), QStringLiteral("1,20"));
    EXPECT_EQ(t("e_CEV"), QStringLiteral("0,45"));
    EXPECT_EQ(t("e_CEV_vorwaermtemp"), QStringLiteral("150 °C ... 250 °C"));
    EXPECT_EQ(t("e_CEV_eignung"), QStringLiteral("Bedingte Schweißeignung"));
    SetCurrentLanguage(9);
    form->SetLanguage(9);
    EXPECT_EQ(t("e_CEV_eignung"), QStringLiteral("Limited suitablity"));
}

// A content below 0 or above 100 per cent, a negative thickness or a number
// that is not finite is marked like a letter and leaves its page's results
// empty: no negative CET, no "Tp -900".
TEST_F(Preheat, AnInputOutsideItsRangeIsMarkedAndEmptiesTheResults)
{
    open();
    struct Case
    {
        const char *field, *text, *result;
    };
    // 1e300 is finite and is refused only for lying above 100, whereas inf and nan are refused as
    // not finite.
    const Case cases[] = {
        {"e_CET_C", "-1,5", "e_CET"}, {"e_CET_Mn", "100,5", "e_CET"}, {"e_CET_Ni", "1e300", "e_CET"},
        {"e_CET_Cu", "inf", "e_CET"}, {"e_CEV_C", "-0,01", "e_CEV"},  {"e_CEV_Cr", "101", "e_CEV"},
        {"e_CEV_t", "-20", "e_CEV"},  {"e_CEV_Ni", "nan", "e_CEV"},
    };
    for (const Case &k : cases)
        expectRefused(c(k.field), QLatin1String(k.text), c(k.result));
    // The limits themselves are contents.
    typeInto(c("e_CEV_Cr"), QStringLiteral("100"));
    EXPECT_FALSE(red(c("e_CEV_Cr")));
    typeInto(c("e_CET_C"), QStringLiteral("0"));
    EXPECT_FALSE(red(c("e_CET_C")));
}

TEST_F(Preheat, InputsComeBackWithTheirStoredDigits)
{
    // Three decimals show that loading does not round to the two of the design texts. The stored
    // word "viel" is no number and comes back as "0", unlike a missing value, which leaves the
    // design text in place.
    WritePrgStateStr(kCet, QStringLiteral("C"), QStringLiteral("0,185"));
    WritePrgStateStr(kCet, QStringLiteral("Mn"), QStringLiteral("viel"));
    WritePrgStateStr(kCev, QStringLiteral("t"), QStringLiteral("12,5"));
    open();
    EXPECT_EQ(t("e_CET_C"), QStringLiteral("0,185"));
    EXPECT_EQ(t("e_CET_Mn"), QStringLiteral("0"));
    EXPECT_EQ(t("e_CET_Cr"), QStringLiteral("0,09")); // nothing stored: the design text
    EXPECT_EQ(t("e_CEV_t"), QStringLiteral("12,5"));
    typeInto(c("e_CEV_Cu"), QStringLiteral("0,055"));
    c<QTabWidget>("PageControl1")->setCurrentIndex(2);
    // The inputs reach the store when the window is destroyed, so the value is read back only
    // after this.
    form.reset();
    QString stored;
    ASSERT_TRUE(ReadPrgStateStr(kCev, QStringLiteral("Cu"), stored));
    EXPECT_EQ(stored, QStringLiteral("0,055"));
    open();
    EXPECT_EQ(t("e_CEV_Cu"), QStringLiteral("0,055"));
    EXPECT_EQ(c<QTabWidget>("PageControl1")->currentIndex(), 2);
}

TEST_F(Preheat, ResultsFollowTheLanguageOfTheComputation)
{
    open();
    // The program language is set before the window is told to switch, and the results already on
    // show have to change without any typing.
    SetCurrentLanguage(9);
    form->SetLanguage(9);
    EXPECT_EQ(t("e_CET_dicke"), QStringLiteral("from 20mm"));
    EXPECT_EQ(t("e_CEV_eignung"), QStringLiteral("Limited suitablity"));
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Preheat temperature"));
}

} // namespace
