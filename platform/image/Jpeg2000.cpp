/*
 * Decodes JPEG 2000 files into 8-bit QImages with OpenJPEG. ReadJpeg2000 tests the first bytes,
 * picks the codec from them, reads the header and lets headerAllowed judge it, and only then
 * decodes; sample turns the components into pixels. The codec, stream and image are held in
 * unique_ptrs with their own deleters, so an early return frees what exists so far. A step that
 * fails gives a null image.
 */
#include "platform/image/Jpeg2000.h"

#include "platform/image/ImageLimits.h"

#include <QFile>
#include <algorithm>
#include <memory>
#include <openjpeg.h>

namespace {
// Holds zero bytes, so it is compared with an explicit length of 12 and not as a C string.
const char kJp2Signature[] = "\x00\x00\x00\x0C\x6A\x50\x20\x20\x0D\x0A\x87\x0A";
const char kJ2kSignature[] = "\xFF\x4F\xFF\x51";

// Swallows the library's messages; failures are seen from the return values.
void quiet(const char *, void *) {}

struct CodecDeleter
{
    void operator()(opj_codec_t *c) const { opj_destroy_codec(c); }
};
struct StreamDeleter
{
    void operator()(opj_stream_t *s) const { opj_stream_destroy(s); }
};
struct ImageDeleter
{
    void operator()(opj_image_t *i) const { opj_image_destroy(i); }
};

// One sample of a component at the picture's pixel, scaled to 0..255.
inline int sample(const opj_image_comp_t &c, int x, int y)
{
    // A component may be stored at a lower resolution: with dx 2, pixel 5 reads column 2. The cap
    // to the last column and row covers pictures whose size is no multiple of the step.
    const int cx = std::min(int(c.w) - 1, x / int(std::max<OPJ_UINT32>(1, c.dx)));
    const int cy = std::min(int(c.h) - 1, y / int(std::max<OPJ_UINT32>(1, c.dy)));
    int v = c.data[qsizetype(cy) * c.w + cx];
    // Signed samples are shifted up to start at 0: with 8 bits, -128 becomes 0.
    if (c.sgnd)
        v += 1 << (c.prec - 1);
    const int max = (1 << c.prec) - 1;
    v = std::clamp(v, 0, max);
    // Rounded scaling: 12 bits give a max of 4095, so 2048 becomes (2048 * 255 + 2047) / 4095 =
    // 128. With 16 bits, the most that is let through, the product still fits an int.
    return c.prec == 8 ? v : (v * 255 + max / 2) / max;
}
}

namespace {
bool headerAllowed(opj_codec_t *codec, const opj_image_t *image)
{
    if (!image || image->x1 <= image->x0 || image->y1 <= image->y0 || image->numcomps < 1 || image->numcomps > 4
        || !ImageSizeAllowed(qint64(image->x1) - image->x0, qint64(image->y1) - image->y0))
        return false;
    for (OPJ_UINT32 i = 0; i < image->numcomps; ++i) {
        const opj_image_comp_t &c = image->comps[i];
        if (c.dx < 1 || c.dy < 1 || c.prec < 1 || c.prec > 16 || !ImageSizeAllowed(c.w, c.h))
            return false;
    }
    // The library allocates this block; the tile and level counts are read out before it is
    // destroyed.
    opj_codestream_info_v2_t *info = opj_get_cstr_info(codec);
    if (!info)
        return false;
    // Every tile and resolution level costs the decoder memory of its own.
    const qint64 tiles = qint64(info->tw) * info->th;
    const int levels =
        info->m_default_tile_info.tccp_info ? int(info->m_default_tile_info.tccp_info[0].numresolutions) : 1;
    opj_destroy_cstr_info(&info);
    return tiles >= 1 && tiles <= 65536 && levels >= 1 && levels <= 33;
}
}

bool IsJpeg2000Data(const QByteArray &head)
{
    return head.startsWith(QByteArray(kJp2Signature, 12)) || head.startsWith(QByteArray(kJ2kSignature, 4));
}

QImage ReadJpeg2000(const QString &fileName)
{
    QByteArray head;
    {
        QFile file(fileName);
        if (!file.open(QIODevice::ReadOnly))
            return {};
        head = file.read(12);
    }
    if (!IsJpeg2000Data(head))
        return {};
    const OPJ_CODEC_FORMAT format = head.startsWith(QByteArray(kJ2kSignature, 4)) ? OPJ_CODEC_J2K : OPJ_CODEC_JP2;
    std::unique_ptr<opj_codec_t, CodecDeleter> codec(opj_create_decompress(format));
    if (!codec)
        return {};
    opj_set_info_handler(codec.get(), quiet, nullptr);
    opj_set_warning_handler(codec.get(), quiet, nullptr);
    opj_set_error_handler(codec.get(), quiet, nullptr);
    opj_dparameters_t parameters;
    opj_set_default_decoder_parameters(&parameters);
    if (!opj_setup_decoder(codec.get(), &parameters))
        return {};
    // The file is opened again by name; the QFile above was closed at the end of its block.
    std::unique_ptr<opj_stream_t, StreamDeleter> stream(
        opj_stream_create_default_file_stream(QFile::encodeName(fileName).constData(), OPJ_TRUE));
    if (!stream)
        return {};
    opj_image_t *raw = nullptr;
    if (!opj_read_header(stream.get(), codec.get(), &raw))
        return {};
    std::unique_ptr<opj_image_t, ImageDeleter> image(raw);
    // What the header claims decides before the decoder allocates for it.
    if (!headerAllowed(codec.get(), image.get()))
        return {};
    if (!opj_decode(codec.get(), stream.get(), image.get()) || !opj_end_decompress(codec.get(), stream.get()))
        return {};
    const int count = int(image->numcomps);
    if (count < 1 || count > 4)
        return {};
    // Checked again on what the decoder delivered: sample indexes the data by w and h and shifts
    // by prec without tests of its own.
    for (int i = 0; i < count; ++i) {
        const opj_image_comp_t &c = image->comps[i];
        if (!c.data || c.w == 0 || c.h == 0 || c.prec < 1 || c.prec > 16)
            return {};
    }
    const int w = int(image->x1 - image->x0);
    const int h = int(image->y1 - image->y0);
    if (w <= 0 || h <= 0)
        return {};
    // Two components are grey with alpha, four are colour with alpha.
    const bool alpha = count == 2 || count == 4;
    QImage out(w, h, alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    if (out.isNull())
        return {};
    const opj_image_comp_t *c = image->comps;
    for (int y = 0; y < h; ++y) {
        QRgb *line = reinterpret_cast<QRgb *>(out.scanLine(y));
        for (int x = 0; x < w; ++x) {
            if (count <= 2) {
                const int g = sample(c[0], x, y);
                line[x] = qRgba(g, g, g, count == 2 ? sample(c[1], x, y) : 255);
            } else {
                line[x] = qRgba(sample(c[0], x, y), sample(c[1], x, y), sample(c[2], x, y),
                                count == 4 ? sample(c[3], x, y) : 255);
            }
        }
    }
    return out;
}
