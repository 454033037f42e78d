/*
 * Puts the texts of controls from three component packs into another language, with one handler
 * per pack. The handlers sit in the shared plug-in list, which translateComponent goes through
 * after its built-in rules until one returns true. A handler tests the class, reads the current
 * text from a Qt property, asks the callback through TranslateProperty and writes the property
 * back only when a text came. True means the component is claimed, even if no text changed.
 */
#include "common/utlTranslatorPacks.h"
#include "platform/vcl/Classes.h"

#include <QVariant>

namespace {
// Pack controls offer their texts as the Qt properties "caption" and
// "toolTip"; a property the control lacks is left alone.
void translateQtProperty(QObject *c, const char *qtName, const QString &keyName, const TTranslatorPropertyProc &cb)
{
    const QVariant value = c->property(qtName);
    // setProperty on an undeclared name would create a dynamic property, so the control must be
    // known to have it first.
    if (!value.isValid())
        return;
    QString text;
    if (TranslateProperty(keyName, value.toString(), text, 0, cb))
        c->setProperty(qtName, text);
}

void translateCaption(QObject *c, const TTranslatorPropertyProc &cb)
{
    translateQtProperty(c, "caption", QStringLiteral("Caption"), cb);
}

void translateHint(QObject *c, const TTranslatorPropertyProc &cb)
{
    translateQtProperty(c, "toolTip", QStringLiteral("Hint"), cb);
}

bool classNamed(QObject *c, std::initializer_list<const char *> names)
{
    // Compares the object's own class name only, ignoring case; base classes do not count.
    const QString name = ClassNameOf(c);
    for (const char *n : names)
        if (name.compare(QLatin1String(n), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}
}

bool TranslateRxPlugin(QObject *component, const TTranslatorPropertyProc &callback)
{
    if (!callback || !component)
        return false;
    if (InheritsFromClass(component, "TRxLabel")) {
        translateCaption(component, callback);
        return true;
    }
    return false;
}

bool TranslateFcPlugin(QObject *component, const TTranslatorPropertyProc &callback)
{
    if (!callback || !component)
        return false;
    // Claimed with no text looked up. A descendant under another name falls through to the
    // inheritance tests below, so this test has to stay ahead of them.
    if (classNamed(component, {"TfcCustomBitBtn", "TfcCustomImageBtn", "TfcImageBtn"}))
        return true;
    if (InheritsFromClass(component, "TfcCustomBitBtn")) {
        translateCaption(component, callback);
        translateHint(component, callback);
        return true;
    }
    if (InheritsFromClass(component, "TfcCustomLabel")) {
        translateCaption(component, callback);
        return true;
    }
    return false;
}

bool TranslateLookOutPlugin(QObject *component, const TTranslatorPropertyProc &callback)
{
    if (!callback || !component)
        return false;
    if (InheritsFromClass(component, "TLookOutButton") || InheritsFromClass(component, "TLookOutPage")
        || InheritsFromClass(component, "TExpressButton")) {
        translateHint(component, callback);
        translateCaption(component, callback);
        return true;
    }
    return false;
}

void utlTranslatorRX_Initialize()
{
    RegisterTranslatorPlugin(0, TranslateRxPlugin);
}
void utlTranslatorRX_Finalize()
{
    UnregisterTranslatorPlugin(TranslateRxPlugin);
}
void utlTranslatorFc_Initialize()
{
    RegisterTranslatorPlugin(0, TranslateFcPlugin);
}
void utlTranslatorFc_Finalize()
{
    UnregisterTranslatorPlugin(TranslateFcPlugin);
}
void utlTranslatorTLookout_Initialize()
{
    RegisterTranslatorPlugin(0, TranslateLookOutPlugin);
}
void utlTranslatorTLookout_Finalize()
{
    UnregisterTranslatorPlugin(TranslateLookOutPlugin);
}
