#include "common2/adodb/kvcADOUnits.h"

#include "common2/adodb/mmStdADODB.h"
#include "common2/core/kvcUnits.h"
#include "common2/db/kvcDBUnits.h"

namespace {

// The units in the order they initialise: a unit comes after every unit it
// uses. Add one line per unit; finalisation runs this list backwards.
const TkvcUnitEntry kUnits[] = {
    {"mmStdADODB", mmStdADODBInitialise, mmStdADODBFinalise},
};

TkvcUnitTable &table()
{
    static TkvcUnitTable units(kUnits, int(sizeof(kUnits) / sizeof(kUnits[0])), dbUnitsInitialise, dbUnitsFinalise);
    return units;
}

} // namespace

void adoUnitsInitialise()
{
    table().initialise();
}
void adoUnitsFinalise()
{
    table().finalise();
}
bool adoUnitsInitialised()
{
    return table().initialised();
}
