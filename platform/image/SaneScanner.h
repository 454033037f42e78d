#pragma once
// Scanning through SANE: one page from a device as an image. Failures throw
// EInOutError with SANE's own reason; a cancelled scan throws EAbort.
#include <QImage>
#include <QString>
#include <QStringList>

// The names of the devices SANE finds; empty when there is none.
QStringList SaneDeviceNames();
// Scans one page from the device (the first device when the name is empty).
QImage SaneScanPage(const QString &deviceName = QString());
