#pragma once
// The document viewer frame: shows one document file at a time - single and
// multi-page images with page thumbnails and zoom, text, HTML (no scripts,
// no network), PDF, SVG, DXF and RTF - and files the application converts
// into one of these through kvcGetKnownTypeFile (e-mails).
#include <QFrame>
#include <QImage>
#include <QList>
#include <QStringList>
#include <functional>

class QPrinter;
class QMenu;
class QPdfDocument;
class QPdfView;
class QSvgWidget;
class QTextEdit;
class QLabel;
class DxfView;

namespace Ui
{
class Tf_com_viewer_frame;
}

enum TkvcViewerDocType {
    kvdNone, kvdNotFound, kvdUnknownType, kvdStd, kvdMulti, kvdText, kvdHTML, kvdDXF, kvdSVG, kvdPDF,
    kvdRTF, kvdRxHighX, kvdRxViewX, kvdXLS
};
using TkvcViewerDocTypes = quint32; // bit = 1 << TkvcViewerDocType
constexpr TkvcViewerDocTypes DocTypeBit(TkvcViewerDocType t) { return 1u << t; }

enum TkvcViewerOption {
    kvoUseRxViewX = 1, kvoUseRxHighX = 2, kvoPreferRxHighX = 4, kvoDestroyRxHighXOnLoad = 8,
    kvoPdfByWebBrowser = 16
};
using TkvcViewerOptions = int;

enum TScaleKind { sk100, sk2frame, skHorizontally, skVertically };
enum TkvcGetKnownTypeFileFunContext { gdvIsServed, gdvGetKnownTypeFile };

class Tf_com_viewer_frame;
using TOnSetFilename = std::function<void(Tf_com_viewer_frame *, const QString &, TkvcViewerDocType, quint16)>;
using TkvcGetKnownTypeFile = std::function<bool(QObject *, const QString &, TkvcGetKnownTypeFileFunContext,
                                                QString &, QString &)>;

class Tf_com_viewer_frame : public QFrame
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

    // Image commands on the current page.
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
    // Prints pages from..to (from 1) of the image document; False when
    // nothing was printed.
    bool PrintPages(QPrinter &printer, int fromPage, int toPage);

    // Scanning (SANE): the device used, empty for the first one found.
    QString ScanDevice;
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

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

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
    bool createPdfViewer();
    bool createSvgViewer();
    bool createDxfViewer();
    bool createRtfEditor();
    void buildMenu();
    void imageChanged();
    bool writeImages(const QString &fileName, const QList<QImage> &pages);

    Ui::Tf_com_viewer_frame *ui;
    QLabel *m_imageLabel = nullptr;
    QMenu *m_menu = nullptr;
    QPdfView *m_pdfView = nullptr;
    QPdfDocument *m_pdfDocument = nullptr;
    QSvgWidget *m_svg = nullptr;
    DxfView *m_dxf = nullptr;
    QTextEdit *m_rtf = nullptr;
    quint32 m_failedControls = 0;
    quint32 m_createdControls = 0;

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
};
