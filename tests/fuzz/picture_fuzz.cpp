// Pictures of every kind the program reads (TIFF pages, GIF frames, JPEG
// 2000, JPEG, PNG, BMP): the kind is judged by the content, as the readers do.
#include "FuzzInput.h"
#include "modules/tiff/TiffModule.h"
#include "platform/image/ImageReaders.h"
#include "platform/image/Jpeg2000.h"
#include "platform/vcl/OptionalModules.h"

// The TIFF reader's module is linked in, so that it runs under the sanitizers.
extern "C" const void *tessaro_tiff_v1();

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzz::StartApplication();
    RegisterOptionalModuleTable(TESSARO_TIFF_MODULE, TESSARO_TIFF_ENTRY, tessaro_tiff_v1());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz::StartApplication();
    const QString file = fuzz::AsFile(data, size, QStringLiteral("img"));
    IdentifyImageFile(file);
    ReadImagePages(file);
    ReadImageFile(file);
    GifImageCount(file);
    GifIsAnimated(file);
    if (IsJpeg2000Data(fuzz::Bytes(data, std::min<size_t>(size, 64))))
        ReadJpeg2000(file);
    return 0;
}
