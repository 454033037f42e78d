#include "platform/qr/QRTypes.h"

QFont QRDefaultFont()
{
    QFont f(QStringLiteral("Arial"));
    f.setPointSizeF(10);
    return f;
}
