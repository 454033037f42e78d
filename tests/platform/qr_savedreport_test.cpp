// Saved reports read back, and damaged ones refused: truncated files, bytes
// changed at random and stored counts far beyond the file end are turned
// away with an error, quickly and without a blow-up of memory.
#include "platform/qr/QRPages.h"
#include "platform/vcl/SysUtils.h"

#include "support/TempFolder.h"

#include <QDataStream>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>

#include <sys/resource.h>

#include <gtest/gtest.h>

namespace {

// Builds three pages that differ on purpose: the middle one is landscape, the last has bold type,
// and the first carries a red picture where the others carry blue ones, so swapped or repeated
// pages show up in a comparison. Umlauts, typographic quotes and the euro sign put non-ASCII text
// through storage.
TQRPageList samplePages()
{
    TQRPageList pages;
    for (int p = 0; p < 3; ++p) {
        auto page = std::make_shared<TQRPage>(p == 1 ? QSizeF(297, 210) : QSizeF(210, 297));
        TQRCanvas canvas(page.get());
        canvas.Font.setBold(p == 2);
        canvas.TextOut(100, 100 + p, QStringLiteral("Schweißanweisung %1 – „Prüfung“ €").arg(p + 1));
        canvas.Pen.Width = 3;
        canvas.Line(10, 10, 500, 10);
        canvas.Brush.Color = clYellow;
        canvas.Rectangle(QRectF(20, 20, 300, 200));
        canvas.Polygon(QPolygonF({QPointF(1, 1), QPointF(50, 80), QPointF(90, 10)}));
        canvas.DrawRichText(QRectF(100, 400, 800, 200), QStringLiteral("<b>fett</b> und <i>kursiv</i>"));
        QImage picture(12, 8, QImage::Format_RGB32);
        picture.fill(p == 0 ? Qt::red : Qt::blue);
        canvas.StretchDraw(QRectF(600, 600, 120, 80), picture);
        pages << page;
    }
    return pages;
}

QByteArray readFile(const QString &name)
{
    QFile f(name);
    // A file that cannot be opened gives an empty array, just as an empty file does, so a caller
    // that indexes into the result has to check its length first.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeFile(const QString &name, const QByteArray &data)
{
    // Opening for writing alone cuts the file to nothing first, so a short case keeps no tail of a
    // longer one before it. A failed ASSERT leaves only this helper, not the calling test.
    QFile f(name);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(data);
}

// Loads a file that may be damaged: pages or an EInOutError, nothing else.
enum class Outcome { Loaded, Refused, OtherError };
Outcome tryLoad(const QString &name)
{
    try {
        const TQRPageList pages = QRLoadPages(name);
        // The items are visited inside the try block, so an exception thrown while walking them
        // counts too.
        for (const auto &p : pages)
            for (const TQRPageItem &item : p->Items())
                (void)item;
        return Outcome::Loaded;
    } catch (const EInOutError &) {
        return Outcome::Refused;
    } catch (...) {
        // Anything else, such as std::bad_alloc from an oversized allocation, becomes a value the
        // tests can count instead of ending the run.
        return Outcome::OtherError;
    }
}

long maxResidentMB()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    // Linux reports ru_maxrss in kilobytes. It is the peak over the life of the process, so it
    // never falls and includes what earlier tests in the same program used.
    return usage.ru_maxrss / 1024;
}

} // namespace

TEST(SavedReport, LoadsBackEveryKindOfItem)
{
    TempFolder tmp;
    const TQRPageList pages = samplePages();
    QRSavePages(pages, tmp.file("r.qrp"));
    const TQRPageList loaded = QRLoadPages(tmp.file("r.qrp"));
    // Both size checks are ASSERTs because the loops index the two lists in step.
    ASSERT_EQ(loaded.size(), pages.size());
    for (qsizetype p = 0; p < pages.size(); ++p) {
        EXPECT_EQ(loaded[p]->SizeMM(), pages[p]->SizeMM());
        const auto &a = pages[p]->Items();
        const auto &b = loaded[p]->Items();
        ASSERT_EQ(a.size(), b.size());
        for (size_t i = 0; i < a.size(); ++i) {
            EXPECT_EQ(a[i].kind, b[i].kind);
            EXPECT_EQ(a[i].text, b[i].text);
            EXPECT_EQ(a[i].rect, b[i].rect);
            EXPECT_EQ(a[i].points, b[i].points);
            EXPECT_EQ(a[i].font.family(), b[i].font.family());
            EXPECT_EQ(a[i].font.bold(), b[i].font.bold());
            EXPECT_EQ(a[i].font.pointSizeF(), b[i].font.pointSizeF());
            EXPECT_EQ(a[i].brushColor, b[i].brushColor);
            EXPECT_EQ(a[i].penWidth, b[i].penWidth);
            // Only the presence of a picture is compared here; the rendered pages below are
            // compared pixel by pixel.
            EXPECT_EQ(bool(a[i].image), bool(b[i].image));
        }
        EXPECT_EQ(QRPageToImage(*loaded[p], 40), QRPageToImage(*pages[p], 40));
    }
}

TEST(SavedReport, AHugeStoredCountIsRefusedAtOnce)
{
    TempFolder tmp;
    QRSavePages(samplePages(), tmp.file("r.qrp"));
    const QByteArray good = readFile(tmp.file("r.qrp"));
    // Each 32-bit word of the first page's first items set to about two billion in turn.
    QElapsedTimer timer;
    timer.start();
    for (int offset = 8; offset + 4 <= 400 && offset + 4 <= good.size(); offset += 4) {
        QByteArray bad = good;
        // The most significant byte goes first, as QDataStream stores integers by default: 7F FF
        // FF F0 is 2147483632, still positive as a signed 32-bit number.
        bad[offset] = char(0x7F);
        bad[offset + 1] = char(0xFF);
        bad[offset + 2] = char(0xFF);
        bad[offset + 3] = char(0xF0);
        writeFile(tmp.file("bad.qrp"), bad);
        // Loading is accepted as well as refusal, because a word that is no count, a coordinate
        // for example, may hold this value without breaking the file's structure.
        EXPECT_NE(tryLoad(tmp.file("bad.qrp")), Outcome::OtherError) << "offset " << offset;
    }
    // The first item's point count: after the header (12 bytes), the page's
    // size and item count (20) and the item's kind, box and line (68).
    for (const QByteArray &count : {QByteArray("\x7F\xFF\xFF\xF0", 4), QByteArray("\x00\x10\x00\x00", 4)}) {
        // 12 + 20 + 68 = 100 is the offset replaced here. The second count, 0x00100000, is
        // 1048576: small enough to pass a plain overflow check, yet it must be refused too.
        QByteArray bad = good;
        bad.replace(100, 4, count);
        writeFile(tmp.file("bad.qrp"), bad);
        EXPECT_EQ(tryLoad(tmp.file("bad.qrp")), Outcome::Refused);
    }
    EXPECT_LT(timer.elapsed(), 10000);
    EXPECT_LT(maxResidentMB(), 1024);
}

TEST(SavedReport, AnotherFormatOrAnEmptyFileIsRefused)
{
    TempFolder tmp;
    writeFile(tmp.file("empty.qrp"), QByteArray());
    EXPECT_EQ(tryLoad(tmp.file("empty.qrp")), Outcome::Refused);
    writeFile(tmp.file("text.qrp"), "not a report at all");
    EXPECT_EQ(tryLoad(tmp.file("text.qrp")), Outcome::Refused);
    QRSavePages(samplePages(), tmp.file("r.qrp"));
    QByteArray other = readFile(tmp.file("r.qrp"));
    // One changed byte in an otherwise good file, so nothing but the version can cause the
    // refusal.
    other[7] = char(9); // another version
    writeFile(tmp.file("other.qrp"), other);
    EXPECT_EQ(tryLoad(tmp.file("other.qrp")), Outcome::Refused);
    // The pages in front are complete; the loader has to notice the four bytes left over after
    // them.
    QByteArray longer = readFile(tmp.file("r.qrp")) + QByteArray("tail");
    writeFile(tmp.file("longer.qrp"), longer);
    EXPECT_EQ(tryLoad(tmp.file("longer.qrp")), Outcome::Refused);
}

// Truncations and random byte changes, bounded in time: every load ends with
// pages or a refusal, none with another error, and memory stays small.
TEST(SavedReport, FuzzedFilesNeverCrashOrBlowUp)
{
    TempFolder tmp;
    QRSavePages(samplePages(), tmp.file("r.qrp"));
    const QByteArray good = readFile(tmp.file("r.qrp"));
    ASSERT_GT(good.size(), 100);
    const QString name = tmp.file("fuzz.qrp");
    QElapsedTimer timer;
    timer.start();
    constexpr qint64 Budget = 20000; // ms
    int cases = 0, other = 0, loadedTruncated = 0;

    // Every truncation in the first kilobyte, then evenly spread ones.
    QList<int> cuts;
    // The cuts stop one byte short of the full size, so no case is the whole file and a single
    // successful load is a failure.
    for (int n = 0; n < std::min<int>(1024, int(good.size())); ++n)
        cuts << n;
    // The step grows with the file, which keeps this to about 400 further cuts: 40000 bytes give a
    // step of 100 and 390 cuts.
    for (int n = 1024; n < good.size(); n += std::max<int>(1, int(good.size()) / 400))
        cuts << n;
    for (int n : cuts) {
        // Truncations may use half the time at most, so that a slow machine still gets to the
        // random changes.
        if (timer.elapsed() > Budget / 2)
            break;
        writeFile(name, good.left(n));
        const Outcome o = tryLoad(name);
        other += o == Outcome::OtherError;
        loadedTruncated += o == Outcome::Loaded;
        ++cases;
    }
    EXPECT_EQ(loadedTruncated, 0) << "a truncated file must not load";

    // The fixed seed repeats the same sequence of changes in each run; only the number of cases
    // reached depends on the speed of the machine.
    QRandomGenerator random(20261219);
    while (timer.elapsed() < Budget && cases < 6000) {
        QByteArray bad = good;
        // One to four bytes are changed. A byte may get its old value back or be hit in a harmless
        // place, so loading is no failure here.
        const int changes = 1 + int(random.bounded(4));
        for (int c = 0; c < changes; ++c)
            bad[int(random.bounded(bad.size()))] = char(random.bounded(256));
        writeFile(name, bad);
        other += tryLoad(name) == Outcome::OtherError;
        ++cases;
    }
    EXPECT_EQ(other, 0);
    // Guards against a run that passes only because it was too slow to try much.
    EXPECT_GT(cases, 500);
    // The clock is read between cases, so the last one may overrun the budget; five seconds are
    // allowed for that.
    EXPECT_LT(timer.elapsed(), Budget + 5000);
    EXPECT_LT(maxResidentMB(), 1024);
}
