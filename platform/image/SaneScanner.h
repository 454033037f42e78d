#pragma once
// Scanning through SANE: one page from a device as an image. Failures throw
// EInOutError with SANE's own reason; a cancelled scan throws EAbort.
#include <QImage>
#include <QString>
#include <QStringList>

// The names of the devices SANE finds; empty when there is none.
QStringList SaneDeviceNames();
// What a scan is made with; an empty or zero value leaves the device's own.
struct TSaneScanSettings
{
    int Resolution = 0; // dots per inch
    QString Mode;       // the device's scan mode name ("Color", "Gray", "Lineart")
};

// Scans one page from the device (the first device when the name is empty).
QImage SaneScanPage(const QString &deviceName = QString(), const TSaneScanSettings &settings = {});
// The device's current settings (the first device when the name is empty).
TSaneScanSettings SaneCurrentSettings(const QString &deviceName = QString());
