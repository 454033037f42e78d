/*
 * Reads and writes the settings of the document viewer. The scan folder goes through the
 * configuration values, the start scale, monitor size and acquire extension through the program
 * state. Each reader supplies a default when nothing usable is stored, so callers need not handle
 * a missing setting. Only the monitor size is cached, in g_monitorSize.
 */
#include "common/u_com_viewer_cfg.h"

#include "common2/core/utlPrgState.h"
#include "common2/db/utlConfigTable.h"
#include "platform/widgets/Forms.h"
#include "platform/win/SpecialFolders.h"

#include <QGuiApplication>
#include <QScreen>

namespace {
const QString kScanDirKey = QStringLiteral("KV_DOKUSCANDIR");
const QString kScaleKey = QStringLiteral("~\\Viewer\\Scale");
const QString kScaleIdent = QStringLiteral("start");
const QString kMonitorKey = QStringLiteral("Viewer\\Monitor");
const QString kMonitorIdent = QStringLiteral("Size");
const QString kMachineMonitorKey = QStringLiteral("HKEY_LOCAL_MACHINE\\Software\\KVC\\Common\\Viewer");
const QString kMachineMonitorIdent = QStringLiteral("Monitor Size");
const QString kAcquireKey = QStringLiteral("Viewer\\Acquire");
const QString kAcquireIdent = QStringLiteral("default ext");

int g_monitorSize = 0; // below 1: not read yet

int MonitorSizeFromScreen()
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    // Without a screen the width counts as 1024, which gives 15; a width of 1920 gives 21.
    const int w = screen ? screen->geometry().width() : 1024;
    return w <= 800 ? 14 : w <= 1024 ? 15 : w <= 1280 ? 17 : 21;
}

// The leading digits of a stored size ("17'" gives 17); none read as 14.
int ParseMonitorSize(const QString &text)
{
    const QString t = text.trimmed();
    // Stopping after four digits keeps the number well within int. "17.3" gives 17, while "9" and
    // "abc" both end at the floor of 14.
    int n = 0;
    while (n < t.size() && t.at(n).isDigit() && n < 4)
        ++n;
    const int value = n > 0 ? t.left(n).toInt() : 0;
    return value <= 13 ? 14 : value;
}
} // namespace

QString GetDocScanDir()
{
    QString folder;
    // An empty stored folder counts as unset, so storing an empty text brings back the default.
    // The default is only put together here; the folder is not created.
    if (ReadConfigValue(kScanDirKey, folder) && !folder.isEmpty())
        return folder;
    return SpecialFolderPath(CSIDL_COMMON_APPDATA) + QStringLiteral("/Kavlin Rovodirivi/") + Application::Title()
           + QStringLiteral("/Dokumente");
}

bool SetDocScanDir(const QString &folder)
{
    return WriteConfigValue(kScanDirKey, folder);
}

// The texts compared here are the stored format and must stay the same as those in
// SetViewerStartScale. A text that matches none, "ToFrame" included, gives sk2frame, while a
// missing or empty one gives sk100.
TScaleKind GetViewerStartScale()
{
    QString value;
    if (!ReadPrgStateStr(kScaleKey, kScaleIdent, value) || value.isEmpty() || value == QLatin1String("1:1"))
        return sk100;
    if (value == QLatin1String("Vertically"))
        return skVertically;
    if (value == QLatin1String("Horicontally"))
        return skHorizontally;
    return sk2frame;
}

bool SetViewerStartScale(TScaleKind kind)
{
    QString value;
    switch (kind) {
    case sk100: value = QStringLiteral("1:1"); break;
    case skHorizontally: value = QStringLiteral("Horicontally"); break;
    case skVertically: value = QStringLiteral("Vertically"); break;
    default: value = QStringLiteral("ToFrame"); break;
    }
    return WritePrgStateStr(kScaleKey, kScaleIdent, value);
}

int GetViewerMonitorSize()
{
    // Once known, the size is not read again, so a change made directly in the store shows only
    // after ResetViewerMonitorSizeCache.
    if (g_monitorSize >= 1)
        return g_monitorSize;
    QString value;
    // The user's own value wins over the machine-wide one, and blank text counts as missing in
    // both. The screen is used only when neither gives a text.
    if ((ReadPrgStateStr(kMonitorKey, kMonitorIdent, value) && !value.trimmed().isEmpty())
        || (ReadPrgStateStr(kMachineMonitorKey, kMachineMonitorIdent, value) && !value.trimmed().isEmpty()))
        g_monitorSize = ParseMonitorSize(value);
    else
        g_monitorSize = MonitorSizeFromScreen();
    return g_monitorSize;
}

bool SetViewerMonitorSize(int inches)
{
    // Stored with a trailing inch mark, as 17', which ParseMonitorSize drops again.
    const QString value = QString::number(inches) + QLatin1Char('\'');
    const bool user = WritePrgStateStr(kMonitorKey, kMonitorIdent, value);
    // The machine-wide copy is a convenience for other users; it may be
    // refused without the user's own setting being lost.
    WritePrgStateStr(kMachineMonitorKey, kMachineMonitorIdent, value);
    // The cache takes the new size even when a write failed, so it holds for the rest of this run;
    // the result reports only the user's own setting.
    g_monitorSize = inches;
    return user;
}

void ResetViewerMonitorSizeCache()
{
    // Zero counts as not read, so the next GetViewerMonitorSize goes back to the store.
    g_monitorSize = 0;
}

// The default has no leading dot; a stored extension is returned just as it was written.
QString GetAcquireDefaultExt()
{
    QString value;
    if (!ReadPrgStateStr(kAcquireKey, kAcquireIdent, value) || value.isEmpty())
        return QStringLiteral("tiff");
    return value;
}

bool SetAcquireDefaultExt(const QString &extension)
{
    return WritePrgStateStr(kAcquireKey, kAcquireIdent, extension);
}
