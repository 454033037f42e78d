#pragma once
// The module that scans through SANE (libtessaro_scan.so).
#include <QImage>
#include <QString>
#include <QStringList>

struct TScanModule
{
    // Each answers a TModuleStatus; an empty device name takes the first device.
    int (*DeviceNames)(QStringList *names, QString *message);
    int (*CurrentSettings)(const QString &device, int *resolution, QString *mode, QString *message);
    // A zero resolution or an empty mode leaves the device's own.
    int (*ScanPage)(const QString &device, int resolution, const QString &mode, QImage *page, QString *message);
};

#define TESSARO_SCAN_MODULE "tessaro_scan"
#define TESSARO_SCAN_ENTRY "tessaro_scan_v1"
