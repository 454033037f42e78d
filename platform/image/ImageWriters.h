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
// The number of pages (directories) of a TIFF file; -1 when it is no TIFF.
int TiffPageCount(const QString &fileName);
// One page (from 0) of a TIFF file, turned as its orientation says and with
// its resolution; 1-bit pages read as 1-bit, grey as grey, pages with an
// alpha channel keep it. A null image when it is missing, damaged or larger
// than the program reads.
QImage ReadTiffPage(const QString &fileName, int page);

// A GIF picture; colour images are reduced to a 256-colour palette.
void WriteGif(const QImage &image, const QString &fileName);
// Every image as one frame of a GIF; several frames make an animation that
// repeats, each frame shown for its "GifDelay" text (milliseconds).
void WriteGifFrames(const QList<QImage> &frames, const QString &fileName);
// Reads a GIF picture (its first frame); a null image when the file is no GIF.
QImage ReadGif(const QString &fileName);
// The frames of a GIF as they are shown (at most maxFrames when above 0), each
// with its "GifDelay" text; empty when the file is no GIF.
QList<QImage> ReadGifFrames(const QString &fileName, int maxFrames = 0);
