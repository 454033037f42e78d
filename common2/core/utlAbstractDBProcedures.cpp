/*
 * Holds the one global hook record and the wrappers that database code calls, so that callers need
 * not test the slots themselves. Initialise sets two plain values and leaves the function slots
 * alone; finalise replaces the whole record. The wrappers look at the slots anew on each call, so
 * an answer depends on which hooks are filled at that moment.
 */
#include "common2/core/utlAbstractDBProcedures.h"

#include <QLocale>

TAbstractDBProcedures AbstractDBProcedures;

void utlAbstractDBProceduresInitialise()
{
    AbstractDBProcedures.CategoryLookupFieldSize = 50;
    // The record has room for one character, so only the first of the locale's separator is kept,
    // for example "," on a German system; "." steps in when the locale gives none.
    const QString point = QLocale::system().decimalPoint();
    AbstractDBProcedures.CategoryDecimalSeparator = point.isEmpty() ? QLatin1Char('.') : point.at(0);
}

void utlAbstractDBProceduresFinalise()
{
    // Assigning a fresh record also destroys the stored function objects with whatever they
    // captured, and puts the lookup size back to 0.
    AbstractDBProcedures = TAbstractDBProcedures();
}

bool CallGetCategoryListTable(TDataSet *&dataSet, QObject *owner, int context)
{
    if (AbstractDBProcedures.GetCategoryListTableEvent
        && AbstractDBProcedures.GetCategoryListTableEvent(dataSet, owner))
        return true;
    if (AbstractDBProcedures.GetCategoryListTableProc
        && AbstractDBProcedures.GetCategoryListTableProc(dataSet, owner, context))
        return true;
    // A hook that answered false may still have written a pointer; the caller must not take it for
    // a result.
    dataSet = nullptr;
    return false;
}

bool GetCategoryProperties(const QString &category, QObject *component, TkvcCategoryProperties &properties)
{
    properties = TkvcCategoryProperties();
    const TAbstractDBProcedures &p = AbstractDBProcedures;
    if (p.CategoryPropertiesEvent3 && p.CategoryPropertiesEvent3(category, component, properties))
        return true;
    if (p.CategoryPropertiesProc3 && p.CategoryPropertiesProc3(category, component, properties))
        return true;
    if (p.CategoryPropertiesEvent2
        && p.CategoryPropertiesEvent2(category, properties.Flags, properties.Scale, properties.Length))
        return true;
    if (p.CategoryPropertiesProc2
        && p.CategoryPropertiesProc2(category, properties.Flags, properties.Scale, properties.Length))
        return true;
    // This oldest form has no parameter for Scale or TableName, so a hook answering here cannot
    // set them.
    if (p.CategoryPropertiesEvent1 && p.CategoryPropertiesEvent1(category, properties.Flags, properties.Length))
        return true;
    if (p.CategoryPropertiesProc1 && p.CategoryPropertiesProc1(category, properties.Flags, properties.Length))
        return true;
    return false;
}

void TranslateBegriff(const QString &term, const QString &category, const QString &language, QObject *context,
                      QString &text)
{
    if (AbstractDBProcedures.TranslateBegriffProc)
        AbstractDBProcedures.TranslateBegriffProc(term, category, language, context, text);
    else
        text = term;
}

bool IsActionAllowed(QWidget *form, TDataSet *dataSet, quint8 action, quint8 flag)
{
    bool result = true;
    if (AbstractDBProcedures.IsActionAllowedEvent)
        result = AbstractDBProcedures.IsActionAllowedEvent(form, dataSet, action, flag);
    // This overwrites the event's answer: event false and procedure true gives true. The event has
    // still run, with any side effects it has.
    if (AbstractDBProcedures.IsActionAllowedProc)
        result = AbstractDBProcedures.IsActionAllowedProc(form, dataSet, action, flag);
    return result;
}

void CallStatementLists(QObject *updateObject, const QString &tableName, bool insert, QString &columnList,
                        QString &valueList)
{
    // Both hooks get the same two strings by reference, so the event sees what the procedure wrote
    // and can extend or replace it.
    if (AbstractDBProcedures.StatementListsProc)
        AbstractDBProcedures.StatementListsProc(updateObject, tableName, insert, columnList, valueList);
    if (AbstractDBProcedures.StatementListsEvent)
        AbstractDBProcedures.StatementListsEvent(updateObject, tableName, insert, columnList, valueList);
}
