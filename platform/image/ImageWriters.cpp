/*
 * Writes and reads TIFF pages through a separately loaded module, and writes GIF files with
 * giflib. Each TIFF function passes its arguments to the module and hands the returned status,
 * with its message, to RaiseModuleStatus. A GIF goes another way: WriteGifFrames turns each frame
 * into palette indices with gifIndexed, builds its colour table with gifMap, encodes into a
 * temporary file and passes the finished bytes to CommitImageFile, so an encoding error leaves the
 * target file as it was.
 */
#include "platform/image/ImageWriters.h"

#include "modules/tiff/TiffModule.h"
#include "platform/image/ImageFileCommit.h"
#include "platform/vcl/OptionalModules.h"
#include "platform/vcl/SysUtils.h"

#include <QFile>
#include <QTemporaryFile>

#include <gif_lib.h>

#include <algorithm>

namespace {
// libtiff, with the codecs it loads, stays out of the program until a TIFF
// file is read or written.
const TTiffModule &tiffModule()
{
    return OptionalModule<TTiffModule>(TESSARO_TIFF_MODULE, TESSARO_TIFF_ENTRY);
}
} // namespace

void WriteMultiPageTiff(const QList<QImage> &pages, const QString &fileName)
{
    QString message;
    RaiseModuleStatus(tiffModule().WriteMultiPage(pages, fileName, &message), message);
}

void AppendTiffPages(const QList<QImage> &pages, const QString &fileName)
{
    QString message;
    RaiseModuleStatus(tiffModule().AppendPages(pages, fileName, &message), message);
}

void WriteTiffFromSource(const QString &sourceFile, const QList<TTiffPage> &pages, const QString &fileName)
{
    QString message;
    RaiseModuleStatus(tiffModule().WriteFromSource(sourceFile, pages, fileName, &message), message);
}

namespace {
// The four bytes every TIFF (classic or big) begins with; what libtiff opens
// starts so, anything else is answered without loading the module.
bool startsLikeTiff(const QString &fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray head = file.read(4);
    // A file shorter than four bytes gives a shorter array that equals none of these. The marks
    // are built with an explicit length because they hold a zero byte, at which a plain C string
    // would end.
    return head == QByteArray("II*\0", 4) || head == QByteArray("MM\0*", 4) || head == QByteArray("II+\0", 4)
           || head == QByteArray("MM\0+", 4);
}
} // namespace

int TiffPageCount(const QString &fileName)
{
    // Asked of every picture the viewer shows: a JPEG or PNG needs no libtiff,
    // and shows without the TIFF module.
    if (!startsLikeTiff(fileName))
        return -1;
    int count = -1;
    QString message;
    RaiseModuleStatus(tiffModule().PageCount(fileName, &count, &message), message);
    return count;
}

QImage ReadTiffPage(const QString &fileName, int page)
{
    QImage image;
    QString message;
    RaiseModuleStatus(tiffModule().ReadPage(fileName, page, &image, &message), message);
    return image;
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
    // A palette index is one byte, so a full table must give up an entry: 256 colours are cut to
    // 255, the picture is mapped again onto those, and index 255 becomes the transparent one. With
    // 10 colours nothing is cut and the index is 10.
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

// Pads the palette with black to 256 entries, since giflib takes only table sizes that are powers
// of two. The caller frees the map.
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
    // The screen takes the widest and the tallest side: frames of 100x40 and 60x80 give 100x80.
    // GIF stores sides in 16 bits, hence the limit of 65535.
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
    // EGifCloseFile closes the descriptor it was given; the duplicate leaves the temporary file's
    // own handle open for reading the result back.
    GifFileType *gif = EGifOpenFileHandle(dup(tmp.handle()), &code);
    if (!gif)
        throw error();
    bool ok = true;
    // Extension blocks belong to GIF89a, so the version is set before the screen descriptor, which
    // writes the header.
    EGifSetGifVersion(gif, true);
    ok = EGifPutScreenDesc(gif, width, height, 8, 0, nullptr) != GIF_ERROR;
    // Frames read from a GIF say whether it had a looping block and its count
    // ("GifLoop", -1 for none), and the file keeps that; frames of another
    // origin become an animation that repeats for ever.
    int loopCount = frames.size() > 1 ? 0 : -1;
    for (const QImage &f : frames) {
        bool known = false;
        const int v = f.text(QStringLiteral("GifLoop")).toInt(&known);
        if (known) {
            loopCount = std::clamp(v, -1, 65535);
            break;
        }
    }
    if (ok && loopCount >= 0) {
        static const GifByteType app[] = {'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0'};
        // The count goes low byte first: 300 is 0x012C and is stored as 0x2C, 0x01.
        const GifByteType loop[] = {1, GifByteType(loopCount & 0xFF), GifByteType(loopCount >> 8)};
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
        // GIF counts delays in hundredths of a second: a text of 100 (milliseconds) gives 10, a
        // missing text gives 0.
        gcb.DelayTime = frame.text(QStringLiteral("GifDelay")).toInt() / 10;
        gcb.TransparentColor = transparent;
        if (frames.size() > 1 || transparent != NO_TRANSPARENT_COLOR) {
            GifByteType ext[4];
            const size_t len = EGifGCBToExtension(&gcb, ext);
            ok = EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, int(len), ext) != GIF_ERROR;
        }
        ColorMapObject *map = gifMap(img);
        ok = ok && map && EGifPutImageDesc(gif, 0, 0, img.width(), img.height(), false, map) != GIF_ERROR;
        // giflib copied the map when it wrote the descriptor, so it is freed on success and
        // failure alike.
        GifFreeMapObject(map);
        for (int y = 0; ok && y < img.height(); ++y)
            ok = EGifPutLine(gif, const_cast<GifPixelType *>(img.constScanLine(y)), img.width()) != GIF_ERROR;
    }
    // Closed even after a failure, since this frees the encoder, and before the bytes are read,
    // since it writes the trailer and flushes. A failed write throws here, ahead of the commit.
    if (EGifCloseFile(gif, &code) == GIF_ERROR || !ok)
        throw error();
    CommitImageFile(ReadWholeFile(tmp), fileName);
}
