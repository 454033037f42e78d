#pragma once
// Window messages between the program's windows: a custom QEvent that carries
// the platform's message number and its two parameters, delivered at once
// (SendMessage) or queued (PostMessage). The numbers stay those of the
// platform (WM_USER + n), since texts and handlers name them.
#include <QEvent>
#include <QObject>

constexpr int WM_USER = 1024;

class TMessageEvent : public QEvent
{
public:
    // The one event type under which every message travels.
    static QEvent::Type EventType();

    TMessageEvent(int msg, qintptr wParam, qintptr lParam)
        : QEvent(EventType()), Msg(msg), WParam(wParam), LParam(lParam)
    {}

    int Msg;
    qintptr WParam;
    qintptr LParam;
    qintptr Result = 0;
};

// Delivers the message to the receiver now and answers its result
// (0 when there is no receiver).
qintptr SendMessage(QObject *receiver, int msg, qintptr wParam, qintptr lParam);
// Queues the message; it is delivered when control returns to the event loop.
void PostMessage(QObject *receiver, int msg, qintptr wParam, qintptr lParam);
