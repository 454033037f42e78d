#pragma once
// The texts that the WPS and PQR reports print for keys stored in their rows:
// welding positions, processes and filler use of a WPS, the designations of
// materials, gases and filler metals, the number of a PQR with its revision,
// and the thickness, diameter, wire-feed and heat-input texts of a WPS print.
//
// Every routine is a plain function over the program's database (one query,
// no state), so a report and a test call it alike without a window. A key of
// 0 means "no reference" and gives an empty text without a query (except
// GetWerkstoffNr, which asks anyway). Keys are integers and enter the SQL as
// numbers only. Database errors reach the framework's exception routine
// through the data routines; the functions themselves report nothing.
//
// Numbers are written with the format settings the caller hands in, which is
// the report's own (ReportFormatSettings), never the machine's locale.
#include "platform/vcl/SysUtils.h"

#include <QString>
#include <QVariant>

// The distinct welding positions of the WPS's passes, each translated
// (K_SCHWEISSPOSITION) and separated by one blank; an empty translation
// prints "-". The English text is made only when asked for.
void GetWpsPositions(int wpsId, QString &german, QString *english = nullptr);
// werkstoff_nr of the material (asked also for id 0; empty when no row).
void GetWerkstoffNr(int materialId, QString &text);
// The distinct processes of the WPS's passes joined with "; ", untranslated.
void GetWpsProzesse(int wpsId, QString &text);
// "mit" when a pass of the WPS names a filler metal, else "ohne".
void GetWpsFillerUsed(int wpsId, QString &text);
// Brand name, with " (" designation ")" when it has one: the standard
// designation (din_bezeichnung) or the short one (kurzbezeichnung).
void GetGasText(int gasId, bool standardDesignation, QString &text);
// Trade name of a filler metal, with " (" coating type ")" when it has one.
void GetSzwText(int szwId, QString &text);
// Material number with the designation in brackets.
void GetWerkstoffText(int materialId, QString &text);
// Designation, material number and group (CR ISO 15608); id 0 changes
// nothing, an unknown id empties all three.
void GetWerkstoffData(int materialId, QString &designation, QString &materialNo, QString &group);
// PQR number, with " Rev. " and the revision when that is above 0.
void GetPqrNrText(int pqrId, QString &text);

// The format a report of the language writes its numbers with: German (7,
// and anything else) with the decimal comma, English (9) with the point.
TFormatSettings ReportFormatSettings(quint16 language);
// A stored number as a report prints it: shortest text, the settings' separator.
QString ReportNumberText(double value, const TFormatSettings &fs);

// The parent metal: the designation of material 1 (empty when null or
// unknown); the own layout adds " / " and material 2 when that is set and
// differs from material 1.
QString WpsParentMetalText(bool ownLayout, const QVariant &material1, const QVariant &material2);
// Thickness: "10 mm" (ISO layout: wall 1 only); own layout with cladding and
// side 2: "10 + 3 / 12 mm". Values not above 0 are left out; empty when none.
QString WpsThicknessText(bool ownLayout, double wall1, double cladding1, double wall2, double cladding2,
                         const TFormatSettings &fs);
// Outside diameter: "168,3 mm"; own layout also " / " diameter 2.
QString WpsDiameterText(bool ownLayout, double diameter1, double diameter2, const TFormatSettings &fs);
// Wire feed with 5 significant digits: "from - to", the single non-zero
// value, or empty.
QString WpsWireFeedText(double from, double to, const TFormatSettings &fs);
// Heat input in kJ/mm of a pass (current in A, voltage in V, travel speed in
// cm/min): lowest from the lower current and voltage at the higher speed,
// highest from the upper ones at the lower speed; a value without speed
// counts as 0. "0,60 - 2,25", "<= 2,25", ">= 0,60" or empty.
QString WpsHeatInputText(double currentFrom, double currentTo, double voltageFrom, double voltageTo, double speedFrom,
                         double speedTo, const TFormatSettings &fs);
