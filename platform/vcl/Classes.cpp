#include "platform/vcl/Classes.h"

#include <QMetaObject>
#include <QVariant>

#include <cstring>

namespace {
// The class name without its namespace, as a view of the meta object's own text.
QLatin1StringView bareClassName(const char *name)
{
    const char *colon = std::strrchr(name, ':');
    return QLatin1StringView(colon ? colon + 1 : name);
}

// The override is a dynamic property: only an object that carries dynamic
// properties can have one, so the others are spared the search through
// their classes' declared properties (this is asked for every control of a
// window, many times over).
QString overriddenClassName(const QObject *component)
{
    if (component->dynamicPropertyNames().isEmpty())
        return QString();
    return component->property("vclClassName").toString();
}
} // namespace

QString ClassNameOf(const QObject *component)
{
    if (!component)
        return QString();
    const QString over = overriddenClassName(component);
    if (!over.isEmpty())
        return over;
    return QString(bareClassName(component->metaObject()->className()));
}

bool InheritsFromClass(const QObject *component, const char *className)
{
    if (!component || !className)
        return false;
    const QLatin1StringView wanted(className);
    const QString over = overriddenClassName(component);
    if (!over.isEmpty() && over.compare(wanted, Qt::CaseInsensitive) == 0)
        return true;
    for (const QMetaObject *m = component->metaObject(); m; m = m->superClass())
        if (bareClassName(m->className()).compare(wanted, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

QObject *FindComponent(const QObject *owner, const QString &name)
{
    if (!owner || name.isEmpty())
        return nullptr;
    // A form owns every component on it, however deeply Qt nests the widgets.
    const auto all = owner->findChildren<QObject *>();
    for (QObject *child : all)
        if (child->objectName().compare(name, Qt::CaseInsensitive) == 0)
            return child;
    return nullptr;
}
