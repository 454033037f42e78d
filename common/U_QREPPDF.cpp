#include "common/U_QREPPDF.h"

#include "common/appexec.h"
#include "common2/core/utlLocalize.h"
#include "common2/core/utlStdLib.h"
#include "platform/qr/QRReport.h"
#include "platform/win/MessageBoxService.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

#include <optional>

namespace {

std::optional<QString> &ghostscriptFound()
{
    static std::optional<QString> found;
    return found;
}

// ASCII85 with the end mark, lines of at most 76 characters.
QByteArray ascii85(const QByteArray &data)
{
    QByteArray out;
    out.reserve(data.size() * 5 / 4 + data.size() / 76 + 8);
    int column = 0;
    auto put = [&](char c) {
        out.append(c);
        if (++column == 76) {
            out.append('\n');
            column = 0;
        }
    };
    const auto *p = reinterpret_cast<const unsigned char *>(data.constData());
    const qsizetype n = data.size();
    qsizetype i = 0;
    for (; i + 4 <= n; i += 4) {
        const quint32 v = (quint32(p[i]) << 24) | (quint32(p[i + 1]) << 16) | (quint32(p[i + 2]) << 8) | p[i + 3];
        if (v == 0) {
            put('z');
            continue;
        }
        char c[5];
        quint32 r = v;
        for (int k = 4; k >= 0; --k) {
            c[k] = char('!' + r % 85);
            r /= 85;
        }
        for (char ch : c)
            put(ch);
    }
    if (const qsizetype rest = n - i; rest > 0) {
        quint32 v = 0;
        for (qsizetype k = 0; k < 4; ++k)
            v = (v << 8) | (k < rest ? p[i + k] : 0);
        char c[5];
        for (int k = 4; k >= 0; --k) {
            c[k] = char('!' + v % 85);
            v /= 85;
        }
        for (qsizetype k = 0; k < rest + 1; ++k)
            put(c[k]);
    }
    out.append("~>\n");
    return out;
}

// A DSC comment takes one line of printable characters.
QByteArray commentText(const QString &text)
{
    QByteArray out;
    for (QChar c : text)
        out.append(c.unicode() >= 0x20 && c.unicode() < 0x7F ? char(c.unicode()) : '?');
    return out.left(200);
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

void WritePostScriptPages(const TQRPageList &pages, const QString &fileName, const QString &title, int dpi)
{
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        throw EInOutError(QStringLiteral("Cannot create file \"%1\": %2").arg(fileName, file.errorString()));
    auto points = [](double mm) { return qRound(mm / 25.4 * 72.0); };
    int maxW = 0, maxH = 0;
    for (const auto &page : pages) {
        maxW = qMax(maxW, points(page->SizeMM().width()));
        maxH = qMax(maxH, points(page->SizeMM().height()));
    }
    QByteArray head;
    head += "%!PS-Adobe-3.0\n%%Creator: Tessaro\n%%Title: " + commentText(title) + "\n";
    head += "%%Pages: " + QByteArray::number(pages.size()) + "\n";
    head += "%%BoundingBox: 0 0 " + QByteArray::number(maxW) + ' ' + QByteArray::number(maxH) + "\n";
    head += "%%LanguageLevel: 3\n%%EndComments\n%%BeginProlog\n%%EndProlog\n";
    file.write(head);
    for (int i = 0; i < pages.size(); ++i) {
        const TQRPage &page = *pages.at(i);
        const int w = points(page.SizeMM().width());
        const int h = points(page.SizeMM().height());
        const QImage image = QRPageToImage(page, dpi).convertToFormat(QImage::Format_RGB888);
        QByteArray rows;
        rows.reserve(qsizetype(image.width()) * 3 * image.height());
        for (int y = 0; y < image.height(); ++y)
            rows.append(reinterpret_cast<const char *>(image.constScanLine(y)), qsizetype(image.width()) * 3);
        // qCompress puts the length before a zlib stream, which FlateDecode reads as it stands.
        const QByteArray zlib = qCompress(rows, 6).mid(4);
        const QByteArray n = QByteArray::number(i + 1);
        const QByteArray iw = QByteArray::number(image.width());
        const QByteArray ih = QByteArray::number(image.height());
        QByteArray pageHead;
        pageHead += "%%Page: " + n + ' ' + n + "\n";
        pageHead += "%%PageBoundingBox: 0 0 " + QByteArray::number(w) + ' ' + QByteArray::number(h) + "\n";
        pageHead += "%%BeginPageSetup\n<< /PageSize [" + QByteArray::number(w) + ' ' + QByteArray::number(h)
                    + "] >> setpagedevice\n%%EndPageSetup\n";
        pageHead +=
            "gsave\n" + QByteArray::number(w) + ' ' + QByteArray::number(h) + " scale\n/DeviceRGB setcolorspace\n";
        pageHead += "<< /ImageType 1 /Width " + iw + " /Height " + ih
                    + " /BitsPerComponent 8 /Decode [0 1 0 1 0 1]"
                      " /ImageMatrix ["
                    + iw + " 0 0 -" + ih + " 0 " + ih
                    + "]"
                      " /DataSource currentfile /ASCII85Decode filter /FlateDecode filter >> image\n";
        file.write(pageHead);
        file.write(ascii85(zlib));
        file.write("grestore\nshowpage\n");
    }
    file.write("%%Trailer\n%%EOF\n");
    if (!file.commit())
        throw EInOutError(QStringLiteral("Cannot write file \"%1\": %2").arg(fileName, file.errorString()));
}

QString GhostscriptPdfPath(const QString &fileName)
{
    QString name = fileName.trimmed();
    if (name.size() >= 2 && name.startsWith(QLatin1Char('"')) && name.endsWith(QLatin1Char('"')))
        name = name.mid(1, name.size() - 2);
    const QFileInfo info(name);
    const QString folder = info.absolutePath();
    const QString base = info.suffix().isEmpty() ? info.fileName() : info.completeBaseName();
    return folder + QLatin1Char('/') + base + QStringLiteral(".pdf");
}

void WritePdfThroughGhostscript(const TQRPageList &pages, const QString &pdfFile, const QString &title)
{
    const QString gs = FindGhostscript();
    if (gs.isEmpty())
        throw EAppExecWinExec(QStringLiteral("Ghostscript (gs) was not found on the PATH"));
    const QString base = QFileInfo(pdfFile).completeBaseName();
    QString psFile, outFile;
    MakeTempFileName(QStringLiteral("ps"), false, base, psFile);
    MakeTempFileName(QStringLiteral("pdf"), false, base, outFile);
    struct Cleanup
    {
        QString a, b;
        ~Cleanup()
        {
            removeFile(a);
            removeFile(b);
        }
    } cleanup{psFile, outFile};
    if (psFile.isEmpty() || outFile.isEmpty())
        throw EInOutError(QStringLiteral("Cannot create a temporary file for the PostScript route"));
    WritePostScriptPages(pages, psFile, title);

    TAppExec exec;
    exec.ExeName = gs;
    exec.Wait = true;
    exec.ChangeDir = false;
    exec.WindowState = aewMinimized;
    // Ghostscript reads '%' in an output name as a page-number format: the
    // temporary name is ours and has none; the file is moved into place after.
    QString output = outFile;
    output.replace(QLatin1Char('%'), QStringLiteral("%%"));
    exec.ExeParams = {QStringLiteral("-q"),
                      QStringLiteral("-dNOPAUSE"),
                      QStringLiteral("-dBATCH"),
                      QStringLiteral("-dSAFER"),
                      QStringLiteral("-sDEVICE=pdfwrite"),
                      QStringLiteral("-dDEVICEXRESOLUTION=300"),
                      QStringLiteral("-dDEVICEYRESOLUTION=300"),
                      QStringLiteral("-sOutputFile=") + output,
                      QStringLiteral("-dCompatibilityLevel=1.2"),
                      QStringLiteral("-dNOPLATFONTS"),
                      QStringLiteral("-f"),
                      psFile};
    exec.Execute();

    QFile result(outFile);
    if (!result.open(QIODevice::ReadOnly) || result.size() < 8 || !result.peek(5).startsWith("%PDF-"))
        throw EAppExecWinExec(QStringLiteral("Ghostscript did not write a PDF file"));
    QSaveFile target(pdfFile);
    if (!target.open(QIODevice::WriteOnly))
        throw EInOutError(QStringLiteral("Cannot create file \"%1\": %2").arg(pdfFile, target.errorString()));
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
    WritePdfThroughGhostscript(report->Pages(), GhostscriptPdfPath(fileName),
                               report->property("ReportTitle").toString());
}
