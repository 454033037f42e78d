/*
 * Gives access to scanners through a module that holds the SANE code. Each function fills local
 * results from one module call, passes the status and message to RaiseModuleStatus, and returns
 * the results when that does not throw.
 */
#include "platform/image/SaneScanner.h"

#include "modules/scan/ScanModule.h"
#include "platform/vcl/OptionalModules.h"

namespace {
// SANE and the drivers it loads stay out of the program until a scan is asked for.
const TScanModule &scanModule()
{
    return OptionalModule<TScanModule>(TESSARO_SCAN_MODULE, TESSARO_SCAN_ENTRY);
}
}

TSaneScanSettings SaneCurrentSettings(const QString &deviceName)
{
    TSaneScanSettings settings;
    QString message;
    RaiseModuleStatus(scanModule().CurrentSettings(deviceName, &settings.Resolution, &settings.Mode, &message),
                      message);
    return settings;
}

QStringList SaneDeviceNames()
{
    QStringList names;
    QString message;
    RaiseModuleStatus(scanModule().DeviceNames(&names, &message), message);
    return names;
}

QImage SaneScanPage(const QString &deviceName, const TSaneScanSettings &settings)
{
    QImage page;
    QString message;
    // Settings left at zero or empty are passed on unchanged for the module to handle.
    RaiseModuleStatus(scanModule().ScanPage(deviceName, settings.Resolution, settings.Mode, &page, &message), message);
    return page;
}
