#pragma once
// Reading pictures: what a file holds by its content, one picture of any
// kind the program reads, GIF image counts and the looping (animated) mark,
// and every page of a multi-page TIFF or GIF.
#include <QImage>
#include <QList>
#include <QString>

enum TImageFileKind { ifkNone, ifkTiff, ifkGif, ifkJpeg2000, ifkOther };
// The kind of picture by the file's first bytes: TIFF, GIF, JPEG 2000, any
// other picture Qt can read, or none (missing, unreadable, no picture).
TImageFileKind IdentifyImageFile(const QString &fileName);
// The (first) picture of the file, whatever its extension says: TIFF, GIF
// and JPEG 2000 through their libraries, the rest through Qt. A null image
// when the file holds no readable picture.
QImage ReadImageFile(const QString &fileName);

// The number of images of a GIF file; -1 when it is no GIF.
int GifImageCount(const QString &fileName);
// True when the GIF's first extension is the looping application block.
bool GifIsAnimated(const QString &fileName);
// Every page of a TIFF or GIF file, in order; empty when unreadable.
QList<QImage> ReadImagePages(const QString &fileName);
// Horizontal resolution in dots per inch; 0 when the picture gives none.
int ImageDpiX(const QImage &image);

// The quality (1..100) a JPEG file was written with, estimated from its
// luminance quantisation table against the standard one; -1 when it is no
// JPEG or has no such table.
int JpegQuality(const QString &fileName);
// The resolution of a JPEG from its EXIF block (cameras write it only
// there); False when the file has none.
bool JpegExifResolution(const QByteArray &data, double &dpiX, double &dpiY);
