#pragma once
// The printable controls of report bands: labels, data texts, expressions,
// system data, memos, rich texts, shapes and images. Each answers its class
// name as the translator and the label switch match it ("TQRLabel", ...).
#include "platform/qr/QRReport.h"

#include <QImage>
#include <QStringList>
#include <memory>
#include <optional>

// Sets a control's text just before it prints; the handler may change it.
using TQRLabelOnPrintEvent = std::function<void(QObject *sender, QString &value)>;

// A control that prints one text: its alignment, size to the text, wrapping
// and stretching the band to the wrapped text's height.
class TQRCustomLabel : public TQRPrintable
{
    Q_OBJECT
public:
    explicit TQRCustomLabel(QObject *parent = nullptr);

    bool AutoSize = true;     // the width follows the text (kept edge by the alignment)
    bool AutoStretch = false; // the height grows with wrapped text, and the band with it
    bool WordWrap = true;     // wraps at the width when the width is fixed
    bool AlignToBand = false; // aligned within the band instead of the control's box
    TQRLabelOnPrintEvent OnPrint;

    // The text the control would print on this record (before OnPrint).
    virtual QString GetText() { return QString(); }

    void Print(double ofsX, double ofsY) override;
    int NeededHeight() override;
    bool Stretches() const override { return AutoStretch; }
    void PrepareRun() override { m_text.reset(); }

protected:
    // The text after OnPrint, computed once per record.
    QString PrintText();
    // Makes the text item for a page-count mark (system data).
    bool m_pageCountText = false;
    virtual void AfterPrinted() {}

private:
    std::optional<QString> m_text;
};

class TQRLabel : public TQRCustomLabel
{
    Q_OBJECT
    Q_PROPERTY(QString Caption MEMBER Caption)
public:
    explicit TQRLabel(QObject *parent = nullptr) : TQRCustomLabel(parent) {}
    QString Caption;
    QString GetText() override { return Caption; }
};

// The label class of the printable-controls pack; prints like a report label.
class TPsQRLabel : public TQRLabel
{
    Q_OBJECT
public:
    explicit TPsQRLabel(QObject *parent = nullptr) : TQRLabel(parent) {}
};

// The text of one field of a data source.
class TQRDBText : public TQRCustomLabel
{
    Q_OBJECT
    Q_PROPERTY(QString DataField MEMBER DataField)
    Q_PROPERTY(QString Mask MEMBER Mask)
public:
    explicit TQRDBText(QObject *parent = nullptr);
    IQRDataSource *DataSet = nullptr;
    QString DataField;
    QString Mask; // number format (0 # , .) or date format letters
    QString GetText() override;
};

// The result of an expression; aggregates add up the records of its data level.
class TQRExpr : public TQRCustomLabel
{
    Q_OBJECT
    Q_PROPERTY(QString Expression MEMBER Expression)
    Q_PROPERTY(QString Mask MEMBER Mask)
public:
    explicit TQRExpr(QObject *parent = nullptr);
    QString Expression;
    QString Mask;
    bool ResetAfterPrint = false;
    QString GetText() override;
    // The current value (prepares the expression when needed).
    TQRValue Value();
    void PrepareRun() override;
    void UpdateAggregates() override;

protected:
    void AfterPrinted() override;

private:
    TQREvaluator m_eval;
    QString m_prepared;
    bool m_ready = false;
};

// Page number, date, time, title, record numbers and page count, after a fixed text.
class TQRSysData : public TQRCustomLabel
{
    Q_OBJECT
    Q_PROPERTY(QString Text MEMBER Text)
public:
    explicit TQRSysData(QObject *parent = nullptr);
    TQRSysDataType Data = qrsTime;
    QString Text;
    QString GetText() override;
};

// Lines of text, wrapped to the control's width.
class TQRMemo : public TQRCustomLabel
{
    Q_OBJECT
    Q_PROPERTY(QString Text READ GetText WRITE SetText)
public:
    explicit TQRMemo(QObject *parent = nullptr);
    QStringList Lines;
    QString GetText() override { return Lines.join(QLatin1Char('\n')); }
    void SetText(const QString &text);
};

// Formatted text: HTML, plain text, or RTF as the database keeps rich-text fields.
class TQRRichText : public TQRPrintable
{
    Q_OBJECT
    Q_PROPERTY(QString Text READ GetText WRITE SetText)
public:
    explicit TQRRichText(QObject *parent = nullptr);
    QStringList Lines;
    bool AutoStretch = false;
    virtual QString GetText() { return Lines.join(QLatin1Char('\n')); }
    void SetText(const QString &text);
    void Print(double ofsX, double ofsY) override;
    int NeededHeight() override;
    bool Stretches() const override { return AutoStretch; }
    // The text as HTML for drawing.
    QString Html();
};

class TQRDBRichText : public TQRRichText
{
    Q_OBJECT
    Q_PROPERTY(QString DataField MEMBER DataField)
public:
    explicit TQRDBRichText(QObject *parent = nullptr) : TQRRichText(parent) {}
    IQRDataSource *DataSet = nullptr;
    QString DataField;
    QString GetText() override;
};

class TQRShape : public TQRPrintable
{
    Q_OBJECT
public:
    explicit TQRShape(QObject *parent = nullptr);
    TQRShapeType Shape = qrsRectangle;
    TQRPen Pen;
    TQRBrush Brush;
    double RoundFactor = 0.1; // qrsRoundRect: corner radius as a share of the smaller side
    void Print(double ofsX, double ofsY) override;
};

class TQRImage : public TQRPrintable
{
    Q_OBJECT
public:
    explicit TQRImage(QObject *parent = nullptr);
    bool Stretch = false;  // fill the box (keeping nothing of the proportions)
    bool Center = false;   // centre the picture in the box
    bool AutoSize = false; // the box takes the picture's size
    void SetPicture(const QImage &image);
    QImage Picture() const { return m_picture ? *m_picture : QImage(); }
    bool HasPicture() const { return m_picture && !m_picture->isNull(); }
    void ClearPicture() { m_picture.reset(); }
    void Print(double ofsX, double ofsY) override;

protected:
    void PrintImage(const std::shared_ptr<const QImage> &image, double ofsX, double ofsY);

private:
    std::shared_ptr<const QImage> m_picture;
};

// A picture from a blob field (any image format Qt reads).
class TQRDBImage : public TQRImage
{
    Q_OBJECT
    Q_PROPERTY(QString DataField MEMBER DataField)
public:
    explicit TQRDBImage(QObject *parent = nullptr) : TQRImage(parent) {}
    IQRDataSource *DataSet = nullptr;
    QString DataField;
    void Print(double ofsX, double ofsY) override;
};

// The visible text of an RTF document (paragraphs as line breaks); other text unchanged.
QString QRRtfToPlainText(const QString &rtf);
