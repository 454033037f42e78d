/*
 * Picks the one translatable property of a report component and runs it through TranslateProperty,
 * using the Qt property name as the key. Other report parts are claimed untouched, so that no
 * later plug-in tries them. The handler joins the shared plug-in list at initialisation and leaves
 * it at finalisation.
 */
#include "common/utlTranslatorTQR.h"

#include "common/utlTranslReport.h"
#include "platform/qr/QRControls.h"
#include "platform/qr/QRReport.h"
#include "platform/vcl/Classes.h"

namespace {

bool translate(QObject *component, const char *property, const TTranslatorPropertyProc &callback)
{
    const QString name = QString::fromLatin1(property);
    const QString current = component->property(property).toString();
    QString text;
    if (TranslateProperty(name, current, text, 0, callback))
        component->setProperty(property, text);
    // True even without a translation: the component is claimed, and the caller passes this result
    // straight on.
    return true;
}

} // namespace

bool TranslateQRComponent(QObject *component, const TTranslatorPropertyProc &callback)
{
    if (!callback || !component)
        return false;
    if (auto *label = qobject_cast<TQRLabel *>(component)) {
        // Only the success of the parsing counts here; base and code are discarded.
        QString base;
        qint16 code = 0;
        if (ParseReportLabelName(label, base, code))
            return true;
        return translate(component, "Caption", callback);
    }
    if (qobject_cast<TQuickRep *>(component))
        return translate(component, "ReportTitle", callback);
    if (qobject_cast<TQRExpr *>(component))
        return translate(component, "Expression", callback);
    if (qobject_cast<TQRMemo *>(component))
        return translate(component, "Text", callback);
    // These are matched by exact class name, ignoring case, so a descendant under another name is
    // not claimed.
    const QString cls = ClassNameOf(component);
    for (const char *claimed : {"TQRBand", "TQRSysData", "TQRDBText"})
        if (cls.compare(QLatin1String(claimed), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

void utlTranslatorTQR_Initialize()
{
    RegisterTranslatorPlugin(0, TranslateQRComponent);
}

void utlTranslatorTQR_Finalize()
{
    UnregisterTranslatorPlugin(TranslateQRComponent);
}
