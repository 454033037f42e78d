/*
 * Shows one document at a time in a frame that holds a viewer for each kind, and lets the user
 * zoom, edit, save, print and scan pictures. LoadFile is the centre: it hides the viewers, picks
 * one by file name and content, and sets m_docType and m_loadedFile, on which zooming, saving,
 * printing and the status text then depend. Image commands change the working picture m_image and
 * leave m_pages as it was; saving puts the two together. Scanning writes to a file first and then
 * shows it through LoadFile. A zoom is held twice: m_viewZoom in percent of image pixels and
 * m_zoomPercent relative to the natural size on the screen.
 */
#include "common/Tf_com_viewer_frame.h"

#include "common2/core/utlLocalize.h"
#include "modules/pdfview/PdfViewModule.h"
#include "platform/vcl/AnsiCodePage.h"
#include "platform/vcl/OptionalModules.h"

#include "platform/image/DxfDrawing.h"
#include "platform/image/ImageReaders.h"
#include "platform/image/ImageWriters.h"
#include "platform/image/RtfReader.h"
#include "platform/image/SaneScanner.h"
#include "platform/vcl/SysUtils.h"
#include "platform/win/MessageBoxService.h"
#include "ui_Tf_com_viewer_frame.h"

#include "platform/widgets/Dialogs.h"

#include <QApplication>
#include <QDateTime>
#include <QDialogButtonBox>
#include <QDir>
#include <QDragEnterEvent>
#include <QFile>
#include <QFileInfo>
#include <QFormLayout>
#include <QImageReader>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QRubberBand>
#include <QSaveFile>
#include <QScreen>
#include <QScrollBar>
#include <QStringDecoder>
#include <QSvgRenderer>
#include <QSvgWidget>
#include <QTextEdit>
#include <QTransform>
#include <QVBoxLayout>
#include <cmath>
#include <functional>

// The DXF drawing, scaled to the widget and then by the zoom.
class DxfView : public QWidget
{
public:
    explicit DxfView(QWidget *parent) : QWidget(parent) {}
    // Clears the mark of an earlier timed-out paint, so a new drawing does not begin as a partial
    // one. The old drawing is replaced even when loading fails; the caller then leaves the widget
    // hidden.
    bool load(const QString &file)
    {
        fileName = file;
        const bool ok = drawing.Load(file);
        cut = false;
        update();
        return ok;
    }
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.fillRect(rect(), Qt::white);
        const double s = scale;
        // The target is the widget's size times the zoom, centred on the widget. At 400 x 300 with
        // scale 2 it is 800 x 600 and runs from -200 to 600 across, so the middle of the drawing
        // stays in view and the rest is clipped.
        QRectF target(0, 0, width() * s, height() * s);
        target.moveCenter(QRectF(rect()).center());
        if (!drawing.Paint(p, target.adjusted(4, 4, -4, -4)) && !cut) {
            cut = true; // the paint ran out of time: the status says the drawing shows in part
            // Queued, so the callback changes the status text after this paint event has ended.
            // Because cut is already set, later repaints of the same drawing do not call it again.
            if (onCut)
                QMetaObject::invokeMethod(this, onCut, Qt::QueuedConnection);
        }
    }
    // A drawing can be incomplete in two ways: it reports so itself, or a paint was cut short. The
    // second is known only after the first paint.
    bool partial() const { return cut || drawing.IsPartial(); }
    DxfDrawing drawing;
    QString fileName;
    double scale = 1;
    // Stays set until the next load, even if a later paint gets through in time.
    bool cut = false;
    // May be empty; createDxfViewer sets it to refresh the status text.
    std::function<void()> onCut;
};

namespace {
// kvdRxHighX and kvdRxViewX are not in the default set; they come in through setKvcOptions or
// setKvcEnabledDocTypes.
const TkvcViewerDocTypes kDefaultTypes = DocTypeBit(kvdStd) | DocTypeBit(kvdMulti) | DocTypeBit(kvdText)
                                         | DocTypeBit(kvdHTML) | DocTypeBit(kvdDXF) | DocTypeBit(kvdSVG)
                                         | DocTypeBit(kvdPDF) | DocTypeBit(kvdRTF) | DocTypeBit(kvdXLS);

struct TypeExtensions
{
    TkvcViewerDocType type;
    // Separated by single spaces, without dots. An extension may stand under two types: "gif"
    // belongs to kvdStd and kvdMulti, and a search that allows both finds kvdStd, the earlier
    // entry.
    const char *extensions;
};
// In the order types are tested.
const TypeExtensions kExtensions[] = {
    {kvdStd, "jpg jpeg tif tiff gif png bmp dib"},
    {kvdMulti, "tiff gif"},
    {kvdText, "txt pas dpr log inc cpp c h ini"},
    {kvdHTML, "htm html xml"},
    {kvdXLS, "xls doc"},
    {kvdDXF, "dxf"},
    {kvdSVG, "svg"},
    {kvdPDF, "pdf"},
    {kvdRTF, "rtf"},
};

bool hasExtension(const QString &fileName, const QString &ext)
{
    // The name must have at least one character before the dot: "a.pdf" (5 > 4) matches, a bare
    // ".pdf" (4 > 4) does not.
    return fileName.size() > ext.size() + 1 && fileName.endsWith(QLatin1Char('.') + ext, Qt::CaseInsensitive);
}

bool matchesEntry(const QString &fileName, const TypeExtensions &entry)
{
    for (const QString &e : QString::fromLatin1(entry.extensions).split(QLatin1Char(' ')))
        if (hasExtension(fileName, e))
            return true;
    return false;
}

// Tests one type regardless of m_enabledTypes. LoadFile uses it for kvdStd, so switching that type
// off does not stop pictures from being shown.
bool matchesType(const QString &fileName, TkvcViewerDocType type)
{
    for (const TypeExtensions &t : kExtensions)
        if (t.type == type && matchesEntry(fileName, t))
            return true;
    return false;
}

// Lets the progress bar and freshly shown widgets paint before a long step. User input is held
// back, so a click cannot start another load in the middle of this one; timers and queued calls
// still run.
void processMessages()
{
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

// Program-wide replacements for the two printer dialogs. While a handler is empty, the Qt dialog
// is used.
TAskPrintRangeHandler g_askPrintRange;
TPrinterSetupHandler g_printerSetup;
// The folder the save dialog was last confirmed in, one for the program.
QString g_saveFolder;
}

// The range goes in as the proposal and comes back as the user's choice. When the Qt dialog is
// cancelled the range is unchanged, though the printer has already been given the proposed pages.
bool AskPrintRange(QPrinter &printer, TPrintRange &range, QWidget *parent)
{
    if (g_askPrintRange)
        return g_askPrintRange(printer, range, parent);
    QPrintDialog dialog(&printer, parent);
    dialog.setMinMax(range.MinPage, range.MaxPage);
    QAbstractPrintDialog::PrintDialogOptions options = dialog.options();
    options.setFlag(QAbstractPrintDialog::PrintPageRange, range.Options & proPageNums);
    // A "selection" of this range type means the current page, so it is offered as Qt's current
    // page and Qt's own selection entry is switched off.
    options.setFlag(QAbstractPrintDialog::PrintCurrentPage, range.Options & proSelection);
    options.setFlag(QAbstractPrintDialog::PrintSelection, false);
    dialog.setOptions(options);
    printer.setFromTo(range.FromPage, range.ToPage);
    // A proposed selection counts only if the options allow it. PrintDocument proposes
    // prkSelection even for one page but leaves out proSelection then, so the dialog starts with
    // all pages.
    printer.setPrintRange(range.Range == prkSelection && (range.Options & proSelection) ? QPrinter::CurrentPage
                          : range.Range == prkPageNums                                  ? QPrinter::PageRange
                                                                                        : QPrinter::AllPages);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    switch (printer.printRange()) {
    case QPrinter::CurrentPage:
    case QPrinter::Selection: range.Range = prkSelection; break;
    case QPrinter::PageRange:
        range.Range = prkPageNums;
        range.FromPage = printer.fromPage();
        range.ToPage = printer.toPage();
        break;
    default: range.Range = prkAll; break;
    }
    return true;
}

// An empty handler brings the Qt dialog back.
void SetAskPrintRangeHandler(TAskPrintRangeHandler handler)
{
    g_askPrintRange = std::move(handler);
}

void SetPrinterSetupHandler(TPrinterSetupHandler handler)
{
    g_printerSetup = std::move(handler);
}

// Changes saturation first, then contrast, then brightness, and limits the result once at the end,
// so a value may leave 0..255 between the steps without loss. With contrast 50 and brightness 10 a
// grey of 100 becomes (100 - 127.5) * 1.5 + 127.5 + 25.5 = 111.75, stored as 112, and a grey of
// 200 reaches 261.75, stored as 255.
QImage AdjustImageColors(const QImage &image, int brightness, int contrast, int saturation)
{
    if (image.isNull())
        return image;
    // The loop below reads each scan line as QRgb, which needs a format of 32 bits per pixel.
    // Alpha is kept where the picture has it. The caller's picture is not touched, since scanLine
    // detaches shared pixels.
    QImage out = image.convertToFormat(image.hasAlphaChannel() ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    const double c = (100.0 + std::clamp(contrast, -100, 100)) / 100.0;
    // Maps -100..100 to -255..255, so either end makes the picture wholly black or white when the
    // contrast is unchanged.
    const double b = std::clamp(brightness, -100, 100) * 2.55;
    const double sat = (100.0 + std::clamp(saturation, -100, 100)) / 100.0;
    auto level = [](double v) { return std::clamp(int(std::lround(v)), 0, 255); };
    for (int y = 0; y < out.height(); ++y) {
        QRgb *line = reinterpret_cast<QRgb *>(out.scanLine(y));
        for (int x = 0; x < out.width(); ++x) {
            double r = qRed(line[x]), g = qGreen(line[x]), bl = qBlue(line[x]);
            const double grey = 0.299 * r + 0.587 * g + 0.114 * bl;
            // Moves each channel away from or towards the pixel's grey value. At saturation -100
            // the factor is 0 and all three channels become the grey.
            r = grey + (r - grey) * sat;
            g = grey + (g - grey) * sat;
            bl = grey + (bl - grey) * sat;
            // Contrast turns around the middle of the range, 127.5. At -100 the factor is 0 and
            // every pixel ends at the middle, shifted by the brightness.
            r = (r - 127.5) * c + 127.5 + b;
            g = (g - 127.5) * c + 127.5 + b;
            bl = (bl - 127.5) * c + 127.5 + b;
            line[x] = qRgba(level(r), level(g), level(bl), qAlpha(line[x]));
        }
    }
    return out;
}

TColorAdjustDialog::TColorAdjustDialog(const QImage &image, QWidget *parent) : QDialog(parent), m_image(image)
{
    setObjectName(QStringLiteral("dlg_ColorAdjust"));
    setWindowTitle(QStringLiteral("Farbeinstellungen"));
    auto *layout = new QVBoxLayout(this);
    m_previewLabel = new QLabel(this);
    m_previewLabel->setObjectName(QStringLiteral("l_preview"));
    m_previewLabel->setAlignment(Qt::AlignCenter);
    m_previewLabel->setMinimumSize(200, 150);
    layout->addWidget(m_previewLabel, 1);
    // The preview works on a small copy; the result on the whole picture.
    m_preview = m_image.width() > 320 || m_image.height() > 240
                    ? m_image.scaled(320, 240, Qt::KeepAspectRatio, Qt::SmoothTransformation)
                    : m_image;
    auto *form = new QFormLayout;
    auto slider = [this, form](const char *name, const QString &label) {
        auto *s = new QSlider(Qt::Horizontal, this);
        s->setObjectName(QLatin1String(name));
        s->setRange(-100, 100);
        // Set before the signal is connected, and needed in that order: updatePreview reads all
        // three sliders, and the later ones do not exist yet while the first is being made.
        s->setValue(0);
        form->addRow(label, s);
        connect(s, &QSlider::valueChanged, this, &TColorAdjustDialog::updatePreview);
        return s;
    };
    m_brightness = slider("sl_brightness", QStringLiteral("Helligkeit"));
    m_contrast = slider("sl_contrast", QStringLiteral("Kontrast"));
    m_saturation = slider("sl_saturation", QStringLiteral("Sättigung"));
    layout->addLayout(form);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    // No slider has sent a signal yet, so the first preview is drawn by hand.
    updatePreview();
}

void TColorAdjustDialog::updatePreview()
{
    m_previewLabel->setPixmap(QPixmap::fromImage(
        AdjustImageColors(m_preview, m_brightness->value(), m_contrast->value(), m_saturation->value())));
}

// Computed again from the full picture with the sliders' present values. The dialog must still
// exist, but it may already be closed, which is how ColorAdjust uses it.
QImage TColorAdjustDialog::Result() const
{
    return AdjustImageColors(m_image, m_brightness->value(), m_contrast->value(), m_saturation->value());
}

Tf_com_viewer_frame::Tf_com_viewer_frame(QWidget *parent)
    : QFrame(parent), ui(new Ui::Tf_com_viewer_frame), m_enabledTypes(kDefaultTypes)
{
    ui->setupUi(this);
    m_imageLabel = new QLabel(ui->ImageEnView1);
    m_imageLabel->setObjectName(QStringLiteral("ImageLabel"));
    m_imageLabel->setAlignment(Qt::AlignCenter);
    ui->ImageEnView1->setWidget(m_imageLabel);
    // showImage gives the label its size from the zoom. If the scroll area resized the label
    // itself, there would be nothing to scroll.
    ui->ImageEnView1->setWidgetResizable(false);
    // Mouse events of the label reach imageMouse through eventFilter.
    m_imageLabel->installEventFilter(this);
    // A child of the label, so the band uses the same coordinates as the mouse positions and moves
    // with the picture when it scrolls.
    m_band = new QRubberBand(QRubberBand::Rectangle, m_imageLabel);
    ui->ris_pages->setMax(99999);
    // The page strip stays hidden; its buttons are never switched off by us.
    ui->ris_pages->kvcIsEnabledProd = [](TkvcImageScroller *, TScrollBtn, bool &) {};
    ui->WebBrowser1->setOpenExternalLinks(false);
    // A click on a link does not navigate, so the browser keeps showing the file that m_loadedFile
    // names.
    ui->WebBrowser1->setOpenLinks(false);

    const QScreen *screen = QGuiApplication::primaryScreen();
    const int w = screen ? screen->geometry().width() : 1024;
    // A guess from the screen width until the application calls SetMonitorSize: 1280 pixels count
    // as 17 inches, 1920 as 21, and without a screen 1024 pixels as 15.
    SetMonitorSize(w <= 800 ? 14 : w <= 1024 ? 15 : w <= 1280 ? 17 : 21);

    connect(ui->RxSlider1, &QSlider::valueChanged, this, &Tf_com_viewer_frame::sliderMoved);
    connect(ui->cob_scale->lineEdit(), &QLineEdit::editingFinished, this, &Tf_com_viewer_frame::zoomTextEntered);
    connect(ui->cob_scale, QOverload<int>::of(&QComboBox::activated), this, &Tf_com_viewer_frame::zoomChosen);
    connect(ui->ImageEnMView1, &QListWidget::currentRowChanged, this, [this](int row) {
        // A negative row means that the list has no current item, as when it is empty.
        if (row >= 0)
            SelectPage(row);
    });
    // Makes m_zoomKind, which ZoomByRectangle and SetZoomByRectangle use without a test for null,
    // so nothing may ask for them earlier.
    buildMenu();
    // Drops go to the frame, not to the viewers inside it.
    for (QWidget *w : {static_cast<QWidget *>(ui->WebBrowser1), static_cast<QWidget *>(ui->Memo1),
                       static_cast<QWidget *>(ui->ImageEnView1), static_cast<QWidget *>(ui->ImageEnMView1)})
        w->setAcceptDrops(false);
    // The destructor revokes this target again; the two calls belong together.
    RegisterStdDropTarget(this, m_dropTarget);

    // What Loaded does: everything hidden until a file comes.
    ui->ImageEnMView1->hide();
    ui->ImageEnView1->hide();
    ui->Panel_HTML->hide();
    ui->Memo1->hide();
    ui->RxSlider1->hide();
    ui->cob_scale->hide();
    updateViewControls();
    updateStatusText();
}

Tf_com_viewer_frame::~Tf_com_viewer_frame()
{
    // Revoked first, while the frame and its child widgets still exist.
    RevokeStdDropTarget(m_dropTarget);
    delete ui;
}

void Tf_com_viewer_frame::buildMenu()
{
    m_menu = new QMenu(this);
    m_menu->setObjectName(QStringLiteral("pm_editpicture"));
    // The object names are more than labels: UpdateEditMenu finds its entries by them and uses the
    // result without a null test, so a name changed here must be changed there too.
    auto add = [this](QMenu *menu, const char *name, const QString &text, auto slot) {
        QAction *a = menu->addAction(text);
        a->setObjectName(QLatin1String(name));
        connect(a, &QAction::triggered, this, slot);
        return a;
    };
    // Entries the menu keeps for its translation but that do nothing.
    auto hidden = [](QMenu *menu, const char *name, const QString &text) {
        QAction *a = menu->addAction(text);
        a->setObjectName(QLatin1String(name));
        a->setVisible(false);
    };
    QMenu *fit = m_menu->addMenu(QStringLiteral("Einpassen"));
    fit->setObjectName(QStringLiteral("mnu_fit"));
    // The numbers 0 to 4 are the first entries of the zoom box as well; menu and box share
    // zoomChosen, so their order must agree.
    add(fit, "mnu_vw_ScaleOrig", QStringLiteral("Originalgröße wiederherstellen"), [this] { zoomChosen(0); });
    add(fit, "mnu_vw_Fit2frame", QStringLiteral("In den Rahmen einpassen"), [this] { zoomChosen(1); });
    add(fit, "mnu_vw_FitHorizontally", QStringLiteral("Horizontal einpassen"), [this] { zoomChosen(2); });
    add(fit, "mnu_vw_FitVertically", QStringLiteral("Vertikal einpassen"), [this] { zoomChosen(3); });
    add(fit, "mnu_vw_Scalepixels", QStringLiteral("Beste Auflösung"), [this] { zoomChosen(4); });
    fit->addSeparator();
    m_zoomKind = fit->addAction(QStringLiteral("Zoom Eigenschaften.."));
    m_zoomKind->setObjectName(QStringLiteral("mnu_ZoomKind"));
    // Checked, dragging the mouse over a picture draws a rectangle to zoom into; unchecked, it
    // scrolls the picture.
    m_zoomKind->setCheckable(true);
    QMenu *image = m_menu->addMenu(QStringLiteral("Bild"));
    image->setObjectName(QStringLiteral("Image1"));
    add(image, "ColorAdjust1", QStringLiteral("Farbeinstellungen..."), [this] { ColorAdjust(); });
    hidden(image, "Background1", QStringLiteral("Hintergrund"));
    hidden(image, "CalcImagecolors1", QStringLiteral("Farben berechnen"));
    image->addSeparator();
    add(image, "Negative1", QStringLiteral("&Negativ"), [this] { Negative(); });
    add(image, "Grayscale1", QStringLiteral("Graustufen"), [this] { Grayscale(); });
    add(image, "mnu_vw_ConvertToDithered", QStringLiteral("Convert to dithered BW "), [this] { ConvertToBW(true); });
    add(image, "mnu_vw_ConvertToBW", QStringLiteral("Zu 2 Farben Grafik konvertieren"), [this] { ConvertToBW(false); });
    add(image, "mnu_vw_ConvertToTrueColor", QStringLiteral("Zu True Color Grafik konvertieren"),
        [this] { ConvertToTrueColor(); });
    image->addSeparator()->setVisible(false);
    hidden(image, "Resize1", QStringLiteral("&Größe anpassen"));
    hidden(image, "Resample1", QStringLiteral("Neuberechnen"));
    hidden(image, "Clear1", QStringLiteral("Löschen"));
    QMenu *tools = m_menu->addMenu(QStringLiteral("Werkzeuge"));
    tools->setObjectName(QStringLiteral("Tools1"));
    hidden(tools, "Effects1", QStringLiteral("Effekte..."));
    tools->addSeparator()->setVisible(false);
    add(tools, "mnu_RotateLeft", QStringLiteral("Gegen Uhrzeigersinn drehen"), [this] { RotateLeft(); });
    add(tools, "Rotate1", QStringLiteral("Im Uhrzeigersinn drehen"), [this] { RotateRight(); });
    add(tools, "Verticalflip1", QStringLiteral("Vertikal spiegeln"), [this] { FlipVertical(); });
    add(tools, "Horizontalflip1", QStringLiteral("Horizontal spiegeln"), [this] { FlipHorizontal(); });
    add(m_menu, "mnu_vw_Reload", QStringLiteral("Originalgrafik laden"), [this] { Reload(); });
    add(m_menu, "mnu_SaveChanges", QStringLiteral("Änderungen speichern"), [this] { SaveChanges(); });
    add(m_menu, "mnu_vw_SaveAs", QStringLiteral("Speichern unter..."), [this] { SaveDocumentAs(false); });
    add(m_menu, "mnu_vw_SaveMultiAs", QStringLiteral("Gesamte Grafik speichern unter.."),
        [this] { SaveDocumentAs(true); });
    // The entries are enabled each time the menu opens, so the image commands need not keep the
    // menu up to date.
    connect(m_menu, &QMenu::aboutToShow, this, &Tf_com_viewer_frame::UpdateEditMenu);
    ui->ImageEnView1->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(ui->ImageEnView1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &p) { m_menu->popup(ui->ImageEnView1->mapToGlobal(p)); });
}

void Tf_com_viewer_frame::UpdateEditMenu()
{
    auto action = [this](const char *name) { return m_menu->findChild<QAction *>(QLatin1String(name)); };
    // Without a picture the depth is 0 and the conversion entries stay enabled; the commands
    // themselves return at once for a null picture.
    const int depth = m_image.isNull() ? 0 : m_image.depth();
    action("mnu_vw_ConvertToDithered")->setEnabled(depth != 1);
    action("mnu_vw_ConvertToBW")->setEnabled(depth != 1);
    action("mnu_vw_ConvertToTrueColor")->setEnabled(depth != 24 && depth != 32);
    action("mnu_vw_Reload")->setEnabled(m_modified);
    // Needs both an edit and the owner's permission. SaveChanges tests the permission again, as it
    // can be called without the menu.
    action("mnu_SaveChanges")->setEnabled(m_modified && m_savingAllowed);
    action("mnu_vw_SaveAs")->setEnabled(!m_loadedFile.isEmpty());
    action("mnu_vw_SaveMultiAs")->setEnabled(!m_loadedFile.isEmpty());
    action("mnu_vw_SaveMultiAs")->setVisible(m_docType == kvdMulti);
}

bool Tf_com_viewer_frame::ZoomByRectangle() const
{
    return m_zoomKind->isChecked();
}

void Tf_com_viewer_frame::SetZoomByRectangle(bool on)
{
    m_zoomKind->setChecked(on);
}

// The two Rx viewers can be switched on here or through setKvcOptions, so each setter copies those
// bits to the other field. Both write the fields directly; if they called one another they would
// never end.
void Tf_com_viewer_frame::setKvcEnabledDocTypes(TkvcViewerDocTypes types)
{
    m_enabledTypes = types;
    m_options &= ~(kvoUseRxHighX | kvoUseRxViewX);
    if (types & DocTypeBit(kvdRxHighX))
        m_options |= kvoUseRxHighX;
    if (types & DocTypeBit(kvdRxViewX))
        m_options |= kvoUseRxViewX;
}

void Tf_com_viewer_frame::setKvcOptions(TkvcViewerOptions options)
{
    m_options = options;
    // Both bits are cleared first, so an option that is no longer given also takes its document
    // type away.
    m_enabledTypes &= ~(DocTypeBit(kvdRxHighX) | DocTypeBit(kvdRxViewX));
    if (options & kvoUseRxHighX)
        m_enabledTypes |= DocTypeBit(kvdRxHighX);
    if (options & kvoUseRxViewX)
        m_enabledTypes |= DocTypeBit(kvdRxViewX);
}

// Derives the screen's pixels per inch, which the natural size of a picture needs. For 1920 pixels
// and 21 inches it is 1920 / (20 * 0.741), about 129.6. The size must be above 1: exactly 1
// divides by zero and less gives a negative density.
void Tf_com_viewer_frame::SetMonitorSize(double inches)
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    const int w = screen ? screen->geometry().width() : 1024;
    m_pixelsPerInch = w / ((inches - 1) * 0.741);
}

// Goes by the name alone and returns the first table entry that matches and is allowed. Without a
// match *found keeps its value, which LoadFile relies on by starting with kvdUnknownType.
bool Tf_com_viewer_frame::IsFileOfDocTypes(const QString &fileName, TkvcViewerDocTypes types, TkvcViewerDocType *found)
{
    for (const TypeExtensions &t : kExtensions) {
        if ((types & DocTypeBit(t.type)) && matchesEntry(fileName, t)) {
            if (found)
                *found = t.type;
            return true;
        }
    }
    return false;
}

// Lists the extensions for saving a document of the given type. The result is True even for a type
// without any; the list is then empty. For kvdMulti, singlePageFormat = True leaves just the
// formats that can hold several pages.
bool Tf_com_viewer_frame::GetViewerDocTypeExtensions(TkvcViewerDocType type, bool singlePageFormat, bool asFilter,
                                                     QStringList &list)
{
    const QStringList std = {"tiff", "gif", "png", "jpeg", "bmp", "dib"}; // only kinds that are read and written
    list.clear();
    switch (type) {
    case kvdStd: list = std; break;
    case kvdMulti: list = singlePageFormat ? QStringList{"tiff", "gif"} : std; break;
    case kvdHTML: list = {"html"}; break;
    case kvdDXF: list = {"dxf"}; break;
    case kvdSVG: list = {"svg"}; break;
    case kvdPDF: list = {"pdf"}; break;
    case kvdRTF: list = {"rtf"}; break;
    default: break;
    }
    if (asFilter && !list.isEmpty()) {
        // No class registry here: the description is the extension itself.
        QStringList parts;
        for (const QString &e : std::as_const(list))
            parts << e.toUpper() + QStringLiteral(" (*.") + e + QStringLiteral(")|*.") + e;
        // A filter is returned as one single string, for example "TIFF (*.tiff)|*.tiff|GIF
        // (*.gif)|*.gif", and not as one entry per kind.
        list = QStringList{parts.join(QLatin1Char('|'))};
    }
    return true;
}

// Clears what is shown and resets the document state, but not m_loadedFile. The picture view and
// the page strip are not hidden here, because the callers decide which of them the next document
// needs.
void Tf_com_viewer_frame::hideAll()
{
    ui->RxSlider1->hide();
    ui->cob_scale->hide();
    m_docType = kvdNone;
    ui->ImageEnMView1->clear();
    m_pages.clear();
    m_currentPage = -1;
    m_image = QImage();
    m_imageLabel->clear();
    ui->Panel_HTML->hide();
    ui->Memo1->hide();
    // The viewers made on first use may not exist yet. The PDF view is hidden without being
    // unloaded, so LoadFile can show the same file again at once.
    if (m_pdfView)
        m_pdfView->hide();
    if (m_svg)
        m_svg->hide();
    if (m_dxf)
        m_dxf->hide();
    if (m_rtf)
        m_rtf->hide();
}

void Tf_com_viewer_frame::setProgress(int value)
{
    // A value at or above the maximum empties the bar, so a finished step leaves no full bar
    // behind.
    ui->ProgressBar1->setValue(value >= ui->ProgressBar1->maximum() ? 0 : value);
}

// m_loadedFile is cleared at the start and set again once a viewer has taken the document, so an
// empty name afterwards means that nothing is shown. m_requestedFile keeps the wanted name for the
// messages about missing or unknown files.
void Tf_com_viewer_frame::LoadFile(const QString &fileName)
{
    m_modified = false;
    // The document already shown is not read again, and kvcOnFileLoaded is not called. Whoever
    // needs a fresh read, such as Reload or the scan methods, must clear m_loadedFile first.
    if (!fileName.isEmpty() && fileName == m_loadedFile)
        return;
    try {
        hideAll();
        m_requestedFile = fileName;
        m_loadedFile.clear();
        m_viewableFile.clear();
        if (fileName.isEmpty()) {
            ui->ImageEnMView1->hide();
            ui->ImageEnView1->hide();
        } else if (!QFileInfo(fileName).isFile()) {
            // Told apart from an unreadable file, so that the status text can say the file does
            // not exist.
            m_docType = kvdNotFound;
            ui->ImageEnMView1->hide();
            ui->ImageEnView1->hide();
        } else if (matchesType(fileName, kvdStd)) {
            // A negative count means the content is not of that format, so GIF images are counted
            // only when the file is no TIFF. A count of 0 also takes the branch for several pages;
            // if no page can be read there, the document type stays kvdNone.
            const int tiffPages = TiffPageCount(fileName);
            const int gifImages = tiffPages < 0 ? GifImageCount(fileName) : -1;
            // An animation (also one of a single frame) is shown frame by frame,
            // as a document of several pages.
            if ((tiffPages >= 0 && tiffPages != 1) || (gifImages >= 0 && gifImages != 1)
                || (gifImages == 1 && GifIsAnimated(fileName))) {
                setProgress(10);
                m_zoomPercent = 100;
                ui->ImageEnMView1->show();
                ui->ImageEnView1->show();
                processMessages();
                m_pages = ReadImagePages(fileName);
                if (!m_pages.isEmpty()) {
                    for (int i = 0; i < m_pages.size(); ++i) {
                        auto *item = new QListWidgetItem(
                            QIcon(QPixmap::fromImage(m_pages.at(i).scaled(96, 96, Qt::KeepAspectRatio))),
                            QString::number(i + 1));
                        ui->ImageEnMView1->addItem(item);
                    }
                    // Name and type must be set before the first page is selected: for any other
                    // type ScaleFactor answers 1 and applyZoom does not draw the picture.
                    m_loadedFile = fileName;
                    m_docType = kvdMulti;
                    ui->ImageEnMView1->setCurrentRow(0);
                    // Called directly as well, because the list sends no signal when row 0 is
                    // already the current one.
                    SelectPage(0);
                }
            } else {
                ui->ImageEnMView1->hide();
                setProgress(10);
                processMessages();
                // The content decides, so a JPEG 2000 picture is read too.
                const QImage image = ReadImageFile(fileName);
                // Remembered for writeImages, which saves a JPEG again with the same quality.
                m_jpegQuality = JpegQuality(fileName);
                m_zoomPercent = 100;
                if (!image.isNull()) {
                    m_image = image;
                    // A single picture is also held as a list of one page, so saving, printing and
                    // appending can treat both kinds alike.
                    m_pages = {image};
                    m_currentPage = 0;
                    m_docType = kvdStd;
                    m_loadedFile = fileName;
                    // A single picture opens in the scale kind set for the frame, whereas pages
                    // open at 100 %. The slider and the box follow later through
                    // updateViewControls.
                    applyZoom(ScaleFactor(m_scaleKind) * 100);
                    ui->ImageEnView1->show();
                }
            }
        } else {
            ui->ImageEnMView1->hide();
            ui->ImageEnView1->hide();
            QString newFile;
            QString ext = QFileInfo(fileName).suffix().toLower();
            // The application is asked before the built-in viewers and may name another file to
            // show instead. m_viewableFile then holds that file, while m_loadedFile keeps the
            // original name. If it answers with an extension other than txt or html, nothing is
            // shown.
            if (kvcGetKnownTypeFile && kvcGetKnownTypeFile(this, fileName, gdvGetKnownTypeFile, newFile, ext)) {
                m_viewableFile = newFile;
                if (ext == QLatin1String("txt")) {
                    setProgress(10);
                    processMessages();
                    loadText(newFile);
                    m_loadedFile = fileName;
                    m_docType = kvdText;
                } else if (ext == QLatin1String("html")) {
                    showInBrowser(newFile);
                    m_loadedFile = fileName;
                }
            } else {
                TkvcViewerDocType type = kvdUnknownType;
                // Pictures were handled above, so their two types are taken out. A type that is
                // switched off is not found here and ends as unknown, even if a viewer for it
                // exists.
                if (IsFileOfDocTypes(fileName, m_enabledTypes & ~(DocTypeBit(kvdStd) | DocTypeBit(kvdMulti)), &type)) {
                    setProgress(10);
                    processMessages();
                }
                switch (type) {
                case kvdPDF:
                    if (m_options & kvoPdfByWebBrowser) {
                        showInBrowser(fileName);
                    } else {
                        createPdfViewer();
                        // The PDF view keeps its document while hidden, so coming back to the same
                        // file needs no second load. m_pdfFile is cleared before loading, so a
                        // failed load cannot pass for the previous file.
                        if (m_pdfFile != fileName) {
                            m_pdfFile.clear();
                            if (m_pdf->Load(m_pdfView, fileName))
                                m_pdfFile = fileName;
                        }
                        if (!m_pdfFile.isEmpty()) {
                            m_pdfView->show();
                            m_loadedFile = fileName;
                            m_docType = kvdPDF;
                        }
                    }
                    break;
                case kvdSVG:
                    createSvgViewer();
                    m_svg->load(fileName);
                    // load gives no result, so the renderer is asked whether the drawing can be
                    // shown.
                    if (m_svg->renderer()->isValid()) {
                        m_svg->show();
                        m_loadedFile = fileName;
                        m_docType = kvdSVG;
                    }
                    break;
                case kvdDXF:
                    createDxfViewer();
                    if (m_dxf->load(fileName)) {
                        m_dxf->show();
                        m_loadedFile = fileName;
                        m_docType = kvdDXF;
                    }
                    break;
                case kvdHTML:
                case kvdXLS: showInBrowser(fileName); break;
                case kvdText:
                    loadText(fileName);
                    m_loadedFile = fileName;
                    m_docType = kvdText;
                    break;
                case kvdRTF:
                    createRtfEditor();
                    // An unopened file and a text that cannot be parsed end alike: the editor
                    // stays hidden and the type remains kvdNone.
                    if (QFile f(fileName); f.open(QIODevice::ReadOnly) && ReadRtf(f.readAll(), *m_rtf->document())) {
                        m_rtf->show();
                        m_rtf->update();
                        m_loadedFile = fileName;
                        m_docType = kvdRTF;
                    }
                    break;
                default: m_docType = kvdUnknownType; break;
                }
            }
        }
    } catch (const EModuleNotLoaded &e) {
        // The program module that shows this kind of document is missing.
        m_docType = kvdNone;
        m_loadedFile.clear();
        MessageDlg(e.Message(), mtError, mbOK, QString(), this);
    } catch (const std::exception &e) {
        // A document that cannot be read shows nothing; the status says so.
        qWarning("Loading %s failed: %s", qPrintable(fileName), e.what());
        m_docType = kvdNone;
        m_loadedFile.clear();
    }
    // These steps run after success and after failure alike, so the controls never show the state
    // of the previous document.
    setProgress(0);
    updateViewControls();
    updateStatusText();
    // Called for failed loads too; the name is then empty and the type tells why.
    if (kvcOnFileLoaded)
        kvcOnFileLoaded(this, m_loadedFile, m_docType, 1);
}

QString DecodeTextFile(const QByteArray &bytes)
{
    // A byte order mark decides first; then UTF-8 when the bytes are valid
    // UTF-8; else the older program's Windows code page.
    if (const auto bom = QStringConverter::encodingForData(bytes)) {
        QStringDecoder decoder(*bom); // the mark itself is dropped
        return decoder.decode(bytes);
    }
    // Stateless makes a sequence that is cut off at the end count as an error, instead of waiting
    // for more bytes.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // The decoding happens when the result is turned into a QString, so it must be stored before
    // hasError is asked. An "ä" from the Windows code page is the single byte E4; followed by a
    // plain letter it is no valid UTF-8, so the whole text is then read as 1252.
    const QString text = utf8.decode(bytes);
    return utf8.hasError() ? FromAnsi1252(bytes) : text;
}

// If the file cannot be opened, the memo is shown empty instead of keeping the previous text.
void Tf_com_viewer_frame::loadText(const QString &file)
{
    QFile f(file);
    QString text;
    if (f.open(QIODevice::ReadOnly))
        text = DecodeTextFile(f.readAll());
    ui->Memo1->setPlainText(text);
    ui->Memo1->show();
}

void Tf_com_viewer_frame::showInBrowser(const QString &file)
{
    const QUrl url = QUrl::fromLocalFile(QFileInfo(file).absoluteFilePath());
    // The browser keeps its document while its panel is hidden; the same address is shown again
    // without being loaded anew.
    if (ui->WebBrowser1->source() != url) {
        setProgress(10);
        processMessages();
        // QTextBrowser runs no scripts and loads only local resources.
        ui->WebBrowser1->setSearchPaths({QFileInfo(file).absolutePath()});
        ui->WebBrowser1->setSource(url, QTextDocument::HtmlResource);
    }
    ui->Panel_HTML->show();
    // The name stored is the one LoadFile was asked for, even if the application supplied another
    // file to display. An xls or doc file also becomes kvdHTML here, so later code treats it as a
    // browser document.
    m_loadedFile = m_requestedFile.isEmpty() ? file : m_requestedFile;
    m_docType = kvdHTML;
}

namespace {
// The viewers of the rarer kinds are made on first use and then kept.
template <class W> bool MakeViewer(W *&viewer, QWidget *area, QGridLayout *layout, const QString &name)
{
    // The result tells the caller whether the viewer is new, so that settings needed once are made
    // just then.
    if (viewer)
        return false;
    viewer = new W(area);
    viewer->setObjectName(name);
    // The viewers made here share one cell of the grid with each other; they do not overlap on the
    // screen because hideAll hides the others before one is shown.
    layout->addWidget(viewer, 0, 0);
    return true;
}
} // namespace

// If the module is missing, the exception ends in LoadFile, which shows the message. m_pdfView
// stays null then, so the next PDF tries again.
void Tf_com_viewer_frame::createPdfViewer()
{
    if (m_pdfView)
        return;
    // Qt PDF, with what it loads, stays out of the program until a PDF is shown.
    m_pdf = &OptionalModule<TPdfViewModule>(TESSARO_PDFVIEW_MODULE, TESSARO_PDFVIEW_ENTRY);
    m_pdfView = m_pdf->CreateView(ui->ViewArea);
    m_pdfView->setObjectName(objectName() + QStringLiteral("__m_PDfl"));
    ui->ViewLayout->addWidget(m_pdfView, 0, 0);
}

void Tf_com_viewer_frame::createSvgViewer()
{
    MakeViewer(m_svg, ui->ViewArea, ui->ViewLayout, objectName() + QStringLiteral("__m_SVGCtl1"));
}

void Tf_com_viewer_frame::createDxfViewer()
{
    // LoadFile writes the status text before the drawing has been painted, so a paint that runs
    // out of time has to have it written again.
    if (MakeViewer(m_dxf, ui->ViewArea, ui->ViewLayout, objectName() + QStringLiteral("__m_AvViewX1")))
        m_dxf->onCut = [this] { updateStatusText(); };
}

void Tf_com_viewer_frame::createRtfEditor()
{
    if (MakeViewer(m_rtf, ui->ViewArea, ui->ViewLayout, objectName() + QStringLiteral("__m_AMSREdit1")))
        m_rtf->setReadOnly(true);
}

// Null while no document is shown or the file was not found. For the viewers made on first use the
// pointer is set here, since m_docType takes their type only after they have been made.
QWidget *Tf_com_viewer_frame::CurrentViewer() const
{
    switch (m_docType) {
    case kvdStd:
    case kvdMulti: return ui->ImageEnView1;
    case kvdText: return ui->Memo1;
    case kvdHTML: return ui->WebBrowser1;
    case kvdPDF: return m_pdfView;
    case kvdSVG: return m_svg;
    case kvdDXF: return m_dxf;
    case kvdRTF: return m_rtf;
    case kvdUnknownType: return ui->l_notsupported;
    default: return nullptr;
    }
}

// Returns a factor from image pixels to screen pixels, or 1 when no picture is shown. For 1600 x
// 2400 pixels in a view of 800 x 600, sk2frame gives min(0.5, 0.25) = 0.25.
double Tf_com_viewer_frame::ScaleFactor(TScaleKind kind) const
{
    if ((m_docType != kvdStd && m_docType != kvdMulti) || m_image.isNull())
        return 1;
    const QSize view = ui->ImageEnView1->viewport()->size();
    const int iw = m_image.width();
    const int ih = m_image.height();
    switch (kind) {
    case sk2frame: return std::min(double(view.width()) / iw, double(view.height()) / ih);
    // Leaves 24 pixels of the view free. Very small pictures are not enlarged to fit but keep the
    // factor 1; the vertical case works the same way with its own limit.
    case skHorizontally: return iw < 11 ? 1 : double(view.width() - 24) / iw;
    case skVertically: return ih < 33 ? 1 : double(view.height() - 24) / ih;
    case sk100:
    default: {
        const int dpi = ImageDpiX(m_image);
        // Shows the picture at its real size: with about 129.6 pixels per inch on the screen and
        // 300 in the picture the factor is 0.432, so 2480 pixels become about 1071. A resolution
        // below 11 is not believed, and each pixel is then shown as one.
        return dpi < 11 ? 1 : m_pixelsPerInch / dpi;
    }
    }
}

void Tf_com_viewer_frame::showImage()
{
    if (m_image.isNull()) {
        m_imageLabel->clear();
        return;
    }
    // Each side is at least 1 pixel, because scaling to an empty size would give a null picture.
    const QSize size(std::max(1, int(std::lround(m_image.width() * m_viewZoom / 100))),
                     std::max(1, int(std::lround(m_image.height() * m_viewZoom / 100))));
    m_imageLabel->setPixmap(QPixmap::fromImage(m_image.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)));
    // The scroll area does not size the label, so this is also what gives the scroll bars their
    // range.
    m_imageLabel->resize(size);
}

// For pictures the value is a percentage of image pixels, for a DXF drawing one of the widget's
// size. ScaleFactor is 1 for a drawing, so callers can multiply by it in both cases. Slider and
// box are not changed here; a caller that sets a zoom by other means calls syncZoomControls
// afterwards.
void Tf_com_viewer_frame::applyZoom(double value)
{
    if (m_docType == kvdStd || m_docType == kvdMulti) {
        m_viewZoom = value;
        showImage();
    } else if (m_docType == kvdDXF && m_dxf) {
        m_dxf->scale = std::round(value) / 100;
        m_dxf->update();
    }
}

// Ignores a page that does not exist. m_image becomes a copy of the page, so editing it leaves
// m_pages alone, and the zoom percentage carries over from page to page.
void Tf_com_viewer_frame::SelectPage(int page)
{
    if (page < 0 || page >= m_pages.size())
        return;
    m_currentPage = page;
    m_image = m_pages.at(page);
    applyZoom(ScaleFactor(sk100) * m_zoomPercent);
}

void Tf_com_viewer_frame::sliderMoved(int position)
{
    // The slider is logarithmic: 50 is 100 %, and 20 steps double or halve it, so 70 gives 200 %
    // and 30 gives 50 %.
    m_zoomPercent = 100 * std::pow(2.0, (position - 50) / 20.0);
    // While a typed value is being taken over, the box keeps the exact number instead of the one
    // rounded to a slider step.
    if (!m_writingZoomBox) {
        const QString text = QString::number(std::lround(m_zoomPercent)) + QLatin1Char('%');
        ui->cob_scale->setEditText(text);
        ui->cob_scale->lineEdit()->setCursorPosition(text.size() - 1);
    }
    applyZoom(ScaleFactor(sk100) * m_zoomPercent);
}

// Accepts whole numbers above 0, with or without spaces and a percent sign. Other input empties
// the box and leaves the zoom as it is.
void Tf_com_viewer_frame::zoomTextEntered()
{
    QString text = ui->cob_scale->currentText();
    text.remove(QLatin1Char('%')).remove(QLatin1Char(' '));
    bool ok = false;
    const int n = text.toInt(&ok);
    if (!ok || n <= 0) {
        ui->cob_scale->setEditText(QString());
        return;
    }
    m_writingZoomBox = true;
    ui->cob_scale->setEditText(QString::number(n) + QLatin1Char('%'));
    // The reverse of sliderMoved: 150 gives 20 * log2(1.5) + 50 = 61.7, so position 62. The
    // slider's signal then sets the zoom to about 151.6 %, which is why the exact number is stored
    // and applied again below.
    ui->RxSlider1->setValue(int(std::lround(20 * std::log2(n / 100.0) + 50)));
    m_writingZoomBox = false;
    m_zoomPercent = n;
    applyZoom(ScaleFactor(sk100) * n);
}

void Tf_com_viewer_frame::zoomChosen(int index)
{
    switch (index) {
    case 0: applyZoom(ScaleFactor(sk100) * 100); break;
    case 1: applyZoom(ScaleFactor(sk2frame) * 100); break;
    case 2: applyZoom(ScaleFactor(skHorizontally) * 100); break;
    case 3: applyZoom(ScaleFactor(skVertically) * 100); break;
    // One image pixel on one screen pixel, whatever the resolution of the picture.
    case 4: applyZoom(100); break;
    default: {
        const QString text = ui->cob_scale->itemText(index);
        // The remaining entries are percentages with two leading spaces, like "  50%" (5
        // characters) or "  150%" (6). An entry of another form changes nothing.
        if ((text.size() == 5 || text.size() == 6) && text.startsWith(QLatin1String("  "))
            && text.endsWith(QLatin1Char('%'))) {
            ui->cob_scale->setEditText(text);
            zoomTextEntered();
        }
        // zoomTextEntered has already set slider, box and zoom, so the synchronising below is left
        // out.
        return;
    }
    }
    syncZoomControls();
}

void Tf_com_viewer_frame::syncZoomControls()
{
    if (m_docType != kvdStd && m_docType != kvdMulti)
        return;
    // Turns the zoom in image pixels back into a percentage of the natural size. A picture fitted
    // at 25 with a natural factor of 0.432 shows as about 58 %.
    const double percent = m_viewZoom / ScaleFactor(sk100);
    m_writingZoomBox = true;
    ui->cob_scale->setEditText(QString::number(std::lround(percent)) + QLatin1Char('%'));
    // Without the block, sliderMoved would replace the exact zoom by the nearest slider step and
    // scale the picture again.
    QSignalBlocker block(ui->RxSlider1);
    // The lower limit keeps the logarithm defined for a zoom of zero or less.
    ui->RxSlider1->setValue(int(std::lround(20 * std::log2(std::max(percent, 1e-6) / 100.0) + 50)));
    m_writingZoomBox = false;
    m_zoomPercent = percent;
}

// Derived from m_docType alone, so it must run after each change of that type.
void Tf_com_viewer_frame::updateViewControls()
{
    const bool zoomable = m_docType == kvdStd || m_docType == kvdMulti || m_docType == kvdDXF;
    ui->RxSlider1->setVisible(zoomable);
    ui->cob_scale->setVisible(zoomable);
    ui->ris_pages->hide();
    ui->l_pages->hide();
    ui->Panel4->setVisible(zoomable);
    ui->l_notsupported->setVisible(m_docType == kvdUnknownType);
    syncZoomControls();
}

QString Tf_com_viewer_frame::StatusText() const
{
    return ui->Panel5->text();
}

void Tf_com_viewer_frame::updateStatusText()
{
    // Names of 25 characters or more are cut to the part after the last folder.
    auto shortName = [](const QString &name) { return name.size() >= 25 ? QFileInfo(name).fileName() : name; };
    QString text;
    switch (m_docType) {
    case kvdNone: break;
    case kvdNotFound: text = QStringLiteral("\"%1\" doesn't exist").arg(shortName(m_requestedFile)); break;
    case kvdUnknownType: text = QStringLiteral("\"%1\" is unknown type").arg(shortName(m_requestedFile)); break;
    default: text = QLatin1Char('"') + shortName(m_loadedFile) + QLatin1Char('"'); break;
    }
    // A drawing that expands to more than can be painted in time shows a part.
    if (m_docType == kvdDXF && m_dxf && m_dxf->partial())
        text += LangText(QStringLiteral(" (nur zum Teil gezeigt: zu viele Elemente)"),
                         QStringLiteral(" (shown in part: too many elements)"));
    ui->Panel5->setText(text);
}

void Tf_com_viewer_frame::resizeEvent(QResizeEvent *event)
{
    QFrame::resizeEvent(event);
    // Keeps the percentage when the frame changes its size; a picture that was fitted to the frame
    // is not fitted again.
    if (m_docType == kvdStd || m_docType == kvdMulti)
        applyZoom(ScaleFactor(sk100) * m_zoomPercent);
}

bool Tf_com_viewer_frame::eventFilter(QObject *watched, QEvent *event)
{
    // True stops the event here, so the label does not also handle it.
    if (watched == m_imageLabel && imageMouse(event))
        return true;
    return QFrame::eventFilter(watched, event);
}

bool Tf_com_viewer_frame::imageMouse(QEvent *event)
{
    if (!IsImageDocument())
        return false;
    QScrollArea *view = ui->ImageEnView1;
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto *e = static_cast<QMouseEvent *>(event);
        if (e->button() != Qt::LeftButton)
            return false;
        m_dragging = true;
        m_dragStart = e->position().toPoint();
        // Two start points are kept: the one in the label for the rectangle, and the one on the
        // screen for scrolling.
        m_dragStartGlobal = e->globalPosition().toPoint();
        m_scrollStart = QPoint(view->horizontalScrollBar()->value(), view->verticalScrollBar()->value());
        if (ZoomByRectangle()) {
            m_band->setGeometry(QRect(m_dragStart, QSize()));
            m_band->show();
        }
        syncZoomControls();
        return true;
    }
    case QEvent::MouseMove: {
        auto *e = static_cast<QMouseEvent *>(event);
        if (!m_dragging)
            return false;
        const QPoint p = e->position().toPoint();
        if (ZoomByRectangle()) {
            m_band->setGeometry(QRectF(QPointF(m_dragStart), QPointF(p)).normalized().toRect());
        } else {
            // The image follows the mouse (the label itself moves while
            // scrolling, so the screen position is used).
            const QPoint moved = e->globalPosition().toPoint() - m_dragStartGlobal;
            view->horizontalScrollBar()->setValue(m_scrollStart.x() - moved.x());
            view->verticalScrollBar()->setValue(m_scrollStart.y() - moved.y());
        }
        return true;
    }
    case QEvent::MouseButtonRelease: {
        auto *e = static_cast<QMouseEvent *>(event);
        // A release without a press seen before is left to the label.
        if (!m_dragging || e->button() != Qt::LeftButton)
            return false;
        m_dragging = false;
        m_band->hide();
        const QRectF rect = QRectF(QPointF(m_dragStart), e->position()).normalized();
        // A rectangle under 4 pixels in either direction counts as a click and does not zoom.
        if (ZoomByRectangle() && rect.width() >= 4 && rect.height() >= 4 && m_viewZoom > 0) {
            // The dragged part of the picture fills the view.
            const QSize viewport = view->viewport()->size();
            const double factor =
                std::min(double(viewport.width()) / rect.width(), double(viewport.height()) / rect.height());
            // The centre is made independent of the zoom, so it can be found again afterwards.
            // With the centre at (300, 200) and the zoom going from 50 to 200, it becomes (6, 4)
            // and then (1200, 800); in a view of 800 x 600 the scroll bars go to 800 and 500.
            const QPointF centre = rect.center() / m_viewZoom; // in image pixels x 100
            // Limited so that the enlarged picture stays a sensible size.
            const double limit = 100.0 * 16384 / std::max(m_image.width(), m_image.height());
            // The smaller of both ratios lets the whole rectangle fit. A picture 4096 pixels long
            // stops at 400 %. The zoom is applied before scrolling, because the range of the
            // scroll bars depends on the new size of the label.
            applyZoom(std::min(m_viewZoom * factor, limit));
            const QPointF target = centre * m_viewZoom;
            view->horizontalScrollBar()->setValue(int(target.x() - viewport.width() / 2.0));
            view->verticalScrollBar()->setValue(int(target.y() - viewport.height() / 2.0));
        }
        syncZoomControls();
        return true;
    }
    default: return false;
    }
}

// --- image commands -----------------------------------------------------------

void Tf_com_viewer_frame::imageChanged()
{
    // The common end of the image commands. The edit lives in m_image alone until it is saved, and
    // the mark enables saving and reloading in the menu.
    m_modified = true;
    setProgress(0);
    // Draws with the present zoom, so a rotated picture changes its shape but not its scale.
    showImage();
}

void Tf_com_viewer_frame::ColorAdjust()
{
    if (m_image.isNull())
        return;
    // The dialog works on its own copy, so Cancel needs no undo.
    TColorAdjustDialog dialog(m_image, this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    m_image = dialog.Result();
    imageChanged();
}

void Tf_com_viewer_frame::RotateLeft()
{
    if (m_image.isNull())
        return;
    setProgress(30);
    // With y pointing down, a negative angle turns against the clock. Width and height change
    // places.
    m_image = m_image.transformed(QTransform().rotate(-90));
    imageChanged();
}

void Tf_com_viewer_frame::RotateRight()
{
    if (m_image.isNull())
        return;
    setProgress(30);
    m_image = m_image.transformed(QTransform().rotate(90));
    imageChanged();
}

void Tf_com_viewer_frame::FlipVertical()
{
    if (m_image.isNull())
        return;
    setProgress(30);
    // The first argument mirrors left and right, the second top and bottom.
    m_image = m_image.mirrored(false, true);
    imageChanged();
}

void Tf_com_viewer_frame::FlipHorizontal()
{
    if (m_image.isNull())
        return;
    setProgress(30);
    m_image = m_image.mirrored(true, false);
    imageChanged();
}

void Tf_com_viewer_frame::Negative()
{
    if (m_image.isNull())
        return;
    setProgress(30);
    // In this format the colours themselves are inverted; in a picture with a palette the
    // inversion would change the indexes and so pick unrelated colours.
    m_image = m_image.convertToFormat(QImage::Format_RGB32);
    m_image.invertPixels();
    imageChanged();
}

void Tf_com_viewer_frame::Grayscale()
{
    if (m_image.isNull())
        return;
    setProgress(30);
    m_image = m_image.convertToFormat(QImage::Format_Grayscale8);
    imageChanged();
}

void Tf_com_viewer_frame::ConvertToBW(bool dithered)
{
    // A picture of two colours already stays as it is, unmodified.
    if (m_image.isNull() || m_image.depth() == 1)
        return;
    setProgress(30);
    // Diffusing spreads the rounding error to the neighbours, so shades survive as patterns of
    // dots; the threshold makes each pixel simply black or white, which suits text.
    m_image = m_image.convertToFormat(QImage::Format_Mono, dithered ? Qt::DiffuseDither : Qt::ThresholdDither);
    imageChanged();
}

void Tf_com_viewer_frame::ConvertToTrueColor()
{
    if (m_image.isNull())
        return;
    setProgress(30);
    // The depth is 24 afterwards, which UpdateEditMenu takes as true colour, so the entry is
    // disabled from then on.
    m_image = m_image.convertToFormat(QImage::Format_RGB888);
    imageChanged();
}

void Tf_com_viewer_frame::Reload()
{
    // Just the current page is restored here, without reading the file.
    if (m_docType == kvdMulti) {
        // The strip still holds the page as it was read.
        SelectPage(m_currentPage);
        m_modified = false;
        return;
    }
    // A copy is needed: LoadFile takes its argument by reference, and m_loadedFile has to be empty
    // so that the file is really read again.
    const QString file = m_loadedFile;
    m_loadedFile.clear();
    LoadFile(file);
}

// Writes in the format that the extension names and returns False after a message. The list must
// not be empty. TIFF and GIF take all pages given, the other formats just the first.
bool Tf_com_viewer_frame::writeImages(const QString &fileName, const QList<TTiffPage> &sourcePages)
{
    QList<QImage> pages;
    for (const TTiffPage &p : sourcePages)
        pages << p.image;
    try {
        const QString ext = QFileInfo(fileName).suffix().toLower();
        if (ext == QLatin1String("tif") || ext == QLatin1String("tiff")) {
            // Pages read from a TIFF file keep how they are stored there: the
            // untouched ones as they are, a changed one in its own depth,
            // palette, colour space, compression and resolution.
            WriteTiffFromSource(TiffPageCount(m_loadedFile) > 0 ? m_loadedFile : QString(), sourcePages, fileName);
        } else if (ext == QLatin1String("gif")) {
            WriteGifFrames(pages, fileName);
        } else {
            QSaveFile out(fileName);
            // Qt has no format named dib, so such a file is written as a BMP.
            const QByteArray format = ext == QLatin1String("dib") ? QByteArray("bmp") : ext.toLatin1();
            // A JPEG keeps the quality it had: saving it again must not make it worse.
            const bool jpeg = ext == QLatin1String("jpg") || ext == QLatin1String("jpeg");
            // -1 leaves the quality to Qt.
            const int quality = jpeg && m_jpegQuality > 0 ? m_jpegQuality : -1;
            // The target is replaced only by commit, so a write that fails leaves an existing file
            // as it was.
            if (!out.open(QIODevice::WriteOnly) || !pages.first().save(&out, format.constData(), quality)
                || !out.commit())
                throw EInOutError(QStringLiteral("Cannot write \"%1\"").arg(fileName));
        }
        return true;
    } catch (const std::exception &e) {
        MessageDlg(QStringLiteral("Das Bild konnte nicht gespeichert werden / The picture could not be saved:\n%1")
                       .arg(QString::fromUtf8(e.what())),
                   mtError, mbOK, QString(), this);
        return false;
    }
}

// Copies the bytes when nothing was edited, which loses no quality and keeps what decoding would
// drop. False means either that a copy does not fit or that it failed; the caller then encodes the
// picture. A single page out of several is not the whole file and so cannot be copied.
bool Tf_com_viewer_frame::copyUnedited(const QString &fileName, bool wholeDocument)
{
    if (m_modified || m_loadedFile.isEmpty() || !(m_docType == kvdStd || (m_docType == kvdMulti && wholeDocument)))
        return false;
    const auto kind = [](const QString &name) {
        const QString ext = QFileInfo(name).suffix().toLower();
        return ext == QLatin1String("jpg")   ? QStringLiteral("jpeg")
               : ext == QLatin1String("tif") ? QStringLiteral("tiff")
                                             : ext;
    };
    // jpg and jpeg count as one kind, as do tif and tiff: "a.jpg" to "b.jpeg" is copied, "a.jpg"
    // to "b.png" must be encoded. A file is not copied onto itself.
    if (kind(fileName) != kind(m_loadedFile)
        || QFileInfo(fileName).absoluteFilePath() == QFileInfo(m_loadedFile).absoluteFilePath())
        return false;
    QFile in(m_loadedFile);
    QSaveFile out(fileName);
    if (!in.open(QIODevice::ReadOnly) || !out.open(QIODevice::WriteOnly))
        return false;
    const QByteArray bytes = in.readAll();
    return out.write(bytes) == bytes.size() && out.commit();
}

bool Tf_com_viewer_frame::SaveChanges()
{
    if (m_pages.isEmpty() || m_loadedFile.isEmpty() || !m_savingAllowed)
        return false;
    if (m_docType == kvdMulti) {
        // The whole document is written even if one page was changed; the list marks the others as
        // untouched.
        const QList<TTiffPage> pages = documentPages();
        if (!writeImages(m_loadedFile, pages))
            return false;
        // The strip takes over the edited page after the file was written, so after a failure it
        // still matches the file.
        m_pages[m_currentPage] = m_image;
        if (QListWidgetItem *item = ui->ImageEnMView1->item(m_currentPage))
            item->setIcon(QIcon(QPixmap::fromImage(m_image.scaled(96, 96, Qt::KeepAspectRatio))));
        return true;
    }
    return writeImages(m_loadedFile, {currentPage()});
}

TTiffPage Tf_com_viewer_frame::currentPage() const
{
    // The index tells the TIFF writer which stored page this one comes from, and the last value
    // whether it was changed. Without a current page, index 0 is used.
    return TTiffPage{m_image, std::max(0, m_currentPage), m_modified};
}

QList<TTiffPage> Tf_com_viewer_frame::documentPages() const
{
    // The edited page is the current one; the strip keeps the others as read.
    QList<TTiffPage> pages;
    // With three pages and the second one edited, pages 0 and 2 go out as unchanged and page 1 as
    // the edited picture.
    for (int i = 0; i < m_pages.size(); ++i)
        pages << (i == m_currentPage ? currentPage() : TTiffPage{m_pages.at(i), i, false});
    return pages;
}

// Asks before replacing a file, then tries the plain copy and encodes the picture if that is not
// possible. Without wholeDocument one page is written, even from a document of several.
bool Tf_com_viewer_frame::SaveImageAs(const QString &fileName, bool wholeDocument)
{
    if (m_pages.isEmpty() || fileName.isEmpty())
        return false;
    if (QFileInfo::exists(fileName)
        && MessageDlg(
               QStringLiteral("\"%1\" existiert bereits. Ersetzen? / \"%1\" already exists. Replace it?").arg(fileName),
               mtConfirmation, mbYesNo, QString(), this)
               != mrYes)
        return false;
    // False is no error here; the ways below still write the file.
    if (copyUnedited(fileName, wholeDocument))
        return true;
    if (!wholeDocument || m_docType != kvdMulti)
        return writeImages(fileName, {currentPage()});
    return writeImages(fileName, documentPages());
}

bool Tf_com_viewer_frame::SaveDocumentAs(bool multi)
{
    if (m_loadedFile.isEmpty() || !IsImageDocument())
        return false;
    const QFileInfo loaded(m_loadedFile);
    TSaveDialog dialog(this);
    dialog.Options = ofPathMustExist | ofEnableSizing; // the question comes from SaveImageAs
    QStringList filter;
    GetViewerDocTypeExtensions(m_docType, multi, true, filter);
    // An empty list of filters gives an empty string here.
    dialog.Filter = filter.value(0);
    dialog.DefaultExt = loaded.suffix();
    // The document's own kind is offered first.
    const QString own = loaded.suffix().toLower();
    const QString kind = own == QLatin1String("tif")   ? QStringLiteral("tiff")
                         : own == QLatin1String("jpg") ? QStringLiteral("jpeg")
                                                       : own;
    // Filters count from 1, and an empty extension marks the end. A png is third in the list of
    // single pictures, so FilterIndex becomes 3; a kind that is not in the list leaves the index
    // as it was.
    for (int i = 1; !TSaveDialog::FilterExtension(dialog.Filter, i).isEmpty(); ++i)
        if (TSaveDialog::FilterExtension(dialog.Filter, i) == kind)
            dialog.FilterIndex = i;
    // The last folder is shared by all viewer frames and kept while the program runs.
    dialog.FileName = g_saveFolder.isEmpty() ? loaded.fileName() : QDir(g_saveFolder).filePath(loaded.fileName());
    if (!dialog.Execute(this))
        return false;
    g_saveFolder = QFileInfo(dialog.FileName).absolutePath();
    return SaveImageAs(dialog.FileName, multi);
}

// Made on first use and then kept, so what was chosen in PrinterSetup also holds for later
// printing.
QPrinter &Tf_com_viewer_frame::Printer()
{
    if (!m_printer)
        m_printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    return *m_printer;
}

bool Tf_com_viewer_frame::PrinterSetup()
{
    QPrinter &printer = Printer();
    if (g_printerSetup)
        return g_printerSetup(printer, this);
    // The print dialog serves as the setup here: accepting it stores the settings in the printer
    // and prints nothing.
    QPrintDialog dialog(&printer, this);
    dialog.setWindowTitle(QStringLiteral("Druckereinrichtung"));
    dialog.setOptions(QAbstractPrintDialog::PrintToFile | QAbstractPrintDialog::PrintShowPageSize);
    return dialog.exec() == QDialog::Accepted;
}

bool Tf_com_viewer_frame::CanPrint() const
{
    return m_docType == kvdStd || m_docType == kvdMulti || m_docType == kvdPDF || m_docType == kvdRxHighX;
}

bool Tf_com_viewer_frame::IsScanImageFile(const QString &fileName)
{
    if (fileName.isEmpty() || !QFileInfo(fileName).isFile() || !matchesType(fileName, kvdStd))
        return false;
    // The name must be that of a picture, but the content decides. TIFF and GIF are the two
    // formats that AcquireNextPage can extend.
    const TImageFileKind kind = IdentifyImageFile(fileName);
    return kind == ifkTiff || kind == ifkGif;
}

void Tf_com_viewer_frame::printImage(QPainter &painter, QPrinter &printer, const QImage &image)
{
    // Margins of 2 inches left and bottom, 1 inch top and right; the picture
    // at its own size from the top left, made smaller only where it would
    // leave the paper.
    const QRectF paper = printer.paperRect(QPrinter::DevicePixel);
    const QRectF page = printer.pageRect(QPrinter::DevicePixel);
    const double dpiX = printer.logicalDpiX();
    const double dpiY = printer.logicalDpiY();
    // The painter starts at the printable area, so the paper's unprintable edge is taken off the
    // margins. At 600 dots per inch with an edge of 100, the picture starts at (1100, 500), and
    // paper of 4960 x 7016 leaves 3160 x 5216.
    const QRectF area(QPointF(2 * dpiX, 1 * dpiY) - (page.topLeft() - paper.topLeft()),
                      QSizeF(paper.width() - 3 * dpiX, paper.height() - 3 * dpiY));
    // Paper too small for the margins, or a null picture, draws nothing and so leaves the page
    // blank.
    if (area.width() <= 0 || area.height() <= 0 || image.isNull())
        return;
    const int imageDpi = ImageDpiX(image) >= 11 ? ImageDpiX(image) : 96;
    // A picture of 2480 x 3508 at 300 dots per inch needs 4960 x 7016 on a printer with 600. That
    // exceeds 3160 x 5216, so it shrinks in proportion to about 3160 x 4470.
    QSizeF size(image.width() * dpiX / imageDpi, image.height() * dpiY / imageDpi);
    if (size.width() > area.width() || size.height() > area.height())
        size.scale(area.size(), Qt::KeepAspectRatio);
    painter.drawImage(QRectF(area.topLeft(), size), image);
}

bool Tf_com_viewer_frame::printPdfPages(QPrinter &printer, int fromPage, int toPage)
{
    const int count = m_pdfView ? m_pdf->PageCount(m_pdfView) : 0;
    // Pages count from 1, and a last page of 0 or less means the end of the document. For 5 pages,
    // 0 to 0 prints 1 to 5, and 4 to 9 prints 4 and 5.
    fromPage = std::max(1, fromPage);
    toPage = std::min(count, toPage <= 0 ? count : toPage);
    if (count <= 0 || fromPage > toPage)
        return false;
    QPainter painter;
    if (!painter.begin(&printer))
        return false;
    // Pages are drawn at up to 300 dots per inch, filling the printable area.
    const QRect area = painter.viewport();
    const double dpi = std::min(300, printer.resolution());
    for (int p = fromPage; p <= toPage; ++p) {
        // begin has already opened the first page, so a new one is asked for from the second on.
        if (p > fromPage && !printer.newPage())
            return false;
        // The module counts pages from 0.
        const QSizeF points = m_pdf->PagePointSize(m_pdfView, p - 1);
        // A point is 1/72 inch: a page 612 points wide gives 2550 pixels at 300 dots per inch.
        // This is the size it is rendered in; target is the size it takes on the paper.
        QSize pixels = (points * dpi / 72.0).toSize();
        // A page that reports no size is rendered to fill the printable area.
        QSize target = pixels.isEmpty() ? area.size() : pixels;
        target.scale(area.size(), Qt::KeepAspectRatio);
        if (pixels.isEmpty())
            pixels = target;
        const QImage image = m_pdf->Render(m_pdfView, p - 1, pixels);
        if (image.isNull())
            return false;
        painter.drawImage(QRect(area.topLeft(), target), image);
    }
    return painter.end();
}

// Takes pages from 1 and limits them as printPdfPages does. False means that the document cannot
// be printed, the range is empty or the printer refused.
bool Tf_com_viewer_frame::PrintPages(QPrinter &printer, int fromPage, int toPage)
{
    if (m_docType == kvdPDF)
        return printPdfPages(printer, fromPage, toPage);
    if (!IsImageDocument() || m_pages.isEmpty())
        return false;
    fromPage = std::max(1, fromPage);
    toPage = std::min(int(m_pages.size()), toPage <= 0 ? int(m_pages.size()) : toPage);
    if (fromPage > toPage)
        return false;
    QPainter painter;
    if (!painter.begin(&printer))
        return false;
    for (int p = fromPage; p <= toPage; ++p) {
        if (p > fromPage && !printer.newPage())
            return false;
        // A single picture prints as it is shown; pages as the strip holds them.
        printImage(painter, printer, m_docType == kvdStd ? m_image : m_pages.at(p - 1));
    }
    return painter.end();
}

// Asks for the pages and prints them. False means nothing to print or cancelled by the user; a
// print that fails raises an exception.
bool Tf_com_viewer_frame::PrintDocument()
{
    if (!CanPrint() || m_docType == kvdRxHighX)
        return false;
    int count = 1;
    int selected = 1;
    if (m_docType == kvdMulti) {
        count = int(m_pages.size());
        selected = m_currentPage + 1;
    } else if (m_docType == kvdPDF) {
        count = m_pdfView ? m_pdf->PageCount(m_pdfView) : 0;
        selected = m_pdfView ? m_pdf->CurrentPage(m_pdfView) + 1 : 1;
    }
    if (count < 1)
        return false;
    TPrintRange range;
    range.MaxPage = count;
    range.ToPage = count;
    range.Options = count > 1 ? proPageNums | proSelection | proWarning : proWarning;
    // Proposes the current page. For a document of one page the options do not offer this, and the
    // whole document is printed.
    range.Range = prkSelection;
    QPrinter &printer = Printer();
    if (!AskPrintRange(printer, range, this))
        return false;
    int first = 1, last = count;
    if (range.Range == prkSelection && count > 1) {
        first = last = selected;
    } else if (range.Range == prkPageNums) {
        // Limited to the pages that exist: in a document of 5, a choice of 4 to 9 prints 4 to 5.
        // The first page is the lower limit for the last, so the range cannot run backwards.
        first = std::clamp(range.FromPage, 1, count);
        last = std::clamp(range.ToPage, first, count);
    }
    if (!PrintPages(printer, first, last))
        throw EInOutError(QStringLiteral("The document could not be printed"));
    return true;
}

// --- scanning -----------------------------------------------------------------

QString Tf_com_viewer_frame::MakeScanFileName(const QString &folder, const QString &prefix, int number,
                                              const QString &extension)
{
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyy_MM_dd_HH_mm_ss"));
    // The time is taken once and only the number grows, so scans within the same second get
    // different names. A number below 1 starts at 1.
    for (int n = std::max(1, number); n < number + 100000; ++n) {
        const QString name = QDir(folder).filePath(prefix + stamp + QLatin1Char('_') + QString::number(n)
                                                   + QLatin1Char('.') + extension.toUpper());
        // The empty file stays behind under the returned name; the scan later writes over it, and
        // a caller that gives up has to delete it.
        QFile file(name);
        // Created here so that no second scan can take the same name.
        if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
            return name;
        // A failed open with the file present means the name is taken, so the next number is
        // tried.
        if (!file.exists())
            break; // the folder is not writable: no number helps
    }
    return QString();
}

bool Tf_com_viewer_frame::HasTwainSource() const
{
    // A failing scanner service counts as having no source, so callers need no handling of their
    // own.
    try {
        return !SaneDeviceNames().isEmpty();
    } catch (const std::exception &) {
        return false;
    }
}

int Tf_com_viewer_frame::TwainSourceIndex() const
{
    try {
        const QStringList names = SaneDeviceNames();
        if (names.isEmpty())
            return -1;
        // Without a chosen device the first one counts. A chosen device that is not connected now
        // gives -1, the same answer as no scanner at all.
        return ScanDevice.isEmpty() ? 0 : int(names.indexOf(ScanDevice));
    } catch (const std::exception &) {
        return -1;
    }
}

void Tf_com_viewer_frame::SetTwainSourceIndex(int index)
{
    try {
        const QStringList names = SaneDeviceNames();
        // An index outside the present list is ignored. The name is stored and not the index,
        // because the list may differ the next time.
        if (index >= 0 && index < names.size())
            ScanDevice = names.at(index);
    } catch (const std::exception &) {
        // No scanner service: the source stays as it is.
    }
}

bool Tf_com_viewer_frame::SelectAcquireSource()
{
    QStringList names;
    try {
        names = SaneDeviceNames();
    } catch (const std::exception &e) {
        MessageDlg(
            QStringLiteral("Das Scannen ist fehlgeschlagen / Scanning failed:\n%1").arg(QString::fromUtf8(e.what())),
            mtError, mbOK, QString(), this);
        return false;
    }
    QDialog dialog(this);
    dialog.setObjectName(QStringLiteral("dlg_SelectSource"));
    dialog.setWindowTitle(QStringLiteral("Quelle wählen"));
    auto *layout = new QVBoxLayout(&dialog);
    auto *list = new QListWidget(&dialog);
    list->setObjectName(QStringLiteral("lst_sources"));
    list->addItems(names);
    // A device that is no longer in the list falls back to the first row.
    list->setCurrentRow(std::max(0, int(names.indexOf(ScanDevice))));
    layout->addWidget(list);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    QObject::connect(list, &QListWidget::itemDoubleClicked, &dialog, &QDialog::accept);
    layout->addWidget(buttons);
    // With no source the dialog still opens but can only be cancelled; the test for a current item
    // below covers the double click and the keyboard.
    buttons->button(QDialogButtonBox::Ok)->setEnabled(!names.isEmpty());
    if (dialog.exec() != QDialog::Accepted || !list->currentItem())
        return false;
    ScanDevice = list->currentItem()->text();
    return true;
}

TAcquireParams Tf_com_viewer_frame::acquireParams()
{
    TAcquireParams params;
    params.SourceName = ScanDevice;
    if (GetAcquireParamsProc)
        GetAcquireParamsProc(params);
    // The callback may overwrite everything, the source included; an empty name goes back to the
    // device chosen in the frame.
    if (params.SourceName.isEmpty())
        params.SourceName = ScanDevice;
    return params;
}

// Prepares a scan in fixed steps: a source must exist, the application may refuse, then its
// parameters are fetched, completed and handed back for saving. An exception on the way counts as
// not ready.
bool Tf_com_viewer_frame::InitAcquire()
{
    try {
        if (!HasTwainSource())
            return false;
        TAcquireParams params;
        params.SourceName = ScanDevice;
        if (InitAcquireParamsProc && !InitAcquireParamsProc(params))
            return false;
        if (GetAcquireParamsProc) {
            // Fetched anew, so these values replace the ones that were passed to
            // InitAcquireParamsProc.
            params = acquireParams();
            // What the application leaves open comes from the source.
            const TSaneScanSettings current = SaneCurrentSettings(params.SourceName);
            if (params.Resolution <= 0)
                params.Resolution = current.Resolution;
            if (params.Mode.isEmpty())
                params.Mode = current.Mode;
        }
        if (SaveAcquireParamsProc)
            SaveAcquireParamsProc(params);
        return true;
    } catch (const std::exception &) {
        return false;
    }
}

namespace {
QImage scanPage(const TAcquireParams &params)
{
    TSaneScanSettings settings;
    settings.Resolution = params.Resolution;
    settings.Mode = params.Mode;
    QImage page = SaneScanPage(params.SourceName, settings);
    // The requested resolution is written into the picture, since its size on screen and paper is
    // worked out from it: 300 dots per inch become 300 / 0.0254 = 11811 per metre. Without a
    // request the picture keeps what the scanner reported.
    if (params.Resolution > 0) {
        page.setDotsPerMeterX(qRound(params.Resolution / 0.0254));
        page.setDotsPerMeterY(qRound(params.Resolution / 0.0254));
    }
    return page;
}
}

bool Tf_com_viewer_frame::AcquireDocument(const QString &fileName)
{
    m_modified = false;
    // Must be empty, or LoadFile would take a scan into the file already shown for the same
    // document and not read it.
    m_loadedFile.clear();
    ui->Panel5->setText(QStringLiteral("Scanne Dokument"));
    hideAll();
    ui->ImageEnMView1->hide();
    ui->ImageEnView1->show();
    // Scanning blocks the program, so the message and the emptied view are painted first.
    processMessages();
    bool ok = false;
    try {
        TAcquireParams params = acquireParams();
        const QImage page = scanPage(params);
        // Saved after the page has arrived, so the settings of a failed or cancelled scan are not
        // stored.
        if (SaveAcquireParamsProc)
            SaveAcquireParamsProc(params);
        WriteMultiPageTiff({page}, fileName);
        ok = true;
    } catch (const EAbort &) {
    } catch (const std::exception &e) {
        MessageDlg(
            QStringLiteral("Das Scannen ist fehlgeschlagen / Scanning failed:\n%1").arg(QString::fromUtf8(e.what())),
            mtError, mbOK, QString(), this);
    }
    if (ok) {
        // The scan is read back from the file, so what the user sees is what was stored.
        LoadFile(fileName);
        return m_docType == kvdStd || m_docType == kvdMulti;
    }
    // A failed scan leaves the frame empty and does not bring the earlier document back.
    // kvcOnFileLoaded is not called in this case.
    m_docType = kvdNone;
    updateViewControls();
    updateStatusText();
    setProgress(0);
    return false;
}

// Needs a picture document that is already stored, since the page is added to its file. The new
// page is shown at the end; False also covers a file that does not read back with exactly one page
// more.
bool Tf_com_viewer_frame::AcquireNextPage()
{
    m_modified = false;
    if (m_pages.isEmpty() || m_loadedFile.isEmpty())
        return false;
    // Copied because m_loadedFile is cleared below to make LoadFile read the longer file.
    const QString file = m_loadedFile;
    try {
        TAcquireParams params = acquireParams();
        const QImage page = scanPage(params);
        if (SaveAcquireParamsProc)
            SaveAcquireParamsProc(params);
        // The file keeps its own format: a TIFF gets the page behind its own,
        // which stay as they were; a GIF gets one more frame.
        if (IdentifyImageFile(file) == ifkGif)
            WriteGifFrames(QList<QImage>(m_pages) << page, file);
        else
            AppendTiffPages({page}, file);
    } catch (const EAbort &) {
        return false;
    } catch (const std::exception &e) {
        // The document stays as it was.
        MessageDlg(
            QStringLiteral("Das Scannen ist fehlgeschlagen / Scanning failed:\n%1").arg(QString::fromUtf8(e.what())),
            mtError, mbOK, QString(), this);
        return false;
    }
    // The old number of pages is also the index of the new one, as indexes start at 0: after three
    // pages the new one has index 3.
    const int last = m_pages.size();
    m_loadedFile.clear();
    LoadFile(file);
    if (m_docType != kvdMulti || m_pages.size() != last + 1)
        return false;
    ui->ImageEnMView1->setCurrentRow(last);
    SelectPage(last);
    return true;
}

// --- drops --------------------------------------------------------------------

void Tf_com_viewer_frame::SetAcceptFiles(bool accept)
{
    m_acceptFiles = accept;
}

void Tf_com_viewer_frame::SetkvcOnDropFiles(const TkvcOnDropFilesProc &proc)
{
    // An empty handler switches file drops off, even while the frame accepts files.
    m_onDropFiles = proc;
}

void Tf_com_viewer_frame::dragEnterEvent(QDragEnterEvent *event)
{
    m_fileDrag = false;
    // Nothing is taken while the frame does not accept files.
    if (!m_acceptFiles) {
        event->ignore();
        return;
    }
    if (!DroppedFilesOf(event->mimeData()).isEmpty()) {
        // Remembered for dragMoveEvent, which has to give the same answer for as long as the drag
        // stays over the frame.
        m_fileDrag = bool(m_onDropFiles);
        AnswerDrag(event, m_fileDrag);
        return;
    }
    // A drag without files takes the way for other data, as long as the frame accepts drops.
    DataDragEnter(this, event);
}

void Tf_com_viewer_frame::dragMoveEvent(QDragMoveEvent *event)
{
    DragMove(event, m_acceptFiles, m_fileDrag);
}

void Tf_com_viewer_frame::dragLeaveEvent(QDragLeaveEvent *event)
{
    StdDragLeave(m_dropTarget);
    QFrame::dragLeaveEvent(event);
}

void Tf_com_viewer_frame::dropEvent(QDropEvent *event)
{
    Drop(this, event, [this](const QStringList &files) {
        // Tested again at the drop, because dropping has its own path and does not read the answer
        // stored at the start of the drag.
        if (!m_acceptFiles || !m_onDropFiles)
            return false;
        HandleDropFilesMessage(this, files);
        return true;
    });
}
