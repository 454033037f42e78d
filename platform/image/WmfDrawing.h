#pragma once
// Windows metafiles (WMF, with or without the placeable header) drawn onto a
// QPainter through libwmf's player; and the entry points that draw either
// kind of metafile (WMF or EMF) from its bytes.
#include <QByteArray>
#include <QImage>
#include <QPicture>
#include <QRectF>
#include <QSize>

class QPainter;

class WmfDrawing
{
public:
    // False when the bytes are no metafile or its records are damaged.
    bool Load(const QByteArray &data);
    bool IsEmpty() const { return m_data.isEmpty(); }
    // The size at 96 dots per inch.
    QSize NaturalSize() const { return m_size; }
    // Draws the metafile filling the target; False when nothing is loaded
    // or the player gave up before the end (what came before stays drawn).
    bool Paint(QPainter &painter, const QRectF &target) const;

private:
    QByteArray m_data;
    QSize m_size;
};

enum class TMetafileKind { None, Wmf, Emf };
// The kind of metafile by its first bytes.
TMetafileKind MetafileKindOf(const QByteArray &data);
// The natural size in pixels at 96 dots per inch; invalid when unreadable.
QSize MetafileNaturalSize(const QByteArray &data);
// The largest rectangle of the picture's proportions centred in the target
// (the target itself for a picture without a size).
QRectF FitMetafileRect(const QSize &natural, const QRectF &target);
// Draws the metafile into the target, keeping its proportions when asked.
// False when it is no readable metafile.
bool PaintMetafile(const QByteArray &data, QPainter &painter, const QRectF &target, bool keepAspect = true);
// The metafile drawn on white into an image of the given size (invalid
// size: its natural size); a null image when it is no readable metafile.
QImage RenderMetafile(const QByteArray &data, const QSize &size = QSize(), bool keepAspect = true);
// The metafile recorded as a picture of the given size (invalid: natural);
// a null picture when it is no readable metafile.
QPicture MetafilePicture(const QByteArray &data, const QSize &size = QSize(), bool keepAspect = true);
