// The filler-metal calculator window: typing recalculates but loading does
// not, every type gets its own values back, stored indexes are clamped, a
// text that is no number is marked, and a cleared thickness clears results.
#include "CalcFixture.h"

#include "welding/calculators/w_qs_sntest.h"

#include "common2/core/utlPrgState.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QRadioButton>
#include <QTabWidget>
#include <memory>

namespace {

// Root of the window's stored values. Those kept per weld type lie one level deeper, under a
// subkey such as \VNaht or \INahtEinseitig.
const QString kKey = QStringLiteral("~\\SZW");

// Drives one real window through its named child widgets. The window lives in form, and a test has
// to call open() before any of the helpers below, which look their widgets up in it.
class FillerMetal : public CalcWindow
{
protected:
    void open()
    {
        // Stored values that a test prepares have to be written before this call, because the
        // window loads them while it opens.
        form.reset(CreateForm<Tw_qs_sntest_form>());
        form->show();
    }
    void reopen()
    {
        // The old window has to be gone before the new one is built, so that the new one reads
        // what the old one left behind. open() alone would build the second window first, since
        // reset() gets its argument before it deletes the old object.
        form.reset();
        open();
    }
    void TearDown() override
    {
        // Without this the window would live until the fixture's destructor, which runs after the
        // base class has torn down its part.
        form.reset();
        CalcWindow::TearDown();
    }
    // Finds a child by object name and type, a line edit unless told otherwise. findChild gives
    // null when either differs, and the callers use the result unchecked, so the name must match
    // exactly.
    template <class T = QLineEdit> T *c(const char *name) { return form->findChild<T *>(QLatin1String(name)); }
    QString t(const char *name) { return c(name)->text(); }
    void type(int weldType) { c<QComboBox>("cb_Naht")->setCurrentIndex(weldType); }
    // Types the thickness and leaves the field, as the user does.
    void thickness(const QString &text)
    {
        typeInto(c("e_dicke"), text);
        focus(c<QComboBox>("cb_Naht"));
    }
    std::unique_ptr<Tw_qs_sntest_form> form;
};

TEST_F(FillerMetal, SingleVWeldWithItsConsumables)
{
    open();
    type(1);
    typeInto(c("e_oewinkel1"), QStringLiteral("60"));
    thickness(QStringLiteral("10"));
    // 10² * tan 30° = 57.74 for the V and 10 * 0.5 = 5 for the gap make 62.74.
    EXPECT_EQ(t("Nahtquerschnitt"), QStringLiteral("62,74"));
    EXPECT_EQ(t("Nahtmasse"), QStringLiteral("493,10"));
    EXPECT_EQ(t("e_nahtlaenge"), QStringLiteral("314,16"));
    // The mass per metre times the length: 493.10 g * 0.31416 m = 154.91 g.
    EXPECT_EQ(t("e_Nahtmassegr"), QStringLiteral("154,91"));
    EXPECT_EQ(t("Elektrodenverbrauch"), QStringLiteral("195,1"));
    EXPECT_EQ(t("DVerbrauch"), QStringLiteral("124,9"));
    EXPECT_EQ(t("Min_m"), QStringLiteral("32,9"));
    EXPECT_EQ(t("GVerbrauch"), QStringLiteral("263,2"));
    // The U weld's f field recalculates at once, as every other geometry field.
    type(3);
    typeInto(c("e_oewinkel1"), QStringLiteral("10"));
    typeInto(c("e_c1"), QStringLiteral("4"));
    thickness(QStringLiteral("20"));
    typeInto(c("e_d"), QStringLiteral("2"));
    const QString before = t("Nahtquerschnitt");
    typeInto(c("e_c2"), QStringLiteral("2"));
    // Comparing with the earlier text shows that typing alone triggered the calculation, without
    // leaving the field.
    EXPECT_NE(t("Nahtquerschnitt"), before);
    EXPECT_EQ(t("Nahtquerschnitt"), QStringLiteral("238,20")); // 228.20 and the gap's 20 * 0.5
}

TEST_F(FillerMetal, OverfillClassesAndTheOwnHeight)
{
    open();
    thickness(QStringLiteral("10"));
    c<QRadioButton>("rb_niedrig")->click();
    // The overfill adds two thirds of width times height to the 10 * 0.5 of the gap. The figures
    // fit a height of 1 + 0.1 * 5.859 = 1.586, which gives 5 + 6.19 = 11.19. The height shown as
    // 1,6mm is therefore rounded for display only; with 1.6 the sum would be 11.25.
    EXPECT_EQ(t("Nahtquerschnitt"), QStringLiteral("11,19"));
    EXPECT_EQ(t("Nahtbreite"), QStringLiteral("5,86"));
    EXPECT_EQ(t("Edit6"), QStringLiteral("1,6mm"));
    EXPECT_TRUE(c("Nahtbreite")->isVisible());
    type(5);
    // This type carries the overfill on both sides: 5 + 2 * 6.19 = 17.39.
    EXPECT_EQ(t("Nahtquerschnitt"), QStringLiteral("17,39"));
    // Entering the own height deselects the class.
    typeInto(c("Edit9"), QStringLiteral("2"));
    for (const char *r : {"rb_ohne", "rb_niedrig", "rb_mittel", "rb_hoch"})
        EXPECT_FALSE(c<QRadioButton>(r)->isChecked()) << r;
    EXPECT_TRUE(t("Edit6").isEmpty());
    // 10 * 0.5 + 2 * (W * 2 * 2/3) with W = 5.859, on both sides
    EXPECT_EQ(t("Nahtquerschnitt"), QStringLiteral("20,62"));
}

TEST_F(FillerMetal, LoadingStoredValuesDoesNotRecalculateButTypingDoes)
{
    WritePrgStateStr(kKey + QStringLiteral("\\VNaht"), QStringLiteral("dicke"), QStringLiteral("10"));
    WritePrgStateStr(kKey + QStringLiteral("\\VNaht"), QStringLiteral("oewinkel1"), QStringLiteral("60"));
    WritePrgStateStr(kKey + QStringLiteral("\\VNaht"), QStringLiteral("wurzelspalt"), QStringLiteral("0,5"));
    // Selects the type whose subkey was filled above; without it the window would not open with
    // the \VNaht values.
    WritePrgStateInt(kKey, QStringLiteral("Naht"), 1);
    open();
    EXPECT_EQ(t("e_dicke"), QStringLiteral("10"));
    EXPECT_EQ(t("e_oewinkel1"), QStringLiteral("60"));
    // The window computes once when it opens, not once per loaded field.
    EXPECT_EQ(t("Nahtquerschnitt"), QStringLiteral("62,74"));
    // A text set by code is no input: nothing changes.
    c("e_oewinkel1")->setText(QStringLiteral("90"));
    // QLineEdit::setText emits textChanged but not textEdited, so the result still belongs to 60
    // degrees.
    EXPECT_EQ(t("Nahtquerschnitt"), QStringLiteral("62,74"));
    typeInto(c("e_oewinkel1"), QStringLiteral("90"));
    // 10² * tan 45° = 100, and the gap adds 5.
    EXPECT_EQ(t("Nahtquerschnitt"), QStringLiteral("105,00"));
}

TEST_F(FillerMetal, EveryTypeGetsItsValuesBackAcrossTypesAndRuns)
{
    open();
    type(4);
    EXPECT_EQ(c<QLabel>("l_dicke")->text(), QStringLiteral("Nahtdicke [a]"));
    typeInto(c("e_oewinkel1"), QStringLiteral("90"));
    thickness(QStringLiteral("5"));
    // A fillet weld of a = 5 at 90 degrees has 5² * tan 45° = 25, with no share for a gap.
    EXPECT_EQ(t("Nahtquerschnitt"), QStringLiteral("25,00"));
    type(1);
    EXPECT_EQ(c<QLabel>("l_dicke")->text(), QStringLiteral("Dicke [S]"));
    typeInto(c("e_oewinkel1"), QStringLiteral("60"));
    // Thickness and angle differ from those of type 4, so a value carried over from the wrong type
    // would show.
    thickness(QStringLiteral("12,5"));
    c<QRadioButton>("rb_mittel")->click();
    type(4);
    EXPECT_EQ(t("e_dicke"), QStringLiteral("5"));
    EXPECT_EQ(t("e_oewinkel1"), QStringLiteral("90"));
    c<QTabWidget>("pc_main")->setCurrentIndex(2);
    c<QDoubleSpinBox>("Wichte")->setValue(7.9);
    reopen();
    EXPECT_EQ(c<QComboBox>("cb_Naht")->currentIndex(), 4);
    EXPECT_EQ(c<QTabWidget>("pc_main")->currentIndex(), 2);
    EXPECT_EQ(t("e_dicke"), QStringLiteral("5"));
    EXPECT_DOUBLE_EQ(c<QDoubleSpinBox>("Wichte")->value(), 7.9);
    QString stored;
    ASSERT_TRUE(ReadPrgStateStr(kKey, QStringLiteral("Wichte"), stored));
    // The number is stored as text in the German format with two decimals, not as the spin box's
    // 7.9.
    EXPECT_EQ(stored, QStringLiteral("7,90"));
    type(1);
    EXPECT_EQ(t("e_dicke"), QStringLiteral("12,5"));
    EXPECT_TRUE(c<QRadioButton>("rb_mittel")->isChecked());
}

// An index out of range falls back to the first entry, whichever side it lies on: 999 gives 0 and
// not the last entry, and -4 gives 0 too.
TEST_F(FillerMetal, StoredIndexesOutsideTheirRangesAreClamped)
{
    WritePrgStateInt(kKey, QStringLiteral("Naht"), 999);
    WritePrgStateInt(kKey, QStringLiteral("Page"), 21);
    WritePrgStateInt(kKey, QStringLiteral("Elektroden"), 999);
    WritePrgStateInt(kKey, QStringLiteral("Draht"), -4);
    WritePrgStateInt(kKey + QStringLiteral("\\INahtEinseitig"), QStringLiteral("Nahtbreite"), 21);
    WritePrgStateStr(kKey, QStringLiteral("Vorschub"), QStringLiteral("keine Zahl"));
    WritePrgStateStr(kKey + QStringLiteral("\\INahtEinseitig"), QStringLiteral("wurzelspalt"), QStringLiteral("b"));
    open();
    EXPECT_EQ(c<QComboBox>("cb_Naht")->currentIndex(), 0);
    EXPECT_EQ(c<QTabWidget>("pc_main")->currentIndex(), 0);
    EXPECT_TRUE(c<QRadioButton>("rb_el0")->isChecked());
    EXPECT_TRUE(c<QRadioButton>("rb_dr0")->isChecked());
    EXPECT_TRUE(c<QRadioButton>("rb_ohne")->isChecked());
    // A stored text that is no number leaves the spin box at 3.8, while the root gap below becomes
    // 0.
    EXPECT_DOUBLE_EQ(c<QDoubleSpinBox>("Vorschub")->value(), 3.8);
    EXPECT_EQ(t("e_wurzelspalt"), QStringLiteral("0"));
    thickness(QStringLiteral("10"));
    // 10 * 0 is a valid result and is shown as 0,00. Only missing or unusable input leaves the
    // field empty.
    EXPECT_EQ(t("Nahtquerschnitt"), QStringLiteral("0,00"));
}

TEST_F(FillerMetal, ANonNumberIsMarkedAndAClearedThicknessClearsTheResults)
{
    open();
    thickness(QStringLiteral("10"));
    EXPECT_EQ(t("Nahtquerschnitt"), QStringLiteral("5,00"));
    typeInto(c("e_wurzelspalt"), QStringLiteral("1x"));
    EXPECT_TRUE(red(c("e_wurzelspalt")));
    EXPECT_TRUE(t("Nahtquerschnitt").isEmpty());
    EXPECT_TRUE(t("Nahtmasse").isEmpty());
    typeInto(c("e_wurzelspalt"), QStringLiteral("1"));
    EXPECT_FALSE(red(c("e_wurzelspalt")));
    EXPECT_EQ(t("Nahtquerschnitt"), QStringLiteral("10,00"));
    for (const char *cleared : {"", "0", "-5"}) {
        // Each pass needs fresh results first, otherwise the empty fields of the previous pass
        // would satisfy the checks.
        thickness(QStringLiteral("10"));
        ASSERT_FALSE(t("Nahtquerschnitt").isEmpty());
        thickness(QString::fromUtf8(cleared));
        EXPECT_TRUE(t("Nahtquerschnitt").isEmpty()) << cleared;
        EXPECT_TRUE(t("Elektrodenverbrauch").isEmpty()) << cleared;
    }
}

TEST_F(FillerMetal, TypeLabelsFollowTheLanguage)
{
    open();
    type(3);
    SetCurrentLanguage(9);
    // The global language is set first and the window is then told to take it over; the texts are
    // checked after both steps.
    form->SetLanguage(9);
    EXPECT_EQ(c<QLabel>("l_oewinkel")->text(), QStringLiteral("Angle"));
    EXPECT_EQ(c<QLabel>("l_c1")->text(), QStringLiteral("Radius [R]"));
    EXPECT_EQ(c<QComboBox>("cb_Naht")->itemText(4), QStringLiteral("Fillet weld"));
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Calculator for filler materials"));
    SetCurrentLanguage(7);
    form->SetLanguage(7);
    // The German label ends in a colon and the English one does not, which is how this check tells
    // the two apart.
    EXPECT_EQ(c<QLabel>("l_c1")->text(), QStringLiteral("Radius [R]:"));
}

} // namespace
