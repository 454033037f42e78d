#pragma once
// Small Windows metafiles made in the tests: a placeable WMF and an EMF,
// record by record, little-endian as the formats are stored.
#include <QByteArray>
#include <QRect>
#include <QtEndian>

#include <initializer_list>

namespace metafile {
inline void put16(QByteArray &b, quint16 v)
{
    char c[2];
    qToLittleEndian<quint16>(v, c);
    b.append(c, 2);
}

inline void put32(QByteArray &b, quint32 v)
{
    char c[4];
    qToLittleEndian<quint32>(v, c);
    b.append(c, 4);
}

// COLORREF of a red, green, blue triple.
constexpr quint32 rgb(int r, int g, int b)
{
    return quint32(r) | (quint32(g) << 8) | (quint32(b) << 16);
}

class Wmf
{
public:
    // A record of 16-bit parameters, in the order they are stored.
    Wmf &rec(quint16 function, std::initializer_list<int> params)
    {
        const quint32 words = 3 + quint32(params.size());
        put32(m_records, words);
        put16(m_records, function);
        for (int p : params)
            put16(m_records, quint16(p));
        m_max = qMax(m_max, words);
        // Records that create an object take a place in the object table.
        if (function == 0x02FA || function == 0x02FB || function == 0x02FC || function == 0x0142 || function == 0x00F7)
            ++m_objects;
        return *this;
    }
    // A record of parameters already in their stored form (an even count of bytes).
    Wmf &rec(quint16 function, const QByteArray &params)
    {
        const quint32 words = 3 + quint32(params.size() + 1) / 2;
        put32(m_records, words);
        put16(m_records, function);
        m_records += params;
        if (params.size() % 2)
            m_records.append('\0');
        m_max = qMax(m_max, words);
        return *this;
    }
    Wmf &windowOrg(int x, int y) { return rec(0x020B, {y, x}); }
    Wmf &windowExt(int x, int y) { return rec(0x020C, {y, x}); }
    Wmf &solidBrush(quint32 color) { return rec(0x02FC, {0, int(color & 0xFFFF), int(color >> 16), 0}); }
    Wmf &nullPen() { return rec(0x02FA, {5, 0, 0, 0, 0}); }
    Wmf &select(int index) { return rec(0x012D, {index}); }
    Wmf &deleteObject(int index) { return rec(0x01F0, {index}); }
    Wmf &rectangle(int left, int top, int right, int bottom) { return rec(0x041B, {bottom, right, top, left}); }

    // The placeable header (bounds in units of which `inch` make an inch),
    // the metafile header, the records and the end record.
    QByteArray bytes(const QRect &bounds, int inch) const
    {
        QByteArray out;
        put32(out, 0x9AC6CDD7);
        put16(out, 0);
        put16(out, quint16(bounds.left()));
        put16(out, quint16(bounds.top()));
        put16(out, quint16(bounds.right() + 1));
        put16(out, quint16(bounds.bottom() + 1));
        put16(out, quint16(inch));
        put32(out, 0);
        quint16 sum = 0;
        for (int i = 0; i < 20; i += 2)
            sum ^= qFromLittleEndian<quint16>(out.constData() + i);
        put16(out, sum);
        const quint32 words = 9 + quint32(m_records.size()) / 2 + 3;
        put16(out, 1);
        put16(out, 9);
        put16(out, 0x0300);
        put32(out, words);
        put16(out, quint16(qMax(1, m_objects)));
        put32(out, m_max);
        put16(out, 0);
        out += m_records;
        put32(out, 3);
        put16(out, 0);
        return out;
    }

private:
    QByteArray m_records;
    quint32 m_max = 3;
    int m_objects = 0;
};

class Emf
{
public:
    Emf &rec(quint32 type, const QByteArray &params)
    {
        put32(m_records, type);
        put32(m_records, 8 + quint32(params.size()));
        m_records += params;
        ++m_count;
        return *this;
    }
    Emf &rec(quint32 type, std::initializer_list<qint32> params)
    {
        QByteArray b;
        for (qint32 p : params)
            put32(b, quint32(p));
        return rec(type, b);
    }
    Emf &mapMode(int mode) { return rec(17, {mode}); }
    Emf &windowExt(int x, int y) { return rec(9, {x, y}); }
    Emf &viewportExt(int x, int y) { return rec(11, {x, y}); }
    Emf &solidBrush(int index, quint32 color) { return rec(39, {index, 0, qint32(color), 0}); }
    Emf &nullPen() { return rec(37, {qint32(0x80000008)}); }
    Emf &select(int index) { return rec(37, {index}); }
    Emf &rectangle(int left, int top, int right, int bottom) { return rec(43, {left, top, right, bottom}); }
    // EMR_POLYGON16: bounds, count, 16-bit points.
    Emf &polygon16(std::initializer_list<QPoint> points)
    {
        QByteArray b;
        for (int i = 0; i < 4; ++i)
            put32(b, 0);
        put32(b, quint32(points.size()));
        for (const QPoint &p : points) {
            put16(b, quint16(p.x()));
            put16(b, quint16(p.y()));
        }
        return rec(86, b);
    }
    QByteArray records() const { return m_records; }

    // The header (the frame in hundredths of a millimetre, a reference
    // device of 96 dots per inch), the records and the end record.
    QByteArray bytes(const QRect &frame, const QByteArray &extraRecords = QByteArray()) const
    {
        QByteArray body = m_records + extraRecords;
        QByteArray eof;
        put32(eof, 14);
        put32(eof, 20);
        put32(eof, 0);
        put32(eof, 16);
        put32(eof, 20);
        QByteArray out;
        put32(out, 1);
        put32(out, 88);
        const QRect px(frame.left() * 96 / 2540, frame.top() * 96 / 2540, frame.width() * 96 / 2540,
                       frame.height() * 96 / 2540);
        for (int v : {px.left(), px.top(), px.right(), px.bottom()})
            put32(out, quint32(v));
        for (int v : {frame.left(), frame.top(), frame.right() + 1, frame.bottom() + 1})
            put32(out, quint32(v));
        put32(out, 0x464D4520);
        put32(out, 0x10000);
        put32(out, quint32(88 + body.size() + eof.size()));
        put32(out, quint32(m_count + 2));
        put16(out, 16);
        put16(out, 0);
        put32(out, 0);
        put32(out, 0);
        put32(out, 0);
        put32(out, 960); // reference device: 960 by 960 pixels on 254 by 254 mm
        put32(out, 960);
        put32(out, 254);
        put32(out, 254);
        return out + body + eof;
    }

private:
    QByteArray m_records;
    int m_count = 0;
};
} // namespace metafile
