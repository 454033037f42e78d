#pragma once
// Runs the framework's units and those of the forms layer around each test,
// with the settings file in a private folder and the German interface.
#include "common/kvcCommonUnits.h"
#include "common2/core/utlLocalize.h"
#include "common2/core/utlPrgState.h"
#include "platform/widgets/Forms.h"
#include "support/ModalWindows.h"
#include "support/TempFolder.h"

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
