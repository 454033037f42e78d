/*
 * Lists scanners, reads a scanner's present resolution and mode, and scans one page into a QImage,
 * all through the SANE C API. A request opens its own SaneSession and, where a scanner is needed,
 * a Device after it, so C++ destroys them in reverse and the handle is closed before sane_exit.
 * For a page, settings are applied, the resolution is read back, the scan is started, and the raw
 * bytes are gathered and checked before they become pixels. Errors are thrown, and the table at
 * the end runs the work inside ModuleGuard.
 */
#include "modules/scan/ScanModule.h"

#include "modules/ModuleGuard.h"
#include "platform/image/ImageLimits.h"
#include "platform/image/SaneScanner.h"

#include <QByteArray>
#include <algorithm>
#include <sane/sane.h>

#include <cstring>
#include <sane/saneopts.h>

namespace {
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

// Needs a live SaneSession. SANE_TRUE limits the search to scanners attached to this machine, and
// a failed query gives the same empty list as no scanner. The names are copied out because SANE
// owns the device array.
QStringList listDevices()
{
    const SANE_Device **devices = nullptr;
    QStringList names;
    if (sane_get_devices(&devices, SANE_TRUE) == SANE_STATUS_GOOD && devices)
        for (int i = 0; devices[i]; ++i)
            names << QString::fromLocal8Bit(devices[i]->name);
    return names;
}

// A cancelled scan becomes EAbort, so a caller can tell it from a real fault, which becomes
// EInOutError with SANE's own text after `what`.
[[noreturn]] void fail(const char *what, SANE_Status status)
{
    if (status == SANE_STATUS_CANCELLED)
        throw EAbort(QStringLiteral("The scan was cancelled"));
    throw EInOutError(
        QStringLiteral("%1: %2").arg(QLatin1String(what), QString::fromLocal8Bit(sane_strstatus(status))));
}

// Owns one open scanner handle. If sane_open fails, fail() throws out of the constructor, so the
// destructor does not run for a handle that was not opened.
struct Device
{
    SANE_Handle handle = nullptr;
    explicit Device(const QString &deviceName)
    {
        QString name = deviceName;
        if (name.isEmpty()) {
            const QStringList names = listDevices();
            if (names.isEmpty())
                throw EInOutError(QStringLiteral("No scanner was found"));
            name = names.first();
        }
        const SANE_Status status = sane_open(name.toLocal8Bit().constData(), &handle);
        if (status != SANE_STATUS_GOOD)
            fail("The scanner could not be opened", status);
    }
    ~Device()
    {
        // A scan left half read by an exception in scanPage must be ended before the handle is
        // closed.
        sane_cancel(handle);
        sane_close(handle);
    }
    // The option's number, or -1 when the device has no such active option.
    int option(const char *name) const
    {
        // Counting starts at 1 because SANE keeps option 0 for the number of options; the first
        // missing descriptor marks the end of the list.
        for (SANE_Int i = 1;; ++i) {
            const SANE_Option_Descriptor *d = sane_get_option_descriptor(handle, i);
            if (!d)
                return -1;
            if (d->name && qstrcmp(d->name, name) == 0 && SANE_OPTION_IS_ACTIVE(d->cap))
                return i;
        }
    }
};

void applySettings(const Device &device, const TSaneScanSettings &settings)
{
    if (settings.Resolution > 0) {
        const int i = device.option(SANE_NAME_SCAN_RESOLUTION);
        if (i < 0)
            throw EInOutError(QStringLiteral("The scanner has no resolution setting"));
        const SANE_Option_Descriptor *d = sane_get_option_descriptor(device.handle, i);
        // A fixed-point option takes 16.16 values: 300 dpi goes in as 300 * 65536 = 19660800,
        // while an integer option takes plain 300.
        SANE_Word value = d->type == SANE_TYPE_FIXED ? SANE_FIX(settings.Resolution) : settings.Resolution;
        const SANE_Status status = sane_control_option(device.handle, i, SANE_ACTION_SET_VALUE, &value, nullptr);
        if (status != SANE_STATUS_GOOD)
            fail("The resolution could not be set", status);
    }
    if (!settings.Mode.isEmpty()) {
        const int i = device.option(SANE_NAME_SCAN_MODE);
        if (i < 0)
            throw EInOutError(QStringLiteral("The scanner has no scan mode setting"));
        const SANE_Option_Descriptor *d = sane_get_option_descriptor(device.handle, i);
        QByteArray value = settings.Mode.toLocal8Bit();
        // The backend may read the option's full size, so the text is padded with zeros to d->size
        // and has at least one closing zero: "Gray" gives 10 bytes for a size of 10, and 5 for a
        // size of 3.
        value.resize(std::max<qsizetype>(value.size() + 1, d->size), '\0');
        const SANE_Status status = sane_control_option(device.handle, i, SANE_ACTION_SET_VALUE, value.data(), nullptr);
        if (status != SANE_STATUS_GOOD)
            fail("The scan mode could not be set", status);
    }
}
}

namespace {
// Gives 0 when the option is missing, cannot be read or is not a single word; the size test
// matters since SANE writes d->size bytes into the one-word `value`. A fixed-point reading is
// rounded, so 299.99 becomes 300.
int currentResolution(Device &device)
{
    if (const int i = device.option(SANE_NAME_SCAN_RESOLUTION); i >= 0) {
        const SANE_Option_Descriptor *d = sane_get_option_descriptor(device.handle, i);
        SANE_Word value = 0;
        if (d->size == sizeof(SANE_Word)
            && sane_control_option(device.handle, i, SANE_ACTION_GET_VALUE, &value, nullptr) == SANE_STATUS_GOOD)
            return d->type == SANE_TYPE_FIXED ? int(SANE_UNFIX(value) + 0.5) : value;
    }
    return 0;
}
}

namespace {
TSaneScanSettings currentSettings(const QString &deviceName)
{
    SaneSession session;
    Device device(deviceName);
    TSaneScanSettings settings;
    settings.Resolution = currentResolution(device);
    if (const int i = device.option(SANE_NAME_SCAN_MODE); i >= 0) {
        const SANE_Option_Descriptor *d = sane_get_option_descriptor(device.handle, i);
        // One byte more than the option's size, so a text that fills the option is still closed by
        // a zero.
        QByteArray value(std::max<SANE_Int>(d->size, 1) + 1, '\0');
        if (sane_control_option(device.handle, i, SANE_ACTION_GET_VALUE, value.data(), nullptr) == SANE_STATUS_GOOD)
            settings.Mode = QString::fromLocal8Bit(value.constData());
    }
    return settings;
}

QStringList deviceNames()
{
    SaneSession session;
    return listDevices();
}

QImage scanPage(const QString &deviceName, const TSaneScanSettings &settings)
{
    SaneSession session;
    Device device(deviceName);
    applySettings(device, settings);
    SANE_Handle handle = device.handle;
    // The page carries the resolution it was scanned at.
    const int dpi = currentResolution(device);
    SANE_Status status = sane_start(handle);
    if (status != SANE_STATUS_GOOD)
        fail("The scan could not be started", status);
    SANE_Parameters p;
    // The parameters are final only after sane_start; before it they are an estimate, so the sizes
    // must be taken here.
    status = sane_get_parameters(handle, &p);
    if (status != SANE_STATUS_GOOD)
        fail("The scan parameters could not be read", status);
    if (p.format != SANE_FRAME_GRAY && p.format != SANE_FRAME_RGB)
        throw EInOutError(QStringLiteral("The scanner delivers a frame format that is not supported"));
    if (p.depth != 8 && p.depth != 1)
        throw EInOutError(QStringLiteral("The scanner delivers a colour depth that is not supported"));

    // What the device announces decides the most that is read.
    const qint64 announced = p.lines > 0 ? qint64(p.bytes_per_line) * p.lines : 0;
    // p.lines is not positive when the page length is not known beforehand; the ceiling is then
    // three bytes for each of the kMaxImagePixels.
    const qint64 most = announced > 0 ? announced : kMaxImagePixels * 3;
    if (p.pixels_per_line <= 0 || p.bytes_per_line <= 0 || announced > kMaxImagePixels * 3
        || (p.lines > 0 && !ImageSizeAllowed(p.pixels_per_line, p.lines)))
        throw EInOutError(QStringLiteral("The scanner announces a page larger than the program reads"));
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
        if (data.size() > most)
            throw EInOutError(QStringLiteral("The scanner delivers more data than it announced"));
    }
    const int bpl = p.bytes_per_line;
    // Without an announced length the rows are counted from the bytes: 1000 bytes at 300 per line
    // give 3 lines, and the last 100 bytes are left out.
    const int lines = p.lines > 0 ? p.lines : (bpl > 0 ? int(data.size() / bpl) : 0);
    if (bpl <= 0 || lines <= 0 || data.size() < qsizetype(bpl) * lines)
        throw EInOutError(QStringLiteral("The scan delivered too little data"));

    const int w = p.pixels_per_line;
    // The size is tested again because `lines` may only now be known. The second test makes sure
    // that a row holds its pixels, or the loops below would read past it: 2550 pixels need 319
    // bytes at 1 bit and 7650 in 8-bit RGB.
    if (!ImageSizeAllowed(w, lines) || qint64(bpl) * 8 < qint64(w) * p.depth * (p.format == SANE_FRAME_RGB ? 3 : 1))
        throw EInOutError(QStringLiteral("The scan delivered a page that cannot be read"));
    // Line art stays 1-bit and grey stays grey, so that a document keeps
    // the depth it was scanned with.
    const QImage::Format format = p.depth == 1                  ? QImage::Format_Mono
                                  : p.format == SANE_FRAME_GRAY ? QImage::Format_Grayscale8
                                                                : QImage::Format_RGB32;
    QImage image(w, lines, format);
    if (image.isNull())
        throw EInOutError(QStringLiteral("Out of memory for the scanned page"));
    if (p.depth == 1)
        image.setColorTable({qRgb(255, 255, 255), qRgb(0, 0, 0)}); // SANE: 1 is black
    for (int y = 0; y < lines; ++y) {
        const uchar *src = reinterpret_cast<const uchar *>(data.constData()) + qsizetype(y) * bpl;
        uchar *line = image.scanLine(y);
        if (p.depth == 1) {
            memcpy(line, src, size_t((w + 7) / 8));
        } else if (p.format == SANE_FRAME_GRAY) {
            memcpy(line, src, size_t(w));
        } else {
            QRgb *dst = reinterpret_cast<QRgb *>(line);
            for (int x = 0; x < w; ++x)
                dst[x] = qRgb(src[3 * x], src[3 * x + 1], src[3 * x + 2]);
        }
    }
    // Qt keeps dots per metre: 300 dpi becomes 300 / 0.0254 = 11811. An unknown resolution (0)
    // leaves the image's default.
    if (dpi > 0 && dpi < 100000) {
        image.setDotsPerMeterX(qRound(dpi / 0.0254));
        image.setDotsPerMeterY(qRound(dpi / 0.0254));
    }
    return image;
}

// Filled by position, so the order must match the fields of TScanModule. Results are assigned only
// after the work has returned; when it throws, the caller's variables keep what they held.
const TScanModule kTable{
    [](QStringList *names, QString *message) { return ModuleGuard(message, [&] { *names = deviceNames(); }); },
    [](const QString &device, int *resolution, QString *mode, QString *message) {
        return ModuleGuard(message, [&] {
            const TSaneScanSettings s = currentSettings(device);
            *resolution = s.Resolution;
            *mode = s.Mode;
        });
    },
    [](const QString &device, int resolution, const QString &mode, QImage *page, QString *message) {
        return ModuleGuard(message, [&] {
            TSaneScanSettings s;
            s.Resolution = resolution;
            s.Mode = mode;
            *page = scanPage(device, s);
        });
    },
};

} // namespace

TESSARO_MODULE_ENTRY tessaro_scan_v1()
{
    return &kTable;
}
