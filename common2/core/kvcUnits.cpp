/*
 * Starts the core units in a fixed order and shuts them down in reverse, through one shared table.
 * The free functions at the end forward to that table, whose m_done holds the number of units
 * started, or a negative value while none are up. A failed start is rolled back before the
 * exception reaches the caller.
 */
#include "common2/core/kvcUnits.h"

#include "common2/core/PrnFile.h"
#include "common2/core/kvcCommonComp.h"
#include "common2/core/utlAbstractDBProcedures.h"
#include "common2/core/utlAbstractProcedures.h"
#include "common2/core/utlLocalize.h"
#include "common2/core/utlPrgState.h"
#include "common2/core/utlStdLib.h"

#include <QtGlobal>

namespace {

// The units in the order they initialise: a unit comes after every unit it
// uses. Add one line per unit; finalisation runs this list backwards.
const TkvcUnitEntry kUnits[] = {
    {"utlStdLib", utlStdLibInitialise, utlStdLibFinalise},
    {"utlLocalize", utlLocalizeInitialise, utlLocalizeFinalise},
    {"utlPrgState", InitializePrgState, FinalizePrgState},
    {"PrnFile", InitializePrnFile, FinalizePrnFile},
    {"utlAbstractProcedures", utlAbstractProceduresInitialise, utlAbstractProceduresFinalise},
    {"utlAbstractDBProcedures", utlAbstractDBProceduresInitialise, utlAbstractDBProceduresFinalise},
    {"kvcCommonComp", kvcCommonCompInitialise, kvcCommonCompFinalise},
};

TkvcUnitTable &table()
{
    static TkvcUnitTable units(kUnits, int(sizeof(kUnits) / sizeof(kUnits[0])));
    return units;
}

} // namespace

void TkvcUnitTable::finaliseFrom(int count)
{
    for (int i = count - 1; i >= 0; --i) {
        if (!m_units[i].finalise)
            continue;
        // Each unit gets its own try, so one that fails is logged and the units before it are
        // still finalised.
        try {
            m_units[i].finalise();
        } catch (const std::exception &e) {
            qWarning("Finalising unit %s failed: %s", m_units[i].name, e.what());
        } catch (...) {
            qWarning("Finalising unit %s failed", m_units[i].name);
        }
    }
}

void TkvcUnitTable::initialise()
{
    if (m_done >= 0)
        return;
    if (m_belowInitialise)
        m_belowInitialise();
    int done = 0;
    try {
        for (; done < m_count; ++done)
            if (m_units[done].initialise)
                m_units[done].initialise();
    } catch (...) {
        // Here done is the index of the unit that threw, which is not finalised itself: if index 2
        // throws, units 1 and 0 are finalised, in that order.
        finaliseFrom(done);
        if (m_belowFinalise)
            m_belowFinalise();
        throw;
    }
    m_done = done;
}

void TkvcUnitTable::finalise()
{
    if (m_done < 0)
        return;
    const int count = m_done;
    // Reset before the units run, so a nested call to finalise returns at once instead of
    // finalising them twice.
    m_done = -1;
    finaliseFrom(count);
    if (m_belowFinalise)
        m_belowFinalise();
}

void frameworkInitialise()
{
    table().initialise();
}
void frameworkFinalise()
{
    table().finalise();
}
bool frameworkInitialised()
{
    return table().initialised();
}
const TkvcUnitEntry *frameworkUnits(int &count)
{
    return table().units(count);
}
