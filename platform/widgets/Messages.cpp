/*
 * Both functions wrap a message in a TMessageEvent; only the sent one hands a Result back.
 */
#include "platform/widgets/Messages.h"

#include <QCoreApplication>

QEvent::Type TMessageEvent::EventType()
{
    static const QEvent::Type type = QEvent::Type(QEvent::registerEventType());
    return type;
}

qintptr SendMessage(QObject *receiver, int msg, qintptr wParam, qintptr lParam)
{
    if (!receiver)
        return 0;
    TMessageEvent event(msg, wParam, lParam);
    QCoreApplication::sendEvent(receiver, &event);
    return event.Result;
}

void PostMessage(QObject *receiver, int msg, qintptr wParam, qintptr lParam)
{
    // The event queue owns and deletes a posted event, so it has to come from the heap.
    if (receiver)
        QCoreApplication::postEvent(receiver, new TMessageEvent(msg, wParam, lParam));
}
