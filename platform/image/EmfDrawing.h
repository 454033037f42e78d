#pragma once
// Enhanced metafiles (EMF) read record by record and drawn onto a QPainter:
// mapping modes and world transforms, saved device contexts, pens, brushes,
// fonts and text, lines, polygons (also their 16-bit forms), rectangles,
// ellipses, arcs, paths, clipping and device-independent bitmaps. Records it
// does not know are skipped; a damaged record ends the drawing there.
#include <QByteArray>
#include <QImage>
#include <QRect>
#include <QRectF>
#include <QSize>

class QPainter;

class EmfDrawing
{
public:
    // False when the bytes do not start with a sound EMF header.
    bool Load(const QByteArray &data);
    bool IsEmpty() const { return m_data.isEmpty(); }
    // The picture frame's size at 96 dots per inch.
    QSize NaturalSize() const { return m_size; }
    // Draws the records into the target (the picture frame fills it); False
    // when nothing is loaded or a damaged record ended the drawing early
    // (what came before stays drawn).
    bool Paint(QPainter &painter, const QRectF &target) const;

private:
    QByteArray m_data;
    QSize m_size;
    QRectF m_frame;       // the picture frame in reference device pixels
    QSizeF m_pixelsPerMm; // of the reference device
};

// A device-independent bitmap as stored in metafiles (the info header,
// its colour table and the pixels, without a file header); a null image
// when it cannot be read.
QImage PackedDibToImage(const QByteArray &dib);
