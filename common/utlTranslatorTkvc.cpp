/*
 * Translates the hint of a category box and has it reload its own texts, and claims a few
 * framework components by exact class name without asking the callback. It works as one handler in
 * the shared plug-in list.
 */
#include "common/utlTranslatorTkvc.h"
#include "common/utlStdFormIntf.h"
#include "platform/vcl/Classes.h"

#include <QVariant>

bool TranslateCategPlugin(QObject *component, const TTranslatorPropertyProc &callback)
{
    if (!callback || !component)
        return false;
    if (InheritsFromClass(component, "TwwCateg")) {
        const QVariant hint = component->property("toolTip");
        QString text;
        if (hint.isValid() && TranslateProperty(QStringLiteral("Hint"), hint.toString(), text, 0, callback))
            component->setProperty("toolTip", text);
        // Does not depend on the hint: the reload also runs when there is no toolTip or no
        // translation for it.
        if (auto *translatable = dynamic_cast<IKvcTranslatable *>(component))
            translatable->Retranslate();
        return true;
    }
    const QString name = ClassNameOf(component);
    for (const char *claimed : {"TkvcFramework", "TkvcDBFramework", "TNEinternalComponent"})
        if (name.compare(QLatin1String(claimed), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

void utlTranslatorTkvc_Initialize()
{
    RegisterTranslatorPlugin(0, TranslateCategPlugin);
}
void utlTranslatorTkvc_Finalize()
{
    UnregisterTranslatorPlugin(TranslateCategPlugin);
}
