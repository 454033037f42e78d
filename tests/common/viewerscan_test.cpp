#include "common/Tf_com_viewer_frame.h"
#include "support/ScriptedMessageBoxes.h"
#include "support/TempFolder.h"

#include <QDir>
#include <QFileInfo>
#include <gtest/gtest.h>

// The scanner is SANE's "test" backend, named by the repository's own
// configuration folder.
namespace
{
struct ScanFixture : ::testing::Test
{
    TempFolder dir;
    Tf_com_viewer_frame frame;
    static void SetUpTestSuite()
    {
        qputenv("SANE_CONFIG_DIR", QFileInfo(QStringLiteral(__FILE__)).absolutePath().toLocal8Bit() + "/sane");
    }
    void SetUp() override
    {
        frame.resize(600, 400);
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
    ASSERT_TRUE(frame.AcquireNextPage());
    EXPECT_EQ(frame.DocType(), kvdMulti);
    EXPECT_EQ(frame.PageCount(), 2);
    EXPECT_EQ(frame.CurrentPage(), 1);
}

TEST_F(ScanFixture, ScanFileNamesKeepFolderCaseAndCountUp)
{
    const QString folder = dir.file("MixedCase");
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString first = Tf_com_viewer_frame::MakeScanFileName(folder, "SCANNED_", 1, "tiff");
    const QString second = Tf_com_viewer_frame::MakeScanFileName(folder, "SCANNED_", 1, "tiff");
    EXPECT_TRUE(first.startsWith(folder + "/SCANNED_")) << qPrintable(first);
    EXPECT_TRUE(first.endsWith(".TIFF"));
    EXPECT_NE(first, second);
    EXPECT_TRUE(QFileInfo::exists(first));
    EXPECT_TRUE(Tf_com_viewer_frame::MakeScanFileName(dir.file("missing"), "S", 1, "tiff").isEmpty());
}

TEST_F(ScanFixture, FailedScanIsReported)
{
    frame.ScanDevice = QStringLiteral("nosuchbackend:0");
    ScriptedMessageBoxes boxes({mbOK});
    EXPECT_FALSE(frame.AcquireDocument(dir.file("x.tiff")));
    EXPECT_EQ(boxes.count(), 1);
    EXPECT_FALSE(QFileInfo::exists(dir.file("x.tiff")));
}
