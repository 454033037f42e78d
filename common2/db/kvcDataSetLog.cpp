#include "common2/db/kvcDataSetLog.h"

namespace {

QString quoted(const QString &text) { return QLatin1Char('"') + text + QLatin1Char('"'); }

} // namespace

void AppendLoggedParams(QString &list, const TParams &params)
{
    for (int i = 0; i < params.Count(); ++i) {
        const TParam *p = params.Items(i);
        list += QStringLiteral("\r\n    ") + p->Name();
        if (p->ParamType() == ptUnknown)
            list += QStringLiteral(" ParamType=ptUnknown");
        else if (p->DataType() == ftUnknown)
            list += QStringLiteral(" DataType=ftUnknown");
        else if (p->IsNull())
            list += QStringLiteral("=NULL");
        else if (IsStringFieldType(p->DataType()))
            list += QLatin1Char('=') + quoted(p->AsString());
        else
            list += QLatin1Char('=') + p->AsString();
    }
}

void AppendLoggedMasterValue(QString &list, const QString &name, const TField *field,
                             QString (TField::*text)() const)
{
    list += QStringLiteral("\r\n    ") + name;
    if (!field)
        list += QStringLiteral(" not found");
    else if (field->IsNull())
        list += QStringLiteral("=NULL");
    else if (IsStringFieldType(field->DataType()))
        list += QLatin1Char('=') + quoted((field->*text)());
    else
        list += QLatin1Char('=') + (field->*text)();
}
