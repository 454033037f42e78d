#pragma once
// JPEG 2000 pictures (the JP2 file format and bare J2K code streams), read
// through OpenJPEG.
#include <QByteArray>
#include <QImage>
#include <QString>

// True when the bytes begin as a JP2 file or a J2K code stream.
bool IsJpeg2000Data(const QByteArray &head);
// Reads the picture; a null image when the file is no JPEG 2000 picture or
// cannot be decoded. Grey, grey with alpha, RGB and RGBA pictures of up to
// 16 bits per sample are read; samples are scaled to 8 bits.
QImage ReadJpeg2000(const QString &fileName);
