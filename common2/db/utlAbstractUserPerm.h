#pragma once
// The one place that answers which rights the current user has on a window's
// datasets. A permission manager answers when one is registered; otherwise
// the fallback rights procedure (GetDefaultAuthorities once this unit has
// started), and without that the four basic rights.
//
// Forms, datasets and other components are handed over as QObject pointers.
#include "common2/core/utlAbstractUserPermTypes.h"

#include <QList>
#include <QString>
#include <functional>
#include <memory>

class QObject;

// The object that knows the rights of the logged-in user.
class TkvcPermissionManager
{
public:
    virtual ~TkvcPermissionManager() = default;
    virtual bool AllowsAll() = 0;
    virtual void GetComponentPermission(QObject *component, TAuthorities requested, QObject *form,
                                        TDataSetPermission &permission) = 0;
    virtual void GetDataSetsPermission(QObject *form, const QList<QObject *> &dataSets,
                                       TDataSetPermissions &permissions, TAuthorities requested, int count) = 0;
};

// Hands out the manager for the application; False when it has none.
using TPermissionManagerProvider = std::function<bool(QObject *application, TkvcPermissionManager *&manager)>;
// Makes the one manager instance (created on first use, freed when the unit ends).
using TPermissionManagerClass = std::function<std::unique_ptr<TkvcPermissionManager>()>;
using TFallbackAuthoritiesProc =
    std::function<TAuthorities(QObject *form, QObject *component, const QString &tableName, bool useGlobalCheck)>;

void SetPermissionManagerProvider(TPermissionManagerProvider provider);
void RegisterPermissionManagerClass(TPermissionManagerClass managerClass);
extern TFallbackAuthoritiesProc FallbackAuthoritiesProc;

// The provider's manager, else the registered class's instance; False when neither exists.
bool GetPermissionManager(TkvcPermissionManager *&manager);
// FallbackAuthoritiesProc(form, component, "", False), or the four basic rights.
TAuthorities GetFallbackAuthorities(QObject *form, QObject *component);
TAuthorities GetAuthorities(QObject *form, QObject *component);
// True when every wanted right is granted.
bool CheckAuthorities(QObject *form, QObject *component, TAuthorities wanted);
void GetDataSetsAuthorities(TDataSetPermissions &permissions, QObject *form, const QList<QObject *> &dataSets,
                            int flag = 0);
TAuthorities GetComponentAuthorities(const TDataSetPermissions &permissions, QObject *component);

// The seven table rights, narrowed by the LimitAuthoritiesProc and
// LimitAuthoritiesExProc events of the dataset's DB framework and, for a form
// with the global check on, by FrameworkGlobals.PermissionProc.
TAuthorities GetDefaultAuthorities(QObject *form, QObject *dataSet, const QString &tableName, bool useGlobalCheck);

// Unit start and end (see kvcUnits): installs GetDefaultAuthorities as the
// fallback; the end clears it and frees the manager instance.
void utlAbstractUserPermInitialise();
void utlAbstractUserPermFinalise();
