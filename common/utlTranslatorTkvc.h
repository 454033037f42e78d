#pragma once
// The translator plug-in of the framework's own components: the category
// combo box (TwwCateg) gets its hint and then reloads its category texts in
// the current interface language; the two framework components and the edit
// controller's internal component are passed over without being looked up.
#include "common/utlTranslatorStd.h"

bool TranslateCategPlugin(QObject *component, const TTranslatorPropertyProc &callback);

void utlTranslatorTkvc_Initialize();
void utlTranslatorTkvc_Finalize();
