/*
 * Turns a report or composite report into a preview, picture files, a multi-page TIFF or a PDF, on
 * request with one file set per dataset record. OutputReport settles the kind, registers the
 * matching PDF filters, checks permissions, gets a file name from a callback or a dialog and
 * passes the work to the writer of that kind. The writers add their page count to g_pagesFound,
 * which is reset before each file set and afterwards tells whether there was a page to write. The
 * output switch and the filter module are shared by the whole program, and the module has to exist
 * before the PDF filters are registered.
 */
#include "common/utlBitMap.h"
#include "common/U_QREPPDF.h"
#include "common/utlQRExport.h"
#include "common2/core/utlLocalize.h"

#include "common2/core/utlAbstractDBProcedures.h"
#include "common2/core/utlPrgState.h"
#include "platform/data/DB.h"
#include "platform/image/ImageWriters.h"
#include "platform/qr/QRDataSetSource.h"
#include "platform/qr/QRExport.h"
#include "platform/qr/QROutput.h"
#include "platform/qr/QRReport.h"
#include "platform/vcl/SysUtils.h"
#include "platform/win/MessageBoxService.h"

#include <QApplication>
#include <QButtonGroup>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QImageWriter>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QSaveFile>
#include <QToolButton>
#include <QVBoxLayout>

#include <memory>

namespace {

// Decides what OutputReport does with rokNone: true turns it into a preview, false leaves it to
// the file dialog or the caller's file name callback.
bool g_normalOutput = true;
// Pictures of pages are drawn at this resolution.
constexpr double PictureDpi = 150;

// The export filter module: one filter of each kind while it exists.
class Tdm_com_qr4_datamod : public QObject
{
public:
    // Every filter gets the module as its parent, so deleting the module deletes them all.
    Tdm_com_qr4_datamod()
    {
        setObjectName(QStringLiteral("dm_com_qr4_datamod"));
        auto *csv = new TQRCSVFilter(this);
        csv->setObjectName(QStringLiteral("QRCSVFilter1"));
        csv->Separator = QLatin1Char(',');
        (new TQRExcelFilter(this))->setObjectName(QStringLiteral("QRExcelFilter1"));
        auto *html = new TQRHTMLFilter(this);
        html->setObjectName(QStringLiteral("QRHTMLFilter1"));
        html->OnePagePerFile = false;
        html->PageLinks = false;
        html->FinalPage = 0;
        html->FirstLastLinks = false;
        html->Concatenate = false;
        html->ConcatCount = 1;
        html->LinkFont = QFont(QStringLiteral("Arial"), 12);
        auto *pdf = new TQRPDFFilter(this);
        pdf->setObjectName(QStringLiteral("QRPDFFilter1"));
        pdf->CompressionOn = false;
        (new TQRRTFFilter(this))->setObjectName(QStringLiteral("QRRTFFilter1"));
        (new TQRTextFilter(this))->setObjectName(QStringLiteral("QRTextFilter1"));
        auto *wmf = new TQRWMFFilter(this);
        wmf->setObjectName(QStringLiteral("QRWMFFilter1"));
        wmf->Enhanced = false;
        (new TQRXMLSFilter(this))->setObjectName(QStringLiteral("QRXMLSFilter1"));
        psPdf = new TPsQRPDFFilter(this);
        psPdf->setObjectName(QStringLiteral("PsQRPDFFilter1"));
    }
    // Kept as a member because PrepareReportOutputKinds registers and unregisters this filter on
    // each call; the module owns it as a child object.
    TPsQRPDFFilter *psPdf = nullptr;
};

// Returns the owning pointer itself by reference, so that callers can create the module in it and
// reset it. It is empty before CreateExportFilterModule and after utlBitMap_Finalize.
std::unique_ptr<Tdm_com_qr4_datamod> &filterModule()
{
    static std::unique_ptr<Tdm_com_qr4_datamod> module;
    return module;
}

TkvcQRPDFFilter *programPdfFilter()
{
    // The filter belongs to the module, so a QPointer is needed: it turns null when the module is
    // deleted, and the next call makes a new filter in the new module. Without a module the result
    // is null.
    static QPointer<TkvcQRPDFFilter> filter;
    if (!filter && filterModule()) {
        filter = new TkvcQRPDFFilter(filterModule().get());
        filter->setObjectName(QStringLiteral("kvcQRPDFFilter1"));
    }
    return filter;
}

bool isComposite(QObject *report)
{
    return qobject_cast<TQRCompositeReport *>(report) != nullptr;
}

// Prepares a report or composite and gives its pages (a composite's come from its first member).
// Pages the writers of the current output found (an empty report writes no file).
qsizetype g_pagesFound = 0;

TQRPageList preparedPages(QObject *report)
{
    if (auto *rep = qobject_cast<TQuickRep *>(report)) {
        // Prepare has to run before Pages is read. The page count is added, not assigned, since
        // the reset is done once per file set in writeReportFileSet.
        rep->Prepare(qrdMetafile);
        g_pagesFound += rep->Pages().size();
        return rep->Pages();
    }
    if (auto *comp = qobject_cast<TQRCompositeReport *>(report)) {
        comp->Prepare(qrdMetafile);
        g_pagesFound += comp->Pages().size();
        return comp->Pages();
    }
    // Also reached with a null report, which gives an empty name in the message.
    throw Exception(QStringLiteral("Not a report: %1").arg(report ? report->objectName() : QString()));
}

QString reportTitle(QObject *report)
{
    return report ? report->property("ReportTitle").toString() : QString();
}

void saveImage(const QImage &image, const QString &fileName, const char *format)
{
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // write leaves an existing file as it was.
    QSaveFile out(fileName);
    if (!out.open(QIODevice::WriteOnly))
        throw EInOutError(QStringLiteral("Cannot write file %1").arg(fileName));
    QImageWriter writer(&out, format);
    if (!writer.write(image) || !out.commit())
        throw EInOutError(QStringLiteral("Cannot write file %1: %2").arg(fileName, writer.errorString()));
}

QString baseAndEnding(const QString &fileName, const QStringList &exts, const QString &defaultEnding, QString &ending)
{
    QString base = fileName;
    QString found;
    // The ending comes back with its dot and in the user's own spelling: "List.JPEG" gives the
    // base "List" and the ending ".JPEG", while plain "List" gets the default ending.
    ending = StripFileExt(base, exts, &found) && !found.isEmpty() ? found : defaultEnding;
    return base;
}

enum class Pic { Bmp, Jpeg, Gif };

// Writes one file per page. Page 2 of "list.jpeg" becomes "list_P2.jpeg"; an empty report writes
// nothing. The number is left out only for a one-page GIF when numberSingle is false.
void writePictures(QObject *report, Pic pic, bool mono, const QString &fileName, bool numberSingle)
{
    QString ending;
    QString base;
    switch (pic) {
    case Pic::Bmp:
        base = baseAndEnding(fileName, {QStringLiteral("bmp")}, QStringLiteral(".bmp"), ending);
        // BMP and GIF names get the lower-case ending whatever was typed, so "LIST.BMP" becomes
        // "LIST_P1.bmp"; JPEG keeps the typed ending, because both .jpg and .jpeg are valid.
        ending = QStringLiteral(".bmp");
        break;
    case Pic::Jpeg:
        base = baseAndEnding(fileName, {QStringLiteral("jpg"), QStringLiteral("jpeg")}, QStringLiteral(".jpg"), ending);
        break;
    case Pic::Gif:
        base = baseAndEnding(fileName, {QStringLiteral("gif")}, QStringLiteral(".gif"), ending);
        ending = QStringLiteral(".gif");
        break;
    }
    const TQRPageList pages = preparedPages(report);
    for (int p = 0; p < pages.size(); ++p) {
        // The mono choice is already applied while the page is drawn; the conversions below only
        // adapt the image to the file format.
        QImage image = QRPageToImage(*pages.at(p), PictureDpi, mono);
        const QString name = (pic == Pic::Gif && !numberSingle && pages.size() == 1)
                                 ? base + ending
                                 : base + QStringLiteral("_P") + QString::number(p + 1) + ending;
        switch (pic) {
        case Pic::Bmp:
            // Colour bitmaps are reduced to a palette of at most 256 colours.
            if (!mono)
                image = image.convertToFormat(QImage::Format_Indexed8);
            saveImage(image, name, "bmp");
            break;
        // JPEG has no one-bit format, so a mono page is stored as 8-bit grey.
        case Pic::Jpeg: saveImage(mono ? image.convertToFormat(QImage::Format_Grayscale8) : image, name, "jpeg"); break;
        case Pic::Gif: WriteGif(image, name); break;
        }
    }
}

// TIFF: every page into one multi-page file, so that a report stays one document.
void writeTiff(QObject *report, const QString &fileName)
{
    QString ending;
    const QString base =
        baseAndEnding(fileName, {QStringLiteral("tif"), QStringLiteral("tiff")}, QStringLiteral(".tif"), ending);
    const TQRPageList pages = preparedPages(report);
    // Returns before a file is created; the page count stays at zero and the caller can tell the
    // user.
    if (pages.isEmpty())
        return;
    QList<QImage> images;
    // Pages are drawn in colour here, since this writer takes no mono choice. All images are held
    // in memory until the file is written.
    for (const auto &page : pages)
        images.append(QRPageToImage(*page, PictureDpi, false));
    WriteMultiPageTiff(images, base + ending);
}

void writePdf(QObject *report, const QString &fileName)
{
    QString ending;
    const QString base = baseAndEnding(fileName, {QStringLiteral("pdf")}, QStringLiteral(".pdf"), ending);
    const TQRPageList pages = preparedPages(report);
    if (pages.isEmpty())
        return;
    QRExportPdf(pages, base + ending, reportTitle(report), QStringLiteral("Kavlin Rovodirivi GmbH"));
}

// Kind 10: the program's own PDF, encrypted so that it can be printed but not changed.
void writeEncryptedPdf(QObject *report, const QString &fileName)
{
    QString ending;
    const QString base = baseAndEnding(fileName, {QStringLiteral("pdf")}, QStringLiteral(".pdf"), ending);
    const TQRPageList pages = preparedPages(report);
    if (pages.isEmpty())
        return;
    WriteEncryptedReportPdf(pages, base + ending, reportTitle(report));
}

// Disables a dataset's controls for a scope.
struct ControlsDisabled
{
    explicit ControlsDisabled(TDataSet *ds) : dataSet(ds)
    {
        if (dataSet)
            dataSet->DisableControls();
    }
    // Runs on an exception as well, so a failing export cannot leave the controls disabled. A null
    // dataset makes the whole guard do nothing.
    ~ControlsDisabled()
    {
        if (dataSet)
            dataSet->EnableControls();
    }
    TDataSet *dataSet;
};

void preview(QObject *report, quint8 flags)
{
    if (auto *rep = qobject_cast<TQuickRep *>(report)) {
        // Only a single report whose data source wraps a dataset can have controls disabled; the
        // guard then holds until Preview returns. A composite ignores the flags.
        TDataSet *ds = nullptr;
        if (flags & rofDisableControls)
            if (auto *src = dynamic_cast<TQRDataSetSource *>(rep->DataSet))
                ds = src->DataSet();
        ControlsDisabled guard(ds);
        rep->Preview();
    } else if (auto *comp = qobject_cast<TQRCompositeReport *>(report)) {
        comp->Preview();
    }
}

// Endings without the dot, as StripFileExt expects them. An empty list for other kinds makes
// StripFileExt cut off whatever ending it finds.
QStringList kindExtensions(quint8 kind)
{
    switch (kind) {
    case rokBmp: return {QStringLiteral("bmp")};
    case rokJpeg: return {QStringLiteral("jpg"), QStringLiteral("jpeg")};
    case rokGif: return {QStringLiteral("gif")};
    case rokTiff: return {QStringLiteral("tif"), QStringLiteral("tiff")};
    case rokPdfGs:
    case rokPdfPs:
    case rokPdfWp: return {QStringLiteral("pdf")};
    default: return {};
    }
}

} // namespace

void SetReportNormalOutput(bool normal)
{
    // This and SetReportGraphicOutput set the same switch from opposite sides, so the last call of
    // either one counts.
    g_normalOutput = normal;
}
void SetReportGraphicOutput(bool on)
{
    g_normalOutput = !on;
}
bool IsReportGraphicOutput()
{
    return !g_normalOutput;
}

void CreateExportFilterModule()
{
    // Repeated calls keep the existing module, so any output path may call this first without
    // losing filters that are already registered.
    if (!filterModule())
        filterModule() = std::make_unique<Tdm_com_qr4_datamod>();
}

void utlBitMap_Initialize()
{
    g_normalOutput = true;
}

void utlBitMap_Finalize()
{
    filterModule().reset();
}

void GetReportFileFilter(quint8 kind, QString &filter)
{
    // The top bit of the kind is masked off before the comparison. The result has the form
    // "text|pattern", which the file dialogs here split at the bar; other kinds give an empty
    // filter.
    switch (kind & 0x7F) {
    case rokBmp: filter = QStringLiteral("BMP Files|*.bmp"); break;
    case rokJpeg: filter = QStringLiteral("JPG Files|*.jpg"); break;
    case rokGif: filter = QStringLiteral("GIF Files|*.gif"); break;
    case rokTiff: filter = QStringLiteral("TIFF Files|*.tif"); break;
    case rokPdfGs:
    case rokPdfPs:
    case rokPdfWp: filter = QStringLiteral("PDF Files|*.pdf"); break;
    default: filter.clear();
    }
}

bool StripFileExt(QString &fileName, const QStringList &extensions, QString *found)
{
    // Takes off the first and the last character, so a name with an opening quote must have its
    // closing quote too. The quotes stay off even when no ending is found.
    if (fileName.startsWith(QLatin1Char('"')))
        fileName = fileName.mid(1, fileName.size() - 2);
    if (extensions.isEmpty()) {
        const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
        // A dot counts only after the last separator of either style: in "C:\a.b\list" the dot is
        // at 4 and the separator at 6, so the name stays whole.
        const qsizetype sep = qMax(fileName.lastIndexOf(QLatin1Char('\\')), fileName.lastIndexOf(QLatin1Char('/')));
        if (dot >= 0 && dot > sep) {
            if (found)
                *found = fileName.mid(dot);
            fileName.truncate(dot);
            return true;
        }
        return false;
    }
    // The dot is part of the comparison, so "listpdf" does not match "pdf". The first match wins,
    // and on no match *found is left untouched.
    for (const QString &ext : extensions) {
        const QString ending = QLatin1Char('.') + ext;
        if (fileName.endsWith(ending, Qt::CaseInsensitive)) {
            if (found)
                *found = fileName.right(ending.size());
            fileName.chop(ending.size());
            return true;
        }
    }
    return false;
}

void PrepareReportOutputKinds(QObject *report, quint16 &allowed, quint8 &kind)
{
    const bool composite = isComposite(report);
    // The masks carry one bit per kind. For a single report 1912 is bits 3 to 6 and 8 to 10; for a
    // composite 1144 lacks bits 8 and 9. An allowed value of 0 means the full mask, any other
    // value is cut down to it: 1912 asked for a composite leaves 1144.
    if (kind == rokNone) {
        const quint16 all = composite ? 1144 : 1912;
        allowed = allowed == 0 ? all : quint16(allowed & all);
    } else if (kind == rokPdf) {
        // The general PDF kind is settled here, so the code after this call has only concrete PDF
        // kinds to deal with.
        kind = rokPdfPs;
    } else if (kind == rokPreview && allowed == 0) {
        allowed = composite ? 1144 : 1784;
    }
    CreateExportFilterModule();
    Tdm_com_qr4_datamod *module = filterModule().get();
    // Both filters are taken out first and put back only if their bit is set, so that a choice
    // made for an earlier report does not carry over to this one.
    UnregisterQRExportFilter(module->psPdf);
    if (TkvcQRPDFFilter *own = programPdfFilter())
        UnregisterQRExportFilter(own);
    if (allowed & (1u << 9))
        RegisterQRExportFilter(module->psPdf);
    if (allowed & (1u << 10))
        RegisterQRExportFilter(programPdfFilter());
    // The PostScript route is offered only where Ghostscript is installed.
    if (!GhostscriptPdfAvailable())
        allowed &= quint16(~(1u << 8));
}

void ExportReportBmp(TQuickRep *r, bool mono, const QString &f)
{
    writePictures(r, Pic::Bmp, mono, f, true);
}
void ExportReportJpeg(TQuickRep *r, bool mono, const QString &f)
{
    writePictures(r, Pic::Jpeg, mono, f, true);
}
void ExportReportGif(TQuickRep *r, bool mono, const QString &f)
{
    writePictures(r, Pic::Gif, mono, f, false);
}
void ExportReportTiff(TQuickRep *r, const QString &f)
{
    writeTiff(r, f);
}
void ExportReportPdfPs(TQuickRep *r, const QString &f)
{
    writePdf(r, f);
}
void ExportReportPdfWp(TQuickRep *r, const QString &f)
{
    writeEncryptedPdf(r, f);
}
void ExportCompositeBmp(TQRCompositeReport *r, bool mono, const QString &f)
{
    writePictures(r, Pic::Bmp, mono, f, true);
}
void ExportCompositeJpeg(TQRCompositeReport *r, bool mono, const QString &f)
{
    writePictures(r, Pic::Jpeg, mono, f, true);
}
void ExportCompositeGif(TQRCompositeReport *r, bool mono, const QString &f)
{
    writePictures(r, Pic::Gif, mono, f, true);
}
void ExportCompositeTiff(TQRCompositeReport *r, const QString &f)
{
    writeTiff(r, f);
}
void ExportCompositePdfWp(TQRCompositeReport *r, const QString &f)
{
    writeEncryptedPdf(r, f);
}

void ExportCompositePdfPs(TQRCompositeReport *report, const QString &fileName)
{
    // Unlike the other composite writers this makes one PDF per member, each with the member's own
    // title. The number goes up only for members with pages: with three members and an empty
    // second one, "list.pdf" gives "list0.pdf" and "list1.pdf".
    QString base = fileName;
    StripFileExt(base, {QStringLiteral("pdf")}, nullptr);
    report->Prepare(qrdMetafile);
    int i = 0;
    for (const QPointer<TQuickRep> &member : report->Reports) {
        // A member that has been destroyed in the meantime leaves a null pointer in the list.
        if (!member)
            continue;
        // Prepare was called directly above and not through preparedPages, so the pages have to be
        // counted here.
        g_pagesFound += member->Pages().size();
        if (member->Pages().isEmpty())
            continue;
        const QString name = base + QString::number(i++) + QStringLiteral(".pdf");
        QRExportPdf(member->Pages(), name, member->ReportTitle, QStringLiteral("Kavlin Rovodirivi GmbH"));
    }
}

namespace {

void dispatchReportFile(QObject *report, quint8 kind, quint8 flags, const QString &fileName);

// The kinds that write files here.
bool writesFiles(quint8 kind)
{
    // The range test relies on the four picture kinds having consecutive values from rokBmp to
    // rokTiff.
    return (kind >= rokBmp && kind <= rokTiff) || kind == rokPdfGs || kind == rokPdfPs || kind == rokPdfWp;
}

void tellEmptyReport()
{
    MessageDlg(LangText(QStringLiteral("Der Bericht enthält keine Seiten: es wurde keine Datei geschrieben."),
                        QStringLiteral("The report has no pages: no file was written.")),
               mtInformation, mbOK);
}

// Writes the file set; false when the report had no page to write.
bool writeReportFileSet(QObject *report, quint8 kind, quint8 flags, const QString &fileName)
{
    // The reset belongs directly before the dispatch: the writers only add to the counter, and
    // pages of an earlier file set would hide an empty report.
    g_pagesFound = 0;
    dispatchReportFile(report, kind, flags, fileName);
    return g_pagesFound > 0;
}

} // namespace

void WriteReportFile(QObject *report, quint8 kind, quint8 flags, const QString &fileName)
{
    if (!writesFiles(kind))
        return;
    // Checked before anything is written, so that the user is told about Ghostscript and not about
    // an empty report.
    if (kind == rokPdfGs && !GhostscriptPdfAvailable()) {
        TellGhostscriptMissing();
        return;
    }
    if (!writeReportFileSet(report, kind, flags, fileName))
        tellEmptyReport();
}

namespace {

void dispatchReportFile(QObject *report, quint8 kind, quint8 flags, const QString &fileName)
{
    // Only the picture kinds other than TIFF and the Ghostscript PDF use the mono flag. An object
    // that is neither kind of report falls through both branches and leaves the page count at
    // zero.
    const bool mono = flags & rofMonochrome;
    if (auto *rep = qobject_cast<TQuickRep *>(report)) {
        switch (kind) {
        case rokBmp: ExportReportBmp(rep, mono, fileName); break;
        case rokJpeg: ExportReportJpeg(rep, mono, fileName); break;
        case rokGif: ExportReportGif(rep, mono, fileName); break;
        case rokTiff: ExportReportTiff(rep, fileName); break;
        case rokPdfGs:
            ExportReportPdfGs(rep, mono, fileName);
            // This export does its work outside the writers above, so the pages are counted from
            // the report afterwards. Only whether the total is above zero matters.
            g_pagesFound += rep->Pages().size();
            break;
        case rokPdfPs: ExportReportPdfPs(rep, fileName); break;
        case rokPdfWp: ExportReportPdfWp(rep, fileName); break;
        default: break;
        }
    } else if (auto *comp = qobject_cast<TQRCompositeReport *>(report)) {
        switch (kind) {
        case rokBmp: ExportCompositeBmp(comp, mono, fileName); break;
        case rokJpeg: ExportCompositeJpeg(comp, mono, fileName); break;
        case rokGif: ExportCompositeGif(comp, mono, fileName); break;
        case rokTiff: ExportCompositeTiff(comp, fileName); break;
        case rokPdfGs:
            ExportCompositePdfGs(comp, mono, fileName);
            g_pagesFound += comp->Pages().size();
            break;
        case rokPdfPs: ExportCompositePdfPs(comp, fileName); break;
        case rokPdfWp: ExportCompositePdfWp(comp, fileName); break;
        default: break;
        }
    }
}

} // namespace

void OutputReport(QObject *report, quint16 allowed, quint8 kind, quint8 flags, const TReportFileNameProc &fileNameProc,
                  TDataSet *dataSet)
{
    // Order matters below: rokNone becomes a preview before the kinds are prepared, and the
    // preparation settles the PDF kind and the allowed mask that the dialog reads.
    CreateExportFilterModule();
    if (kind == rokNone && g_normalOutput)
        kind = rokPreview;
    PrepareReportOutputKinds(report, allowed, kind);
    if (kind == rokPreview) {
        preview(report, flags);
        return;
    }
    // The preparation only removes Ghostscript from the allowed mask; a caller that asks for this
    // kind directly is stopped here.
    if (kind == rokPdfGs && !GhostscriptPdfAvailable()) {
        TellGhostscriptMissing();
        return;
    }
    QString fileName;
    if (!fileNameProc) {
        if (kind == rokNone) {
            // Without this permission the user still gets the preview instead of the file dialog.
            if (!IsActionAllowed(nullptr, nullptr, 19, 0)) {
                preview(report, flags);
                return;
            }
            if (!AskGraphicOutput(allowed, kind, fileName, flags))
                return;
            // The dialog reports rokPreview when its print button was used, as no format is
            // selected then.
            if (kind == rokPreview) {
                preview(report, flags);
                return;
            }
            if (fileName.isEmpty())
                return;
        } else {
            if (!IsActionAllowed(nullptr, nullptr, 19, 1))
                return;
            QString filter;
            GetReportFileFilter(kind, filter);
            const QStringList parts = filter.split(QLatin1Char('|'));
            // Rewrites "BMP Files|*.bmp" as "BMP Files (*.bmp)", the form Qt expects. Anything
            // that does not split into two parts gives no filter.
            const QString qtFilter =
                parts.size() == 2 ? parts.at(0) + QStringLiteral(" (") + parts.at(1) + QLatin1Char(')') : QString();
            fileName = QFileDialog::getSaveFileName(nullptr, QString(), QString(), qtFilter);
            if (fileName.isEmpty())
                return;
        }
    }
    // Applies to every route that writes files, including a file name from the callback, which has
    // passed no check so far.
    if (!IsActionAllowed(nullptr, nullptr, 19, 1))
        return;
    // A dataset handed in by the caller takes precedence; the flag only fills in the report's own
    // dataset. A composite has none to offer, so it is written once.
    if (!dataSet && (flags & rofPerRecord))
        if (auto *rep = qobject_cast<TQuickRep *>(report))
            if (auto *src = dynamic_cast<TQRDataSetSource *>(rep->DataSet))
                dataSet = src->DataSet();
    if (!dataSet) {
        if (fileNameProc)
            fileNameProc(fileName);
        WriteReportFile(report, kind, flags, fileName);
        return;
    }
    // The record number goes before the file's ending, so that every file
    // set keeps the ending its format needs.
    QString base = fileName;
    QString ending;
    // For record 3, "list.pdf" is split into "list" and ".pdf" and becomes "list_L3.pdf". A name
    // without a fitting ending leaves the ending empty, and the writer adds its default.
    StripFileExt(base, kindExtensions(kind), &ending);
    ControlsDisabled guard(dataSet);
    int n = 0;
    bool anyPages = false;
    dataSet->First();
    while (!dataSet->Eof()) {
        ++n;
        // The callback is asked again for every record, and it must give a different name each
        // time or the files overwrite each other.
        if (fileNameProc)
            fileNameProc(fileName);
        else
            fileName = base + QStringLiteral("_L") + QString::number(n) + ending;
        // The report walks its dataset while it is made; the record loop
        // goes on from the record it stood on.
        const TBookmark here = dataSet->GetBookmark();
        // The call stands on the left of the "or" on purpose: the other way round, the first
        // record with pages would keep all later ones from being written.
        anyPages = writeReportFileSet(report, kind, flags, fileName) || anyPages;
        dataSet->GotoBookmark(here);
        dataSet->Next();
    }
    // Told once after the loop, and only if no record gave a page; single empty records pass
    // without a message.
    if (!anyPages && writesFiles(kind))
        tellEmptyReport();
}

// --- the dialog ----------------------------------------------------------------------------------------------

TSetBitMapForm::TSetBitMapForm(quint16 allowed, QWidget *parent) : TkvcEachForm(parent)
{
    setObjectName(QStringLiteral("SetBitMapForm"));
    SetCaption(QStringLiteral("Ausgabe in Grafikdatei"));
    setAcceptDrops(true);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Dateiname"), this));
    auto *row = new QHBoxLayout;
    fne = new QLineEdit(this);
    fne->setObjectName(QStringLiteral("fne"));
    auto *browse = new QToolButton(this);
    browse->setText(QStringLiteral("..."));
    row->addWidget(fne);
    row->addWidget(browse);
    layout->addLayout(row);
    auto *rg = new QGroupBox(QStringLiteral("Format"), this);
    rg->setObjectName(QStringLiteral("rg_format"));
    auto *rgl = new QVBoxLayout(rg);
    auto *group = new QButtonGroup(this);
    // Appends to FormatItems and Kinds together, so that the same index means the same format in
    // both lists; SelectedKind depends on this.
    auto addItem = [&](const QString &text, quint8 kind) {
        auto *b = new QRadioButton(text, rg);
        rgl->addWidget(b);
        group->addButton(b);
        FormatItems.append(b);
        Kinds.append(kind);
        // The signal also comes from the button that loses its mark, so only the newly checked one
        // updates the filter.
        connect(b, &QRadioButton::toggled, this, [this](bool on) {
            if (on)
                updateFilter();
        });
    };
    // SelectFormat addresses these four by position, so their order must stay BMP, TIF, GIF, JPG,
    // with the PDF items after them.
    addItem(QStringLiteral("BMP"), rokBmp);
    addItem(QStringLiteral("TIF"), rokTiff);
    addItem(QStringLiteral("GIF"), rokGif);
    addItem(QStringLiteral("JPG"), rokJpeg);
    if (allowed & (1u << 8))
        addItem(QStringLiteral("PDF (3)"), rokPdfGs);
    if (allowed & (1u << 9))
        addItem(QStringLiteral("PDF"), rokPdfPs);
    if (allowed & (1u << 10))
        addItem(QStringLiteral("PDF (2)"), rokPdfWp);
    layout->addWidget(rg);
    auto *colours = new QGroupBox(QStringLiteral("Farben"), this);
    auto *cl = new QHBoxLayout(colours);
    rbMono = new QRadioButton(QStringLiteral("Mono"), colours);
    rbColor = new QRadioButton(QStringLiteral("Color"), colours);
    rbColor->setChecked(true);
    cl->addWidget(rbMono);
    cl->addWidget(rbColor);
    layout->addWidget(colours);
    auto *buttons = new QHBoxLayout;
    auto *ok = new QPushButton(QStringLiteral("&Speichern"), this);
    ok->setObjectName(QStringLiteral("b_ok"));
    auto *cancel = new QPushButton(QStringLiteral("&Abbrechen"), this);
    cancel->setObjectName(QStringLiteral("b_cancel"));
    auto *print = new QPushButton(QStringLiteral("&Drucken"), this);
    print->setObjectName(QStringLiteral("b_print"));
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    buttons->addWidget(print);
    layout->addLayout(buttons);
    connect(ok, &QPushButton::clicked, this, [this]() { SetModalResult(mrOk); });
    connect(cancel, &QPushButton::clicked, this, [this]() { SetModalResult(mrCancel); });
    connect(print, &QPushButton::clicked, this, [this]() { Print(); });
    connect(browse, &QToolButton::clicked, this, [this]() {
        // The filter is read at click time, so the file dialog follows the format that is selected
        // then.
        const QStringList parts = m_filter.split(QLatin1Char('|'));
        const QString qtFilter =
            parts.size() == 2 ? parts.at(0) + QStringLiteral(" (") + parts.at(1) + QLatin1Char(')') : QString();
        const QString name = QFileDialog::getSaveFileName(this, QString(), fne->text(), qtFilter);
        if (!name.isEmpty())
            fne->setText(name);
    });
}

// With no format checked, which is the state Print leaves behind, the answer is rokPreview.
quint8 TSetBitMapForm::SelectedKind() const
{
    for (int i = 0; i < FormatItems.size(); ++i)
        if (FormatItems.at(i)->isChecked())
            return Kinds.at(i);
    return rokPreview;
}

void TSetBitMapForm::SelectFormat(const QString &format)
{
    int index = 0;
    // The positions match the first four buttons of the dialog. The stored names differ from the
    // captions: "JPEG" here belongs to the button "JPG".
    const QStringList pictures = {QStringLiteral("BMP"), QStringLiteral("TIF"), QStringLiteral("GIF"),
                                  QStringLiteral("JPEG")};
    if (pictures.contains(format)) {
        index = int(pictures.indexOf(format));
    } else if (format == QLatin1String("PDF")) {
        // Picks the first PDF button that is present, since the allowed mask decides which ones
        // exist. With none, or with an unknown format, the index stays 0, which is BMP.
        for (int i = 4; i < Kinds.size(); ++i)
            if (Kinds.at(i) >= rokPdfGs) {
                index = i;
                break;
            }
    }
    FormatItems.at(index)->setChecked(true);
}

void TSetBitMapForm::Print()
{
    // A checked item of an exclusive group can only be cleared with the group off.
    QButtonGroup *group = FormatItems.first()->group();
    // Exclusive mode has to come back after the clearing. The dialog then closes with mrOk, and
    // the missing selection tells the caller to show the preview.
    group->setExclusive(false);
    for (QRadioButton *b : FormatItems)
        b->setChecked(false);
    group->setExclusive(true);
    SetModalResult(mrOk);
}

void TSetBitMapForm::updateFilter()
{
    GetReportFileFilter(SelectedKind(), m_filter);
}

void TSetBitMapForm::dragEnterEvent(QDragEnterEvent *event)
{
    if (event->mimeData()->hasUrls())
        event->acceptProposedAction();
}

void TSetBitMapForm::dropEvent(QDropEvent *event)
{
    const QList<QUrl> urls = event->mimeData()->urls();
    // Only the first dropped item is used, and only if it is a local file; the selected format
    // stays as it is.
    if (!urls.isEmpty() && urls.first().isLocalFile()) {
        fne->setText(urls.first().toLocalFile());
        updateFilter();
    }
}

bool AskGraphicOutput(quint16 allowed, quint8 &kind, QString &fileName, quint8 &flags)
{
    TSetBitMapForm form(allowed);
    QString folder, name, format;
    ReadPrgStateStr(QStringLiteral("Print"), QStringLiteral("PicturesDirectory"), folder);
    ReadPrgStateStr(QStringLiteral("Print"), QStringLiteral("PicturesName"), name);
    ReadPrgStateStr(QStringLiteral("Print"), QStringLiteral("PictureFormat"), format);
    // Suggests the last folder and name: "C:/out" without a stored name gives "C:/out/report".
    // Without a stored folder the field starts empty.
    fileName =
        folder.isEmpty() ? QString() : folder + QLatin1Char('/') + (name.isEmpty() ? QStringLiteral("report") : name);
    form.fne->setText(QDir::toNativeSeparators(fileName));
    form.SelectFormat(format.isEmpty() ? QStringLiteral("BMP") : format);
    (flags & rofMonochrome ? form.rbMono : form.rbColor)->setChecked(true);
    if (form.ShowModal() != mrOk)
        return false;
    fileName = form.fne->text().trimmed();
    // Paths pasted with quotes around them are accepted; the quotes go only when both are there.
    if (fileName.size() >= 2 && fileName.startsWith(QLatin1Char('"')) && fileName.endsWith(QLatin1Char('"')))
        fileName = fileName.mid(1, fileName.size() - 2);
    if (fileName.isEmpty())
        return false;
    kind = form.SelectedKind();
    // The flag is both input and output: it presets the colour choice above and carries the user's
    // answer back, while the other flag bits are kept.
    if (form.rbMono->isChecked())
        flags |= rofMonochrome;
    else
        flags &= quint8(~rofMonochrome);
    QString kindText;
    switch (kind) {
    case rokBmp: kindText = QStringLiteral("BMP"); break;
    case rokJpeg: kindText = QStringLiteral("JPEG"); break;
    case rokGif: kindText = QStringLiteral("GIF"); break;
    case rokTiff: kindText = QStringLiteral("TIF"); break;
    // All PDF kinds are stored under one name, so next time SelectFormat chooses the first PDF
    // button on offer.
    default: kindText = QStringLiteral("PDF"); break;
    }
    // A preview leaves the remembered folder, name and format alone.
    if (kind != rokPreview) {
        const QString path = QDir::fromNativeSeparators(fileName);
        const qsizetype sep = path.lastIndexOf(QLatin1Char('/'));
        // "D:\out\list.pdf" is stored as folder "D:/out" and name "list.pdf". A bare name without
        // a separator changes only the remembered format.
        if (sep >= 0) {
            WritePrgStateStr(QStringLiteral("Print"), QStringLiteral("PicturesDirectory"), path.left(sep));
            WritePrgStateStr(QStringLiteral("Print"), QStringLiteral("PicturesName"), path.mid(sep + 1));
        }
        WritePrgStateStr(QStringLiteral("Print"), QStringLiteral("PictureFormat"), kindText);
    }
    return true;
}
