// Windows metafiles drawn from their bytes: WMF through libwmf's player,
// EMF through our own reader. The metafiles are made here record by record;
// the pixels of the drawn image show where each shape landed.
#include "MetafileBuilder.h"
#include "platform/image/EmfDrawing.h"
#include "platform/image/WmfDrawing.h"

#include <QPainter>
#include <QRandomGenerator>

#include <gtest/gtest.h>

using namespace metafile;

namespace {
const QColor kRed(255, 0, 0), kBlue(0, 0, 255), kGreen(0, 255, 0), kWhite(255, 255, 255);

// Close enough: edges are smoothed, the middle of a shape is exact.
::testing::AssertionResult pixelIs(const QImage &image, int x, int y, const QColor &expected)
{
    if (image.isNull())
        return ::testing::AssertionFailure() << "no image";
    const QColor c = image.pixelColor(x, y);
    if (qAbs(c.red() - expected.red()) < 40 && qAbs(c.green() - expected.green()) < 40
        && qAbs(c.blue() - expected.blue()) < 40)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "pixel (" << x << "," << y << ") is " << c.name().toStdString()
                                         << ", expected " << expected.name().toStdString();
}

// A square of 1000 by 1000 units on one inch: a red square in the middle,
// a blue bar near the top right.
QByteArray sampleWmf()
{
    Wmf w;
    w.windowOrg(0, 0).windowExt(1000, 1000);
    w.nullPen().select(0);
    w.solidBrush(rgb(255, 0, 0)).select(1).rectangle(250, 250, 750, 750);
    w.deleteObject(1);
    w.solidBrush(rgb(0, 0, 255)).select(1).rectangle(600, 100, 900, 300);
    return w.bytes(QRect(0, 0, 1000, 1000), 1000);
}

// The same picture as an EMF of 100 by 100 mm: 1000 by 1000 logical units
// on the frame, the bar a 16-bit polygon.
Emf sampleEmfRecords()
{
    Emf e;
    e.mapMode(8).windowExt(1000, 1000).viewportExt(378, 378);
    e.nullPen();
    e.solidBrush(1, rgb(255, 0, 0)).select(1).rectangle(250, 250, 750, 750);
    e.solidBrush(2, rgb(0, 0, 255)).select(2).polygon16({{600, 100}, {900, 100}, {900, 300}, {600, 300}});
    return e;
}

QByteArray sampleEmf()
{
    return sampleEmfRecords().bytes(QRect(0, 0, 10000, 10000));
}

struct PixelCase
{
    QSize size;
    bool keepAspect;
    QPoint at;
    QColor color;
};

const PixelCase kPixelCases[] = {
    {QSize(100, 100), true, {50, 50}, kRed},   // the middle of the red square
    {QSize(100, 100), true, {75, 20}, kBlue},  // the bar, top right: not mirrored
    {QSize(100, 100), true, {20, 80}, kWhite}, // nothing drawn bottom left
    {QSize(100, 100), true, {75, 45}, kWhite}, // between the bar and the square
    {QSize(200, 100), true, {100, 50}, kRed},  // centred in a wide target
    {QSize(200, 100), true, {30, 50}, kWhite}, // the margin beside it
    {QSize(200, 100), false, {60, 50}, kRed},  // stretched over the width
    {QSize(200, 100), false, {150, 20}, kBlue},
};

class MetafileKinds : public ::testing::TestWithParam<const char *>
{
protected:
    QByteArray sample() const { return QByteArray(GetParam()) == "WMF" ? sampleWmf() : sampleEmf(); }
};
} // namespace

TEST_P(MetafileKinds, ShapesLandWhereTheRecordsPutThem)
{
    const QByteArray data = sample();
    for (const PixelCase &c : kPixelCases) {
        const QImage image = RenderMetafile(data, c.size, c.keepAspect);
        ASSERT_EQ(image.size(), c.size);
        EXPECT_TRUE(pixelIs(image, c.at.x(), c.at.y(), c.color))
            << c.size.width() << "x" << c.size.height() << (c.keepAspect ? " kept" : " stretched");
    }
}

TEST_P(MetafileKinds, RecordedAsAPictureAndReplayed)
{
    const QPicture picture = MetafilePicture(sample(), QSize(100, 100));
    ASSERT_FALSE(picture.isNull());
    EXPECT_EQ(picture.boundingRect(), QRect(0, 0, 100, 100));
    QImage image(100, 100, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.drawPicture(0, 0, picture);
    painter.end();
    EXPECT_TRUE(pixelIs(image, 50, 50, kRed));
    EXPECT_TRUE(pixelIs(image, 75, 20, kBlue));
}

// Every cut of the file and bytes changed at random: drawn in part or
// refused, never a crash or a read past the end.
TEST_P(MetafileKinds, DamagedBytesNeverCrash)
{
    const QByteArray data = sample();
    for (int cut = 0; cut < data.size(); ++cut) {
        const QByteArray part = data.left(cut);
        const QImage image = RenderMetafile(part, QSize(40, 40));
        if (!image.isNull()) {
            EXPECT_EQ(image.size(), QSize(40, 40));
        }
    }
    QRandomGenerator random(27);
    for (int round = 0; round < 300; ++round) {
        QByteArray changed = data;
        const int changes = 1 + int(random.bounded(4));
        for (int i = 0; i < changes; ++i)
            changed[int(random.bounded(changed.size()))] = char(random.bounded(256));
        RenderMetafile(changed, QSize(40, 40));
        MetafileNaturalSize(changed);
    }
    SUCCEED();
}

INSTANTIATE_TEST_SUITE_P(Metafile, MetafileKinds, ::testing::Values("WMF", "EMF"));

TEST(Metafile, KindAndNaturalSize)
{
    EXPECT_EQ(MetafileKindOf(sampleWmf()), TMetafileKind::Wmf);
    EXPECT_EQ(MetafileKindOf(sampleEmf()), TMetafileKind::Emf);
    EXPECT_EQ(MetafileKindOf(QByteArray("BM and more bytes of a bitmap, long enough for the header test")),
              TMetafileKind::None);
    EXPECT_EQ(MetafileNaturalSize(sampleWmf()), QSize(96, 96));   // one inch
    EXPECT_EQ(MetafileNaturalSize(sampleEmf()), QSize(378, 378)); // 100 mm
    EXPECT_FALSE(MetafileNaturalSize(QByteArray()).isValid());
    EXPECT_TRUE(RenderMetafile(QByteArray("not a metafile")).isNull());
    EXPECT_EQ(RenderMetafile(sampleEmf()).size(), QSize(378, 378));
    // A frame of 20 by 2 metres: the picture keeps its proportions, not its size.
    const QByteArray huge = sampleEmfRecords().bytes(QRect(0, 0, 2000000, 200000));
    EXPECT_EQ(MetafileNaturalSize(huge), QSize(75591, 7559));
    const QSize bounded = RenderMetafile(huge).size();
    EXPECT_EQ(bounded.width(), 4096);
    EXPECT_NEAR(bounded.height(), 410, 1);
}

// A pie from three o'clock counter-clockwise to twelve: the top right quarter.
TEST(Metafile, ArcsRunCounterClockwiseFromStartToEnd)
{
    Wmf w;
    w.windowOrg(0, 0).windowExt(1000, 1000).nullPen().select(0).solidBrush(rgb(255, 0, 0)).select(1);
    w.rec(0x081A, {0, 500, 500, 1000, 1000, 1000, 0, 0}); // end (500, 0), start (1000, 500), box
    Emf e;
    e.mapMode(8).windowExt(1000, 1000).viewportExt(378, 378).nullPen().solidBrush(1, rgb(255, 0, 0)).select(1);
    e.rec(47, {0, 0, 1000, 1000, 1000, 500, 500, 0});
    const QByteArray files[] = {w.bytes(QRect(0, 0, 1000, 1000), 1000), e.bytes(QRect(0, 0, 10000, 10000))};
    for (const QByteArray &file : files) {
        const QImage image = RenderMetafile(file, QSize(100, 100));
        EXPECT_TRUE(pixelIs(image, 70, 30, kRed));
        for (const QPoint &pt : {QPoint(30, 30), QPoint(30, 70), QPoint(70, 70)})
            EXPECT_TRUE(pixelIs(image, pt.x(), pt.y(), kWhite));
    }
}

TEST(Metafile, WmfWithDamagedRecordsIsRefused)
{
    QByteArray data = sampleWmf();
    // A record claiming to reach far past the end of the file.
    QByteArray huge = data;
    qToLittleEndian<quint32>(0x00FFFFFF, huge.data() + 22 + 18);
    WmfDrawing wmf;
    if (wmf.Load(huge)) {
        QImage image(50, 50, QImage::Format_RGB32);
        QPainter painter(&image);
        wmf.Paint(painter, QRectF(0, 0, 50, 50));
    }
    // The header without any record.
    EXPECT_FALSE(wmf.Load(data.left(22 + 10)));
    EXPECT_TRUE(wmf.IsEmpty());
}

// --- EMF records ---------------------------------------------------------------------------------
namespace {
QByteArray floats(std::initializer_list<float> values)
{
    QByteArray b;
    for (float f : values) {
        quint32 bits;
        std::memcpy(&bits, &f, 4);
        put32(b, bits);
    }
    return b;
}

// 2 by 2 pixels, 24 bits, stored bottom row first: blue below, green above.
QByteArray dib2x2()
{
    QByteArray b;
    for (quint32 v : {40u, 2u, 2u})
        put32(b, v);
    put16(b, 1);
    put16(b, 24);
    for (int i = 0; i < 6; ++i)
        put32(b, 0);
    b += QByteArray::fromHex("FF0000FF00000000"); // bottom row: blue, blue
    b += QByteArray::fromHex("00FF0000FF000000"); // top row: green, green
    return b;
}

QByteArray stretchDibits(int x, int y, int cx, int cy)
{
    const QByteArray dib = dib2x2();
    QByteArray b;
    for (int i = 0; i < 4; ++i)
        put32(b, 0);
    for (qint32 v : {x, y, 0, 0, 2, 2})
        put32(b, quint32(v));
    put32(b, 80); // info header right after the fixed part
    put32(b, 40);
    put32(b, 120); // the pixels after it
    put32(b, quint32(dib.size() - 40));
    put32(b, 0);
    put32(b, 0x00CC0020);
    put32(b, quint32(cx));
    put32(b, quint32(cy));
    return b + dib;
}

QByteArray fontRecord(int index, int height)
{
    QByteArray b;
    put32(b, quint32(index));
    for (qint32 v : {height, 0, 0, 0, 400})
        put32(b, quint32(v));
    b += QByteArray(8, '\0');
    const QString face = QStringLiteral("Sans");
    for (int i = 0; i < 32; ++i)
        put16(b, i < face.size() ? face.at(i).unicode() : 0);
    return b;
}

QByteArray textRecord(int x, int y, const QString &text)
{
    QByteArray b;
    for (int i = 0; i < 4; ++i)
        put32(b, 0);
    put32(b, 1); // graphics mode
    b += floats({1, 1});
    put32(b, quint32(x));
    put32(b, quint32(y));
    put32(b, quint32(text.size()));
    put32(b, 76); // the string after the fixed part
    put32(b, 0);
    for (int i = 0; i < 4; ++i)
        put32(b, 0);
    put32(b, 0); // no spacing array
    for (QChar c : text)
        put16(b, c.unicode());
    while (b.size() % 4)
        b.append('\0');
    return b;
}

QImage render(const QByteArray &emf)
{
    return RenderMetafile(emf, QSize(378, 378));
}

int darkPixels(const QImage &image, const QRect &area)
{
    int dark = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (qGray(image.pixel(x, y)) < 128)
                ++dark;
    return dark;
}
} // namespace

// Device pixels as logical units: the frame of 100 mm is 378 pixels wide.
TEST(EmfRecords, SavedContextTakesBackTheWorldTransform)
{
    Emf e;
    e.nullPen();
    e.solidBrush(1, rgb(0, 255, 0)).solidBrush(2, rgb(255, 0, 0));
    e.rec(33, QByteArray());                 // SaveDC
    e.rec(35, floats({1, 0, 0, 1, 189, 0})); // moved right
    e.select(1).rectangle(0, 0, 94, 94);
    e.rec(34, {-1}); // RestoreDC
    e.select(2).rectangle(0, 0, 94, 94);
    const QImage image = render(e.bytes(QRect(0, 0, 10000, 10000)));
    EXPECT_TRUE(pixelIs(image, 47, 47, kRed));
    EXPECT_TRUE(pixelIs(image, 236, 47, kGreen));
    EXPECT_TRUE(pixelIs(image, 300, 300, kWhite));
}

TEST(EmfRecords, StretchedBitmapKeepsItsRowOrder)
{
    Emf e;
    e.rec(81, stretchDibits(0, 0, 188, 188));
    const QImage image = render(e.bytes(QRect(0, 0, 10000, 10000)));
    EXPECT_TRUE(pixelIs(image, 47, 40, kGreen));
    EXPECT_TRUE(pixelIs(image, 47, 140, kBlue));
    EXPECT_TRUE(pixelIs(image, 250, 250, kWhite));
}

// The same bitmap through libwmf's player: StretchDIB into the left half.
TEST(Metafile, WmfBitmapKeepsItsRowOrder)
{
    QByteArray params;
    for (int v : {0x0020, 0x00CC, 0, 2, 2, 0, 0, 1000, 500, 0, 0}) // rop, usage, source, destination
        put16(params, quint16(v));
    Wmf w;
    w.windowOrg(0, 0).windowExt(1000, 1000).rec(0x0F43, params + dib2x2());
    const QImage image = RenderMetafile(w.bytes(QRect(0, 0, 1000, 1000), 1000), QSize(100, 100));
    EXPECT_TRUE(pixelIs(image, 25, 20, kGreen));
    EXPECT_TRUE(pixelIs(image, 25, 80, kBlue));
    EXPECT_TRUE(pixelIs(image, 75, 50, kWhite));
}

TEST(EmfRecords, FilledPathAndText)
{
    Emf e;
    e.nullPen().solidBrush(1, rgb(255, 0, 0)).select(1);
    e.rec(59, QByteArray()); // BeginPath
    e.rec(27, {20, 20});     // MoveTo
    e.rec(54, {180, 20});    // LineTo
    e.rec(54, {20, 180});
    e.rec(61, QByteArray()); // CloseFigure
    e.rec(60, QByteArray()); // EndPath
    e.rec(62, {0, 0, 0, 0}); // FillPath
    e.rec(82, fontRecord(2, -40)).select(2);
    e.rec(24, {qint32(rgb(0, 0, 0))}); // text colour
    e.rec(18, {1});                    // transparent background
    e.rec(84, textRecord(200, 250, QStringLiteral("HH")));
    const QImage image = render(e.bytes(QRect(0, 0, 10000, 10000)));
    EXPECT_TRUE(pixelIs(image, 50, 50, kRed));
    EXPECT_TRUE(pixelIs(image, 150, 150, kWhite)); // beyond the diagonal
    EXPECT_GT(darkPixels(image, QRect(200, 250, 100, 50)), 50);
    EXPECT_EQ(darkPixels(image, QRect(200, 150, 100, 50)), 0);
}

TEST(EmfRecords, YAxisUpwardsInHundredthsOfAMillimetre)
{
    // MM_HIMETRIC: y grows upwards; the window origin at the top left.
    Emf e;
    e.mapMode(3);
    e.rec(10, {0, 10000}); // window origin (0, 100 mm)
    e.nullPen().solidBrush(1, rgb(0, 0, 255)).select(1).rectangle(0, 10000, 5000, 7500);
    const QImage image = render(e.bytes(QRect(0, 0, 10000, 10000)));
    EXPECT_TRUE(pixelIs(image, 90, 40, kBlue)); // top left quarter band
    EXPECT_TRUE(pixelIs(image, 90, 300, kWhite));
}

TEST(EmfRecords, RoundedCornersRoundAsFarAsTheRectangleAllows)
{
    // Corners of any size, the most negative one too, at most make an ellipse.
    for (const qint32 corner : {400, -400, qint32(0x80000000), 0x7FFFFFFF}) {
        SCOPED_TRACE(corner);
        Emf e;
        e.nullPen().solidBrush(1, rgb(255, 0, 0)).select(1);
        e.rec(44, {20, 20, 200, 200, corner, corner}); // RoundRect
        const QImage image = render(e.bytes(QRect(0, 0, 10000, 10000)));
        EXPECT_TRUE(pixelIs(image, 110, 110, kRed));
        EXPECT_TRUE(pixelIs(image, 24, 24, kWhite)); // the corner cut away
        EXPECT_TRUE(pixelIs(image, 110, 24, kRed));
    }
}

TEST(EmfRecords, DamagedRecordsEndTheDrawingOrAreSkipped)
{
    const Emf good = sampleEmfRecords();
    const QByteArray full = good.bytes(QRect(0, 0, 10000, 10000));

    // Cut inside the polygon record: the square is drawn, the drawing ends.
    EmfDrawing emf;
    const QByteArray cut = full.left(full.size() - 40);
    ASSERT_TRUE(emf.Load(cut));
    QImage image(100, 100, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        EXPECT_FALSE(emf.Paint(painter, QRectF(0, 0, 100, 100)));
    }
    EXPECT_TRUE(pixelIs(image, 50, 50, kRed));

    // Records whose counts reach past their own end are skipped, the next
    // ones still drawn.
    QByteArray lying;
    for (int i = 0; i < 4; ++i)
        put32(lying, 0);
    put32(lying, 0x40000000); // four billion points in a few bytes
    put32(lying, 0);
    Emf e;
    e.nullPen().solidBrush(1, rgb(255, 0, 0)).select(1);
    e.rec(86, lying).rec(3, lying).rec(91, lying + lying).rec(7, lying + lying);
    e.rec(84, textRecord(0, 0, QStringLiteral("x")).left(40));
    e.rec(81, stretchDibits(0, 0, 10, 10).left(100));
    // A bitmap part far outside the bitmap, text two billion units high.
    QByteArray farOff = stretchDibits(0, 0, 10, 10);
    for (int at : {24, 28, 32, 36})
        qToLittleEndian<qint32>(0x7FFFFFF0, farOff.data() + at);
    e.rec(81, farOff);
    e.rec(82, fontRecord(3, -2000000000)).select(3).rec(84, textRecord(0, 0, QStringLiteral("HH")));
    e.rectangle(0, 0, 189, 189);
    const QImage drawn = render(e.bytes(QRect(0, 0, 10000, 10000)));
    EXPECT_TRUE(pixelIs(drawn, 90, 90, kRed));

    // A record of length zero cannot be stepped over: the drawing ends.
    QByteArray zero = full;
    qToLittleEndian<quint32>(0, zero.data() + 88 + 4);
    EmfDrawing stuck;
    ASSERT_TRUE(stuck.Load(zero));
    QImage blank(10, 10, QImage::Format_RGB32);
    QPainter painter(&blank);
    EXPECT_FALSE(stuck.Paint(painter, QRectF(0, 0, 10, 10)));

    // A damaged header is refused.
    QByteArray header = full;
    header[40] = 'X';
    EXPECT_FALSE(EmfDrawing().Load(header));
    EXPECT_FALSE(EmfDrawing().Load(full.left(60)));
}

TEST(EmfRecords, PackedBitmapOfAMetafile)
{
    const QImage image = PackedDibToImage(dib2x2());
    ASSERT_EQ(image.size(), QSize(2, 2));
    EXPECT_TRUE(pixelIs(image, 0, 0, kGreen));
    EXPECT_TRUE(pixelIs(image, 1, 1, kBlue));
    QByteArray huge = dib2x2();
    qToLittleEndian<qint32>(1 << 30, huge.data() + 4);
    EXPECT_TRUE(PackedDibToImage(huge).isNull());
    EXPECT_TRUE(PackedDibToImage(dib2x2().left(20)).isNull());
}
