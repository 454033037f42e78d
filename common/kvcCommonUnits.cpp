#include "common/kvcCommonUnits.h"

#include "common/utlChmHelp.h"
#include "common/utlExceptMes.h"
#include "common/utlEditMenuHandler.h"
#include "common/utlInputBoxDlg.h"
#include "common/utlOpenFilterDlg.h"
#include "common/utlStdPopupMenu.h"
#include "common/utlSaveTextDlg.h"
#include "common/utlTranslatorLngXMLRes.h"
#include "common/utlTranslatorPacks.h"
#include "common/utlTranslatorStd.h"
#include "common/utlTranslatorTkvc.h"
#include "common/utlTranslatorTww.h"
#include "common2/core/kvcUnits.h"

#include <QtGlobal>
#include <exception>

namespace
{
struct UnitEntry
{
    const char *name;
    void (*initialise)();
    void (*finalise)();
};

// The units in the order they initialise. Translator plug-ins are asked in
// the order they register: the report plug-in (kind 0) comes first of all,
// right after utlTranslatorStd, then the category combo box's, then those of
// the component packs. Add one line per unit.
const UnitEntry kUnits[] = {
    {"utlTranslatorStd",       utlTranslatorStd_Initialize,       utlTranslatorStd_Finalize},
    {"utlTranslatorTkvc",      utlTranslatorTkvc_Initialize,      utlTranslatorTkvc_Finalize},
    {"utlTranslatorRX",        utlTranslatorRX_Initialize,        utlTranslatorRX_Finalize},
    {"utlTranslatorFc",        utlTranslatorFc_Initialize,        utlTranslatorFc_Finalize},
    {"utlTranslatorTLookout",  utlTranslatorTLookout_Initialize,  utlTranslatorTLookout_Finalize},
    {"utlTranslatorTww",       utlTranslatorTww_Initialize,       utlTranslatorTww_Finalize},
    {"utlTranslatorLngXMLRes", utlTranslatorLngXMLRes_Initialize, utlTranslatorLngXMLRes_Finalize},
    {"utlChmHelp",             utlChmHelp_Initialize,             utlChmHelp_Finalize},
    {"utlInputBoxDlg",         utlInputBoxDlg_Initialize,         utlInputBoxDlg_Finalize},
    {"utlExceptMes",           utlExceptMes_Initialize,           utlExceptMes_Finalize},
    {"utlSaveTextDlg",         utlSaveTextDlg_Initialize,         utlSaveTextDlg_Finalize},
    // The shared context menu, then its handlers in the order their groups show.
    {"utlStdPopupMenu",        utlStdPopupMenu_Initialize,        utlStdPopupMenu_Finalize},
    {"utlOpenFilterDlg",       utlOpenFilterDlg_Initialize,       utlOpenFilterDlg_Finalize},
    {"utlEditMenuHandler",     utlEditMenuHandler_Initialize,     utlEditMenuHandler_Finalize},
};

constexpr int kUnitCount = int(sizeof(kUnits) / sizeof(kUnits[0]));
int g_initialised = -1;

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
}

void commonInitialise()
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

void commonFinalise()
{
    if (g_initialised < 0)
        return;
    const int count = g_initialised;
    g_initialised = -1;
    finaliseFrom(count);
    frameworkFinalise();
}

bool commonInitialised() { return g_initialised >= 0; }
