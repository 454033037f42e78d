#pragma once
// Basic types and routines of the class library that the whole program shares:
// the date-time number, exceptions with their class names, and number and date
// formatting after explicit format settings (never a global that changes).
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <exception>
#include <string>

// Days since 30 Dec 1899, the fraction the time of day (the platform's date-time).
using TDateTime = double;

// Formatting settings handed to the routines that need them; the defaults are
// the German ones the program works with ("dd.mm.yyyy", decimal comma).
struct TFormatSettings
{
    QChar DecimalSeparator = QLatin1Char(',');
    QChar ThousandSeparator = QLatin1Char('.');
    QChar DateSeparator = QLatin1Char('.');
    QChar TimeSeparator = QLatin1Char(':');
    QString ShortDateFormat = QStringLiteral("dd.mm.yyyy");
    QString LongTimeFormat = QStringLiteral("hh:nn:ss");
    QString ShortTimeFormat = QStringLiteral("hh:nn");
    QString LongDateFormat = QStringLiteral("dddd, d. mmmm yyyy");
    QString TimeAMString = QStringLiteral("AM");
    QString TimePMString = QStringLiteral("PM");
    // Names of months (January first) and of days (Sunday first), as the
    // format letters mmm, mmmm, ddd and dddd print them (shared lists: a
    // copy of the settings costs no allocation).
    QStringList ShortMonthNames = GermanShortMonthNames();
    QStringList LongMonthNames = GermanLongMonthNames();
    QStringList ShortDayNames = GermanShortDayNames();
    QStringList LongDayNames = GermanLongDayNames();
    static const QStringList &GermanShortMonthNames();
    static const QStringList &GermanLongMonthNames();
    static const QStringList &GermanShortDayNames();
    static const QStringList &GermanLongDayNames();
    static TFormatSettings German() { return TFormatSettings(); }
    // Decimal point, "/" dates in "m/d/yyyy": what SQL texts and files use.
    static TFormatSettings Invariant();
};

// --- date-time numbers --------------------------------------------------------
TDateTime EncodeDate(int year, int month, int day); // throws EConvertError when invalid
bool TryEncodeDate(int year, int month, int day, TDateTime &out);
TDateTime EncodeTime(int hour, int minute, int second, int msec);
void DecodeDate(TDateTime value, int &year, int &month, int &day);
void DecodeTime(TDateTime value, int &hour, int &minute, int &second, int &msec);
TDateTime Now();
TDateTime Date();
TDateTime DateOf(TDateTime value);
QDateTime DateTimeToQDateTime(TDateTime value);
TDateTime QDateTimeToDateTime(const QDateTime &value);
TDateTime QDateToDateTime(const QDate &value);
bool IsLeapYear(int year); // Gregorian rule

// Delphi-style format: d dd ddd dddd m mm mmm mmmm yy yyyy h hh n nn s ss z zzz
// am/pm, "/" the date separator, ":" the time separator, '...' and "..." literal.
QString FormatDateTime(const QString &format, TDateTime value, const TFormatSettings &fs = TFormatSettings());
QString DateToStr(TDateTime value, const TFormatSettings &fs = TFormatSettings());
QString DateTimeToStr(TDateTime value, const TFormatSettings &fs = TFormatSettings());
// Reads a date in the settings' short date format (day, month, year order as the
// format gives it); false when it is no date.
bool TryStrToDate(const QString &text, TDateTime &out, const TFormatSettings &fs = TFormatSettings());

// --- numbers ------------------------------------------------------------------
// Shortest text with up to 15 significant digits, with the settings' separator.
QString FloatToStr(double value, const TFormatSettings &fs = TFormatSettings());
bool TryStrToFloat(const QString &text, double &out, const TFormatSettings &fs = TFormatSettings());
bool TryStrToInt(const QString &text, int &out);
int StrToIntDef(const QString &text, int def);
QString IntToStr(long long value);

// --- exceptions ---------------------------------------------------------------
// The platform's exception: a message and a class name that texts print.
class Exception : public std::exception
{
public:
    explicit Exception(QString message) : m_message(std::move(message)), m_utf8(m_message.toStdString()) {}
    ~Exception() override = default;
    const QString &Message() const { return m_message; }
    void SetMessage(const QString &m)
    {
        m_message = m;
        m_utf8 = m.toStdString();
    }
    virtual QString ClassName() const { return QStringLiteral("Exception"); }
    virtual Exception *Clone() const { return new Exception(*this); }
    [[noreturn]] virtual void Raise() const { throw *this; }
    const char *what() const noexcept override { return m_utf8.c_str(); }

private:
    QString m_message;
    std::string m_utf8;
};

#define TESSARO_EXCEPTION_CLASS(Name, Base)                                                                            \
    class Name : public Base                                                                                           \
    {                                                                                                                  \
    public:                                                                                                            \
        using Base::Base;                                                                                              \
        QString ClassName() const override { return QStringLiteral(#Name); }                                           \
        Exception *Clone() const override { return new Name(*this); }                                                  \
        [[noreturn]] void Raise() const override { throw *this; }                                                      \
    };

// The silent exception: ends an action after the user has been told why.
TESSARO_EXCEPTION_CLASS(EAbort, Exception)
TESSARO_EXCEPTION_CLASS(EConvertError, Exception)
TESSARO_EXCEPTION_CLASS(EDatabaseError, Exception)
TESSARO_EXCEPTION_CLASS(EInOutError, Exception)
TESSARO_EXCEPTION_CLASS(EAssertionFailed, Exception)

// An error of an automation or database provider, with its numeric code.
class EOleException : public Exception
{
public:
    EOleException(QString message, qint32 errorCode) : Exception(std::move(message)), m_code(errorCode) {}
    qint32 ErrorCode() const { return m_code; }
    QString ClassName() const override { return QStringLiteral("EOleException"); }
    Exception *Clone() const override { return new EOleException(*this); }
    [[noreturn]] void Raise() const override { throw *this; }

private:
    qint32 m_code;
};

[[noreturn]] void Abort(); // throws EAbort with the message "Operation aborted"
