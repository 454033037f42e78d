// The program's image sets: each picture drawn as its file says at both
// sizes, and drawn once in a run where two lists or two callers ask for it.
#include "welding/shell/m_qs_images.h"

#include "platform/vcl/ImgList.h"

#include <QFile>
#include <QIcon>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QSvgRenderer>
#include <gtest/gtest.h>

namespace {

QImage drawnStraight(const QString &file, int size)
{
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    QSvgRenderer(file).render(&painter);
    return image;
}

QImage pictureAt(const QIcon &icon, int size)
{
    return icon.pixmap(size, size).toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

TEST(ImageSets, TheSmallAndTheLargeListOfASetShowTheirFilesAtBothSizes)
{
    TImageList small, large;
    const int count = LoadImageSet(&small, QStringLiteral("master"), 16);
    ASSERT_GT(count, 0);
    ASSERT_EQ(LoadImageSet(&large, QStringLiteral("master"), 32), count);
    ASSERT_EQ(small.Count(), large.Count());
    EXPECT_EQ(small.Width, 16);
    EXPECT_EQ(large.Width, 32);
    int compared = 0;
    for (int i = 0; i < small.Count(); ++i) {
        const QString file = QStringLiteral(":/images/master/%1.svg").arg(i, 3, 10, QLatin1Char('0'));
        if (small.Icon(i).isNull()) {
            EXPECT_FALSE(QFile::exists(file)) << i;
            continue;
        }
        for (const int size : {16, 32}) {
            EXPECT_EQ(pictureAt(small.Icon(i), size), drawnStraight(file, size)) << i << " " << size;
            EXPECT_EQ(pictureAt(large.Icon(i), size), drawnStraight(file, size)) << i << " " << size;
        }
        // Both lists hold the one picture drawn at a size, not two copies.
        EXPECT_EQ(small.Icon(i).pixmap(32, 32).cacheKey(), large.Icon(i).pixmap(32, 32).cacheKey()) << i;
        ++compared;
    }
    EXPECT_EQ(compared, count);
}

TEST(ImageSets, TheProgramsIconIsDrawnOnceAtEverySize)
{
    const QIcon first = ApplicationIcon();
    const QIcon second = ApplicationIcon();
    ASSERT_FALSE(first.isNull());
    EXPECT_EQ(first.cacheKey(), second.cacheKey());
    for (const int size : {16, 22, 24, 32, 48, 64, 128, 256})
        EXPECT_EQ(pictureAt(first, size), drawnStraight(QStringLiteral(":/images/app/tessaro.svg"), size)) << size;
}

} // namespace
