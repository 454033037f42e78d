#pragma once
// What the fuzz targets share: the application object the readers need (on
// the offscreen platform) and the input written to a file, for the readers
// that take a file name. One file per process, rewritten for every input.
#include "platform/vcl/OptionalModules.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QString>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <memory>

namespace fuzz {
inline void StartApplication()
{
    if (QCoreApplication::instance())
        return; // the replaying test program has its own
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "tessaro-fuzz";
    static char *argv[] = {name, nullptr};
    static QGuiApplication app(argc, argv);
    // The modules of the readers not linked into the target lie beside the program.
    SetOptionalModuleFolder(QStringLiteral(TESSARO_MODULE_DIR));
}

inline QByteArray Bytes(const uint8_t *data, size_t size)
{
    return QByteArray(reinterpret_cast<const char *>(data), qsizetype(size));
}

// The input as a file of the given suffix (readers judge some kinds by it).
inline QString AsFile(const uint8_t *data, size_t size, const QString &suffix)
{
    static QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/tessaro-fuzz-XXXXXX"));
    const QString name = dir.filePath(QStringLiteral("input.") + suffix);
    QFile out(name);
    if (out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        out.write(reinterpret_cast<const char *>(data), qint64(size));
    return name;
}
} // namespace fuzz
