/*
 * Gives the program one shared category manager and passes category changes on to whatever shows
 * them. The manager is made on first demand from a registered factory. If there is none, a change
 * is handled here by walking the object tree and refreshing the matching combo boxes.
 * TAbstractCategManager2 adds a list of attached controls that does not keep them alive.
 */
#include "common/utlAbstractCategManager.h"

#include "common2/core/kvcCommonComp.h"
#include "common2/core/kvcDBFramework.h"
#include "platform/data/DB.h"

#include <QApplication>
#include <QWidget>

TCategManagerClass CategManagerClass;

namespace {
std::unique_ptr<TAbstractCategManager> g_manager;

void reloadControls(QObject *component, const QString &category)
{
    // The interface is not a QObject, so only dynamic_cast can find it; the search goes on into
    // the children whether or not this object matched.
    if (auto *control = dynamic_cast<IKvcCategControl *>(component)) {
        QString own;
        control->GetCategory(own);
        if (own.compare(category, Qt::CaseInsensitive) == 0)
            control->Refresh();
    }
    for (QObject *child : component->children())
        reloadControls(child, category);
}
}

bool TAbstractCategManager::GetDisplayText(QObject *, TDataSet *, QString &)
{
    return false;
}

TAbstractCategManager2::~TAbstractCategManager2() = default;

void TAbstractCategManager2::AttachControl(QObject *control)
{
    if (!m_controls)
        m_controls = std::make_unique<QList<QPointer<QObject>>>();
    m_controls->append(QPointer<QObject>(control));
}

void TAbstractCategManager2::DetachControl(QObject *control)
{
    if (!m_controls)
        return;
    // Runs backwards because removeAt shifts the later entries down; entries whose control has
    // been destroyed are dropped on the way.
    for (qsizetype i = m_controls->size() - 1; i >= 0; --i)
        if (m_controls->at(i).isNull() || m_controls->at(i).data() == control)
            m_controls->removeAt(i);
}

bool GetCategManager(TAbstractCategManager *&manager)
{
    // While no factory is set this stays null and is tried again on the next call, so a manager
    // unit may register late.
    if (!g_manager && CategManagerClass)
        g_manager = CategManagerClass();
    manager = g_manager.get();
    return manager != nullptr;
}

void NotifyCategoryChanged(QObject *root, const QString &category, const QString &language)
{
    TAbstractCategManager *manager = nullptr;
    if (GetCategManager(manager)) {
        manager->CategoryChanged(nullptr, category, language);
        return;
    }
    // Without a manager every combo box of the category reloads itself, and
    // the framework's category table is read again.
    const bool isApplication = !root || root == QCoreApplication::instance();
    if (isApplication) {
        TkvcDBFramework *db = nullptr;
        if (GetKvcDBFramework(db, nullptr) && db)
            if (auto *table = qobject_cast<TDataSet *>(db->CategTable()); table && table->Active()) {
                table->Close();
                table->Open();
            }
        for (QWidget *top : QApplication::topLevelWidgets())
            reloadControls(top, category);
        return;
    }
    reloadControls(root, category);
}

void utlAbstractCategManager_Initialize() {}

void utlAbstractCategManager_Finalize()
{
    // A later GetCategManager would make a new instance, as the factory stays set.
    g_manager.reset();
}

bool IsGermanLanguage(const QString &language)
{
    return language.compare(QStringLiteral("DE"), Qt::CaseInsensitive) == 0;
}
