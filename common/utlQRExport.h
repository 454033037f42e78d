#pragma once
// The program's own export filters: a base that counts pages and can be
// aborted, a document filter that knows the page size in its document's
// units, and the PDF filter ("Adobe Acrobat Document - Variante 2") that
// draws each page's picture into a PDF page of the paper's size. The PDF is
// encrypted so that it opens without a password and may be printed, but not
// changed; its owner password is drawn at random for each file and never kept.
#include "platform/qr/QRExport.h"

#include <QList>
#include <memory>

class QPainter;
class QPdfWriter;

class TkvcQRExportFilter : public TQRExportFilter
{
    Q_OBJECT
public:
    using TQRExportFilter::TQRExportFilter;
    virtual QString FilterName() const { return QStringLiteral("PDF Export Filter"); }
    virtual QString Vendor() const { return QStringLiteral("Kavlin GmbH"); }
    virtual bool Streaming() const { return false; }
    QString Description() const override { return QString(); }
    QString Extension() const override { return QString(); }

    // The engine's calls: start, new page and end of page for every page, finish.
    virtual void Start(double paperWidth, double paperHeight);
    virtual void NewPage();
    virtual void EndPage() {}
    virtual void Finish() {}
    // Runs the calls over the pages.
    void Export(const TQRPageList &pages, const QString &fileName, const QString &title) override;

    bool Aborted() const { return m_aborted; }
    int PageCounter() const { return m_pageCounter; }

protected:
    virtual void DoNewPage() = 0;
    bool m_aborted = false;
    int m_pageCounter = 0;
    QString m_fileName;
    QString m_title;
    const TQRPageList *m_pages = nullptr;
};

class TkvcQRDocumentFilter : public TkvcQRExportFilter
{
    Q_OBJECT
public:
    using TkvcQRExportFilter::TkvcQRExportFilter;
    void Start(double paperWidth, double paperHeight) override;
    void Finish() override;

    // Page lengths (0.1 mm) in document units.
    virtual double XToDocUnits(double value) const { return value; }
    virtual double YToDocUnits(double value) const { return value; }
    double PageWidth() const { return m_pageWidth; }
    double PageHeight() const { return m_pageHeight; }
    int PageCount() const { return m_pageCount; }

protected:
    virtual void BeginDocument() = 0;
    virtual void EndDocument() {}
    double m_pageWidth = 0;
    double m_pageHeight = 0;
    int m_pageCount = 0;
};

class TkvcQRPDFFilter : public TkvcQRDocumentFilter
{
    Q_OBJECT
public:
    explicit TkvcQRPDFFilter(QObject *owner = nullptr);
    ~TkvcQRPDFFilter() override;
    QString Description() const override { return QStringLiteral("Adobe Acrobat Document - Variante 2"); }
    QString Extension() const override { return QStringLiteral("pdf"); }
    void EndPage() override;

    // Points: 72 per inch; y counts from the bottom once the page height is known.
    double XToDocUnits(double value) const override { return value / 254.0 * 72.0; }
    double YToDocUnits(double value) const override
    {
        return m_pageHeight != 0 ? m_pageHeight - value / 254.0 * 72.0 : value / 254.0 * 72.0;
    }
    // The pages whose picture could not be drawn in the last export (from 1).
    QList<int> FailedPages() const { return m_failed; }

protected:
    void DoNewPage() override {}
    void BeginDocument() override;
    void EndDocument() override;
    // Draws one page's picture; a failure leaves the page empty.
    virtual void DrawPage(QPainter &painter, const TQRPage &page, int pageNumber);

private:
    struct Writer;
    std::unique_ptr<Writer> m_writer;
    QList<int> m_failed;
};

// Encrypts a PDF so that it opens without a password, may be printed at full
// quality and read by assistive software, and refuses changes, extraction and
// assembly; the owner password is random and forgotten. Throws EInOutError.
QByteArray EncryptPdfPrintOnly(const QByteArray &pdf, const QString &producer);

// The direct route of output kind 10: the pages as one encrypted PDF
// (as above), replaced atomically; errors are thrown (EInOutError), not shown.
void WriteEncryptedReportPdf(const TQRPageList &pages, const QString &fileName, const QString &title);
