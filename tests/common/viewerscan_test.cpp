/*
 * Drives a viewer frame against two simulated scanner devices and checks what each scan leaves in
 * the file, in the frame's document state and in the scan settings. The suite set-up writes a
 * configuration folder and points SANE at it; each test then gets its own folder and frame, preset
 * to the first device. A scan runs from the chosen device through the parameter callbacks into a
 * file, which the frame shows and the tests read back page by page. A failed scan has to return
 * false and raise one message box.
 */
#include "common/Tf_com_viewer_frame.h"
#include "support/MissingModules.h"
#include "support/ScriptedMessageBoxes.h"
#include "support/TempFolder.h"

#include "platform/image/ImageReaders.h"
#include "platform/image/ImageWriters.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QListWidget>
#include <QTimer>
#include <gtest/gtest.h>

// The scanner is SANE's "test" backend, here with two devices, named by a
// configuration folder of the test's own (SANE reads it once per process).
namespace {
struct ScanFixture : ::testing::Test
{
    // Declared before the frame and so destroyed after it: the scanned files outlast the frame
    // that shows them.
    TempFolder dir;
    Tf_com_viewer_frame frame;
    static void SetUpTestSuite()
    {
        // Static, so that the folder still exists when SANE looks into it, after this function has
        // returned.
        static TempFolder config;
        for (const auto &[name, text] :
             {std::pair{"dll.conf", "test\n"},
              std::pair{"test.conf", "number_of_devices 2\nmode Gray\nresolution 100\ngeometry_max 300\n"
                                     "br_x 148.0\nbr_y 210.0\ntest-picture \"Grid\"\n"}}) {
            QFile f(config.file(QLatin1String(name)));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(text);
        }
        // Has to be set before anything in the process makes SANE read its configuration; a later
        // change would go unnoticed.
        qputenv("SANE_CONFIG_DIR", QFile::encodeName(config.path()));
    }
    void SetUp() override
    {
        frame.resize(600, 400);
        // The backend name from dll.conf and the device number; with number_of_devices 2 the valid
        // ones are test:0 and test:1.
        frame.ScanDevice = QStringLiteral("test:0");
    }
};
}

TEST_F(ScanFixture, ScanBecomesNewDocumentAndFurtherPage)
{
    const QString file = Tf_com_viewer_frame::MakeScanFileName(dir.path(), "SCANNED_", 1, "tiff");
    ASSERT_FALSE(file.isEmpty());
    ASSERT_TRUE(frame.AcquireDocument(file));
    EXPECT_EQ(frame.DocType(), kvdStd);
    EXPECT_EQ(frame.PageCount(), 1);
    EXPECT_FALSE(frame.CurrentImage().isNull());
    // The second page goes into the same document, which turns from kvdStd into kvdMulti. Pages
    // count from zero, so current page 1 is the new one.
    ASSERT_TRUE(frame.AcquireNextPage());
    EXPECT_EQ(frame.DocType(), kvdMulti);
    EXPECT_EQ(frame.PageCount(), 2);
    EXPECT_EQ(frame.CurrentPage(), 1);
}

TEST_F(ScanFixture, AScannedPageHasItsSizeResolutionAndDepth)
{
    // An A5 page at 100 dpi in grey: about 583 by 827 pixels.
    const QString file = Tf_com_viewer_frame::MakeScanFileName(dir.path(), "SCANNED_", 1, "tiff");
    ASSERT_TRUE(frame.AcquireDocument(file));
    const QImage page = ReadTiffPage(file, 0);
    // The scan area in test.conf is 148 by 210 mm: 148 / 25.4 * 100 = 582.7 and 210 / 25.4 * 100 =
    // 826.8. Two pixels are left for rounding.
    EXPECT_NEAR(page.width(), 583, 2);
    EXPECT_NEAR(page.height(), 827, 2);
    // QImage keeps whole dots per metre, so 100 dpi is stored as 3937 and comes back as 99.9998;
    // hence the rounding.
    EXPECT_EQ(qRound(page.dotsPerMeterX() * 0.0254), 100);
    EXPECT_EQ(page.depth(), 8); // grey stays grey
    ASSERT_TRUE(frame.AcquireNextPage());
    EXPECT_EQ(TiffPageCount(file), 2);
    EXPECT_EQ(ReadTiffPage(file, 1).size(), page.size());
}

TEST_F(ScanFixture, ScanFileNamesKeepFolderCaseAndCountUp)
{
    const QString folder = dir.file("MixedCase");
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString first = Tf_com_viewer_frame::MakeScanFileName(folder, "SCANNED_", 1, "tiff");
    // The same arguments have to give another name, because the first call has already created its
    // file.
    const QString second = Tf_com_viewer_frame::MakeScanFileName(folder, "SCANNED_", 1, "tiff");
    EXPECT_TRUE(first.startsWith(folder + "/SCANNED_")) << qPrintable(first);
    EXPECT_TRUE(first.endsWith(".TIFF"));
    EXPECT_NE(first, second);
    EXPECT_TRUE(QFileInfo::exists(first));
    // A folder that does not exist gives an empty name, which callers have to check before they
    // scan.
    EXPECT_TRUE(Tf_com_viewer_frame::MakeScanFileName(dir.file("missing"), "S", 1, "tiff").isEmpty());
}

TEST_F(ScanFixture, FailedScanIsReported)
{
    frame.ScanDevice = QStringLiteral("nosuchbackend:0");
    ScriptedMessageBoxes boxes({mbOK});
    EXPECT_FALSE(frame.AcquireDocument(dir.file("x.tiff")));
    EXPECT_EQ(boxes.count(), 1);
    // A scan that fails must not leave an empty or partial file under the requested name.
    EXPECT_FALSE(QFileInfo::exists(dir.file("x.tiff")));
}

TEST_F(ScanFixture, WithoutTheScannerModuleThereIsNoSourceAndChoosingOneSaysWhy)
{
    MissingModules missing;
    EXPECT_FALSE(frame.HasTwainSource());
    EXPECT_EQ(frame.TwainSourceIndex(), -1);
    EXPECT_FALSE(frame.InitAcquire());
    // Set up after the three queries, so the one box counted below belongs to the explicit choice
    // of a source.
    ScriptedMessageBoxes boxes({mbOK});
    EXPECT_FALSE(frame.SelectAcquireSource());
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_TRUE(boxes.last().text.startsWith(QStringLiteral("Das Scannen ist fehlgeschlagen / Scanning failed:\n"
                                                            "Das Programmmodul \"libtessaro_scan.so\" fehlt")))
        << boxes.last().text.toStdString();
    EXPECT_EQ(frame.ScanDevice, "test:0");
}

namespace {
// Has to be called before the dialog is opened: the zero timer fires once the dialog's own event
// loop runs. The function is captured by value because whenModal has returned by then.
template <class F> void whenModal(F f)
{
    QTimer::singleShot(0, [f] {
        auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        f(dialog);
    });
}
}

TEST_F(ScanFixture, SourceIsChosenAmongTheDevicesFound)
{
    frame.ScanDevice.clear();
    ASSERT_TRUE(frame.HasTwainSource());
    EXPECT_EQ(frame.TwainSourceIndex(), 0);
    frame.SetTwainSourceIndex(1);
    EXPECT_EQ(frame.ScanDevice, "test:1");
    EXPECT_EQ(frame.TwainSourceIndex(), 1);
    // Index 7 is outside the two devices found and is ignored, so the device stays test:1.
    frame.SetTwainSourceIndex(7);
    EXPECT_EQ(frame.ScanDevice, "test:1");

    whenModal([](QDialog *d) {
        auto *list = d->findChild<QListWidget *>("lst_sources");
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(list->count(), 2);
        EXPECT_EQ(list->currentRow(), 1); // the source in use
        list->setCurrentRow(0);
        d->accept();
    });
    EXPECT_TRUE(frame.SelectAcquireSource());
    EXPECT_EQ(frame.ScanDevice, "test:0");
    whenModal([](QDialog *d) { d->reject(); });
    EXPECT_FALSE(frame.SelectAcquireSource());
    EXPECT_EQ(frame.ScanDevice, "test:0");
}

TEST_F(ScanFixture, ParametersComeFromTheApplicationAndTheSource)
{
    int refused = 0;
    // The first call counts to 1 and refuses, later ones accept; a refusal ends InitAcquire before
    // a source is used.
    frame.InitAcquireParamsProc = [&](TAcquireParams &) { return ++refused > 1; };
    EXPECT_FALSE(frame.InitAcquire());
    TAcquireParams stored;
    int saved = 0;
    frame.GetAcquireParamsProc = [](TAcquireParams &p) {
        p.Resolution = 75;
        return true;
    };
    frame.SaveAcquireParamsProc = [&](TAcquireParams &p) {
        stored = p;
        ++saved;
        return true;
    };
    ASSERT_TRUE(frame.InitAcquire());
    EXPECT_EQ(saved, 1);
    EXPECT_EQ(stored.SourceName, "test:0");
    EXPECT_EQ(stored.Resolution, 75);
    EXPECT_EQ(stored.Mode, "Gray"); // left open, so the source's own

    // A scan is made with the parameters the application gives.
    const QString low = dir.file("low.tiff");
    const QString high = dir.file("high.tiff");
    frame.GetAcquireParamsProc = [](TAcquireParams &p) {
        p.Resolution = 50;
        return true;
    };
    ASSERT_TRUE(frame.AcquireDocument(low));
    frame.GetAcquireParamsProc = [](TAcquireParams &p) {
        p.Resolution = 100;
        p.Mode = QStringLiteral("Color");
        return true;
    };
    ASSERT_TRUE(frame.AcquireDocument(high));
    // One save from InitAcquire and one from each of the two scans.
    EXPECT_EQ(saved, 3);
    const QImage a = ReadTiffPage(low, 0);
    const QImage b = ReadTiffPage(high, 0);
    ASSERT_FALSE(a.isNull());
    // Twice the resolution over the same area gives twice the width, about 583 to 291 pixels.
    EXPECT_NEAR(double(b.width()) / a.width(), 2.0, 0.05);
    // A mode the scanner does not know is refused and reported.
    frame.GetAcquireParamsProc = [](TAcquireParams &p) {
        p.Mode = QStringLiteral("Infrared");
        return true;
    };
    ScriptedMessageBoxes boxes({mbOK});
    EXPECT_FALSE(frame.AcquireDocument(dir.file("refused.tiff")));
    EXPECT_EQ(boxes.count(), 1);
    // The refused scan also leaves no earlier document open, and its parameters are not saved.
    EXPECT_EQ(frame.DocType(), kvdNone);
    EXPECT_EQ(saved, 3);
}

TEST_F(ScanFixture, FailedSecondPageLeavesASinglePageDocument)
{
    const QString file = dir.file("one.tiff");
    ASSERT_TRUE(frame.AcquireDocument(file));
    ASSERT_EQ(frame.DocType(), kvdStd);
    // Changing the device between the pages makes just the second scan fail.
    frame.ScanDevice = QStringLiteral("nosuchbackend:0");
    ScriptedMessageBoxes boxes({mbOK});
    EXPECT_FALSE(frame.AcquireNextPage());
    EXPECT_EQ(boxes.count(), 1);
    EXPECT_EQ(frame.DocType(), kvdStd);
    EXPECT_EQ(frame.PageCount(), 1);
    EXPECT_EQ(TiffPageCount(file), 1);
}

TEST_F(ScanFixture, APageAddedToAGifDocumentKeepsTheFileAGif)
{
    const QString gif = dir.file("blatt.gif");
    QImage first(40, 30, QImage::Format_RGB32);
    first.fill(Qt::white);
    WriteGif(first, gif);
    frame.LoadFile(gif);
    ASSERT_EQ(frame.PageCount(), 1);
    ASSERT_TRUE(frame.AcquireNextPage());
    // TiffPageCount gives -1 for a file that is not a TIFF.
    EXPECT_EQ(TiffPageCount(gif), -1); // no TIFF data behind a GIF name
    EXPECT_EQ(GifImageCount(gif), 2);
    EXPECT_EQ(frame.PageCount(), 2);
}
