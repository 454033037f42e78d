/*
 * Registers the framework component globally on construction and routes menu images through it.
 * Loaded points the global menu-image hook at SetMenuItemImage, which uses the image list stored
 * by the setter. The destructor withdraws hook and registration only while this instance is still
 * the registered one.
 */
#include "common2/core/kvcFramework.h"

#include "common2/core/utlAbstractProcedures.h"

TkvcFramework::TkvcFramework(QObject *owner) : QObject(owner)
{
    setObjectName(QStringLiteral("kvcFramework"));
    FrameworkGlobals.Framework = this;
}

TkvcFramework::~TkvcFramework()
{
    // A second instance may have taken over; its hooks stay.
    if (FrameworkGlobals.Framework == this) {
        // The hook captures this instance, so leaving it installed would let it call into a
        // destroyed object.
        if (m_loaded)
            AbstractProcedures.MenuImageEvent = nullptr;
        FrameworkGlobals.Framework = nullptr;
    }
}

void TkvcFramework::Loaded()
{
    m_loaded = true;
    AbstractProcedures.MenuImageEvent = [this](TMenuItem *item, int imageIndex) { SetMenuItemImage(item, imageIndex); };
    if (Customer.isEmpty())
        Customer = QStringLiteral("unknown");
    if (FrameworkGlobals.FrameworkLoadedProc) {
        // Calling a copy keeps the running callable alive even if it replaces the global one.
        const TFrameworkLoadedProc proc = FrameworkGlobals.FrameworkLoadedProc;
        proc(this);
    }
}

void TkvcFramework::SetMenuItemImage(TMenuItem *item, int imageIndex)
{
    if (!item)
        return;
    int index = imageIndex;
    if (DefineNavigatorImagesProcedure)
        DefineNavigatorImagesProcedure(nullptr, index, item);
    // Tests the index the event left behind, so the application can suppress an image by setting
    // -1.
    if (index < 0 || index > 999)
        return;
    SetMenuImages(MenuOfItem(item), m_defaultImageList);
    SetMenuItemImageIndexValue(item, index);
}

void TkvcFramework::SetDefaultImageList(TImageList *list)
{
    m_defaultImageList = list;
}

void TkvcFramework::SetDefaultGridTitleImageList(TImageList *list)
{
    m_defaultGridTitleImageList = list;
}

void TkvcFramework::SetDebugOptions(TDebugOptions options)
{
    // Only doEnable up to doStrongDebug can be set.
    TDebugOptions kept = options & TDebugOptions(doEnable | doDesignPhase | doShowBefore | doWriteLog | doStrongDebug);
    if (kept.testFlag(doStrongDebug))
        kept |= doWriteLog;
    m_debugOptions = kept;
}

void TkvcFramework::SetDefaultLanguage(const QString &language)
{
    if (language == m_defaultLanguage)
        return;
    QString value = language;
    if (OnSetDefaultLanguage)
        OnSetDefaultLanguage(m_defaultLanguage, value);
    // If the event turns "en" into "fr", "fr" is stored, and a later request for "en" raises the
    // event again.
    m_defaultLanguage = value;
}
