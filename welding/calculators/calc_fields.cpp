/*
 * Connects input fields with numbers and with the stored program state. Reading parses the text,
 * checks the range and records the outcome as a red mark on the field itself, so callers keep no
 * error state of their own. Storing writes the text unchecked; validation happens when it is
 * loaded again.
 */
#include "welding/calculators/calc_fields.h"

#include "welding/calculators/calc_numbers.h"

#include "common2/core/utlPrgState.h"

#include "platform/widgets/Forms.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QCloseEvent>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QPalette>

void CalcMarkField(QLineEdit *edit, bool bad)
{
    // A field never marked has no such property, which reads as false, so it counts as normal. The
    // palette is touched only when the state changes.
    if (!edit || edit->property("calcMarked").toBool() == bad)
        return;
    edit->setProperty("calcMarked", bad);
    QPalette p = edit->palette();
    p.setColor(QPalette::Text, bad ? QColor(Qt::red) : QApplication::palette(edit).color(QPalette::Text));
    edit->setPalette(p);
}

bool CalcFieldMarked(const QLineEdit *edit)
{
    return edit && edit->property("calcMarked").toBool();
}

bool CalcReadField(QLineEdit *edit, double &value, const TCalcRange &range, const TFormatSettings &fs)
{
    value = 0;
    // A number outside the range has already been written to value, hence the reset below: "200"
    // with kCalcContent (0 to 100) turns red and yields 0.
    const bool ok = CalcReadNumber(edit->text(), value, fs) && range.Holds(value);
    if (!ok)
        value = 0;
    CalcMarkField(edit, !ok);
    return ok;
}

bool CalcReadInputField(QLineEdit *edit, double &value, const TFormatSettings &fs, const TCalcRange &range)
{
    // Only a truly empty text is replaced. setText emits textChanged, so directly connected slots
    // run before the field is read.
    if (edit->text().isEmpty())
        edit->setText(QStringLiteral("0"));
    return CalcReadField(edit, value, range, fs);
}

void CalcLoadStoredText(const QString &key, const QString &ident, QLineEdit *edit, const TFormatSettings &fs)
{
    QString stored;
    if (ReadPrgStateStr(key, ident, stored) && !stored.isEmpty()) {
        double v = 0;
        // The parsed v only decides validity; the field gets the stored digits, without outer
        // blanks, rather than a reformatted number.
        edit->setText(CalcReadNumber(stored, v, fs) ? stored.trimmed() : QStringLiteral("0"));
    } else if (edit->text().isEmpty()) {
        edit->setText(QStringLiteral("0"));
    }
}

void CalcStoreText(const QString &key, const QString &ident, const QLineEdit *edit)
{
    WritePrgStateStr(key, ident, edit->text());
}

int CalcLoadIndex(const QString &key, const QString &ident, int count, int current)
{
    int v = 0;
    if (!ReadPrgStateInt(key, ident, v))
        return current;
    // An index outside the range is replaced, not moved to the nearest end: 7 with count 5 and
    // current 2 gives 2. If current is outside too, the result is 0.
    return CalcClampIndex(v, count, current);
}

void CalcGermanSpinBox(QAbstractSpinBox *spin)
{
    QLocale german(QLocale::German, QLocale::Germany);
    german.setNumberOptions(QLocale::OmitGroupSeparator);
    spin->setLocale(german);
}

void CalcLoadSpinText(const QString &key, const QString &ident, QDoubleSpinBox *spin, const TFormatSettings &fs)
{
    QString stored;
    double v = 0;
    // A missing or unreadable text leaves the spin box as it is; setValue limits the number to the
    // box's own range and decimals.
    if (ReadPrgStateStr(key, ident, stored) && CalcReadNumber(stored, v, fs))
        spin->setValue(v);
}

void CalcFreeOnClose(TForm *form, const QCloseEvent *event)
{
    // An ignored close event means that the window stays, so it must not be freed. Deleting the
    // frame also deletes the form inside it, and deleteLater waits until the running close handler
    // has returned.
    if (!event->isAccepted())
        return;
    if (QMdiSubWindow *frame = form->MDISubWindow())
        frame->deleteLater();
    else
        form->deleteLater();
}
