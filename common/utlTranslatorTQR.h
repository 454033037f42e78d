#pragma once
// The translator plug-in for report components: labels (not the bilingual
// "ql_" ones), report titles and expressions; bands, system data and data
// texts are claimed without translation.
#include "common/utlTranslatorStd.h"

bool TranslateQRComponent(QObject *component, const TTranslatorPropertyProc &callback);

// Unit start and end; the program starts this unit before the other plug-ins
// so that report labels are not taken by the general label rules.
void utlTranslatorTQR_Initialize();
void utlTranslatorTQR_Finalize();
