// The option rules of the category combo box and the number format of
// decimal categories.
#include "common/ww/wwCateg.h"

#include <gtest/gtest.h>

namespace {

TEST(CatOptions, RulesMakeTheSetConsistent)
{
    struct Case
    {
        // The set before the change, the set asked for and the set that results. The old set
        // matters: with both translation switches on, the one that was just added wins, so the
        // same value can end differently.
        TCatOptions old, value, expected;
    } cases[] = {
        // Both translation switches at once keep the one for the list.
        {{}, TCatOptions(coShowUebersetzung) | coShowUebersetzungInLookup, coShowUebersetzungInLookup},
        {coShowUebersetzungInLookup, TCatOptions(coShowUebersetzungInLookup) | coShowUebersetzung, coShowUebersetzung},
        // Numbers imply no insertion and typing.
        {coEnableInsert, TCatOptions(coEnableInsert) | coUseNumbers,
         TCatOptions(coUseNumbers) | coNoInsert | coEnableEdit},
        {TCatOptions(coUseNumbers) | coNoInsert | coEnableEdit,
         TCatOptions(coUseNumbers) | coNoInsert | coEnableEdit | coEnableInsert,
         TCatOptions(coEnableEdit) | coEnableInsert},
        // Typing switched off takes free text and insertion with it.
        {TCatOptions(coEnableEdit) | coEnableInsert, coEnableInsert, {}},
        {{}, coZeroWrongNumber, TCatOptions(coZeroWrongNumber) | coUseNumbers | coNoInsert | coEnableEdit},
        {coZeroWrongNumber, TCatOptions(coZeroWrongNumber) | coSetOldValueOnWrongNumber,
         TCatOptions(coSetOldValueOnWrongNumber) | coUseNumbers | coNoInsert | coEnableEdit},
        {{},
         TCatOptions(coEnableDataNotFromTable) | coShowUebersetzung,
         TCatOptions(coEnableDataNotFromTable) | coEnableEdit | coNoInsert},
        {coEnableFavorities, TCatOptions(coEnableFavorities) | coDisableFavorities, coDisableFavorities},
        {coDisableModifyOnScrollGrid, TCatOptions(coDisableModifyOnScrollGrid) | coEnableModifyOnScrollGrid,
         coEnableModifyOnScrollGrid},
    };
    for (const Case &c : cases) {
        // Passed by reference and possibly changed by the rules, so each case starts with a fresh
        // value. None of the cases in the table may touch it.
        TwwSortStyl sort = cssBegriff;
        EXPECT_EQ(ApplyCatOptionRules(c.old, c.value, sort), c.expected) << std::hex << c.value.toInt();
        EXPECT_EQ(sort, cssBegriff);
    }
    // Showing the number drops both the translation and coUseNumbers, keeps coNoInsert and
    // coEnableEdit, and moves the sort order from cssSortNr to cssCode.
    TwwSortStyl sort = cssSortNr;
    EXPECT_EQ(ApplyCatOptionRules({}, TCatOptions(coShowNumber) | coShowUebersetzung | coUseNumbers, sort),
              TCatOptions(coShowNumber) | coNoInsert | coEnableEdit);
    EXPECT_EQ(sort, cssCode);
    EXPECT_EQ(SortColumnOf(sort), QStringLiteral("code"));

    // Options that change which rows or columns are read call for a reload, whether switched on or
    // off; those for menu and typing do not.
    EXPECT_TRUE(CatOptionsNeedReload({}, coShowMultilang));
    EXPECT_TRUE(CatOptionsNeedReload(coEnableFavorities, {}));
    EXPECT_FALSE(CatOptionsNeedReload({}, TCatOptions(coHideEditPopupMenu) | coEnableEdit));
}

TEST(CategoryDecimals, FormatsNormalisesAndMeasures)
{
    const QChar point = QLatin1Char('.'), comma = QLatin1Char(',');
    struct Fmt
    {
        double value;
        int scale;
        // Where the two separators differ, the category's decides: point and comma give "2,5",
        // comma and point give "0.1".
        QChar local, category;
        const char *text;
    } formats[] = {
        {2.50, 2, point, point, "2.5"}, {2.5, 2, comma, comma, "2,5"},    {2.5, 2, point, comma, "2,5"},
        {4.0, 2, point, point, "4"},    {1.236, 2, point, point, "1.24"}, {10.0, 0, point, point, "10"},
        {0.1, 3, comma, point, "0.1"},
    };
    for (const Fmt &f : formats) {
        QString text;
        EXPECT_TRUE(FormatCategoryDecimal(f.scale, text, f.value, f.local, f.category));
        EXPECT_EQ(text, QLatin1String(f.text)) << f.value;
    }
    struct Norm
    {
        // Refused text comes back unchanged. Accepted text is rounded to the scale of 2 and loses
        // trailing zeros, so "-1,126" becomes "-1.13"; a comma is accepted though both separators
        // are points.
        const char *in;
        bool ok;
        const char *out;
    } norms[] = {
        {"2,50", true, "2.5"}, {"2.50", true, "2.5"},     {"", true, ""}, {"abc", false, "abc"}, {"1e5", false, "1e5"},
        {"3", true, "3"},      {"-1,126", true, "-1.13"},
    };
    for (const Norm &n : norms) {
        QString text = QLatin1String(n.in);
        EXPECT_EQ(NormalizeCategoryDecimal(text, 2, point, point), n.ok) << n.in;
        EXPECT_EQ(text, QLatin1String(n.out)) << n.in;
    }
    EXPECT_FALSE(CategoryDecimalTooLong(QString(), 5, 2));
    // A length of 0 sets no limit.
    EXPECT_FALSE(CategoryDecimalTooLong(QStringLiteral("123456"), 0, 2));
    EXPECT_FALSE(CategoryDecimalTooLong(QStringLiteral("12,5"), 6, 2));
    // Length 5 less scale 2 leaves three digits before the separator. "1234,5" has four and is too
    // long, while "123,55" below fits with three and two. Text that is no number is measured by
    // its characters.
    EXPECT_TRUE(CategoryDecimalTooLong(QStringLiteral("1234,5"), 5, 2));
    EXPECT_FALSE(CategoryDecimalTooLong(QStringLiteral("123,55"), 5, 2));
    EXPECT_TRUE(CategoryDecimalTooLong(QStringLiteral("abcdef"), 5, 2));
}

}
