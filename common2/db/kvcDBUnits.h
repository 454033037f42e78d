#pragma once
// Start-up and shut-down of the database layer's units, in one fixed order,
// on top of the framework core's units (kvcUnits). The core's table cannot
// name this layer's routines (it lies below it), so this layer keeps its own
// table: dbUnitsInitialise() runs frameworkInitialise() first and then these
// units top to bottom; dbUnitsFinalise() runs them bottom to top and then
// frameworkFinalise(). Both may be called again after each other.

void dbUnitsInitialise();
void dbUnitsFinalise();
bool dbUnitsInitialised();
