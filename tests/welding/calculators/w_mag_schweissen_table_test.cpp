// The MAG settings table: the rows the slider shows on each page.
#include "welding/calculators/w_mag_schweissen_table.h"

#include <gtest/gtest.h>

namespace {

// A column is looked up by page and slider position; positions count from 1, but the returned
// texts are indexed from 0. The size is asserted first because the loops and single checks index
// up to 21, the last of the 22 rows. Empty texts are part of the table and have to keep their
// place, or all later rows would move up.
TEST(MagTable, ButtWeldRowNineIsTheFirstOpeningsRow)
{
    const QStringList c = MagColumn(mpButtWeld, 9);
    ASSERT_EQ(c.size(), kMagRows);
    const char *expected[] = {"6",    "w", "50",   "2,0",  "1,0", "2",     "12",    "W4,30", "D8,35", "",   "W290",
                              "D329", "",  "W125", "D205", "",    "W18,5", "D21,5", "",      "249",   "78", "6,49"};
    for (int i = 0; i < kMagRows; ++i)
        EXPECT_EQ(c[i].toStdString(), expected[i]) << i;
}

TEST(MagTable, FilletRowsLeaveTheAngleAndGapRowsEmpty)
{
    const QStringList c = MagColumn(mpFilletWeld, 1);
    ASSERT_EQ(c.size(), kMagRows);
    EXPECT_EQ(c[0], QStringLiteral("2"));
    EXPECT_EQ(c[1], QStringLiteral("h"));
    EXPECT_TRUE(c[2].isEmpty());
    EXPECT_TRUE(c[3].isEmpty());
    EXPECT_EQ(c[4], QStringLiteral("0,8"));
    EXPECT_EQ(c[21], QStringLiteral("1,53"));
    const QStringList last = MagColumn(mpFilletWeld, 20);
    EXPECT_EQ(last[0], QStringLiteral("10"));
    EXPECT_EQ(last[21], QStringLiteral("21,99"));
    // The same position names a different row on the other page: 20 is "10" for fillet welds and
    // "20x" for butt welds.
    EXPECT_EQ(MagColumn(mpButtWeld, 20)[0], QStringLiteral("20x"));
}

TEST(MagTable, StoredPositionsOutsideTheSliderFallBackToNine)
{
    // An invalid position goes to 9, not to the nearest end: 21 does not become 20.
    for (int p : {0, 21, 999, -3})
        EXPECT_EQ(MagClampPosition(p), 9) << p;
    EXPECT_EQ(MagClampPosition(1), 1);
    EXPECT_EQ(MagClampPosition(20), 20);
    // MagColumn applies the fallback itself, so a caller may pass an unchecked position.
    EXPECT_EQ(MagColumn(mpButtWeld, 999), MagColumn(mpButtWeld, 9));
}

} // namespace
