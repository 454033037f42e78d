#pragma once
// A test fixture that starts the framework's units before each test and ends
// them after it, with the log and the temporary folder in a private folder
// and every message box answered from a script.
#include "common2/core/kvcCommonComp.h"
#include "common2/core/kvcUnits.h"
#include "platform/win/SpecialFolders.h"
#include "support/ScriptedMessageBoxes.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>
#include <memory>

class FrameworkFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(temp.isValid());
        SetLogFileName(temp.file(QStringLiteral("test.log")));
        SetUserTempPathOverride(temp.file(QStringLiteral("tmp")));
        boxes = std::make_unique<ScriptedMessageBoxes>();
        frameworkInitialise();
    }

    void TearDown() override
    {
        frameworkFinalise();
        boxes.reset();
        SetUserTempPathOverride(QString());
        SetLogFileName(QString());
    }

    TempFolder temp;
    std::unique_ptr<ScriptedMessageBoxes> boxes;
};
