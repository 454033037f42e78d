// The report engine's fonts: reports designed in Arial, Times New Roman and
// Courier New are measured and drawn in their metric-compatible Liberation
// fonts whatever the machine's font configuration prefers. This program runs
// under a font configuration that binds those Windows names to other fonts,
// as a machine with more font packages may do.
#include "platform/qr/QRControls.h"
#include "platform/qr/QRReport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QStandardPaths>

#include <gtest/gtest.h>

namespace {

// Runs before main() creates the application and before any font is looked up.
const bool kForeignFontConfig = [] {
    const QString path =
        QDir::temp().filePath(QStringLiteral("tessaro-qr-fonts-%1.conf").arg(QCoreApplication::applicationPid()));
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    f.write(R"(<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "fonts.dtd">
<fontconfig>
  <include ignore_missing="yes">/etc/fonts/fonts.conf</include>
  <match target="pattern"><test name="family"><string>Arial</string></test>
    <edit name="family" mode="prepend" binding="strong"><string>DejaVu Sans</string></edit></match>
  <match target="pattern"><test name="family"><string>Times New Roman</string></test>
    <edit name="family" mode="prepend" binding="strong"><string>DejaVu Serif</string></edit></match>
  <match target="pattern"><test name="family"><string>Courier New</string></test>
    <edit name="family" mode="prepend" binding="strong"><string>DejaVu Sans Mono</string></edit></match>
</fontconfig>
)");
    f.close();
    static struct Remove
    {
        QString path;
        ~Remove() { QFile::remove(path); }
    } remove{path};
    qputenv("FONTCONFIG_FILE", QFile::encodeName(path));
    return true;
}();

QPaintDevice *pageUnitDevice()
{
    // 254 dots per inch: one pixel is one page unit, as the engine measures.
    static QImage img = [] {
        QImage i(4, 4, QImage::Format_RGB32);
        i.setDotsPerMeterX(10000);
        i.setDotsPerMeterY(10000);
        return i;
    }();
    return &img;
}

QFont sized(const QString &family, double pt)
{
    QFont f(family);
    f.setPointSizeF(pt);
    return f;
}

} // namespace

TEST(ReportFonts, WindowsFamiliesMapToTheirLiberationTwins)
{
    const struct
    {
        const char *designed, *used;
    } cases[] = {
        {"Arial", "Liberation Sans"},
        {"arial", "Liberation Sans"},
        {"Arial Bold", "Liberation Sans"},
        {"Arial MT", "Liberation Sans"},
        {"Helvetica", "Liberation Sans"},
        {"MS Sans Serif", "Liberation Sans"},
        {"Times New Roman", "Liberation Serif"},
        {"Times New Roman Kursiv", "Liberation Serif"},
        {"Courier New", "Liberation Mono"},
        {"Courier", "Liberation Mono"},
        {"Tahoma", "Tahoma"},
        {"Liberation Sans", "Liberation Sans"},
        {"Bold", "Bold"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(QRMetricFamily(QString::fromLatin1(c.designed)), QString::fromLatin1(c.used)) << c.designed;
    const QFont bold = QRPrintFont(sized(QStringLiteral("Arial Bold"), 10));
    EXPECT_EQ(bold.family(), QStringLiteral("Liberation Sans"));
    EXPECT_TRUE(bold.bold());
}

TEST(ReportFonts, MeasuresInTheLiberationFontsWhateverTheMachinePrefers)
{
    ASSERT_TRUE(kForeignFontConfig);
    // The machine's configuration gives plain "Arial" another font ...
    ASSERT_NE(QFontInfo(sized(QStringLiteral("Arial"), 10)).family(), QStringLiteral("Liberation Sans"))
        << "the foreign font configuration did not take effect";
    // ... the engine does not follow it.
    const QString text = QStringLiteral("Schweißnahtvorbereitung 1234567890 WPS-Nr.");
    const struct
    {
        const char *designed, *used;
    } cases[] = {{"Arial", "Liberation Sans"},
                 {"Times New Roman", "Liberation Serif"},
                 {"Courier New", "Liberation Mono"}};
    for (const auto &c : cases) {
        const QFont designed = sized(QString::fromLatin1(c.designed), 10);
        EXPECT_EQ(QFontInfo(QRPrintFont(designed)).family(), QString::fromLatin1(c.used)) << c.designed;
        const QFontMetricsF twin(sized(QString::fromLatin1(c.used), 10), pageUnitDevice());
        EXPECT_DOUBLE_EQ(QRTextWidth(designed, text), twin.horizontalAdvance(text)) << c.designed;
        EXPECT_DOUBLE_EQ(QRTextHeight(designed), twin.height()) << c.designed;
    }
}

TEST(ReportFonts, AStretchingMemoLaysOutInLiberationSans)
{
    TQuickRep rep;
    TQRMemoryDataSource data{QStringLiteral("qry_fonts")};
    data.SetColumns({QStringLiteral("name")});
    data.AppendRow({QStringLiteral("row")});
    rep.DataSet = &data;
    rep.Page.PaperSize = Custom;
    rep.Page.Width = 100;
    rep.Page.Length = 127;
    rep.Page.TopMargin = rep.Page.BottomMargin = rep.Page.LeftMargin = rep.Page.RightMargin = 0;
    auto *detail = new TQRBand(&rep, rbDetail);
    detail->Height = 20;
    auto *memo = new TQRMemo(detail);
    memo->Width = 60;
    memo->Height = 20;
    memo->AutoStretch = true;
    memo->Lines = QStringList({"one", "two", "three", "four", "five", "six"});
    auto *after = new TQRBand(&rep, rbSummary);
    after->Height = 20;
    auto *below = new TQRLabel(after);
    below->Caption = QStringLiteral("below");
    rep.Prepare();
    const TQRPage &page = *rep.Pages().first();
    double top = -1;
    for (const TQRPageItem &item : page.Items())
        if (item.kind == TQRPageItem::Text && item.text == QLatin1String("below"))
            top = item.rect.top();
    ASSERT_GE(top, 0);
    // Six lines as they are laid out (six line spacings), rounded up to whole design pixels.
    const QFontMetricsF twin(sized(QStringLiteral("Liberation Sans"), 10), pageUnitDevice());
    EXPECT_NEAR(top, 6 * twin.lineSpacing(), QRPixelsToPageUnits(2) + 0.01);
}

TEST(ReportFonts, RenderedTextUsesTheMappedFont)
{
    // A page drawn into an image: the text's ink is as wide as Liberation Sans makes it.
    TQRPage page(QSizeF(100, 20));
    TQRCanvas canvas(&page);
    canvas.Font = sized(QStringLiteral("Arial"), 20);
    canvas.TextOut(0, 0, QStringLiteral("MMMMMMMMMM"));
    const QImage img = QRPageToImage(page, 254);
    int right = -1;
    for (int x = img.width() - 1; x >= 0 && right < 0; --x)
        for (int y = 0; y < img.height(); ++y)
            if (qGray(img.pixel(x, y)) < 128) {
                right = x;
                break;
            }
    const QFontMetricsF twin(sized(QStringLiteral("Liberation Sans"), 20), pageUnitDevice());
    EXPECT_NEAR(right, twin.horizontalAdvance(QStringLiteral("MMMMMMMMMM")), 25);
}
