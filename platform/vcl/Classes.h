#pragma once
// The class library's component model on Qt: a component is a QObject, its
// Name the objectName, its Owner the parent. Platform classes answer their
// class name as text (texts and translation rules print and match them); a
// class declared with Q_OBJECT answers its own C++ name.
#include <QObject>
#include <QString>
#include <QStringList>

using TComponent = QObject;
using TStrings = QStringList;
using TStringList = QStringList;

// The class name of a component as the platform would print it ("TADOQuery").
// A dynamic property "vclClassName" overrides the C++ class name, for
// components whose C++ class serves several platform classes.
QString ClassNameOf(const QObject *component);
// True when the component is of the named class or one derived from it.
bool InheritsFromClass(const QObject *component, const char *className);
// The component's owner (its parent), or nullptr.
inline QObject *OwnerOf(const QObject *component)
{
    return component ? component->parent() : nullptr;
}
// The component of the given name owned by `owner` at any depth of Qt's object
// tree (a form owns all its components), compared without regard to case as
// the platform compares component names; nullptr when there is none.
QObject *FindComponent(const QObject *owner, const QString &name);
