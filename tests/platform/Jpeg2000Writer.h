/*
 * Encodes a QImage as an 8-bit lossless JPEG 2000 file, so that tests have pictures to decode. The
 * pixels are copied into one OpenJPEG plane per component, then the codec and the file stream are
 * set up, run and released in that order. A false result means that some step failed; a partly
 * written file may then remain.
 */
#pragma once
// JPEG 2000 pictures written in the tests with OpenJPEG itself.
#include <QFile>
#include <QImage>
#include <openjpeg.h>
#include <vector>

namespace {
inline void quietOpj(const char *, void *) {}

// A lossless JPEG 2000 picture of the image's grey values (1 component) or
// colours (3 components), as a JP2 file or a bare code stream.
inline bool writeJpeg2000(const QImage &source, const QString &fileName, int components, OPJ_CODEC_FORMAT format)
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
    opj_image_t *image =
        opj_image_create(OPJ_UINT32(components), parms.data(), components == 1 ? OPJ_CLRSPC_GRAY : OPJ_CLRSPC_SRGB);
    if (!image)
        return false;
    // The extent on the reference grid is not filled in by opj_image_create; with an origin of 0
    // it equals the width and height.
    image->x1 = OPJ_UINT32(rgb.width());
    image->y1 = OPJ_UINT32(rgb.height());
    for (int y = 0; y < rgb.height(); ++y)
        for (int x = 0; x < rgb.width(); ++x) {
            const QRgb c = rgb.pixel(x, y);
            const int i = y * rgb.width() + x;
            // Any count other than 1 writes planes 0 to 2, so components must be 1 or 3.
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
    // Two resolutions are one wavelet split, which very small pictures still allow.
    parameters.numresolution = 2;
    opj_codec_t *codec = opj_create_compress(format);
    opj_set_info_handler(codec, quietOpj, nullptr);
    opj_set_warning_handler(codec, quietOpj, nullptr);
    opj_set_error_handler(codec, quietOpj, nullptr);
    bool ok = opj_setup_encoder(codec, &parameters, image);
    opj_stream_t *stream =
        ok ? opj_stream_create_default_file_stream(QFile::encodeName(fileName).constData(), OPJ_FALSE) : nullptr;
    // The chain stops at the first failure; after a failed setup the stream is null and nothing is
    // encoded.
    ok = stream && opj_start_compress(codec, image, stream) && opj_encode(codec, stream)
         && opj_end_compress(codec, stream);
    if (stream)
        opj_stream_destroy(stream);
    opj_destroy_codec(codec);
    opj_image_destroy(image);
    return ok;
}

}
