// The preheat window: the pages computed from the inputs as loaded, a text
// that is no number marked red with the results emptied, and the inputs
// stored and read back with the digits the user typed.
#include "CalcFixture.h"

#include "welding/calculators/w_vorwaermtemp.h"

#include <QTabWidget>
#include <QTableWidget>
#include <memory>

namespace {

const QString kCet = QStringLiteral("~\\Worwaermtemp\\CET");
const QString kCev = QStringLiteral("~\\Worwaermtemp\\CEV");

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
    typeInto(c("e_CET_Mn"), QStringLiteral("1,6"));
    EXPECT_FALSE(red(c("e_CET_Mn")));
    EXPECT_EQ(t("e_CET"), QStringLiteral("0,38"));
    // An emptied field becomes "0" at once.
    typeInto(c("e_CET_Mn"), QString());
    EXPECT_EQ(t("e_CET_Mn"), QStringLiteral("0"));
    EXPECT_EQ(t("e_CET"), QStringLiteral("0,22"));
    typeInto(c("e_CET_Si"), QStringLiteral("0,9"));
    EXPECT_EQ(t("e_CET"), QStringLiteral("Höchstwerte überschritten"));
    EXPECT_EQ(t("e_CET_dicke"), QStringLiteral("-"));
    typeInto(c("e_CEV_t"), QStringLiteral("19,99"));
    typeInto(c("e_CEV_Mn"), QStringLiteral("0,6"));
    EXPECT_EQ(t("e_CEV_vorwaermtemp"), QStringLiteral("keine Vorwärmung nötig"));
}

TEST_F(Preheat, InputsComeBackWithTheirStoredDigits)
{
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
    SetCurrentLanguage(9);
    form->SetLanguage(9);
    EXPECT_EQ(t("e_CET_dicke"), QStringLiteral("from 20mm"));
    EXPECT_EQ(t("e_CEV_eignung"), QStringLiteral("Limited suitablity"));
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Preheat temperature"));
}

} // namespace
