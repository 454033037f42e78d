// Multi-page TIFF and GIF files written by our own writers and read back.
#include "platform/image/ImageReaders.h"
#include "platform/image/ImageWriters.h"
#include "platform/vcl/SysUtils.h"
#include "support/StoredTiff.h"
#include "support/TempFolder.h"

#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QPainter>
#include <QProcess>
#include <QTransform>
#include <QtEndian>
#include <gif_lib.h>
#include <gtest/gtest.h>
#include <tiffio.h>

#include <cstring>
#include <vector>

namespace {

// Each n gives its own width, 120 + n, so a page read back can be told from its neighbours by size
// alone: sample(2) is 122 wide. The black bar starts at (10, 10) and grows by 10 pixels per n, so
// (15, 15) is always black, (100, 70) is white for the small n used here, and (65, 45) lies in the
// red square.
QImage sample(int n, QImage::Format format = QImage::Format_RGB32)
{
    QImage img(120 + n, 80, QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    p.fillRect(10, 10, 30 + n * 10, 20, Qt::black);
    p.fillRect(60, 40, 20, 20, QColor(200, 30, 30));
    // Ended by hand so that no painter is still active on the image when it is converted.
    p.end();
    // In Format_Mono the red square can only become black and white dots, so the checks on 1-bit
    // pages look at the bar and the background.
    return img.convertToFormat(format);
}

// Runs the same three pages through a colour and a 1-bit file, since the two are stored
// differently but must count and read alike.
TEST(ImageWriters, TiffHoldsEveryPage)
{
    TempFolder tmp;
    for (const QImage::Format format : {QImage::Format_RGB32, QImage::Format_Mono}) {
        const QString name = tmp.file(format == QImage::Format_Mono ? "mono.tif" : "colour.tif");
        WriteMultiPageTiff({sample(0, format), sample(1, format), sample(2, format)}, name);
        EXPECT_EQ(TiffPageCount(name), 3);
        const QImage first = ReadTiffPage(name, 0);
        ASSERT_FALSE(first.isNull());
        // Pages are numbered from 0, and 120 + 2 shows that the third page written is the third
        // one read.
        EXPECT_EQ(ReadTiffPage(name, 2).width(), 122);
        // One past the last page gives a null image and no exception.
        EXPECT_TRUE(ReadTiffPage(name, 3).isNull());
        EXPECT_EQ(first.size(), QSize(120, 80));
        EXPECT_EQ(qGray(first.pixel(15, 15)), 0);    // black stays black
        EXPECT_EQ(qGray(first.pixel(100, 70)), 255); // white stays white
    }
    // A file that is not there counts as -1, which a caller can tell from a count of pages.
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
    // A GIF holds palette colours, so the red of 200 may shift a little; only a clearly red value
    // is asked for.
    EXPECT_GT(qRed(back.pixel(65, 45)), 150);
    QFile junk(tmp.file("junk.gif"));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    // The signature is right and the seven bytes after it just fill the screen descriptor, but the
    // file ends there without a frame. Reading has to fail after the header, not at it.
    junk.write("GIF89a broken");
    // Closed before reading, or the bytes might still sit in the buffer of QFile.
    junk.close();
    EXPECT_TRUE(ReadGif(junk.fileName()).isNull());
    // Writers report a target they cannot create by throwing, while the readers above answer
    // damage with a null image.
    EXPECT_THROW(WriteGif(sample(0), tmp.file("no/such/folder/x.gif")), EInOutError);
    EXPECT_THROW(WriteMultiPageTiff({sample(0)}, tmp.file("no/such/folder/x.tif")), EInOutError);
}

} // namespace

namespace {
// Eight bars of 12 rows, at y = 40, 70 and so on to 250, each broken into 14 black and 7 white
// pixels by (x / 7) % 3. For example x = 105 to 111 gives 15 % 3 = 0 and stays white. The many
// runs give the fax compression real work.
QImage fax()
{
    // An A4 strip at 200 dpi, black text-like bars on white.
    QImage page(1728, 300, QImage::Format_Mono);
    // Index 0 is white and 1 is black, so fill(0) below clears the page to white and setPixel with
    // 1 draws.
    page.setColorTable({qRgb(255, 255, 255), qRgb(0, 0, 0)});
    page.fill(0);
    for (int y = 40; y < 260; y += 30)
        for (int x = 100; x < 1600; ++x)
            if ((x / 7) % 3 != 0)
                for (int k = 0; k < 12; ++k)
                    page.setPixel(x, y + k, 1);
    // QImage keeps whole dots per metre: 200 / 0.0254 is 7874.02 and is stored as 7874. Turned
    // back that is 199.9996 dpi, which is why the checks round.
    page.setDotsPerMeterX(qRound(200 / 0.0254));
    page.setDotsPerMeterY(qRound(100 / 0.0254)); // a fax in normal mode: 200 by 100 dpi
    return page;
}

// Gives an empty array when the file cannot be opened, so callers need a check that fails on empty
// data.
QByteArray bytesOf(const QString &name)
{
    QFile f(name);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
}

// Puts three pages of different depth, resolution and transparency in one file, so that settings
// carried over from one page to the next would show.
TEST(ImageWriters, TiffPagesKeepDepthResolutionAndTransparency)
{
    TempFolder tmp;
    const QString name = tmp.file("doc.tif");
    QImage grey = sample(3, QImage::Format_Grayscale8);
    grey.setDotsPerMeterX(qRound(300 / 0.0254));
    grey.setDotsPerMeterY(qRound(300 / 0.0254));
    QImage clear(30, 20, QImage::Format_ARGB32);
    clear.fill(Qt::transparent);
    // One opaque pixel on a fully transparent page: the first must keep its colour and the rest
    // must keep alpha 0.
    clear.setPixel(5, 5, qRgba(255, 0, 0, 255));
    WriteMultiPageTiff({fax(), grey, clear}, name);
    // A fax page stays a fax page: 1-bit group 4, a few kilobytes.
    EXPECT_LT(QFileInfo(name).size(), 8000);
    // The third page was given no resolution and is expected at QImage's own default, 96 dpi here.
    const struct
    {
        int page;
        int depth;
        int dpiX, dpiY;
    } cases[] = {{0, 1, 200, 100}, {1, 8, 300, 300}, {2, 32, 96, 96}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.page);
        const QImage back = ReadTiffPage(name, c.page);
        ASSERT_FALSE(back.isNull());
        EXPECT_EQ(back.depth(), c.depth);
        EXPECT_EQ(qRound(back.dotsPerMeterX() * 0.0254), c.dpiX);
        EXPECT_EQ(qRound(back.dotsPerMeterY() * 0.0254), c.dpiY);
    }
    const QImage page0 = ReadTiffPage(name, 0);
    // Compared as RGB32 so that only the colours count; a 1-bit page may come back with its
    // palette the other way round.
    EXPECT_EQ(page0.convertToFormat(QImage::Format_RGB32), fax().convertToFormat(QImage::Format_RGB32));
    const QImage page2 = ReadTiffPage(name, 2);
    EXPECT_TRUE(page2.hasAlphaChannel());
    EXPECT_EQ(qAlpha(page2.pixel(0, 0)), 0); // not composed on black
    EXPECT_EQ(page2.pixel(5, 5), qRgba(255, 0, 0, 255));

    // Read and written again, nothing changes.
    const QString again = tmp.file("again.tif");
    // Goes through ReadImagePages, so whatever the reader dropped would be missing from the second
    // file. The size limit below catches a fax page that was widened to more bits on the way.
    WriteMultiPageTiff(ReadImagePages(name), again);
    EXPECT_EQ(ReadTiffPage(again, 0).depth(), 1);
    EXPECT_EQ(qRound(ReadTiffPage(again, 0).dotsPerMeterY() * 0.0254), 100);
    EXPECT_LT(QFileInfo(again).size(), 8000);
}

TEST(ImageWriters, AppendingKeepsThePagesThereByteForByte)
{
    TempFolder tmp;
    const QString name = tmp.file("fax.tif");
    WriteMultiPageTiff({fax()}, name);
    const QByteArray before = bytesOf(name);
    AppendTiffPages({sample(1)}, name);
    const QByteArray after = bytesOf(name);
    EXPECT_EQ(TiffPageCount(name), 2);
    // The first page's data stand as they stood, before its directory (whose
    // link to the next page is the one thing that changes).
    const qint64 firstDirectory = qFromLittleEndian<quint32>(before.constData() + 4);
    // Bytes 4 to 7 of the header hold the offset of the first directory. If it were close to the
    // 8-byte header, the comparison below would cover hardly any picture data and prove nothing.
    ASSERT_GT(firstDirectory, 100);
    // The header is part of this range, so the first directory must also still be found at the
    // same offset.
    EXPECT_EQ(after.left(firstDirectory), before.left(firstDirectory));
    EXPECT_GE(after.size(), before.size());
    EXPECT_EQ(ReadTiffPage(name, 0).depth(), 1);
    EXPECT_EQ(ReadTiffPage(name, 1).size(), QSize(121, 80));
    // Appending needs a file that exists; it does not create one.
    EXPECT_THROW(AppendTiffPages({sample(1)}, tmp.file("none.tif")), EInOutError);
}

TEST(ImageWriters, TiffOrientationTurnsThePage)
{
    // A 3 by 2 page whose top-left stored pixel is black, written with each
    // orientation: where the black pixel shows and the size it shows at.
    const struct
    {
        uint16_t orientation;
        // The size as shown: the last four orientations swap the sides, so the stored 3 by 2
        // becomes 2 by 3.
        QSize size;
        QPoint black;
    } cases[] = {{ORIENTATION_TOPLEFT, {3, 2}, {0, 0}},  {ORIENTATION_TOPRIGHT, {3, 2}, {2, 0}},
                 {ORIENTATION_BOTRIGHT, {3, 2}, {2, 1}}, {ORIENTATION_BOTLEFT, {3, 2}, {0, 1}},
                 {ORIENTATION_LEFTTOP, {2, 3}, {0, 0}},  {ORIENTATION_RIGHTTOP, {2, 3}, {1, 0}},
                 {ORIENTATION_RIGHTBOT, {2, 3}, {1, 2}}, {ORIENTATION_LEFTBOT, {2, 3}, {0, 2}}};
    TempFolder tmp;
    for (const bool mono : {false, true}) {
        for (const auto &c : cases) {
            SCOPED_TRACE(testing::Message() << "orientation " << c.orientation << (mono ? " 1-bit" : " RGB"));
            // Orientation and depth are both in the name, so each case reads the file it has just
            // written.
            const QString name = tmp.file(QStringLiteral("o%1%2.tif").arg(c.orientation).arg(mono));
            TIFF *tif = TIFFOpen(QFile::encodeName(name).constData(), "w");
            ASSERT_TRUE(tif);
            TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, 3);
            TIFFSetField(tif, TIFFTAG_IMAGELENGTH, 2);
            TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, mono ? 1 : 3);
            TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, mono ? 1 : 8);
            // With MINISWHITE a set bit is black, so the 1-bit rows below draw the same picture as
            // the RGB rows.
            TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, mono ? PHOTOMETRIC_MINISWHITE : PHOTOMETRIC_RGB);
            TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
            TIFFSetField(tif, TIFFTAG_ORIENTATION, c.orientation);
            TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, 2);
            // Three pixels of three bytes per row; only the first pixel of the first row is black.
            uchar rgb[2][9] = {{0, 0, 0, 255, 255, 255, 255, 255, 255}, {255, 255, 255, 255, 255, 255, 255, 255, 255}};
            // The leftmost pixel is the highest bit, so 0x80 is black at x = 0 and white at x = 1
            // and 2.
            uchar bits[2][1] = {{0x80}, {0x00}};
            for (uint32_t y = 0; y < 2; ++y)
                TIFFWriteScanline(tif, mono ? bits[y] : rgb[y], y, 0);
            // Closing writes the directory; before that there is no page to read.
            TIFFClose(tif);
            const QImage page = ReadTiffPage(name, 0);
            ASSERT_EQ(page.size(), c.size);
            // Every pixel is checked, so a mirrored page cannot pass as a turned one. RIGHTTOP,
            // for example, must show its single black pixel at (1, 0) of a 2 by 3 page.
            for (int y = 0; y < page.height(); ++y)
                for (int x = 0; x < page.width(); ++x)
                    EXPECT_EQ(qGray(page.pixel(x, y)), QPoint(x, y) == c.black ? 0 : 255) << x << "," << y;
        }
    }
}

TEST(ImageWriters, GifKeepsEveryFrame)
{
    TempFolder tmp;
    const QString name = tmp.file("anim.gif");
    QList<QImage> frames;
    for (int i = 0; i < 3; ++i) {
        QImage f(20, 10, QImage::Format_ARGB32);
        f.fill(Qt::transparent);
        // The red pixel moves one step right per frame, so a frame left standing under the next
        // would show as a second red pixel.
        f.setPixel(i, 0, qRgb(255, 0, 0));
        // Delays are in milliseconds, 200, 300 and 400, different so that a delay given to the
        // wrong frame is noticed. GIF stores hundredths of a second, so multiples of 10 survive
        // exactly.
        f.setText(QStringLiteral("GifDelay"), QString::number(200 + 100 * i));
        frames << f;
    }
    WriteGifFrames(frames, name);
    EXPECT_EQ(GifImageCount(name), 3);
    EXPECT_TRUE(GifIsAnimated(name));
    const QList<QImage> back = ReadImagePages(name);
    ASSERT_EQ(back.size(), 3);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(back[i].pixel(i, 0), qRgb(255, 0, 0));
        // For frame 1 this looks at (2, 0) and the next line at (0, 0), the places of the other
        // two red pixels.
        EXPECT_EQ(qAlpha(back[i].pixel(i + 1, 0)), 0);
        EXPECT_EQ(qAlpha(back[i].pixel((i + 2) % 3, 0)), 0); // each frame replaces the one before
        EXPECT_EQ(back[i].text(QStringLiteral("GifDelay")).toInt(), 200 + 100 * i);
    }
}

TEST(ImageWriters, ASavedTiffKeepsHowEachPageIsStored)
{
    TempFolder tmp;
    // The second page of every file, never changed, with a resolution of its own to tell it from
    // the page before it.
    const StoredPage colour{8, 3, PHOTOMETRIC_RGB, COMPRESSION_LZW, 150, 150};
    const struct
    {
        const char *kind;
        StoredPage page;
        const char *expect; // what tiffinfo says of the turned page
        int depth;          // of the page as the program reads it
        int tolerance;      // in 8-bit levels: CMYK is turned back from RGB
    } cases[] = {
        {"16-bit grey", {16, 1, PHOTOMETRIC_MINISBLACK, COMPRESSION_LZW}, "Bits/Sample: 16", 16, 0},
        {"16-bit colour", {16, 3, PHOTOMETRIC_RGB, COMPRESSION_ADOBE_DEFLATE}, "Bits/Sample: 16", 64, 0},
        {"8-bit palette", {8, 1, PHOTOMETRIC_PALETTE, COMPRESSION_PACKBITS}, "palette color", 32, 0},
        {"4-bit palette", {4, 1, PHOTOMETRIC_PALETTE, COMPRESSION_NONE}, "Bits/Sample: 4", 32, 0},
        {"CMYK", {8, 4, PHOTOMETRIC_SEPARATED, COMPRESSION_LZW}, "separated", 32, 1},
        {"fax",
         {1, 1, PHOTOMETRIC_MINISWHITE, COMPRESSION_CCITTFAX3, 200, 100, RESUNIT_INCH, 1728, 40},
         "CCITT Group 3",
         1,
         0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.kind);
        const QString source = tmp.file(QStringLiteral("%1.tif").arg(QString::fromLatin1(c.kind).replace(' ', '_')));
        writeStoredFile(source, {c.page, colour});
        const QList<QImage> pages = ReadImagePages(source);
        ASSERT_EQ(pages.size(), 2);
        // A quarter turn changes width, height and both resolutions at once, so the page cannot
        // simply be copied from the source.
        const QImage turned = pages.at(0).transformed(QTransform().rotate(90));
        const QString saved = tmp.file("saved.tif");
        // Each entry names its page in the source and whether it was changed: page 0 has to be
        // encoded anew, page 1 is to be taken over as stored.
        WriteTiffFromSource(source, {TTiffPage{turned, 0, true}, TTiffPage{pages.at(1), 1, false}}, saved);

        const QStringList info = tiffInfo(saved);
        ASSERT_EQ(info.size(), 2);
        const QStringList before = tiffInfo(source);
        ASSERT_EQ(before.size(), 2);
        // The changed page: turned, in its own kind, compression and resolution.
        EXPECT_TRUE(info.at(0).contains(c.expect)) << info.at(0).toStdString();
        // Width and height change places through the turn: the fax of 1728 by 40 must now be 40 by
        // 1728.
        EXPECT_TRUE(info.at(0).contains(
            QStringLiteral("Image Width: %1 Image Length: %2").arg(c.page.height).arg(c.page.width)))
            << info.at(0).toStdString();
        // Takes the first two words after the label from the source's own listing, so the expected
        // name need not be spelled out for each case.
        const QString sourceCompression =
            before.at(0).section(QStringLiteral("Compression Scheme: "), 1).section(' ', 0, 1);
        EXPECT_TRUE(info.at(0).contains(QStringLiteral("Compression Scheme: ") + sourceCompression))
            << info.at(0).toStdString();
        // yres comes first because the turn swaps the axes: the fax at 200 by 100 must be saved as
        // 100, 200.
        const QString resolution = QStringLiteral("Resolution: %1, %2 pixels/inch").arg(c.page.yres).arg(c.page.xres);
        EXPECT_TRUE(info.at(0).contains(resolution)) << info.at(0).toStdString();
        // The pixels read back are the turned ones, in full depth.
        const QImage back = ReadTiffPage(saved, 0);
        EXPECT_EQ(pages.at(0).depth(), c.depth);
        EXPECT_EQ(back.depth(), c.depth);
        // 16 bits per channel on both sides, so a 16-bit page cut down to 8 bits would show as a
        // difference.
        const QImage a = back.convertToFormat(QImage::Format_RGBA64), b = turned.convertToFormat(QImage::Format_RGBA64);
        ASSERT_EQ(a.size(), b.size());
        int worst = 0;
        for (int y = 0; y < a.height(); ++y)
            for (int x = 0; x < a.width(); ++x) {
                const QRgba64 p = a.pixelColor(x, y).rgba64(), q = b.pixelColor(x, y).rgba64();
                worst = std::max({worst, std::abs(p.red() - q.red()), std::abs(p.green() - q.green()),
                                  std::abs(p.blue() - q.blue())});
            }
        // One 8-bit level is 257 in 16 bits, as 255 * 257 = 65535. CMYK may therefore differ by
        // 257 + 128 = 385, half a level being left for rounding; the other kinds must match
        // exactly.
        EXPECT_LE(worst, c.tolerance * 257 + (c.tolerance ? 128 : 0));
        // The untouched page is the source's, byte for byte.
        EXPECT_EQ(storedBytes(saved, 1), storedBytes(source, 1));
        EXPECT_TRUE(info.at(1).contains(QStringLiteral("Resolution: 150, 150 pixels/inch")));
    }
}

// The image itself only holds 7874 dots per metre, or 199.9996 dpi, so the writer has to bring it
// back to the whole 200 for the file to say so.
TEST(ImageWriters, ANewPageOfWholeDpiKeepsItExactly)
{
    TempFolder tmp;
    const QString name = tmp.file("fax.tif");
    WriteMultiPageTiff({fax()}, name);
    const QStringList info = tiffInfo(name);
    ASSERT_EQ(info.size(), 1);
    EXPECT_TRUE(info.at(0).contains(QStringLiteral("Resolution: 200, 100 pixels/inch"))) << info.at(0).toStdString();
}

namespace {
// The looping block of a GIF file as giflib reads it: -1 without one, else its count.
int gifLoopOf(const QString &name)
{
    int error = 0;
    GifFileType *gif = DGifOpenFileName(QFile::encodeName(name).constData(), &error);
    // -2 keeps a file that cannot be opened apart from one without a looping block.
    if (!gif)
        return -2;
    int loop = -1;
    if (DGifSlurp(gif) == GIF_OK && gif->ImageCount > 0) {
        // giflib hangs the extension blocks standing before the first picture on that picture, and
        // this is where the looping block is looked for.
        const SavedImage &first = gif->SavedImages[0];
        // The name and the count are two blocks in a row, so the search stops one short of the end
        // to have i + 1 valid.
        for (int i = 0; i + 1 < first.ExtensionBlockCount; ++i) {
            const ExtensionBlock &b = first.ExtensionBlocks[i];
            if (b.Function == APPLICATION_EXT_FUNC_CODE && b.ByteCount == 11
                && memcmp(b.Bytes, "NETSCAPE2.0", 11) == 0) {
                const ExtensionBlock &data = first.ExtensionBlocks[i + 1];
                // The data are a 1 and then the count, low byte first: 1, 3, 0 reads as 3 | (0 <<
                // 8) = 3.
                if (data.ByteCount >= 3 && data.Bytes[0] == 1)
                    loop = data.Bytes[1] | (data.Bytes[2] << 8);
            }
        }
    }
    // Closed only now, because this frees the saved pictures and blocks read above.
    DGifCloseFile(gif, &error);
    return loop;
}
} // namespace

TEST(ImageWriters, AGifKeepsItsLoopingBlockAsItWas)
{
    TempFolder tmp;
    const struct
    {
        const char *loop; // the source's "GifLoop": no block, a count, for ever
        int expected;
    } cases[] = {{"-1", -1}, {"3", 3}, {"0", 0}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.loop);
        // The + 1 keeps a minus sign out of the name: -1, 3 and 0 give anim0, anim4 and anim1.
        const QString name = tmp.file(QStringLiteral("anim%1.gif").arg(c.expected + 1));
        QList<QImage> frames{sample(0), sample(0)};
        for (QImage &f : frames)
            f.setText(QStringLiteral("GifLoop"), QString::fromLatin1(c.loop));
        WriteGifFrames(frames, name);
        ASSERT_EQ(gifLoopOf(name), c.expected);
        // Read, a frame appended and a frame turned, saved again.
        QList<QImage> read = ReadGifFrames(name);
        ASSERT_EQ(read.size(), 2);
        read[0] = read[0].transformed(QTransform().rotate(180));
        // The added frame carries no "GifLoop" text, so the file's looping must come from the
        // frames that were read.
        read << sample(0);
        // Overwrites the file the frames came from, which the reader must have let go by now.
        WriteGifFrames(read, name);
        EXPECT_EQ(gifLoopOf(name), c.expected);
        EXPECT_EQ(ReadGifFrames(name).size(), 3);
    }
    // Frames of another origin become an animation that repeats for ever.
    const QString fresh = tmp.file("fresh.gif");
    WriteGifFrames({sample(0), sample(1)}, fresh);
    EXPECT_EQ(gifLoopOf(fresh), 0);
}
