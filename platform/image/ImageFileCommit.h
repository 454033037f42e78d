#pragma once
// libtiff and giflib write to a path or a descriptor; the picture is built in
// a temporary file beside the target and then moved over it.
#include "platform/vcl/SysUtils.h"

#include <QByteArray>
#include <QFile>
#include <QSaveFile>
#include <QString>

inline void CommitImageFile(const QByteArray &data, const QString &fileName)
{
    QSaveFile out(fileName);
    if (!out.open(QIODevice::WriteOnly) || out.write(data) != data.size() || !out.commit())
        throw EInOutError(QStringLiteral("Cannot write file %1").arg(fileName));
}

inline QByteArray ReadWholeFile(QFile &f)
{
    f.seek(0);
    return f.readAll();
}
