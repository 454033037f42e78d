#pragma once
// Translator plug-ins for the controls of the component packs that stand in
// platform/widgets: the 1stClass image buttons and labels, the RxLib label and
// the LookOut buttons and pages. Each is registered at its unit's
// initialisation and removed at its finalisation.
#include "common/utlTranslatorStd.h"

bool TranslateRxPlugin(QObject *component, const TTranslatorPropertyProc &callback);
bool TranslateFcPlugin(QObject *component, const TTranslatorPropertyProc &callback);
bool TranslateLookOutPlugin(QObject *component, const TTranslatorPropertyProc &callback);

void utlTranslatorRX_Initialize();
void utlTranslatorRX_Finalize();
void utlTranslatorFc_Initialize();
void utlTranslatorFc_Finalize();
void utlTranslatorTLookout_Initialize();
void utlTranslatorTLookout_Finalize();
