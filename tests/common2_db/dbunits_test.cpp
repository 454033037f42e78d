// The database layer's units started in their order: the Jet dialect answers
// through the hooks, the fallback rights are in place, and everything is
// cleared again at the end.
#include "common2/core/kvcCommonComp.h"
#include "common2/core/kvcDBFramework.h"
#include "common2/core/utlAbstractDBProcedures.h"
#include "common2/db/kvcDBUnits.h"
#include "common2/db/utlAbstractUserPerm.h"
#include "common2/db/utlStdDBText.h"
#include "platform/win/SpecialFolders.h"
#include "support/ScriptedMessageBoxes.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>
#include <memory>

class DBUnits : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(temp.isValid());
        SetLogFileName(temp.file(QStringLiteral("test.log")));
        SetUserTempPathOverride(temp.file(QStringLiteral("tmp")));
        boxes = std::make_unique<ScriptedMessageBoxes>();
        dbUnitsInitialise();
    }
    void TearDown() override
    {
        dbUnitsFinalise();
        boxes.reset();
        SetUserTempPathOverride(QString());
        SetLogFileName(QString());
    }
    TempFolder temp;
    std::unique_ptr<ScriptedMessageBoxes> boxes;
};

TEST_F(DBUnits, TheJetDialectAnswersOnceTheUnitsHaveStarted)
{
    ASSERT_TRUE(dbUnitsInitialised());
    TkvcDBFramework fw;
    fw.SetDefaultTableOwner(QStringLiteral("kv"));
    fw.SetDatabaseVendor(dvMSJet);
    const TDateTime june15 = EncodeDate(2004, 6, 15);
    EXPECT_EQ(DateToStrDB(true, nullptr, june15), QStringLiteral("# 6/15/2004#"));
    EXPECT_EQ(SQLStr(QStringLiteral("a\"b")), QStringLiteral("'a'+CHAR(0x22)+'b'"));
    // Under "dd.mm.yyyy" the day is written by the framework, a date with
    // time by the dialect.
    fw.SetDateFormatDB(QStringLiteral("dd.mm.yyyy"));
    EXPECT_EQ(DateToStrDB(false, nullptr, june15), QStringLiteral("15.06.2004"));
    EXPECT_EQ(DateTimeToStrDB(true, nullptr, june15 + EncodeTime(7, 30, 0, 0)),
              QStringLiteral("# 6/15/2004  7:30: 0#"));
    EXPECT_EQ(GetAuthorities(nullptr, &fw), kvcTableAuthorities);
}

TEST_F(DBUnits, TheEndClearsTheHooks)
{
    dbUnitsFinalise();
    EXPECT_FALSE(dbUnitsInitialised());
    EXPECT_FALSE(AbstractDBProcedures.StrToSQLProc);
    EXPECT_FALSE(FrameworkGlobals.BeforeConnectProc);
    EXPECT_FALSE(FallbackAuthoritiesProc);
    EXPECT_EQ(SQLStr(QStringLiteral("a\"b")), QStringLiteral("'a\"b'"));
    dbUnitsInitialise();
    EXPECT_TRUE(AbstractDBProcedures.StrToSQLProc);
}
