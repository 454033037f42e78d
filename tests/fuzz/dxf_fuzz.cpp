// DXF drawings: read, measured and painted.
#include "FuzzInput.h"
#include "modules/dxf/DxfModule.h"
#include "platform/image/DxfDrawing.h"
#include "platform/vcl/OptionalModules.h"

#include <QImage>
#include <QPainter>

// The reader's module is linked in, so that it runs under the sanitizers.
extern "C" const void *tessaro_dxf_v1();

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzz::StartApplication();
    RegisterOptionalModuleTable(TESSARO_DXF_MODULE, TESSARO_DXF_ENTRY, tessaro_dxf_v1());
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
