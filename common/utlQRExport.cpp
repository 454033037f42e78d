/*
 * Turns report pages into an encrypted PDF file by two routes. Export on a filter drives Start,
 * then NewPage and EndPage per page, then Finish; the document layer maps these to BeginDocument
 * and EndDocument, and the PDF layer draws. WriteEncryptedReportPdf does the same in one function
 * and throws instead of showing messages. Both draw into a memory buffer first, encrypt the
 * finished bytes and commit them through QSaveFile. In the filter classes m_aborted stops the page
 * loop and keeps EndDocument from running.
 */
#include "common/utlQRExport.h"

#include "common2/core/utlLocalize.h"
#include "modules/pdfcrypt/PdfCryptModule.h"
#include "platform/vcl/OptionalModules.h"
#include "platform/win/MessageBoxService.h"

#include <QBuffer>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>

namespace {

constexpr int kPdfDpi = 600;

QString tellPages(const QList<int> &pages)
{
    QStringList numbers;
    for (int p : pages)
        numbers << QString::number(p);
    return numbers.join(QStringLiteral(", "));
}

} // namespace

// --- base filter -----------------------------------------------------------------------------------------------

void TkvcQRExportFilter::Start(double, double)
{
    m_aborted = false;
    m_pageCounter = 0;
}

void TkvcQRExportFilter::NewPage()
{
    // The counter rises before DoNewPage, so it holds the 1-based number of the current page there
    // and in EndPage.
    if (m_aborted)
        return;
    ++m_pageCounter;
    DoNewPage();
}

void TkvcQRExportFilter::Export(const TQRPageList &pages, const QString &fileName, const QString &title)
{
    m_fileName = fileName;
    m_title = title;
    m_pages = &pages;
    // The page list belongs to the caller, so the pointer to it is cleared on every way out,
    // including an exception from a filter method.
    struct Reset
    {
        const TQRPageList *&pages;
        ~Reset() { pages = nullptr; }
    } reset{m_pages};
    if (pages.isEmpty())
        return;
    // Start takes tenths of a millimetre from the first page: A4, 210 by 297 mm, arrives as 2100
    // by 2970. Later pages may differ in size.
    const QSizeF first = pages.first()->SizeMM();
    Start(first.width() * 10, first.height() * 10);
    for (qsizetype i = 0; i < pages.size() && !m_aborted; ++i) {
        NewPage();
        EndPage();
    }
    Finish();
}

// --- document filter --------------------------------------------------------------------------------------------

void TkvcQRDocumentFilter::Start(double paperWidth, double paperHeight)
{
    TkvcQRExportFilter::Start(paperWidth, paperHeight);
    m_pageCount = m_pages ? int(m_pages->size()) : 0;
    // The height must be zero while it is converted, because the PDF filter's YToDocUnits measures
    // from the bottom once it is set. For A4, 2970 / 254 * 72 gives about 841.9 points; a height
    // left from an earlier export would be used as the base instead.
    m_pageHeight = 0;
    m_pageHeight = YToDocUnits(paperHeight);
    m_pageWidth = XToDocUnits(paperWidth);
    BeginDocument();
}

void TkvcQRDocumentFilter::Finish()
{
    if (!m_aborted)
        EndDocument();
}

// --- PDF filter -------------------------------------------------------------------------------------------------

struct TkvcQRPDFFilter::Writer
{
    QSaveFile target;
    QBuffer plain;
    std::unique_ptr<QPdfWriter> pdf;
    QPainter painter;
};

TkvcQRPDFFilter::TkvcQRPDFFilter(QObject *owner) : TkvcQRDocumentFilter(owner) {}

TkvcQRPDFFilter::~TkvcQRPDFFilter() = default;

void TkvcQRPDFFilter::BeginDocument()
{
    m_failed.clear();
    auto w = std::make_unique<Writer>();
    // Opening the target now reports an unwritable path before any page is drawn, though its
    // content is written in EndDocument.
    w->target.setFileName(m_fileName);
    // The file is made at the end, from the finished document: a failed
    // export leaves what was there before.
    if (m_fileName.isEmpty() || !w->target.open(QIODevice::WriteOnly) || !w->plain.open(QIODevice::WriteOnly)) {
        m_aborted = true;
        MessageDlg(QStringLiteral("File could not be created.\r\nMake sure it is not in use or specify another name"),
                   mtError, mbOK);
        return;
    }
    w->pdf = std::make_unique<QPdfWriter>(&w->plain);
    w->pdf->setTitle(m_title);
    w->pdf->setCreator(QStringLiteral("Tessaro"));
    w->pdf->setResolution(kPdfDpi);
    w->pdf->setPageMargins(QMarginsF(0, 0, 0, 0));
    m_writer = std::move(w);
}

void TkvcQRPDFFilter::EndPage()
{
    // The counter is 1-based and the list 0-based, so page 1 is read at index 0; a count outside
    // the list draws nothing.
    if (m_pageCounter == 0 || m_aborted || !m_writer || !m_pages || m_pageCounter > m_pages->size())
        return;
    const TQRPage &page = *m_pages->at(m_pageCounter - 1);
    Writer &w = *m_writer;
    const QSizeF mm = page.SizeMM();
    // Size and orientation apply to the page started next, so they must be set before
    // painter.begin for the first page and before newPage for the others.
    w.pdf->setPageSize(QPageSize(mm, QPageSize::Millimeter, QString(), QPageSize::ExactMatch));
    w.pdf->setPageOrientation(QPageLayout::Portrait);
    if (m_pageCounter == 1) {
        if (!w.painter.begin(w.pdf.get())) {
            m_aborted = true;
            MessageDlg(
                QStringLiteral("File could not be created.\r\nMake sure it is not in use or specify another name"),
                mtError, mbOK);
            return;
        }
    } else {
        w.pdf->newPage();
    }
    // Saving and restoring the painter keeps a transform or clip left by one page, even a failed
    // one, from reaching the next.
    try {
        w.painter.save();
        DrawPage(w.painter, page, m_pageCounter);
        w.painter.restore();
    } catch (...) {
        // The page stays, without its picture; the user is told at the end.
        w.painter.restore();
        m_failed.append(m_pageCounter);
    }
}

void TkvcQRPDFFilter::DrawPage(QPainter &painter, const TQRPage &page, int)
{
    const QSizeF mm = page.SizeMM();
    // The target rectangle is in device dots: 210 mm / 25.4 * 600 is about 4961 across, and 297 mm
    // about 7016 down. It relies on the zero margins and the resolution set in BeginDocument.
    QRRenderPage(page, painter, QRectF(0, 0, mm.width() / 25.4 * kPdfDpi, mm.height() / 25.4 * kPdfDpi));
}

void TkvcQRPDFFilter::EndDocument()
{
    if (!m_writer)
        return;
    // Taking the writer out of the member frees it on each return below and leaves the filter
    // ready for another export.
    std::unique_ptr<Writer> w = std::move(m_writer);
    if (w->painter.isActive())
        w->painter.end();
    // Ending the painter and destroying the PDF writer completes the document, so both must come
    // before the buffer is read for encryption.
    w->pdf.reset();
    try {
        const QByteArray encrypted = EncryptPdfPrintOnly(w->plain.data(), QStringLiteral("Kavlin Rovodirivi GmbH"));
        // A short write counts as a failure, and the existing file is replaced only when commit
        // succeeds.
        if (w->target.write(encrypted) != encrypted.size() || !w->target.commit())
            throw EInOutError(w->target.errorString());
    } catch (const EModuleNotLoaded &e) {
        w->target.cancelWriting();
        MessageDlg(e.Message(), mtError, mbOK);
        return;
    } catch (const std::exception &) {
        w->target.cancelWriting();
        MessageDlg(QStringLiteral("File could not be created.\r\nMake sure it is not in use or specify another name"),
                   mtError, mbOK);
        return;
    }
    // Reached only after a successful commit, so the file exists although the listed pages lack
    // their picture.
    if (!m_failed.isEmpty())
        MessageDlg(LangText(QStringLiteral("Die PDF-Datei wurde geschrieben, aber diese Seiten konnten nicht "
                                           "gezeichnet werden und sind leer: %1"),
                            QStringLiteral("The PDF file was written, but these pages could not be drawn and are "
                                           "empty: %1"))
                       .arg(tellPages(m_failed)),
                   mtWarning, mbOK);
}

// The work is done by an optional module loaded on demand. Its status and message go to
// RaiseModuleStatus, so the bytes are returned only if that call lets control pass.
QByteArray EncryptPdfPrintOnly(const QByteArray &pdf, const QString &producer)
{
    const auto &module = OptionalModule<TPdfCryptModule>(TESSARO_PDFCRYPT_MODULE, TESSARO_PDFCRYPT_ENTRY);
    QByteArray encrypted;
    QString message;
    RaiseModuleStatus(module.EncryptPrintOnly(pdf, producer, &encrypted, &message), message);
    return encrypted;
}

// An empty page list returns without touching the file. Unlike the filter, an exception while
// drawing a page ends the whole export, and since the target is opened last, the old file is then
// still there.
void WriteEncryptedReportPdf(const TQRPageList &pages, const QString &fileName, const QString &title)
{
    if (pages.isEmpty())
        return;
    QBuffer plain;
    plain.open(QIODevice::WriteOnly);
    {
        // The writer lives in an inner block so that it is gone, and the PDF complete, before the
        // buffer is encrypted. The painter is declared after it and therefore ends first if an
        // exception leaves the block.
        QPdfWriter pdf(&plain);
        pdf.setTitle(title);
        pdf.setCreator(QStringLiteral("Tessaro"));
        pdf.setResolution(kPdfDpi);
        pdf.setPageMargins(QMarginsF(0, 0, 0, 0));
        QPainter painter;
        for (qsizetype i = 0; i < pages.size(); ++i) {
            const TQRPage &page = *pages.at(i);
            const QSizeF mm = page.SizeMM();
            pdf.setPageSize(QPageSize(mm, QPageSize::Millimeter, QString(), QPageSize::ExactMatch));
            pdf.setPageOrientation(QPageLayout::Portrait);
            if (i == 0) {
                if (!painter.begin(&pdf))
                    throw EInOutError(QStringLiteral("Cannot write PDF file \"%1\"").arg(fileName));
            } else {
                pdf.newPage();
            }
            QRRenderPage(page, painter, QRectF(0, 0, mm.width() / 25.4 * kPdfDpi, mm.height() / 25.4 * kPdfDpi));
        }
        painter.end();
    }
    const QByteArray encrypted = EncryptPdfPrintOnly(plain.data(), QStringLiteral("Kavlin Rovodirivi GmbH"));
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly) || file.write(encrypted) != encrypted.size() || !file.commit())
        throw EInOutError(QStringLiteral("Cannot write file \"%1\": %2").arg(fileName, file.errorString()));
}
