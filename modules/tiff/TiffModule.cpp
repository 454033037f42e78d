/*
 * Reads and writes multi-page TIFF files through libtiff, with pages held as QImage. Reading picks
 * a path that keeps a page's depth (1-bit, grey, 16-bit colour) and otherwise falls back to
 * libtiff's RGBA conversion. When a file is built from a source, unchanged pages are copied with
 * their compressed data where possible, and changed ones are encoded after the model that formatOf
 * takes from the source page. Output grows in a temporary file, the TIFF handle is closed to flush
 * it, and only then does CommitImageFile get the result. Writers report failure by throwing,
 * readers by a null image or -1.
 */
#include "modules/tiff/TiffModule.h"

#include "modules/ModuleGuard.h"
#include "platform/image/ImageFileCommit.h"
#include "platform/image/ImageLimits.h"

#include <QFileInfo>
#include <QTemporaryFile>
#include <QTransform>

#include <tiffio.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <unistd.h>
#include <vector>

namespace {

// TIFF writes a message to stderr on every damaged tag; the reader answers a
// null image instead.
void quietTiff()
{
    // These handlers are global to libtiff, not tied to one file, so each function behind the
    // module table calls this before it opens anything.
    TIFFSetErrorHandler(nullptr);
    TIFFSetWarningHandler(nullptr);
}

using TiffPtr = std::unique_ptr<TIFF, void (*)(TIFF *)>;

bool isMono(const QImage &image)
{
    return image.format() == QImage::Format_Mono || image.format() == QImage::Format_MonoLSB;
}

// An indexed picture counts as grey only with a full table of 256 greys; one with a shorter table
// goes on to be stored as colour.
bool isGrey(const QImage &image)
{
    return image.format() == QImage::Format_Grayscale8
           || (image.format() == QImage::Format_Indexed8 && image.isGrayscale() && image.colorCount() == 256);
}

// A picture keeps its resolution in whole dots per metre, a step of 0.0254
// dpi: a resolution that lies within half a step of a whole dpi value was
// that value (200 dpi is 7874 dots per metre, which is 199.9996 dpi).
float dpiOf(int dotsPerMetre)
{
    // No resolution is taken as 96 dpi. The rest follows the step above: 11811 dots per metre are
    // 299.9994 dpi and give 300, while 3000 are 76.2 dpi and stay so.
    if (dotsPerMetre <= 0)
        return 96;
    const double dpi = dotsPerMetre * 0.0254;
    const double whole = std::round(dpi);
    return float(std::abs(dpi - whole) <= 0.0127 ? whole : dpi);
}

void setResolution(TIFF *tif, const QImage &img)
{
    TIFFSetField(tif, TIFFTAG_XRESOLUTION, dpiOf(img.dotsPerMeterX()));
    TIFFSetField(tif, TIFFTAG_YRESOLUTION, dpiOf(img.dotsPerMeterY()));
    TIFFSetField(tif, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
}

// How a page of a TIFF file is stored: what a changed page is written back as.
struct TiffFormat
{
    uint32_t width = 0, height = 0;
    uint16_t bits = 8, samples = 3, photometric = PHOTOMETRIC_RGB, compression = COMPRESSION_LZW;
    uint16_t predictor = PREDICTOR_NONE, resUnit = RESUNIT_INCH, inkset = INKSET_CMYK, sampleFormat = 1;
    bool alpha = false, associatedAlpha = false;
    // xres and yres count only when this is set; otherwise writePage uses the picture's own
    // resolution.
    bool hasResolution = false;
    float xres = 0, yres = 0;
    // Either all three hold 1 << bits entries or all three are empty; kindLike takes an empty
    // `red` as no usable palette.
    std::vector<uint16_t> red, green, blue; // a palette page's colour map
};

// Reads the directory that `tif` currently stands on, so the caller must have chosen the page with
// TIFFSetDirectory. The result holds copies only and stays valid when the handle moves on.
TiffFormat formatOf(TIFF *tif)
{
    TiffFormat f;
    TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &f.width);
    TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &f.height);
    TIFFGetFieldDefaulted(tif, TIFFTAG_BITSPERSAMPLE, &f.bits);
    TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLESPERPIXEL, &f.samples);
    TIFFGetFieldDefaulted(tif, TIFFTAG_COMPRESSION, &f.compression);
    TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLEFORMAT, &f.sampleFormat);
    if (TIFFGetField(tif, TIFFTAG_PHOTOMETRIC, &f.photometric) != 1)
        f.photometric = f.samples == 1 ? PHOTOMETRIC_MINISWHITE : PHOTOMETRIC_RGB;
    // The predictor tag belongs to the LZW and Deflate codecs; under other compressions the field
    // keeps PREDICTOR_NONE.
    if (f.compression == COMPRESSION_LZW || f.compression == COMPRESSION_ADOBE_DEFLATE
        || f.compression == COMPRESSION_DEFLATE)
        TIFFGetFieldDefaulted(tif, TIFFTAG_PREDICTOR, &f.predictor);
    TIFFGetFieldDefaulted(tif, TIFFTAG_INKSET, &f.inkset);
    uint16_t extraCount = 0;
    uint16_t *extra = nullptr;
    TIFFGetFieldDefaulted(tif, TIFFTAG_EXTRASAMPLES, &extraCount, &extra);
    if (extraCount > 0 && extra) {
        // Only the first extra sample is looked at, as alpha directly follows the colours.
        // Associated alpha means that the colours are already multiplied by it, which decides the
        // pixel format in rowsFor.
        f.alpha = extra[0] == EXTRASAMPLE_ASSOCALPHA || extra[0] == EXTRASAMPLE_UNASSALPHA;
        f.associatedAlpha = extra[0] == EXTRASAMPLE_ASSOCALPHA;
    }
    TIFFGetFieldDefaulted(tif, TIFFTAG_RESOLUTIONUNIT, &f.resUnit);
    f.hasResolution = TIFFGetField(tif, TIFFTAG_XRESOLUTION, &f.xres) == 1 && f.xres > 0;
    // Written as !(yres > 0) so that a NaN is caught as well; the horizontal value then stands for
    // both directions.
    if (f.hasResolution && (TIFFGetField(tif, TIFFTAG_YRESOLUTION, &f.yres) != 1 || !(f.yres > 0)))
        f.yres = f.xres;
    uint16_t *r = nullptr, *g = nullptr, *b = nullptr;
    if (f.photometric == PHOTOMETRIC_PALETTE && f.bits >= 1 && f.bits <= 8
        && TIFFGetField(tif, TIFFTAG_COLORMAP, &r, &g, &b) == 1 && r && g && b) {
        // The map has one entry per possible pixel value, 16 for 4 bits and 256 for 8. The arrays
        // belong to libtiff and last only while this directory is loaded, hence the copies.
        const size_t n = size_t(1) << f.bits;
        f.red.assign(r, r + n);
        f.green.assign(g, g + n);
        f.blue.assign(b, b + n);
    }
    return f;
}

// The kinds of page the writer stores.
enum class PageKind { Mono, Grey8, Grey16, Palette, Rgb8, Rgba8, Rgb16, Rgba16, Cmyk8 };

bool isMinIs(uint16_t photometric)
{
    return photometric == PHOTOMETRIC_MINISWHITE || photometric == PHOTOMETRIC_MINISBLACK;
}

// The palette index of every pixel; empty when a colour is not in the palette
// (the change brought colours the page never had).
std::vector<uint8_t> paletteIndices(const QImage &img, const TiffFormat &f)
{
    // The colour map holds 16-bit values; a map whose values all stay below
    // 256 was written as 8-bit values, as the reader takes it.
    const bool eightBit = std::all_of(f.red.begin(), f.red.end(), [](uint16_t v) { return v < 256; })
                          && std::all_of(f.green.begin(), f.green.end(), [](uint16_t v) { return v < 256; })
                          && std::all_of(f.blue.begin(), f.blue.end(), [](uint16_t v) { return v < 256; });
    // Brings an entry to the 8 bits of a QRgb channel: in a 16-bit map 0x8000 becomes 128, in an
    // 8-bit map 128 stays 128.
    const auto level = [eightBit](uint16_t v) { return eightBit ? int(v) : int(v >> 8); };
    QHash<QRgb, uint8_t> index;
    // Runs from the last entry to the first because insert replaces an earlier one: when a colour
    // appears twice in the map, the lower index wins.
    for (int i = int(f.red.size()) - 1; i >= 0; --i)
        index.insert(qRgb(level(f.red[size_t(i)]), level(f.green[size_t(i)]), level(f.blue[size_t(i)])), uint8_t(i));
    const QImage rgb = img.convertToFormat(QImage::Format_RGB32);
    std::vector<uint8_t> out(size_t(rgb.width()) * size_t(rgb.height()));
    size_t at = 0;
    for (int y = 0; y < rgb.height(); ++y) {
        const QRgb *row = reinterpret_cast<const QRgb *>(rgb.constScanLine(y));
        for (int x = 0; x < rgb.width(); ++x) {
            // The keys were made by qRgb with 255 in the top byte, so the pixel gets the same
            // before the lookup. The match is exact: one pixel off by a single level takes the
            // whole page out of the palette.
            const auto it = index.constFind(row[x] | 0xFF000000u);
            if (it == index.constEnd())
                return {};
            out[at++] = *it;
        }
    }
    return out;
}

// The choice for a page without a model, and the way out when kindLike cannot keep the source's
// layout. The picture's format counts, not its pixels: a 32-bit image that happens to show only
// grey is still stored as colour.
PageKind plainKind(const QImage &src)
{
    if (isMono(src))
        return PageKind::Mono;
    if (isGrey(src))
        return PageKind::Grey8;
    return src.hasAlphaChannel() ? PageKind::Rgba8 : PageKind::Rgb8;
}

// The kind a changed page is written as: its source page's own, where its
// pixels allow it; otherwise as a new page.
PageKind kindLike(const QImage &src, const TiffFormat &f, std::vector<uint8_t> &indices)
{
    // Signed or floating-point samples have no counterpart among the page kinds, so such a page is
    // stored like a new one.
    if (f.sampleFormat != SAMPLEFORMAT_UINT && f.sampleFormat != SAMPLEFORMAT_VOID)
        return plainKind(src);
    if (f.photometric == PHOTOMETRIC_PALETTE && f.samples == 1 && !f.red.empty()) {
        // `indices` is filled only on this path; packRow reads it for PageKind::Palette and
        // ignores it for the other kinds.
        indices = paletteIndices(src, f);
        if (!indices.empty())
            return PageKind::Palette;
        return plainKind(src);
    }
    // Depth follows the source, not the new picture: a 1-bit page stays 1-bit even if the change
    // drew in colour, and rowsFor then reduces it to black and white by threshold.
    if (f.samples == 1 && isMinIs(f.photometric)) {
        if (f.bits == 1)
            return PageKind::Mono;
        if (f.bits == 8)
            return PageKind::Grey8;
        if (f.bits == 16)
            return PageKind::Grey16;
    }
    if (f.photometric == PHOTOMETRIC_SEPARATED && f.samples == 4 && f.inkset == INKSET_CMYK && f.bits == 8)
        return PageKind::Cmyk8;
    // YCbCr pages are handled as RGB here, since Qt holds RGB pixels; writePage has them turned
    // back into YCbCr when they are saved as JPEG. A fourth sample that is not alpha is dropped,
    // and the page becomes Rgb8 or Rgb16.
    if ((f.photometric == PHOTOMETRIC_RGB || f.photometric == PHOTOMETRIC_YCBCR)
        && (f.samples == 3 || f.samples == 4)) {
        const bool alpha = f.samples == 4 && f.alpha;
        if (f.bits == 8)
            return alpha ? PageKind::Rgba8 : PageKind::Rgb8;
        if (f.bits == 16)
            return alpha ? PageKind::Rgba16 : PageKind::Rgb16;
    }
    return plainKind(src);
}

// The source's compression where the writer can make it for this kind of
// page; otherwise group 4 for two colours and LZW for the rest.
uint16_t compressionFor(PageKind kind, const TiffFormat *like)
{
    const uint16_t fallback = kind == PageKind::Mono ? COMPRESSION_CCITTFAX4 : COMPRESSION_LZW;
    if (!like)
        return fallback;
    const uint16_t c = like->compression;
    switch (c) {
    case COMPRESSION_NONE:
    case COMPRESSION_LZW:
    case COMPRESSION_ADOBE_DEFLATE:
    case COMPRESSION_DEFLATE:
    case COMPRESSION_PACKBITS: return TIFFIsCODECConfigured(c) ? c : fallback;
    // The fax codecs encode 1-bit rows only, so any other kind gets the fallback here.
    case COMPRESSION_CCITTFAX3:
    case COMPRESSION_CCITTFAX4: return kind == PageKind::Mono && TIFFIsCODECConfigured(c) ? c : fallback;
    // JPEG is kept for 8-bit pages without alpha or palette. Palette indices changed slightly by a
    // lossy codec would point at unrelated colours, so those pages get LZW.
    case COMPRESSION_JPEG:
        return (kind == PageKind::Grey8 || kind == PageKind::Rgb8 || kind == PageKind::Cmyk8)
                       && TIFFIsCODECConfigured(c)
                   ? c
                   : fallback;
    default: return fallback;
    }
}

// The picture's rows as the page kind stores them.
QImage rowsFor(PageKind kind, const QImage &src, const TiffFormat *like)
{
    switch (kind) {
    case PageKind::Mono: {
        QImage img = src.convertToFormat(QImage::Format_Mono, Qt::ThresholdDither);
        // Written with 1 as black (min-is-white) or as white (min-is-black);
        // Qt's table may have black at either index.
        const bool blackIsOne =
            img.colorTable().size() > 1 && qGray(img.colorTable().at(1)) < qGray(img.colorTable().at(0));
        // New pages (no `like`) are min-is-white, so 1 must be black; this has to agree with the
        // photometric value that writePage sets for Mono. invertPixels flips the stored bits, and
        // it is the bits, not Qt's colour table, that packRow copies.
        const bool wantBlackIsOne = !like || like->photometric != PHOTOMETRIC_MINISBLACK;
        if (blackIsOne != wantBlackIsOne)
            img.invertPixels();
        return img;
    }
    case PageKind::Grey8: {
        QImage img = src.convertToFormat(QImage::Format_Grayscale8);
        // In a min-is-white page 0 is white, so Qt's values are turned round and 255 is stored as
        // 0. writePage keeps the source's photometric tag to match.
        if (like && like->photometric == PHOTOMETRIC_MINISWHITE)
            img.invertPixels();
        return img;
    }
    case PageKind::Grey16: {
        QImage img = src.convertToFormat(QImage::Format_Grayscale16);
        if (like && like->photometric == PHOTOMETRIC_MINISWHITE)
            for (int y = 0; y < img.height(); ++y) {
                auto *row = reinterpret_cast<quint16 *>(img.scanLine(y));
                for (int x = 0; x < img.width(); ++x)
                    row[x] = quint16(0xFFFF - row[x]);
            }
        return img;
    }
    case PageKind::Rgba8:
        // The pixel format must match the EXTRASAMPLES value that writePage declares,
        // premultiplied for associated alpha and straight otherwise; a mismatch would change the
        // colour of half-transparent pixels.
        return src.convertToFormat(like && like->associatedAlpha ? QImage::Format_RGBA8888_Premultiplied
                                                                 : QImage::Format_RGBA8888);
    // Three 16-bit samples travel as four in this format, and packRow drops the last.
    case PageKind::Rgb16: return src.convertToFormat(QImage::Format_RGBX64);
    case PageKind::Rgba16:
        return src.convertToFormat(like && like->associatedAlpha ? QImage::Format_RGBA64_Premultiplied
                                                                 : QImage::Format_RGBA64);
    case PageKind::Rgb8:
    case PageKind::Cmyk8:
    case PageKind::Palette: return src.convertToFormat(QImage::Format_RGB888);
    }
    return {};
}

// One row of the page as the file stores it, from the rows of rowsFor.
void packRow(PageKind kind, const QImage &img, int y, const std::vector<uint8_t> &indices, int bits,
             std::vector<uint8_t> &out)
{
    const int w = img.width();
    switch (kind) {
    case PageKind::Palette: {
        // Cleared first because the indices are ORed in and `out` still holds the row before.
        std::fill(out.begin(), out.end(), 0);
        const uint8_t *idx = indices.data() + size_t(y) * size_t(w);
        for (int x = 0; x < w; ++x) {
            // Indices are packed from the high bits down. With 4 bits, pixel 2 starts at bit 8 and
            // is shifted by 4 into the high half of byte 1; pixel 3 starts at bit 12 and is
            // shifted by 8 - 4 - 4 = 0 into the low half.
            const size_t bit = size_t(x) * size_t(bits);
            out[bit / 8] |= uint8_t(idx[x] << (8 - bits - int(bit % 8)));
        }
        return;
    }
    case PageKind::Rgb16: {
        const auto *in = reinterpret_cast<const quint16 *>(img.constScanLine(y));
        auto *o = reinterpret_cast<quint16 *>(out.data());
        for (int x = 0; x < w; ++x)
            for (int c = 0; c < 3; ++c)
                o[x * 3 + c] = in[x * 4 + c];
        return;
    }
    case PageKind::Cmyk8: {
        const uint8_t *in = img.constScanLine(y);
        for (int x = 0; x < w; ++x) {
            const int r = in[x * 3], g = in[x * 3 + 1], b = in[x * 3 + 2];
            // The lightest channel sets the black, and the inks take the others down from it. For
            // RGB 200, 100, 50 light is 200, so K = 55, C = 0, M = 255 - 25600 / 200 = 127 and Y =
            // 255 - 64 = 191; the reader's formula gives 100 back for green. Pure black would
            // divide by zero, so its three inks are 0 and K is 255.
            const int light = std::max({r, g, b});
            // The reverse of the reader's (255 - C)(255 - K)/255, with the most black.
            const auto ink = [light](int v) { return light == 0 ? 0 : 255 - (v * 255 + light / 2) / light; };
            out[size_t(x) * 4] = uint8_t(ink(r));
            out[size_t(x) * 4 + 1] = uint8_t(ink(g));
            out[size_t(x) * 4 + 2] = uint8_t(ink(b));
            out[size_t(x) * 4 + 3] = uint8_t(255 - light);
        }
        return;
    }
    default: {
        // rowsFor already has these kinds in file layout. The copy takes the length of `out`, the
        // file's row, so Qt's padding stays behind: a grey row of 10 pixels copies 10 of Qt's 12
        // bytes.
        const uint8_t *in = img.constScanLine(y);
        std::copy(in, in + out.size(), out.begin());
    }
    }
}

// One directory: a new page as the kind of its picture (two-colour pages
// 1-bit group 4, as a fax is kept, grey pages 8-bit grey, pictures with
// transparency RGBA, the rest 24-bit colour, LZW); a changed page `like` its
// source page (bit depth, palette, colour space, compression, resolution)
// where its pixels allow it.
void writePage(TIFF *tif, const QImage &src, int number, int total, const QString &fileName,
               const TiffFormat *like = nullptr)
{
    const auto fail = [&fileName]() { throw EInOutError(QStringLiteral("Cannot write file %1").arg(fileName)); };
    if (src.isNull())
        fail();
    std::vector<uint8_t> indices;
    const PageKind kind = like ? kindLike(src, *like, indices) : plainKind(src);
    const QImage img = rowsFor(kind, src, like);
    if (img.isNull())
        fail();
    int samples = 3, bits = 8;
    uint16_t photometric = PHOTOMETRIC_RGB;
    switch (kind) {
    case PageKind::Mono:
        samples = 1;
        bits = 1;
        photometric =
            like && like->photometric == PHOTOMETRIC_MINISBLACK ? PHOTOMETRIC_MINISBLACK : PHOTOMETRIC_MINISWHITE;
        break;
    case PageKind::Grey8:
    case PageKind::Grey16:
        samples = 1;
        bits = kind == PageKind::Grey16 ? 16 : 8;
        photometric = like ? like->photometric : PHOTOMETRIC_MINISBLACK;
        break;
    case PageKind::Palette:
        samples = 1;
        // `like` is set here, since only kindLike yields Palette. The depth must be the source's,
        // because its colour map has 1 << bits entries.
        bits = like->bits;
        photometric = PHOTOMETRIC_PALETTE;
        break;
    case PageKind::Rgba8: samples = 4; break;
    case PageKind::Rgb16: bits = 16; break;
    case PageKind::Rgba16:
        samples = 4;
        bits = 16;
        break;
    case PageKind::Cmyk8:
        samples = 4;
        photometric = PHOTOMETRIC_SEPARATED;
        break;
    case PageKind::Rgb8: break;
    }
    const uint16_t compression = compressionFor(kind, like);
    // In this case the file holds YCbCr while the rows stay RGB, and JPEGCOLORMODE_RGB makes
    // libtiff's codec convert. That tag must come after the compression, which makes the codec's
    // own tags known, and before TIFFScanlineSize, whose result depends on it.
    const bool jpegYCbCr =
        compression == COMPRESSION_JPEG && kind == PageKind::Rgb8 && like && like->photometric == PHOTOMETRIC_YCBCR;
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, uint32_t(img.width()));
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, uint32_t(img.height()));
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, samples);
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, bits);
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tif, TIFFTAG_COMPRESSION, compression);
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, jpegYCbCr ? PHOTOMETRIC_YCBCR : photometric);
    if (jpegYCbCr)
        TIFFSetField(tif, TIFFTAG_JPEGCOLORMODE, JPEGCOLORMODE_RGB);
    // Needs BITSPERSAMPLE set beforehand, because libtiff works out from it how many entries to
    // read from these arrays.
    if (kind == PageKind::Palette)
        TIFFSetField(tif, TIFFTAG_COLORMAP, like->red.data(), like->green.data(), like->blue.data());
    if (kind == PageKind::Cmyk8)
        TIFFSetField(tif, TIFFTAG_INKSET, INKSET_CMYK);
    if (samples == 4 && kind != PageKind::Cmyk8) {
        const uint16_t extra[] = {
            uint16_t(like && like->associatedAlpha ? EXTRASAMPLE_ASSOCALPHA : EXTRASAMPLE_UNASSALPHA)};
        TIFFSetField(tif, TIFFTAG_EXTRASAMPLES, 1, extra);
    }
    // Horizontal differencing works on whole-byte samples, so a 1-bit or 4-bit page goes without
    // it.
    if (like && like->predictor == PREDICTOR_HORIZONTAL && bits >= 8
        && (compression == COMPRESSION_LZW || compression == COMPRESSION_ADOBE_DEFLATE
            || compression == COMPRESSION_DEFLATE))
        TIFFSetField(tif, TIFFTAG_PREDICTOR, PREDICTOR_HORIZONTAL);
    // A group 4 page is one strip, so its two-dimensional coding runs through the whole page
    // instead of starting anew at each strip. Other pages take libtiff's size, which depends on
    // the tags set above.
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP,
                 compression == COMPRESSION_CCITTFAX4 ? uint32_t(img.height()) : TIFFDefaultStripSize(tif, 0));
    TIFFSetField(tif, TIFFTAG_SUBFILETYPE, FILETYPE_PAGE);
    TIFFSetField(tif, TIFFTAG_PAGENUMBER, uint16_t(number), uint16_t(total));
    // A fax page of 1728 x 1100 at 204 x 98 dpi that comes back as 1100 x 1728 gets 98 x 204, so
    // it keeps its shape on paper. A square page gives no sign of a turn and keeps the values as
    // they are. No orientation tag is written, as pictures from readPage are already turned
    // upright.
    if (like && like->hasResolution) {
        // The source's own values, exchanged when the page was turned on its side.
        const bool turned = like->width != like->height && uint32_t(img.width()) == like->height
                            && uint32_t(img.height()) == like->width;
        TIFFSetField(tif, TIFFTAG_XRESOLUTION, turned ? like->yres : like->xres);
        TIFFSetField(tif, TIFFTAG_YRESOLUTION, turned ? like->xres : like->yres);
        TIFFSetField(tif, TIFFTAG_RESOLUTIONUNIT, like->resUnit);
    } else {
        setResolution(tif, img);
    }
    const tmsize_t rowBytes = TIFFScanlineSize(tif);
    // The least a row needs, rounded up to whole bytes: 1700 pixels at 1 bit take 213. packRow
    // fills some kinds by pixel count, so a shorter buffer would be overrun.
    const qint64 needed = (qint64(img.width()) * samples * bits + 7) / 8;
    if (rowBytes < needed)
        fail();
    std::vector<uint8_t> row(size_t(rowBytes), 0);
    for (int y = 0; y < img.height(); ++y) {
        // The row is packed afresh for each line, as libtiff may alter the buffer it is given, for
        // example when it swaps 16-bit samples to the file's byte order.
        packRow(kind, img, y, indices, bits, row);
        if (TIFFWriteScanline(tif, row.data(), uint32_t(y), 0) < 0)
            fail();
    }
    if (!TIFFWriteDirectory(tif))
        fail();
}

// `firstNumber` is 0 for a new file and the old page count when appending: 2 pages added to 3 get
// the numbers 3 and 4 with a total of 5.
void writePages(TIFF *tif, const QList<QImage> &pages, int firstNumber, int total, const QString &fileName)
{
    for (int p = 0; p < pages.size(); ++p)
        writePage(tif, pages.at(p), firstNumber + p, total, fileName);
}

// T must be the exact type libtiff uses for the tag: TIFFGetField takes untyped pointers through
// varargs, so a uint16_t given for a 32-bit tag would be written past its end. An absent tag stays
// absent.
template <class T> void copyField(TIFF *in, TIFF *out, uint32_t tag)
{
    T v{};
    if (TIFFGetField(in, tag, &v) == 1)
        TIFFSetField(out, tag, v);
}

void copyText(TIFF *in, TIFF *out, uint32_t tag)
{
    char *text = nullptr;
    if (TIFFGetField(in, tag, &text) == 1 && text)
        TIFFSetField(out, tag, text);
}

// The current directory of `in` as the next one of `out`, as it is stored:
// its tags and its compressed strips or tiles unchanged. False, with nothing
// written, where it cannot be copied so (a compression this libtiff cannot
// carry, data the file does not hold); the page is then written anew.
bool copyStoredPage(TIFF *in, TIFF *out, int number, int total, qint64 sourceSize, const QString &fileName)
{
    const auto fail = [&fileName]() { throw EInOutError(QStringLiteral("Cannot write file %1").arg(fileName)); };
    uint16_t compression = COMPRESSION_NONE;
    TIFFGetFieldDefaulted(in, TIFFTAG_COMPRESSION, &compression);
    // Old-style JPEG can keep its tables at offsets elsewhere in the file, which copied strips
    // would not bring along.
    if (compression == COMPRESSION_OJPEG || !TIFFIsCODECConfigured(compression))
        return false;
    const bool tiled = TIFFIsTiled(in);
    const uint32_t chunks = tiled ? TIFFNumberOfTiles(in) : TIFFNumberOfStrips(in);
    uint64_t *counts = nullptr;
    if (chunks == 0 || TIFFGetField(in, tiled ? TIFFTAG_TILEBYTECOUNTS : TIFFTAG_STRIPBYTECOUNTS, &counts) != 1
        || !counts)
        return false;
    // The byte counts size the buffers below, so a sum larger than the whole file is turned down.
    // This is the last way to return false: after it tags are set in `out`, and a failure must
    // throw.
    uint64_t sum = 0;
    for (uint32_t i = 0; i < chunks; ++i) {
        sum += counts[i];
        if (sum > uint64_t(sourceSize))
            return false;
    }

    // Strip and tile layout exclude each other: setting a tile size would make the page in `out` a
    // tiled one, and the raw writes below must match the layout.
    for (uint32_t tag :
         {TIFFTAG_IMAGEWIDTH, TIFFTAG_IMAGELENGTH, TIFFTAG_ROWSPERSTRIP, TIFFTAG_TILEWIDTH, TIFFTAG_TILELENGTH})
        if (!(tiled && tag == TIFFTAG_ROWSPERSTRIP)
            && !(!tiled && (tag == TIFFTAG_TILEWIDTH || tag == TIFFTAG_TILELENGTH)))
            copyField<uint32_t>(in, out, tag);
    // Set before the codec's own tags (predictor, fax options, JPEG tables), which libtiff accepts
    // only once the compression is chosen.
    copyField<uint16_t>(in, out, TIFFTAG_COMPRESSION);
    for (uint32_t tag :
         {TIFFTAG_BITSPERSAMPLE, TIFFTAG_SAMPLESPERPIXEL, TIFFTAG_PHOTOMETRIC, TIFFTAG_FILLORDER, TIFFTAG_ORIENTATION,
          TIFFTAG_PLANARCONFIG, TIFFTAG_RESOLUTIONUNIT, TIFFTAG_SAMPLEFORMAT, TIFFTAG_THRESHHOLDING, TIFFTAG_INKSET,
          TIFFTAG_YCBCRPOSITIONING, TIFFTAG_MINSAMPLEVALUE, TIFFTAG_MAXSAMPLEVALUE})
        copyField<uint16_t>(in, out, tag);
    if (compression == COMPRESSION_LZW || compression == COMPRESSION_ADOBE_DEFLATE
        || compression == COMPRESSION_DEFLATE)
        copyField<uint16_t>(in, out, TIFFTAG_PREDICTOR);
    if (compression == COMPRESSION_CCITTFAX3)
        copyField<uint32_t>(in, out, TIFFTAG_GROUP3OPTIONS);
    if (compression == COMPRESSION_CCITTFAX4)
        copyField<uint32_t>(in, out, TIFFTAG_GROUP4OPTIONS);
    for (uint32_t tag : {TIFFTAG_XRESOLUTION, TIFFTAG_YRESOLUTION, TIFFTAG_XPOSITION, TIFFTAG_YPOSITION})
        copyField<float>(in, out, tag);
    for (uint32_t tag : {TIFFTAG_DOCUMENTNAME, TIFFTAG_IMAGEDESCRIPTION, TIFFTAG_MAKE, TIFFTAG_MODEL, TIFFTAG_SOFTWARE,
                         TIFFTAG_DATETIME, TIFFTAG_ARTIST, TIFFTAG_HOSTCOMPUTER, TIFFTAG_PAGENAME, TIFFTAG_COPYRIGHT})
        copyText(in, out, tag);
    uint16_t *r = nullptr, *g = nullptr, *b = nullptr;
    if (TIFFGetField(in, TIFFTAG_COLORMAP, &r, &g, &b) == 1 && r && g && b)
        TIFFSetField(out, TIFFTAG_COLORMAP, r, g, b);
    uint16_t extraCount = 0;
    uint16_t *extra = nullptr;
    if (TIFFGetField(in, TIFFTAG_EXTRASAMPLES, &extraCount, &extra) == 1 && extraCount > 0 && extra)
        TIFFSetField(out, TIFFTAG_EXTRASAMPLES, extraCount, extra);
    uint16_t subH = 0, subV = 0;
    if (TIFFGetField(in, TIFFTAG_YCBCRSUBSAMPLING, &subH, &subV) == 1)
        TIFFSetField(out, TIFFTAG_YCBCRSUBSAMPLING, subH, subV);
    float *blackWhite = nullptr;
    if (TIFFGetField(in, TIFFTAG_REFERENCEBLACKWHITE, &blackWhite) == 1 && blackWhite)
        TIFFSetField(out, TIFFTAG_REFERENCEBLACKWHITE, blackWhite);
    // Both tags are counted byte blocks. JPEG strips may leave their quantisation and Huffman
    // tables to JPEGTABLES, and without those the copied data could not be decoded.
    for (uint32_t tag : {TIFFTAG_JPEGTABLES, TIFFTAG_ICCPROFILE}) {
        uint32_t count = 0;
        void *data = nullptr;
        if (TIFFGetField(in, tag, &count, &data) == 1 && count > 0 && data)
            TIFFSetField(out, tag, count, data);
    }
    // The page's place may differ from the one it had in the source, so these two are set new
    // instead of copied.
    TIFFSetField(out, TIFFTAG_SUBFILETYPE, FILETYPE_PAGE);
    TIFFSetField(out, TIFFTAG_PAGENUMBER, uint16_t(number), uint16_t(total));

    std::vector<uint8_t> buffer;
    // The raw calls pass the compressed bytes on without decoding, so a JPEG page loses nothing to
    // a second encoding. Chunk numbers stay the same because the layout tags were copied.
    for (uint32_t i = 0; i < chunks; ++i) {
        buffer.resize(size_t(std::max<uint64_t>(counts[i], 1)));
        const tmsize_t n = tiled ? TIFFReadRawTile(in, i, buffer.data(), tmsize_t(counts[i]))
                                 : TIFFReadRawStrip(in, i, buffer.data(), tmsize_t(counts[i]));
        if (n < 0)
            fail();
        if ((tiled ? TIFFWriteRawTile(out, i, buffer.data(), n) : TIFFWriteRawStrip(out, i, buffer.data(), n)) < 0)
            fail();
    }
    if (!TIFFWriteDirectory(out))
        fail();
    return true;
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
    // Goes from premultiplied to straight alpha. A page without alpha becomes RGB32, so that
    // plainKind does not later take it for a transparent picture.
    return img.convertToFormat(alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
}

// 1-bit, 8-bit and 16-bit grey pages read as they are stored, so they stay
// 1-bit or grey of their depth.
QImage readPlainPage(TIFF *tif, uint32_t w, uint32_t h, uint16_t bits, uint16_t photometric)
{
    QImage img(int(w), int(h),
               bits == 1    ? QImage::Format_Mono
               : bits == 16 ? QImage::Format_Grayscale16
                            : QImage::Format_Grayscale8);
    // TIFFReadScanline writes straight into the image line, so a file row must fit: 1000 pixels at
    // 1 bit are 125 bytes, and Qt's line has 128. A longer row gives a null image before anything
    // is read.
    if (img.isNull() || qint64(TIFFScanlineSize64(tif)) > qint64(img.bytesPerLine()))
        return {};
    // For 1-bit pages the bits stay as stored and the table gives them their meaning; the deeper
    // grey formats have no table, so their min-is-white values are inverted after reading.
    if (bits == 1)
        img.setColorTable(photometric == PHOTOMETRIC_MINISWHITE ? QList<QRgb>{qRgb(255, 255, 255), qRgb(0, 0, 0)}
                                                                : QList<QRgb>{qRgb(0, 0, 0), qRgb(255, 255, 255)});
    for (uint32_t y = 0; y < h; ++y)
        if (TIFFReadScanline(tif, img.scanLine(int(y)), y, 0) < 0)
            return {};
    if (bits == 8 && photometric == PHOTOMETRIC_MINISWHITE)
        img.invertPixels();
    if (bits == 16 && photometric == PHOTOMETRIC_MINISWHITE)
        for (uint32_t y = 0; y < h; ++y) {
            auto *row = reinterpret_cast<quint16 *>(img.scanLine(int(y)));
            for (uint32_t x = 0; x < w; ++x)
                row[x] = quint16(0xFFFF - row[x]);
        }
    return img;
}

// 16-bit colour pages (RGB, with or without alpha) read with all their bits.
QImage readDeepColourPage(TIFF *tif, uint32_t w, uint32_t h, uint16_t samples, bool alpha, bool associated)
{
    QImage img(int(w), int(h),
               !alpha       ? QImage::Format_RGBX64
               : associated ? QImage::Format_RGBA64_Premultiplied
                            : QImage::Format_RGBA64);
    // The row buffer holds exactly this many bytes, 6000 for 1000 pixels of 3 samples; any other
    // row size in the file gives a null image.
    const qint64 rowBytes = qint64(w) * samples * 2;
    if (img.isNull() || qint64(TIFFScanlineSize64(tif)) != rowBytes)
        return {};
    std::vector<quint16> row(size_t(w) * samples);
    for (uint32_t y = 0; y < h; ++y) {
        if (TIFFReadScanline(tif, row.data(), y, 0) < 0)
            return {};
        auto *out = reinterpret_cast<quint16 *>(img.scanLine(int(y)));
        for (uint32_t x = 0; x < w; ++x) {
            for (int c = 0; c < 3; ++c)
                out[x * 4 + c] = row[size_t(x) * samples + c];
            // RGBX64 expects its unused fourth sample to be full, so pages without alpha get
            // 0xFFFF.
            out[x * 4 + 3] = alpha ? row[size_t(x) * samples + 3] : 0xFFFF;
        }
    }
    return img;
}

// The picture as it is meant to be seen, from the rows as stored.
QImage oriented(const QImage &img, uint16_t orientation)
{
    QTransform turn;
    bool mirrorH = false, mirrorV = false;
    // The turn comes first, then the mirror. LEFTTOP stores the picture transposed: the clockwise
    // quarter turn moves the pixel at row r, column c to row c, column height - 1 - r, and the
    // horizontal mirror brings it to row c, column r.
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
    // The transformation may hand back a deeper format; without this step a 1-bit page would lose
    // its form and be saved as colour.
    if (mono && !isMono(out))
        out = out.convertToFormat(QImage::Format_Mono, Qt::ThresholdDither);
    // A quarter turn exchanges the axes, so the resolutions change places: 204 x 98 dpi become 98
    // x 204.
    out.setDotsPerMeterX(turn.isIdentity() ? img.dotsPerMeterX() : img.dotsPerMeterY());
    out.setDotsPerMeterY(turn.isIdentity() ? img.dotsPerMeterY() : img.dotsPerMeterX());
    return out;
}

void writeMultiPage(const QList<QImage> &pages, const QString &fileName)
{
    quietTiff();
    QTemporaryFile tmp;
    if (!tmp.open())
        throw EInOutError(QStringLiteral("Cannot write file %1").arg(fileName));
    // TIFFClose closes the descriptor it was given, so libtiff gets a duplicate and `tmp` keeps
    // its own.
    TIFF *tif = TIFFFdOpen(dup(tmp.handle()), "tiff", "w");
    if (!tif)
        throw EInOutError(QStringLiteral("Cannot write file %1").arg(fileName));
    TiffPtr guard(tif, TIFFClose);
    writePages(tif, pages, 0, int(pages.size()), fileName);
    // Closing writes out what libtiff still holds back, so ReadWholeFile must not run before it.
    guard.reset();
    CommitImageFile(ReadWholeFile(tmp), fileName);
}

int pageCount(const QString &fileName);

void appendPages(const QList<QImage> &pages, const QString &fileName)
{
    quietTiff();
    // A file that libtiff cannot open gives -1 and is turned down before anything is copied.
    const int existing = pageCount(fileName);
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
    // The duplicate shares its file position with `tmp`, which stands behind the bytes just
    // written. On failure the descriptor is closed by hand, as libtiff has not taken it over yet.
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
    CommitImageFile(ReadWholeFile(tmp), fileName);
}

void writeFromSource(const QString &sourceFile, const QList<TTiffPage> &pages, const QString &fileName)
{
    quietTiff();
    const auto error = [&fileName]() { return EInOutError(QStringLiteral("Cannot write file %1").arg(fileName)); };
    if (pages.isEmpty())
        throw error();
    // The source may be the file being replaced: it is read while the new
    // file is built beside it, and replaced only at the end.
    TIFF *in = sourceFile.isEmpty() ? nullptr : TIFFOpen(QFile::encodeName(sourceFile).constData(), "r");
    // With no source, or one that cannot be opened, `in` is null and each page is written from its
    // picture as a new one.
    TiffPtr inGuard(in, [](TIFF *t) {
        if (t)
            TIFFClose(t);
    });
    const qint64 sourceSize = in ? QFileInfo(sourceFile).size() : 0;
    QTemporaryFile tmp;
    if (!tmp.open())
        throw error();
    // Copied strips keep the byte order they were written in, so the new
    // file takes the source's.
    QByteArray mode = "w";
    if (in) {
        // A big-endian BigTIFF source gives "wb8", in which 'b' stands for big-endian, not for
        // binary as in fopen.
        mode += TIFFIsBigEndian(in) ? 'b' : 'l';
        if (TIFFIsBigTIFF(in))
            mode += '8';
    }
    TIFF *out = TIFFFdOpen(dup(tmp.handle()), "tiff", mode.constData());
    if (!out)
        throw error();
    TiffPtr outGuard(out, TIFFClose);
    const int total = int(pages.size());
    for (int i = 0; i < total; ++i) {
        const TTiffPage &page = pages.at(i);
        // TIFFSetDirectory also chooses the page that copyStoredPage and formatOf read. A page
        // with a negative sourcePage, or one the source does not have, is written as new.
        if (in && page.sourcePage >= 0 && page.sourcePage < kMaxImagePages
            && TIFFSetDirectory(in, tdir_t(page.sourcePage))) {
            // An unchanged page that cannot be copied falls through to writePage, so page.image
            // must be filled for it too; a null picture makes writePage throw.
            if (!page.changed && copyStoredPage(in, out, i, total, sourceSize, fileName))
                continue;
            const TiffFormat like = formatOf(in);
            writePage(out, page.image, i, total, fileName, &like);
            continue;
        }
        writePage(out, page.image, i, total, fileName);
    }
    // Both handles are closed before the commit: `out` so that its data reaches the temporary
    // file, `in` because `fileName` may be the same file.
    outGuard.reset();
    inGuard.reset();
    CommitImageFile(ReadWholeFile(tmp), fileName);
}

int pageCount(const QString &fileName)
{
    quietTiff();
    TIFF *tif = TIFFOpen(QFile::encodeName(fileName).constData(), "r");
    if (!tif)
        return -1;
    int n = 0;
    // TIFFOpen has already loaded the first directory, so it is counted before the first step. The
    // cap bounds the walk through a very long chain, and readPage accepts the same range of pages.
    do {
        ++n;
    } while (n < kMaxImagePages && TIFFReadDirectory(tif));
    TIFFClose(tif);
    return n;
}

// A page that cannot be read gives a null image. The steps build on each other: choose the
// directory, check the size, read the pixels, set the resolution, then turn.
QImage readPage(const QString &fileName, int page)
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
    uint16_t planar = PLANARCONFIG_CONTIG, sampleFormat = SAMPLEFORMAT_UINT;
    TIFFGetFieldDefaulted(tif, TIFFTAG_PLANARCONFIG, &planar);
    TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLEFORMAT, &sampleFormat);
    const bool alpha =
        extraCount > 0 && extra && (extra[0] == EXTRASAMPLE_ASSOCALPHA || extra[0] == EXTRASAMPLE_UNASSALPHA);
    // TIFFReadScanline cannot read tiles, and with separate colour planes a row would hold one
    // colour only, so such pages go through the RGBA path.
    const bool byLines = !TIFFIsTiled(tif) && planar == PLANARCONFIG_CONTIG
                         && (sampleFormat == SAMPLEFORMAT_UINT || sampleFormat == SAMPLEFORMAT_VOID);
    // Without a photometric tag only a 1-bit page counts as plain, read with the min-is-white
    // default set above; deeper pages without the tag are left to readRgbaPage.
    const bool plain = samples == 1 && (bits == 1 || bits == 8 || bits == 16) && byLines
                       && (photometric == PHOTOMETRIC_MINISWHITE || photometric == PHOTOMETRIC_MINISBLACK)
                       && (hasPhotometric || bits == 1);
    const bool deepColour =
        bits == 16 && byLines && photometric == PHOTOMETRIC_RGB && (samples == 3 || (samples == 4 && alpha));
    QImage img = plain ? readPlainPage(tif, w, h, bits, photometric)
                 : deepColour
                     ? readDeepColourPage(tif, w, h, samples, alpha, alpha && extra[0] == EXTRASAMPLE_ASSOCALPHA)
                     : readRgbaPage(tif, w, h, orientation, alpha);
    if (img.isNull())
        return QImage();
    float xres = 0, yres = 0;
    uint16_t unit = RESUNIT_INCH;
    TIFFGetFieldDefaulted(tif, TIFFTAG_RESOLUTIONUNIT, &unit);
    // Factor from the file's unit to dots per metre: 300 per inch give 300 / 0.0254 = 11811, and
    // 118.11 per centimetre the same. Without an absolute unit the factor is 0 and the image keeps
    // its default.
    const double perMetre = unit == RESUNIT_CENTIMETER ? 100.0 : unit == RESUNIT_INCH ? 1 / 0.0254 : 0;
    if (perMetre > 0 && TIFFGetField(tif, TIFFTAG_XRESOLUTION, &xres) == 1 && xres > 0 && xres < 100000) {
        if (TIFFGetField(tif, TIFFTAG_YRESOLUTION, &yres) != 1 || !(yres > 0 && yres < 100000))
            yres = xres;
        img.setDotsPerMeterX(qRound(xres * perMetre));
        img.setDotsPerMeterY(qRound(yres * perMetre));
    }
    // Comes last because a quarter turn has to exchange the resolutions set just above.
    return oriented(img, orientation);
}

// Filled by position, so the order must match the fields of TTiffModule. pageCount and readPage
// return normally for an unreadable file, so a caller must look for -1 or a null image as well as
// at the status.
const TTiffModule kTable{
    [](const QList<QImage> &pages, const QString &fileName, QString *message) {
        return ModuleGuard(message, [&] { writeMultiPage(pages, fileName); });
    },
    [](const QList<QImage> &pages, const QString &fileName, QString *message) {
        return ModuleGuard(message, [&] { appendPages(pages, fileName); });
    },
    [](const QString &sourceFile, const QList<TTiffPage> &pages, const QString &fileName, QString *message) {
        return ModuleGuard(message, [&] { writeFromSource(sourceFile, pages, fileName); });
    },
    [](const QString &fileName, int *count, QString *message) {
        return ModuleGuard(message, [&] { *count = pageCount(fileName); });
    },
    [](const QString &fileName, int page, QImage *image, QString *message) {
        return ModuleGuard(message, [&] { *image = readPage(fileName, page); });
    },
};

} // namespace

// The table has static storage, so the caller must not free the pointer it gets.
TESSARO_MODULE_ENTRY tessaro_tiff_v1()
{
    return &kTable;
}
