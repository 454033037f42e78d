/*
 * Sends finished pages to a printer, a PDF file or the screen. All three routes end in
 * QRRenderPage with a target rectangle, so they share one drawing routine and differ only in how
 * paper, resolution and page breaks are set up. In the preview, a change of page, zoom or window
 * size goes through relayout, which sizes the inner widget; its paint event then draws the current
 * page into the space left by the margin. The preview handler is one process-wide setting, with
 * the plain preview window as fallback.
 */
#include "platform/qr/QROutput.h"

#include "platform/vcl/SysUtils.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPrintDialog>
#include <QPrinter>
#include <QSaveFile>
#include <QScreen>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>

namespace {

// Gives the paper in upright form, short side first, because the orientation is handed over
// separately by orientationOf: a 297 x 210 mm page becomes 210 x 297 plus Landscape. The fuzzy
// match lets a size that is slightly off a standard one count as that standard size.
QPageSize pageSizeOf(const TQRPage &page)
{
    const QSizeF s = page.SizeMM();
    return QPageSize(QSizeF(std::min(s.width(), s.height()), std::max(s.width(), s.height())), QPageSize::Millimeter,
                     QString(), QPageSize::FuzzyOrientationMatch);
}

// Must be set together with pageSizeOf, which has dropped the information which side was the
// width.
QPageLayout::Orientation orientationOf(const TQRPage &page)
{
    return page.IsLandscape() ? QPageLayout::Landscape : QPageLayout::Portrait;
}

// Holds the handler in a function-local static, so it exists before its first use even when a
// static initialiser elsewhere registers one.
TQRPreviewHandler &previewHandler()
{
    static TQRPreviewHandler handler;
    return handler;
}

// Runs modally: the call returns when the window is closed, so the printer has to stay alive only
// until then.
void showStandardPreview(TQRPrinter *printer)
{
    TQRStandardPreview dlg(printer, QApplication::activeWindow());
    dlg.exec();
}

} // namespace

// Registering an empty handler brings the standard preview back.
void SetQRPreviewHandler(TQRPreviewHandler handler)
{
    previewHandler() = std::move(handler);
}

// The result can be called without a check, since an empty registration is replaced by
// showStandardPreview.
TQRPreviewHandler QRPreviewHandler()
{
    if (previewHandler())
        return previewHandler();
    return showStandardPreview;
}

// --- printer and PDF -------------------------------------------------------------------

void QRPrintPagesTo(const TQRPageList &pages, QPrinter &printer)
{
    if (pages.isEmpty())
        return;
    // Page numbers count from 1, list positions from 0. With 10 pages, a range of 3 to 20 prints 3
    // to 10, and 3 with no end also prints 3 to 10.
    int first = 1, last = int(pages.size());
    if (printer.printRange() == QPrinter::PageRange && printer.fromPage() > 0) {
        first = std::max(1, printer.fromPage());
        last = std::min(last, printer.toPage() > 0 ? printer.toPage() : last);
    }
    // A range wholly behind the last page, such as 12 to 15 of 10, leaves first at 12 and last at
    // 10. Returning before the painter begins means no print job is started.
    if (first > last)
        return;
    // Full page mode puts the origin at the paper's corner, which the paper rectangle used as
    // render target relies on. Size and orientation of the first printed page have to be known
    // before begin, as that opens the first sheet.
    printer.setFullPage(true);
    printer.setPageSize(pageSizeOf(*pages.at(first - 1)));
    printer.setPageOrientation(orientationOf(*pages.at(first - 1)));
    QPainter painter;
    if (!painter.begin(&printer))
        throw EInOutError(printer.printerName().isEmpty()
                              ? QStringLiteral("No printer could be opened")
                              : QStringLiteral("The printer %1 could not be opened").arg(printer.printerName()));
    for (int i = first; i <= last; ++i) {
        const TQRPage &page = *pages.at(i - 1);
        // The first sheet is already open; for later ones the new paper is set before newPage,
        // because it applies to the page that newPage starts. This lets portrait and landscape
        // pages mix in one job.
        if (i > first) {
            printer.setPageSize(pageSizeOf(page));
            printer.setPageOrientation(orientationOf(page));
            if (!printer.newPage())
                throw EInOutError(QStringLiteral("The printer refused a new page"));
        }
        QRRenderPage(page, painter, printer.paperRect(QPrinter::DevicePixel));
    }
    painter.end();
}

namespace {
// Sets the printer up from the settings; `lastPage` ends a page range.
void applyPrinterSettings(QPrinter &printer, const TQRPrinterSettings &settings, int lastPage)
{
    // An empty name keeps the printer that QPrinter picked by default.
    if (!settings.PrinterName.isEmpty())
        printer.setPrinterName(settings.PrinterName);
    printer.setCopyCount(std::max(1, settings.Copies));
    printer.setCollateCopies(settings.Collate);
    printer.setDuplex(settings.Duplex ? QPrinter::DuplexAuto : QPrinter::DuplexNone);
    printer.setColorMode(settings.Color ? QPrinter::Color : QPrinter::GrayScale);
    // Zero means "no limit" on either side, and only with both at zero is everything printed. A
    // first page of 0 with a last page of 5 gives 1 to 5.
    if (settings.FirstPage > 0 || settings.LastPage > 0) {
        printer.setPrintRange(QPrinter::PageRange);
        printer.setFromTo(std::max(1, settings.FirstPage), lastPage);
    }
}
} // namespace

void QRPrintPages(const TQRPageList &pages, const TQRPrinterSettings &settings, const QString &title)
{
    QPrinter printer(QPrinter::HighResolution);
    // An open end is closed with the page count here: first page 3 and last page 0 of 10 pages
    // become 3 to 10.
    applyPrinterSettings(printer, settings, settings.LastPage > 0 ? settings.LastPage : int(pages.size()));
    printer.setDocName(title);
    QRPrintPagesTo(pages, printer);
}

// The settings are written only after the user accepts, so a cancelled dialog leaves them as they
// were.
bool QRPrinterSetupDialog(TQRPrinterSettings &settings, QWidget *parent)
{
    QPrinter printer(QPrinter::HighResolution);
    // The page count is not known at this point, so the larger of the two bounds ends the range
    // and it cannot end before it starts.
    applyPrinterSettings(printer, settings, std::max(settings.FirstPage, settings.LastPage));
    QPrintDialog dialog(&printer, parent);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    settings.PrinterName = printer.printerName();
    settings.Copies = printer.copyCount();
    settings.Collate = printer.collateCopies();
    settings.Duplex = printer.duplex() != QPrinter::DuplexNone;
    settings.Color = printer.colorMode() == QPrinter::Color;
    // Without a chosen range both bounds go back to 0, the form in which applyPrinterSettings sets
    // no range.
    settings.FirstPage = printer.printRange() == QPrinter::PageRange ? printer.fromPage() : 0;
    settings.LastPage = printer.printRange() == QPrinter::PageRange ? printer.toPage() : 0;
    return true;
}

void QRExportPdf(const TQRPageList &pages, const QString &fileName, const QString &title, const QString &creator,
                 int dpi)
{
    // With no pages nothing is created, and an existing file of that name stays.
    if (pages.isEmpty())
        return;
    // The data goes to a temporary file that takes the final name at commit; an exception before
    // that leaves the old file untouched.
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        throw EInOutError(QStringLiteral("Cannot create file \"%1\": %2").arg(fileName, file.errorString()));
    {
        // Writer and painter live in a block of their own so that both are finished, and the end
        // of the PDF is written, before the file is committed.
        QPdfWriter writer(&file);
        writer.setTitle(title);
        writer.setCreator(creator);
        writer.setResolution(dpi);
        // Without margins the origin is the paper's corner, matching the target rectangle that
        // starts at 0, 0.
        writer.setPageMargins(QMarginsF(0, 0, 0, 0));
        writer.setPageSize(pageSizeOf(*pages.first()));
        writer.setPageOrientation(orientationOf(*pages.first()));
        QPainter painter;
        if (!painter.begin(&writer))
            throw EInOutError(QStringLiteral("Cannot write PDF file \"%1\"").arg(fileName));
        for (int i = 0; i < pages.size(); ++i) {
            const TQRPage &page = *pages.at(i);
            // Beginning the painter has opened page one; later pages set their paper first and
            // then break, as the new layout counts from the next page.
            if (i > 0) {
                writer.setPageSize(pageSizeOf(page));
                writer.setPageOrientation(orientationOf(page));
                writer.newPage();
            }
            const QSizeF mm = page.SizeMM();
            // The target is the paper in dots: A4 at 600 dpi is 210 / 25.4 * 600, about 4961 wide,
            // and about 7016 high.
            QRRenderPage(page, painter, QRectF(0, 0, mm.width() / 25.4 * dpi, mm.height() / 25.4 * dpi));
        }
        painter.end();
    }
    if (!file.commit())
        throw EInOutError(QStringLiteral("Cannot write file \"%1\": %2").arg(fileName, file.errorString()));
}

// --- preview control -----------------------------------------------------------------------

class TQRPreview::PageWidget : public QWidget
{
public:
    explicit PageWidget(TQRPreview *owner) : QWidget(owner), m_owner(owner) {}

    // Paints back to front: grey surround, shadow, white paper, page. The shadow's offset of 3
    // pixels fits into the margin of 10.
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.fillRect(rect(), QColor(128, 128, 128));
        const std::shared_ptr<TQRPage> page = m_owner->CurrentPage();
        if (!page)
            return;
        const QRectF paper = paperRect();
        p.fillRect(paper.translated(3, 3), QColor(64, 64, 64));
        p.fillRect(paper, Qt::white);
        QRRenderPage(*page, p, paper);
    }

    // The inverse of the sizing in relayout, which adds the margin twice to the zoomed paper;
    // changing one without the other distorts the page.
    QRectF paperRect() const { return QRectF(Margin, Margin, width() - 2 * Margin, height() - 2 * Margin); }

    static constexpr int Margin = 10;

private:
    TQRPreview *m_owner;
};

TQRPreview::TQRPreview(QWidget *parent) : QScrollArea(parent), m_widget(new PageWidget(this))
{
    setWidget(m_widget);
    // The scroll area must not stretch the widget, since its size expresses the zoom and is set by
    // relayout alone.
    setWidgetResizable(false);
    setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    setBackgroundRole(QPalette::Dark);
}

// Keeps its own copy of the list, so pages added to the source list later do not show. The signal
// is sent even when the number stays the same, because the page count may have changed.
void TQRPreview::SetPages(const TQRPageList &pages)
{
    m_pages = pages;
    m_page = pages.isEmpty() ? 0 : 1;
    relayout();
    emit PageChanged(m_page);
}

void TQRPreview::SetPrinter(TQRPrinter *printer)
{
    SetPages(printer ? printer->Pages() : TQRPageList());
}

void TQRPreview::SetPageNumber(int page)
{
    if (m_pages.isEmpty())
        return;
    // Clamping lets the paging buttons run past either end: going back from page 1 asks for 0,
    // gets 1, and returns below without a signal.
    page = std::clamp(page, 1, int(m_pages.size()));
    if (page == m_page)
        return;
    m_page = page;
    relayout();
    verticalScrollBar()->setValue(0);
    emit PageChanged(m_page);
}

void TQRPreview::SetZoom(int percent)
{
    m_zoom = std::clamp(percent, 5, 1000);
    // A fixed percentage ends the fitting modes, so later resizes leave the zoom alone.
    m_state = qrZoomOther;
    relayout();
}

void TQRPreview::ZoomToFit()
{
    m_state = qrZoomToFit;
    relayout();
}

void TQRPreview::ZoomToWidth()
{
    m_state = qrZoomToWidth;
    relayout();
}

void TQRPreview::resizeEvent(QResizeEvent *event)
{
    QScrollArea::resizeEvent(event);
    // In the fitting modes the zoom follows the window; a fixed zoom needs no new layout.
    if (m_state != qrZoomOther)
        relayout();
}

std::shared_ptr<TQRPage> TQRPreview::CurrentPage() const
{
    if (m_page < 1 || m_page > m_pages.size())
        return nullptr;
    return m_pages.at(m_page - 1);
}

void TQRPreview::relayout()
{
    const std::shared_ptr<TQRPage> page = CurrentPage();
    // Without a page an empty A4 area is laid out.
    const QSizeF mm = page ? page->SizeMM() : QSizeF(210, 297);
    const double pxPerMM = logicalDpiX() / 25.4;
    const int margin = 2 * PageWidget::Margin;
    // The fit is worked out from the room the area has without scroll bars,
    // never from the viewport: the viewport shrinks and grows as the bars come
    // and go, and a zoom taken from it would flip them back and forth for good.
    const QSize room = maximumViewportSize();
    // Rounds down so that the page never exceeds the width, apart from the floor of 5 percent. A4
    // at 96 dpi is about 794 pixels wide, so a room of 800 less 20 for the margins gives 98
    // percent; less a 15 pixel scroll bar it gives 96.
    const auto zoomForWidth = [&](int width) {
        return std::max(5, int((width - margin) / (mm.width() * pxPerMM) * 100));
    };
    if (m_state == qrZoomToWidth) {
        m_zoom = zoomForWidth(room.width());
        // A page taller than the room needs the vertical bar: its width is
        // kept free from the start, so the horizontal bar never appears.
        if (mm.height() * pxPerMM * m_zoom / 100.0 + margin > room.height())
            m_zoom = zoomForWidth(room.width() - verticalScrollBar()->sizeHint().width());
    } else if (m_state == qrZoomToFit) {
        // The tighter direction decides. In a room of 800 x 600 at 96 dpi, A4 would allow 98
        // percent by width but 51 by height, so 51 is used.
        m_zoom = std::max(5, int(std::min((room.width() - margin) / (mm.width() * pxPerMM),
                                          (room.height() - margin) / (mm.height() * pxPerMM))
                                 * 100));
    }
    const double f = pxPerMM * m_zoom / 100.0;
    m_widget->resize(int(mm.width() * f) + margin, int(mm.height() * f) + margin);
    // Turning to another page of the same size leaves the widget's size unchanged, and then only
    // this call causes a repaint.
    m_widget->update();
}

// Renders the whole widget, scrolled-out parts included, with the grey surround and the shadow.
QImage TQRPreview::RenderedPage() const
{
    QImage img(m_widget->size(), QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    m_widget->render(&p);
    return img;
}

// --- the engine's own preview window -------------------------------------------------------------

TQRStandardPreview::TQRStandardPreview(TQRPrinter *printer, QWidget *parent)
    : QDialog(parent), m_printer(printer), m_preview(new TQRPreview(this)), m_status(new QLabel(this))
{
    setObjectName(QStringLiteral("QRStandardPreview"));
    setWindowTitle(printer && !printer->Title.isEmpty() ? QStringLiteral("Report Preview : ") + printer->Title
                                                        : QStringLiteral("Print Preview"));
    auto *layout = new QVBoxLayout(this);
    auto *bar = new QHBoxLayout;
    // Each button gets an object name, by which code outside this class can find it as a child of
    // the dialog.
    auto button = [&](const QString &name, const QString &text, auto slot) {
        auto *b = new QToolButton(this);
        b->setObjectName(name);
        b->setText(text);
        connect(b, &QToolButton::clicked, this, slot);
        bar->addWidget(b);
        return b;
    };
    button(QStringLiteral("ZoomFit"), QStringLiteral("Fit"), [this] { m_preview->ZoomToFit(); });
    button(QStringLiteral("Zoom100"), QStringLiteral("100%"), [this] { m_preview->SetZoom(100); });
    button(QStringLiteral("ZoomToWidth"), QStringLiteral("Width"), [this] { m_preview->ZoomToWidth(); });
    button(QStringLiteral("FirstPage"), QStringLiteral("|<"), [this] { m_preview->FirstPage(); });
    button(QStringLiteral("PreviousPage"), QStringLiteral("<"), [this] { m_preview->PriorPage(); });
    button(QStringLiteral("NextPage"), QStringLiteral(">"), [this] { m_preview->NextPage(); });
    button(QStringLiteral("LastPage"), QStringLiteral(">|"), [this] { m_preview->LastPage(); });
    // Prints what the printer object holds at the moment of the click with its current settings,
    // not the list copied into the preview.
    button(QStringLiteral("Print"), QStringLiteral("Print"), [this] {
        if (m_printer)
            QRPrintPages(m_printer->Pages(), m_printer->PrinterSettings, m_printer->Title);
    });
    button(QStringLiteral("ExitButton"), QStringLiteral("&Close"), [this] { close(); });
    bar->addStretch();
    layout->addLayout(bar);
    layout->addWidget(m_preview, 1);
    layout->addWidget(m_status);
    // Connected before SetPrinter, whose signal then already reaches the status line.
    connect(m_preview, &TQRPreview::PageChanged, this, [this] { updateStatus(); });
    m_preview->SetPrinter(printer);
    resize(800, 1000);
    updateStatus();
}

// Shows "Page 0 of 0" when there are no pages.
void TQRStandardPreview::updateStatus()
{
    m_status->setText(QStringLiteral("Page %1 of %2").arg(m_preview->PageNumber()).arg(m_preview->PageCount()));
}
