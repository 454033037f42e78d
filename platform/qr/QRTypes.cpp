#include "platform/qr/QRTypes.h"

QColor QRColorToQColor(TColor color)
{
    if (color == clNone)
        return QColor(Qt::transparent);
    return QColor(color & 0xFF, (color >> 8) & 0xFF, (color >> 16) & 0xFF);
}

TColor QRQColorToColor(const QColor &color)
{
    if (!color.isValid() || color.alpha() == 0)
        return clNone;
    return color.red() | (color.green() << 8) | (color.blue() << 16);
}

QFont QRDefaultFont()
{
    QFont f(QStringLiteral("Arial"));
    f.setPointSizeF(10);
    return f;
}
