#pragma once
// The database-side hook record: answers that lower database units ask for
// and that the SQL dialect, the category definitions or the application give.
// A pair is an event and a procedure for the same question; unless a wrapper
// says otherwise the event is asked first and the procedure only when the
// event is empty or does not answer.
#include "platform/vcl/SysUtils.h"

#include <QChar>
#include <QString>
#include <functional>

class QObject;
class QWidget;
class TDataSet;
class TField;
class TMessageEvent;

// What the category mechanism knows of a category.
struct TkvcCategoryProperties
{
    quint32 Flags = 0;
    int Length = 0;
    int Scale = 0;
    QString TableName;
};

// Filled by the category window before a term is posted.
struct TkvcSaveCategoryContext
{
    QString Setting1;
    QString Setting2;
    QString NewTerm;
    QString NewTranslation;
    QString OldTerm;
    QString OldTranslation;
};

using TStatementListsProc = std::function<void(QObject *updateObject, const QString &tableName, bool insert,
                                               QString &columnList, QString &valueList)>;
using TGetCategoryListTableEvent = std::function<bool(TDataSet *&dataSet, QObject *owner)>;
using TGetCategoryListTableProc = std::function<bool(TDataSet *&dataSet, QObject *owner, int context)>;
using TCategoryPropertiesProc1 = std::function<bool(const QString &category, quint32 &flags, int &length)>;
using TCategoryPropertiesProc2 = std::function<bool(const QString &category, quint32 &flags, int &scale, int &length)>;
using TCategoryPropertiesProc3 =
    std::function<bool(const QString &category, QObject *component, TkvcCategoryProperties &properties)>;
// False cancels the edit and ends the post silently.
using TSaveCategoryProc =
    std::function<bool(QWidget *categoryWindow, TkvcSaveCategoryContext &context, void *windowData, int &flag)>;
using TTranslateBegriffProc = std::function<void(const QString &term, const QString &category, const QString &language,
                                                 QObject *context, QString &text)>;
using TFormatCategoryDecimalProc = std::function<bool(int scale, QString &text, double value)>;
using TNormalizeCategoryDecimalProc = std::function<bool(QString &text, int scale)>;
using TCategoryDecimalTooLongProc = std::function<bool(const QString &text, int length, int scale)>;
// The dialect's literals and conditions; `context` decides nothing and may be nullptr.
using TDateToSQLProc = std::function<void(bool quote, QObject *context, QString &text, TDateTime date)>;
using TStrToSQLProc = std::function<void(const QString &value, bool quote, QString &text)>;
using TFloatToSQLProc = std::function<void(int precision, int digits, double value, QString &text)>;
using TFieldConditionProc = std::function<void(TField *field, const QString &columnName, QString &text)>;
using TStrConditionProc = std::function<void(const QString &value, const QString &columnName, QString &text)>;
// Opens the category maintenance window (once), positioned on the category
// key the message carries; answers the window, or nullptr when it was not opened.
using TShowCategoriesFormProc =
    std::function<QWidget *(QObject *application, int listMode, TMessageEvent *message, QObject *dbContext)>;
using TIsActionAllowedProc = std::function<bool(QWidget *form, TDataSet *dataSet, quint8 action, quint8 flag)>;

// Action codes asked of IsActionAllowed.
constexpr quint8 kaaPrintOrSaveReport = 19;
constexpr quint8 kaaStartReport = 20;

struct TAbstractDBProcedures
{
    TStatementListsProc StatementListsEvent;
    TStatementListsProc StatementListsProc;
    TGetCategoryListTableEvent GetCategoryListTableEvent;
    TGetCategoryListTableProc GetCategoryListTableProc;
    TCategoryPropertiesProc1 CategoryPropertiesEvent1;
    TCategoryPropertiesProc1 CategoryPropertiesProc1;
    TCategoryPropertiesProc2 CategoryPropertiesEvent2;
    TCategoryPropertiesProc2 CategoryPropertiesProc2;
    TCategoryPropertiesProc3 CategoryPropertiesEvent3;
    TCategoryPropertiesProc3 CategoryPropertiesProc3;
    TSaveCategoryProc SaveCategoryProc;
    TTranslateBegriffProc TranslateBegriffProc;
    // Filled by the category window's unit; no caller in the framework needs it.
    TShowCategoriesFormProc ShowCategoriesFormProc;
    int CategoryLookupFieldSize = 0;
    QChar CategoryDecimalSeparator;
    TFormatCategoryDecimalProc FormatCategoryDecimalProc;
    TNormalizeCategoryDecimalProc NormalizeCategoryDecimalProc;
    TCategoryDecimalTooLongProc CategoryDecimalTooLongProc;
    TDateToSQLProc DateToSQLProc;
    TDateToSQLProc DateTimeToSQLProc;
    TStrToSQLProc StrToSQLProc;
    TFloatToSQLProc FloatToSQLProc;
    TFieldConditionProc FieldConditionProc;
    TStrConditionProc StrConditionProc;
    TStrConditionProc LikeConditionProc;
    TIsActionAllowedProc IsActionAllowedEvent;
    TIsActionAllowedProc IsActionAllowedProc;
};

extern TAbstractDBProcedures AbstractDBProcedures;

// Sets CategoryLookupFieldSize to 50 and CategoryDecimalSeparator to the
// system's decimal separator; the end empties the record.
void utlAbstractDBProceduresInitialise();
void utlAbstractDBProceduresFinalise();

// The event with (dataset, owner), then the procedure with (dataset, owner,
// context); the first True wins. Neither: dataset nullptr and False.
bool CallGetCategoryListTable(TDataSet *&dataSet, QObject *owner, int context = 0);
// Clears the record, then asks pair 3, pair 2 and pair 1, event before
// procedure each time; the first True wins.
bool GetCategoryProperties(const QString &category, QObject *component, TkvcCategoryProperties &properties);
// language "DE" or "EN"; text = the term itself when no translation unit is present.
void TranslateBegriff(const QString &term, const QString &category, const QString &language, QObject *context,
                      QString &text);
// Both event and procedure are asked when set; the procedure's answer wins.
// True when neither is set.
bool IsActionAllowed(QWidget *form, TDataSet *dataSet, quint8 action, quint8 flag);
// The procedure first, then the event, both when set (the update object
// before it joins an INSERT or UPDATE statement).
void CallStatementLists(QObject *updateObject, const QString &tableName, bool insert, QString &columnList,
                        QString &valueList);
