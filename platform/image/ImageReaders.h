#pragma once
// Reading pictures of several images: GIF image counts and the looping
// (animated) mark, and every page of a multi-page TIFF or GIF.
#include <QImage>
#include <QList>
#include <QString>

// The number of images of a GIF file; -1 when it is no GIF.
int GifImageCount(const QString &fileName);
// True when the GIF's first extension is the looping application block.
bool GifIsAnimated(const QString &fileName);
// Every page of a TIFF or GIF file, in order; empty when unreadable.
QList<QImage> ReadImagePages(const QString &fileName);
// Horizontal resolution in dots per inch; 0 when the picture gives none.
int ImageDpiX(const QImage &image);
