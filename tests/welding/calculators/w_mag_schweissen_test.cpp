// The MAG settings table window: the slider's row on each page, each page's
// position kept while open and from one opening to the next, stored
// positions outside the slider clamped.
#include "CalcFixture.h"

#include "welding/calculators/w_mag_schweissen.h"

#include <QLabel>
#include <QSlider>
#include <QTabWidget>
#include <QTableWidget>
#include <memory>

namespace {

// The settings key under which the window keeps its positions. The tests read and write it
// directly, so it has to match the window's own key exactly.
const QString kKey = QStringLiteral("MAG Schweissen");

class MagTableWindow : public CalcWindow
{
protected:
    // The new window is built before reset() deletes the old one. A test that wants the old
    // window's positions stored first must therefore empty the pointer before it calls open()
    // again.
    void open()
    {
        form.reset(CreateForm<Tw_mag_schweissen_form>());
        form->show();
    }
    void TearDown() override
    {
        form.reset();
        CalcWindow::TearDown();
    }
    template <class T> T *c(const char *name) { return form->findChild<T *>(QLatin1String(name)); }
    // The table has a single column, the one for the current slider position; row counts from 0.
    QString cell(int row) { return c<QTableWidget>("sg_mag")->item(row, 0)->text(); }
    QSlider *slider() { return c<QSlider>("sl_mag"); }
    QTabWidget *pages() { return c<QTabWidget>("pc_images"); }
    std::unique_ptr<Tw_mag_schweissen_form> form;
};

TEST_F(MagTableWindow, FirstOpeningShowsRowNineOfTheButtWelds)
{
    open();
    EXPECT_EQ(pages()->currentIndex(), 0);
    EXPECT_EQ(slider()->value(), 9);
    const char *expected[] = {"6", "w", "50", "2,0", "1,0", "2", "12"};
    for (int r = 0; r < 7; ++r)
        EXPECT_EQ(cell(r).toStdString(), expected[r]) << r;
    EXPECT_EQ(cell(19), QStringLiteral("249"));
    EXPECT_EQ(cell(20), QStringLiteral("78"));
    EXPECT_EQ(cell(21), QStringLiteral("6,49"));
    // The row title and the end of the scale depend on the page: plate thickness up to 20 here,
    // "a-Maß" up to 10 on the fillet page.
    EXPECT_EQ(c<QLabel>("lbl_row0")->text(), QStringLiteral("Blechdicke"));
    EXPECT_EQ(c<QLabel>("lbl_scale5")->text(), QStringLiteral("20"));
}

TEST_F(MagTableWindow, EachPageKeepsItsSliderAcrossPagesAndOpenings)
{
    open();
    slider()->setValue(3);
    pages()->setCurrentIndex(1);
    // One slider serves both pages, so changing the page has to load that page's own position:
    // still 9 here, although the first page was just set to 3.
    EXPECT_EQ(slider()->value(), 9);
    slider()->setValue(1);
    EXPECT_EQ(cell(0), QStringLiteral("2"));
    EXPECT_EQ(cell(1), QStringLiteral("h"));
    EXPECT_TRUE(cell(2).isEmpty());
    EXPECT_TRUE(cell(3).isEmpty());
    EXPECT_EQ(cell(4), QStringLiteral("0,8"));
    EXPECT_EQ(c<QLabel>("lbl_row0")->text(), QStringLiteral("a-Maß"));
    EXPECT_EQ(c<QLabel>("lbl_scale5")->text(), QStringLiteral("10"));
    pages()->setCurrentIndex(0);
    EXPECT_EQ(slider()->value(), 3);
    EXPECT_EQ(cell(0), QStringLiteral("3"));
    // The fillet page is left active so that the next opening has to restore the page as well as
    // both positions.
    pages()->setCurrentIndex(1);
    // Destroying the window is what gets the positions stored; the butt weld's 3 is read back
    // although its page was not the active one.
    form.reset();
    int v = 0;
    ASSERT_TRUE(ReadPrgStateInt(kKey, QStringLiteral("inaht"), v));
    EXPECT_EQ(v, 3);
    open();
    EXPECT_EQ(pages()->currentIndex(), 1);
    EXPECT_EQ(slider()->value(), 1);
    pages()->setCurrentIndex(0);
    EXPECT_EQ(slider()->value(), 3);
}

TEST_F(MagTableWindow, StoredPositionsOutsideTheSliderFallBackToNine)
{
    for (int stored : {0, 21, 999}) {
        // Both positions and the page are written before the window opens, since it reads them
        // while it is being set up.
        WritePrgStateInt(kKey, QStringLiteral("inaht"), stored);
        WritePrgStateInt(kKey, QStringLiteral("kehlnaht"), stored);
        WritePrgStateStr(kKey, QStringLiteral("naht"), QStringLiteral("kehlnaht"));
        open();
        EXPECT_EQ(slider()->value(), 9) << stored;
        // "5" is row nine of the fillet page, where the butt weld page has "6", so this also
        // proves that the stored page was taken.
        EXPECT_EQ(cell(0), QStringLiteral("5")) << stored;
        pages()->setCurrentIndex(0);
        EXPECT_EQ(slider()->value(), 9) << stored;
        // The window stores its positions when it goes. Left open, it would do so after the next
        // round had written its values.
        form.reset();
    }
}

} // namespace
