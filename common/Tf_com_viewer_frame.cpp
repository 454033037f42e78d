#include "common/Tf_com_viewer_frame.h"

#include "platform/image/DxfDrawing.h"
#include "platform/image/ImageReaders.h"
#include "platform/image/ImageWriters.h"
#include "platform/image/RtfReader.h"
#include "platform/image/SaneScanner.h"
#include "platform/vcl/SysUtils.h"
#include "platform/win/MessageBoxService.h"
#include "ui_Tf_com_viewer_frame.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPdfDocument>
#include <QPdfView>
#include <QPrinter>
#include <QSaveFile>
#include <QScreen>
#include <QSvgRenderer>
#include <QSvgWidget>
#include <QTextEdit>
#include <QTransform>
#include <cmath>

// The DXF drawing, scaled to the widget and then by the zoom.
class DxfView : public QWidget
{
public:
    explicit DxfView(QWidget *parent) : QWidget(parent) {}
    bool load(const QString &file)
    {
        fileName = file;
        const bool ok = drawing.Load(file);
        update();
        return ok;
    }
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.fillRect(rect(), Qt::white);
        const double s = scale;
        QRectF target(0, 0, width() * s, height() * s);
        target.moveCenter(QRectF(rect()).center());
        drawing.Paint(p, target.adjusted(4, 4, -4, -4));
    }
    DxfDrawing drawing;
    QString fileName;
    double scale = 1;
};

namespace
{
const TkvcViewerDocTypes kDefaultTypes = DocTypeBit(kvdStd) | DocTypeBit(kvdMulti) | DocTypeBit(kvdText)
                                         | DocTypeBit(kvdHTML) | DocTypeBit(kvdDXF) | DocTypeBit(kvdSVG)
                                         | DocTypeBit(kvdPDF) | DocTypeBit(kvdRTF) | DocTypeBit(kvdXLS);

struct TypeExtensions
{
    TkvcViewerDocType type;
    const char *extensions;
};
// In the order types are tested.
const TypeExtensions kExtensions[] = {
    {kvdStd, "jpg jpeg tif tiff gif png bmp dib pcx"},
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
    return fileName.size() > ext.size() + 1 && fileName.endsWith(QLatin1Char('.') + ext, Qt::CaseInsensitive);
}

bool matchesType(const QString &fileName, TkvcViewerDocType type)
{
    for (const TypeExtensions &t : kExtensions)
        if (t.type == type)
            for (const QString &e : QString::fromLatin1(t.extensions).split(QLatin1Char(' ')))
                if (hasExtension(fileName, e))
                    return true;
    return false;
}

void processMessages()
{
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}
}

Tf_com_viewer_frame::Tf_com_viewer_frame(QWidget *parent)
    : QFrame(parent), ui(new Ui::Tf_com_viewer_frame), m_enabledTypes(kDefaultTypes)
{
    ui->setupUi(this);
    m_imageLabel = new QLabel(ui->ImageEnView1);
    m_imageLabel->setObjectName(QStringLiteral("ImageLabel"));
    m_imageLabel->setAlignment(Qt::AlignCenter);
    ui->ImageEnView1->setWidget(m_imageLabel);
    ui->ImageEnView1->setWidgetResizable(false);
    m_imageLabel->installEventFilter(this);
    ui->ris_pages->setMax(99999);
    // The page strip stays hidden; its buttons are never switched off by us.
    ui->ris_pages->kvcIsEnabledProd = [](TkvcImageScroller *, TScrollBtn, bool &) {};
    ui->WebBrowser1->setOpenExternalLinks(false);
    ui->WebBrowser1->setOpenLinks(false);

    const QScreen *screen = QGuiApplication::primaryScreen();
    const int w = screen ? screen->geometry().width() : 1024;
    SetMonitorSize(w <= 800 ? 14 : w <= 1024 ? 15 : w <= 1280 ? 17 : 21);

    connect(ui->RxSlider1, &QSlider::valueChanged, this, &Tf_com_viewer_frame::sliderMoved);
    connect(ui->cob_scale->lineEdit(), &QLineEdit::editingFinished, this, &Tf_com_viewer_frame::zoomTextEntered);
    connect(ui->cob_scale, QOverload<int>::of(&QComboBox::activated), this, &Tf_com_viewer_frame::zoomChosen);
    connect(ui->ImageEnMView1, &QListWidget::currentRowChanged, this, [this](int row) {
        if (row >= 0)
            SelectPage(row);
    });
    buildMenu();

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
    delete ui;
}

void Tf_com_viewer_frame::buildMenu()
{
    m_menu = new QMenu(this);
    m_menu->setObjectName(QStringLiteral("pm_editpicture"));
    auto add = [this](QMenu *menu, const char *name, const QString &text, auto slot) {
        QAction *a = menu->addAction(text);
        a->setObjectName(QLatin1String(name));
        connect(a, &QAction::triggered, this, slot);
        return a;
    };
    QMenu *fit = m_menu->addMenu(QStringLiteral("Einpassen"));
    fit->setObjectName(QStringLiteral("mnu_fit"));
    add(fit, "mnu_vw_ScaleOrig", QStringLiteral("Originalgröße wiederherstellen"), [this] { zoomChosen(0); });
    add(fit, "mnu_vw_Fit2frame", QStringLiteral("In den Rahmen einpassen"), [this] { zoomChosen(1); });
    add(fit, "mnu_vw_FitHorizontally", QStringLiteral("Horizontal einpassen"), [this] { zoomChosen(2); });
    add(fit, "mnu_vw_FitVertically", QStringLiteral("Vertikal einpassen"), [this] { zoomChosen(3); });
    add(fit, "mnu_vw_Scalepixels", QStringLiteral("Beste Auflösung"), [this] { zoomChosen(4); });
    QMenu *image = m_menu->addMenu(QStringLiteral("Bild"));
    image->setObjectName(QStringLiteral("Image1"));
    add(image, "Negative1", QStringLiteral("&Negativ"), [this] { Negative(); });
    add(image, "Grayscale1", QStringLiteral("Graustufen"), [this] { Grayscale(); });
    add(image, "mnu_vw_ConvertToDithered", QStringLiteral("Convert to dithered BW "), [this] { ConvertToBW(true); });
    add(image, "mnu_vw_ConvertToBW", QStringLiteral("Zu 2 Farben Grafik konvertieren"), [this] { ConvertToBW(false); });
    add(image, "mnu_vw_ConvertToTrueColor", QStringLiteral("Zu True Color Grafik konvertieren"),
        [this] { ConvertToTrueColor(); });
    QMenu *tools = m_menu->addMenu(QStringLiteral("Werkzeuge"));
    tools->setObjectName(QStringLiteral("Tools1"));
    add(tools, "mnu_RotateLeft", QStringLiteral("Gegen Uhrzeigersinn drehen"), [this] { RotateLeft(); });
    add(tools, "Rotate1", QStringLiteral("Im Uhrzeigersinn drehen"), [this] { RotateRight(); });
    add(tools, "Verticalflip1", QStringLiteral("Vertikal spiegeln"), [this] { FlipVertical(); });
    add(tools, "Horizontalflip1", QStringLiteral("Horizontal spiegeln"), [this] { FlipHorizontal(); });
    add(m_menu, "mnu_vw_Reload", QStringLiteral("Originalgrafik laden"), [this] { Reload(); });
    add(m_menu, "mnu_SaveChanges", QStringLiteral("Änderungen speichern"), [this] { SaveChanges(); });
    ui->ImageEnView1->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(ui->ImageEnView1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &p) { m_menu->popup(ui->ImageEnView1->mapToGlobal(p)); });
}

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
    m_enabledTypes &= ~(DocTypeBit(kvdRxHighX) | DocTypeBit(kvdRxViewX));
    if (options & kvoUseRxHighX)
        m_enabledTypes |= DocTypeBit(kvdRxHighX);
    if (options & kvoUseRxViewX)
        m_enabledTypes |= DocTypeBit(kvdRxViewX);
}

void Tf_com_viewer_frame::SetMonitorSize(double inches)
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    const int w = screen ? screen->geometry().width() : 1024;
    m_pixelsPerInch = w / ((inches - 1) * 0.741);
}

bool Tf_com_viewer_frame::IsFileOfDocTypes(const QString &fileName, TkvcViewerDocTypes types, TkvcViewerDocType *found)
{
    for (const TypeExtensions &t : kExtensions) {
        if ((types & DocTypeBit(t.type)) && matchesType(fileName, t.type)) {
            if (found)
                *found = t.type;
            return true;
        }
    }
    return false;
}

bool Tf_com_viewer_frame::GetViewerDocTypeExtensions(TkvcViewerDocType type, bool singlePageFormat, bool asFilter,
                                                     QStringList &list)
{
    const QStringList std = {"tiff", "gif", "png", "jpeg", "bmp", "dib", "pcx"};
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
        list = QStringList{parts.join(QLatin1Char('|'))};
    }
    return true;
}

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
    ui->ProgressBar1->setValue(value >= ui->ProgressBar1->maximum() ? 0 : value);
}

void Tf_com_viewer_frame::LoadFile(const QString &fileName)
{
    m_modified = false;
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
            m_docType = kvdNotFound;
            ui->ImageEnMView1->hide();
            ui->ImageEnView1->hide();
        } else if (matchesType(fileName, kvdStd)) {
            const int tiffPages = TiffPageCount(fileName);
            const int gifImages = tiffPages < 0 ? GifImageCount(fileName) : -1;
            if (gifImages > 0 && GifIsAnimated(fileName)) {
                ui->ImageEnMView1->hide();
                ui->ImageEnView1->hide();
            } else if ((tiffPages >= 0 && tiffPages != 1) || (gifImages >= 0 && gifImages != 1)) {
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
                    m_loadedFile = fileName;
                    m_docType = kvdMulti;
                    ui->ImageEnMView1->setCurrentRow(0);
                    SelectPage(0);
                }
            } else {
                ui->ImageEnMView1->hide();
                setProgress(10);
                processMessages();
                QImage image = tiffPages >= 0 ? ReadTiffPage(fileName, 0) : QImage();
                if (image.isNull() && gifImages >= 0)
                    image = ReadGif(fileName);
                if (image.isNull()) {
                    QImageReader reader(fileName);
                    reader.setAutoTransform(true);
                    image = reader.read();
                }
                m_zoomPercent = 100;
                if (!image.isNull()) {
                    m_image = image;
                    m_pages = {image};
                    m_currentPage = 0;
                    m_docType = kvdStd;
                    m_loadedFile = fileName;
                    applyZoom(ScaleFactor(m_scaleKind) * 100);
                    ui->ImageEnView1->show();
                }
            }
        } else {
            ui->ImageEnMView1->hide();
            ui->ImageEnView1->hide();
            QString newFile;
            QString ext = QFileInfo(fileName).suffix().toLower();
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
                if (IsFileOfDocTypes(fileName, m_enabledTypes & ~(DocTypeBit(kvdStd) | DocTypeBit(kvdMulti)), &type)) {
                    setProgress(10);
                    processMessages();
                }
                switch (type) {
                case kvdPDF:
                    if (m_options & kvoPdfByWebBrowser) {
                        showInBrowser(fileName);
                    } else if (createPdfViewer()) {
                        if (m_pdfFile != fileName) {
                            m_pdfDocument->close();
                            m_pdfFile.clear();
                            if (m_pdfDocument->load(fileName) == QPdfDocument::Error::None)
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
                    if (createSvgViewer()) {
                        m_svg->load(fileName);
                        if (m_svg->renderer()->isValid()) {
                            m_svg->show();
                            m_loadedFile = fileName;
                            m_docType = kvdSVG;
                        }
                    }
                    break;
                case kvdDXF:
                    if (createDxfViewer() && m_dxf->load(fileName)) {
                        m_dxf->show();
                        m_loadedFile = fileName;
                        m_docType = kvdDXF;
                    }
                    break;
                case kvdHTML:
                case kvdXLS:
                    showInBrowser(fileName);
                    break;
                case kvdText:
                    loadText(fileName);
                    m_loadedFile = fileName;
                    m_docType = kvdText;
                    break;
                case kvdRTF:
                    if (createRtfEditor()) {
                        QFile f(fileName);
                        if (f.open(QIODevice::ReadOnly) && ReadRtf(f.readAll(), *m_rtf->document())) {
                            m_rtf->show();
                            m_rtf->update();
                            m_loadedFile = fileName;
                            m_docType = kvdRTF;
                        }
                    }
                    break;
                default:
                    m_docType = kvdUnknownType;
                    break;
                }
            }
        }
    } catch (const std::exception &e) {
        // A document that cannot be read shows nothing; the status says so.
        qWarning("Loading %s failed: %s", qPrintable(fileName), e.what());
        m_docType = kvdNone;
        m_loadedFile.clear();
    }
    setProgress(0);
    updateViewControls();
    updateStatusText();
    if (kvcOnFileLoaded)
        kvcOnFileLoaded(this, m_loadedFile, m_docType, 1);
}

void Tf_com_viewer_frame::loadText(const QString &file)
{
    QFile f(file);
    QString text;
    if (f.open(QIODevice::ReadOnly))
        text = QString::fromUtf8(f.readAll());
    ui->Memo1->setPlainText(text);
    ui->Memo1->show();
}

void Tf_com_viewer_frame::showInBrowser(const QString &file)
{
    const QUrl url = QUrl::fromLocalFile(QFileInfo(file).absoluteFilePath());
    if (ui->WebBrowser1->source() != url) {
        setProgress(10);
        processMessages();
        // QTextBrowser runs no scripts and loads only local resources.
        ui->WebBrowser1->setSearchPaths({QFileInfo(file).absolutePath()});
        ui->WebBrowser1->setSource(url, QTextDocument::HtmlResource);
    }
    ui->Panel_HTML->show();
    m_loadedFile = m_requestedFile.isEmpty() ? file : m_requestedFile;
    m_docType = kvdHTML;
}

bool Tf_com_viewer_frame::createPdfViewer()
{
    if (m_failedControls & DocTypeBit(kvdPDF))
        return false;
    if (m_pdfView)
        return true;
    m_pdfDocument = new QPdfDocument(this);
    m_pdfView = new QPdfView(ui->ViewArea);
    m_pdfView->setObjectName(objectName() + QStringLiteral("__m_PDfl"));
    m_pdfView->setDocument(m_pdfDocument);
    m_pdfView->setPageMode(QPdfView::PageMode::MultiPage);
    ui->ViewLayout->addWidget(m_pdfView, 0, 0);
    m_createdControls |= DocTypeBit(kvdPDF);
    return true;
}

bool Tf_com_viewer_frame::createSvgViewer()
{
    if (m_failedControls & DocTypeBit(kvdSVG))
        return false;
    if (m_svg)
        return true;
    m_svg = new QSvgWidget(ui->ViewArea);
    m_svg->setObjectName(objectName() + QStringLiteral("__m_SVGCtl1"));
    ui->ViewLayout->addWidget(m_svg, 0, 0);
    m_createdControls |= DocTypeBit(kvdSVG);
    return true;
}

bool Tf_com_viewer_frame::createDxfViewer()
{
    if (m_failedControls & DocTypeBit(kvdDXF))
        return false;
    if (m_dxf)
        return true;
    m_dxf = new DxfView(ui->ViewArea);
    m_dxf->setObjectName(objectName() + QStringLiteral("__m_AvViewX1"));
    ui->ViewLayout->addWidget(m_dxf, 0, 0);
    m_createdControls |= DocTypeBit(kvdDXF);
    return true;
}

bool Tf_com_viewer_frame::createRtfEditor()
{
    if (m_failedControls & DocTypeBit(kvdRTF))
        return false;
    if (m_rtf)
        return true;
    m_rtf = new QTextEdit(ui->ViewArea);
    m_rtf->setObjectName(objectName() + QStringLiteral("__m_AMSREdit1"));
    m_rtf->setReadOnly(true);
    ui->ViewLayout->addWidget(m_rtf, 0, 0);
    m_createdControls |= DocTypeBit(kvdRTF);
    return true;
}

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

double Tf_com_viewer_frame::ScaleFactor(TScaleKind kind) const
{
    if ((m_docType != kvdStd && m_docType != kvdMulti) || m_image.isNull())
        return 1;
    const QSize view = ui->ImageEnView1->viewport()->size();
    const int iw = m_image.width();
    const int ih = m_image.height();
    switch (kind) {
    case sk2frame: return std::min(double(view.width()) / iw, double(view.height()) / ih);
    case skHorizontally: return iw < 11 ? 1 : double(view.width() - 24) / iw;
    case skVertically: return ih < 33 ? 1 : double(view.height() - 24) / ih;
    case sk100:
    default: {
        const int dpi = ImageDpiX(m_image);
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
    const QSize size(std::max(1, int(std::lround(m_image.width() * m_viewZoom / 100))),
                     std::max(1, int(std::lround(m_image.height() * m_viewZoom / 100))));
    m_imageLabel->setPixmap(QPixmap::fromImage(m_image.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)));
    m_imageLabel->resize(size);
}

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
    m_zoomPercent = 100 * std::pow(2.0, (position - 50) / 20.0);
    if (!m_writingZoomBox) {
        const QString text = QString::number(std::lround(m_zoomPercent)) + QLatin1Char('%');
        ui->cob_scale->setEditText(text);
        ui->cob_scale->lineEdit()->setCursorPosition(text.size() - 1);
    }
    applyZoom(ScaleFactor(sk100) * m_zoomPercent);
}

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
    case 4: applyZoom(100); break;
    default: {
        const QString text = ui->cob_scale->itemText(index);
        if ((text.size() == 5 || text.size() == 6) && text.startsWith(QLatin1String("  ")) && text.endsWith(QLatin1Char('%'))) {
            ui->cob_scale->setEditText(text);
            zoomTextEntered();
        }
        return;
    }
    }
    syncZoomControls();
}

void Tf_com_viewer_frame::syncZoomControls()
{
    if (m_docType != kvdStd && m_docType != kvdMulti)
        return;
    const double percent = m_viewZoom / ScaleFactor(sk100);
    m_writingZoomBox = true;
    ui->cob_scale->setEditText(QString::number(std::lround(percent)) + QLatin1Char('%'));
    QSignalBlocker block(ui->RxSlider1);
    ui->RxSlider1->setValue(int(std::lround(20 * std::log2(std::max(percent, 1e-6) / 100.0) + 50)));
    m_writingZoomBox = false;
    m_zoomPercent = percent;
}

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
    auto shortName = [](const QString &name) { return name.size() >= 25 ? QFileInfo(name).fileName() : name; };
    QString text;
    switch (m_docType) {
    case kvdNone: break;
    case kvdNotFound: text = QStringLiteral("\"%1\" doesn't exist").arg(shortName(m_requestedFile)); break;
    case kvdUnknownType: text = QStringLiteral("\"%1\" is unknown type").arg(shortName(m_requestedFile)); break;
    default: text = QLatin1Char('"') + shortName(m_loadedFile) + QLatin1Char('"'); break;
    }
    ui->Panel5->setText(text);
}

void Tf_com_viewer_frame::resizeEvent(QResizeEvent *event)
{
    QFrame::resizeEvent(event);
    if (m_docType == kvdStd || m_docType == kvdMulti)
        applyZoom(ScaleFactor(sk100) * m_zoomPercent);
}

bool Tf_com_viewer_frame::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_imageLabel && event->type() == QEvent::MouseButtonRelease)
        syncZoomControls();
    return QFrame::eventFilter(watched, event);
}

// --- image commands -----------------------------------------------------------

void Tf_com_viewer_frame::imageChanged()
{
    if (m_currentPage >= 0 && m_currentPage < m_pages.size())
        m_pages[m_currentPage] = m_image;
    m_modified = true;
    showImage();
}

void Tf_com_viewer_frame::RotateLeft()
{
    if (m_image.isNull())
        return;
    m_image = m_image.transformed(QTransform().rotate(-90));
    imageChanged();
}

void Tf_com_viewer_frame::RotateRight()
{
    if (m_image.isNull())
        return;
    m_image = m_image.transformed(QTransform().rotate(90));
    imageChanged();
}

void Tf_com_viewer_frame::FlipVertical()
{
    if (m_image.isNull())
        return;
    m_image = m_image.mirrored(false, true);
    imageChanged();
}

void Tf_com_viewer_frame::FlipHorizontal()
{
    if (m_image.isNull())
        return;
    m_image = m_image.mirrored(true, false);
    imageChanged();
}

void Tf_com_viewer_frame::Negative()
{
    if (m_image.isNull())
        return;
    m_image = m_image.convertToFormat(QImage::Format_RGB32);
    m_image.invertPixels();
    imageChanged();
}

void Tf_com_viewer_frame::Grayscale()
{
    if (m_image.isNull())
        return;
    m_image = m_image.convertToFormat(QImage::Format_Grayscale8);
    imageChanged();
}

void Tf_com_viewer_frame::ConvertToBW(bool dithered)
{
    if (m_image.isNull())
        return;
    m_image = m_image.convertToFormat(QImage::Format_Mono, dithered ? Qt::DiffuseDither : Qt::ThresholdDither);
    imageChanged();
}

void Tf_com_viewer_frame::ConvertToTrueColor()
{
    if (m_image.isNull())
        return;
    m_image = m_image.convertToFormat(QImage::Format_RGB32);
    imageChanged();
}

void Tf_com_viewer_frame::Reload()
{
    const QString file = m_loadedFile;
    const int page = m_currentPage;
    m_loadedFile.clear();
    LoadFile(file);
    if (page > 0 && page < m_pages.size()) {
        ui->ImageEnMView1->setCurrentRow(page);
        SelectPage(page);
    }
}

bool Tf_com_viewer_frame::writeImages(const QString &fileName, const QList<QImage> &pages)
{
    try {
        const QString ext = QFileInfo(fileName).suffix().toLower();
        if (ext == QLatin1String("tif") || ext == QLatin1String("tiff")) {
            WriteMultiPageTiff(pages, fileName);
        } else if (ext == QLatin1String("gif")) {
            WriteGif(pages.first(), fileName);
        } else {
            QSaveFile out(fileName);
            if (!out.open(QIODevice::WriteOnly) || !pages.first().save(&out, ext.toLatin1().constData())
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

bool Tf_com_viewer_frame::SaveChanges()
{
    if (m_pages.isEmpty() || m_loadedFile.isEmpty())
        return false;
    const bool multi = m_docType == kvdMulti;
    if (!writeImages(m_loadedFile, multi ? m_pages : QList<QImage>{m_image}))
        return false;
    m_modified = false;
    return true;
}

bool Tf_com_viewer_frame::SaveImageAs(const QString &fileName, bool wholeDocument)
{
    if (m_pages.isEmpty() || fileName.isEmpty())
        return false;
    if (QFileInfo::exists(fileName)
        && MessageDlg(QStringLiteral("\"%1\" existiert bereits. Ersetzen? / \"%1\" already exists. Replace it?").arg(fileName),
                      mtConfirmation, mbYesNo, QString(), this)
               != mrYes)
        return false;
    return writeImages(fileName, wholeDocument ? m_pages : QList<QImage>{m_image});
}

bool Tf_com_viewer_frame::PrintPages(QPrinter &printer, int fromPage, int toPage)
{
    if (m_pages.isEmpty())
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
        const QImage &image = m_pages.at(p - 1);
        const QRect area = painter.viewport();
        QSize size = image.size();
        size.scale(area.size(), Qt::KeepAspectRatio);
        painter.drawImage(QRect(area.topLeft(), size), image);
    }
    return painter.end();
}

// --- scanning -----------------------------------------------------------------

QString Tf_com_viewer_frame::MakeScanFileName(const QString &folder, const QString &prefix, int number,
                                              const QString &extension)
{
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyy_MM_dd_HH_mm_ss"));
    for (int n = std::max(1, number); n < number + 100000; ++n) {
        const QString name = QDir(folder).filePath(prefix + stamp + QLatin1Char('_') + QString::number(n)
                                                   + QLatin1Char('.') + extension.toUpper());
        QFile file(name);
        // Created here so that no second scan can take the same name.
        if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
            return name;
        if (!file.exists())
            break; // the folder is not writable: no number helps
    }
    return QString();
}

bool Tf_com_viewer_frame::AcquireDocument(const QString &fileName)
{
    try {
        const QImage page = SaneScanPage(ScanDevice);
        WriteMultiPageTiff({page}, fileName);
    } catch (const EAbort &) {
        return false;
    } catch (const std::exception &e) {
        MessageDlg(QStringLiteral("Das Scannen ist fehlgeschlagen / Scanning failed:\n%1").arg(QString::fromUtf8(e.what())),
                   mtError, mbOK, QString(), this);
        return false;
    }
    m_loadedFile.clear();
    LoadFile(fileName);
    return m_docType == kvdStd || m_docType == kvdMulti;
}

bool Tf_com_viewer_frame::AcquireNextPage()
{
    if (m_pages.isEmpty() || m_loadedFile.isEmpty())
        return false;
    const QString file = m_loadedFile;
    try {
        QList<QImage> all = m_pages;
        all << SaneScanPage(ScanDevice);
        WriteMultiPageTiff(all, file);
    } catch (const EAbort &) {
        return false;
    } catch (const std::exception &e) {
        MessageDlg(QStringLiteral("Das Scannen ist fehlgeschlagen / Scanning failed:\n%1").arg(QString::fromUtf8(e.what())),
                   mtError, mbOK, QString(), this);
        return false;
    }
    const int last = m_pages.size();
    m_loadedFile.clear();
    LoadFile(file);
    if (m_docType != kvdMulti || m_pages.size() != last + 1)
        return false;
    ui->ImageEnMView1->setCurrentRow(last);
    SelectPage(last);
    return true;
}
