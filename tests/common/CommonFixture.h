#pragma once
// Runs the framework's units and those of the forms layer around each test,
// with the settings file in a private folder and the German interface.
#include "support/TempFolder.h"
#include "common/kvcCommonUnits.h"
#include "common2/core/utlLocalize.h"
#include "common2/core/utlPrgState.h"
#include "platform/widgets/Forms.h"

#include <QApplication>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <gtest/gtest.h>

class CommonFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(temp.isValid());
        commonInitialise();
        PrgStateXMLFile = temp.file(QStringLiteral("Tessaro.cfg.xml"));
        SetCurrentLanguage(7);
        Application::ResetTerminated();
        Application::SetTerminateHandler([] {});
    }
    void TearDown() override
    {
        Application::SetTerminateHandler(nullptr);
        Application::ResetTerminated();
        SetCurrentLanguage(7);
        commonFinalise();
    }

    TempFolder temp;
};

// Runs `action` on the modal window with the given object name as soon as it
// is shown; fails the test when none appears.
inline void WhenModalShown(const QString &objectName, std::function<void(QWidget *)> action, int attempt = 0)
{
    QTimer::singleShot(attempt == 0 ? 0 : 10, [objectName, action, attempt] {
        QWidget *modal = QApplication::activeModalWidget();
        if (!modal || modal->objectName() != objectName) {
            for (QWidget *w : QApplication::topLevelWidgets())
                if (w->isVisible() && w->objectName() == objectName
                    && w->windowModality() == Qt::ApplicationModal)
                    modal = w;
        }
        if (modal && modal->objectName() == objectName) {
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
