#pragma once
// The SQL dialect: how a date, a date with time, a string or a number is
// written as an SQL literal, how a condition on a field or a value is
// written, whether the database wants a login, and what happens right after
// connecting. TAbstractBase answers for an ISO-style engine; a dialect
// overrides what its engine does differently (utlMSJetBase).
//
// Lower code never calls the dialect directly: the unit's initialisation
// installs the connect hooks of the framework globals and the literal and
// condition hooks of the database-side hook record, and each hook asks for
// the dialect object and calls its operation.
#include "platform/data/DB.h"
#include "platform/vcl/SysUtils.h"

#include <QObject>
#include <QString>
#include <QVariant>
#include <functional>
#include <memory>

class TkvcDBFramework;

// What a field condition needs to know of a field: its name, type and current
// value. SQLFieldValueOf makes one from a dataset field.
struct TSQLFieldValue
{
    QString FieldName;
    TFieldType DataType = ftUnknown;
    QVariant Value;
    bool IsNull = true;
};
TSQLFieldValue SQLFieldValueOf(const TField *field);

class TAbstractBase
{
public:
    // The connection the dialect serves (the framework's defaultDatabase).
    explicit TAbstractBase(QObject *connection);
    virtual ~TAbstractBase();
    TAbstractBase(const TAbstractBase &) = delete;
    TAbstractBase &operator=(const TAbstractBase &) = delete;

    QObject *Connection() const { return m_connection; }

    virtual bool NeedsLogin() = 0;
    // "yyyy-mm-dd", in apostrophes with the flag.
    virtual void DateToSQL(bool quote, QString &text, TDateTime date);
    // The date form + " hh:nn:ss", in apostrophes with the flag.
    virtual void DateTimeToSQL(bool quote, QString &text, TDateTime dateTime);
    // Apostrophes and backslashes doubled, in apostrophes with the flag.
    virtual void StrToSQL(const QString &value, bool quote, QString &text);
    // Fixed notation with "." and the given decimals, trailing zeros cut.
    virtual void FloatToSQL(int precision, int digits, double value, QString &text);
    // column = the field's value as a literal of its type; an empty or null
    // value matches NULL (and '' or 0 for texts and whole numbers). Throws
    // EDatabaseError for a blob field or a value that is no valid number.
    virtual void FieldCondition(const TSQLFieldValue &field, const QString &columnName, QString &text);
    virtual void StrCondition(const QString &value, const QString &columnName, QString &text);
    // "*" and "?" become "%" and "_"; with a wildcard a LIKE, else "=".
    virtual void LikeCondition(const QString &value, const QString &columnName, QString &text);
    virtual void AfterConnect();

private:
    QObject *m_connection;
};

// Makes the dialect object for a connection.
using TDialectClass = std::function<std::unique_ptr<TAbstractBase>(QObject *connection)>;

// The dialect unit registers its class when it starts and clears it when it ends.
void RegisterDialectClass(TDialectClass dialectClass);
void UnregisterDialectClass();

// The dialect object, made from the registered class on the first call with
// the global DB framework's defaultDatabase and kept until the unit ends.
// Without a registered class: EAssertionFailed (a programming fault).
TAbstractBase *GetDefaultDialect();
// The component is not used for the choice.
TAbstractBase *GetDialect(QObject *component);

// The connect hooks: before connecting the login method follows whether the
// dialect wants a login; after connecting the dialect's AfterConnect runs.
void DialectBeforeConnect(TkvcDBFramework *dbFramework);
void DialectAfterConnect(TkvcDBFramework *dbFramework);

// Unit start and end (see kvcUnits): the first start installs the hooks, the
// last end clears them and frees the dialect object.
void utlAbstractBaseInitialise();
void utlAbstractBaseFinalise();

// Shared by the dialects and the SQL text builders.
namespace kvcsql {
// Trims characters up to the blank (control characters too) at both ends.
QString TrimText(const QString &text);
// Every `what` in `text` doubled.
QString DoubleChar(const QString &text, QChar what);
// The number for SQL: "." as separator, trailing zeros and a trailing "."
// removed; never fewer than 15 significant digits.
QString FloatText(int precision, int digits, double value, QChar separator = QLatin1Char('.'));
// True when something was replaced ("*" to "%", "?" to "_").
bool Wildcards(QString &text);

// Field types by how a condition writes their values.
bool IsTextType(TFieldType type);
bool IsIntegerClass(TFieldType type); // the integer field class and its descendants
bool IsFloatType(TFieldType type);    // float, currency, BCD, FMT-BCD
bool IsBinaryType(TFieldType type);   // blobs and bytes: never compared
// The field's value checked and written for SQL; EDatabaseError when the value
// is not of the kind.
QString IntegerLiteral(const TSQLFieldValue &field);
double FloatValue(const TSQLFieldValue &field);
QString BooleanLiteral(const TSQLFieldValue &field);
TDateTime DateValue(const TSQLFieldValue &field);
// The field condition with the given literal writers for texts, dates and
// date-times.
QString FieldConditionText(const TSQLFieldValue &field, const QString &columnName,
                           const std::function<QString(const QString &)> &stringLiteral,
                           const std::function<QString(TDateTime)> &dateLiteral,
                           const std::function<QString(TDateTime)> &dateTimeLiteral);
} // namespace kvcsql
