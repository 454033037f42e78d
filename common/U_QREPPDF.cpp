/*
 * Makes a report's PDF in three stages: its pages are drawn into a temporary PDF, Ghostscript
 * converts that file together with a small PostScript file holding the title, and the checked
 * result is copied to the chosen path. The two export functions are the entry points; they check
 * for Ghostscript before preparing the report and then hand pages, path and title to
 * WritePdfThroughGhostscript. A missing program ends an export with a message, whereas later
 * failures leave as exceptions. The search result is kept in one static value that serves the
 * whole process.
 */
#include "common/U_QREPPDF.h"

#include "common/appexec.h"
#include "common2/core/utlLocalize.h"
#include "common2/core/utlStdLib.h"
#include "platform/qr/QROutput.h"
#include "platform/qr/QRReport.h"
#include "platform/win/MessageBoxService.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

#include <optional>

namespace {

// Unset means not searched yet, while an empty string means searched and not found, so a failed
// search is remembered as well.
std::optional<QString> &ghostscriptFound()
{
    static std::optional<QString> found;
    return found;
}

// A PDF text string as UTF-16 (big-endian, with its byte-order mark), written
// in hex so that every character of a title survives as it is.
QByteArray pdfTextString(const QString &text)
{
    QByteArray hex = "<FEFF";
    // Setting bit 16 gives five hex digits, and dropping the first leaves four with their leading
    // zeros: "A" is 41, becomes 10041 and ends as 0041. A character outside the 16-bit range is
    // two QChars and so comes out as the surrogate pair UTF-16 needs.
    for (QChar c : text)
        hex += QByteArray::number(c.unicode() | 0x10000, 16).mid(1).toUpper();
    return hex + '>';
}

void removeFile(const QString &name)
{
    if (!name.isEmpty())
        QFile::remove(name);
}

} // namespace

QString FindGhostscript()
{
    if (!ghostscriptFound())
        ghostscriptFound() = QStandardPaths::findExecutable(QStringLiteral("gs"));
    return *ghostscriptFound();
}

void ResetGhostscriptSearch()
{
    ghostscriptFound().reset();
}

bool GhostscriptPdfAvailable()
{
    return !FindGhostscript().isEmpty();
}

void TellGhostscriptMissing()
{
    MessageDlg(LangText(QStringLiteral("Ghostscript (\"gs\") wurde nicht gefunden: die PDF-Datei kann auf diesem Weg "
                                       "nicht erzeugt werden.\r\nInstallieren Sie das Paket \"ghostscript\" oder "
                                       "wählen Sie eine andere PDF-Ausgabe."),
                        QStringLiteral("Ghostscript (\"gs\") was not found: the PDF file cannot be made this way.\r\n"
                                       "Install the package \"ghostscript\" or choose another PDF output.")),
               mtError, mbOK);
}

QString GhostscriptPdfPath(const QString &fileName)
{
    QString name = fileName.trimmed();
    // One pair of enclosing quotes is removed, since they would otherwise become part of the file
    // name.
    if (name.size() >= 2 && name.startsWith(QLatin1Char('"')) && name.endsWith(QLatin1Char('"')))
        name = name.mid(1, name.size() - 2);
    const QFileInfo info(name);
    const QString folder = info.absolutePath();
    // Only the last ending is replaced: "a.b.txt" becomes "a.b.pdf", and "report" becomes
    // "report.pdf".
    const QString base = info.suffix().isEmpty() ? info.fileName() : info.completeBaseName();
    return folder + QLatin1Char('/') + base + QStringLiteral(".pdf");
}

void WritePdfThroughGhostscript(const TQRPageList &pages, const QString &pdfFile, const QString &title)
{
    const QString gs = FindGhostscript();
    if (gs.isEmpty())
        throw EAppExecWinExec(QStringLiteral("Ghostscript (gs) was not found on the PATH"));
    const QString base = QFileInfo(pdfFile).completeBaseName();
    QString pagesFile, infoFile, outFile;
    MakeTempFileName(QStringLiteral("pdf"), false, base + QStringLiteral("-pages"), pagesFile);
    MakeTempFileName(QStringLiteral("ps"), false, base, infoFile);
    MakeTempFileName(QStringLiteral("pdf"), false, base, outFile);
    // Set up before the names are checked, so whatever was created is removed on every way out,
    // including exceptions. Names that stayed empty are skipped by removeFile.
    struct Cleanup
    {
        QStringList files;
        ~Cleanup()
        {
            for (const QString &f : files)
                removeFile(f);
        }
    } cleanup{{pagesFile, infoFile, outFile}};
    if (pagesFile.isEmpty() || infoFile.isEmpty() || outFile.isEmpty())
        throw EInOutError(QStringLiteral("Cannot create a temporary file for the Ghostscript route"));
    // Ghostscript is handed the pages drawn from the report's display list as
    // vectors, with their text as text, so the PDF it makes can be searched
    // and copied from like the other outputs.
    QRExportPdf(pages, pagesFile, title, QStringLiteral("Tessaro"), 600);
    // The title as PostScript's document information, in UTF-16.
    {
        QSaveFile info(infoFile);
        // Hex strings need no escaping, so parentheses or backslashes in a title cannot break the
        // PostScript syntax.
        const QByteArray mark = "[ /Title " + pdfTextString(title) + " /Creator "
                                + pdfTextString(QStringLiteral("Tessaro")) + " /DOCINFO pdfmark\n";
        if (!info.open(QIODevice::WriteOnly) || info.write(mark) != mark.size() || !info.commit())
            throw EInOutError(QStringLiteral("Cannot write file \"%1\"").arg(infoFile));
    }

    // TimeoutMs keeps its default of two minutes. Execute throws on a timeout, a crash or a
    // nonzero exit code, so the code after it runs only for exit code 0.
    TAppExec exec;
    exec.ExeName = gs;
    exec.Wait = true;
    exec.ChangeDir = false;
    exec.WindowState = aewMinimized;
    // Ghostscript reads '%' in an output name as a page-number format: the
    // temporary name is ours and has none; the file is moved into place after.
    QString output = outFile;
    output.replace(QLatin1Char('%'), QStringLiteral("%%"));
    // NOPAUSE and BATCH let Ghostscript run through without prompts and exit after the last file,
    // which a waited run depends on.
    exec.ExeParams = {QStringLiteral("-q"), QStringLiteral("-dNOPAUSE"), QStringLiteral("-dBATCH"),
                      QStringLiteral("-dSAFER"), QStringLiteral("-sDEVICE=pdfwrite"),
                      QStringLiteral("-dDEVICEXRESOLUTION=300"), QStringLiteral("-dDEVICEYRESOLUTION=300"),
                      QStringLiteral("-sOutputFile=") + output,
                      // 1.4 keeps a logo's transparency as it is; below it
                      // Ghostscript would flatten such a page into a picture.
                      QStringLiteral("-dCompatibilityLevel=1.4"), QStringLiteral("-dNOPLATFONTS"), QStringLiteral("-f"),
                      pagesFile, infoFile};
    exec.Execute();

    // An exit code of 0 is not enough: the file must have at least 8 bytes and begin with the PDF
    // signature. Using peek leaves the read position at 0, so the copy below includes the header.
    QFile result(outFile);
    if (!result.open(QIODevice::ReadOnly) || result.size() < 8 || !result.peek(5).startsWith("%PDF-"))
        throw EAppExecWinExec(QStringLiteral("Ghostscript did not write a PDF file"));
    QSaveFile target(pdfFile);
    if (!target.open(QIODevice::WriteOnly))
        throw EInOutError(QStringLiteral("Cannot create file \"%1\": %2").arg(pdfFile, target.errorString()));
    // Copied in pieces of 1 MiB, which also works across file systems. Write errors need no check
    // here because QSaveFile remembers them and commit then fails, leaving an existing target
    // untouched.
    while (!result.atEnd())
        target.write(result.read(1 << 20));
    if (!target.commit())
        throw EInOutError(QStringLiteral("Cannot write file \"%1\": %2").arg(pdfFile, target.errorString()));
}

void ExportReportPdfGs(TQuickRep *report, bool, const QString &fileName)
{
    if (!GhostscriptPdfAvailable()) {
        TellGhostscriptMissing();
        return;
    }
    // Pages are read only after Prepare. A report without pages returns quietly and leaves an
    // existing file as it was.
    report->Prepare(qrdMetafile);
    if (report->Pages().isEmpty())
        return;
    WritePdfThroughGhostscript(report->Pages(), GhostscriptPdfPath(fileName), report->ReportTitle);
}

void ExportCompositePdfGs(TQRCompositeReport *report, bool, const QString &fileName)
{
    if (!GhostscriptPdfAvailable()) {
        TellGhostscriptMissing();
        return;
    }
    report->Prepare(qrdMetafile);
    if (report->Pages().isEmpty())
        return;
    // The title is looked up by property name; if there is no such property, it is empty.
    WritePdfThroughGhostscript(report->Pages(), GhostscriptPdfPath(fileName),
                               report->property("ReportTitle").toString());
}
