#pragma once
// What the calculator windows share about their input fields: reading a
// field as a number with the red mark for a text that is none, and the
// settings round trip of a field's text, which keeps the digits the user
// typed (only a stored text that is no number comes back as "0").
#include "platform/vcl/SysUtils.h"

#include <QString>
#include <limits>

class QAbstractSpinBox;
class QCloseEvent;
class TForm;
class QDoubleSpinBox;
class QLineEdit;

// The values a field's quantity can take: from `min` up to `max`, `max`
// itself only when `maxIncluded`. A value outside is as unreadable as a text
// that is no number.
struct TCalcRange
{
    double min = -std::numeric_limits<double>::max();
    double max = std::numeric_limits<double>::max();
    bool maxIncluded = true;
    bool Holds(double v) const { return v >= min && (maxIncluded ? v <= max : v < max); }
};
// Any finite number.
inline constexpr TCalcRange kCalcAnyNumber{};
// A length, gap, height, thickness, mass, count or scale.
inline constexpr TCalcRange kCalcLength{0, std::numeric_limits<double>::max(), true};
// A content in per cent by mass.
inline constexpr TCalcRange kCalcContent{0, 100, true};
// An included angle in degrees: a groove closes at 180 degrees.
inline constexpr TCalcRange kCalcOpeningAngle{0, 180, false};
// The arc angle of a pipe bend in degrees, up to a full turn.
inline constexpr TCalcRange kCalcArcAngle{0, 360, true};

// Marks a field red (a text that is no number, or a number outside its
// range) or back in the normal colour.
void CalcMarkField(QLineEdit *edit, bool bad);
bool CalcFieldMarked(const QLineEdit *edit);

// Reads a field as a number of its range after the settings: True and the
// normal colour when it is one, else False, the field red and the value 0.
// An empty field is no number.
bool CalcReadField(QLineEdit *edit, double &value, const TCalcRange &range = kCalcAnyNumber,
                   const TFormatSettings &fs = TFormatSettings());

// The same, but an empty field becomes "0" first and is read as 0.
bool CalcReadInputField(QLineEdit *edit, double &value, const TFormatSettings &fs = TFormatSettings(),
                        const TCalcRange &range = kCalcAnyNumber);

// Loads a stored text into a field: a number keeps its text as stored, a text
// that is no number gives "0"; without a stored value (or an empty one) the
// field keeps its design text, and an empty design text becomes "0".
void CalcLoadStoredText(const QString &key, const QString &ident, QLineEdit *edit,
                        const TFormatSettings &fs = TFormatSettings());
void CalcStoreText(const QString &key, const QString &ident, const QLineEdit *edit);

// A stored integer clamped into [0, count - 1]; `current` when absent.
int CalcLoadIndex(const QString &key, const QString &ident, int count, int current);

// Spin edits show and store the decimal comma without a group separator.
void CalcGermanSpinBox(QAbstractSpinBox *spin);
void CalcLoadSpinText(const QString &key, const QString &ident, QDoubleSpinBox *spin,
                      const TFormatSettings &fs = TFormatSettings());

// A calculator window is freed when it closes (its document frame with it).
void CalcFreeOnClose(TForm *form, const QCloseEvent *event);
