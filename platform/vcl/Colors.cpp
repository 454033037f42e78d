/*
 * Converts between BGR colour numbers and QColor, reading system colours from the application's
 * palette at the time of the call.
 */
#include "platform/vcl/Colors.h"

#include <QApplication>
#include <QPalette>

QColor ColorToQColor(TColor color)
{
    // Must come first: the low three bytes of clNone are all 0xFF, so it would otherwise be drawn
    // as opaque white.
    if (color == clNone)
        return QColor(Qt::transparent);
    const quint32 c = quint32(color);
    if ((c >> 24) == 0xFF) {
        const QPalette pal = QApplication::palette();
        switch (c & 0xFF) {
        case 5: return pal.color(QPalette::Base);
        case 8: return pal.color(QPalette::Text);
        case 15: return pal.color(QPalette::Button);
        default: return pal.color(QPalette::Window);
        }
    }
    return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF));
}

TColor QColorToColor(const QColor &color)
{
    if (!color.isValid() || color.alpha() == 0)
        return clNone;
    return color.red() | (color.green() << 8) | (color.blue() << 16);
}
