// Saved reports (the preview's own files): loaded and each page replayed.
#include "FuzzInput.h"
#include "platform/qr/QRPages.h"
#include "platform/vcl/SysUtils.h"

#include <QImage>
#include <QPainter>

// A report of our own writer as the seed, written into the folder the fuzz
// script names (the run's corpus), since its bytes are no text to keep.
extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzz::StartApplication();
    const QString seeds = qEnvironmentVariable("TESSARO_FUZZ_SEEDS");
    if (seeds.isEmpty())
        return 0;
    auto page = std::make_shared<TQRPage>(QSizeF(210, 297));
    TQRCanvas canvas(page.get());
    canvas.TextOut(100, 100, QStringLiteral("Schweißanweisung – „Prüfung“ €"));
    canvas.Pen.Width = 3;
    canvas.Line(10, 10, 500, 10);
    canvas.Rectangle(QRectF(20, 20, 300, 200));
    canvas.Polygon(QPolygonF({QPointF(1, 1), QPointF(50, 80), QPointF(90, 10)}));
    canvas.DrawRichText(QRectF(100, 400, 800, 200), QStringLiteral("<b>fett</b> und <i>kursiv</i>"));
    QImage picture(6, 4, QImage::Format_RGB32);
    picture.fill(Qt::red);
    canvas.StretchDraw(QRectF(600, 600, 120, 80), picture);
    QRSavePages({page}, QDir(seeds).filePath(QStringLiteral("written.qrp")));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz::StartApplication();
    try {
        const TQRPageList pages = QRLoadPages(fuzz::AsFile(data, size, QStringLiteral("qrp")));
        QImage target(60, 80, QImage::Format_RGB32);
        for (const auto &page : pages) {
            QPainter painter(&target);
            QRRenderPage(*page, painter, QRectF(0, 0, 60, 80));
            page->PlainText();
        }
    } catch (const EInOutError &) {
        // a damaged or foreign file is refused: that is the sound answer
    }
    return 0;
}
