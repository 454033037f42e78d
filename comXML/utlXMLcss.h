#pragma once
// The colours and texts of the style sheet that goes with the HTML pages an
// XML description generates: eleven colours (kept as platform colours, BGR)
// with their German names, and ten texts appended to the rules. Every object
// starts from the same defaults.
#include "platform/vcl/Colors.h"

#include <QString>

#include <array>

// One stored colour with its name, as the default table pairs them.
struct stdcolorstruct
{
    const char *name; // German name shown to the user
    TColor color;     // platform colour (0x00BBGGRR)
};

class TXMLCss
{
public:
    enum { ColorCount = 11, TextCount = 10 };
    // Indexes of the colours.
    enum Color {
        cssBody,
        cssParamBack,
        cssParamText,
        cssValBack,
        cssValText,
        cssDataBack,
        cssHeadBack,
        cssHeadText,
        cssCellBack,
        cssCellText,
        cssTableBack
    };
    // Indexes of the texts.
    enum Text {
        txtBody,
        txtData,
        txtParam,
        txtVal,
        txtTable,
        txtHead,
        txtIntCell,
        txtBoolCell,
        txtStdCell,
        txtStrCell
    };

    TXMLCss();

    TColor Colors[ColorCount];
    QString Texts[TextCount];

    static const std::array<stdcolorstruct, ColorCount> &DefaultColors();
    // The colour's German name.
    static QString ColorName(int index);
    // `"#rrggbb"`, with the double quotes, of the colour's RGB value.
    QString ColorText(int index) const;
};
