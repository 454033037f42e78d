#pragma once
// The document viewer frame: shows one document file at a time - single and
// multi-page images with page thumbnails and zoom, text, HTML (no scripts,
// no network), PDF, SVG, DXF and RTF - and files the application converts
// into one of these through kvcGetKnownTypeFile (e-mails).
#include "common/utlDBCtrls.h"
#include "common/utlDropFiles.h"
#include "common/utlStdDropTarget.h"
#include "platform/image/ImageWriters.h"

#include <QDialog>
#include <QFrame>
#include <QImage>
#include <QList>
#include <QStringList>
#include <functional>
#include <memory>

class QPrinter;
class QMenu;
struct TPdfViewModule;
class QSvgWidget;
class QTextEdit;
class QLabel;
class QRubberBand;
class QSlider;
class DxfView;

namespace Ui {
class Tf_com_viewer_frame;
}

enum TkvcViewerDocType {
    kvdNone,
    kvdNotFound,
    kvdUnknownType,
    kvdStd,
    kvdMulti,
    kvdText,
    kvdHTML,
    kvdDXF,
    kvdSVG,
    kvdPDF,
    kvdRTF,
    kvdRxHighX,
    kvdRxViewX,
    kvdXLS
};
using TkvcViewerDocTypes = quint32; // bit = 1 << TkvcViewerDocType
constexpr TkvcViewerDocTypes DocTypeBit(TkvcViewerDocType t)
{
    return 1u << t;
}

enum TkvcViewerOption {
    kvoUseRxViewX = 1,
    kvoUseRxHighX = 2,
    kvoPreferRxHighX = 4,
    kvoDestroyRxHighXOnLoad = 8,
    kvoPdfByWebBrowser = 16
};
using TkvcViewerOptions = int;

enum TScaleKind { sk100, sk2frame, skHorizontally, skVertically };
enum TkvcGetKnownTypeFileFunContext { gdvIsServed, gdvGetKnownTypeFile };

// The scanner parameters the application keeps: the source and what it scans
// with (empty or 0: the source's own).
struct TAcquireParams
{
    QString SourceName;
    int Resolution = 0;
    QString Mode;
};
using TSaveAcquireParams = std::function<bool(TAcquireParams &params)>;

// The print range asked before printing (pages from 1).
enum TPrintRangeOption { proPageNums = 1, proSelection = 2, proWarning = 4 };
enum TPrintRangeKind { prkAll, prkSelection, prkPageNums };
struct TPrintRange
{
    int MinPage = 1;
    int MaxPage = 1;
    int FromPage = 1;
    int ToPage = 1;
    int Options = proWarning;
    TPrintRangeKind Range = prkSelection;
};
// The text of a text file: by its byte order mark, else UTF-8 when valid,
// else the Windows code page 1252 of files from older programs.
QString DecodeTextFile(const QByteArray &bytes);
// The printer and the range, asked of the user; True when confirmed. Tests
// install a handler in place of the print dialog.
using TAskPrintRangeHandler = std::function<bool(QPrinter &printer, TPrintRange &range, QWidget *parent)>;
bool AskPrintRange(QPrinter &printer, TPrintRange &range, QWidget *parent);
void SetAskPrintRangeHandler(TAskPrintRangeHandler handler);
// The printer setup, asked of the user; True when confirmed.
using TPrinterSetupHandler = std::function<bool(QPrinter &printer, QWidget *parent)>;
void SetPrinterSetupHandler(TPrinterSetupHandler handler);

// Brightness, contrast and saturation of a picture, each -100..100 (0 keeps it).
QImage AdjustImageColors(const QImage &image, int brightness, int contrast, int saturation);

// The colour settings with a preview of the picture.
class TColorAdjustDialog : public QDialog
{
    Q_OBJECT
public:
    explicit TColorAdjustDialog(const QImage &image, QWidget *parent = nullptr);
    QImage Result() const;
    QSlider *Brightness() const { return m_brightness; }
    QSlider *Contrast() const { return m_contrast; }
    QSlider *Saturation() const { return m_saturation; }

private:
    void updatePreview();
    QImage m_image;
    QImage m_preview;
    QLabel *m_previewLabel = nullptr;
    QSlider *m_brightness = nullptr;
    QSlider *m_contrast = nullptr;
    QSlider *m_saturation = nullptr;
};

class Tf_com_viewer_frame;
using TOnSetFilename = std::function<void(Tf_com_viewer_frame *, const QString &, TkvcViewerDocType, quint16)>;
using TkvcGetKnownTypeFile =
    std::function<bool(QObject *, const QString &, TkvcGetKnownTypeFileFunContext, QString &, QString &)>;

class Tf_com_viewer_frame : public QFrame,
                            public IKvcDropFilesTarget,
                            public IKvcDropFilesEvents,
                            public TkvcStdDropTargetEvents
{
    Q_OBJECT
public:
    explicit Tf_com_viewer_frame(QWidget *parent = nullptr);
    ~Tf_com_viewer_frame() override;

    void LoadFile(const QString &fileName);

    TkvcViewerDocTypes kvcEnabledDocTypes() const { return m_enabledTypes; }
    void setKvcEnabledDocTypes(TkvcViewerDocTypes types);
    TkvcViewerOptions kvcOptions() const { return m_options; }
    void setKvcOptions(TkvcViewerOptions options);
    TScaleKind kvcScaleKind() const { return m_scaleKind; }
    void setKvcScaleKind(TScaleKind kind) { m_scaleKind = kind; }
    TOnSetFilename kvcOnFileLoaded;
    TkvcGetKnownTypeFile kvcGetKnownTypeFile;

    void SetMonitorSize(double inches);
    double PixelsPerInch() const { return m_pixelsPerInch; }

    TkvcViewerDocType DocType() const { return m_docType; }
    const QString &LoadedFileName() const { return m_loadedFile; }
    QString StatusText() const;
    int PageCount() const { return m_pages.size(); }
    int CurrentPage() const { return m_currentPage; }
    void SelectPage(int page);
    const QImage &CurrentImage() const { return m_image; }
    bool ImageModified() const { return m_modified; }
    double ZoomPercent() const { return m_zoomPercent; }
    double ViewZoom() const { return m_viewZoom; }
    double ScaleFactor(TScaleKind kind) const;
    QWidget *CurrentViewer() const;
    QMenu *EditMenu() const { return m_menu; }

    // Image commands on the shown image (a page of a multi-page document is
    // changed in the view; the strip keeps the page until it is saved).
    void ColorAdjust();
    void RotateLeft();
    void RotateRight();
    void FlipVertical();
    void FlipHorizontal();
    void Negative();
    void Grayscale();
    void ConvertToBW(bool dithered);
    void ConvertToTrueColor();
    void Reload();
    // Saving writes a new file and replaces the old one; False (with a
    // message) when the picture cannot be stored.
    bool SaveChanges();
    bool SaveImageAs(const QString &fileName, bool wholeDocument);
    // Asks where to and saves the shown image, or with multi all pages;
    // False when cancelled or not written (reported).
    bool SaveDocumentAs(bool multi);
    // Prints pages from..to (from 1) of the image or PDF document, each on a
    // sheet of its own; False when nothing was printed.
    bool PrintPages(QPrinter &printer, int fromPage, int toPage);
    // Asks the range and prints the shown document; False when cancelled or
    // nothing can be printed. Throws EInOutError when the printer fails.
    bool PrintDocument();
    // The printer setup dialog for the printer the viewer prints on.
    bool PrinterSetup();
    QPrinter &Printer();
    bool IsImageDocument() const { return m_docType == kvdStd || m_docType == kvdMulti; }
    bool CanPrint() const;
    // An existing file with an image extension that holds a TIFF or GIF.
    static bool IsScanImageFile(const QString &fileName);
    bool SavingAllowed() const { return m_savingAllowed; }
    void SetSavingAllowed(bool allowed) { m_savingAllowed = allowed; }
    // Checked: dragging over the image zooms into the dragged rectangle;
    // unchecked it scrolls the image.
    bool ZoomByRectangle() const;
    void SetZoomByRectangle(bool on);
    // Enables the entries of the image menu as when it opens.
    void UpdateEditMenu();

    // Scanning (SANE): the device used, empty for the first one found.
    QString ScanDevice;
    TSaveAcquireParams InitAcquireParamsProc;
    TSaveAcquireParams GetAcquireParamsProc;
    TSaveAcquireParams SaveAcquireParamsProc;
    bool HasTwainSource() const;
    bool InitAcquire();
    // Lets the user choose the scanner; True when one was chosen.
    bool SelectAcquireSource();
    // The position of the scanner in use among those found (-1: none found).
    int TwainSourceIndex() const;
    void SetTwainSourceIndex(int index);
    // One scanned page as a new TIFF document in that file, then shown.
    bool AcquireDocument(const QString &fileName);
    // One scanned page appended to the shown TIFF document.
    bool AcquireNextPage();
    // A new, exclusively created scan file in the folder (its case kept):
    // prefix, date and time, "_", a number counted up while taken, extension.
    static QString MakeScanFileName(const QString &folder, const QString &prefix, int number, const QString &extension);

    static bool IsFileOfDocTypes(const QString &fileName, TkvcViewerDocTypes types, TkvcViewerDocType *found = nullptr);
    static bool GetViewerDocTypeExtensions(TkvcViewerDocType type, bool singlePageFormat, bool asFilter,
                                           QStringList &list);

    // Drops: files from the file manager while accepted, and data of the
    // formats the owner declares.
    void SetAcceptFiles(bool accept) override;
    bool AcceptFiles() const { return m_acceptFiles; }
    void SetkvcOnDropFiles(const TkvcOnDropFilesProc &proc) override;
    TkvcOnDropFilesProc GetkvcOnDropFiles() const override { return m_onDropFiles; }

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dragLeaveEvent(QDragLeaveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    void hideAll();
    void showImage();
    void applyZoom(double value);
    void sliderMoved(int position);
    void zoomTextEntered();
    void zoomChosen(int index);
    void syncZoomControls();
    void updateViewControls();
    void updateStatusText();
    void setProgress(int value);
    void showInBrowser(const QString &file);
    void loadText(const QString &file);
    void createPdfViewer();
    void createSvgViewer();
    void createDxfViewer();
    void createRtfEditor();
    void buildMenu();
    void imageChanged();
    bool writeImages(const QString &fileName, const QList<TTiffPage> &pages);
    // The current page and the document's pages, each with where it came from.
    TTiffPage currentPage() const;
    QList<TTiffPage> documentPages() const;
    // An unedited document saved in its own kind: its bytes, as they are.
    bool copyUnedited(const QString &fileName, bool wholeDocument);
    void printImage(QPainter &painter, QPrinter &printer, const QImage &image);
    bool printPdfPages(QPrinter &printer, int fromPage, int toPage);
    TAcquireParams acquireParams();
    bool imageMouse(QEvent *event);

    Ui::Tf_com_viewer_frame *ui;
    QLabel *m_imageLabel = nullptr;
    QMenu *m_menu = nullptr;
    QWidget *m_pdfView = nullptr; // made by the PDF module on first use
    const TPdfViewModule *m_pdf = nullptr;
    QSvgWidget *m_svg = nullptr;
    DxfView *m_dxf = nullptr;
    QTextEdit *m_rtf = nullptr;

    TkvcViewerDocTypes m_enabledTypes;
    TkvcViewerOptions m_options = 0;
    TScaleKind m_scaleKind = sk100;
    QString m_loadedFile;
    QString m_requestedFile;
    QString m_viewableFile;
    QString m_pdfFile;
    TkvcViewerDocType m_docType = kvdNone;
    double m_pixelsPerInch = 96;
    double m_zoomPercent = 100;
    double m_viewZoom = 100;
    QList<QImage> m_pages;
    int m_currentPage = -1;
    QImage m_image;
    bool m_modified = false;
    bool m_writingZoomBox = false;
    bool m_savingAllowed = true;
    int m_jpegQuality = -1; // of the JPEG loaded, kept when it is saved again
    bool m_acceptFiles = false;
    bool m_fileDrag = false;
    TkvcOnDropFilesProc m_onDropFiles;
    std::unique_ptr<QPrinter> m_printer;
    QAction *m_zoomKind = nullptr;
    QRubberBand *m_band = nullptr;
    QPoint m_dragStart;
    QPoint m_dragStartGlobal;
    QPoint m_scrollStart;
    bool m_dragging = false;
};
