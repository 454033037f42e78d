#include "common2/db/kvcDBUnits.h"

#include "common2/core/kvcUnits.h"
#include "common2/db/utlAbstractBase.h"
#include "common2/db/utlAbstractUserPerm.h"
#include "common2/db/utlMSJetBase.h"

#include <QtGlobal>
#include <exception>

namespace {

// The units in the order they initialise: a unit comes after every unit it
// uses. Add one line per unit; finalisation runs this list backwards.
const TkvcUnitEntry kUnits[] = {
    {"utlAbstractBase",     utlAbstractBaseInitialise,     utlAbstractBaseFinalise},
    {"utlMSJetBase",        utlMSJetBaseInitialise,        utlMSJetBaseFinalise},
    {"utlAbstractUserPerm", utlAbstractUserPermInitialise, utlAbstractUserPermFinalise},
};

constexpr int kUnitCount = int(sizeof(kUnits) / sizeof(kUnits[0]));
int g_initialised = -1;   // -1: not initialised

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

void dbUnitsInitialise()
{
    if (g_initialised >= 0)
        return;
    frameworkInitialise();
    int done = 0;
    try {
        for (; done < kUnitCount; ++done)
            if (kUnits[done].initialise)
                kUnits[done].initialise();
    } catch (...) {
        finaliseFrom(done);
        frameworkFinalise();
        throw;
    }
    g_initialised = done;
}

void dbUnitsFinalise()
{
    if (g_initialised < 0)
        return;
    const int count = g_initialised;
    g_initialised = -1;
    finaliseFrom(count);
    frameworkFinalise();
}

bool dbUnitsInitialised() { return g_initialised >= 0; }
