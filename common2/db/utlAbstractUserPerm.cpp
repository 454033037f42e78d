/*
 * Works out which rights apply to a form's components, from a permission manager if there is one
 * and from the fallback procedure otherwise. GetAuthorities answers for one component at once,
 * while GetDataSetsAuthorities fills a permissions record that GetComponentAuthorities reads
 * later, so the record must be filled first. The provider, the manager class and the single
 * manager instance are state shared by all these calls.
 */
#include "common2/db/utlAbstractUserPerm.h"

#include "common2/core/kvcCommonComp.h"
#include "common2/core/kvcDBFramework.h"
#include "platform/data/DB.h"

#include <QCoreApplication>

TFallbackAuthoritiesProc FallbackAuthoritiesProc;

namespace {

TPermissionManagerProvider g_provider;
TPermissionManagerClass g_managerClass;
std::unique_ptr<TkvcPermissionManager> g_manager;

} // namespace

void SetPermissionManagerProvider(TPermissionManagerProvider provider)
{
    g_provider = std::move(provider);
}

void RegisterPermissionManagerClass(TPermissionManagerClass managerClass)
{
    g_managerClass = std::move(managerClass);
    // Frees the manager made from the previous class, so pointers to it obtained earlier become
    // invalid; the next request builds a new one.
    g_manager.reset();
}

bool GetPermissionManager(TkvcPermissionManager *&manager)
{
    manager = nullptr;
    // An assigned provider decides alone: when it yields no manager, the registered class is not
    // tried.
    if (g_provider)
        return g_provider(QCoreApplication::instance(), manager) && manager;
    if (!g_managerClass)
        return false;
    if (!g_manager)
        g_manager = g_managerClass();
    manager = g_manager.get();
    return manager != nullptr;
}

TAuthorities GetFallbackAuthorities(QObject *form, QObject *component)
{
    // The global check is passed as false, so with GetDefaultAuthorities installed this path never
    // reaches FrameworkGlobals.PermissionProc.
    if (FallbackAuthoritiesProc)
        return FallbackAuthoritiesProc(form, component, QString(), false);
    return kvcBasicAuthorities;
}

TAuthorities GetAuthorities(QObject *form, QObject *component)
{
    TkvcPermissionManager *manager = nullptr;
    if (GetPermissionManager(manager)) {
        TDataSetPermission permission;
        permission.DataSet = component;
        manager->GetComponentPermission(component, kvcBasicAuthorities, form, permission);
        return permission.Authorities;
    }
    return GetFallbackAuthorities(form, component);
}

bool CheckAuthorities(QObject *form, QObject *component, TAuthorities wanted)
{
    // Partial matches fail: with rights 1 and 2 wanted and only 1 granted, the masked result is 1,
    // not 3. Wanting nothing succeeds.
    return (GetAuthorities(form, component) & wanted) == wanted;
}

void GetDataSetsAuthorities(TDataSetPermissions &permissions, QObject *form, const QList<QObject *> &dataSets, int flag)
{
    Q_UNUSED(flag);
    TkvcPermissionManager *manager = nullptr;
    if (GetPermissionManager(manager)) {
        manager->GetDataSetsPermission(form, dataSets, permissions, kvcBasicAuthorities, int(dataSets.size()));
        return;
    }
    const TAuthorities rights = GetFallbackAuthorities(form, nullptr);
    permissions.DefaultAuthorities = rights;
    permissions.DefaultAuthorities2 = rights;
}

TAuthorities GetComponentAuthorities(const TDataSetPermissions &permissions, QObject *component)
{
    TkvcPermissionManager *manager = nullptr;
    if (!GetPermissionManager(manager))
        return permissions.DefaultAuthorities;
    // An all-allowing manager bypasses the stored record; the fallback is asked afresh, without a
    // form.
    if (manager->AllowsAll())
        return GetFallbackAuthorities(nullptr, component);
    if (component)
        for (const TDataSetPermission &entry : permissions.DataSets)
            if (entry.DataSet == component)
                return entry.Authorities;
    return permissions.DefaultAuthorities;
}

TAuthorities GetDefaultAuthorities(QObject *form, QObject *dataSet, const QString &tableName, bool useGlobalCheck)
{
    TAuthorities rights = kvcTableAuthorities;
    TkvcDBFramework *fw = nullptr;
    if (GetKvcDBFramework(fw, dataSet) && fw) {
        if (fw->LimitAuthoritiesProc)
            fw->LimitAuthoritiesProc(form, dataSet, rights);
        if (fw->LimitAuthoritiesExProc)
            fw->LimitAuthoritiesExProc(form, dataSet, tableName, useGlobalCheck, rights);
    }
    // Runs last, on rights the framework's hooks have already narrowed; fw is null here when no
    // framework was found.
    if (form && useGlobalCheck && FrameworkGlobals.PermissionProc)
        FrameworkGlobals.PermissionProc(fw, form, qobject_cast<TDataSet *>(dataSet), rights, tableName);
    return rights;
}

void utlAbstractUserPermInitialise()
{
    FallbackAuthoritiesProc = GetDefaultAuthorities;
}

void utlAbstractUserPermFinalise()
{
    FallbackAuthoritiesProc = nullptr;
    g_manager.reset();
}
