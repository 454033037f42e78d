// Pictures read by their content: JPEG 2000 written here with OpenJPEG, the
// kinds told apart by their first bytes, and damaged files giving no picture.
#include "Jpeg2000Writer.h"
#include "platform/image/ImageReaders.h"
#include "platform/image/ImageWriters.h"
#include "platform/image/Jpeg2000.h"
#include "support/TempFolder.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace {
QImage pattern()
{
    QImage image(37, 21, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, qRgb(x * 6, y * 12, (x + y) * 4));
    return image;
}

void writeBytes(const QString &fileName, const QByteArray &bytes)
{
    QFile f(fileName);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}
}

TEST(ImageReaders, Jpeg2000IsReadLosslesslyWhateverTheExtension)
{
    TempFolder dir;
    const QImage source = pattern();
    // The viewer's picture list has no JPEG 2000 extension: the content decides.
    const struct
    {
        const char *name;
        int components;
        OPJ_CODEC_FORMAT format;
    } cases[] = {{"colour.jp2", 3, OPJ_CODEC_JP2}, {"grey.j2k", 1, OPJ_CODEC_J2K}, {"renamed.jpg", 3, OPJ_CODEC_JP2}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = dir.file(QString::fromLatin1(c.name));
        ASSERT_TRUE(writeJpeg2000(source, file, c.components, c.format));
        EXPECT_EQ(IdentifyImageFile(file), ifkJpeg2000);
        const QImage read = ReadImageFile(file);
        ASSERT_EQ(read.size(), source.size());
        for (const QPoint p : {QPoint(0, 0), QPoint(36, 20), QPoint(17, 9)}) {
            const QRgb want = source.pixel(p);
            const QRgb got = read.pixel(p);
            EXPECT_EQ(qRed(got), qRed(want));
            EXPECT_EQ(qGreen(got), c.components == 1 ? qRed(want) : qGreen(want));
            EXPECT_EQ(qBlue(got), c.components == 1 ? qRed(want) : qBlue(want));
        }
    }
}

TEST(ImageReaders, KindsAreToldByContentAndDamageGivesNoPicture)
{
    TempFolder dir;
    const QString tif = dir.file("a.tif");
    const QString gif = dir.file("b.gif");
    const QString png = dir.file("c.gif"); // a PNG under a GIF name
    const QString jp2 = dir.file("d.jp2");
    WriteMultiPageTiff({pattern(), pattern()}, tif);
    WriteGif(pattern(), gif);
    ASSERT_TRUE(pattern().save(png, "PNG"));
    ASSERT_TRUE(writeJpeg2000(pattern(), jp2, 3, OPJ_CODEC_JP2));
    EXPECT_EQ(IdentifyImageFile(tif), ifkTiff);
    EXPECT_EQ(IdentifyImageFile(gif), ifkGif);
    EXPECT_EQ(IdentifyImageFile(png), ifkOther);
    EXPECT_EQ(ReadImageFile(png).size(), QSize(37, 21));
    EXPECT_EQ(ReadImageFile(tif).size(), QSize(37, 21));
    EXPECT_EQ(ReadImageFile(gif).size(), QSize(37, 21));
    EXPECT_EQ(IdentifyImageFile(dir.file("missing.png")), ifkNone);

    // A JPEG 2000 file cut short and a text file give no picture.
    QFile f(jp2);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    const QString cut = dir.file("cut.jp2");
    writeBytes(cut, bytes.left(bytes.size() / 3));
    EXPECT_EQ(IdentifyImageFile(cut), ifkJpeg2000);
    EXPECT_TRUE(ReadImageFile(cut).isNull());
    const QString text = dir.file("text.png");
    writeBytes(text, "no picture at all");
    EXPECT_EQ(IdentifyImageFile(text), ifkNone);
    EXPECT_TRUE(ReadImageFile(text).isNull());
}

TEST(ImageReaders, SizesClaimedByHostileFilesAreRefusedBeforeAllocating)
{
    // Each claims gigabytes in a few bytes; each must give no picture, at once.
    const QString kept = QStringLiteral(TESSARO_TESTS_DIR "/platform/fuzz/");
    for (const char *name :
         {"tiff/claims-100000-square.tif", "tiff/claims-30000-square-grey.tif", "gif/frame-65535-square.gif",
          "gif/screen-65535-many-frames.gif", "jpeg2000/claims-60000-square.j2k", "jpeg2000/million-tiles.j2k"}) {
        SCOPED_TRACE(name);
        const QString file = kept + QLatin1String(name);
        ASSERT_TRUE(QFileInfo::exists(file));
        QElapsedTimer clock;
        clock.start();
        EXPECT_TRUE(ReadImageFile(file).isNull());
        EXPECT_TRUE(ReadImagePages(file).isEmpty());
        EXPECT_LT(clock.elapsed(), 2000);
    }
}

namespace {
// A GIF written byte by byte: a 4 by 4 screen, a palette of black, white,
// red and green, and frames with their control blocks.
QByteArray gifBytes(bool looping, std::initializer_list<std::tuple<QRect, int, int, QByteArray>> frames)
{
    QByteArray g("GIF89a");
    g += QByteArray("\x04\x00\x04\x00\x81\x00\x00", 7);
    g += QByteArray("\x00\x00\x00\xff\xff\xff\xff\x00\x00\x00\xff\x00", 12);
    if (looping)
        g += QByteArray("\x21\xff\x0bNETSCAPE2.0\x03\x01\x00\x00\x00", 19);
    for (const auto &[rect, disposal, transparent, pixels] : frames) {
        g += QByteArray("\x21\xf9\x04", 3);
        g += char((disposal << 2) | (transparent >= 0 ? 1 : 0));
        g += QByteArray("\x0a\x00", 2); // 100 ms
        g += char(transparent >= 0 ? transparent : 0);
        g += '\0';
        g += '\x2c';
        for (const int v : {rect.x(), rect.y(), rect.width(), rect.height()}) {
            g += char(v & 0xff);
            g += char(v >> 8);
        }
        g += '\0';
        // Uncompressed LZW with a 3-bit code size: a clear code before every
        // pixel keeps the code width at 3 bits.
        const int minCode = 2;
        QByteArray codes;
        quint32 acc = 0;
        int bits = 0;
        auto put = [&](int code) {
            acc |= quint32(code) << bits;
            bits += 3;
            while (bits >= 8) {
                codes += char(acc & 0xff);
                acc >>= 8;
                bits -= 8;
            }
        };
        for (const char p : pixels) {
            put(4);
            put(p - '0');
        }
        put(5);
        if (bits > 0)
            codes += char(acc & 0xff);
        g += char(minCode);
        g += char(codes.size());
        g += codes;
        g += '\0';
    }
    g += ';';
    return g;
}
}

TEST(ImageReaders, GifFramesAreComposedAsTheFormatSays)
{
    TempFolder dir;
    const QString file = dir.file("anim.gif");
    // Frame 1 fills the screen red with a white middle; frame 2 changes only
    // its top-left 2x2 to green and is then cleared (disposal 2); frame 3
    // draws one black pixel at (3,3) with the rest of its row transparent.
    writeBytes(file, gifBytes(true, {{QRect(0, 0, 4, 4), 1, -1, "2222211221122222"},
                                     {QRect(0, 0, 2, 2), 2, -1, "3333"},
                                     {QRect(2, 3, 2, 1), 1, 2, "20"}}));
    EXPECT_EQ(GifImageCount(file), 3);
    EXPECT_TRUE(GifIsAnimated(file));
    const QList<QImage> frames = ReadImagePages(file);
    ASSERT_EQ(frames.size(), 3);
    for (const QImage &f : frames)
        EXPECT_EQ(f.size(), QSize(4, 4));
    EXPECT_EQ(frames[0].pixel(1, 1), qRgb(255, 255, 255));
    EXPECT_EQ(frames[1].pixel(0, 0), qRgb(0, 255, 0)); // the change drawn over the frame before
    EXPECT_EQ(frames[1].pixel(3, 3), qRgb(255, 0, 0)); // the rest as it was
    EXPECT_EQ(qAlpha(frames[2].pixel(0, 0)), 0);       // cleared by disposal 2: transparent
    EXPECT_EQ(frames[2].pixel(2, 2), qRgb(255, 255, 255));
    EXPECT_EQ(frames[2].pixel(3, 3), qRgb(0, 0, 0));
    EXPECT_EQ(frames[2].pixel(2, 3), qRgb(255, 0, 0)); // its transparent pixel shows what was there
    EXPECT_EQ(frames[0].text(QStringLiteral("GifDelay")), QStringLiteral("100"));

    // A transparent single picture keeps its transparency.
    const QString clear = dir.file("clear.gif");
    writeBytes(clear, gifBytes(false, {{QRect(0, 0, 4, 4), 0, 0, "0000011001100000"}}));
    const QImage one = ReadImageFile(clear);
    ASSERT_EQ(one.size(), QSize(4, 4));
    EXPECT_EQ(qAlpha(one.pixel(0, 0)), 0);
    EXPECT_EQ(one.pixel(1, 1), qRgb(255, 255, 255));
    EXPECT_FALSE(GifIsAnimated(clear));
}

namespace {
QByteArray jpegBytes(int quality)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    pattern().scaled(64, 48).save(&buffer, "JPEG", quality);
    return bytes;
}

// A camera's JPEG: the JFIF block replaced by an EXIF block whose first
// directory holds the resolution (big-endian, as many cameras write it).
QByteArray cameraJpeg(quint32 dpi, quint16 unit)
{
    const QByteArray jfif = jpegBytes(90);
    const int app0 = 4 + ((uchar(jfif[4]) << 8) | uchar(jfif[5]));
    QByteArray tiff("MM\0*\0\0\0\x08", 8);
    const auto be16 = [&tiff](quint16 v) {
        tiff += char(v >> 8);
        tiff += char(v & 0xFF);
    };
    const auto be32 = [&](quint32 v) {
        be16(quint16(v >> 16));
        be16(quint16(v & 0xFFFF));
    };
    be16(3);
    const quint32 data = 8 + 2 + 3 * 12 + 4;
    for (const quint16 tag : {quint16(0x011A), quint16(0x011B)}) {
        be16(tag);
        be16(5);
        be32(1);
        be32(tag == 0x011A ? data : data + 8);
    }
    be16(0x0128);
    be16(3);
    be32(1);
    be16(unit);
    be16(0);
    be32(0);
    be32(dpi);
    be32(1);
    be32(dpi);
    be32(1);
    const QByteArray body = QByteArray("Exif\0\0", 6) + tiff;
    const int length = int(body.size()) + 2;
    return jfif.left(2) + QByteArray("\xFF\xE1", 2) + char(length >> 8) + char(length & 0xFF) + body + jfif.mid(app0);
}
}

TEST(ImageReaders, CameraJpegsGiveTheirExifResolution)
{
    TempFolder dir;
    const struct
    {
        quint32 value;
        quint16 unit;
        int dpi;
    } cases[] = {{300, 2, 300}, {72, 2, 72}, {118, 3, 300}}; // unit 3: per centimetre
    for (const auto &c : cases) {
        SCOPED_TRACE(c.dpi);
        const QString file = dir.file(QStringLiteral("kamera%1.jpg").arg(c.value));
        writeBytes(file, cameraJpeg(c.value, c.unit));
        EXPECT_EQ(IdentifyImageFile(file), ifkOther);
        const QImage image = ReadImageFile(file);
        ASSERT_EQ(image.size(), QSize(64, 48));
        EXPECT_NEAR(ImageDpiX(image), c.dpi, 1);
    }
}

TEST(ImageReaders, JpegQualityIsTakenFromTheFile)
{
    TempFolder dir;
    for (const int quality : {30, 50, 75, 92, 100}) {
        SCOPED_TRACE(quality);
        const QString file = dir.file(QStringLiteral("q%1.jpg").arg(quality));
        writeBytes(file, jpegBytes(quality));
        EXPECT_NEAR(JpegQuality(file), quality, 1);
    }
    const QString png = dir.file("p.png");
    ASSERT_TRUE(pattern().save(png, "PNG"));
    EXPECT_EQ(JpegQuality(png), -1);
}
