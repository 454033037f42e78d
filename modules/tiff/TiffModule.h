#pragma once
// The module that reads and writes TIFF files through libtiff
// (libtessaro_tiff.so); the functions of platform/image/ImageWriters.h.
#include "platform/image/ImageWriters.h"

#include <QImage>
#include <QList>
#include <QString>

struct TTiffModule
{
    // Each answers a TModuleStatus.
    int (*WriteMultiPage)(const QList<QImage> &pages, const QString &fileName, QString *message);
    int (*AppendPages)(const QList<QImage> &pages, const QString &fileName, QString *message);
    int (*WriteFromSource)(const QString &sourceFile, const QList<TTiffPage> &pages, const QString &fileName,
                           QString *message);
    // -1 in *count when the file is no TIFF.
    int (*PageCount)(const QString &fileName, int *count, QString *message);
    // A null image when the page cannot be read.
    int (*ReadPage)(const QString &fileName, int page, QImage *image, QString *message);
};

#define TESSARO_TIFF_MODULE "tessaro_tiff"
#define TESSARO_TIFF_ENTRY "tessaro_tiff_v1"
