#include "platform/qr/QRTypes.h"

QColor QRColorToQColor(TColor color)
{
    return ColorToQColor(color);
}

TColor QRQColorToColor(const QColor &color)
{
    return QColorToColor(color);
}

QFont QRDefaultFont()
{
    QFont f(QStringLiteral("Arial"));
    f.setPointSizeF(10);
    return f;
}
