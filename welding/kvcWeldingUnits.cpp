/*
 * Starts the common units and then the welding units in table order, and shuts them down in
 * reverse. g_initialised holds the number of units started, or -1 before the start and after the
 * end, which makes repeated calls harmless.
 */
#include "welding/kvcWeldingUnits.h"

#include "welding/m_qs_main.h"
#include "welding/u_qs_categ.h"

#include "common/kvcCommonUnits.h"

#include <QtGlobal>
#include <exception>

namespace {

struct Unit
{
    const char *name;
    void (*initialise)();
    void (*finalise)();
};

const Unit kUnits[] = {
    {"u_qs_categ", u_qs_categInitialise, u_qs_categFinalise},
    {"m_qs_main", m_qs_mainInitialise, nullptr},
};
constexpr int kUnitCount = int(sizeof(kUnits) / sizeof(kUnits[0]));

int g_initialised = -1;

// A std::exception from one unit is logged, so the units before it are still finalised.
void finaliseFrom(int count)
{
    for (int i = count - 1; i >= 0; --i) {
        try {
            if (kUnits[i].finalise)
                kUnits[i].finalise();
        } catch (const std::exception &) {
            qWarning("Finalising unit %s failed", kUnits[i].name);
        }
    }
}

} // namespace

void weldingInitialise()
{
    if (g_initialised >= 0)
        return;
    commonInitialise();
    int done = 0;
    try {
        for (; done < kUnitCount; ++done)
            if (kUnits[done].initialise)
                kUnits[done].initialise();
    } catch (...) {
        // done is the index of the unit that threw, so only those before it are undone: if the
        // second fails, just the first is finalised.
        finaliseFrom(done);
        commonFinalise();
        throw;
    }
    g_initialised = done;
}

void weldingFinalise()
{
    if (g_initialised < 0)
        return;
    const int count = g_initialised;
    // Reset first, so that a nested call returns at once.
    g_initialised = -1;
    finaliseFrom(count);
    commonFinalise();
}

bool weldingInitialised() { return g_initialised >= 0; }
