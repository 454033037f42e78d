#pragma once
// The printout of the DeLong diagram: one A4 landscape page with its title and the
// printable diagram, which the window's paint routine draws.
#include "platform/widgets/Forms.h"

class TQuickRep;
class TQRBand;
class TQRLabel;
class TkvcQRGraph;

class Tr_delong_diagram_form : public TForm
{
    Q_OBJECT
public:
    explicit Tr_delong_diagram_form(QWidget *parent = nullptr);
    TQuickRep *qr_delong_diagram = nullptr;
    TQRBand *DetailBand1 = nullptr;
    TQRLabel *QRLabel3 = nullptr;
    TkvcQRGraph *kvcQRGraph1 = nullptr;
};

// The report variable of the unit: the report window while it prints.
extern QObject *r_delong_diagram_form;
