// The number and date edit: formats, limits, rounding, masks, typed views,
// entering and leaving; and the checks of typed dates and times.
#include "common/Kvdates.h"
#include "common/kvEdit.h"

#include <QApplication>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>
#include <memory>

namespace {
// Typed text becomes the value when the edit is left, so a second edit takes the focus away. The
// form owns both edits; the plain pointers only refer to them.
class SuperEditTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        form = std::make_unique<QWidget>();
        edit = new TkvSuperEdit(form.get());
        other = new QLineEdit(form.get());
        other->move(0, 40);
        form->show();
        // Focus changes reach the edits only in the active window.
        QApplication::setActiveWindow(form.get());
    }
    // Passes through the edit without typing, which lets a test check that the mere visit changes
    // nothing.
    void enterAndLeave()
    {
        edit->setFocus();
        QApplication::processEvents();
        other->setFocus();
        QApplication::processEvents();
    }
    void typeAndLeave(const QString &text)
    {
        edit->setFocus();
        QApplication::processEvents();
        // Everything is selected so that the typed keys replace the text shown on entering instead
        // of adding to it.
        edit->selectAll();
        QTest::keyClicks(edit, text);
        other->setFocus();
        QApplication::processEvents();
    }
    std::unique_ptr<QWidget> form;
    TkvSuperEdit *edit = nullptr;
    QLineEdit *other = nullptr;
};

struct FormatCase
{
    TFormat format;
    double value;
    int decimals;
    bool round;
    const char *text;
};

TEST_F(SuperEditTest, NumericFormatsShowTheValueAsTheFormatSays)
{
    // Some rows are less plain than they look. -3.25 with one decimal rounds away from zero to
    // -3,3. foInteger ignores its two decimals. foPctNS drops both the minus and the percent sign.
    // The last value has too many digits for the fixed form and turns to exponent form.
    const FormatCase cases[] = {
        {foReal, 2.5, 2, false, "2,50"},
        {foReal, -3.25, 1, false, "-3,3"},
        {foInteger, 42.4, 2, false, "42"},
        {foPercent, 0.125, 1, false, "12,5%"},
        {foPctNS, -0.25, 0, false, "25"},
        {foDollar, 1234.5, 2, false, "1.234,50 €"},
        {foReal, 2.125, 2, true, "2,13"},
        {foReal, -2.125, 2, true, "-2,13"},
        {foReal, 123456789012.0, 2, false, "1,2345679E+11"},
    };
    for (const FormatCase &c : cases) {
        edit->SetFormat(c.format);
        edit->SetDecimals(c.decimals);
        edit->SetRoundValue(c.round);
        edit->SetValue(c.value);
        EXPECT_EQ(edit->text(), QString::fromUtf8(c.text)) << c.text;
        // Back to zero, so that the next case's format calls do not work on this case's value.
        edit->SetValue(0);
    }
}

TEST_F(SuperEditTest, RoundingThatDoesNotFit32BitsShowsTheUnroundedValue)
{
    double r = 0;
    EXPECT_TRUE(RoundToDecimals(2, 2.125, r));
    EXPECT_DOUBLE_EQ(r, 2.13);
    // Rounding to two decimals goes through 1e9 * 100 = 1e11, far above the 32-bit limit of
    // 2147483647, so it reports failure.
    EXPECT_FALSE(RoundToDecimals(2, 1e9, r));
    edit->SetFormat(foReal);
    // More digits are allowed here so that the ten places before the comma stay in fixed form
    // instead of turning to exponent form.
    edit->SetDigits(15);
    edit->SetRoundValue(true);
    edit->SetValue(1e9 + 0.125);
    EXPECT_EQ(edit->text(), QStringLiteral("1000000000,13")); // shown by the fixed format itself
}

TEST_F(SuperEditTest, LimitsActOnAssignmentButNotOnTyping)
{
    edit->SetFormat(foReal);
    edit->SetMinValue(10);
    edit->SetValue(5);
    EXPECT_DOUBLE_EQ(edit->Value(), 10);
    // Typing 5 keeps 5 although the minimum is 10; only SetValue pulls a value into the limits.
    typeAndLeave(QStringLiteral("5"));
    EXPECT_DOUBLE_EQ(edit->Value(), 5);
    edit->SetMaxValue(20);
    edit->SetValue(30);
    EXPECT_DOUBLE_EQ(edit->Value(), 20);
}

TEST_F(SuperEditTest, PercentTypedIsDividedByHundred)
{
    edit->SetFormat(foPercent);
    // The shown number is a hundred times the value: typing 50 stores 0.5, which is then shown as
    // 50,00%.
    typeAndLeave(QStringLiteral("50"));
    EXPECT_DOUBLE_EQ(edit->Value(), 0.5);
    EXPECT_EQ(edit->text(), QStringLiteral("50,00%"));
}

TEST_F(SuperEditTest, EnteringAndLeavingNeverChangesTheValue)
{
    // The values carry more places than the format shows. 1234567.891 appears with two decimals,
    // so reading the text back on leaving would cut off the last 1.
    struct Case
    {
        TFormat format;
        double value;
        int decimals;
    } cases[] = {
        {foDollar, 1234.56, 2},   {foDollar, 1234567.891, 2}, {foReal, 1e12, 2},      {foReal, 2.125, 2},
        {foReal, -98765.4321, 1}, {foPercent, 12.3456, 1},    {foInteger, 1999.6, 0}, {foReal, 1.5e-7, 2},
    };
    for (const Case &c : cases) {
        edit->SetFormat(c.format);
        edit->SetDecimals(c.decimals);
        edit->SetValue(c.value);
        enterAndLeave();
        EXPECT_DOUBLE_EQ(edit->Value(), c.value) << c.value;
        // A second visit, because the first one has rewritten the text.
        enterAndLeave();
        EXPECT_DOUBLE_EQ(edit->Value(), c.value) << c.value;
        edit->SetValue(0);
    }
}

TEST_F(SuperEditTest, GroupSeparatorsCountOnlyInGroupsOfThree)
{
    // A point counts as a group separator only before exactly three digits and never after the
    // comma. "1.234" is 1234, while "2.5" is no number at all rather than 25 or 2,5.
    struct Case
    {
        const char *typed;
        bool number;
        double value;
    } cases[] = {
        {"1.234", true, 1234},   {"1.234,5", true, 1234.5}, {"-12.345.678", true, -12345678},
        {"2,5", true, 2.5},      {"2.5", false, 7},         {"12.34", false, 7},
        {"1.2345", false, 7},    {"1.234.5", false, 7},     {"1,234.5", false, 7},
        {"1.234,5.6", false, 7}, {".234", false, 7},
    };
    edit->SetFormat(foReal);
    for (const Case &c : cases) {
        // A known old value: refused text must leave it untouched, so 7 is expected for those
        // cases.
        edit->SetValue(7);
        typeAndLeave(QString::fromLatin1(c.typed));
        EXPECT_EQ(!edit->TextIsInvalid(), c.number) << c.typed;
        EXPECT_DOUBLE_EQ(edit->Value(), c.value) << c.typed;
        if (!c.number) {
            // The text stays as typed, marked, also when the edit is entered again.
            EXPECT_EQ(edit->text(), QString::fromLatin1(c.typed));
            EXPECT_EQ(edit->palette().color(QPalette::Text), QColor(Qt::red)) << c.typed;
            edit->setFocus();
            QApplication::processEvents();
            EXPECT_EQ(edit->text(), QString::fromLatin1(c.typed));
            other->setFocus();
            QApplication::processEvents();
        }
    }
    // The next valid number ends the refused state and takes the red colour away.
    typeAndLeave(QStringLiteral("3,5"));
    EXPECT_FALSE(edit->TextIsInvalid());
    EXPECT_DOUBLE_EQ(edit->Value(), 3.5);
    EXPECT_EQ(edit->palette().color(QPalette::Text), QColor(Qt::black));
}

TEST_F(SuperEditTest, ZeroIsEmptyWithoutShowZeroAlsoOnEntering)
{
    edit->SetFormat(foReal);
    // A zero shows as an empty text, not as 0,00, and entering the edit does not bring the digits
    // out either.
    EXPECT_EQ(edit->text(), QString());
    edit->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(edit->text(), QString());
    other->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(edit->text(), QString());
    // Takes effect at once, without setting the value again.
    edit->SetShowZero(true);
    EXPECT_EQ(edit->text(), QStringLiteral("0,00"));
}

TEST_F(SuperEditTest, NumericFormatsDropOtherCharactersAndAlignRight)
{
    edit->SetFormat(foReal);
    EXPECT_TRUE(edit->alignment() & Qt::AlignRight);
    edit->setFocus();
    // Letters are dropped key by key, so the text is already 12,5 before the edit is left.
    QTest::keyClicks(edit, QStringLiteral("1a2b,5"));
    EXPECT_EQ(edit->text(), QStringLiteral("12,5"));
    // Return takes the text over as the value while the focus stays in the edit.
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_DOUBLE_EQ(edit->Value(), 12.5);
    edit->SetFormat(foText);
    EXPECT_TRUE(edit->alignment() & Qt::AlignLeft);
}

TEST_F(SuperEditTest, TypedViewsRoundHalvesToEvenInsideTheirRanges)
{
    // Halves go to the even neighbour: 2.5 gives 2 and 3.5 gives 4. A value outside a view's range
    // gives 0 instead of a cut-off number: 40000 is too large for the small view, 3e9 for all
    // three. AsShortInt gives 0 at 127 and -128 already.
    struct Case
    {
        double value;
        int shortInt, smallInt, integer;
    } cases[] = {
        {2.5, 2, 2, 2},        {3.5, 4, 4, 4},       {-2.5, -2, -2, -2}, {127, 0, 127, 127},
        {-128, 0, -128, -128}, {40000, 0, 0, 40000}, {3e9, 0, 0, 0},
    };
    edit->SetFormat(foReal);
    for (const Case &c : cases) {
        edit->SetValue(c.value);
        EXPECT_EQ(edit->AsShortInt(), c.shortInt) << c.value;
        EXPECT_EQ(edit->AsSmallInt(), c.smallInt) << c.value;
        EXPECT_EQ(edit->AsInteger(), c.integer) << c.value;
        EXPECT_DOUBLE_EQ(edit->AsDouble(), c.value);
    }
    edit->SetFormat(foText);
    // setText bypasses SetValue, so the views are refreshed by hand. In the text format they stay
    // 0 even when the text is a number.
    edit->setText(QStringLiteral("5"));
    edit->UpdateTypedViews();
    EXPECT_EQ(edit->AsInteger(), 0);
}

TEST(SuperEditMask, EditMasksBecomeQtInputMasks)
{
    // The two mask languages use 9 and 0 the opposite way round: an edit mask's 0 demands a digit
    // and its 9 allows one, while in Qt 9 demands it. So "90:00" becomes "09:99". The last part is
    // the blank character. A backslash remains only where the character has a meaning in Qt masks,
    // as x does.
    const struct
    {
        const char *editMask;
        const char *inputMask;
    } cases[] = {
        {"!99/99/99;1; ", "00.00.00; "},
        {"!90-00-0000;1; ", "09-99-9999; "},
        {"!90:00;1;0", "09:99;0"},
        {"!\\(999\\)999\\-9999;1; ", "(000)000-0000; "},
        {"!\\(999\\)999\\-9999 \\x9999;1; ", "(000)000-0000 \\x0000; "},
        {">LL<>aa", ">AA!nn"},
        {"", ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(EditMaskToInputMask(QString::fromUtf8(c.editMask)), QString::fromUtf8(c.inputMask)) << c.editMask;
}

TEST_F(SuperEditTest, DateFormatShowsTheValueAndFillsTheDateView)
{
    edit->SetFormat(foTime);
    EXPECT_EQ(edit->inputMask(), QStringLiteral("09:99")); // Qt leaves out its default blank
    // Times are fractions of a day: 9:45 is 9.75 / 24 = 0.40625.
    edit->SetValue(EncodeTime(9, 45, 0, 0));
    EXPECT_EQ(edit->text(), QStringLiteral("09:45"));
    EXPECT_DOUBLE_EQ(edit->AsTime(), EncodeTime(9, 45, 0, 0));
    edit->SetValue(0);
    // Zero leaves the mask empty, so after trimming only its fixed colon remains.
    EXPECT_EQ(edit->text().trimmed(), QStringLiteral(":"));
    EXPECT_DOUBLE_EQ(edit->AsTime(), 0);
}

TEST_F(SuperEditTest, EveryDateFormatReadsBackTheDateItShows)
{
    struct Locale
    {
        char separator;
        const char *shortDateFormat;
    };
    // The short date format puts the parts in three different orders, yet the edit shows month,
    // day, year each time. Only the separator changes, and in foDate only; foFullDate keeps its
    // dashes.
    const Locale locales[] = {{'.', "dd.mm.yyyy"}, {'/', "m/d/yyyy"}, {'-', "yyyy-mm-dd"}};
    const struct
    {
        TFormat format;
        int year, month, day;
        const char *shown; // with the separator '#' standing for the locale's
    } cases[] = {
        {foDate, 2024, 6, 5, "06#05#24"},       {foDate, 2024, 12, 31, "12#31#24"},
        {foDate, 2001, 1, 13, "01#13#01"},      {foFullDate, 2024, 6, 5, "06-05-2024"},
        {foFullDate, 1999, 11, 2, "11-02-1999"}, {foFullDate, 2024, 2, 29, "02-29-2024"},
    };
    for (const Locale &l : locales) {
        // Changed before SetFormat below, so that the mask and the text are built with this
        // locale's separator.
        edit->FormatSettings.DateSeparator = QLatin1Char(l.separator);
        edit->FormatSettings.ShortDateFormat = QLatin1String(l.shortDateFormat);
        for (const auto &c : cases) {
            const QString trace = QStringLiteral("%1 %2-%3-%4 in %5")
                                      .arg(int(c.format))
                                      .arg(c.year)
                                      .arg(c.month)
                                      .arg(c.day)
                                      .arg(QLatin1String(l.shortDateFormat));
            SCOPED_TRACE(trace.toStdString());
            edit->SetFormat(c.format);
            const TDateTime date = EncodeDate(c.year, c.month, c.day);
            edit->SetValue(date);
            EXPECT_EQ(edit->text(), QString::fromLatin1(c.shown).replace(QLatin1Char('#'), QLatin1Char(l.separator)));
            EXPECT_DOUBLE_EQ(edit->AsDate(), date);
            // The digits typed by the user into the mask read as the same date.
            edit->SetValue(0);
            // The value was set to zero first, so the typed digits go into an empty mask.
            edit->setFocus();
            QApplication::processEvents();
            // Typing starts at the first place of the mask, wherever the cursor stood after
            // entering.
            edit->home(false);
            // Only digits are typed, 060524 for 06#05#24, because the mask steps over its
            // separators by itself.
            QTest::keyClicks(edit, QString::fromLatin1(c.shown).remove(QLatin1Char('#')).remove(QLatin1Char('-')));
            other->setFocus();
            QApplication::processEvents();
            EXPECT_DOUBLE_EQ(edit->AsDate(), date) << edit->text().toStdString();
        }
    }
}

TEST_F(SuperEditTest, FocusColourFromTheFormTagAndGreyWhileReadOnly)
{
    form->setProperty("Tag", 40000);
    // Called by hand, since the edit is created in code here. It reads the form's tag, so the tag
    // has to be set before.
    edit->Loaded();
    EXPECT_EQ(edit->Locator(), loFill);
    // The focus is moved away first, so that the next step is a real entering and the colour
    // changes.
    other->setFocus();
    QApplication::processEvents();
    edit->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(edit->BackgroundColor(), clAqua);
    other->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(edit->BackgroundColor(), clWindow);
    edit->setReadOnly(true);
    // Forces a paint at once, so the colour is checked on an edit drawn in its read-only state.
    edit->repaint();
    EXPECT_EQ(edit->BackgroundColor(), clBtnFace);
}

// --- typed date and time checks ------------------------------------------------------------------

TEST(Kvdates, DateChecksInDayMonthYearOrder)
{
    // Two parts are enough, but a trailing separator is not accepted, and neither is another
    // separator than the format's. Blanks around the parts do no harm. 1900 is no leap year
    // because it divides by 100 but not by 400; 2000 is one.
    const struct
    {
        const char *text;
        bool valid;
    } cases[] = {
        {"31.04.2020", false}, {"29.02.1900", false},  {"29.02.2000", true}, {"12.05", true},
        {"12.05.", false},     {" 1. 2. 2021 ", true}, {"0.1.2020", false},  {"1.13.2020", false},
        {"12-05-2020", false}, {"abc", false},         {"29.02.2024", true},
    };
    for (const auto &c : cases) {
        int y = 0, m = 0, d = 0;
        EXPECT_EQ(ScanDateText(QString::fromUtf8(c.text), y, m, d), c.valid) << c.text;
    }
    int y = 0, m = 0, d = 0;
    ASSERT_TRUE(ScanDateText(QStringLiteral("12.05"), y, m, d));
    // Without a year the current one is taken.
    EXPECT_EQ(y, QDate::currentDate().year());
    EXPECT_EQ(m, 5);
    EXPECT_EQ(d, 12);
    // A two-digit year is completed: 99 becomes 1999.
    ASSERT_TRUE(ScanDateText(QStringLiteral("3.4.99"), y, m, d));
    EXPECT_EQ(y, 1999);
}

TEST(Kvdates, DateOrderFollowsTheShortDateFormat)
{
    TFormatSettings fs;
    fs.DateSeparator = QLatin1Char('/');
    fs.ShortDateFormat = QStringLiteral("m/d/yyyy");
    int y = 0, m = 0, d = 0;
    // Only with the month first is this a date, since there is no month 30.
    ASSERT_TRUE(ScanDateText(QStringLiteral("4/30/2020"), y, m, d, fs));
    EXPECT_EQ(m, 4);
    EXPECT_EQ(d, 30);
    fs.ShortDateFormat = QStringLiteral("yyyy/mm/dd");
    ASSERT_TRUE(ScanDateText(QStringLiteral("2020/4/30"), y, m, d, fs));
    EXPECT_EQ(y, 2020);
}

TEST(Kvdates, TimeChecksWithMarkers)
{
    // 12 is the special hour: 12:30 am is hour 0 and 12:30 PM stays 12, while 7:05 pm becomes 7 +
    // 12 = 19. Hours above 12 are refused with a marker, and an hour without minutes is no time.
    const struct
    {
        const char *text;
        bool valid;
        int hour;
    } cases[] = {
        {"12:30 PM", true, 12}, {"12:30 am", true, 0}, {"13:00 PM", false, 0}, {"23:59:59", true, 23},
        {"24:00", false, 0},    {"10:60", false, 0},   {"7:05 pm", true, 19},  {"7", false, 0},
    };
    for (const auto &c : cases) {
        int h = 0, n = 0, s = 0;
        EXPECT_EQ(ScanTimeText(QString::fromUtf8(c.text), h, n, s), c.valid) << c.text;
        // The hour is compared for accepted texts only; the 0 in the refused rows is just a
        // filler.
        if (c.valid) {
            EXPECT_EQ(h, c.hour) << c.text;
        }
    }
}

TEST(Kvdates, ConversionsGiveTheDefaultForWhatDoesNotCheck)
{
    // The second argument comes back for a text that is no date; -1 tells it apart from a
    // converted value.
    EXPECT_DOUBLE_EQ(TextToDate(QStringLiteral("31.04.2020"), -1), -1);
    EXPECT_DOUBLE_EQ(TextToDate(QStringLiteral("29.02.2000"), 0), EncodeDate(2000, 2, 29));
    // A plain number is taken as the day number itself.
    EXPECT_DOUBLE_EQ(TextToDate(QStringLiteral("40000"), 0), 40000);
    EXPECT_DOUBLE_EQ(TextToTime(QStringLiteral("12:30 PM"), 0), EncodeTime(12, 30, 0, 0));
    EXPECT_DOUBLE_EQ(TextToTime(QStringLiteral("25:00"), -1), -1);
    EXPECT_DOUBLE_EQ(TextToNumber(QStringLiteral("2,5")), 2.5);
    // TextToNumber has no default to pass in and gives 0 for a text that is no number.
    EXPECT_DOUBLE_EQ(TextToNumber(QStringLiteral("x")), 0);
}
} // namespace
