#pragma once
// The print of one WPS in the company's own layout: the EN ISO 15609-1
// layout with the title block set lower, both materials, the cladding and
// both diameters in the title, and the values of pulsed and weaving welding
// (frequencies, currents, durations, contact-tube distance) in the summary.
#include "welding/wps/r_tz_wps_iso15609_1.h"

class Trpt_tz_wps_kavlin : public Trpt_tz_wps_iso15609_1
{
    Q_OBJECT
public:
    Trpt_tz_wps_kavlin();
    std::span<const TrecTransl> CaptionTable() const override;
};

// The report while it runs (BeginReport to ReleaseReport).
extern QObject *rpt_tz_wps_kavlin;

// Prints the WPS in the own layout: language "EN" English, else German. A
// database error is shown with the report; other exceptions pass on.
void PrintWpsKavlin(QWidget *owner, int wpsId, const QVariant &sketchId, const QVariant &buildUpId,
                    const QString &language);
