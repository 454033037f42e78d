/*
 * Checks the table of framework units and the start and end that fill and empty the global hooks.
 * There is no fixture here, because the second test drives start and end itself and needs to begin
 * in the ended state.
 */
#include "common2/core/kvcCommonComp.h"
#include "common2/core/kvcFramework.h"
#include "common2/core/kvcUnits.h"
#include "common2/core/utlAbstractDBProcedures.h"
#include "common2/core/utlAbstractProcedures.h"
#include "common2/core/utlLocalize.h"

#include <gtest/gtest.h>

#include <cstring>

TEST(FrameworkUnits, TheTableStartsWithTheLowestUnits)
{
    int count = 0;
    const TkvcUnitEntry *units = frameworkUnits(count);
    ASSERT_GE(count, 5);
    EXPECT_STREQ(units[0].name, "utlStdLib");
    // Compares each pair once, so a unit entered twice is found.
    for (int i = 0; i < count; ++i)
        for (int j = i + 1; j < count; ++j)
            EXPECT_STRNE(units[i].name, units[j].name);
}

TEST(FrameworkUnits, StartFillsAndEndEmptiesTheHooks)
{
    // Fatal if an earlier test left the framework started, since the first start below would then
    // do nothing.
    ASSERT_FALSE(frameworkInitialised());
    frameworkInitialise();
    EXPECT_TRUE(frameworkInitialised());
    EXPECT_EQ(AbstractDBProcedures.CategoryLookupFieldSize, 50);
    EXPECT_TRUE(MessageBoxService::buttonText(mbYes) == "Ja" || MessageBoxService::buttonText(mbYes) == "&Yes");

    // A second start changes nothing.
    AbstractProcedures.EncodePasswordProc = [](const QString &, const QString &, const QString &, QString &r) {
        r = "h";
    };
    // The hook set by hand must survive this repeated start; a start that filled the slots anew
    // would wipe it.
    frameworkInitialise();
    EXPECT_TRUE(static_cast<bool>(AbstractProcedures.EncodePasswordProc));

    FrameworkGlobals.WriteLogProc = [](const QString &, TDebugOptions, int) { return true; };
    frameworkFinalise();
    EXPECT_FALSE(frameworkInitialised());
    EXPECT_FALSE(static_cast<bool>(AbstractProcedures.EncodePasswordProc));
    EXPECT_FALSE(static_cast<bool>(FrameworkGlobals.WriteLogProc));
    // Button texts are emptied by the end as well, so text lookups depend on a started framework.
    EXPECT_TRUE(MessageBoxService::buttonText(mbYes).isEmpty());
    frameworkFinalise(); // a second end does nothing

    // And again, as every test fixture does.
    frameworkInitialise();
    EXPECT_EQ(AbstractDBProcedures.CategoryLookupFieldSize, 50);
    frameworkFinalise();
}
