// DXF drawings: read, measured and painted.
#include "FuzzInput.h"
#include "platform/image/DxfDrawing.h"

#include <QImage>
#include <QPainter>

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzz::StartApplication();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz::StartApplication();
    DxfDrawing drawing;
    drawing.Load(fuzz::AsFile(data, size, QStringLiteral("dxf")));
    drawing.BoundingRect();
    QImage target(64, 64, QImage::Format_RGB32);
    QPainter painter(&target);
    drawing.Paint(painter, QRectF(0, 0, 64, 64));
    return 0;
}
