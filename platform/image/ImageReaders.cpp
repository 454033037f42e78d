/*
 * Tells picture files apart by their leading bytes and turns them into QImages, and draws page
 * counts, resolutions and quality estimates out of their headers. GIFs go through one record loop
 * that either counts images or composes frames, and the public GIF functions are thin calls into
 * it. JPEG metadata comes from one segment walker that hands each body to a visitor, and the
 * visitor's return value decides whether the walk goes on. ReadImageFile identifies the file first
 * and then picks the reader; for JPEGs it also fills in a resolution from Exif when the JFIF
 * header has none.
 */
#include "platform/image/ImageReaders.h"

#include "platform/image/ImageLimits.h"
#include "platform/image/ImageWriters.h"
#include "platform/image/Jpeg2000.h"

#include <QFile>
#include <QImageReader>
#include <gif_lib.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

namespace {
// Lets unique_ptr close the GIF handle on every way out of the read loop. The close error is
// dropped because the frames already read stand on their own.
struct GifCloser
{
    void operator()(GifFileType *gif) const
    {
        int error = 0;
        DGifCloseFile(gif, &error);
    }
};

// What a GIF holds, read record by record: giflib's whole-file reader makes
// a buffer of every image's claimed size before it reads a byte of it, so a
// few bytes could ask for gigabytes.
struct GifContent
{
    int count = 0;        // images in the file
    bool looping = false; // the first extension is the looping block
    int loopCount = -1;   // the looping block's repeat count (0: for ever); -1 without one
    QList<QImage> frames; // composed as they are shown, when decoded
};

// First row and row step of the four interlace passes. For a height of 10 the rows arrive as 0, 8,
// then 4, then 2, 6, then 1, 3, 5, 7, 9.
constexpr int kInterlaceStart[] = {0, 4, 2, 1};
constexpr int kInterlaceStep[] = {8, 8, 4, 2};

// Passes over one image's compressed data block by block without unpacking it, so counting needs
// no pixel buffer. giflib sets the block pointer to null at the end of the data, which ends the
// loop; false means the data broke off.
bool skipCode(GifFileType *gif)
{
    int size = 0;
    GifByteType *block = nullptr;
    if (DGifGetCode(gif, &size, &block) == GIF_ERROR)
        return false;
    while (block)
        if (DGifGetCodeNext(gif, &block) == GIF_ERROR)
            return false;
    return true;
}

// Reads the file; with decode the frames are composed as the format says:
// each one drawn at its offset over what the one before left (its disposal:
// kept, cleared to transparent or restored), transparent where nothing is
// drawn, so it shows on whatever it is painted on. A file cut short keeps
// the frames read so far.
GifContent readGif(const QString &fileName, bool decode, int maxFrames = 0)
{
    GifContent content;
    int error = 0;
    std::unique_ptr<GifFileType, GifCloser> gif(DGifOpenFileName(QFile::encodeName(fileName).constData(), &error));
    if (!gif)
        return content;
    QImage canvas;
    QImage saved;
    QRect lastRect;
    int lastDisposal = DISPOSAL_UNSPECIFIED;
    // Holds the control block that applies to the next image; the defaults stand for an image that
    // has none.
    GraphicsControlBlock gcb{DISPOSAL_UNSPECIFIED, false, 0, NO_TRANSPARENT_COLOR};
    bool firstExtension = true;
    qint64 pixelsUsed = 0;
    std::vector<GifPixelType> line;
    GifRecordType type = UNDEFINED_RECORD_TYPE;
    do {
        if (DGifGetRecordType(gif.get(), &type) == GIF_ERROR)
            break;
        if (type == EXTENSION_RECORD_TYPE) {
            int code = 0;
            GifByteType *block = nullptr;
            if (DGifGetExtension(gif.get(), &code, &block) == GIF_ERROR)
                break;
            // A sub-block starts with its length, so the four bytes of control data begin at block
            // + 1.
            if (code == GRAPHICS_EXT_FUNC_CODE && block && block[0] >= 4)
                DGifExtensionToGCB(block[0], block + 1, &gcb);
            const bool loopBlock =
                code == APPLICATION_EXT_FUNC_CODE && block && block[0] >= 11 && content.count == 0
                && (memcmp(block + 1, "NETSCAPE2.0", 11) == 0 || memcmp(block + 1, "ANIMEXTS1.0", 11) == 0);
            // A looping block that follows another extension still supplies loopCount below, but
            // does not set looping.
            if (loopBlock && firstExtension)
                content.looping = true;
            firstExtension = false;
            bool ok = true;
            bool firstSubBlock = true;
            while (block && ok) {
                // The remaining sub-blocks must be read to the end even when they are of no
                // interest, or the next record would be looked for in the middle of this one.
                ok = DGifGetExtensionNext(gif.get(), &block) != GIF_ERROR;
                // The looping block's data: 1, then the repeat count (low byte first).
                if (ok && block && loopBlock && firstSubBlock && block[0] >= 3 && block[1] == 1)
                    content.loopCount = block[2] | (block[3] << 8);
                firstSubBlock = false;
            }
            if (!ok)
                break;
            // In a do-while loop this jumps to the condition at the bottom, which tests the record
            // type just read.
            continue;
        }
        if (type != IMAGE_DESC_RECORD_TYPE)
            continue;
        // The descriptor has to be read before the image data; it fills gif->Image and any local
        // colour map.
        if (DGifGetImageDesc(gif.get()) == GIF_ERROR || content.count >= kMaxImagePages)
            break;
        firstExtension = false;
        const GifImageDesc d = gif->Image;
        ++content.count;
        const GraphicsControlBlock frameGcb = gcb;
        // A control block governs one image only, so it is copied and reset here; otherwise its
        // delay and transparent colour would leak into later images.
        gcb = GraphicsControlBlock{DISPOSAL_UNSPECIFIED, false, 0, NO_TRANSPARENT_COLOR};
        // When counting, image sizes do not matter because the data is only skipped. When
        // decoding, a size outside the limits ends the read before a buffer is made for it.
        if (!decode || d.Width <= 0 || d.Height <= 0 || !ImageSizeAllowed(d.Width, d.Height)) {
            if (!decode && skipCode(gif.get()))
                continue;
            break;
        }
        if (canvas.isNull()) {
            // The screen size is the picture's size; a screen smaller than its
            // first image (or none) takes the image's extent.
            const qint64 w = std::max<qint64>(gif->SWidth, qint64(d.Left) + d.Width);
            const qint64 h = std::max<qint64>(gif->SHeight, qint64(d.Top) + d.Height);
            // The offset can push an acceptable image past the limit: a width of 30000 at Left
            // 5000 needs 35000, which is over 32767. The canvas keeps this first size, and later
            // images are clipped to it.
            if (!ImageSizeAllowed(w, h))
                break;
            canvas = QImage(int(w), int(h), QImage::Format_ARGB32);
            if (canvas.isNull())
                break;
            canvas.fill(Qt::transparent);
        }
        // Each frame is stored as a full canvas however small its image is, so the whole canvas is
        // charged. At 1000 by 1000 pixels, 200 frames fit into the 200 million allowed and the
        // next one ends the read.
        pixelsUsed += qint64(canvas.width()) * canvas.height();
        if (pixelsUsed > kMaxDocumentPixels)
            break;
        // The previous frame's disposal is carried out only now, when another image follows, so
        // the frame already stored still shows its own pixels.
        if (lastDisposal == DISPOSE_BACKGROUND) {
            for (int y = lastRect.top(); y <= lastRect.bottom(); ++y)
                std::fill_n(reinterpret_cast<QRgb *>(canvas.scanLine(y)) + lastRect.left(), lastRect.width(), 0u);
        } else if (lastDisposal == DISPOSE_PREVIOUS && !saved.isNull()) {
            canvas = saved;
        }
        // The copy is taken after the previous disposal and before this image is drawn, because
        // that is the state the next image must find.
        if (frameGcb.DisposalMode == DISPOSE_PREVIOUS)
            saved = canvas.copy();
        const ColorMapObject *map = d.ColorMap ? d.ColorMap : gif->SColorMap;
        // Without any colour map this is 0, so the index test in drawRow rejects every pixel and
        // map is never dereferenced.
        const int colours = map ? map->ColorCount : 0;
        line.assign(size_t(d.Width), 0);
        bool ok = true;
        const auto drawRow = [&](int row) {
            // The row is decoded even if it falls outside the canvas, since the data is sequential
            // and skipping it would shift all rows after it.
            if (DGifGetLine(gif.get(), line.data(), d.Width) == GIF_ERROR) {
                ok = false;
                return;
            }
            const int ty = d.Top + row;
            if (ty < 0 || ty >= canvas.height())
                return;
            QRgb *out = reinterpret_cast<QRgb *>(canvas.scanLine(ty));
            for (int x = 0; x < d.Width; ++x) {
                const int tx = d.Left + x;
                const int c = line[size_t(x)];
                // Pixels left out here keep what the canvas already shows. With no transparent
                // colour set, the value is -1, which no index can equal.
                if (tx >= canvas.width() || c == frameGcb.TransparentColor || c >= colours)
                    continue;
                const GifColorType &rgb = map->Colors[c];
                out[tx] = qRgb(rgb.Red, rgb.Green, rgb.Blue);
            }
        };
        if (d.Interlace) {
            for (int pass = 0; pass < 4 && ok; ++pass)
                for (int row = kInterlaceStart[pass]; row < d.Height && ok; row += kInterlaceStep[pass])
                    drawRow(row);
        } else {
            for (int row = 0; row < d.Height && ok; ++row)
                drawRow(row);
        }
        // A partly drawn image is neither counted nor stored; the frames before it are kept.
        if (!ok) {
            --content.count;
            break;
        }
        QImage frame = canvas.copy();
        // The file gives the delay in hundredths of a second; the text holds milliseconds, so 5
        // becomes 50.
        frame.setText(QStringLiteral("GifDelay"), QString::number(frameGcb.DelayTime * 10));
        frame.setText(QStringLiteral("GifLoop"), QString::number(content.loopCount));
        content.frames << frame;
        if (maxFrames > 0 && content.frames.size() >= maxFrames)
            break;
        lastDisposal = frameGcb.DisposalMode;
        // Clipped to the canvas because the clearing loop writes straight into scan lines with
        // this rectangle. An empty intersection makes that loop do nothing.
        lastRect = QRect(d.Left, d.Top, d.Width, d.Height).intersected(canvas.rect());
    } while (type != TERMINATE_RECORD_TYPE);
    return content;
}
}

// Gives -1 for a file that is not a GIF. Images are counted without decoding, so the number can
// exceed the frames ReadGifFrames returns when decoding stops at a limit or at damaged data.
int GifImageCount(const QString &fileName)
{
    if (IdentifyImageFile(fileName) != ifkGif)
        return -1;
    return readGif(fileName, false).count;
}

// Goes by the looping block, not by the number of images: a single image with that block as first
// extension counts as animated, and several images without it do not.
bool GifIsAnimated(const QString &fileName)
{
    const GifContent content = readGif(fileName, false);
    return content.looping && content.count > 0;
}

QImage ReadGif(const QString &fileName)
{
    // Only the first frame is composed for a single picture.
    return ReadGifFrames(fileName, 1).value(0);
}

QList<QImage> ReadGifFrames(const QString &fileName, int maxFrames)
{
    return readGif(fileName, true, maxFrames).frames;
}

// TIFF pages are all or nothing: one unreadable page gives an empty list. Other files are tried as
// GIF, where the frames before any damage are returned, and a file that is neither gives an empty
// list.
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
    return ReadGifFrames(fileName);
}

namespace {
constexpr qint64 kJpegHeadBytes = 256 * 1024;

// The segments of a JPEG before its image data: marker and body.
template <class Visit> void jpegSegments(const QByteArray &data, Visit visit)
{
    if (!data.startsWith("\xFF\xD8"))
        return;
    qsizetype at = 2;
    while (at + 4 <= data.size()) {
        if (uchar(data[at]) != 0xFF)
            return;
        const uchar marker = uchar(data[at + 1]);
        if (marker == 0xFF) { // fill byte
            ++at;
            continue;
        }
        // These markers stand alone with no length field, so only their two bytes are skipped.
        if (marker == 0xD8 || (marker >= 0xD0 && marker <= 0xD7) || marker == 0x01) {
            at += 2;
            continue;
        }
        // The length counts its own two bytes but not the marker. For 00 10 it is 16: the body has
        // 14 bytes and the next marker lies 18 bytes on.
        const int length = (uchar(data[at + 2]) << 8) | uchar(data[at + 3]);
        if (length < 2 || at + 2 + length > data.size())
            return;
        // After marker 0xDA comes the compressed image data, which is not made of segments, so the
        // walk ends there whatever the visitor says.
        if (!visit(marker, data.mid(at + 4, length - 2)) || marker == 0xDA)
            return;
        at += 2 + length;
    }
}

bool hasJfifDensity(const QByteArray &data)
{
    bool found = false;
    jpegSegments(data, [&found](uchar marker, const QByteArray &body) {
        if (marker == 0xE0 && body.startsWith(QByteArray("JFIF\0", 5)) && body.size() >= 12) {
            const int units = uchar(body[7]);
            const int x = (uchar(body[8]) << 8) | uchar(body[9]);
            // Unit 0 gives only the pixel's shape, not a density, so only inches (1) and
            // centimetres (2) count.
            found = (units == 1 || units == 2) && x > 0;
        }
        return !found;
    });
    return found;
}
}

// Results are in dots per inch. dpiX and dpiY are written only when true is returned, and the
// first Exif segment decides the matter.
bool JpegExifResolution(const QByteArray &data, double &dpiX, double &dpiY)
{
    bool found = false;
    jpegSegments(data, [&](uchar marker, const QByteArray &body) {
        if (marker != 0xE1 || !body.startsWith(QByteArray("Exif\0\0", 6)))
            return true;
        const QByteArray tiff = body.mid(6);
        const bool little = tiff.startsWith("II");
        if (tiff.size() < 8 || (!little && !tiff.startsWith("MM")))
            return false;
        // Out-of-range offsets read as 0, so a bad directory offset gives a count of 0 and no
        // entries, not a read past the data.
        const auto u16 = [&](qsizetype at) -> quint32 {
            if (at < 0 || at + 2 > tiff.size())
                return 0;
            const uchar a = uchar(tiff[at]), b = uchar(tiff[at + 1]);
            return little ? quint32(a | (b << 8)) : quint32((a << 8) | b);
        };
        const auto u32 = [&](qsizetype at) -> quint32 {
            return little ? u16(at) | (u16(at + 2) << 16) : (u16(at) << 16) | u16(at + 2);
        };
        const qsizetype ifd = u32(4);
        const quint32 count = u16(ifd);
        double x = 0, y = 0;
        quint32 unit = 2; // inches unless the file says otherwise
        for (quint32 i = 0; i < count && i < 512; ++i) {
            const qsizetype entry = ifd + 2 + qsizetype(i) * 12;
            if (entry + 12 > tiff.size())
                break;
            const quint32 tag = u16(entry), type = u16(entry + 2);
            if ((tag == 0x011A || tag == 0x011B) && type == 5) { // RATIONAL
                // A rational does not fit into the entry's four value bytes, so they hold its
                // offset, counted from the start of the TIFF header like the others here.
                const qsizetype at = u32(entry + 8);
                const quint32 num = u32(at), den = u32(at + 4);
                if (den != 0 && at + 8 <= tiff.size())
                    (tag == 0x011A ? x : y) = double(num) / den;
            } else if (tag == 0x0128 && type == 3) {
                unit = u16(entry + 8);
            }
        }
        if (x > 0 && x < 100000 && (unit == 2 || unit == 3)) {
            // Unit 3 is dots per centimetre: 118 becomes 299.72 dpi. A missing or implausible y
            // takes the value of x, while without a usable x nothing is reported.
            const double scale = unit == 3 ? 2.54 : 1.0;
            dpiX = x * scale;
            dpiY = (y > 0 && y < 100000 ? y : x) * scale;
            found = true;
        }
        return false;
    });
    return found;
}

// Estimates the quality from 1 to 100 out of quantisation table 0, or gives -1 when the file
// cannot be opened or no such table is found in its head.
int JpegQuality(const QString &fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    // The standard luminance table (in zig-zag order it is compared as a sum).
    static const int kStandard[64] = {16, 11, 10, 16, 24,  40,  51,  61,  12, 12, 14, 19, 26,  58,  60,  55,
                                      14, 13, 16, 24, 40,  57,  69,  56,  14, 17, 22, 29, 51,  87,  80,  62,
                                      18, 22, 37, 56, 68,  109, 103, 77,  24, 35, 55, 64, 81,  104, 113, 92,
                                      49, 64, 78, 87, 103, 121, 120, 101, 72, 92, 95, 98, 112, 100, 103, 99};
    int quality = -1;
    jpegSegments(file.read(kJpegHeadBytes), [&](uchar marker, const QByteArray &body) {
        if (marker != 0xDB)
            return true;
        qsizetype at = 0;
        while (at < body.size()) {
            // One segment may hold several tables. Each starts with a byte that has the precision
            // in its high half and the table number in its low half; 16-bit entries double the
            // table's size.
            const int precision = uchar(body[at]) >> 4, id = uchar(body[at]) & 15;
            const qsizetype size = precision ? 128 : 64;
            if (at + 1 + size > body.size())
                return false;
            if (id == 0) {
                double sum = 0, standard = 0;
                for (int i = 0; i < 64; ++i) {
                    sum += precision ? (uchar(body[at + 1 + 2 * i]) << 8) | uchar(body[at + 2 + 2 * i])
                                     : uchar(body[at + 1 + i]);
                    standard += kStandard[i];
                }
                // libjpeg scales the table by 5000/q below 50 and by 200-2q above.
                const double scale = 100.0 * sum / standard;
                // Turns that scaling round: a sum half the standard gives scale 50 and quality 75,
                // an equal one gives 50, and a doubled one gives scale 200 and quality 25. The
                // clamp keeps extreme tables within range.
                const double q = scale <= 100 ? (200 - scale) / 2 : 5000 / scale;
                quality = std::clamp(int(std::lround(q)), 1, 100);
                return false;
            }
            at += 1 + size;
        }
        return true;
    });
    return quality;
}

int ImageDpiX(const QImage &image)
{
    // Rounding hides the loss from whole dots per metre: 300 dpi is stored as 11811, which gives
    // 299.9994 and so 300 again.
    return qRound(image.dotsPerMeterX() * 0.0254);
}

// Decides by content, not by the file's extension. TIFF, GIF and JPEG 2000 signatures are tested
// before Qt is asked, so those files go to their own readers even if Qt could read them.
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
        QImage image = reader.read();
        // The image reader has moved the file position, so the head is read again from the start.
        file.seek(0);
        const QByteArray head = file.read(kJpegHeadBytes);
        if (!image.isNull() && head.startsWith("\xFF\xD8\xFF")) {
            double x = 0, y = 0;
            if (!hasJfifDensity(head) && JpegExifResolution(head, x, y)) {
                // Exif describes the picture as stored, but it has already been turned upright.
                // The flag is part of each quarter-turn value, 270 degrees included, and in those
                // cases the two axes change places.
                const bool turned = reader.transformation().testFlag(QImageIOHandler::TransformationRotate90);
                image.setDotsPerMeterX(qRound((turned ? y : x) / 0.0254));
                image.setDotsPerMeterY(qRound((turned ? x : y) / 0.0254));
            }
        }
        return image;
    }
    case ifkNone:
    default: return {};
    }
}
