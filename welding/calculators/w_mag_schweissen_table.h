#pragma once
// The reference table of MAG settings for steel: twenty rows for square and
// single-V butt welds by plate thickness and twenty for fillet welds by
// throat thickness, each the texts of the 22 grid rows as they are shown
// (joint data, wire, runs, gas flow, wire feed, speed, current and voltage
// of up to three runs, wire, gas and arc time per metre).
#include <QString>
#include <QStringList>

constexpr int kMagRows = 22;
constexpr int kMagPositions = 20;

enum TMagPage { mpButtWeld, mpFilletWeld };

// The 22 texts of the grid for a slider position 1 .. 20 (clamped into it).
QStringList MagColumn(TMagPage page, int sliderPosition);
// A slider position read from the settings, kept within 1 .. 20 (9 otherwise).
int MagClampPosition(int position);
