#pragma once
// The expression language of report expressions: field references (plain or
// qualified with the data source's name), string literals in single quotes,
// numbers, + - * /, comparisons, AND, OR, NOT, parentheses and the functions
// IF, STR, UPPER, LOWER, PRETTY, COPY, DATE, TIME, INT, FRAC, SQRT, DIV,
// FORMATNUMERIC, PAGENUMBER and the aggregates SUM, COUNT, MAX, MIN, AVERAGE.
// Names of functions and fields are compared without regard to case.
#include "platform/vcl/SysUtils.h"

#include <QString>
#include <QVariant>
#include <functional>
#include <memory>

TESSARO_EXCEPTION_CLASS(EQRExpressionError, Exception)

// A value of an expression.
struct TQRValue
{
    enum Kind { Null, Bool, Number, String, Date };
    Kind kind = Null;
    double number = 0; // Number, Date (a TDateTime), Bool (0 or 1)
    QString text;      // String

    static TQRValue FromVariant(const QVariant &v);
    static TQRValue OfNumber(double d)
    {
        TQRValue v;
        v.kind = Number;
        v.number = d;
        return v;
    }
    static TQRValue OfText(const QString &s)
    {
        TQRValue v;
        v.kind = String;
        v.text = s;
        return v;
    }
    static TQRValue OfBool(bool b)
    {
        TQRValue v;
        v.kind = Bool;
        v.number = b ? 1 : 0;
        return v;
    }
    static TQRValue OfDate(TDateTime d)
    {
        TQRValue v;
        v.kind = Date;
        v.number = d;
        return v;
    }

    bool IsNull() const { return kind == Null; }
    double AsNumber() const;
    bool AsBool() const;
    QString AsText(const TFormatSettings &fs = TFormatSettings()) const;
};

// What an expression reads from the report around it.
struct TQRExprEnvironment
{
    // Resolves a field: qualifier empty for a plain name. False when unknown.
    std::function<bool(const QString &qualifier, const QString &field, QVariant &value)> Field;
    std::function<int()> PageNumber;
    std::function<TDateTime()> Now; // default: the clock
    TFormatSettings Format;
};

class TQREvaluator
{
public:
    TQREvaluator();
    ~TQREvaluator();
    TQREvaluator(const TQREvaluator &) = delete;
    TQREvaluator &operator=(const TQREvaluator &) = delete;

    // Parses the expression; throws EQRExpressionError with the position on a syntax error.
    void Prepare(const QString &expression);
    bool IsPrepared() const;
    const QString &Expression() const { return m_expression; }
    // True when the expression holds an aggregate function.
    bool IsAggregate() const;

    TQRValue Value(const TQRExprEnvironment &env) const;
    // Adds the current record to the aggregates (once per record).
    void Update(const TQRExprEnvironment &env);
    // Clears the aggregates.
    void Reset();

    // Parses and evaluates at once (no aggregates kept).
    static TQRValue Evaluate(const QString &expression, const TQRExprEnvironment &env);

    struct Node;

private:
    QString m_expression;
    std::unique_ptr<Node> m_root;
};

// Number formatting after a format of 0 # , . with up to three sections
// (positive;negative;zero) and quoted literals, as report masks use it; the
// separators printed are those of the settings.
QString QRFormatFloat(const QString &format, double value, const TFormatSettings &fs = TFormatSettings());
