#pragma once
// The module that reads DXF drawings through dxflib (libtessaro_dxf.so).
#include <QString>

class DxfDrawing;

struct TDxfModule
{
    // Reads the file into the drawing (what it held before is dropped); *read
    // as DxfDrawing::Load answers. Answers a TModuleStatus.
    int (*Load)(const QString &fileName, DxfDrawing *drawing, bool *read, QString *message);
};

#define TESSARO_DXF_MODULE "tessaro_dxf"
#define TESSARO_DXF_ENTRY "tessaro_dxf_v1"
