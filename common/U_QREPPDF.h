#pragma once
// PDF through Ghostscript: the report's pages, drawn from their display list
// as a vector document whose text stays text, are handed to Ghostscript's
// pdfwrite device, found on the PATH as "gs", together with the document's
// title in UTF-16. The conversion is waited for with a time limit and
// checked, so a failure is reported instead of leaving a missing or broken
// file.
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

// The PDF path for a chosen name: absolute, its ending changed to ".pdf".
QString GhostscriptPdfPath(const QString &fileName);
// Writes the pages as a PDF through Ghostscript into the file
// (replaced only when the conversion succeeded). Throws EAppExec when
// Ghostscript fails or is missing, EInOutError when a file cannot be written.
void WritePdfThroughGhostscript(const TQRPageList &pages, const QString &pdfFile, const QString &title);

// Make the report (or the composite as a whole) and write its PDF (output kind 8).
// Nothing is written, and the user is told, when Ghostscript is missing.
void ExportReportPdfGs(TQuickRep *report, bool monochrome, const QString &fileName);
void ExportCompositePdfGs(TQRCompositeReport *report, bool monochrome, const QString &fileName);
