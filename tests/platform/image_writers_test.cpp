// Multi-page TIFF and GIF files written by our own writers and read back.
#include "platform/image/ImageWriters.h"
#include "platform/vcl/SysUtils.h"
#include "support/TempFolder.h"

#include <QFile>
#include <QImageReader>
#include <QPainter>
#include <gtest/gtest.h>

namespace {

QImage sample(int n, QImage::Format format = QImage::Format_RGB32)
{
    QImage img(120 + n, 80, QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    p.fillRect(10, 10, 30 + n * 10, 20, Qt::black);
    p.fillRect(60, 40, 20, 20, QColor(200, 30, 30));
    p.end();
    return img.convertToFormat(format);
}

TEST(ImageWriters, TiffHoldsEveryPage)
{
    TempFolder tmp;
    for (const QImage::Format format : {QImage::Format_RGB32, QImage::Format_Mono}) {
        const QString name = tmp.file(format == QImage::Format_Mono ? "mono.tif" : "colour.tif");
        WriteMultiPageTiff({sample(0, format), sample(1, format), sample(2, format)}, name);
        EXPECT_EQ(TiffPageCount(name), 3);
        const QImage first = ReadTiffPage(name, 0);
        ASSERT_FALSE(first.isNull());
        EXPECT_EQ(ReadTiffPage(name, 2).width(), 122);
        EXPECT_TRUE(ReadTiffPage(name, 3).isNull());
        EXPECT_EQ(first.size(), QSize(120, 80));
        EXPECT_EQ(qGray(first.pixel(15, 15)), 0);     // black stays black
        EXPECT_EQ(qGray(first.pixel(100, 70)), 255);  // white stays white
    }
    EXPECT_EQ(TiffPageCount(tmp.file("none.tif")), -1);
}

TEST(ImageWriters, GifRoundTripAndErrors)
{
    TempFolder tmp;
    const QString name = tmp.file("p.gif");
    WriteGif(sample(1), name);
    const QImage back = ReadGif(name);
    ASSERT_EQ(back.size(), QSize(121, 80));
    EXPECT_EQ(qGray(back.pixel(15, 15)), 0);
    EXPECT_EQ(qGray(back.pixel(100, 70)), 255);
    EXPECT_GT(qRed(back.pixel(65, 45)), 150);
    QFile junk(tmp.file("junk.gif"));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write("GIF89a broken");
    junk.close();
    EXPECT_TRUE(ReadGif(junk.fileName()).isNull());
    EXPECT_THROW(WriteGif(sample(0), tmp.file("no/such/folder/x.gif")), EInOutError);
    EXPECT_THROW(WriteMultiPageTiff({sample(0)}, tmp.file("no/such/folder/x.tif")), EInOutError);
}

} // namespace
