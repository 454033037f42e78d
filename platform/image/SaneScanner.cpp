#include "platform/image/SaneScanner.h"

#include "platform/vcl/SysUtils.h"

#include <QByteArray>
#include <sane/sane.h>

namespace
{
// SANE stays initialised for one scan or device listing.
struct SaneSession
{
    bool ok = false;
    SaneSession()
    {
        SANE_Int version = 0;
        ok = sane_init(&version, nullptr) == SANE_STATUS_GOOD;
        if (!ok)
            throw EInOutError(QStringLiteral("The scanner service could not be started"));
    }
    ~SaneSession()
    {
        if (ok)
            sane_exit();
    }
};

QStringList listDevices()
{
    const SANE_Device **devices = nullptr;
    QStringList names;
    if (sane_get_devices(&devices, SANE_TRUE) == SANE_STATUS_GOOD && devices)
        for (int i = 0; devices[i]; ++i)
            names << QString::fromLocal8Bit(devices[i]->name);
    return names;
}

[[noreturn]] void fail(const char *what, SANE_Status status)
{
    if (status == SANE_STATUS_CANCELLED)
        throw EAbort(QStringLiteral("The scan was cancelled"));
    throw EInOutError(QStringLiteral("%1: %2").arg(QLatin1String(what), QString::fromLocal8Bit(sane_strstatus(status))));
}
}

QStringList SaneDeviceNames()
{
    SaneSession session;
    return listDevices();
}

QImage SaneScanPage(const QString &deviceName)
{
    SaneSession session;
    QString name = deviceName;
    if (name.isEmpty()) {
        const QStringList names = listDevices();
        if (names.isEmpty())
            throw EInOutError(QStringLiteral("No scanner was found"));
        name = names.first();
    }
    SANE_Handle handle = nullptr;
    SANE_Status status = sane_open(name.toLocal8Bit().constData(), &handle);
    if (status != SANE_STATUS_GOOD)
        fail("The scanner could not be opened", status);
    struct Closer
    {
        SANE_Handle h;
        ~Closer() { sane_cancel(h); sane_close(h); }
    } closer{handle};

    status = sane_start(handle);
    if (status != SANE_STATUS_GOOD)
        fail("The scan could not be started", status);
    SANE_Parameters p;
    status = sane_get_parameters(handle, &p);
    if (status != SANE_STATUS_GOOD)
        fail("The scan parameters could not be read", status);
    if (p.format != SANE_FRAME_GRAY && p.format != SANE_FRAME_RGB)
        throw EInOutError(QStringLiteral("The scanner delivers a frame format that is not supported"));
    if (p.depth != 8 && p.depth != 1)
        throw EInOutError(QStringLiteral("The scanner delivers a colour depth that is not supported"));

    QByteArray data;
    QByteArray buffer(64 * 1024, '\0');
    for (;;) {
        SANE_Int got = 0;
        status = sane_read(handle, reinterpret_cast<SANE_Byte *>(buffer.data()), SANE_Int(buffer.size()), &got);
        if (status == SANE_STATUS_EOF)
            break;
        if (status != SANE_STATUS_GOOD)
            fail("The scan failed", status);
        data.append(buffer.constData(), got);
    }
    const int bpl = p.bytes_per_line;
    const int lines = p.lines > 0 ? p.lines : (bpl > 0 ? int(data.size() / bpl) : 0);
    if (bpl <= 0 || lines <= 0 || data.size() < qsizetype(bpl) * lines)
        throw EInOutError(QStringLiteral("The scan delivered too little data"));

    const int w = p.pixels_per_line;
    QImage image(w, lines, QImage::Format_RGB32);
    for (int y = 0; y < lines; ++y) {
        const uchar *src = reinterpret_cast<const uchar *>(data.constData()) + qsizetype(y) * bpl;
        QRgb *dst = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < w; ++x) {
            if (p.depth == 1) {
                const bool black = (src[x / 8] >> (7 - x % 8)) & 1;
                dst[x] = black ? qRgb(0, 0, 0) : qRgb(255, 255, 255);
            } else if (p.format == SANE_FRAME_GRAY) {
                dst[x] = qRgb(src[x], src[x], src[x]);
            } else {
                dst[x] = qRgb(src[3 * x], src[3 * x + 1], src[3 * x + 2]);
            }
        }
    }
    return image;
}
