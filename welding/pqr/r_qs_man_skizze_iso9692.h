#pragma once
// The list of joint sketches: per sketch its figure number, standard,
// designation and remark with the sketch's picture beside them. The labels
// are bilingual pairs ("ql_" + name + "__de" / "__en") that the report
// runner switches for an English list; a picture that cannot be drawn leaves
// its band without one.
#include "platform/widgets/Forms.h"

class TDataSet;
class TQRBand;
class TQRImage;
class TQRLabel;
class TQuickRep;

class Tr_qs_man_skizze_iso9692_form : public TForm
{
    Q_OBJECT
public:
    Tr_qs_man_skizze_iso9692_form();

    void SetDataSet(TDataSet *dataSet);

    TQuickRep *QuickRep1 = nullptr;
    TQRBand *DetailBand1 = nullptr;
    TQRImage *qi_Bild = nullptr;
    TQRLabel *ql_PrintDate = nullptr;
    TQRLabel *ql_qrl_PageNumber__de = nullptr;
    // While set the pages are only counted: no pictures are loaded.
    bool Preparing = false;
    int HighestPage = 0;

private:
    TDataSet *m_dataSet = nullptr;
};

// The report's open instance while it runs.
extern QObject *r_qs_man_skizze_iso9692_form;
