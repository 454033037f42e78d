/*
 * Builds the parameter and master-field lines for the log and decides whether their values may
 * appear. StatementNamesUserTables compares the words of a statement with the framework's users
 * and rights tables, and callers pass its answer on as the hide flag. The append functions extend
 * the caller's string and leave the fields and parameters unchanged.
 */
#include "common2/db/kvcDataSetLog.h"

#include "common2/core/kvcCommonComp.h"
#include "common2/core/kvcDBFramework.h"

#include <QRegularExpression>

namespace {

QString quoted(const QString &text)
{
    return QLatin1Char('"') + text + QLatin1Char('"');
}

// A table name without its owner, in lower case.
QString bareTable(const QString &name)
{
    // Cuts at the last dot, so "db.dbo.Users" and "USERS" both become "users".
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return (dot < 0 ? name : name.mid(dot + 1)).trimmed().toLower();
}

} // namespace

bool StatementNamesUserTables(const QString &sql)
{
    TkvcDBFramework *fw = nullptr;
    // Without a framework there are no table names to compare with, so nothing is hidden.
    if (!GetKvcDBFramework(fw, nullptr) || !fw)
        return false;
    QStringList tables;
    for (const QString &name :
         {fw->UsersTableName(), fw->UserPermTableName(), fw->UserProhibitionTableName(), fw->GroupMembersTableName()})
        if (!bareTable(name).isEmpty())
            tables << bareTable(name);
    if (tables.isEmpty())
        return false;
    // Dots, brackets and quotes belong to a word, so "[dbo].[Users]" is found whole, stripped to
    // "dbo.Users" and compared as "users". A match anywhere counts, even an alias or a column of
    // that name, which hides too much rather than too little.
    static const QRegularExpression word(QStringLiteral("[\\w$.\\[\\]\"`]+"));
    for (auto it = word.globalMatch(sql); it.hasNext();) {
        QString w = it.next().captured(0);
        w.remove(QLatin1Char('[')).remove(QLatin1Char(']')).remove(QLatin1Char('"')).remove(QLatin1Char('`'));
        if (tables.contains(bareTable(w)))
            return true;
    }
    return false;
}

QString LoggedParamValue(const TParam *param, bool hideValue)
{
    // Tested before hiding, so a hidden parameter still shows whether it had a value.
    if (param->IsNull())
        return QStringLiteral("NULL");
    if (hideValue)
        return QStringLiteral("***");
    return param->AsString();
}

void AppendLoggedParams(QString &list, const TParams &params, bool hideValues)
{
    for (int i = 0; i < params.Count(); ++i) {
        const TParam *p = params.Items(i);
        list += QStringLiteral("\r\n    ") + p->Name();
        // The first case that fits wins: a missing parameter type or data type is reported in
        // place of the value, since either explains a failing open better. Quotes around strings
        // make leading and trailing blanks visible.
        if (p->ParamType() == ptUnknown)
            list += QStringLiteral(" ParamType=ptUnknown");
        else if (p->DataType() == ftUnknown)
            list += QStringLiteral(" DataType=ftUnknown");
        else if (p->IsNull())
            list += QStringLiteral("=NULL");
        else if (hideValues)
            list += QStringLiteral("=***");
        else if (IsStringFieldType(p->DataType()))
            list += QLatin1Char('=') + quoted(p->AsString());
        else
            list += QLatin1Char('=') + p->AsString();
    }
}

// The caller picks the text getter through the member pointer. It is called in the last two
// branches alone, after the tests for a missing, null or hidden field.
void AppendLoggedMasterValue(QString &list, const QString &name, const TField *field, QString (TField::*text)() const,
                             bool hideValue)
{
    list += QStringLiteral("\r\n    ") + name;
    if (!field)
        list += QStringLiteral(" not found");
    else if (field->IsNull())
        list += QStringLiteral("=NULL");
    else if (hideValue)
        list += QStringLiteral("=***");
    else if (IsStringFieldType(field->DataType()))
        list += QLatin1Char('=') + quoted((field->*text)());
    else
        list += QLatin1Char('=') + (field->*text)();
}
