#include "platform/data/RowStore.h"

#include <algorithm>
#include <cstdlib>
#include <new>
#include <sys/mman.h>
#include <unistd.h>

namespace {

// Column buffers of stores that were closed, kept for the next store that
// grows: a window that reads a result again, or opens the next one, fills
// memory it already has instead of fresh pages the system must first map and
// clear (which cost about as much as reading the rows). Only larger buffers
// are kept, and only up to a bound: small ones the allocator reuses itself,
// and a result larger than the bound goes back to the system when closed.
// Each thread keeps its own.
constexpr size_t kSpareMinBytes = size_t(64) << 10;
constexpr size_t kSpareMaxBytes = size_t(32) << 20;

struct SparePool
{
    size_t bytes = 0;
    std::vector<TStoreBuffer<qint64>> ints;
    std::vector<TStoreBuffer<double>> doubles;
    std::vector<TStoreBuffer<quint32>> bounds;
    std::vector<TStoreBuffer<char>> chars;
    std::vector<TStoreBuffer<std::uint8_t>> flags;
    std::vector<TStoreBuffer<qint64>> &of(qint64 *) { return ints; }
    std::vector<TStoreBuffer<double>> &of(double *) { return doubles; }
    std::vector<TStoreBuffer<quint32>> &of(quint32 *) { return bounds; }
    std::vector<TStoreBuffer<char>> &of(char *) { return chars; }
    std::vector<TStoreBuffer<std::uint8_t>> &of(std::uint8_t *) { return flags; }
};

// Never destroyed: stores that outlive the thread's other objects (statics
// at exit) still give their buffers back to it.
SparePool &pool()
{
    thread_local SparePool *p = new SparePool;
    return *p;
}

size_t &spareBytes()
{
    return pool().bytes;
}

template <typename T>
std::vector<TStoreBuffer<T>> &spares()
{
    return pool().of(static_cast<T *>(nullptr));
}

// Keeps the buffer of `v` (emptied) when it is worth keeping and fits.
template <typename T>
void giveBack(TStoreBuffer<T> &v)
{
    const size_t bytes = v.capacity() * sizeof(T);
    if (bytes < kSpareMinBytes || spareBytes() + bytes > kSpareMaxBytes)
        return;
    v.clear();
    spares<T>().push_back(std::move(v));
    spareBytes() += bytes;
}

// Makes room for `n` elements in `v`: in the smallest kept buffer that holds
// them when there is one (the buffer given up is kept in its turn), else by
// growing its own.
template <typename T>
void grow(TStoreBuffer<T> &v, size_t n)
{
    if (v.capacity() >= n)
        return;
    std::vector<TStoreBuffer<T>> &list = spares<T>();
    auto best = list.end();
    for (auto it = list.begin(); it != list.end(); ++it)
        if (it->capacity() >= n && (best == list.end() || it->capacity() < best->capacity()))
            best = it;
    if (best == list.end()) {
        v.reserve(n);
        return;
    }
    TStoreBuffer<T> room = std::move(*best);
    spareBytes() -= room.capacity() * sizeof(T);
    *best = std::move(list.back());
    list.pop_back();
    room.append(v.data(), v.size());
    v.swap(room);
    giveBack(room);
}

void giveBackColumns(std::vector<TRowStore::Column> &columns)
{
    for (TRowStore::Column &c : columns) {
        giveBack(c.ints);
        giveBack(c.doubles);
        giveBack(c.bounds);
        giveBack(c.arena);
        giveBack(c.nulls);
    }
}

} // namespace

namespace {

// From this size on a buffer is a mapping of its own. The C allocator maps
// large blocks too, but after such a block is freed it serves blocks up to
// 32 MB from its heap, where growing one copies it into fresh memory.
constexpr size_t kMappedBytes = size_t(1) << 20;

size_t wholePages(size_t bytes)
{
    static const size_t page = size_t(sysconf(_SC_PAGESIZE));
    return (bytes + page - 1) / page * page;
}

void *mapped(size_t bytes)
{
    void *p = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED)
        throw std::bad_alloc();
    return p;
}

} // namespace

void *StoreBufferAllocate(size_t &bytes)
{
    if (bytes >= kMappedBytes) {
        bytes = wholePages(bytes);
        return mapped(bytes);
    }
    void *p = std::malloc(std::max<size_t>(bytes, 1));
    if (!p)
        throw std::bad_alloc();
    return p;
}

void *StoreBufferReallocate(void *p, size_t oldBytes, size_t used, size_t &bytes)
{
    if (bytes < kMappedBytes) {
        // Still small (a buffer never shrinks, so it was small before).
        void *q = std::realloc(p, std::max<size_t>(bytes, 1));
        if (!q)
            throw std::bad_alloc();
        return q;
    }
    bytes = wholePages(bytes);
    if (oldBytes >= kMappedBytes) {
        // The system moves the pages to a larger place when they cannot grow where they are.
        void *q = mremap(p, oldBytes, bytes, MREMAP_MAYMOVE);
        if (q == MAP_FAILED)
            throw std::bad_alloc();
        return q;
    }
    void *q = mapped(bytes);
    std::memcpy(q, p, used);
    std::free(p);
    return q;
}

void StoreBufferFree(void *p, size_t bytes) noexcept
{
    if (!p)
        return;
    if (bytes >= kMappedBytes)
        munmap(p, bytes);
    else
        std::free(p);
}

TRowStore::~TRowStore()
{
    giveBackColumns(m_columns);
}

void TRowStore::clear()
{
    giveBackColumns(m_columns);
    m_columns.clear();
    m_rows = 0;
}

void TRowStore::setColumns(const std::vector<TStoreKind> &kinds)
{
    giveBackColumns(m_columns);
    m_columns.clear();
    m_columns.resize(kinds.size());
    for (size_t i = 0; i < kinds.size(); ++i) {
        m_columns[i].kind = kinds[i];
        if (kinds[i] == TStoreKind::Text || kinds[i] == TStoreKind::Blob)
            m_columns[i].bounds.push_back(0);
    }
    m_rows = 0;
}

void TRowStore::reserve(int rows)
{
    const size_t n = size_t(std::max(rows, 0));
    for (Column &c : m_columns) {
        grow(c.nulls, n);
        switch (c.kind) {
        case TStoreKind::Int: grow(c.ints, n); break;
        case TStoreKind::Double: grow(c.doubles, n); break;
        default:
            grow(c.bounds, n + 1);
            break;
        }
    }
}

void TRowStore::reserveBytes(int rows)
{
    for (Column &c : m_columns) {
        if (c.kind != TStoreKind::Text && c.kind != TStoreKind::Blob)
            continue;
        // Estimated from the rows so far; without any, nothing is reserved.
        if (m_rows > 0 && rows > m_rows)
            grow(c.arena, size_t(double(c.arena.size()) / m_rows * rows * 1.1));
    }
}

void TRowStore::dropUnfinishedRow()
{
    const size_t n = size_t(m_rows);
    for (Column &c : m_columns) {
        if (c.nulls.size() <= n)
            continue;
        c.nulls.resize(n);
        switch (c.kind) {
        case TStoreKind::Int: c.ints.resize(n); break;
        case TStoreKind::Double: c.doubles.resize(n); break;
        default:
            // The bytes of the cells dropped are at the arena's end.
            c.bounds.resize(n + 1);
            c.arena.resize(c.bounds[n]);
            break;
        }
    }
}

int TRowStore::appendRow()
{
    for (int col = 0; col < columnCount(); ++col)
        appendNull(col);
    return m_rows++;
}

qint64 TRowStore::intSlow(int col, int row) const
{
    const Column &c = m_columns[size_t(col)];
    if (c.kind == TStoreKind::Double)
        return qint64(c.doubles[size_t(row)]);
    return textAt(col, row).toLongLong();
}

double TRowStore::doubleSlow(int col, int row) const
{
    const Column &c = m_columns[size_t(col)];
    if (c.kind == TStoreKind::Int)
        return double(c.ints[size_t(row)]);
    return textAt(col, row).toDouble();
}

QString TRowStore::textAt(int col, int row) const
{
    const Column &c = m_columns[size_t(col)];
    switch (c.kind) {
    case TStoreKind::Int: return QString::number(c.ints[size_t(row)]);
    case TStoreKind::Double: return QString::number(c.doubles[size_t(row)], 'g', 15);
    default: {
        const QByteArrayView b = bytesAt(col, row);
        return QString::fromUtf8(b.data(), b.size());
    }
    }
}

QVariant TRowStore::variantAt(int col, int row) const
{
    if (isNull(col, row))
        return QVariant();
    const Column &c = m_columns[size_t(col)];
    switch (c.kind) {
    case TStoreKind::Int: return QVariant(qlonglong(c.ints[size_t(row)]));
    case TStoreKind::Double: return QVariant(c.doubles[size_t(row)]);
    case TStoreKind::Text: return QVariant(textAt(col, row));
    case TStoreKind::Blob: return QVariant(bytesAt(col, row).toByteArray());
    }
    return QVariant();
}

void TRowStore::setNull(int col, int row)
{
    Column &c = m_columns[size_t(col)];
    c.nulls[size_t(row)] = 1;
    if (!c.changed.empty())
        c.changed.erase(row);
}

void TRowStore::setInt(int col, int row, qint64 v)
{
    Column &c = m_columns[size_t(col)];
    switch (c.kind) {
    case TStoreKind::Int: c.ints[size_t(row)] = v; break;
    case TStoreKind::Double: c.doubles[size_t(row)] = double(v); break;
    default: setText(col, row, QString::number(v)); return;
    }
    c.nulls[size_t(row)] = 0;
}

void TRowStore::setDouble(int col, int row, double v)
{
    Column &c = m_columns[size_t(col)];
    switch (c.kind) {
    case TStoreKind::Int: c.ints[size_t(row)] = qint64(v); break;
    case TStoreKind::Double: c.doubles[size_t(row)] = v; break;
    default: setText(col, row, QString::number(v, 'g', 15)); return;
    }
    c.nulls[size_t(row)] = 0;
}

void TRowStore::setBytes(int col, int row, QByteArrayView bytes)
{
    Column &c = m_columns[size_t(col)];
    if (c.kind == TStoreKind::Int || c.kind == TStoreKind::Double) {
        setVariant(col, row, QVariant(QString::fromUtf8(bytes.data(), bytes.size())));
        return;
    }
    // The bytes read stay in the arena, unused, until the store is cleared.
    c.changed[row] = bytes.toByteArray();
    c.nulls[size_t(row)] = 0;
}

void TRowStore::setText(int col, int row, const QString &text)
{
    setBytes(col, row, text.toUtf8());
}

void TRowStore::setVariant(int col, int row, const QVariant &v)
{
    if (!v.isValid() || v.isNull()) {
        setNull(col, row);
        return;
    }
    const Column &c = m_columns[size_t(col)];
    switch (c.kind) {
    case TStoreKind::Int:
        if (v.typeId() == QMetaType::Bool)
            setInt(col, row, v.toBool() ? 1 : 0);
        else if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float)
            setInt(col, row, qint64(v.toDouble()));
        else
            setInt(col, row, v.toLongLong());
        break;
    case TStoreKind::Double: setDouble(col, row, v.toDouble()); break;
    case TStoreKind::Text: setText(col, row, v.toString()); break;
    case TStoreKind::Blob:
        if (v.typeId() == QMetaType::QByteArray)
            setBytes(col, row, v.toByteArray());
        else
            setBytes(col, row, v.toString().toUtf8());
        break;
    }
}

std::vector<QVariant> TRowStore::rowValues(int row) const
{
    std::vector<QVariant> out;
    out.reserve(m_columns.size());
    for (int col = 0; col < columnCount(); ++col)
        out.push_back(variantAt(col, row));
    return out;
}

void TRowStore::setRowValues(int row, const std::vector<QVariant> &values)
{
    for (int col = 0; col < columnCount() && size_t(col) < values.size(); ++col)
        setVariant(col, row, values[size_t(col)]);
}

void TRowStore::appendFrom(const TRowStore &other)
{
    for (int r = 0; r < other.rowCount(); ++r)
        appendRowFrom(other, r);
}

void TRowStore::appendRowFrom(const TRowStore &other, int r)
{
    // Built in place, each cell of a column of the same kind as it is; a
    // column of another kind takes the value converted, and one the other
    // store lacks stays null.
    const int row = m_rows;
    std::vector<int> converted;
    for (int col = 0; col < columnCount(); ++col) {
        if (col >= other.columnCount() || other.isNull(col, r)) {
            appendNull(col);
            continue;
        }
        if (other.kind(col) != kind(col)) {
            appendNull(col);
            converted.push_back(col);
            continue;
        }
        switch (kind(col)) {
        case TStoreKind::Int: appendInt(col, other.intAt(col, r)); break;
        case TStoreKind::Double: appendDouble(col, other.doubleAt(col, r)); break;
        default: {
            const QByteArrayView b = other.bytesAt(col, r);
            appendBytes(col, b.data(), int(b.size()));
            break;
        }
        }
    }
    endRow();
    for (int col : converted)
        switch (other.kind(col)) {
        case TStoreKind::Int: setInt(col, row, other.intAt(col, r)); break;
        case TStoreKind::Double: setDouble(col, row, other.doubleAt(col, r)); break;
        default: setBytes(col, row, other.bytesAt(col, r)); break;
        }
}
