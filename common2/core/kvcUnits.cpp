#include "common2/core/kvcUnits.h"

#include "common2/core/kvcCommonComp.h"
#include "common2/core/utlAbstractDBProcedures.h"
#include "common2/core/utlAbstractProcedures.h"
#include "common2/core/utlLocalize.h"
#include "common2/core/utlStdLib.h"
#include "common2/core/utlPrgState.h"
#include "common2/core/PrnFile.h"

#include <QtGlobal>

namespace {

// The units in the order they initialise: a unit comes after every unit it
// uses. Add one line per unit; finalisation runs this list backwards.
const TkvcUnitEntry kUnits[] = {
    {"utlStdLib",               utlStdLibInitialise,               utlStdLibFinalise},
    {"utlLocalize",             utlLocalizeInitialise,             utlLocalizeFinalise},
    {"utlPrgState",             InitializePrgState,                FinalizePrgState},
    {"PrnFile",                 InitializePrnFile,                 FinalizePrnFile},
    {"utlAbstractProcedures",   utlAbstractProceduresInitialise,   utlAbstractProceduresFinalise},
    {"utlAbstractDBProcedures", utlAbstractDBProceduresInitialise, utlAbstractDBProceduresFinalise},
    {"kvcCommonComp",           kvcCommonCompInitialise,           kvcCommonCompFinalise},
};

constexpr int kUnitCount = int(sizeof(kUnits) / sizeof(kUnits[0]));
int g_initialisedCount = -1;   // -1: not initialised

void finaliseFrom(int count)
{
    for (int i = count - 1; i >= 0; --i) {
        if (!kUnits[i].finalise)
            continue;
        try {
            kUnits[i].finalise();
        } catch (const std::exception &e) {
            qWarning("Finalising unit %s failed: %s", kUnits[i].name, e.what());
        } catch (...) {
            qWarning("Finalising unit %s failed", kUnits[i].name);
        }
    }
}

} // namespace

void frameworkInitialise()
{
    if (g_initialisedCount >= 0)
        return;
    int done = 0;
    try {
        for (; done < kUnitCount; ++done)
            if (kUnits[done].initialise)
                kUnits[done].initialise();
    } catch (...) {
        finaliseFrom(done);
        throw;
    }
    g_initialisedCount = done;
}

void frameworkFinalise()
{
    if (g_initialisedCount < 0)
        return;
    const int count = g_initialisedCount;
    g_initialisedCount = -1;
    finaliseFrom(count);
}

bool frameworkInitialised() { return g_initialisedCount >= 0; }

const TkvcUnitEntry *frameworkUnits(int &count)
{
    count = kUnitCount;
    return kUnits;
}
