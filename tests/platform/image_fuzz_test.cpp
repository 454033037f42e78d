// The readers of picture and drawing files from outside, fed with damaged
// forms of small sound files: none may crash, hang or take the machine's
// memory. Each reader also reads the files kept under fuzz/<kind>/, every
// one of them an input that once crashed or ran away.
#include "DxfSample.h"
#include "Jpeg2000Writer.h"
#include "MetafileBuilder.h"
#include "platform/image/DxfDrawing.h"
#include "platform/image/EmfDrawing.h"
#include "platform/image/ImageReaders.h"
#include "platform/image/ImageWriters.h"
#include "platform/image/Jpeg2000.h"
#include "platform/image/RtfReader.h"
#include "platform/image/WmfDrawing.h"
#include "support/MutationFuzz.h"
#include "support/TempFolder.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QPainter>
#include <QTextDocument>
#include <gtest/gtest.h>

namespace {
// The kind becomes the last part of the path, so it must match the folder's name and hold only
// Latin-1 characters.
QString regressionFolder(const char *kind)
{
    return QStringLiteral(TESSARO_TESTS_DIR "/platform/fuzz/") + QLatin1String(kind);
}

// A file that cannot be opened gives an empty array, not an error, so a seed whose writer produced
// nothing goes on as an empty input.
QByteArray fileBytes(const QString &name)
{
    QFile f(name);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Painted in ARGB32 and converted last, so that the half-transparent red is blended before a
// narrow format reduces it. At 64 by 40 the black block is 32 by 13 at (2,2) and the red one 21 by
// 13 at (32,20).
QImage picture(int w, int h, QImage::Format format)
{
    QImage img(w, h, QImage::Format_ARGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    p.fillRect(2, 2, w / 2, h / 3, Qt::black);
    p.fillRect(w / 2, h / 2, w / 3, h / 3, QColor(200, 30, 30, 128));
    p.end();
    return img.convertToFormat(format);
}

// Seeds of a kind written by our own writers into a temporary folder.
QList<QByteArray> written(const std::function<void(const QString &)> &write, const QString &suffix)
{
    // The folder must outlive the read below: the bytes are in memory before it goes out of scope.
    TempFolder tmp;
    const QString name = tmp.file(QStringLiteral("seed.") + suffix);
    write(name);
    return {fileBytes(name)};
}

// The seeds, the files kept for the kind, and the mutants of both.
void fuzzReader(const char *kind, QList<QByteArray> seeds, const QString &suffix,
                const std::function<void(const QString &)> &read, bool text = false)
{
    // Kept inputs are first read just as they are, with the file name in the trace, so that a
    // failure here names its file and does not depend on the mutations.
    const QStringList kept = fuzz::RegressionFiles(regressionFolder(kind));
    for (const QString &file : kept) {
        SCOPED_TRACE(file.toStdString());
        QElapsedTimer clock;
        clock.start();
        read(file);
        // Checked once the reader has returned; a slow file is reported and the remaining ones
        // still run.
        EXPECT_LT(clock.elapsed(), 5000) << "a kept input runs away again";
        // Joining the seeds lets the kept file be mutated as well.
        seeds << fileBytes(file);
    }
    const int inputs = fuzz::Run(seeds, suffix, read, {}, text);
    // Strictly more than the seeds, which by now include the kept files: a run that fed only the
    // seeds would fail.
    EXPECT_GT(inputs, int(seeds.size()));
}

}

TEST(ImageFuzz, TiffPages)
{
    QList<QByteArray> seeds = written(
        [](const QString &f) {
            // Three pages of different depth in one file: one bit, colour with alpha, and grey.
            // 7874 dots per metre is 200 dots per inch.
            QImage fax = picture(64, 40, QImage::Format_Mono);
            fax.setDotsPerMeterX(7874);
            fax.setDotsPerMeterY(7874);
            WriteMultiPageTiff({fax, picture(20, 12, QImage::Format_ARGB32), picture(9, 7, QImage::Format_Grayscale8)},
                               f);
        },
        QStringLiteral("tif"));
    fuzzReader("tiff", seeds, QStringLiteral("tif"), [](const QString &f) {
        // The results are dropped here and in the other readers: an input passes when the calls
        // return.
        ReadImagePages(f);
        ReadImageFile(f);
    });
}

TEST(ImageFuzz, GifFrames)
{
    QList<QByteArray> seeds = written(
        [](const QString &f) {
            WriteGifFrames({picture(24, 16, QImage::Format_ARGB32), picture(24, 16, QImage::Format_RGB32)}, f);
        },
        QStringLiteral("gif"));
    fuzzReader("gif", seeds, QStringLiteral("gif"), [](const QString &f) {
        ReadImagePages(f);
        GifImageCount(f);
        GifIsAnimated(f);
        ReadGif(f);
    });
}

TEST(ImageFuzz, Jpeg2000)
{
    QList<QByteArray> seeds;
    // A boxed JP2 file and a bare codestream, both under the same suffix.
    for (const OPJ_CODEC_FORMAT format : {OPJ_CODEC_JP2, OPJ_CODEC_J2K})
        seeds << written(
            [format](const QString &f) { writeJpeg2000(picture(16, 12, QImage::Format_RGB32), f, 3, format); },
            QStringLiteral("jp2"));
    fuzzReader("jpeg2000", seeds, QStringLiteral("jp2"), [](const QString &f) { ReadJpeg2000(f); });
}

TEST(ImageFuzz, OtherPictures)
{
    QList<QByteArray> seeds;
    for (const char *format : {"JPEG", "PNG", "BMP"}) {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        picture(16, 12, QImage::Format_RGB32).save(&buffer, format);
        seeds << bytes;
    }
    // The suffix belongs to none of the three formats, so the name does not tell the reader which
    // one it gets.
    fuzzReader("other", seeds, QStringLiteral("img"), [](const QString &f) { ReadImageFile(f); });
}

TEST(ImageFuzz, DxfDrawings)
{
    // Shared by all inputs and never cleared, since the painted result is not looked at.
    QImage target(64, 64, QImage::Format_RGB32);
    fuzzReader(
        "dxf", {QByteArray(kDxf)}, QStringLiteral("dxf"),
        [&target](const QString &f) {
            DxfDrawing d;
            // The result is ignored, so a drawing that failed to load is painted too.
            d.Load(f);
            QPainter p(&target);
            d.Paint(p, QRectF(0, 0, 64, 64));
        },
        true);
}

TEST(ImageFuzz, Metafiles)
{
    using namespace metafile;
    Wmf w;
    // WMF objects are numbered in the order they are created: the pen is 0, the brush 1. The EMF
    // below numbers its brushes itself.
    w.windowOrg(0, 0).windowExt(1000, 1000).nullPen().select(0);
    w.solidBrush(rgb(255, 0, 0)).select(1).rectangle(250, 250, 750, 750);
    Emf e;
    // The viewport scales the window by 0.378, so the rectangle's edge at 250 falls at 94.5.
    e.mapMode(8).windowExt(1000, 1000).viewportExt(378, 378).nullPen();
    e.solidBrush(1, rgb(255, 0, 0)).select(1).rectangle(250, 250, 750, 750);
    e.solidBrush(2, rgb(0, 0, 255)).select(2).polygon16({{600, 100}, {900, 100}, {900, 300}, {600, 300}});
    fuzzReader("metafile", {w.bytes(QRect(0, 0, 1000, 1000), 1000), e.bytes(QRect(0, 0, 10000, 10000))},
               QStringLiteral("emf"), [](const QString &f) {
                   // Both kinds carry the emf suffix, but the functions get only the bytes, so the
                   // name plays no part.
                   const QByteArray data = fileBytes(f);
                   MetafileNaturalSize(data);
                   RenderMetafile(data, QSize(48, 48));
               });
}

TEST(ImageFuzz, RichText)
{
    // Covers hex characters of code page 1252 (fc and df give "Grüße"), an ignorable group, and
    // Unicode characters with one fallback character, then with two after uc2.
    const QByteArray rtf = "{\\rtf1\\ansi\\ansicpg1252{\\fonttbl{\\f0 Arial;}}\\f0\\fs20 Gr\\'fc\\'dfe \\b fett\\b0 "
                           "\\u8364?\\par{\\*\\unknown x}\\i kursiv\\i0\\uc2\\u8211??\\par}";
    fuzzReader(
        "rtf", {rtf}, QStringLiteral("rtf"),
        [](const QString &f) {
            QTextDocument doc;
            ReadRtf(fileBytes(f), doc);
        },
        true);
}
