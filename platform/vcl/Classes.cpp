#include "platform/vcl/Classes.h"

#include <QMetaObject>
#include <QVariant>

QString ClassNameOf(const QObject *component)
{
    if (!component)
        return QString();
    const QVariant over = component->property("vclClassName");
    if (over.isValid() && !over.toString().isEmpty())
        return over.toString();
    QString name = QString::fromLatin1(component->metaObject()->className());
    const int colon = name.lastIndexOf(QLatin1Char(':'));
    return colon >= 0 ? name.mid(colon + 1) : name;
}

bool InheritsFromClass(const QObject *component, const char *className)
{
    if (!component || !className)
        return false;
    if (ClassNameOf(component).compare(QLatin1String(className), Qt::CaseInsensitive) == 0)
        return true;
    for (const QMetaObject *m = component->metaObject(); m; m = m->superClass()) {
        QString n = QString::fromLatin1(m->className());
        const int colon = n.lastIndexOf(QLatin1Char(':'));
        if (colon >= 0)
            n = n.mid(colon + 1);
        if (n.compare(QLatin1String(className), Qt::CaseInsensitive) == 0)
            return true;
    }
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
