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
    void (*initialise)(); // may be nullptr
    void (*finalise)();   // may be nullptr
};

// One layer's table of units. Each layer above the core keeps one: it starts
// the layer below it first, then its own units in table order; it ends its
// own units in reverse, then the layer below. When an initialise routine
// throws, the units already started are ended in reverse (and the layer
// below with them) and the exception passes on. An exception while ending a
// unit is swallowed so that the others still end.
class TkvcUnitTable
{
public:
    TkvcUnitTable(const TkvcUnitEntry *units, int count, void (*belowInitialise)() = nullptr,
                  void (*belowFinalise)() = nullptr)
        : m_units(units), m_count(count), m_belowInitialise(belowInitialise), m_belowFinalise(belowFinalise)
    {}
    // A second call without finalise() in between does nothing.
    void initialise();
    void finalise();
    bool initialised() const { return m_done >= 0; }
    const TkvcUnitEntry *units(int &count) const
    {
        count = m_count;
        return m_units;
    }

private:
    void finaliseFrom(int count);

    const TkvcUnitEntry *m_units;
    int m_count;
    void (*m_belowInitialise)();
    void (*m_belowFinalise)();
    int m_done = -1; // -1: not initialised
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
