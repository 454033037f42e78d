#pragma once
// What the calculator windows share about their input fields: reading a
// field as a number with the red mark for a text that is none, and the
// settings round trip of a field's text, which keeps the digits the user
// typed (only a stored text that is no number comes back as "0").
#include "platform/vcl/SysUtils.h"

#include <QString>

class QAbstractSpinBox;
class QCloseEvent;
class TForm;
class QDoubleSpinBox;
class QLineEdit;

// Marks a field red (a text that is no number) or back in the normal colour.
void CalcMarkField(QLineEdit *edit, bool bad);
bool CalcFieldMarked(const QLineEdit *edit);

// An empty field becomes "0" and counts as 0; another text is read after the
// settings; True and the normal colour when it is a number, else False and red.
bool CalcReadInputField(QLineEdit *edit, double &value, const TFormatSettings &fs = TFormatSettings());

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
