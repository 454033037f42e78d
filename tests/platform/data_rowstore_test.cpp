// The typed column store behind the datasets: rows built in place at its
// end, a row left unfinished taken back, and stores that grow into the
// memory of stores closed before them.
#include "platform/data/RowStore.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <unistd.h>
#include <memory>

namespace {

const std::vector<TStoreKind> kKinds = {TStoreKind::Int, TStoreKind::Double, TStoreKind::Text, TStoreKind::Blob};

// Row i: every fourth cell of each column null, the others told apart by i.
void appendRow(TRowStore &s, int i, const char *tag)
{
    const QByteArray text = QByteArray(tag) + QByteArray::number(i);
    if (i % 4 == 0) {
        for (int c = 0; c < 4; ++c)
            s.appendNull(c);
    } else {
        s.appendInt(0, i);
        s.appendDouble(1, i * 0.5);
        s.appendBytes(2, text.constData(), int(text.size()));
        s.appendBytes(3, text.constData(), int(text.size()));
    }
    s.endRow();
}

void expectRow(const TRowStore &s, int i, const char *tag)
{
    SCOPED_TRACE(i);
    for (int c = 0; c < 4; ++c)
        EXPECT_EQ(s.isNull(c, i), i % 4 == 0);
    if (i % 4 == 0)
        return;
    EXPECT_EQ(s.intAt(0, i), i);
    EXPECT_EQ(s.doubleAt(1, i), i * 0.5);
    EXPECT_EQ(s.textAt(2, i), QString::fromLatin1(tag) + QString::number(i));
    EXPECT_EQ(s.bytesAt(3, i).toByteArray(), QByteArray(tag) + QByteArray::number(i));
}

TEST(RowStore, RowsBuiltInPlaceReadBackByTheirKinds)
{
    TRowStore s;
    s.setColumns(kKinds);
    s.reserve(10);
    for (int i = 0; i < 25; ++i) // past the room made: the store grows on
        appendRow(s, i, "Naht ");
    ASSERT_EQ(s.rowCount(), 25);
    for (int i = 0; i < 25; ++i)
        expectRow(s, i, "Naht ");
    EXPECT_EQ(s.variantAt(2, 4), QVariant());
    EXPECT_EQ(s.variantAt(0, 5), QVariant(qlonglong(5)));
}

TEST(RowStore, ARowLeftUnfinishedIsTakenBackAndTheRowsBeforeStay)
{
    TRowStore s;
    s.setColumns(kKinds);
    appendRow(s, 0, "a");
    appendRow(s, 1, "a");
    s.appendInt(0, 99);
    s.appendDouble(1, 9.9);
    s.appendBytes(2, "x", 1);
    s.dropUnfinishedRow();
    ASSERT_EQ(s.rowCount(), 2);
    // The next row goes where the unfinished one was begun.
    appendRow(s, 2, "a");
    ASSERT_EQ(s.rowCount(), 3);
    for (int i = 0; i < 3; ++i)
        expectRow(s, i, "a");
    // Nothing unfinished: nothing goes.
    s.dropUnfinishedRow();
    EXPECT_EQ(s.rowCount(), 3);
}

TEST(RowStore, AStoreGrowingIntoTheMemoryOfClosedOnesKeepsItsRowsAndShowsNoneOfTheirs)
{
    constexpr int kRows = 40000;
    // Stores closed before, by each way a store lets its rows go.
    {
        auto closed = std::make_unique<TRowStore>();
        closed->setColumns(kKinds);
        closed->reserve(kRows);
        for (int i = 1; i < kRows; i += 4) // no null rows: every cell holds a value
            appendRow(*closed, i, "old ");
        TRowStore cleared;
        cleared.setColumns(kKinds);
        cleared.reserve(kRows / 2);
        for (int i = 1; i < kRows / 2; i += 4)
            appendRow(cleared, i, "old ");
        cleared.clear();
        closed.reset();
    }
    TRowStore s;
    s.setColumns(kKinds);
    for (int i = 0; i < 100; ++i)
        appendRow(s, i, "new ");
    s.reserve(kRows);
    s.reserveBytes(kRows);
    for (int i = 100; i < kRows; ++i) {
        if (i == kRows / 2)
            s.reserve(2 * kRows);
        appendRow(s, i, "new ");
    }
    ASSERT_EQ(s.rowCount(), kRows);
    for (int i = 0; i < kRows; i += 7)
        expectRow(s, i, "new ");
    expectRow(s, kRows - 1, "new ");

    // A copy is a store of its own.
    TRowStore copy = s;
    s.setInt(0, 1, 1000);
    s.clear();
    EXPECT_EQ(copy.intAt(0, 1), 1);
    expectRow(copy, kRows - 1, "new ");
}

TEST(RowStore, CellsChangedBetweenRowsReadKeepTheirBytesAndTheRowsReadAfterThemTheirs)
{
    TRowStore s;
    s.setColumns(kKinds);
    for (int i = 1; i <= 3; ++i)
        appendRow(s, i, "a");
    // Changed while the rest is still to be read, then more rows read.
    s.setText(2, 1, QStringLiteral("geändert"));
    s.setBytes(3, 2, QByteArrayView("neu"));
    s.setNull(2, 2);
    appendRow(s, 5, "a");
    s.appendInt(0, 99);
    s.appendDouble(1, 9.9);
    s.appendBytes(2, "halb", 4);
    s.dropUnfinishedRow();
    appendRow(s, 6, "a");
    ASSERT_EQ(s.rowCount(), 5);
    EXPECT_EQ(s.textAt(2, 1), QStringLiteral("geändert"));
    EXPECT_EQ(s.bytesAt(3, 1).toByteArray(), "a2");
    EXPECT_EQ(s.bytesAt(3, 2).toByteArray(), "neu");
    EXPECT_TRUE(s.isNull(2, 2));
    s.setText(2, 2, QStringLiteral("wieder"));
    EXPECT_EQ(s.textAt(2, 2), QStringLiteral("wieder"));
    EXPECT_EQ(s.textAt(2, 0), QStringLiteral("a1"));
    for (int i = 3; i < 5; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(s.textAt(2, i), QStringLiteral("a%1").arg(i + 2));
        EXPECT_EQ(s.bytesAt(3, i).toByteArray(), "a" + QByteArray::number(i + 2));
    }
    // A copy, and the rows appended to another store, carry the changes.
    const TRowStore copy = s;
    TRowStore more;
    more.setColumns(kKinds);
    more.appendFrom(s);
    for (const TRowStore *t : std::initializer_list<const TRowStore *>{&copy, &more}) {
        ASSERT_EQ(t->rowCount(), 5);
        EXPECT_EQ(t->textAt(2, 1), QStringLiteral("geändert"));
        EXPECT_EQ(t->bytesAt(3, 2).toByteArray(), "neu");
        EXPECT_EQ(t->textAt(2, 2), QStringLiteral("wieder"));
        EXPECT_EQ(t->textAt(2, 4), QStringLiteral("a6"));
        EXPECT_EQ(t->intAt(0, 4), 6);
    }
    // Into columns of other kinds the values are converted.
    TRowStore texts;
    texts.setColumns({TStoreKind::Text, TStoreKind::Text, TStoreKind::Int});
    texts.appendFrom(s);
    ASSERT_EQ(texts.rowCount(), 5);
    EXPECT_EQ(texts.textAt(0, 4), QStringLiteral("6"));
    EXPECT_EQ(texts.textAt(1, 4), QStringLiteral("3"));
}

// The resident memory of the process, as the system counts it.
size_t residentBytes()
{
    long pages = 0, resident = 0;
    if (FILE *f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(f);
    }
    return size_t(resident) * size_t(sysconf(_SC_PAGESIZE));
}

TEST(RowStore, AStoreOfManyRowsGrownStepByStepKeepsEveryCellAndGivesItsMemoryBack)
{
    // Far larger than the buffers kept for the next store: the large buffers
    // grow by remapping their memory and go back to the system when closed.
    constexpr int kRows = 1500000;
    const size_t before = residentBytes();
    size_t largest = 0;
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        TRowStore s;
        s.setColumns(kKinds);
        for (int i = 0; i < kRows; ++i) {
            if (i % 1024 == 0) { // as a result is read: room made packet by packet
                s.reserve(i + 1024);
                s.reserveBytes(i + 1024);
            }
            appendRow(s, i, "Schweissnaht ");
        }
        ASSERT_EQ(s.rowCount(), kRows);
        for (int i = 0; i < kRows; i += 9973)
            expectRow(s, i, "Schweissnaht ");
        expectRow(s, kRows - 1, "Schweissnaht ");
        largest = std::max(largest, residentBytes() - std::min(before, residentBytes()));
    }
    EXPECT_GT(largest, size_t(64) << 20);
    // Nothing of the three stores stays but what is kept for the next one.
    EXPECT_LE(residentBytes(), before + (size_t(40) << 20));
}

TEST(RowStoreBuffer, AppendsItsOwnValuesWhileGrowingAndCopiesAreItsOwn)
{
    TStoreBuffer<char> b;
    b.append("Naht", 4);
    for (int i = 0; i < 20; ++i) // each time past its room: it moves while its own bytes are read
        b.append(b.data(), b.size());
    ASSERT_EQ(b.size(), size_t(4) << 20);
    EXPECT_EQ(QByteArray(b.data() + b.size() - 8, 8), "NahtNaht");
    TStoreBuffer<char> copy = b;
    b.resize(2);
    b.push_back('!');
    EXPECT_EQ(QByteArray(b.data(), int(b.size())), "Na!");
    EXPECT_EQ(copy.size(), size_t(4) << 20);
    EXPECT_EQ(QByteArray(copy.data(), 5), "NahtN");
    // Grown with zeros.
    b.resize(6);
    EXPECT_EQ(QByteArray(b.data(), int(b.size())), QByteArray("Na!\0\0\0", 6));
}

} // namespace
