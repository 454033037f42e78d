#pragma once
// Access to automation servers. This system has no automation servers: the
// routine keeps its place for the callers and fails with a clear error.
#include "platform/vcl/SysUtils.h"

#include <QString>

class QObject;

// An error of the automation layer, with its result code.
TESSARO_EXCEPTION_CLASS(EOleSysError, EOleException)

// The "invalid class string" result of the platform.
constexpr qint32 CO_E_CLASSSTRING = qint32(0x800401F3u);

// The running instance of the server or a new one (created True). Always
// raises EOleSysError here: no automation server can be reached.
void GetActiveOrCreateOleObject(const QString &progId, bool &created, QObject *&dispatch);
