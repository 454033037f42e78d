#include "platform/image/ImageWriters.h"

#include "platform/image/ImageLimits.h"
#include "platform/vcl/SysUtils.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTemporaryFile>
#include <QTransform>

#include <gif_lib.h>
#include <tiffio.h>

#include <algorithm>
#include <memory>
#include <unistd.h>

namespace {

// libtiff and giflib write to a path or a descriptor; the picture is built in
// a temporary file beside the target and then moved over it.
void commit(const QByteArray &data, const QString &fileName)
{
    QSaveFile out(fileName);
    if (!out.open(QIODevice::WriteOnly) || out.write(data) != data.size() || !out.commit())
        throw EInOutError(QStringLiteral("Cannot write file %1").arg(fileName));
}

QByteArray readAll(QFile &f)
{
    f.seek(0);
    return f.readAll();
}

} // namespace

namespace {

// TIFF writes a message to stderr on every damaged tag; the reader answers a
// null image instead.
void quietTiff()
{
    TIFFSetErrorHandler(nullptr);
    TIFFSetWarningHandler(nullptr);
}

using TiffPtr = std::unique_ptr<TIFF, void (*)(TIFF *)>;

bool isMono(const QImage &image)
{
    return image.format() == QImage::Format_Mono || image.format() == QImage::Format_MonoLSB;
}

bool isGrey(const QImage &image)
{
    return image.format() == QImage::Format_Grayscale8
           || (image.format() == QImage::Format_Indexed8 && image.isGrayscale() && image.colorCount() == 256);
}

void setResolution(TIFF *tif, const QImage &img)
{
    TIFFSetField(tif, TIFFTAG_XRESOLUTION, float(img.dotsPerMeterX() > 0 ? img.dotsPerMeterX() * 0.0254 : 96));
    TIFFSetField(tif, TIFFTAG_YRESOLUTION, float(img.dotsPerMeterY() > 0 ? img.dotsPerMeterY() * 0.0254 : 96));
    TIFFSetField(tif, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
}

// One directory per image: two-colour pages stay 1-bit (CCITT group 4, as a
// fax is kept), grey pages 8-bit grey, pictures with transparency RGBA, the
// rest 24-bit colour; every page keeps its resolution.
void writePages(TIFF *tif, const QList<QImage> &pages, int firstNumber, int total, const QString &fileName)
{
    const auto fail = [&fileName]() { throw EInOutError(QStringLiteral("Cannot write file %1").arg(fileName)); };
    for (int p = 0; p < pages.size(); ++p) {
        const QImage &src = pages.at(p);
        if (src.isNull())
            fail();
        const bool mono = isMono(src);
        const bool grey = !mono && isGrey(src);
        const bool alpha = !mono && !grey && src.hasAlphaChannel();
        QImage img;
        if (mono) {
            // Written min-is-white: 1 is black. Qt's table may have black at either index.
            img = src.convertToFormat(QImage::Format_Mono);
            const bool blackIsOne =
                img.colorTable().size() > 1 && qGray(img.colorTable().at(1)) < qGray(img.colorTable().at(0));
            if (!blackIsOne)
                img.invertPixels();
        } else if (grey) {
            img = src.convertToFormat(QImage::Format_Grayscale8);
        } else {
            img = src.convertToFormat(alpha ? QImage::Format_RGBA8888 : QImage::Format_RGB888);
        }
        const int samples = mono || grey ? 1 : alpha ? 4 : 3;
        TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, uint32_t(img.width()));
        TIFFSetField(tif, TIFFTAG_IMAGELENGTH, uint32_t(img.height()));
        TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, samples);
        TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, mono ? 1 : 8);
        TIFFSetField(tif, TIFFTAG_PHOTOMETRIC,
                     mono   ? PHOTOMETRIC_MINISWHITE
                     : grey ? PHOTOMETRIC_MINISBLACK
                            : PHOTOMETRIC_RGB);
        if (alpha) {
            const uint16_t extra[] = {EXTRASAMPLE_UNASSALPHA};
            TIFFSetField(tif, TIFFTAG_EXTRASAMPLES, 1, extra);
        }
        TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
        TIFFSetField(tif, TIFFTAG_COMPRESSION, mono ? COMPRESSION_CCITTFAX4 : COMPRESSION_LZW);
        TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, mono ? uint32_t(img.height()) : TIFFDefaultStripSize(tif, 0));
        TIFFSetField(tif, TIFFTAG_SUBFILETYPE, FILETYPE_PAGE);
        TIFFSetField(tif, TIFFTAG_PAGENUMBER, uint16_t(firstNumber + p), uint16_t(total));
        setResolution(tif, img);
        for (int y = 0; y < img.height(); ++y) {
            if (TIFFWriteScanline(tif, const_cast<uchar *>(img.constScanLine(y)), uint32_t(y), 0) < 0)
                fail();
        }
        if (!TIFFWriteDirectory(tif))
            fail();
    }
}

// The file's pixels in its own row order, as 32-bit RGBA (alpha premultiplied
// by libtiff) for pages of any kind.
QImage readRgbaPage(TIFF *tif, uint32_t w, uint32_t h, uint16_t orientation, bool alpha)
{
    QImage img(int(w), int(h), QImage::Format_RGBA8888_Premultiplied);
    if (img.isNull())
        return {};
    // Asking for the file's own orientation keeps its rows as stored; the
    // turn is made afterwards for all eight orientations alike.
    if (!TIFFReadRGBAImageOriented(tif, w, h, reinterpret_cast<uint32_t *>(img.bits()), orientation, 0))
        return {};
    return img.convertToFormat(alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
}

// 1-bit and 8-bit grey pages read as they are stored, so they stay 1-bit or grey.
QImage readPlainPage(TIFF *tif, uint32_t w, uint32_t h, uint16_t bits, uint16_t photometric)
{
    QImage img(int(w), int(h), bits == 1 ? QImage::Format_Mono : QImage::Format_Grayscale8);
    if (img.isNull() || qint64(TIFFScanlineSize64(tif)) > qint64(img.bytesPerLine()))
        return {};
    if (bits == 1)
        img.setColorTable(photometric == PHOTOMETRIC_MINISWHITE ? QList<QRgb>{qRgb(255, 255, 255), qRgb(0, 0, 0)}
                                                                : QList<QRgb>{qRgb(0, 0, 0), qRgb(255, 255, 255)});
    for (uint32_t y = 0; y < h; ++y)
        if (TIFFReadScanline(tif, img.scanLine(int(y)), y, 0) < 0)
            return {};
    if (bits == 8 && photometric == PHOTOMETRIC_MINISWHITE)
        img.invertPixels();
    return img;
}

// The picture as it is meant to be seen, from the rows as stored.
QImage oriented(const QImage &img, uint16_t orientation)
{
    QTransform turn;
    bool mirrorH = false, mirrorV = false;
    switch (orientation) {
    case ORIENTATION_TOPRIGHT: mirrorH = true; break;
    case ORIENTATION_BOTRIGHT: mirrorH = mirrorV = true; break;
    case ORIENTATION_BOTLEFT: mirrorV = true; break;
    case ORIENTATION_LEFTTOP:
        turn.rotate(90);
        mirrorH = true;
        break;
    case ORIENTATION_RIGHTTOP: turn.rotate(90); break;
    case ORIENTATION_RIGHTBOT:
        turn.rotate(90);
        mirrorV = true;
        break;
    case ORIENTATION_LEFTBOT: turn.rotate(270); break;
    default: return img;
    }
    const bool mono = isMono(img);
    QImage out = turn.isIdentity() ? img : img.transformed(turn);
    if (mirrorH || mirrorV)
        out = out.mirrored(mirrorH, mirrorV);
    if (mono && !isMono(out))
        out = out.convertToFormat(QImage::Format_Mono, Qt::ThresholdDither);
    out.setDotsPerMeterX(turn.isIdentity() ? img.dotsPerMeterX() : img.dotsPerMeterY());
    out.setDotsPerMeterY(turn.isIdentity() ? img.dotsPerMeterY() : img.dotsPerMeterX());
    return out;
}

} // namespace

void WriteMultiPageTiff(const QList<QImage> &pages, const QString &fileName)
{
    quietTiff();
    QTemporaryFile tmp;
    if (!tmp.open())
        throw EInOutError(QStringLiteral("Cannot write file %1").arg(fileName));
    TIFF *tif = TIFFFdOpen(dup(tmp.handle()), "tiff", "w");
    if (!tif)
        throw EInOutError(QStringLiteral("Cannot write file %1").arg(fileName));
    TiffPtr guard(tif, TIFFClose);
    writePages(tif, pages, 0, int(pages.size()), fileName);
    guard.reset();
    commit(readAll(tmp), fileName);
}

void AppendTiffPages(const QList<QImage> &pages, const QString &fileName)
{
    quietTiff();
    const int existing = TiffPageCount(fileName);
    if (existing < 1)
        throw EInOutError(QStringLiteral("Cannot write file %1").arg(fileName));
    QFile source(fileName);
    QTemporaryFile tmp;
    if (!source.open(QIODevice::ReadOnly) || !tmp.open())
        throw EInOutError(QStringLiteral("Cannot write file %1").arg(fileName));
    // The pages already there are copied byte for byte; libtiff adds the new
    // directories behind them.
    const QByteArray old = source.readAll();
    if (tmp.write(old) != old.size() || !tmp.flush())
        throw EInOutError(QStringLiteral("Cannot write file %1").arg(fileName));
    // libtiff reads the header from where the descriptor stands.
    const int fd = dup(tmp.handle());
    if (fd < 0 || lseek(fd, 0, SEEK_SET) != 0) {
        if (fd >= 0)
            close(fd);
        throw EInOutError(QStringLiteral("Cannot write file %1").arg(fileName));
    }
    TIFF *tif = TIFFFdOpen(fd, "tiff", "a");
    if (!tif)
        throw EInOutError(QStringLiteral("Cannot write file %1").arg(fileName));
    TiffPtr guard(tif, TIFFClose);
    writePages(tif, pages, existing, existing + int(pages.size()), fileName);
    guard.reset();
    commit(readAll(tmp), fileName);
}

int TiffPageCount(const QString &fileName)
{
    quietTiff();
    TIFF *tif = TIFFOpen(QFile::encodeName(fileName).constData(), "r");
    if (!tif)
        return -1;
    int n = 0;
    do {
        ++n;
    } while (n < kMaxImagePages && TIFFReadDirectory(tif));
    TIFFClose(tif);
    return n;
}

QImage ReadTiffPage(const QString &fileName, int page)
{
    quietTiff();
    if (page < 0 || page >= kMaxImagePages)
        return QImage();
    TIFF *tif = TIFFOpen(QFile::encodeName(fileName).constData(), "r");
    if (!tif)
        return QImage();
    TiffPtr guard(tif, TIFFClose);
    if (!TIFFSetDirectory(tif, tdir_t(page)))
        return QImage();
    uint32_t w = 0, h = 0;
    uint16_t bits = 1, samples = 1, photometric = PHOTOMETRIC_MINISWHITE, orientation = ORIENTATION_TOPLEFT;
    uint16_t extraCount = 0;
    uint16_t *extra = nullptr;
    TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &w);
    TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &h);
    TIFFGetFieldDefaulted(tif, TIFFTAG_BITSPERSAMPLE, &bits);
    TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLESPERPIXEL, &samples);
    TIFFGetFieldDefaulted(tif, TIFFTAG_ORIENTATION, &orientation);
    TIFFGetFieldDefaulted(tif, TIFFTAG_EXTRASAMPLES, &extraCount, &extra);
    const bool hasPhotometric = TIFFGetField(tif, TIFFTAG_PHOTOMETRIC, &photometric) == 1;
    // The size decides before anything is allocated for it.
    if (!ImageSizeAllowed(w, h))
        return QImage();
    if (orientation < ORIENTATION_TOPLEFT || orientation > ORIENTATION_LEFTBOT)
        orientation = ORIENTATION_TOPLEFT;
    const bool plain = samples == 1 && (bits == 1 || bits == 8) && !TIFFIsTiled(tif)
                       && (photometric == PHOTOMETRIC_MINISWHITE || photometric == PHOTOMETRIC_MINISBLACK)
                       && (hasPhotometric || bits == 1);
    QImage img = plain
                     ? readPlainPage(tif, w, h, bits, photometric)
                     : readRgbaPage(tif, w, h, orientation,
                                    extraCount > 0 && extra
                                        && (extra[0] == EXTRASAMPLE_ASSOCALPHA || extra[0] == EXTRASAMPLE_UNASSALPHA));
    if (img.isNull())
        return QImage();
    float xres = 0, yres = 0;
    uint16_t unit = RESUNIT_INCH;
    TIFFGetFieldDefaulted(tif, TIFFTAG_RESOLUTIONUNIT, &unit);
    const double perMetre = unit == RESUNIT_CENTIMETER ? 100.0 : unit == RESUNIT_INCH ? 1 / 0.0254 : 0;
    if (perMetre > 0 && TIFFGetField(tif, TIFFTAG_XRESOLUTION, &xres) == 1 && xres > 0 && xres < 100000) {
        if (TIFFGetField(tif, TIFFTAG_YRESOLUTION, &yres) != 1 || !(yres > 0 && yres < 100000))
            yres = xres;
        img.setDotsPerMeterX(qRound(xres * perMetre));
        img.setDotsPerMeterY(qRound(yres * perMetre));
    }
    return oriented(img, orientation);
}

namespace {

// One frame as palette indices; a frame with transparent pixels gets the
// last palette entry for them.
QImage gifIndexed(const QImage &frame, int &transparent)
{
    const bool alpha = frame.hasAlphaChannel();
    const QImage opaque = frame.convertToFormat(QImage::Format_RGB32);
    QImage img = opaque.convertToFormat(QImage::Format_Indexed8, Qt::ThresholdDither | Qt::AvoidDither);
    transparent = NO_TRANSPARENT_COLOR;
    if (!alpha)
        return img;
    const QImage argb = frame.convertToFormat(QImage::Format_ARGB32);
    bool any = false;
    for (int y = 0; y < argb.height() && !any; ++y) {
        const QRgb *row = reinterpret_cast<const QRgb *>(argb.constScanLine(y));
        any = std::any_of(row, row + argb.width(), [](QRgb c) { return qAlpha(c) < 128; });
    }
    if (!any)
        return img;
    QList<QRgb> table = img.colorTable();
    if (table.size() >= 256) {
        table.resize(255);
        img = opaque.convertToFormat(QImage::Format_Indexed8, table, Qt::ThresholdDither);
    }
    transparent = int(table.size());
    table << qRgba(0, 0, 0, 0);
    img.setColorTable(table);
    for (int y = 0; y < img.height(); ++y) {
        const QRgb *row = reinterpret_cast<const QRgb *>(argb.constScanLine(y));
        uchar *out = img.scanLine(y);
        for (int x = 0; x < img.width(); ++x)
            if (qAlpha(row[x]) < 128)
                out[x] = uchar(transparent);
    }
    return img;
}

ColorMapObject *gifMap(const QImage &img)
{
    QList<QRgb> table = img.colorTable();
    while (table.size() < 256)
        table.append(qRgb(0, 0, 0));
    GifColorType colours[256];
    for (int i = 0; i < 256; ++i) {
        colours[i].Red = GifByteType(qRed(table.at(i)));
        colours[i].Green = GifByteType(qGreen(table.at(i)));
        colours[i].Blue = GifByteType(qBlue(table.at(i)));
    }
    return GifMakeMapObject(256, colours);
}

} // namespace

void WriteGif(const QImage &image, const QString &fileName)
{
    WriteGifFrames({image}, fileName);
}

void WriteGifFrames(const QList<QImage> &frames, const QString &fileName)
{
    const auto error = [&fileName]() { return EInOutError(QStringLiteral("Cannot write file %1").arg(fileName)); };
    if (frames.isEmpty() || std::any_of(frames.begin(), frames.end(), [](const QImage &f) { return f.isNull(); }))
        throw error();
    int width = 0, height = 0;
    for (const QImage &f : frames) {
        width = std::max(width, f.width());
        height = std::max(height, f.height());
    }
    if (width > 65535 || height > 65535)
        throw error();
    QTemporaryFile tmp;
    if (!tmp.open())
        throw error();
    int code = 0;
    GifFileType *gif = EGifOpenFileHandle(dup(tmp.handle()), &code);
    if (!gif)
        throw error();
    bool ok = true;
    EGifSetGifVersion(gif, true);
    ok = EGifPutScreenDesc(gif, width, height, 8, 0, nullptr) != GIF_ERROR;
    if (ok && frames.size() > 1) {
        // Shown as an animation that repeats, as it was read.
        static const GifByteType app[] = {'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0'};
        static const GifByteType loop[] = {1, 0, 0};
        ok = EGifPutExtensionLeader(gif, APPLICATION_EXT_FUNC_CODE) != GIF_ERROR
             && EGifPutExtensionBlock(gif, sizeof app, app) != GIF_ERROR
             && EGifPutExtensionBlock(gif, sizeof loop, loop) != GIF_ERROR && EGifPutExtensionTrailer(gif) != GIF_ERROR;
    }
    for (const QImage &frame : frames) {
        if (!ok)
            break;
        int transparent = NO_TRANSPARENT_COLOR;
        const QImage img = gifIndexed(frame, transparent);
        GraphicsControlBlock gcb{};
        // Every frame is written whole, so each one replaces the one before.
        gcb.DisposalMode = frames.size() > 1 ? DISPOSE_BACKGROUND : DISPOSAL_UNSPECIFIED;
        gcb.DelayTime = frame.text(QStringLiteral("GifDelay")).toInt() / 10;
        gcb.TransparentColor = transparent;
        if (frames.size() > 1 || transparent != NO_TRANSPARENT_COLOR) {
            GifByteType ext[4];
            const size_t len = EGifGCBToExtension(&gcb, ext);
            ok = EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, int(len), ext) != GIF_ERROR;
        }
        ColorMapObject *map = gifMap(img);
        ok = ok && map && EGifPutImageDesc(gif, 0, 0, img.width(), img.height(), false, map) != GIF_ERROR;
        GifFreeMapObject(map);
        for (int y = 0; ok && y < img.height(); ++y)
            ok = EGifPutLine(gif, const_cast<GifPixelType *>(img.constScanLine(y)), img.width()) != GIF_ERROR;
    }
    if (EGifCloseFile(gif, &code) == GIF_ERROR || !ok)
        throw error();
    commit(readAll(tmp), fileName);
}
