#pragma once
// Start-up and shut-down of the framework's units in one fixed order.
//
// Each unit that fills a registry or a hook record, or that holds state for
// the run, has an initialise and a finalise routine. They are listed once, in
// kvcUnits.cpp, lowest unit first; frameworkInitialise() runs the initialise
// routines top to bottom and frameworkFinalise() the finalise routines bottom
// to top. Nothing depends on the order of static constructors.
//
// main() calls frameworkInitialise() once after the QApplication exists and
// frameworkFinalise() after the event loop; test fixtures do the same around
// each test. Both may be called again after each other.

// One line of the table.
struct TkvcUnitEntry
{
    const char *name;
    void (*initialise)();   // may be nullptr
    void (*finalise)();     // may be nullptr
};

// Runs the initialise routines in table order. When one throws, the units
// already initialised are finalised in reverse and the exception passes on.
// A second call without frameworkFinalise() in between does nothing.
void frameworkInitialise();
// Runs the finalise routines of the initialised units in reverse order. An
// exception in one is swallowed so that the others still run.
void frameworkFinalise();
bool frameworkInitialised();
// The names of the units in table order (for diagnostics and tests).
const TkvcUnitEntry *frameworkUnits(int &count);
