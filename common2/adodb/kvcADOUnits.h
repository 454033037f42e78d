#pragma once
// Start-up and shut-down of the ADO layer's units, in one fixed order, on top
// of the database layer's units (kvcDBUnits): adoUnitsInitialise() runs
// dbUnitsInitialise() first and then these units top to bottom;
// adoUnitsFinalise() runs them bottom to top and then dbUnitsFinalise().
// Both may be called again after each other.

void adoUnitsInitialise();
void adoUnitsFinalise();
bool adoUnitsInitialised();
