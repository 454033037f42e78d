/*
 * Clears both outputs before it throws, so a caller that catches the error finds no stale object.
 */
#include "common2/core/utlComObj.h"

void GetActiveOrCreateOleObject(const QString &progId, bool &created, QObject *&dispatch)
{
    created = false;
    dispatch = nullptr;
    throw EOleSysError(QStringLiteral("The automation server \"%1\" is not available on this system").arg(progId),
                       CO_E_CLASSSTRING);
}
