#include "common/kvcCommonUnits.h"

#include "common/utlAbstractCategManager.h"
#include "common/utlBitMap.h"
#include "common/utlChmHelp.h"
#include "common/utlDBCategManager3.h"
#include "common/utlDBwFavCategManager3.h"
#include "common/utlEditMenuHandler.h"
#include "common/utlEmlViewHandler.h"
#include "common/utlExceptMes.h"
#include "common/utlInputBoxDlg.h"
#include "common/utlOleBlob.h"
#include "common/utlOpenFilterDlg.h"
#include "common/utlProgressDlg.h"
#include "common/utlQRPrevDlg.h"
#include "common/utlSaveTextDlg.h"
#include "common/utlStdMainForm.h"
#include "common/utlStdPopupMenu.h"
#include "common/utlTpLockBoxCrypt.h"
#include "common/utlTranslatorLngXMLRes.h"
#include "common/utlTranslatorPacks.h"
#include "common/utlTranslatorStd.h"
#include "common/utlTranslatorTQR.h"
#include "common/utlTranslatorTkvc.h"
#include "common/utlTranslatorTww.h"
#include "common/w_com_perm_ado.h"
#include "common2/adodb/kvcADOUnits.h"
#include "common2/core/kvcUnits.h"

#include <QtGlobal>
#include <exception>

namespace {
// The units in the order they initialise. Translator plug-ins are asked in
// the order they register: the report plug-in (kind 0) comes first of all,
// right after utlTranslatorStd, then the category combo box's, then those of
// the component packs. Add one line per unit.
const TkvcUnitEntry kUnits[] = {
    {"utlTranslatorStd", utlTranslatorStd_Initialize, utlTranslatorStd_Finalize},
    {"utlTranslatorTQR", utlTranslatorTQR_Initialize, utlTranslatorTQR_Finalize},
    {"utlTranslatorTkvc", utlTranslatorTkvc_Initialize, utlTranslatorTkvc_Finalize},
    {"utlTranslatorRX", utlTranslatorRX_Initialize, utlTranslatorRX_Finalize},
    {"utlTranslatorFc", utlTranslatorFc_Initialize, utlTranslatorFc_Finalize},
    {"utlTranslatorTLookout", utlTranslatorTLookout_Initialize, utlTranslatorTLookout_Finalize},
    {"utlTranslatorTww", utlTranslatorTww_Initialize, utlTranslatorTww_Finalize},
    {"utlTranslatorLngXMLRes", utlTranslatorLngXMLRes_Initialize, utlTranslatorLngXMLRes_Finalize},
    {"utlChmHelp", utlChmHelp_Initialize, utlChmHelp_Finalize},
    {"utlInputBoxDlg", utlInputBoxDlg_Initialize, utlInputBoxDlg_Finalize},
    {"utlBitMap", utlBitMap_Initialize, utlBitMap_Finalize},
    {"utlQRPrevDlg", utlQRPrevDlg_Initialize, utlQRPrevDlg_Finalize},
    {"utlStdMainForm", utlStdMainForm_Initialize, utlStdMainForm_Finalize},
    {"utlExceptMes", utlExceptMes_Initialize, utlExceptMes_Finalize},
    {"utlSaveTextDlg", utlSaveTextDlg_Initialize, utlSaveTextDlg_Finalize},
    // The progress dialog of long operations.
    {"utlProgressDlg", utlProgressDlg_Initialize, utlProgressDlg_Finalize},
    {"utlTpLockBoxCrypt", utlTpLockBoxCrypt_Initialize, utlTpLockBoxCrypt_Finalize},
    {"w_com_perm_ado", w_com_perm_ado_Initialize, w_com_perm_ado_Finalize},
    // The shared context menu, then its handlers in the order their groups show.
    {"utlStdPopupMenu", utlStdPopupMenu_Initialize, utlStdPopupMenu_Finalize},
    {"utlOpenFilterDlg", utlOpenFilterDlg_Initialize, utlOpenFilterDlg_Finalize},
    {"utlEditMenuHandler", utlEditMenuHandler_Initialize, utlEditMenuHandler_Finalize},
    // The category managers: the favourites manager registers last and wins.
    {"utlAbstractCategManager", utlAbstractCategManager_Initialize, utlAbstractCategManager_Finalize},
    {"utlDBCategManager3", utlDBCategManager3_Initialize, utlDBCategManager3_Finalize},
    {"utlDBwFavCategManager3", utlDBwFavCategManager3_Initialize, utlDBwFavCategManager3_Finalize},
    // Document view handlers by file extension.
    {"utlEmlViewHandler", utlEmlViewHandler_Initialize, utlEmlViewHandler_Finalize},
    // The shared picture menu of blob pictures, made on first use.
    {"utlOleBlob", nullptr, utlOleBlob_Finalize},
};

TkvcUnitTable &table()
{
    static TkvcUnitTable units(kUnits, int(sizeof(kUnits) / sizeof(kUnits[0])), adoUnitsInitialise, adoUnitsFinalise);
    return units;
}

} // namespace

void commonInitialise()
{
    table().initialise();
}
void commonFinalise()
{
    table().finalise();
}
bool commonInitialised()
{
    return table().initialised();
}
