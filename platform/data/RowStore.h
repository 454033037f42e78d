#pragma once
// Compact typed column store behind every dataset: one vector per column of
// the column's natural kind (64-bit integers, doubles, UTF-8 text or bytes in
// one arena per column) and a null flag per cell. Rows are addressed by a
// stable row id that never changes while the store lives, so bookmarks and
// change logs can refer to rows while others are inserted or removed.
#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QVariant>

#include <algorithm>

#include <cstdint>
#include <cstring>
#include <functional>
#include <type_traits>
#include <unordered_map>
#include <vector>

enum class TStoreKind : std::uint8_t { Int, Double, Text, Blob };

// The memory of a column buffer. A large one is a mapping of its own, which
// the system grows by moving its pages (no copy, and no fresh pages for what
// it holds): a result of a million rows otherwise copied its cells into fresh
// memory at each doubling, which cost about as much again as the memory it
// ends in. A small one is the C allocator's. `bytes` is what the buffer asks
// for; the answer is what it got (a mapping's bytes are whole pages), which it
// gives back when it grows or goes. Throws std::bad_alloc without memory.
void *StoreBufferAllocate(size_t &bytes);
// `used`: the bytes of `p` that hold values (only those are kept).
void *StoreBufferReallocate(void *p, size_t oldBytes, size_t used, size_t &bytes);
void StoreBufferFree(void *p, size_t bytes) noexcept;

// A growable array of plain values (the cells of a column), grown by
// reallocation instead of copying into a new buffer.
template <typename T>
class TStoreBuffer
{
    static_assert(std::is_trivially_copyable_v<T>);

public:
    TStoreBuffer() = default;
    TStoreBuffer(const TStoreBuffer &other) { append(other.data(), other.size()); }
    TStoreBuffer(TStoreBuffer &&other) noexcept { swap(other); }
    TStoreBuffer &operator=(const TStoreBuffer &other)
    {
        if (this != &other) {
            clear();
            append(other.data(), other.size());
        }
        return *this;
    }
    TStoreBuffer &operator=(TStoreBuffer &&other) noexcept
    {
        TStoreBuffer gone(std::move(other));
        swap(gone);
        return *this;
    }
    ~TStoreBuffer() { StoreBufferFree(m_data, m_capacity * sizeof(T)); }

    size_t size() const { return m_size; }
    size_t capacity() const { return m_capacity; }
    bool empty() const { return m_size == 0; }
    T *data() { return m_data; }
    const T *data() const { return m_data; }
    T *begin() { return m_data; }
    T *end() { return m_data + m_size; }
    const T *begin() const { return m_data; }
    const T *end() const { return m_data + m_size; }
    T &operator[](size_t i) { return m_data[i]; }
    const T &operator[](size_t i) const { return m_data[i]; }

    void clear() { m_size = 0; }
    void reserve(size_t n)
    {
        if (n > m_capacity)
            reallocate(n);
    }
    // Shrinks, or grows with zero values.
    void resize(size_t n)
    {
        if (n > m_size) {
            reserve(n);
            std::memset(static_cast<void *>(m_data + m_size), 0, (n - m_size) * sizeof(T));
        }
        m_size = n;
    }
    Q_ALWAYS_INLINE void push_back(const T &v)
    {
        if (m_size == m_capacity)
            growFor(m_size + 1);
        m_data[m_size++] = v;
    }
    Q_ALWAYS_INLINE void append(const T *values, size_t n)
    {
        if (m_capacity - m_size < n) {
            // Values of the buffer itself are found again where it moved to.
            const bool own = n && std::less_equal<const T *>()(m_data, values)
                             && std::less<const T *>()(values, m_data + m_size);
            const size_t at = own ? size_t(values - m_data) : 0;
            growFor(m_size + n);
            if (own)
                values = m_data + at;
        }
        if (n)
            std::memcpy(static_cast<void *>(m_data + m_size), values, n * sizeof(T));
        m_size += n;
    }
    void swap(TStoreBuffer &other) noexcept
    {
        std::swap(m_data, other.m_data);
        std::swap(m_size, other.m_size);
        std::swap(m_capacity, other.m_capacity);
    }

private:
    void growFor(size_t n) { reallocate(std::max(n, m_capacity < 8 ? size_t(8) : 2 * m_capacity)); }
    void reallocate(size_t n)
    {
        size_t bytes = n * sizeof(T);
        m_data = static_cast<T *>(m_data ? StoreBufferReallocate(m_data, m_capacity * sizeof(T), m_size * sizeof(T), bytes)
                                         : StoreBufferAllocate(bytes));
        m_capacity = bytes / sizeof(T);
    }
    T *m_data = nullptr;
    size_t m_size = 0;
    size_t m_capacity = 0;
};


class TRowStore
{
public:
    struct Column
    {
        TStoreKind kind = TStoreKind::Text;
        TStoreBuffer<qint64> ints;     // Int
        TStoreBuffer<double> doubles;  // Double
        // Text/Blob: the cells' bytes one after the other in row order, and
        // where each cell's bytes begin (after the last row, where they end):
        // the cell of row r is arena[bounds[r], bounds[r + 1]).
        TStoreBuffer<quint32> bounds;
        TStoreBuffer<char> arena;
        // Text/Blob cells given new bytes after they were read (edits are
        // rare next to the rows read; the arena stays in row order).
        std::unordered_map<int, QByteArray> changed;
        TStoreBuffer<std::uint8_t> nulls;
    };

    TRowStore() = default;
    TRowStore(const TRowStore &) = default;
    TRowStore(TRowStore &&) noexcept = default;
    TRowStore &operator=(const TRowStore &) = default;
    TRowStore &operator=(TRowStore &&) noexcept = default;
    ~TRowStore();

    void clear();
    void setColumns(const std::vector<TStoreKind> &kinds);
    int columnCount() const { return int(m_columns.size()); }
    int rowCount() const { return m_rows; }
    TStoreKind kind(int col) const { return m_columns[size_t(col)].kind; }
    void reserve(int rows);
    // Reserves room for about that many bytes of text or blob per row in the text columns.
    void reserveBytes(int rows);

    // A new row, every cell null; answers its row id.
    int appendRow();

    bool isNull(int col, int row) const { return m_columns[size_t(col)].nulls[size_t(row)] != 0; }
    qint64 intAt(int col, int row) const
    {
        const Column &c = m_columns[size_t(col)];
        return c.kind == TStoreKind::Int ? c.ints[size_t(row)] : intSlow(col, row);
    }
    double doubleAt(int col, int row) const
    {
        const Column &c = m_columns[size_t(col)];
        return c.kind == TStoreKind::Double ? c.doubles[size_t(row)] : doubleSlow(col, row);
    }
    QByteArrayView bytesAt(int col, int row) const
    {
        const Column &c = m_columns[size_t(col)];
        if (c.kind != TStoreKind::Text && c.kind != TStoreKind::Blob)
            return QByteArrayView();
        if (!c.changed.empty()) [[unlikely]] {
            const auto it = c.changed.find(row);
            if (it != c.changed.end())
                return QByteArrayView(it->second);
        }
        const quint32 begin = c.bounds[size_t(row)];
        return QByteArrayView(c.arena.data() + begin, qsizetype(c.bounds[size_t(row) + 1] - begin));
    }
    // Bulk loading builds each row in place at the end: one append per
    // column, in column order, into a column of the matching kind, then
    // endRow(). Room is made beforehand with reserve(); dropUnfinishedRow()
    // takes back the cells of a row left unfinished (a failure while reading it).
    Q_ALWAYS_INLINE void appendNull(int col)
    {
        Column &c = m_columns[size_t(col)];
        c.nulls.push_back(1);
        switch (c.kind) {
        case TStoreKind::Int: c.ints.push_back(0); break;
        case TStoreKind::Double: c.doubles.push_back(0.0); break;
        default:
            c.bounds.push_back(quint32(c.arena.size()));
            break;
        }
    }
    Q_ALWAYS_INLINE void appendInt(int col, qint64 v)
    {
        Column &c = m_columns[size_t(col)];
        c.nulls.push_back(0);
        c.ints.push_back(v);
    }
    Q_ALWAYS_INLINE void appendDouble(int col, double v)
    {
        Column &c = m_columns[size_t(col)];
        c.nulls.push_back(0);
        c.doubles.push_back(v);
    }
    Q_ALWAYS_INLINE void appendBytes(int col, const char *data, int size)
    {
        Column &c = m_columns[size_t(col)];
        c.nulls.push_back(0);
        c.arena.append(data, size_t(size));
        c.bounds.push_back(quint32(c.arena.size()));
    }
    void endRow() { ++m_rows; }
    void dropUnfinishedRow();

    QString textAt(int col, int row) const;
    // Slow path: Null, qlonglong, double, QString or QByteArray by the column's kind.
    QVariant variantAt(int col, int row) const;

    void setNull(int col, int row);
    void setInt(int col, int row, qint64 v);
    void setDouble(int col, int row, double v);
    void setBytes(int col, int row, QByteArrayView bytes);
    void setText(int col, int row, const QString &text);
    // Converts the variant to the column's kind; a null or invalid variant gives null.
    void setVariant(int col, int row, const QVariant &v);

    // The whole row as variants (for change logs and edit buffers) and back.
    std::vector<QVariant> rowValues(int row) const;
    void setRowValues(int row, const std::vector<QVariant> &values);

    // Appends every row of another store with the same column kinds.
    void appendFrom(const TRowStore &other);
    // Appends one row of another store, built in place like a row read.
    void appendRowFrom(const TRowStore &other, int row);
    // Replaces the contents with a copy of another store.
    void assign(const TRowStore &other) { *this = other; }

private:
    qint64 intSlow(int col, int row) const;
    double doubleSlow(int col, int row) const;
    std::vector<Column> m_columns;
    int m_rows = 0;
};
