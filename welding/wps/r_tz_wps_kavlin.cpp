/*
 * Prints one WPS in the company's own layout. PrintWpsKavlin has BeginReport create the report
 * behind the global pointer, FillWpsReport load it with the WPS id, pictures and language text,
 * and ShowReport put it out, in that order. The class adds two things to its base: the layout flag
 * given to the constructor and the table of English captions handed out by CaptionTable.
 */
#include "welding/wps/r_tz_wps_kavlin.h"

#include "common/utlStdReport.h"
#include "platform/data/DB.h"

#include <QScopeGuard>

QObject *rpt_tz_wps_kavlin = nullptr;

namespace {

// The English captions of the own layout: the shared ones and those of the
// pulsed and weaving values.
const TrecTransl kOwnCaptions[] = {
    {100, "Welding Procedure Specification (WPS)"},
    {110, "Order:"},
    {111, "Welding Procedure Specification:"},
    {112, "WPQR No.:"},
    {113, "Manufacturer:"},
    {114, "Mode of metal transfer:"},
    {115, "Joint Type and Weld Type:"},
    {120, "Customer:"},
    {121, "Method of Preparation and Cleaning:"},
    {122, "Parent Metal:"},
    {123, "Material thickness:"},
    {124, "Outside Diameter:"},
    {125, "Welding Position:"},
    {200, "Joint Design"},
    {201, "Welding Sequences"},
    {202, "Dimensions"},
    {300, "Welding Details"},
    {310, "Run"},
    {311, nullptr},
    {320, "Welding"},
    {321, "Process"},
    {330, "Size of"},
    {331, "Filler"},
    {332, "Material"},
    {340, "Current"},
    {350, "Voltage"},
    {360, "Type of"},
    {361, "curent/"},
    {362, "Polarity"},
    {370, "Wire Feed"},
    {371, "Speed"},
    {380, "Run out"},
    {381, "length/Travel"},
    {382, "Speed"},
    {390, "Heat"},
    {391, "input"},
    {401, "Filler material designation and make:"},
    {402, "Any Special Backing or Drying:"},
    {403, "Designation Gas/Flux:"},
    {404, "-Shielding:"},
    {405, "-Backing:"},
    {406, "Gas Flow Rate:"},
    {407, "-Shielding:"},
    {408, "-Backing:"},
    {410, "Tungsten Electrode Type/Size:"},
    {411, "Details of Back Gouging:"},
    {412, "Details of Backing:"},
    {413, "Preheat Temperature:"},
    {414, "Interpass Temperature:"},
    {415, "Post-heating:"},
    {416, "Post-Weld Heat treatment and/or Ageing:"},
    {417, "Time, Temperatur, Method:"},
    {418, "Heating and Cooling Rates:"},
    {450, "Other information:"},
    {460, "Manufacturer"},
    {461, "name, signature, date"},
    {501, "Weaving dvell time:"},
    {502, "Impulse current:"},
    {503, "Residual current:"},
    {504, "Oscillation:"},
    {505, "Duration of impulse current:"},
    {506, "Duration of residual current:"},
    {507, "Pulse rate:"},
    {508, "Distance of contact tube:"},
};

} // namespace

// The argument picks the protected base constructor with the layout flag; the public base
// constructor without arguments belongs to the ISO print.
Trpt_tz_wps_kavlin::Trpt_tz_wps_kavlin() : Trpt_tz_wps_iso15609_1(true) {}

std::span<const TrecTransl> Trpt_tz_wps_kavlin::CaptionTable() const
{
    // The span views a constant array that lives as long as the program, so a caller may keep it.
    // Tag 311 is listed with nullptr and gets an empty caption, which differs from a tag that is
    // not listed at all.
    return kOwnCaptions;
}

void PrintWpsKavlin(QWidget *owner, int wpsId, const QVariant &sketchId, const QVariant &buildUpId,
                    const QString &language)
{
    // Declared before the try block, so the report is released on every way out: the early return,
    // a passing exception, and the database error, whose message still needs the report object.
    auto release = qScopeGuard([] { ReleaseReport(rpt_tz_wps_kavlin); });
    try {
        // Only the exact text "EN" gives language 9; "DE", "en" or an empty text all give 7.
        if (!BeginReport(ReportClassOf<Trpt_tz_wps_kavlin>(), rpt_tz_wps_kavlin, nullptr, owner, 0,
                         language == QLatin1String("EN") ? 9 : 7))
            return;
        auto *report = static_cast<Trpt_tz_wps_kavlin *>(rpt_tz_wps_kavlin);
        FillWpsReport(report, sketchId, buildUpId, language, wpsId);
        ShowReport(report->qrpt_WPS, 1);
    } catch (const EDatabaseError &e) {
        ShowReportDatabaseError(e.Message(), rpt_tz_wps_kavlin);
    }
}
