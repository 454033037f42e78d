#include "welding/shell/kvcWeldingUnits.h"
#include "common2/core/kvcUnits.h"

#include "welding/shell/d_orsel_about.h"
#include "welding/shell/m_qs_main.h"
#include "welding/shell/u_qs_categ.h"

#include "common/kvcCommonUnits.h"
#include "common/ww/w_com_categories_ado_deen.h"
#include "common/ww/wwCateg.h"

#include <QtGlobal>
#include <exception>

namespace {

// The units above the framework's layers, in the order they initialise.
const TkvcUnitEntry kUnits[] = {
    // The category combo box's decimal procedures (the layer of the grid pack's controls).
    {"wwCateg", wwCateg_Initialize, wwCateg_Finalize},
    {"u_qs_categ", u_qs_categInitialise, u_qs_categFinalise},
    // The category maintenance window and the translation of category terms.
    {"w_com_categories_ado_deen", w_com_categories_ado_deen_Initialize, w_com_categories_ado_deen_Finalize},
    {"d_orsel_about", d_orsel_aboutInitialise, d_orsel_aboutFinalise},
    {"m_qs_main", m_qs_mainInitialise, nullptr},
};

TkvcUnitTable &table()
{
    static TkvcUnitTable units(kUnits, int(sizeof(kUnits) / sizeof(kUnits[0])), commonInitialise, commonFinalise);
    return units;
}

} // namespace

void weldingInitialise()
{
    table().initialise();
}
void weldingFinalise()
{
    table().finalise();
}
bool weldingInitialised()
{
    return table().initialised();
}
