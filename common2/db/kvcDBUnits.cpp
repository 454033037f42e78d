#include "common2/db/kvcDBUnits.h"

#include "common2/core/kvcUnits.h"
#include "common2/db/utlAbstractBase.h"
#include "common2/db/utlAbstractUserPerm.h"
#include "common2/db/utlMSJetBase.h"

namespace {

// The units in the order they initialise: a unit comes after every unit it
// uses. Add one line per unit; finalisation runs this list backwards.
const TkvcUnitEntry kUnits[] = {
    {"utlAbstractBase", utlAbstractBaseInitialise, utlAbstractBaseFinalise},
    {"utlMSJetBase", utlMSJetBaseInitialise, utlMSJetBaseFinalise},
    {"utlAbstractUserPerm", utlAbstractUserPermInitialise, utlAbstractUserPermFinalise},
};

TkvcUnitTable &table()
{
    static TkvcUnitTable units(kUnits, int(sizeof(kUnits) / sizeof(kUnits[0])), frameworkInitialise, frameworkFinalise);
    return units;
}

} // namespace

void dbUnitsInitialise()
{
    table().initialise();
}
void dbUnitsFinalise()
{
    table().finalise();
}
bool dbUnitsInitialised()
{
    return table().initialised();
}
