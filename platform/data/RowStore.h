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

#include <cstdint>
#include <vector>

enum class TStoreKind : std::uint8_t { Int, Double, Text, Blob };

class TRowStore
{
public:
    struct Column
    {
        TStoreKind kind = TStoreKind::Text;
        std::vector<qint64> ints;       // Int
        std::vector<double> doubles;    // Double
        std::vector<quint32> offsets;   // Text/Blob: start in the arena
        std::vector<quint32> lengths;   // Text/Blob: byte count
        QByteArray arena;               // Text/Blob bytes, appended on every write
        std::vector<std::uint8_t> nulls;
    };

    void clear();
    void setColumns(const std::vector<TStoreKind> &kinds);
    int columnCount() const { return int(m_columns.size()); }
    int rowCount() const { return m_rows; }
    TStoreKind kind(int col) const { return m_columns[size_t(col)].kind; }
    void reserve(int rows);

    // A new row, every cell null; answers its row id.
    int appendRow();

    bool isNull(int col, int row) const { return m_columns[size_t(col)].nulls[size_t(row)] != 0; }
    qint64 intAt(int col, int row) const;
    double doubleAt(int col, int row) const;
    QByteArrayView bytesAt(int col, int row) const;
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
    // Replaces the contents with a copy of another store.
    void assign(const TRowStore &other) { *this = other; }

private:
    std::vector<Column> m_columns;
    int m_rows = 0;
};
