// Windows metafiles (WMF through libwmf, EMF through our own player).
#include "FuzzInput.h"
#include "platform/image/WmfDrawing.h"

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzz::StartApplication();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz::StartApplication();
    const QByteArray bytes = fuzz::Bytes(data, size);
    MetafileNaturalSize(bytes);
    RenderMetafile(bytes, QSize(48, 48));
    return 0;
}
