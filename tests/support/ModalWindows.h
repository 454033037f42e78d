#pragma once
// Acts on a modal window as soon as it is shown, so a test can answer a
// dialog the code under test runs with its own event loop.
#include <QApplication>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <gtest/gtest.h>

// Runs `action` on the modal window with the given object name once it is
// shown; fails the test when none appears within about two seconds.
inline void WhenModalShown(const QString &objectName, std::function<void(QWidget *)> action, int attempt = 0)
{
    QTimer::singleShot(attempt == 0 ? 0 : 10, [objectName, action, attempt] {
        QWidget *modal = QApplication::activeModalWidget();
        if (!modal || modal->objectName() != objectName) {
            modal = nullptr;
            for (QWidget *w : QApplication::topLevelWidgets())
                if (w->isVisible() && w->objectName() == objectName && w->windowModality() == Qt::ApplicationModal)
                    modal = w;
        }
        if (modal) {
            action(modal);
            return;
        }
        if (attempt > 200) {
            ADD_FAILURE() << "no modal window " << objectName.toStdString();
            if (QWidget *other = QApplication::activeModalWidget())
                other->close();
            return;
        }
        WhenModalShown(objectName, action, attempt + 1);
    });
}
