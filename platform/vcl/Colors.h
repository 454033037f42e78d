#pragma once
// Colours as the platform keeps them in data and settings: numbers 0x00BBGGRR.
// A top byte 0x02 is the palette-relative form of the same colour; 0xFF marks a
// system colour by its index; clNone means "no colour". They are converted to
// QColor only at the edge, where something is drawn.
#include <QColor>

using TColor = int;
inline constexpr TColor clBlack = 0x000000;
inline constexpr TColor clMaroon = 0x000080;
inline constexpr TColor clGreen = 0x008000;
inline constexpr TColor clOlive = 0x008080;
inline constexpr TColor clNavy = 0x800000;
inline constexpr TColor clPurple = 0x800080;
inline constexpr TColor clTeal = 0x808000;
inline constexpr TColor clGray = 0x808080;
inline constexpr TColor clSilver = 0xC0C0C0;
inline constexpr TColor clRed = 0x0000FF;
inline constexpr TColor clLime = 0x00FF00;
inline constexpr TColor clYellow = 0x00FFFF;
inline constexpr TColor clBlue = 0xFF0000;
inline constexpr TColor clFuchsia = 0xFF00FF;
inline constexpr TColor clAqua = 0xFFFF00;
inline constexpr TColor clWhite = 0xFFFFFF;
inline constexpr TColor clNone = 0x1FFFFFFF;
inline constexpr TColor clWindow = int(0xFF000005u);
inline constexpr TColor clWindowText = int(0xFF000008u);
inline constexpr TColor clBtnFace = int(0xFF00000Fu);

// The colour as Qt draws it: system colours from the application's palette,
// clNone transparent.
QColor ColorToQColor(TColor color);
// The BGR number of a Qt colour; a transparent or invalid colour gives clNone.
TColor QColorToColor(const QColor &color);
