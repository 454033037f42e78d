#pragma once
// PDF through PostScript and Ghostscript: the report's pages are written as a
// PostScript file (each page a picture at the device resolution), and
// Ghostscript's pdfwrite device, found on the PATH as "gs", turns it into the
// PDF. The conversion is waited for with a time limit and checked, so a
// failure is reported instead of leaving a missing or broken file.
#include "platform/qr/QRPages.h"

#include <QString>

class TQuickRep;
class TQRCompositeReport;

// The Ghostscript program found on the PATH (searched once per run); empty
// when there is none.
QString FindGhostscript();
// Forgets the search (the next call looks at the PATH again).
void ResetGhostscriptSearch();
// True when Ghostscript was found.
bool GhostscriptPdfAvailable();
// Tells the user that Ghostscript is missing and how to install it.
void TellGhostscriptMissing();

// Writes pages as a PostScript file (DSC-conforming, one picture per page at `dpi`).
void WritePostScriptPages(const TQRPageList &pages, const QString &fileName, const QString &title, int dpi = 300);
// The PDF path for a chosen name: absolute, its ending changed to ".pdf".
QString GhostscriptPdfPath(const QString &fileName);
// Writes the pages as a PDF through PostScript and Ghostscript into the file
// (replaced only when the conversion succeeded). Throws EAppExec when
// Ghostscript fails or is missing, EInOutError when a file cannot be written.
void WritePdfThroughGhostscript(const TQRPageList &pages, const QString &pdfFile, const QString &title);

// Make the report (or the composite as a whole) and write its PDF (output kind 8).
// Nothing is written, and the user is told, when Ghostscript is missing.
void ExportReportPdfGs(TQuickRep *report, bool monochrome, const QString &fileName);
void ExportCompositePdfGs(TQRCompositeReport *report, bool monochrome, const QString &fileName);
