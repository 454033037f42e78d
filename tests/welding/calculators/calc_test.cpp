// The unit converter window: the field that last had the focus drives the
// conversion, a change of group starts from zeros, and closing only hides.
#include "CalcFixture.h"

#include "welding/calculators/calc.h"

#include "common/kvEdit.h"

#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <memory>

namespace {

// Each test gets a fresh, visible converter, built after the base fixture is set up. The tests
// pick a group by clicking its tool button and type into one of the fields numbered from 1; the
// window then remembers that field as the driving one and rewrites the others from it. The fixture
// owns the form, so the tests may close it but must not delete it.
class Converter : public CalcWindow
{
protected:
    void SetUp() override
    {
        CalcWindow::SetUp();
        form.reset(CreateForm<Tcalc_form>());
        form->show();
    }
    void TearDown() override
    {
        // The form has to go before the base fixture is torn down; left to the member's
        // destructor, it would outlive that step.
        form.reset();
        CalcWindow::TearDown();
    }
    QString text(int f) { return form->Edit(f)->text(); }
    void choose(const char *button) { form->findChild<QToolButton *>(QLatin1String(button))->click(); }
    std::unique_ptr<Tcalc_form> form;
};

TEST_F(Converter, OpensOnWorkWithZerosAndNoDrivingField)
{
    EXPECT_EQ(form->Group(), 6);
    // 0 means that no field drives yet, since the fields count from 1.
    EXPECT_EQ(form->SourceField(), 0);
    EXPECT_EQ(form->findChild<QLabel *>(QStringLiteral("RxTitle"))->text(), QStringLiteral("Arbeit"));
    for (int f = 1; f <= 5; ++f) {
        EXPECT_TRUE(form->Edit(f)->isVisible()) << f;
        EXPECT_EQ(text(f), QStringLiteral("0")) << f;
    }
    EXPECT_FALSE(form->Edit(6)->isVisible());
    EXPECT_EQ(form->UnitLabel(5)->text(), QStringLiteral("kWh"));
}

TEST_F(Converter, TheFocusedFieldDrivesTheOthers)
{
    choose("but9"); // temperature
    // 100 degrees Celsius give 100 * 1.8 + 32 = 212 Fahrenheit and 100 + 273.15 = 373.15 Kelvin.
    typeInto(form->Edit(1), QStringLiteral("100"));
    EXPECT_EQ(form->SourceField(), 1);
    EXPECT_EQ(text(2), QStringLiteral("212,0000"));
    EXPECT_EQ(text(3), QStringLiteral("373,1500"));
    EXPECT_EQ(text(1), QStringLiteral("100")); // the source keeps its text
    // The driving role moves to field 3, so field 1 is now a result and its typed 100 is
    // overwritten: 0 Kelvin is -273.15 Celsius, and -273.15 * 1.8 + 32 = -459.67 Fahrenheit.
    typeInto(form->Edit(3), QStringLiteral("0"));
    EXPECT_EQ(form->SourceField(), 3);
    EXPECT_EQ(text(1), QStringLiteral("-273,1500"));
    EXPECT_EQ(text(2), QStringLiteral("-459,6700"));
    // A text that is no number converts as 0, hence the 32 and 273.15 of zero Celsius.
    typeInto(form->Edit(1), QStringLiteral("abc"));
    EXPECT_EQ(text(2), QStringLiteral("32,0000"));
    EXPECT_EQ(text(3), QStringLiteral("273,1500"));
}

TEST_F(Converter, ChangingTheGroupStartsFromZerosOfTheDrivingField)
{
    choose("but9");
    typeInto(form->Edit(1), QStringLiteral("20"));
    choose("but2"); // pressure: the driving field 1 now shows 0 bar
    EXPECT_EQ(form->Group(), 1);
    // The driving field shows a plain "0", while the fields converted from it carry the group's
    // decimals. The two forms of zero show that field 1 is still the source after the change.
    EXPECT_EQ(text(1), QStringLiteral("0"));
    EXPECT_EQ(text(2), QStringLiteral("0,00000"));
    EXPECT_EQ(text(3), QStringLiteral("0,00000"));
    choose("but6"); // power, six fields
    typeInto(form->Edit(5), QStringLiteral("2"));
    // With field 5 out of reach no visible field drives, so both stay at the plain "0" instead of
    // a formatted result.
    choose("but7"); // mass: field 5 lies beyond its two fields
    EXPECT_EQ(text(1), QStringLiteral("0"));
    EXPECT_EQ(text(2), QStringLiteral("0"));
    EXPECT_FALSE(form->Edit(3)->isVisible());
}

TEST_F(Converter, HeatTransferPairsKeepToThemselves)
{
    choose("but11");
    EXPECT_TRUE(form->findChild<QFrame *>(QStringLiteral("Bevel2"))->isVisible());
    typeInto(form->Edit(1), QStringLiteral("1"));
    // Taken after field 1 was typed and before field 3 is, so any later write into the third pair
    // shows as a difference.
    const QString f5 = text(5), f6 = text(6);
    typeInto(form->Edit(3), QStringLiteral("10"));
    EXPECT_EQ(text(4), QStringLiteral("5,7779")); // the IT btu per hour, foot and degree F
    // Still the result of the 1 typed into field 1, as 1 / 4.1868 = 0.2388; typing into field 3
    // converts field 4 alone.
    EXPECT_EQ(text(2), QStringLiteral("0,2388"));
    EXPECT_EQ(text(5), f5);
    EXPECT_EQ(text(6), f6);
}

TEST_F(Converter, ClosingOnlyHidesAndKeepsGroupAndValues)
{
    choose("but5"); // length
    typeInto(form->Edit(3), QStringLiteral("2"));
    form->close();
    EXPECT_FALSE(form->isVisible());
    // The same object is shown again, so a form that deleted itself on closing would leave the
    // fixture with a dangling pointer. The 2 in field 3 is still the source of 2 * 25.4 = 50.8 in
    // field 1.
    form->show();
    EXPECT_EQ(form->Group(), 2);
    EXPECT_EQ(text(1), QStringLiteral("50,800000"));
    EXPECT_EQ(text(3), QStringLiteral("2"));
}

TEST_F(Converter, TranslatesButtonsButKeepsUnitLabels)
{
    form->SetLanguage(9);
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Conversion of technical units"));
    EXPECT_EQ(form->findChild<QToolButton *>(QStringLiteral("but9"))->text(), QStringLiteral("Temperature"));
    EXPECT_EQ(form->findChild<QPushButton *>(QStringLiteral("BitBtn1"))->text(), QStringLiteral("Close"));
    EXPECT_EQ(form->UnitLabel(1)->text(), QStringLiteral("J"));
    choose("but9");
    EXPECT_EQ(form->findChild<QLabel *>(QStringLiteral("RxTitle"))->text(), QStringLiteral("Temperature"));
}

TEST_F(Converter, TheTitleFollowsALanguageSwitchAtOnce)
{
    auto *title = form->findChild<QLabel *>(QStringLiteral("RxTitle"));
    EXPECT_EQ(title->text(), QStringLiteral("Arbeit"));
    // The current language and the form's own texts are switched by separate calls. No group is
    // chosen between them and the check, so SetLanguage itself must renew the title.
    SetCurrentLanguage(9);
    form->SetLanguage(9);
    EXPECT_EQ(title->text(), QStringLiteral("Work"));
    choose("but11");
    EXPECT_EQ(title->text(), QStringLiteral("Heat transfer"));
    // Switching back while heat transfer is shown proves that the title is taken from the current
    // group and not from the one the window opened with.
    SetCurrentLanguage(7);
    form->SetLanguage(7);
    EXPECT_EQ(title->text(), QString::fromUtf8("Wärmeübertragung"));
}

} // namespace
