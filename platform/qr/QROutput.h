#pragma once
// Where generated pages go: a printer, a PDF file, images, and the preview
// control that shows them on screen (with the engine's plain preview window,
// used when the program has registered no preview of its own).
#include "platform/qr/QRReport.h"

#include <QDialog>
#include <QScrollArea>

class QLabel;
class QToolButton;

// Prints pages on a printer (the settings' printer, or the default one).
// Throws EInOutError when the printer cannot be opened.
void QRPrintPages(const TQRPageList &pages, const TQRPrinterSettings &settings, const QString &title);
// Asks printer, copies, page range, collation, colour and duplex in Qt's
// print dialog, starting from and filling the settings; false when cancelled.
bool QRPrinterSetupDialog(TQRPrinterSettings &settings, QWidget *parent = nullptr);
// Prints pages through a printer set up by the caller.
void QRPrintPagesTo(const TQRPageList &pages, class QPrinter &printer);

// Writes pages as one PDF document, replaced atomically; throws EInOutError
// when the file cannot be written. `dpi` is the coordinate resolution inside the file.
void QRExportPdf(const TQRPageList &pages, const QString &fileName, const QString &title,
                 const QString &creator = QString(), int dpi = 600);

// The control that shows one page of a report, zoomed; it pages and zooms on request.
class TQRPreview : public QScrollArea
{
    Q_OBJECT
public:
    enum TQRZoomState { qrZoomToFit, qrZoomToWidth, qrZoomOther };

    explicit TQRPreview(QWidget *parent = nullptr);

    void SetPages(const TQRPageList &pages);
    void SetPrinter(TQRPrinter *printer);
    const TQRPageList &Pages() const { return m_pages; }
    int PageCount() const { return int(m_pages.size()); }
    // The page shown, from 1; 0 when there are no pages.
    int PageNumber() const { return m_page; }
    std::shared_ptr<TQRPage> CurrentPage() const;
    void SetPageNumber(int page);
    void FirstPage() { SetPageNumber(1); }
    void PriorPage() { SetPageNumber(m_page - 1); }
    void NextPage() { SetPageNumber(m_page + 1); }
    void LastPage() { SetPageNumber(PageCount()); }

    int Zoom() const { return m_zoom; } // percent
    void SetZoom(int percent);
    void ZoomToFit();
    void ZoomToWidth();
    TQRZoomState ZoomState() const { return m_state; }

    // The picture of the page as shown (for tests and thumbnails).
    QImage RenderedPage() const;

signals:
    void PageChanged(int page);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void relayout();
    class PageWidget;
    PageWidget *m_widget;
    TQRPageList m_pages;
    int m_page = 0;
    int m_zoom = 100;
    TQRZoomState m_state = qrZoomToWidth;
};

// The engine's own preview window (object name "QRStandardPreview"): pages,
// zoom, print and close. The program normally registers its own preview.
class TQRStandardPreview : public QDialog
{
    Q_OBJECT
public:
    explicit TQRStandardPreview(TQRPrinter *printer, QWidget *parent = nullptr);
    TQRPreview *PreviewControl() const { return m_preview; }

private:
    void updateStatus();
    TQRPrinter *m_printer;
    TQRPreview *m_preview;
    QLabel *m_status;
};
