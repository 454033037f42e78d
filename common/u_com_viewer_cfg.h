#pragma once
// Settings of the document viewer: the scan folder (kept in the database, so
// that every workstation scans into the same archive), the start scale, the
// monitor size and the default file type of scans (kept per user).
#include "common/Tf_com_viewer_frame.h"

#include <QString>

QString GetDocScanDir();
// False when the database setting could not be written.
bool SetDocScanDir(const QString &folder);

TScaleKind GetViewerStartScale();
bool SetViewerStartScale(TScaleKind kind);

// The monitor's diagonal in inches: the stored value (13 or less reads as
// 14), else derived from the screen width. Cached for the run.
int GetViewerMonitorSize();
bool SetViewerMonitorSize(int inches);
// Forgets the cached monitor size (the next read goes to the settings).
void ResetViewerMonitorSizeCache();

QString GetAcquireDefaultExt();
bool SetAcquireDefaultExt(const QString &extension);
