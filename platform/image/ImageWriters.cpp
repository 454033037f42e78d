#include "platform/image/ImageWriters.h"

#include "platform/vcl/SysUtils.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTemporaryFile>

#include <gif_lib.h>
#include <tiffio.h>

#include <unistd.h>
#include <memory>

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

void WriteMultiPageTiff(const QList<QImage> &pages, const QString &fileName)
{
    QTemporaryFile tmp;
    if (!tmp.open())
        throw EInOutError(QStringLiteral("Cannot write file %1").arg(fileName));
    TIFF *tif = TIFFFdOpen(dup(tmp.handle()), "tiff", "w");
    if (!tif)
        throw EInOutError(QStringLiteral("Cannot write file %1").arg(fileName));
    std::unique_ptr<TIFF, void (*)(TIFF *)> guard(tif, TIFFClose);
    const int count = int(pages.size());
    for (int p = 0; p < count; ++p) {
        const QImage &src = pages.at(p);
        const bool mono = src.format() == QImage::Format_Mono || src.format() == QImage::Format_MonoLSB;
        const QImage img = mono ? src.convertToFormat(QImage::Format_Mono) : src.convertToFormat(QImage::Format_RGB888);
        TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, uint32_t(img.width()));
        TIFFSetField(tif, TIFFTAG_IMAGELENGTH, uint32_t(img.height()));
        TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, mono ? 1 : 3);
        TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, mono ? 1 : 8);
        TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, mono ? PHOTOMETRIC_MINISBLACK : PHOTOMETRIC_RGB);
        TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
        TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_LZW);
        TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, TIFFDefaultStripSize(tif, 0));
        TIFFSetField(tif, TIFFTAG_SUBFILETYPE, FILETYPE_PAGE);
        TIFFSetField(tif, TIFFTAG_PAGENUMBER, uint16_t(p), uint16_t(count));
        TIFFSetField(tif, TIFFTAG_XRESOLUTION, float(img.dotsPerMeterX() > 0 ? img.dotsPerMeterX() * 0.0254 : 96));
        TIFFSetField(tif, TIFFTAG_YRESOLUTION, float(img.dotsPerMeterY() > 0 ? img.dotsPerMeterY() * 0.0254 : 96));
        TIFFSetField(tif, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
        QImage row = img;
        if (mono) {
            // Qt's 1-bit colour table may put black at index 0 or 1; write white as 1.
            const bool blackIsOne = img.colorTable().size() > 1 && qGray(img.colorTable().at(1)) < 128;
            if (blackIsOne)
                row.invertPixels();
        }
        for (int y = 0; y < img.height(); ++y) {
            if (TIFFWriteScanline(tif, const_cast<uchar *>(row.constScanLine(y)), uint32_t(y), 0) < 0)
                throw EInOutError(QStringLiteral("Cannot write file %1").arg(fileName));
        }
        if (!TIFFWriteDirectory(tif))
            throw EInOutError(QStringLiteral("Cannot write file %1").arg(fileName));
    }
    guard.reset();
    commit(readAll(tmp), fileName);
}

int TiffPageCount(const QString &fileName)
{
    TIFFSetErrorHandler(nullptr);
    TIFFSetWarningHandler(nullptr);
    TIFF *tif = TIFFOpen(QFile::encodeName(fileName).constData(), "r");
    if (!tif)
        return -1;
    int n = 0;
    do {
        ++n;
    } while (TIFFReadDirectory(tif));
    TIFFClose(tif);
    return n;
}

QImage ReadTiffPage(const QString &fileName, int page)
{
    TIFFSetErrorHandler(nullptr);
    TIFFSetWarningHandler(nullptr);
    TIFF *tif = TIFFOpen(QFile::encodeName(fileName).constData(), "r");
    if (!tif)
        return QImage();
    std::unique_ptr<TIFF, void (*)(TIFF *)> guard(tif, TIFFClose);
    if (!TIFFSetDirectory(tif, uint16_t(page)))
        return QImage();
    uint32_t w = 0, h = 0;
    TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &w);
    TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &h);
    if (w == 0 || h == 0 || w > 100000 || h > 100000)
        return QImage();
    QImage img(int(w), int(h), QImage::Format_RGBA8888);
    if (!TIFFReadRGBAImageOriented(tif, w, h, reinterpret_cast<uint32_t *>(img.bits()), ORIENTATION_TOPLEFT, 0))
        return QImage();
    return img.convertToFormat(QImage::Format_RGB32);
}

void WriteGif(const QImage &image, const QString &fileName)
{
    // Qt picks the palette; report pages are mostly black on white.
    const QImage img = image.convertToFormat(QImage::Format_Indexed8, Qt::ThresholdDither | Qt::AvoidDither);
    QList<QRgb> table = img.colorTable();
    while (table.size() < 256)
        table.append(qRgb(0, 0, 0));
    if (table.size() > 256)
        table.resize(256);

    QTemporaryFile tmp;
    if (!tmp.open())
        throw EInOutError(QStringLiteral("Cannot write file %1").arg(fileName));
    int error = 0;
    GifFileType *gif = EGifOpenFileHandle(dup(tmp.handle()), &error);
    if (!gif)
        throw EInOutError(QStringLiteral("Cannot write file %1").arg(fileName));
    auto fail = [&]() {
        int e = 0;
        EGifCloseFile(gif, &e);
        throw EInOutError(QStringLiteral("Cannot write file %1").arg(fileName));
    };
    GifColorType colours[256];
    for (int i = 0; i < 256; ++i) {
        colours[i].Red = GifByteType(qRed(table.at(i)));
        colours[i].Green = GifByteType(qGreen(table.at(i)));
        colours[i].Blue = GifByteType(qBlue(table.at(i)));
    }
    ColorMapObject *map = GifMakeMapObject(256, colours);
    EGifSetGifVersion(gif, true);
    if (EGifPutScreenDesc(gif, img.width(), img.height(), 8, 0, map) == GIF_ERROR
        || EGifPutImageDesc(gif, 0, 0, img.width(), img.height(), false, nullptr) == GIF_ERROR) {
        GifFreeMapObject(map);
        fail();
    }
    GifFreeMapObject(map);
    for (int y = 0; y < img.height(); ++y)
        if (EGifPutLine(gif, const_cast<GifPixelType *>(img.constScanLine(y)), img.width()) == GIF_ERROR)
            fail();
    if (EGifCloseFile(gif, &error) == GIF_ERROR)
        throw EInOutError(QStringLiteral("Cannot write file %1").arg(fileName));
    commit(readAll(tmp), fileName);
}

QImage ReadGif(const QString &fileName)
{
    int error = 0;
    GifFileType *gif = DGifOpenFileName(QFile::encodeName(fileName).constData(), &error);
    if (!gif)
        return QImage();
    QImage result;
    if (DGifSlurp(gif) == GIF_OK && gif->ImageCount > 0) {
        const SavedImage &frame = gif->SavedImages[0];
        const ColorMapObject *map = frame.ImageDesc.ColorMap ? frame.ImageDesc.ColorMap : gif->SColorMap;
        const int w = frame.ImageDesc.Width, h = frame.ImageDesc.Height;
        if (map && w > 0 && h > 0) {
            result = QImage(w, h, QImage::Format_RGB32);
            for (int y = 0; y < h; ++y) {
                QRgb *line = reinterpret_cast<QRgb *>(result.scanLine(y));
                for (int x = 0; x < w; ++x) {
                    const int idx = frame.RasterBits[y * w + x];
                    const GifColorType c = idx < map->ColorCount ? map->Colors[idx] : GifColorType{0, 0, 0};
                    line[x] = qRgb(c.Red, c.Green, c.Blue);
                }
            }
        }
    }
    DGifCloseFile(gif, &error);
    return result;
}
