#pragma once
// Picture files the platform's image classes do not write: a TIFF holding
// several pages and GIF. Both replace the file atomically and throw
// EInOutError when it cannot be written.
#include <QImage>
#include <QList>
#include <QString>

// One TIFF directory per image, in order, each with its image's resolution:
// two-colour images 1-bit (CCITT group 4), grey images 8-bit grey, images with
// transparency RGBA, the rest 24-bit colour (LZW).
void WriteMultiPageTiff(const QList<QImage> &pages, const QString &fileName);
// Adds pages behind those of an existing TIFF file, whose own pages stay as
// they are, byte for byte.
void AppendTiffPages(const QList<QImage> &pages, const QString &fileName);
// A page of a TIFF file being written, and where it came from.
struct TTiffPage
{
    QImage image;         // the page as it is to be seen
    int sourcePage = -1;  // the directory of the source file it was read from; -1 for a new page
    bool changed = false; // the picture is no longer what the source page holds
};
// Writes a TIFF file of pages read from `sourceFile` (a TIFF file; empty when
// there is none). A page that is not changed is its source directory copied as
// it is stored: tags, compression and data untouched. A changed page keeps its
// source page's bit depth, palette, colour space, compression and resolution
// where its pixels allow it (a palette page whose colours all stay in the
// palette, a 16-bit page, a CMYK page); a new page is written as
// WriteMultiPageTiff writes it.
void WriteTiffFromSource(const QString &sourceFile, const QList<TTiffPage> &pages, const QString &fileName);
// The number of pages (directories) of a TIFF file; -1 when it is no TIFF.
int TiffPageCount(const QString &fileName);
// One page (from 0) of a TIFF file, turned as its orientation says and with
// its resolution; 1-bit pages read as 1-bit, grey as grey, 16-bit grey and
// colour pages with their 16 bits, pages with an
// alpha channel keep it. A null image when it is missing, damaged or larger
// than the program reads.
QImage ReadTiffPage(const QString &fileName, int page);

// A GIF picture; colour images are reduced to a 256-colour palette.
void WriteGif(const QImage &image, const QString &fileName);
// Every image as one frame of a GIF, each frame shown for its "GifDelay" text
// (milliseconds). Frames read from a GIF carry its looping block as the text
// "GifLoop" (the repeat count, 0 for ever, -1 for no block) and the file keeps
// it as it was; other frames, when there are several, make an animation that
// repeats for ever.
void WriteGifFrames(const QList<QImage> &frames, const QString &fileName);
// Reads a GIF picture (its first frame); a null image when the file is no GIF.
QImage ReadGif(const QString &fileName);
// The frames of a GIF as they are shown (at most maxFrames when above 0), each
// with its "GifDelay" and "GifLoop" texts; empty when the file is no GIF.
QList<QImage> ReadGifFrames(const QString &fileName, int maxFrames = 0);
