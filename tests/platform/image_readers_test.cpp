// Pictures read by their content: JPEG 2000 written here with OpenJPEG, the
// kinds told apart by their first bytes, and damaged files giving no picture.
#include "platform/image/ImageReaders.h"
#include "platform/image/ImageWriters.h"
#include "platform/image/Jpeg2000.h"
#include "support/TempFolder.h"

#include <QFile>
#include <gtest/gtest.h>
#include <openjpeg.h>

namespace
{
void quiet(const char *, void *) {}

// A lossless JPEG 2000 picture of the image's grey values (1 component) or
// colours (3 components), as a JP2 file or a bare code stream.
bool writeJpeg2000(const QImage &source, const QString &fileName, int components, OPJ_CODEC_FORMAT format)
{
    const QImage rgb = source.convertToFormat(QImage::Format_RGB32);
    std::vector<opj_image_cmptparm_t> parms(components);
    for (auto &p : parms) {
        p = opj_image_cmptparm_t{};
        p.dx = p.dy = 1;
        p.w = OPJ_UINT32(rgb.width());
        p.h = OPJ_UINT32(rgb.height());
        p.prec = 8;
        p.sgnd = 0;
    }
    opj_image_t *image = opj_image_create(OPJ_UINT32(components), parms.data(),
                                          components == 1 ? OPJ_CLRSPC_GRAY : OPJ_CLRSPC_SRGB);
    if (!image)
        return false;
    image->x1 = OPJ_UINT32(rgb.width());
    image->y1 = OPJ_UINT32(rgb.height());
    for (int y = 0; y < rgb.height(); ++y)
        for (int x = 0; x < rgb.width(); ++x) {
            const QRgb c = rgb.pixel(x, y);
            const int i = y * rgb.width() + x;
            if (components == 1) {
                image->comps[0].data[i] = qRed(c);
            } else {
                image->comps[0].data[i] = qRed(c);
                image->comps[1].data[i] = qGreen(c);
                image->comps[2].data[i] = qBlue(c);
            }
        }
    opj_cparameters_t parameters;
    opj_set_default_encoder_parameters(&parameters);
    parameters.tcp_numlayers = 1;
    parameters.tcp_rates[0] = 0; // lossless
    parameters.cp_disto_alloc = 1;
    parameters.numresolution = 2;
    opj_codec_t *codec = opj_create_compress(format);
    opj_set_info_handler(codec, quiet, nullptr);
    opj_set_warning_handler(codec, quiet, nullptr);
    opj_set_error_handler(codec, quiet, nullptr);
    bool ok = opj_setup_encoder(codec, &parameters, image);
    opj_stream_t *stream = ok ? opj_stream_create_default_file_stream(QFile::encodeName(fileName).constData(), OPJ_FALSE)
                              : nullptr;
    ok = stream && opj_start_compress(codec, image, stream) && opj_encode(codec, stream)
         && opj_end_compress(codec, stream);
    if (stream)
        opj_stream_destroy(stream);
    opj_destroy_codec(codec);
    opj_image_destroy(image);
    return ok;
}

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
