// The progress dialog of long operations: however often the operation moves
// on, the dialog shows the position (and lets the window be painted) only a
// few times a second, and always shows the end.
#include "common/utlProgressDlg.h"

#include <QElapsedTimer>
#include <QProgressBar>
#include <QProgressDialog>
#include <QTest>

#include <gtest/gtest.h>

TEST(ProgressDialog, ShowsThePositionAtMostEveryFewDozenMillisecondsAndAlwaysTheEnd)
{
    constexpr int kSteps = 200000;
    TProgressDlg progress(0);
    QProgressDialog *dialog = progress.Dialog();
    ASSERT_NE(dialog, nullptr);
    auto *bar = dialog->findChild<QProgressBar *>();
    ASSERT_NE(bar, nullptr);
    int shown = 0;
    QObject::connect(bar, &QProgressBar::valueChanged, [&shown] { ++shown; });

    progress.Start(kSteps);
    shown = 0;
    QElapsedTimer clock;
    clock.start();
    for (int i = 1; i < kSteps; ++i)
        progress.SetPosition(i);
    const qint64 elapsed = clock.elapsed();
    // The dialog repaints at most every 40 ms, one step a certificate or a row notwithstanding.
    EXPECT_LE(shown, elapsed / 40 + 2) << elapsed << " ms";
    EXPECT_LT(shown, kSteps / 100);

    // A position after the pause is shown, and so is the end at once.
    QTest::qWait(60);
    progress.SetPosition(kSteps / 2);
    EXPECT_EQ(dialog->value(), kSteps / 2);
    progress.SetPosition(kSteps);
    EXPECT_EQ(dialog->value(), kSteps);
}
