// Finding the database framework of a component.
#include "common2/core/kvcCommonComp.h"

#include "common2/core/kvcDBFramework.h"
#include "common2/core/kvcFramework.h"
#include "platform/data/DB.h"

// An answer from either hook is taken even if it left nullptr, so callers test the pointer as well
// as the result. When nothing is found, dbFramework is overwritten with nullptr.
bool GetKvcDBFramework(TkvcDBFramework *&dbFramework, QObject *component)
{
    if (auto *self = qobject_cast<TkvcDBFramework *>(component)) {
        dbFramework = self;
        return true;
    }
    // A data source answers for its dataset.
    if (auto *source = qobject_cast<TDataSource *>(component))
        component = source->DataSet();
    TkvcDBFramework *found = nullptr;
    TkvcFramework *fw = FrameworkGlobals.Framework;
    if (fw && fw->GetKvcDBFrameworkFunc && fw->GetKvcDBFrameworkFunc(found, component)) {
        dbFramework = found;
        return true;
    }
    // Cleared again because the framework's hook may have written to it before declining.
    found = nullptr;
    if (FrameworkGlobals.GetDBFrameworkProc && FrameworkGlobals.GetDBFrameworkProc(found, component)) {
        dbFramework = found;
        return true;
    }
    dbFramework = FrameworkGlobals.DBFramework;
    return dbFramework != nullptr;
}

TkvcDBFramework *KvcDBFramework(QObject *component)
{
    TkvcDBFramework *dbFramework = nullptr;
    // Folds both failure signs, False and a null answer, into nullptr.
    return GetKvcDBFramework(dbFramework, component) ? dbFramework : nullptr;
}
