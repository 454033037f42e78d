#pragma once
// The band report: a report (`TQuickRep`) owns bands, bands own printable
// controls (Qt's object tree is the component order). Generating a report
// walks its data source and lays the bands out on pages once per output; the
// pages (drawing items in page units) then go to the preview, a printer, a
// PDF file or images (QROutput.h).
//
// Order on a page: page header (on page 1 only with the option
// FirstPageHeader), the title (page 1), the column header, then group headers,
// detail bands with their child bands and sub-details, group footers, the
// summary after the last record, and the page footer at the bottom of every
// page (on the last page only with the option LastPageFooter).
#include "platform/qr/QRDataSource.h"
#include "platform/qr/QREvaluator.h"
#include "platform/qr/QRPages.h"
#include "platform/qr/QRTypes.h"
#include "platform/vcl/Classes.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <functional>
#include <map>
#include <memory>

class TQuickRep;
class TQRCustomBand;
class TQRPrintable;
class TQRSubDetail;
class TQRGroup;
class TQRChildBand;
class TQRExportFilter;

using TQRBandBeforePrintEvent = std::function<void(TQRCustomBand *sender, bool &printBand)>;
using TQRBandAfterPrintEvent = std::function<void(TQRCustomBand *sender, bool bandPrinted)>;
using TQRReportBeforePrintEvent = std::function<void(TQuickRep *sender, bool &printReport)>;
using TQRReportNotifyEvent = std::function<void(TQuickRep *sender)>;
using TQRNeedDataEvent = std::function<void(QObject *sender, bool &moreData)>;

// Page geometry in millimetres (Width and Length as for portrait).
struct TQRPageSetup
{
    TQRPaperSize PaperSize = A4;
    TPrinterOrientation Orientation = poPortrait;
    double Width = 210;
    double Length = 297;
    double TopMargin = 10;
    double BottomMargin = 10;
    double LeftMargin = 10;
    double RightMargin = 10;
    void SetPaperSize(TQRPaperSize size); // sets Width and Length (not for Custom)
    QSizeF OrientedSize() const;          // width, height as printed
};

// Settings a printer run takes (and the preview's print setup fills).
struct TQRPrinterSettings
{
    QString PrinterName; // empty: the default printer
    int Copies = 1;
    int FirstPage = 0; // 0: from the first page
    int LastPage = 0;  // 0: to the last page
    bool Collate = true;
    bool Duplex = false;
    bool Color = true;
};

// The printer object of a report run: the pages made so far, the canvas the
// bands draw on, and where the run goes.
class TQRPrinter
{
public:
    explicit TQRPrinter(QObject *report) : m_report(report) {}

    QObject *Report() const { return m_report; }
    TQRDestination Destination() const { return m_destination; }
    bool IsPreviewing() const { return m_destination == qrdMetafile; }
    QString Title;
    TQRPrinterSettings PrinterSettings;

    // The number of the page being generated (1 for the first), 0 before.
    int PageNumber() const { return m_pageNumber; }
    // Pages produced so far; the total once the run is complete.
    int PageCount() const { return int(m_pages.size()); }
    bool Complete() const { return m_complete; }
    const TQRPageList &Pages() const { return m_pages; }
    std::shared_ptr<TQRPage> Page(int number) const; // 1-based; nullptr outside
    TQRCanvas *Canvas() { return &m_canvas; }

    // Report units (mm) to page units, relative to the paper's corner.
    double XPos(double mm) const { return mm * QRPageUnitsPerMM; }
    double YPos(double mm) const { return mm * QRPageUnitsPerMM; }

    // Replaces the pages (a loaded report, a composite's pages).
    void SetPages(const TQRPageList &pages);

private:
    friend class TQuickRep;
    friend class TQRReportRun;
    friend class TQRCompositeReport;
    QObject *m_report;
    TQRDestination m_destination = qrdMetafile;
    int m_pageNumber = 0;
    bool m_complete = false;
    TQRPageList m_pages;
    TQRCanvas m_canvas;
};

// A printable element of a band. Position and size in design pixels relative
// to the band; what it prints goes through the report printer's canvas.
//
// An element of another layer (a grid, a diagram) overrides Print: a design
// pixel (x, y) inside the element lies at the page position
//   QRPrinter()->XPos(ofsX + SizeLeft() + x * SizeWidth() / Width)
//   QRPrinter()->YPos(ofsY + SizeTop() + y * SizeHeight() / Height)
// in page units, where it draws on Canvas(); QRPrinter()->IsPreviewing()
// tells the preview (and files made from it) from a printer run, and
// QRPrinter()->PageNumber() the page being made.
class TQRPrintable : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int Left MEMBER Left)
    Q_PROPERTY(int Top MEMBER Top)
    Q_PROPERTY(int Width MEMBER Width)
    Q_PROPERTY(int Height MEMBER Height)
    Q_PROPERTY(bool Enabled MEMBER Enabled)
    Q_PROPERTY(int Tag MEMBER Tag)
public:
    explicit TQRPrintable(QObject *parent = nullptr);

    int Left = 0;
    int Top = 0;
    int Width = 65;
    int Height = 17;
    bool Enabled = true;
    int Tag = 0;
    TQRFrame Frame;
    TColor Color = clWhite;
    bool Transparent = true;
    QFont Font = QRDefaultFont();
    TColor FontColor = clBlack;
    TAlignment Alignment = taLeftJustify;

    void SetBounds(int left, int top, int width, int height);
    TQRCustomBand *ParentBand() const;
    TQuickRep *ParentReport() const;
    TQRPrinter *QRPrinter() const;
    TQRCanvas *Canvas() const;

    // Position and size in report units (mm).
    double SizeLeft() const { return QRPixelsToMM(Left); }
    double SizeTop() const { return QRPixelsToMM(Top); }
    double SizeWidth() const { return QRPixelsToMM(Width); }
    double SizeHeight() const { return QRPixelsToMM(Height); }

    // Prints the element with its band's top-left corner at (ofsX, ofsY) mm on the page.
    virtual void Print(double ofsX, double ofsY);
    // The height in design pixels the element needs on this record (stretching elements).
    virtual int NeededHeight() { return Height; }
    virtual bool Stretches() const { return false; }
    // Called once before a run and for each record of its data level.
    virtual void PrepareRun() {}
    virtual void UpdateAggregates() {}

protected:
    // The element's box on the page in page units.
    QRectF PageRect(double ofsX, double ofsY, int height = -1) const;
    void PrintFrameAndBackground(const QRectF &box);
};

class TQRCustomBand : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int Height MEMBER Height)
    Q_PROPERTY(bool Enabled MEMBER Enabled)
    Q_PROPERTY(bool ForceNewPage MEMBER ForceNewPage)
    Q_PROPERTY(int Tag MEMBER Tag)
public:
    explicit TQRCustomBand(QObject *parent = nullptr, TQRBandType type = rbDetail);

    TQRBandType BandType = rbDetail;
    int Height = 40; // design pixels
    bool Enabled = true;
    bool ForceNewPage = false;
    TColor Color = clWhite; // the band's background (white: none)
    TQRFrame Frame;
    int Tag = 0;
    TQRBandBeforePrintEvent BeforePrint;
    TQRBandAfterPrintEvent AfterPrint;

    TQuickRep *ParentReport() const;
    QList<TQRPrintable *> Controls() const;
    // The child band that follows this one (the first whose ParentBand is this).
    TQRChildBand *ChildBand() const;
    bool HasChild() const { return ChildBand() != nullptr; }
    // Width in design pixels: the page width inside the margins.
    int Width() const;
    double SizeHeight() const { return QRPixelsToMM(Height); }
};

// The ordinary band of a report: title, headers, detail, footers, summary.
class TQRBand : public TQRCustomBand
{
    Q_OBJECT
public:
    explicit TQRBand(QObject *parent = nullptr, TQRBandType type = rbDetail) : TQRCustomBand(parent, type) {}
};

// A band printed right after its parent band, when the parent printed.
class TQRChildBand : public TQRCustomBand
{
    Q_OBJECT
public:
    explicit TQRChildBand(QObject *parent = nullptr, TQRCustomBand *parentBand = nullptr);
    QPointer<TQRCustomBand> ParentBand;
};

// A group header: printed before the first record and whenever the value of
// its expression changes; its footer band after the last record of a group.
class TQRGroup : public TQRCustomBand
{
    Q_OBJECT
    Q_PROPERTY(QString Expression MEMBER Expression)
public:
    explicit TQRGroup(QObject *parent = nullptr);
    QString Expression;
    QPointer<TQRCustomBand> FooterBand;
    QPointer<QObject> Master;      // the report (default) or a sub-detail
    bool ReprintOnNewPage = false; // repeat the header at the top of every page in the group
};

// A band printed once per record of its own data source, after every record
// of its master (the report or another sub-detail).
class TQRSubDetail : public TQRCustomBand
{
    Q_OBJECT
public:
    explicit TQRSubDetail(QObject *parent = nullptr);
    IQRDataSource *DataSet = nullptr;
    QPointer<QObject> Master;
    QPointer<TQRCustomBand> HeaderBand;
    QPointer<TQRCustomBand> FooterBand;
    bool PrintIfEmpty = true;    // header and footer also without records
    TQRNeedDataEvent OnNeedData; // without a data source: asked for more records
};

class TQuickRep : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString ReportTitle MEMBER ReportTitle)
public:
    explicit TQuickRep(QObject *owner = nullptr);
    ~TQuickRep() override;

    TQRPageSetup Page;
    TQRUnit Units = MM; // the unit the report is designed in; Page keeps millimetres
    QString ReportTitle;
    IQRDataSource *DataSet = nullptr;
    TQROptions Options = FirstPageHeader | LastPageFooter;
    bool PrintIfEmpty = true;
    TFormatSettings FormatSettings;
    TQRPrinterSettings PrinterSettings;
    // How a preview of this report starts.
    int PreviewWidth = 500;
    int PreviewHeight = 500;
    bool PrevShowThumbs = true;
    bool PrevShowSearch = true;

    TQRReportBeforePrintEvent BeforePrint;
    TQRReportNotifyEvent AfterPrint;
    TQRNeedDataEvent OnNeedData; // without a data source: asked for more records
    TQRReportNotifyEvent OnStartPage;
    TQRReportNotifyEvent OnEndPage;

    // Further data sources that qualified names in expressions may name.
    void AddDataSource(IQRDataSource *source);
    void RemoveDataSource(IQRDataSource *source);

    // Generates the pages for the destination (runs the report once).
    void Prepare(TQRDestination destination = qrdMetafile);
    // Generates and shows the pages in the registered preview (returns when it closes).
    void Preview();
    // Generates for the printer and prints through Qt's printer.
    void Print();
    // Generates the pages and writes them through an export filter.
    void ExportToFilter(TQRExportFilter *filter, const QString &fileName);

    TQRPrinter *QRPrinter() { return &m_printer; }
    const TQRPageList &Pages() const { return m_printer.Pages(); }
    int PageCount() const { return m_printer.PageCount(); }
    // The page being generated.
    int PageNumber() const { return m_printer.PageNumber(); }
    // The detail record being printed (from 1) and the records of the data source.
    int RecordNumber() const { return m_recordNumber; }
    int RecordCount() const;
    bool IsRunning() const { return m_running; }
    // Asks for a page break before the next band.
    void NewPage();

    QList<TQRCustomBand *> Bands() const;
    // Page width inside the margins, in mm.
    double ContentWidthMM() const;

    // The environment expressions of this report evaluate in.
    TQRExprEnvironment ExprEnvironment() const;
    // Resolves a field for expressions: qualified by a source's name or plain.
    bool ResolveField(const QString &qualifier, const QString &field, QVariant &value) const;

private:
    friend class TQRReportRun;
    TQRPrinter m_printer;
    QList<IQRDataSource *> m_sources;
    QList<IQRDataSource *> m_runSources; // all sources of a run, found once
    int m_recordNumber = 0;
    bool m_running = false;
    bool m_newPageRequested = false;
};

// Several reports printed as one: their pages one after the other.
class TQRCompositeReport : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString ReportTitle MEMBER ReportTitle)
public:
    explicit TQRCompositeReport(QObject *owner = nullptr);
    QString ReportTitle;
    QList<QPointer<TQuickRep>> Reports;
    std::function<void(TQRCompositeReport *sender)> OnAddReports;
    TQRPrinterSettings PrinterSettings;

    void Prepare(TQRDestination destination = qrdMetafile);
    void Preview();
    void Print();
    TQRPrinter *QRPrinter() { return &m_printer; }
    const TQRPageList &Pages() const { return m_printer.Pages(); }

private:
    TQRPrinter m_printer;
};

// The preview every Preview() call shows: the program registers its own
// preview window; without one, the engine's plain preview dialog is shown.
// The handler returns when the preview has closed.
using TQRPreviewHandler = std::function<void(TQRPrinter *printer)>;
void SetQRPreviewHandler(TQRPreviewHandler handler);
TQRPreviewHandler QRPreviewHandler();
