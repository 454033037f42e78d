// DXF drawings read and painted: blocks placed by INSERT, ellipses, splines,
// bulges, multi-line texts and hatches become the shapes they draw.
#include "DxfSample.h"
#include "platform/image/DxfDrawing.h"
#include "support/TempFolder.h"

#include <QFile>
#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

namespace {
DxfDrawing load(const QByteArray &dxf)
{
    TempFolder dir;
    const QString file = dir.file("z.dxf");
    QFile f(file);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(dxf);
    f.close();
    DxfDrawing d;
    EXPECT_TRUE(d.Load(file));
    return d;
}

bool near(QPointF a, QPointF b)
{
    return std::abs(a.x() - b.x()) < 1e-6 && std::abs(a.y() - b.y()) < 1e-6;
}

QRectF bounds(const QPolygonF &p)
{
    return p.boundingRect();
}
}

TEST(DxfDrawing, EveryKindOfEntityBecomesItsShapes)
{
    const DxfDrawing d = load(kDxf);
    // The block's line in each of the 2 by 2 cells, scaled 2 and turned a
    // quarter: from (20 - 6r, 20 + 6c) ten units left and up; and the line of its own.
    ASSERT_EQ(d.m_lines.size(), 5);
    for (const QPointF start : {QPointF(20, 20), QPointF(20, 26), QPointF(14, 20), QPointF(14, 26)}) {
        const bool found = std::any_of(d.m_lines.begin(), d.m_lines.end(), [&](const QLineF &l) {
            return near(l.p1(), start) && near(l.p2(), start + QPointF(-10, 10));
        });
        EXPECT_TRUE(found) << start.x() << "," << start.y();
    }
    // The circle and the arc stay arcs.
    EXPECT_EQ(d.m_arcs.size(), 2);

    // Polylines: the light polyline with its half circle, the polyline, the
    // ellipse and the spline.
    ASSERT_EQ(d.m_polylines.size(), 4);
    const QPolygonF &bulged = d.m_polylines.at(0);
    EXPECT_NEAR(bounds(bulged).top(), -2, 0.01);      // the half circle below (0,0)-(4,0)
    EXPECT_TRUE(near(bulged.first(), bulged.last())); // closed
    const QRectF ellipse = bounds(d.m_polylines.at(2));
    EXPECT_NEAR(ellipse.left(), 1, 0.01);
    EXPECT_NEAR(ellipse.right(), 9, 0.01);
    EXPECT_NEAR(ellipse.top(), 3, 0.01);
    EXPECT_NEAR(ellipse.bottom(), 7, 0.01);
    const QPolygonF &spline = d.m_polylines.at(3);
    EXPECT_TRUE(near(spline.first(), QPointF(0, 0))); // a clamped spline ends at its end points
    EXPECT_TRUE(near(spline.last(), QPointF(4, 0)));
    EXPECT_GT(bounds(spline).bottom(), 2);

    // The text and both lines of the MTEXT, one line below the other.
    ASSERT_EQ(d.m_texts.size(), 3);
    EXPECT_EQ(d.m_texts.at(0).text, QStringLiteral("Hallo"));
    EXPECT_EQ(d.m_texts.at(1).text, QStringLiteral("Zwei"));
    EXPECT_EQ(d.m_texts.at(2).text, QStringLiteral("Zeilen"));
    EXPECT_LT(d.m_texts.at(2).position.y(), d.m_texts.at(1).position.y());

    ASSERT_EQ(d.m_fills.size(), 1);
    EXPECT_TRUE(d.m_fills.at(0).solid);
    EXPECT_EQ(d.m_fills.at(0).path.boundingRect(), QRectF(30, 0, 2, 2));

    QImage image(200, 200, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    d.Paint(p, QRectF(0, 0, 200, 200));
    p.end();
    int dark = 0;
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 200; ++x)
            dark += qGray(image.pixel(x, y)) < 128;
    EXPECT_GT(dark, 200);
}

TEST(DxfDrawing, BlocksThatPlaceThemselvesEndAndHugeArraysAreLeftOut)
{
    // A block placing itself, and one placed in a million cells.
    const QByteArray dxf = "0\nSECTION\n2\nBLOCKS\n"
                           "0\nBLOCK\n8\n0\n2\nA\n70\n0\n10\n0\n20\n0\n30\n0\n"
                           "0\nLINE\n8\n0\n10\n0\n20\n0\n30\n0\n11\n1\n21\n0\n31\n0\n"
                           "0\nINSERT\n8\n0\n2\nA\n10\n1\n20\n0\n30\n0\n"
                           "0\nINSERT\n8\n0\n2\nA\n10\n0\n20\n1\n30\n0\n"
                           "0\nENDBLK\n0\nENDSEC\n"
                           "0\nSECTION\n2\nENTITIES\n"
                           "0\nINSERT\n8\n0\n2\nA\n10\n0\n20\n0\n30\n0\n"
                           "0\nINSERT\n8\n0\n2\nA\n10\n0\n20\n0\n30\n0\n70\n1000\n71\n1000\n44\n1\n45\n1\n"
                           "0\nENDSEC\n0\nEOF\n";
    const DxfDrawing d = load(dxf);
    // Placed once, then twice on every level down to the eighth: 2^8 - 1 lines.
    EXPECT_EQ(d.m_lines.size(), 255);
}

// What the checks in front of the DXF library see is what it reads: a type
// cut at a NUL byte, line ends it strips, and lines too long for its buffer.
TEST(DxfDrawing, GroupsAreCheckedAsTheLibraryReadsThem)
{
    struct Case
    {
        const char *name;
        QByteArray entity;
        int polylines;
    };
    const Case cases[] = {
        {"type cut at a NUL", QByteArray("LWPOLYLINE\0junk", 15), 1},
        {"type followed by NULs", QByteArray("LWPOLYLINE") + QByteArray(65, '\0'), 1},
        {"carriage returns", "LWPOLYLINE\r\r", 1},
        {"spaces are kept, as the library keeps them", " LWPOLYLINE ", 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Counts far beyond the vertices the entity holds.
        const DxfDrawing d = load("0\nSECTION\n2\nENTITIES\n0\n" + c.entity
                                  + "\n90\n1111111113\n70\n0\n10\n0\n20\n0\n10\n5\n20\n5\n0\nENDSEC\n0\nEOF\n");
        ASSERT_EQ(d.m_polylines.size(), c.polylines);
        if (c.polylines) {
            EXPECT_EQ(d.m_polylines[0].size(), 2);
        }
    }
}

TEST(DxfDrawing, ALineTooLongForTheLibraryIsCutAndTheRestIsRead)
{
    const DxfDrawing d = load("0\nSECTION\n2\nENTITIES\n0\nTEXT\n8\n0\n10\n0\n20\n0\n40\n1\n1\n" + QByteArray(5000, 'x')
                              + "\n0\nLINE\n8\n0\n10\n0\n20\n0\n11\n1\n21\n1\n0\nENDSEC\n0\nEOF\n");
    ASSERT_EQ(d.m_texts.size(), 1);
    EXPECT_LT(d.m_texts[0].text.size(), 1024);
    EXPECT_EQ(d.m_lines.size(), 1);
}

// A block of texts placed a million times: counted before it is placed, it
// holds only what can be painted in time, and says that it is partial.
TEST(DxfDrawing, ADrawingThatExpandsBeyondWhatCanBePaintedShowsAPart)
{
    QFile file(QStringLiteral(TESSARO_TESTS_DIR "/platform/fuzz/dxf/block-of-texts-placed-many-times.dxf"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const DxfDrawing d = load(file.readAll());
    EXPECT_TRUE(d.IsPartial());
    EXPECT_GT(d.m_texts.size(), 1000);
    EXPECT_LT(d.m_texts.size(), 20000);
    EXPECT_FALSE(load(kDxf).IsPartial());
}
