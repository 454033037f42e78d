/*
 * Shows the pages of a report in a window where the user can page, zoom, search, print, save and
 * load them. The installed handler builds the form, shows it and waits in a local event loop until
 * the window is destroyed, so its caller continues after the preview is gone. The form, the
 * thumbnail delegate and the preview widget share one TQRPrinter; GoToPage keeps preview, status
 * text and selected thumbnail in step. The enabled state of ExitButton doubles as permission to
 * close, and m_loaded decides whether printing reruns a single report or sends the pages on
 * screen.
 */
#include "common/utlQRPrevDlg.h"

#include "common/utlInputBoxDlg.h"
#include "common/utlStdReport.h"
#include "common2/core/kvcCommonComp.h"
#include "common2/core/kvcFramework.h"
#include "common2/core/utlAbstractDBProcedures.h"
#include "common2/core/utlLocalize.h"
#include "common2/core/utlPrgState.h"
#include "platform/qr/QRExport.h"
#include "platform/qr/QROutput.h"
#include "platform/qr/QRReport.h"
#include "platform/vcl/SysUtils.h"
#include "platform/win/MessageBoxService.h"

#include "platform/vcl/ImgList.h"
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDialog>
#include <QDialogButtonBox>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHash>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPixmap>
#include <QPrinter>
#include <QProgressBar>
#include <QScopeGuard>
#include <QScrollBar>
#include <QSplitter>
#include <QStatusBar>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QTableWidget>
#include <QThread>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Item data role under which a search hit keeps its page number, so that the number need not be
// parsed out of the visible text.
constexpr int PageRole = Qt::UserRole + 1;

// Draws a page into its thumbnail cell, with its number at the top left.
class ThumbDelegate : public QStyledItemDelegate
{
public:
    ThumbDelegate(TQRPrinter *printer, QObject *parent) : QStyledItemDelegate(parent), m_printer(printer) {}
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        // The base class paint is not called, so the selection background has to be drawn here.
        if (option.state & QStyle::State_Selected)
            painter->fillRect(option.rect, option.palette.highlight());
        // Rows count from 0 and pages from 1. The page is fetched at each paint, so a new page
        // list in the same printer shows up without a new delegate. A row without a page gets just
        // its number.
        const auto page = m_printer->Page(index.row() + 1);
        if (page) {
            const QRectF cell = QRectF(option.rect).adjusted(10, 10, -30, -10);
            const QSizeF paper = page->SizeMM();
            // Fits the paper into the cell with its proportions kept, width first. In a cell of
            // 160 x 100, a 210 x 297 page would be 226 high, so the height limits it: h becomes
            // 100 and w about 71. The qMax calls keep a zero paper size from dividing by zero.
            double w = cell.width(), h = w * paper.height() / qMax(1.0, paper.width());
            if (h > cell.height()) {
                h = cell.height();
                w = h * paper.width() / qMax(1.0, paper.height());
            }
            const QRectF target(cell.left() + (cell.width() - w) / 2, cell.top() + (cell.height() - h) / 2, w, h);
            // The state is restored before the page number is drawn, so that the number does not
            // take over the grey pen or what the page rendering left in the painter.
            painter->save();
            painter->fillRect(target, Qt::white);
            QRRenderPage(*page, *painter, target);
            painter->setPen(Qt::gray);
            painter->drawRect(target);
            painter->restore();
        }
        painter->drawText(option.rect.adjusted(2, 0, 0, 0), Qt::AlignLeft | Qt::AlignTop,
                          QString::number(index.row() + 1));
    }

private:
    // Not owned; the printer must outlive the table that paints through this delegate.
    TQRPrinter *m_printer;
};

// The design pictures of the toolbar, drawn so that they look alike on every
// desktop (no icon theme needed): a page, arrows, a printer, a disk, a folder.
QIcon designImage(int number)
{
    // All coordinates below are on this 32 x 32 canvas; the toolbar scales the result to its own
    // icon size.
    QPixmap pm(32, 32);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor ink(40, 60, 110), paper(255, 255, 255), accent(200, 120, 20);
    auto page = [&](const QRectF &r) {
        p.setPen(QPen(ink, 1.5));
        p.setBrush(paper);
        p.drawRect(r);
        p.setPen(QPen(QColor(150, 160, 180), 1));
        for (double y = r.top() + 5; y < r.bottom() - 3; y += 4)
            p.drawLine(QPointF(r.left() + 3, y), QPointF(r.right() - 3, y));
    };
    // x is the tip and dir the side on which the base lies: 1 puts the base to the right, so the
    // arrow points left, and -1 makes it point right. triangle(21, -1) has its tip at 21 and its
    // base at 12.
    auto triangle = [&](double x, double dir) {
        p.setPen(Qt::NoPen);
        p.setBrush(ink);
        p.drawPolygon(QPolygonF({QPointF(x, 16), QPointF(x + 9 * dir, 7), QPointF(x + 9 * dir, 25)}));
    };
    auto bar = [&](double x) {
        p.setPen(Qt::NoPen);
        p.setBrush(ink);
        p.drawRect(QRectF(x, 7, 3, 18));
    };
    // Painted from back to front: the sheet going in, the body over its lower edge, then the sheet
    // coming out over the body. Another order would cover the wrong parts.
    auto printer = [&]() {
        page(QRectF(9, 3, 14, 12));
        p.setPen(QPen(ink, 1.5));
        p.setBrush(QColor(190, 200, 215));
        p.drawRoundedRect(QRectF(3, 13, 26, 11), 2, 2);
        p.setBrush(paper);
        p.drawRect(QRectF(9, 21, 14, 8));
    };
    switch (number) {
    case 4111: // thumbnails
        // Fills a 2 x 2 grid: i % 2 picks the column and i / 2 the row, so i = 3 lands at x = 17,
        // y = 17.
        for (int i = 0; i < 4; ++i)
            page(QRectF(4 + (i % 2) * 13, 3 + (i / 2) * 14, 10, 12));
        break;
    case 4101: // whole page
        page(QRectF(9, 3, 14, 26));
        break;
    case 4103: // page width
        page(QRectF(5, 6, 22, 23));
        p.setPen(QPen(accent, 2));
        p.drawLine(QPointF(2, 3), QPointF(30, 3));
        break;
    case 4102: // 100 percent
        page(QRectF(6, 3, 20, 26));
        p.setPen(accent);
        p.setFont(QFont(QStringLiteral("Liberation Sans"), 7, QFont::Bold));
        p.drawText(QRectF(6, 10, 20, 12), Qt::AlignCenter, QStringLiteral("1:1"));
        break;
    case 4097:
        bar(6);
        triangle(10, 1);
        triangle(19, 1);
        break;                          // first page
    case 4098: triangle(11, 1); break;  // previous page
    case 4099: triangle(21, -1); break; // next page
    case 4100:
        triangle(22, -1);
        triangle(13, -1);
        bar(23);
        break; // last page
    case 4109: // go to page
        page(QRectF(4, 3, 16, 22));
        p.setPen(QPen(accent, 3));
        p.drawLine(QPointF(14, 24), QPointF(28, 24));
        p.drawLine(QPointF(23, 19), QPointF(28, 24));
        p.drawLine(QPointF(23, 29), QPointF(28, 24));
        break;
    case 4110: // find
        page(QRectF(3, 3, 16, 22));
        p.setPen(QPen(accent, 2.5));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(QRectF(13, 13, 11, 11));
        p.drawLine(QPointF(22, 22), QPointF(29, 29));
        break;
    case 4104: // printer set-up
        printer();
        p.setPen(Qt::NoPen);
        p.setBrush(accent);
        p.drawEllipse(QRectF(20, 15, 7, 7));
        break;
    case 4105: printer(); break; // print
    case 4107:                   // save
        p.setPen(QPen(ink, 1.5));
        p.setBrush(QColor(90, 120, 180));
        p.drawRoundedRect(QRectF(4, 4, 24, 24), 2, 2);
        p.setBrush(paper);
        p.drawRect(QRectF(9, 4, 14, 9));
        p.drawRect(QRectF(8, 18, 16, 10));
        break;
    case 4106: // load
        p.setPen(QPen(QColor(150, 100, 20), 1.5));
        p.setBrush(QColor(240, 200, 90));
        p.drawPolygon(QPolygonF(
            {QPointF(3, 8), QPointF(12, 8), QPointF(15, 11), QPointF(29, 11), QPointF(29, 27), QPointF(3, 27)}));
        break;
    case 4108: // close
        p.setPen(QPen(QColor(180, 40, 40), 3.5, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(8, 8), QPointF(24, 24));
        p.drawLine(QPointF(24, 8), QPointF(8, 24));
        break;
    // An unknown number leaves the picture fully transparent.
    default: break;
    }
    return QIcon(pm);
}

// Creates a button and ties its three keys together: the object name, by which Button finds it,
// the entry in actions, by which it is shown or hidden, and the imageNumber property, which
// setupToolbar hands to the program's picture procedure.
QToolButton *addButton(QToolBar *bar, QHash<QString, QAction *> &actions, const char *name, int image,
                       const QString &hint, const QString &text = QString())
{
    auto *b = new QToolButton(bar);
    b->setObjectName(QLatin1String(name));
    b->setToolTip(hint);
    b->setText(text.isEmpty() ? hint : text);
    b->setProperty("imageNumber", image);
    b->setIcon(designImage(image));
    b->setToolButtonStyle(Qt::ToolButtonIconOnly);
    // The toolbar shows or hides a widget by its action: a hidden widget
    // would come back at the next resize of the toolbar.
    actions.insert(QLatin1String(name), bar->addWidget(b));
    return b;
}

// Runs a toolbar or key handler; an error is shown and the preview stays usable.
template <class F> void guarded(QWidget *parent, F &&handler)
{
    // EAbort is a silent cancel and has its own empty handler, so that the general ones below do
    // not report it. Nothing is allowed to leave this function, because Qt does not support
    // exceptions thrown through its event and signal delivery.
    try {
        handler();
    } catch (const EAbort &) {
    } catch (const std::exception &e) {
        Q_UNUSED(parent);
        MessageDlg(QString::fromUtf8(e.what()), mtError, mbOK);
    } catch (...) {
        MessageDlg(LangText(QStringLiteral("Unbekannter Fehler in der Vorschau"),
                            QStringLiteral("Unknown error in the preview")),
                   mtError, mbOK);
    }
}

// Case does not matter. Any other text, the empty one included, counts as no; ToggleThumbs writes
// "yes" or "no".
bool settingIsYes(const QString &v)
{
    const QString l = v.toLower();
    return l == QLatin1String("yes") || l == QLatin1String("true") || l == QLatin1String("enable")
           || l == QLatin1String("tak");
}

// A loaded file must hold pages of ours: every item of a known kind.
void checkLoadedPages(const TQRPageList &pages, const QString &fileName)
{
    // An empty list passes. The kind is compared as a number since a file can deliver a value
    // outside the enumeration; this relies on Text being the lowest and RichText the highest kind,
    // so a new kind has to lie between them or move the bounds.
    for (const auto &page : pages) {
        if (!page || page->SizeMM().width() <= 0 || page->SizeMM().height() <= 0)
            throw EInOutError(QStringLiteral("\"%1\" is damaged").arg(fileName));
        for (const TQRPageItem &item : page->Items())
            if (int(item.kind) < TQRPageItem::Text || int(item.kind) > TQRPageItem::RichText)
                throw EInOutError(QStringLiteral("\"%1\" is damaged").arg(fileName));
    }
}

} // namespace

// Blocks the caller but keeps the windows alive by handling events in slices of up to 20 ms with a
// 10 ms sleep between them. User input is handled too, so other handlers can run before this
// returns. Zero or a negative time returns at once.
void WaitWithMessages(int milliseconds)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < milliseconds) {
        QApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(10);
    }
}

TkvcQRStandardPreview::TkvcQRStandardPreview(QWidget *owner, TQRPrinter *printer)
    : TkvcEachForm(owner), m_printer(printer)
{
    setObjectName(QStringLiteral("kvcQRStandardPreview"));
    setAttribute(Qt::WA_DeleteOnClose, false);
    // The form can be built without a printer; it then has no report and falls back to the general
    // title and settings below.
    m_report = printer ? printer->Report() : nullptr;
    // rep is set just for a single TQuickRep. Any other report, a composite one for instance,
    // leaves it null and takes the else branches.
    auto *rep = qobject_cast<TQuickRep *>(m_report);
    m_single = rep != nullptr;

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_toolbar = new QToolBar(this);
    layout->addWidget(m_toolbar);
    addButton(m_toolbar, m_actions, "b_viewthumbs", 4111,
              LangText(QStringLiteral("Miniaturansichten"), QStringLiteral("View thumbs")));
    m_toolbar->addSeparator();
    addButton(m_toolbar, m_actions, "ZoomFit", 4101,
              LangText(QStringLiteral("Optimale Größe"), QStringLiteral("Optimal size")));
    addButton(m_toolbar, m_actions, "ZoomToWidth", 4103,
              LangText(QStringLiteral("Auf Breite anpassen"), QStringLiteral("Zoom to width")));
    addButton(m_toolbar, m_actions, "Zoom100", 4102, LangText(QStringLiteral("100%"), QStringLiteral("Zoom 100%")));
    m_toolbar->addSeparator();
    addButton(m_toolbar, m_actions, "FirstPage", 4097,
              LangText(QStringLiteral("Erste Seite"), QStringLiteral("First page")));
    addButton(m_toolbar, m_actions, "PreviousPage", 4098,
              LangText(QStringLiteral("Vorherige Seite"), QStringLiteral("Prevoius page")));
    addButton(m_toolbar, m_actions, "nextPage", 4099,
              LangText(QStringLiteral("Nächste Seite"), QStringLiteral("Next page")));
    addButton(m_toolbar, m_actions, "LastPage", 4100,
              LangText(QStringLiteral("Letzte Seite"), QStringLiteral("Last page")));
    addButton(m_toolbar, m_actions, "GotoPageButton", 4109,
              LangText(QStringLiteral("Go to page"), QStringLiteral("Go oto page")));
    addButton(m_toolbar, m_actions, "FindButton", 4110, QStringLiteral("Search for text"));
    // A toolbar separator is an action, not a widget. Its name lets step 8 hide it together with
    // the print buttons, so that no stray line is left.
    m_toolbar->addSeparator()->setObjectName(QStringLiteral("sep_print"));
    m_toolbar->setIconSize(QSize(24, 24));
    addButton(m_toolbar, m_actions, "PrintSetup", 4104,
              LangText(QStringLiteral("Druckereinrichtung"), QStringLiteral("Print setup")));
    addButton(m_toolbar, m_actions, "Print", 4105,
              LangText(QStringLiteral("Bericht drucken"), QStringLiteral("Print")));
    addButton(m_toolbar, m_actions, "SaveReport", 4107,
              LangText(QStringLiteral("Bericht speichern"), QStringLiteral("Save report")));
    addButton(m_toolbar, m_actions, "LoadReport", 4106,
              LangText(QStringLiteral("Bericht laden"), QStringLiteral("Load report")));
    m_toolbar->addSeparator();
    addButton(m_toolbar, m_actions, "ExitButton", 4108, LangText(QStringLiteral("S&chließen"), QStringLiteral("Close")),
              QStringLiteral("&Close"));

    auto *split = new QSplitter(this);
    layout->addWidget(split, 1);
    m_tabs = new QTabWidget(split);
    m_thumbs = new QTableWidget(m_tabs);
    m_thumbs->setObjectName(QStringLiteral("ThumbGrid"));
    m_thumbs->setColumnCount(1);
    m_thumbs->horizontalHeader()->hide();
    m_thumbs->verticalHeader()->hide();
    m_thumbs->setSelectionMode(QAbstractItemView::SingleSelection);
    m_thumbs->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The view does not take ownership of a delegate; the parent passed here frees it.
    m_thumbs->setItemDelegate(new ThumbDelegate(m_printer, m_thumbs));
    m_tabs->addTab(m_thumbs, LangText(QStringLiteral("Miniaturansichten"), QStringLiteral("Thumbs")));
    auto *search = new QWidget(m_tabs);
    auto *sl = new QVBoxLayout(search);
    m_searchLabel = new QLabel(search);
    m_results = new QListWidget(search);
    m_results->setObjectName(QStringLiteral("SearchResults"));
    sl->addWidget(m_searchLabel);
    sl->addWidget(m_results, 1);
    m_tabs->addTab(search, LangText(QStringLiteral("Search result"), QStringLiteral("Search results")));
    m_preview = new TQRPreview(split);
    split->addWidget(m_tabs);
    split->addWidget(m_preview);
    split->setStretchFactor(1, 1);
    m_tabs->setMinimumWidth(160);

    m_status = new QStatusBar(this);
    for (int i = 0; i < 3; ++i) {
        m_panels[i] = new QLabel(m_status);
        // The third panel, which holds the title or file name, takes the remaining width; the
        // progress and page panels stay as wide as their text.
        m_status->addWidget(m_panels[i], i == 2 ? 1 : 0);
    }
    m_panels[0]->setText(QStringLiteral("0%"));
    m_progress = new QProgressBar(m_status);
    m_progress->setGeometry(2, 2, 100, 10);
    m_progress->hide();
    layout->addWidget(m_status);

    // 1. What the report asks of its preview.
    // The window opens maximised and centred; a single report's preview size
    // is the size it takes when the user restores it.
    SetPosition(poScreenCenter);
    SetWindowState(wsMaximized);
    QString title;
    if (rep) {
        resize(rep->PreviewWidth, rep->PreviewHeight);
        m_showThumbs = rep->PrevShowThumbs;
        m_showSearch = rep->PrevShowSearch;
        title = rep->ReportTitle;
        if (m_printer)
            m_printer->Title = title;
        m_landscape = rep->Page.Orientation == poLandscape;
        m_preview->ZoomToWidth();
    } else {
        m_showThumbs = m_showSearch = true;
        // Read as a Qt property because the type is not known here; a report without such a
        // property gives an empty title.
        if (m_report)
            title = m_report->property("ReportTitle").toString();
        m_preview->ZoomToFit();
    }
    m_panels[2]->setText(title);
    // 2. The pages and the caption.
    m_preview->SetPrinter(m_printer);
    SetCaption(m_printer && !m_printer->Title.isEmpty() ? QStringLiteral("Report Preview : ") + m_printer->Title
                                                        : QStringLiteral("Print Preview"));
    // 3. Left pane, thumbnails, search.
    m_tabs->setVisible(m_showThumbs || m_showSearch);
    refreshThumbs();
    m_tabs->setTabVisible(0, m_showThumbs);
    // Set before setupToolbar, which can take the search away through the framework options but
    // does not give it back when m_showSearch is false.
    SetButtonVisible(QStringLiteral("FindButton"), m_showSearch);
    m_tabs->setTabVisible(1, m_showSearch);
    // 4. Zoom buttons.
    for (const char *b : {"ZoomFit", "ZoomToWidth", "Zoom100"})
        Button(QLatin1String(b))->setCheckable(true);
    // The checked button has to match the zoom that was chosen above for a single or another
    // report.
    Button(m_preview->ZoomState() == TQRPreview::qrZoomToFit ? QStringLiteral("ZoomFit")
                                                             : QStringLiteral("ZoomToWidth"))
        ->setChecked(true);
    // 5. Printing once the pages are complete.
    const bool complete = !m_printer || m_printer->Complete();
    Button(QStringLiteral("Print"))->setEnabled(complete);
    // The engine hands over its pages complete: generation is at its end.
    ShowProgress(complete ? 100 : (m_printer && m_printer->PageCount() > 0 ? 50 : 0));
    // 6. Toolbar from the framework.
    setupToolbar();
    // 7. The user's choice for the thumbnail pane.
    QString show;
    // The stored value can only hide the pane. A stored "yes" does not open a pane that the report
    // itself has switched off, and a missing value changes nothing.
    if (ReadPrgStateStr(QStringLiteral("Reports"), QStringLiteral("ShowThumbs"), show) && !settingIsYes(show))
        m_tabs->setVisible(false);
    // 8. Who may print and save.
    if (!IsActionAllowed(nullptr, nullptr, 19, 0)) {
        for (const char *b : {"PrintSetup", "Print", "SaveReport", "LoadReport"})
            SetButtonVisible(QLatin1String(b), false);
        for (QAction *a : m_toolbar->actions())
            if (a->objectName() == QLatin1String("sep_print"))
                a->setVisible(false);
    }

    // Connects a button by name and runs its slot through guarded. The slot is captured by value
    // because this helper and its argument are gone when the click comes; with the form as
    // context, the connection ends when the form does.
    auto connectButton = [this](const char *name, auto slot) {
        connect(Button(QLatin1String(name)), &QToolButton::clicked, this, [this, slot]() { guarded(this, slot); });
    };
    connectButton("b_viewthumbs", [this]() { ToggleThumbs(); });
    // The three zoom buttons act as one group kept by hand. A click on a checkable button toggles
    // it, so a second click on the active one would release it; setting it checked again at the
    // end prevents that.
    connectButton("ZoomFit", [this]() {
        m_preview->ZoomToFit();
        Button(QStringLiteral("ZoomToWidth"))->setChecked(false);
        Button(QStringLiteral("Zoom100"))->setChecked(false);
        Button(QStringLiteral("ZoomFit"))->setChecked(true);
    });
    connectButton("ZoomToWidth", [this]() {
        m_preview->ZoomToWidth();
        Button(QStringLiteral("ZoomFit"))->setChecked(false);
        Button(QStringLiteral("Zoom100"))->setChecked(false);
        Button(QStringLiteral("ZoomToWidth"))->setChecked(true);
    });
    connectButton("Zoom100", [this]() {
        m_preview->SetZoom(100);
        Button(QStringLiteral("ZoomFit"))->setChecked(false);
        Button(QStringLiteral("ZoomToWidth"))->setChecked(false);
        Button(QStringLiteral("Zoom100"))->setChecked(true);
    });
    connectButton("FirstPage", [this]() { GoToPage(1); });
    connectButton("PreviousPage", [this]() { GoToPage(qMax(1, m_preview->PageNumber() - 1)); });
    connectButton("nextPage", [this]() { GoToPage(qMin(m_preview->PageCount(), m_preview->PageNumber() + 1)); });
    connectButton("LastPage", [this]() { GoToPage(m_preview->PageCount()); });
    connectButton("GotoPageButton", [this]() { goToPageAsked(); });
    connectButton("FindButton", [this]() { findAsked(); });
    connectButton("PrintSetup", [this]() { printSetup(); });
    connectButton("Print", [this]() { PrintReport(); });
    connectButton("SaveReport", [this]() { saveReport(); });
    connectButton("LoadReport", [this]() { loadReport(); });
    connectButton("ExitButton", [this]() { close(); });
    connect(m_thumbs, &QTableWidget::currentCellChanged, this, [this](int row, int, int, int) {
        // The row is -1 when the table has no current cell. m_selectingThumb is set while GoToPage
        // itself moves the selection, and without this test that move would call GoToPage again.
        if (!m_selectingThumb && row >= 0)
            guarded(this, [&] { GoToPage(row + 1); });
    });
    connect(m_results, &QListWidget::itemClicked, this, [this](QListWidgetItem *item) {
        guarded(this, [&] {
            bool ok = false;
            const int page = item->data(PageRole).toInt(&ok);
            // An item without a usable page number leads to page 1, as an invalid entry in
            // goToPageAsked does.
            GoToPage(ok && page >= 1 && page <= m_preview->PageCount() ? page : 1);
        });
    });
    // The thumbnails follow their pane's width.
    m_thumbs->viewport()->installEventFilter(this);
    connect(m_preview, &TQRPreview::PageChanged, this, [this](int) { updateStatus(); });
    // Comes after the connections and after refreshThumbs, so the first thumbnail exists and can
    // be selected.
    if (m_preview->PageCount() > 0)
        GoToPage(1);
    updateStatus();
    // 9. The runner knows its preview.
    SetReportPreviewForm(this);
}

TkvcQRStandardPreview::~TkvcQRStandardPreview()
{
    // Another preview may have registered itself in the meantime; its entry must stay.
    if (ReportPreviewForm() == this)
        SetReportPreviewForm(nullptr);
}

QToolButton *TkvcQRStandardPreview::Button(const QString &name) const
{
    // Finds a button by the name given to addButton. Case counts, as in "nextPage", and an unknown
    // name gives null. Most callers use the result unchecked, so a renamed button must be renamed
    // in those calls as well.
    return m_toolbar->findChild<QToolButton *>(name);
}

QString TkvcQRStandardPreview::StatusText(int panel) const
{
    return panel >= 0 && panel < 3 ? m_panels[panel]->text() : QString();
}

// Applies the framework's options and pictures to the finished toolbar. Without a framework the
// design stays. The visibility settings come first and hold even when the pictures are turned down
// later; icons are changed in the last loop, so a picture procedure that throws leaves the design
// icons whole.
void TkvcQRStandardPreview::setupToolbar()
{
    TkvcFramework *fw = nullptr;
    if (!GetKvcFramework(fw) || !fw)
        return;
    try {
        const bool goTo = fw->ReportOptions.testFlag(koShowGoToPage);
        const bool find = fw->ReportOptions.testFlag(koShowFindText);
        SetButtonVisible(QStringLiteral("GotoPageButton"), goTo);
        // The search needs the consent of both the framework and the report, for the button as
        // well as for its result tab.
        SetButtonVisible(QStringLiteral("FindButton"), find && m_showSearch);
        m_tabs->setTabVisible(1, find && m_showSearch);
        TImageList *list = fw->defaultImageList();
        if (!fw->DefineNavigatorImagesProcedure || !list)
            return;
        // The program's pictures replace the design ones only when it has one
        // for each of the twelve main buttons.
        QHash<QString, int> given;
        bool allMain = true, othersMissing = false;
        for (QToolButton *b : m_toolbar->findChildren<QToolButton *>()) {
            const int asked = b->property("imageNumber").toInt();
            // Tool buttons that addButton did not create, such as the toolbar's own extension
            // button, have no imageNumber and read as 0.
            if (asked == 0)
                continue;
            // Starts as the design number, and the procedure may replace it. One that leaves 4111
            // untouched thereby reports no picture, because 4111 lies outside 0 to 254.
            int index = asked;
            fw->DefineNavigatorImagesProcedure(this, index, b);
            const bool valid = index >= 0 && index <= 254;
            const QString name = b->objectName();
            const bool optional = name == QLatin1String("GotoPageButton") || name == QLatin1String("FindButton")
                                  || name == QLatin1String("ExitButton");
            if (!valid && !optional)
                allMain = false;
            if (!valid && optional)
                othersMissing = true;
            given.insert(name, valid ? index : -1);
        }
        // All or nothing for the main buttons, so that the program's pictures and the drawn ones
        // are not mixed among them.
        if (!allMain)
            return;
        // With the force option, an optional button without a picture is hidden instead of keeping
        // its drawn icon. If ExitButton goes this way, Escape still closes the window.
        if (othersMissing && fw->Options.testFlag(fwForceDefineImageProc))
            for (const char *name : {"GotoPageButton", "FindButton", "ExitButton"})
                if (given.value(QLatin1String(name), -1) < 0)
                    SetButtonVisible(QLatin1String(name), false);
        // A valid index can still lie beyond the list: with 40 pictures, 60 passes the test above,
        // but its button keeps the drawn icon.
        for (auto it = given.cbegin(); it != given.cend(); ++it)
            if (it.value() >= 0 && it.value() < list->Count())
                if (QToolButton *b = Button(it.key()))
                    b->setIcon(list->Icon(it.value()));
    } catch (...) {
        // A toolbar that cannot be set up keeps its design.
    }
}

void TkvcQRStandardPreview::SetButtonVisible(const QString &name, bool visible)
{
    // An unknown name is ignored: value gives a null action for it.
    if (QAction *a = m_actions.value(name))
        a->setVisible(visible);
}

bool TkvcQRStandardPreview::ButtonVisible(const QString &name) const
{
    // Asks the action, not the button: a widget counts as invisible until its window is shown,
    // while the action already holds the setting.
    QAction *a = m_actions.value(name);
    return a && a->isVisible();
}

void TkvcQRStandardPreview::ShowProgress(int percent)
{
    // Shown in steps of at least 5; the panel is empty at the start and the end.
    if (percent <= 0 || percent >= 100) {
        m_panels[0]->clear();
        m_lastProgress = 0;
        return;
    }
    // After a reset, 3 shows nothing, 5 shows "5%", 9 leaves that text and 10 replaces it. A
    // falling value is not shown either until 0 or 100 resets the count.
    if (percent - m_lastProgress >= 5) {
        m_panels[0]->setText(QString::number(percent) + QLatin1Char('%'));
        m_lastProgress = percent;
    }
}

bool TkvcQRStandardPreview::eventFilter(QObject *watched, QEvent *event)
{
    // Reacts without consuming the event, so the table still handles its own resize.
    if (watched == m_thumbs->viewport() && event->type() == QEvent::Resize)
        layoutThumbs();
    return TkvcEachForm::eventFilter(watched, event);
}

void TkvcQRStandardPreview::ShowPreview()
{
    show();
    updateStatus();
}

// The common way to change the page, for buttons, keys, thumbnails and search hits. Callers limit
// the number themselves; the range test below protects just the thumbnail selection. The status
// reads the page back from the preview instead of trusting the argument.
void TkvcQRStandardPreview::GoToPage(int page)
{
    m_preview->SetPageNumber(page);
    updateStatus();
    if (page >= 1 && page <= m_thumbs->rowCount()) {
        // setCurrentCell emits currentCellChanged at once, and its handler would come back here.
        // The flag must be set around exactly this call.
        m_selectingThumb = true;
        m_thumbs->setCurrentCell(page - 1, 0);
        m_selectingThumb = false;
    }
}

void TkvcQRStandardPreview::updateStatus()
{
    m_panels[1]->setText(LangText(QStringLiteral("Seite %1 von %2"), QStringLiteral("Page %1 of %2"))
                             .arg(m_preview->PageNumber())
                             .arg(m_preview->PageCount()));
}

// Makes row r stand for page r + 1. The cells are empty because ThumbDelegate draws their
// contents; existing ones are reused, and setRowCount drops surplus rows. Must run after each
// change of the page list, before GoToPage selects a row.
void TkvcQRStandardPreview::refreshThumbs()
{
    const int count = m_preview->PageCount();
    m_thumbs->setRowCount(count);
    for (int r = 0; r < count; ++r)
        if (!m_thumbs->item(r, 0))
            m_thumbs->setItem(r, 0, new QTableWidgetItem());
    layoutThumbs();
}

void TkvcQRStandardPreview::layoutThumbs()
{
    // The lower limit of 40 leaves a thumbnail width of at least 20 in a pane that is very narrow
    // or not laid out yet.
    const int colWidth = qMax(40, m_thumbs->viewport()->width() - 4);
    // Width and heights are set just when they differ. A changed height can bring up or remove the
    // scroll bar, which resizes the viewport and leads back here through eventFilter.
    if (m_thumbs->columnWidth(0) != colWidth)
        m_thumbs->setColumnWidth(0, colWidth);
    const int thumbWidth = colWidth - 20;
    for (int r = 0; r < m_thumbs->rowCount(); ++r) {
        const auto page = m_printer ? m_printer->Page(r + 1) : nullptr;
        // A4 portrait stands in for a page that is missing or has no size.
        double ratio = 297.0 / 210.0;
        if (page && page->SizeMM().width() > 0 && page->SizeMM().height() > 0)
            ratio = page->IsLandscape() ? page->SizeMM().width() / page->SizeMM().height()
                                        : page->SizeMM().height() / page->SizeMM().width();
        // For a viewport 204 wide the column is 200 and the thumbnail 180. An A4 portrait page
        // gives int(180 * 297 / 210) = 254, and with a font height of 15 the row becomes 254 - 15
        // + 20 = 259.
        const int h = qMax(20, int(thumbWidth * ratio) - fontMetrics().height() + 20);
        if (m_thumbs->rowHeight(r) != h)
            m_thumbs->setRowHeight(r, h);
    }
}

void TkvcQRStandardPreview::ToggleThumbs()
{
    const bool show = !m_tabs->isVisible();
    m_tabs->setVisible(show);
    // Kept for the next preview, whose constructor reads the same entry.
    WritePrgStateStr(QStringLiteral("Reports"), QStringLiteral("ShowThumbs"),
                     show ? QStringLiteral("yes") : QStringLiteral("no"));
}

// Lists pages, not single occurrences: a page with the text three times gives one row. With hits
// on pages 2 and 5 the list reads "Page 2" and "Page 5", and the preview moves to page 2. An empty
// text finds nothing.
void TkvcQRStandardPreview::SearchText(const QString &text, bool caseSensitive)
{
    m_searchLabel->setText(text);
    m_results->clear();
    // Undoes the disabling that an earlier search without hits left behind.
    m_results->setEnabled(true);
    const Qt::CaseSensitivity cs = caseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive;
    for (int p = 1; p <= m_preview->PageCount(); ++p) {
        const auto page = m_printer->Page(p);
        if (page && !text.isEmpty() && page->PlainText().contains(text, cs)) {
            auto *item = new QListWidgetItem(QStringLiteral("Page ") + QString::number(p), m_results);
            item->setData(PageRole, p);
        }
    }
    if (m_results->count() == 0) {
        m_results->addItem(QStringLiteral("No matching text"));
        // The notice carries no page number; disabled, it cannot be clicked like a hit.
        m_results->setEnabled(false);
    } else {
        GoToPage(m_results->item(0)->data(PageRole).toInt());
    }
    m_tabs->setTabVisible(1, true);
    m_tabs->setCurrentIndex(1);
}

void TkvcQRStandardPreview::findAsked()
{
    QDialog dlg(this);
    dlg.setWindowTitle(QStringLiteral("QuickReport Preview : Text Search"));
    auto *l = new QVBoxLayout(&dlg);
    auto *edit = new QLineEdit(&dlg);
    auto *match = new QCheckBox(QStringLiteral("Match case"), &dlg);
    auto *box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dlg);
    l->addWidget(edit);
    l->addWidget(match);
    l->addWidget(box);
    connect(box, &QDialogButtonBox::accepted, &dlg, &QDialog::accept);
    connect(box, &QDialogButtonBox::rejected, &dlg, &QDialog::reject);
    if (dlg.exec() == QDialog::Accepted)
        SearchText(edit->text(), match->isChecked());
}

// The current page is offered as the default and the answer comes back in the same variable.
// Cancelling changes nothing; text that is no number, or one outside the range, such as 0, leads
// to page 1.
void TkvcQRStandardPreview::goToPageAsked()
{
    QString value = QString::number(m_preview->PageNumber());
    if (!ShowInputBoxEx(this, QApplication::applicationName(),
                        QStringLiteral("Select a page from 1 to %1").arg(m_preview->PageCount()), value, 10, nullptr,
                        0))
        return;
    bool ok = false;
    const int page = value.trimmed().toInt(&ok);
    GoToPage(ok && page >= 1 && page <= m_preview->PageCount() ? page : 1);
}

// Prints and, if the stored settings ask for it, closes the preview some seconds later. Failures
// are thrown on with a readable message, so a caller needs a handler; the toolbar has one in
// guarded.
void TkvcQRStandardPreview::PrintReport()
{
    int closeImmediately = 0, closeTime = 0;
    int wait = 0;
    QToolButton *exit = Button(QStringLiteral("ExitButton"));
    // CloseTime is read only when CloseImmediately is 1, and ExitButton is locked only when both
    // entries exist. While it is locked, closeEvent refuses to close, which covers Escape and the
    // window frame too.
    if (ReadPrgStateInt(QStringLiteral("Reports"), QStringLiteral("CloseImmediately"), closeImmediately)
        && closeImmediately == 1
        && ReadPrgStateInt(QStringLiteral("Reports"), QStringLiteral("CloseTime"), closeTime)) {
        exit->setEnabled(false);
        wait = closeTime;
    }
    {
        // The preview can be left again once printing has ended, however it ended.
        const QPointer<QToolButton> exitButton(exit);
        const auto leavable = qScopeGuard([exitButton] {
            if (exitButton)
                exitButton->setEnabled(true);
        });
        try {
            auto *rep = qobject_cast<TQuickRep *>(m_report);
            // Pages loaded from a file do not come from the report, so rerunning it would print
            // something other than what is on screen. They, and those of a report that is not a
            // single TQuickRep, go to the printer as they are.
            if (rep && !m_loaded) {
                // The report runs once more towards the printer; the preview keeps its pages.
                const TQRPageList shown = m_printer->Pages();
                rep->Print();
                m_printer->SetPages(shown);
            } else {
                QRPrintPages(m_printer->Pages(), m_printer->PrinterSettings, m_printer->Title);
            }
        } catch (const EAbort &) {
            // Passed on unchanged so that a cancelled print stays silent; wrapped like the errors
            // below, it would show up as a failure.
            throw;
        } catch (const std::exception &e) {
            throw EInOutError(LangText(QStringLiteral("Der Bericht konnte nicht gedruckt werden:\r\n%1"),
                                       QStringLiteral("The report could not be printed:\r\n%1"))
                                  .arg(QString::fromUtf8(e.what())));
        }
        // Waits inside the block, so ExitButton stays locked meanwhile. CloseTime is in seconds: 3
        // gives 3000 ms.
        if (wait >= 1)
            WaitWithMessages(wait * 1000);
    }
    // Has to stand after the block: its end unlocks ExitButton, and closeEvent would ignore this
    // call while the button is still disabled.
    if (wait >= 1)
        close();
}

void TkvcQRStandardPreview::printSetup()
{
    // The dialog works on a copy, so cancelling leaves the printer's settings as they were.
    TQRPrinterSettings settings = m_printer->PrinterSettings;
    if (!QRPrinterSetupDialog(settings, this))
        return;
    m_printer->PrinterSettings = settings;
    // A single report prints by running again, so it gets the settings as well. Once a file is
    // loaded its pages print with the printer's settings, and the report's own stay untouched.
    if (auto *rep = qobject_cast<TQuickRep *>(m_report); rep && !m_loaded)
        rep->PrinterSettings = settings;
    else if (auto *comp = qobject_cast<TQRCompositeReport *>(m_report))
        comp->PrinterSettings = settings;
}

// A null filter means the native page format, which LoadReportFrom can read back. Errors pass to
// the caller.
void TkvcQRStandardPreview::SaveReportTo(const QString &fileName, TQRExportFilter *filter)
{
    if (filter)
        filter->Export(m_printer->Pages(), fileName, m_printer->Title);
    else
        QRSavePages(m_printer->Pages(), fileName);
}

void TkvcQRStandardPreview::saveReport()
{
    QStringList filters = {QStringLiteral("QuickReport file (*.QRP)")};
    const QList<TQRExportFilter *> library = QRExportFilterLibrary();
    for (TQRExportFilter *f : library)
        filters << f->FilterText();
    QString chosen;
    QFileDialog dlg(this, QStringLiteral("Save report"));
    dlg.setAcceptMode(QFileDialog::AcceptSave);
    dlg.setNameFilters(filters);
    dlg.setDefaultSuffix(QStringLiteral("QRP"));
    if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty())
        return;
    // Entry 0 is the native format and entry i belongs to library.at(i - 1), so the third entry,
    // index 2, uses library.at(1). This holds as long as the list above is filled in library
    // order. A filter that is not found gives -1 and also saves natively.
    const int index = int(filters.indexOf(dlg.selectedNameFilter()));
    try {
        SaveReportTo(dlg.selectedFiles().first(), index >= 1 ? library.at(index - 1) : nullptr);
    } catch (const std::exception &e) {
        MessageDlg(QString::fromUtf8(e.what()), mtError, mbOK);
    }
}

// Reads and checks the file into a local list first; until that has succeeded neither printer nor
// preview is touched, so a failed load leaves the shown report in place. Returns false after
// telling the user why.
bool TkvcQRStandardPreview::LoadReportFrom(const QString &fileName)
{
    if (!QFileInfo::exists(fileName)) {
        MessageDlg(QStringLiteral("File does not exist"), mtError, mbOK);
        return false;
    }
    TQRPageList pages;
    try {
        pages = QRLoadPages(fileName);
        checkLoadedPages(pages, fileName);
    } catch (const std::exception &) {
        MessageDlg(LangText(QStringLiteral("Die Datei \"%1\" ist kein gespeicherter Bericht oder beschädigt."),
                            QStringLiteral("The file \"%1\" is no saved report or is damaged."))
                       .arg(QFileInfo(fileName).fileName()),
                   mtError, mbOK);
        return false;
    }
    m_printer->SetPages(pages);
    // From here on PrintReport sends the loaded pages, and printSetup leaves a single report's
    // settings alone.
    m_loaded = true;
    // Handing over the same printer again makes the preview take up the new pages; the thumbnails
    // and the page selection after it count on its new page count.
    m_preview->SetPrinter(m_printer);
    m_panels[2]->setText(fileName);
    m_landscape = !pages.isEmpty() && pages.first()->IsLandscape();
    refreshThumbs();
    GoToPage(1);
    // Loaded pages are complete, even if the button was locked because the report's own generation
    // was not.
    Button(QStringLiteral("Print"))->setEnabled(true);
    return true;
}

void TkvcQRStandardPreview::loadReport()
{
    const QString name = QFileDialog::getOpenFileName(this, QStringLiteral("Load report"), QString(),
                                                      QStringLiteral("QuickReport file (*.QRP)"));
    // The name is empty when the dialog was cancelled.
    if (!name.isEmpty())
        LoadReportFrom(name);
}

void TkvcQRStandardPreview::keyPressEvent(QKeyEvent *event)
{
    // Starts as true, so that a key whose action failed, and was already reported by guarded, is
    // not passed on to the base class as well.
    bool handled = true;
    guarded(this, [&] { handled = handleKey(event); });
    if (!handled)
        TkvcEachForm::keyPressEvent(event);
}

// Returns true for the keys it uses and false for the rest, which then go to the base class. Page
// keys move by one page, or with Ctrl to the first or last one.
bool TkvcQRStandardPreview::handleKey(QKeyEvent *event)
{
    const bool ctrl = event->modifiers() & Qt::ControlModifier;
    const int count = m_preview->PageCount(), page = m_preview->PageNumber();
    QScrollBar *bar = m_preview->verticalScrollBar();
    switch (event->key()) {
    case Qt::Key_Escape: close(); return true;
    case Qt::Key_PageUp: GoToPage(ctrl ? 1 : qMax(1, page - 1)); return true;
    case Qt::Key_PageDown: GoToPage(ctrl ? count : qMin(count, page + 1)); return true;
    case Qt::Key_Home: GoToPage(1); return true;
    case Qt::Key_End: GoToPage(count); return true;
    case Qt::Key_Up:
        // At the top edge, Up goes to the previous page and jumps to its bottom, so reading
        // continues without a gap. On page 1 the other branch runs, where the scroll bar clamps
        // the value at its minimum.
        if (bar->value() <= bar->minimum() && page > 1) {
            GoToPage(page - 1);
            bar->setValue(bar->maximum());
        } else {
            bar->setValue(bar->value() - bar->singleStep());
        }
        return true;
    case Qt::Key_Down:
        // The mirror image: at the bottom edge, Down opens the top of the next page. A page that
        // fits the window has equal limits, so each press turns the page.
        if (bar->value() >= bar->maximum() && page < count) {
            GoToPage(page + 1);
            bar->setValue(bar->minimum());
        } else {
            bar->setValue(bar->value() + bar->singleStep());
        }
        return true;
    default: break;
    }
    return false;
}

void TkvcQRStandardPreview::closeEvent(QCloseEvent *event)
{
    // A disabled ExitButton means that PrintReport is still printing or waiting; destroying the
    // form then would pull it away from under that running method.
    if (!Button(QStringLiteral("ExitButton"))->isEnabled()) {
        event->ignore();
        return;
    }
    // Taken back already at closing, because a closed form can live on for a while; the destructor
    // covers a form deleted without being closed.
    if (ReportPreviewForm() == this)
        SetReportPreviewForm(nullptr);
    TkvcEachForm::closeEvent(event);
}

// Installs the handler that shows a preview and returns when it is gone. The form has no owner, so
// its lifetime is settled entirely within the handler.
void utlQRPrevDlg_Initialize()
{
    SetQRPreviewHandler([](TQRPrinter *printer) {
        auto *preview = new TkvcQRStandardPreview(nullptr, printer);
        QEventLoop loop;
        // Closing leads to the end of the loop in steps: the close attribute set below deletes the
        // form, its destroyed signal quits the loop, and exec returns. Without that attribute,
        // closing would merely hide the window and the loop would go on.
        QObject::connect(preview, &QObject::destroyed, &loop, &QEventLoop::quit);
        preview->setAttribute(Qt::WA_DeleteOnClose, true);
        QPointer<TkvcQRStandardPreview> alive(preview);
        // The report behind the pages is freed by the caller next: the window
        // that shows them must not outlive it (closed, it is gone already).
        const auto freed = qScopeGuard([&alive] { delete alive.data(); });
        preview->ShowPreview();
        loop.exec();
    });
}

void utlQRPrevDlg_Finalize()
{
    // Removes the handler set by utlQRPrevDlg_Initialize.
    SetQRPreviewHandler(nullptr);
}
