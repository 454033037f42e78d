#pragma once
// Start-up and shut-down of the units of the forms and UI services layer, in
// one fixed order, on top of the framework core's units (kvcUnits). The
// core's table cannot name this layer's routines (it lies below it), so this
// layer keeps its own table: commonInitialise() runs adoUnitsInitialise() (database, then core)
// first and then these units top to bottom; commonFinalise() runs them
// bottom to top and then adoUnitsFinalise().

void commonInitialise();
void commonFinalise();
bool commonInitialised();
