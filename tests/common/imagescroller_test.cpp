/*
 * Checks a scroller with four buttons that moves a position between Min and Max. Clicks go through
 * real mouse events at the button centres, and the fixture's handler counts the reports and keeps
 * the last position. That handler also runs when code sets a new position, so tests that count
 * clicks have to allow for it.
 */
#include "common/kvcImageScroller.h"

#include <QTest>
#include <gtest/gtest.h>

namespace {
struct ScrollerFixture : ::testing::Test
{
    TkvcImageScroller scroller;
    int clicks = 0;
    // -1 means that nothing was reported yet.
    int lastPosition = -1;
    void SetUp() override
    {
        scroller.kvcOnClick = [this](TkvcImageScroller *, TScrollBtn, int pos) {
            ++clicks;
            lastPosition = pos;
        };
        scroller.show();
    }
    QPoint centreOf(int button) const { return scroller.ButtonRect(button).center(); }
    void click(int button) { QTest::mouseClick(&scroller, Qt::LeftButton, {}, centreOf(button)); }
};
}

TEST_F(ScrollerFixture, EnabledStateFollowsPosition)
{
    // Min, Max and the position are all 0 at the start, so there is no way to go in either
    // direction.
    for (int b = 0; b < 4; ++b)
        EXPECT_FALSE(scroller.IsButtonEnabled(b)) << b;
    scroller.setMax(5);
    scroller.setPosition(5);
    EXPECT_TRUE(scroller.IsButtonEnabled(sbFirst));
    EXPECT_TRUE(scroller.IsButtonEnabled(sbLeft));
    EXPECT_FALSE(scroller.IsButtonEnabled(sbRight));
    EXPECT_FALSE(scroller.IsButtonEnabled(sbLast));
    // The callback receives the computed state by reference and may overrule it; here it changes
    // the last button only.
    scroller.kvcIsEnabledManualProc = [](TkvcImageScroller *, TScrollBtn b, bool &e) {
        if (b == sbLast)
            e = true;
    };
    EXPECT_TRUE(scroller.IsButtonEnabled(sbLast));
}

TEST_F(ScrollerFixture, MinAndMaxRefuseCrossingAndKeepPosition)
{
    scroller.setMax(10);
    scroller.setPosition(4);
    scroller.setMin(11);
    EXPECT_EQ(scroller.Min(), 0);
    scroller.setMax(-1);
    EXPECT_EQ(scroller.Max(), 10);
    // A Max of 3 does not cross Min, yet the position is not pulled down to it and stays 4.
    scroller.setMax(3);
    EXPECT_EQ(scroller.Position(), 4);
}

TEST_F(ScrollerFixture, PositionClampsAndFiresOnlyOnChange)
{
    scroller.setMax(10);
    // 20 is cut to 10 and reported once; setting 10 again changes nothing and stays silent.
    scroller.setPosition(20);
    EXPECT_EQ(scroller.Position(), 10);
    EXPECT_EQ(clicks, 1);
    scroller.setPosition(10);
    EXPECT_EQ(clicks, 1);
}

TEST_F(ScrollerFixture, ButtonsStepThePosition)
{
    scroller.setMax(10);
    // With a step of 3 the position runs 0, 3, 10, 7, 0.
    scroller.setChange(3);
    click(sbRight);
    EXPECT_EQ(scroller.Position(), 3);
    click(sbLast);
    EXPECT_EQ(scroller.Position(), 10);
    click(sbLeft);
    EXPECT_EQ(scroller.Position(), 7);
    click(sbFirst);
    EXPECT_EQ(scroller.Position(), 0);
    EXPECT_EQ(lastPosition, 0);
}

TEST_F(ScrollerFixture, DisabledButtonOrReleaseOutsideChangesNothing)
{
    click(sbRight); // Max 0: disabled
    EXPECT_EQ(clicks, 0);
    scroller.setMax(5);
    clicks = 0;
    // A click needs press and release on the same button.
    QTest::mousePress(&scroller, Qt::LeftButton, {}, centreOf(sbRight));
    QTest::mouseMove(&scroller, centreOf(sbFirst));
    QTest::mouseRelease(&scroller, Qt::LeftButton, {}, centreOf(sbFirst));
    EXPECT_EQ(scroller.Position(), 0);
    EXPECT_EQ(clicks, 0);
}

TEST_F(ScrollerFixture, ButtonWidthIsClamped)
{
    const struct
    {
        // Widths are kept between 18 and 24. The total is four widths less one: 4 * 24 - 1 = 95.
        int asked, width, total;
    } cases[] = {{30, 24, 95}, {10, 18, 71}, {20, 20, 79}};
    for (const auto &c : cases) {
        scroller.SetButtonWidth(c.asked);
        EXPECT_EQ(scroller.kvcButtonWidth(), c.width);
        EXPECT_EQ(scroller.width(), c.total);
        EXPECT_EQ(scroller.height(), c.width);
    }
}
