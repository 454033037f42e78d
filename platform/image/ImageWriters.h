#pragma once
// Picture files the platform's image classes do not write: a TIFF holding
// several pages and GIF. Both replace the file atomically and throw
// EInOutError when it cannot be written.
#include <QImage>
#include <QList>
#include <QString>

// One TIFF directory per image, in order (LZW compressed, 24-bit colour or
// 1-bit for monochrome images).
void WriteMultiPageTiff(const QList<QImage> &pages, const QString &fileName);
// The number of pages (directories) of a TIFF file; -1 when it is no TIFF.
int TiffPageCount(const QString &fileName);
// One page (from 0) of a TIFF file; a null image when it is missing.
QImage ReadTiffPage(const QString &fileName, int page);

// A GIF picture; colour images are reduced to a 256-colour palette.
void WriteGif(const QImage &image, const QString &fileName);
// Reads a GIF picture; a null image when the file is no GIF.
QImage ReadGif(const QString &fileName);
