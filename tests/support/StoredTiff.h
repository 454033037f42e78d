#pragma once
// TIFF files as another program would have stored them, made with libtiff
// itself (16-bit, palette, CMYK, fax pages ...), and what libtiff's own
// tiffinfo and raw strips say of a file: for tests of what a saved file keeps.
#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <tiffio.h>

#include <algorithm>
#include <vector>

// A page as another program would have stored it, made with libtiff itself.
struct StoredPage
{
    uint16_t bits = 8, samples = 3, photometric = PHOTOMETRIC_RGB, compression = COMPRESSION_LZW;
    float xres = 300, yres = 300;
    uint16_t unit = RESUNIT_INCH;
    uint32_t width = 40, height = 24;
};

// The sample's value of pixel (x, y), channel c: a pattern with no symmetry,
// so a turn or a swapped channel shows.
inline uint32_t sampleValue(const StoredPage &p, uint32_t x, uint32_t y, int c)
{
    const uint32_t max = (1u << p.bits) - 1;
    const uint32_t v = (x * 7 + y * 13 + uint32_t(c) * 29 + (x > 30 && y < 5 ? 1000 : 0)) * 2654435761u >> 7;
    return p.bits == 1 ? ((x / 3 + y / 2) % 2) : v % (max + 1);
}

inline void writeStored(TIFF *tif, const StoredPage &p)
{
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, p.width);
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, p.height);
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, p.bits);
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, p.samples);
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, p.photometric);
    TIFFSetField(tif, TIFFTAG_COMPRESSION, p.compression);
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, p.height);
    TIFFSetField(tif, TIFFTAG_XRESOLUTION, p.xres);
    TIFFSetField(tif, TIFFTAG_YRESOLUTION, p.yres);
    TIFFSetField(tif, TIFFTAG_RESOLUTIONUNIT, p.unit);
    if (p.photometric == PHOTOMETRIC_SEPARATED)
        TIFFSetField(tif, TIFFTAG_INKSET, INKSET_CMYK);
    std::vector<uint16_t> r, g, b;
    if (p.photometric == PHOTOMETRIC_PALETTE) {
        for (uint32_t i = 0; i < (1u << p.bits); ++i) {
            r.push_back(uint16_t(i * 4099 % 65536));
            g.push_back(uint16_t(65535 - i * 2311 % 65536));
            b.push_back(uint16_t(i * 37 * 257 % 65536));
        }
        TIFFSetField(tif, TIFFTAG_COLORMAP, r.data(), g.data(), b.data());
    }
    const tmsize_t rowBytes = TIFFScanlineSize(tif);
    std::vector<uint8_t> row(static_cast<size_t>(rowBytes));
    for (uint32_t y = 0; y < p.height; ++y) {
        std::fill(row.begin(), row.end(), 0);
        for (uint32_t x = 0; x < p.width; ++x)
            for (int c = 0; c < p.samples; ++c) {
                const uint32_t v = sampleValue(p, x, y, c);
                const size_t bit = (size_t(x) * p.samples + size_t(c)) * p.bits;
                if (p.bits == 16)
                    reinterpret_cast<uint16_t *>(row.data())[bit / 16] = uint16_t(v);
                else
                    row[bit / 8] |= uint8_t(v << (8 - p.bits - int(bit % 8)));
            }
        TIFFWriteScanline(tif, row.data(), y, 0);
    }
    TIFFWriteDirectory(tif);
}

inline void writeStoredFile(const QString &name, const std::vector<StoredPage> &pages)
{
    TIFF *tif = TIFFOpen(QFile::encodeName(name).constData(), "w");
    if (!tif)
        return;
    for (const StoredPage &p : pages)
        writeStored(tif, p);
    TIFFClose(tif);
}

// What libtiff's own tiffinfo says of each directory of a file.
inline QStringList tiffInfo(const QString &name)
{
    QProcess info;
    info.start(QStringLiteral("tiffinfo"), {name});
    if (!info.waitForFinished(30000))
        return {};
    const QString text = QString::fromUtf8(info.readAllStandardOutput());
    QStringList dirs = text.split(QStringLiteral("TIFF Directory at offset"));
    dirs.removeFirst(); // what stands before the first directory
    for (QString &d : dirs)
        d = d.simplified();
    return dirs;
}

// The stored (still compressed) bytes of a page.
inline QByteArray storedBytes(const QString &name, int page)
{
    TIFF *tif = TIFFOpen(QFile::encodeName(name).constData(), "r");
    if (!tif)
        return {};
    QByteArray all;
    if (TIFFSetDirectory(tif, tdir_t(page)))
        for (uint32_t s = 0; s < TIFFNumberOfStrips(tif); ++s) {
            QByteArray chunk(int(TIFFRawStripSize(tif, s)), 0);
            TIFFReadRawStrip(tif, s, chunk.data(), chunk.size());
            all += chunk;
        }
    TIFFClose(tif);
    return all;
}
