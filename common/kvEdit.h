#pragma once
// A single-line edit for a number, a date, a time or a masked text, chosen by
// its Format. Numeric formats keep a floating Value, show it formatted and
// take it back from the typed text when the user leaves the edit; date, time
// and number-plate formats set an input mask.
#include "platform/vcl/Colors.h"
#include "platform/vcl/SysUtils.h"

#include <QLineEdit>

enum TFormat {
    foText,
    foReal,
    foInteger,
    foDollar,
    foPercent,
    foPctNS,
    foDate,
    foFullDate,
    foTime,
    foMTime,
    foPhone,
    foSocial,
    foZipCode,
    foPhoneExt,
    foCustom
};
enum TLocator { loNone, loFill };

// The class library's edit mask ("!99/99/99;1; ") as a Qt input mask: the
// digit characters swap ("0" required, "9" optional there), "/" and ":"
// become the settings' separators, and the blank character is kept.
QString EditMaskToInputMask(const QString &editMask, const TFormatSettings &fs = TFormatSettings());
// The edit mask of a format (empty for the text and numeric formats).
QString FormatEditMask(TFormat format);
// Halves away from zero; False when the scaled value does not fit 32 bits.
bool RoundToDecimals(int decimals, double value, double &result);

class TkvSuperEdit : public QLineEdit
{
    Q_OBJECT
public:
    explicit TkvSuperEdit(QWidget *parent = nullptr);

    Qt::Alignment Alignment() const { return m_alignment; }
    void SetAlignment(Qt::Alignment alignment);
    bool AutoAlign() const { return m_autoAlign; }
    void SetAutoAlign(bool v);
    TFormat Format() const { return m_format; }
    void SetFormat(TFormat format);
    double Value() const { return m_value; }
    void SetValue(double value);
    double MinValue() const { return m_minValue; }
    void SetMinValue(double v);
    double MaxValue() const { return m_maxValue; }
    void SetMaxValue(double v);
    bool RoundValue() const { return m_roundValue; }
    void SetRoundValue(bool v);
    int Decimals() const { return m_decimals; }
    void SetDecimals(int v);
    int Digits() const { return m_digits; }
    void SetDigits(int v);
    bool ShowZero() const { return m_showZero; }
    void SetShowZero(bool v);
    bool ShowGray() const { return m_showGray; }
    void SetShowGray(bool v);
    int Epoch() const { return m_epoch; }
    void SetEpoch(int v)
    {
        m_epoch = v;
        UpdateTypedViews();
    }
    TLocator Locator() const { return m_locator; }
    void SetLocator(TLocator v) { m_locator = v; }
    TColor LocColor() const { return m_locColor; }
    void SetLocColor(TColor c) { m_locColor = c; }
    QString CustomMask() const { return m_customMask; }
    void SetCustomMask(const QString &mask);
    // The locale the edit formats and reads with (German by default).
    TFormatSettings FormatSettings;
    // Appended to currency texts.
    QString CurrencyString = QStringLiteral("€");

    bool IsNumeric() const { return m_numeric; }
    // True while the typed text of a numeric format is no number: it stays
    // as typed, marked in red, and Value keeps what it was.
    bool TextIsInvalid() const { return m_invalidText; }

    // The typed views: 0 unless Value lies strictly inside their range.
    qint8 AsShortInt() const { return m_shortInt; }
    qint16 AsSmallInt() const { return m_smallInt; }
    qint32 AsInteger() const { return m_integer; }
    double AsReal() const { return m_real; }
    float AsSingle() const { return m_single; }
    double AsDouble() const { return m_double; }
    TDateTime AsDate() const { return m_date; }
    TDateTime AsTime() const { return m_time; }

    // After the window is set up: the form's Tag above 32767 turns on the
    // focus colour; then the text is formatted.
    void Loaded();
    // Takes the typed text back into Value and formats it (Enter, leaving).
    void ApplyEditText();
    void UpdateDisplayText();
    void UpdateTypedViews();
    // The background now painted (a BGR number).
    TColor BackgroundColor() const { return m_paintedColor; }

protected:
    virtual void ValueChanged() {}
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void changeEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void setTextQuiet(const QString &text);
    void setEditFormatMask();
    void stripNumberText();
    void setDateTimeText();
    void emptyZero();
    void applyBackground(TColor color);
    QString formatNumber(double v) const;
    QString plainNumber(double v) const;

    Qt::Alignment m_alignment = Qt::AlignLeft;
    bool m_autoAlign = true;
    TFormat m_format = foText;
    double m_value = 0;
    bool m_invalidText = false;
    double m_minValue = 0;
    double m_maxValue = 0;
    bool m_roundValue = false;
    int m_decimals = 2;
    int m_digits = 8;
    bool m_showZero = false;
    bool m_showGray = true;
    int m_epoch = 0;
    TLocator m_locator = loNone;
    TColor m_locColor = clAqua;
    QString m_customMask;
    bool m_numeric = false;
    bool m_quiet = false;
    bool m_focused = false;
    // The text this edit last put up for Value: when the user leaves it as
    // it stands, Value stays as it was (no round trip through the text).
    QString m_shownText;
    TColor m_paintedColor = clWindow;

    qint8 m_shortInt = 0;
    qint16 m_smallInt = 0;
    qint32 m_integer = 0;
    double m_real = 0;
    float m_single = 0;
    double m_double = 0;
    TDateTime m_date = 0;
    TDateTime m_time = 0;
};
