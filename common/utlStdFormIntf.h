#pragma once
// The small interfaces through which windows, their controls and the main
// window reach each other without knowing their classes. Query them with
// dynamic_cast; they are not reference counted and never own the object.
#include <QtGlobal>

class QWidget;

// A window or control that can put its texts into another language.
class IKvcTranslatable
{
public:
    virtual ~IKvcTranslatable() = default;
    // Puts the texts again into the object's current language.
    virtual void Retranslate() = 0;
    // Translates the object from its current language into Language.
    virtual void SetLanguage(quint16 language) = 0;
};

// A window that takes part in the program-wide questions and notices.
class IKvcFormNotify
{
public:
    virtual ~IKvcFormNotify() = default;
    virtual void QueryAllowed(bool &allowed) = 0;
    virtual void PermissionsChanged() = 0;
};

// Offered by the main window: document windows tell it about themselves.
class IKvcWindowList
{
public:
    virtual ~IKvcWindowList() = default;
    virtual void FormActivated(QWidget *form) = 0;
    virtual void FormChanged(QWidget *form) = 0;
    virtual void FormCreated(QWidget *form) = 0;
    virtual void FormDestroyed(QWidget *form) = 0;
};
