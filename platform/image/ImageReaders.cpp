#include "platform/image/ImageReaders.h"

#include "platform/image/ImageWriters.h"
#include "platform/image/Jpeg2000.h"

#include <QFile>
#include <QImageReader>
#include <gif_lib.h>

namespace
{
struct GifFile
{
    GifFileType *gif = nullptr;
    explicit GifFile(const QString &fileName)
    {
        int error = 0;
        gif = DGifOpenFileName(QFile::encodeName(fileName).constData(), &error);
        if (gif && DGifSlurp(gif) != GIF_OK) {
            DGifCloseFile(gif, &error);
            gif = nullptr;
        }
    }
    ~GifFile()
    {
        int error = 0;
        if (gif)
            DGifCloseFile(gif, &error);
    }
};

QImage gifFrame(GifFileType *gif, int index)
{
    const SavedImage &frame = gif->SavedImages[index];
    const ColorMapObject *map = frame.ImageDesc.ColorMap ? frame.ImageDesc.ColorMap : gif->SColorMap;
    if (!map)
        return {};
    int transparent = -1;
    GraphicsControlBlock gcb;
    if (DGifSavedExtensionToGCB(gif, index, &gcb) == GIF_OK)
        transparent = gcb.TransparentColor;
    QImage image(gif->SWidth, gif->SHeight, QImage::Format_ARGB32);
    image.fill(Qt::white);
    const GifImageDesc &d = frame.ImageDesc;
    for (int y = 0; y < d.Height; ++y) {
        const int ty = d.Top + y;
        if (ty < 0 || ty >= image.height())
            continue;
        for (int x = 0; x < d.Width; ++x) {
            const int tx = d.Left + x;
            if (tx < 0 || tx >= image.width())
                continue;
            const int c = frame.RasterBits[y * d.Width + x];
            if (c == transparent || c >= map->ColorCount)
                continue;
            const GifColorType &rgb = map->Colors[c];
            image.setPixel(tx, ty, qRgb(rgb.Red, rgb.Green, rgb.Blue));
        }
    }
    return image;
}
}

int GifImageCount(const QString &fileName)
{
    GifFile file(fileName);
    return file.gif ? file.gif->ImageCount : -1;
}

bool GifIsAnimated(const QString &fileName)
{
    GifFile file(fileName);
    if (!file.gif || file.gif->ImageCount < 1)
        return false;
    const SavedImage &first = file.gif->SavedImages[0];
    for (int i = 0; i < first.ExtensionBlockCount; ++i) {
        const ExtensionBlock &b = first.ExtensionBlocks[i];
        if (b.Function == APPLICATION_EXT_FUNC_CODE && b.ByteCount >= 11
            && (memcmp(b.Bytes, "NETSCAPE2.0", 11) == 0 || memcmp(b.Bytes, "ANIMEXTS1.0", 11) == 0))
            return true;
    }
    return false;
}

QList<QImage> ReadImagePages(const QString &fileName)
{
    QList<QImage> pages;
    const int tiffPages = TiffPageCount(fileName);
    if (tiffPages > 0) {
        for (int i = 0; i < tiffPages; ++i) {
            QImage page = ReadTiffPage(fileName, i);
            if (page.isNull())
                return {};
            pages << page;
        }
        return pages;
    }
    GifFile file(fileName);
    if (!file.gif)
        return pages;
    for (int i = 0; i < file.gif->ImageCount; ++i)
        pages << gifFrame(file.gif, i);
    return pages;
}

int ImageDpiX(const QImage &image)
{
    return qRound(image.dotsPerMeterX() * 0.0254);
}

TImageFileKind IdentifyImageFile(const QString &fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return ifkNone;
    const QByteArray head = file.read(12);
    if (head.startsWith("II*\0") || head.startsWith(QByteArray("MM\0*", 4)))
        return ifkTiff;
    if (head.startsWith("GIF87a") || head.startsWith("GIF89a"))
        return ifkGif;
    if (IsJpeg2000Data(head))
        return ifkJpeg2000;
    file.seek(0);
    QImageReader reader(&file);
    reader.setDecideFormatFromContent(true);
    return reader.canRead() ? ifkOther : ifkNone;
}

QImage ReadImageFile(const QString &fileName)
{
    switch (IdentifyImageFile(fileName)) {
    case ifkTiff: return ReadTiffPage(fileName, 0);
    case ifkGif: return ReadGif(fileName);
    case ifkJpeg2000: return ReadJpeg2000(fileName);
    case ifkOther: {
        QFile file(fileName);
        if (!file.open(QIODevice::ReadOnly))
            return {};
        QImageReader reader(&file);
        reader.setDecideFormatFromContent(true);
        reader.setAutoTransform(true);
        return reader.read();
    }
    case ifkNone:
    default: return {};
    }
}
