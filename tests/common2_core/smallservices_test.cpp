/*
 * Checks four small services by their results alone: date arithmetic, a request for an automation
 * server, folder macros and the progress factory. The date and macro tests walk tables that pair
 * an input with the expected output, and the macro table is built around the running program's own
 * folder. The progress test drives one process-wide registration through a fixed sequence of
 * unset, good, unsuitable and throwing, and after each of the last two it expects the registration
 * to be gone.
 */
#include "common2/core/utlAbstractProgress.h"
#include "common2/core/utlComObj.h"
#include "common2/core/utlDateUtils.h"
#include "common2/core/utlDirMacros.h"
#include "platform/win/SpecialFolders.h"

#include <gtest/gtest.h>

// The century years carry the rule: 1900 and 2100 divide by 100 but not by 400 and get 28 days in
// February, while 2000 divides by 400 and gets 29.
TEST(DateArithmetic, DaysOfMonthFollowTheGregorianRule)
{
    const struct
    {
        int month, year, days;
    } cases[] = {{1, 2023, 31}, {2, 2023, 28}, {2, 2024, 29}, {2, 1900, 28},  {2, 2000, 29}, {2, 2100, 28},
                 {4, 2024, 30}, {7, 2024, 31}, {8, 2024, 31}, {11, 2024, 30}, {12, 2024, 31}};
    for (const auto &c : cases)
        EXPECT_EQ(DaysOfMonth(c.month, c.year), c.days) << c.month << "/" << c.year;
}

// A day that the target month lacks becomes its last day: 31 January 2004 plus one month is 29
// February. Months carry into years, so 15 May 2004 plus 14 is 15 July 2005. Days simply count on:
// 30 November plus 35 passes 31 December after 31 days and ends on 4 January.
TEST(DateArithmetic, IncDateYMD)
{
    const struct
    {
        int years, months, days;
        int y, m, d; // from
        int ey, em, ed;
    } cases[] = {
        {0, 1, 0, 2004, 1, 31, 2004, 2, 29},  {0, 6, 0, 2004, 8, 31, 2005, 2, 28},
        {0, 0, 35, 2004, 11, 30, 2005, 1, 4}, {2, 0, 0, 2004, 2, 29, 2006, 2, 28},
        {0, 14, 0, 2004, 5, 15, 2005, 7, 15}, {0, 12, 0, 2004, 12, 1, 2005, 12, 1},
        {3, 0, 0, 2020, 6, 30, 2023, 6, 30},  {0, 0, 1, 2004, 12, 31, 2005, 1, 1},
        {0, 0, 0, 2004, 3, 3, 2004, 3, 3},    {0, -1, 0, 2004, 3, 31, 2004, 2, 29},
        {0, 0, -1, 2004, 3, 1, 2004, 2, 29},
    };
    for (const auto &c : cases) {
        const TDateTime got = IncDateYMD(c.years, c.months, c.days, EncodeDate(c.y, c.m, c.d));
        int y = 0, m = 0, d = 0;
        DecodeDate(got, y, m, d);
        EXPECT_EQ(QDate(y, m, d), QDate(c.ey, c.em, c.ed))
            << c.y << "-" << c.m << "-" << c.d << " + " << c.years << "y " << c.months << "m " << c.days << "d";
    }
    // The result is a date; an invalid result gives the input back.
    const TDateTime withTime = EncodeDate(2004, 1, 31) + 0.25;
    // The 0.25 is six in the morning; it is dropped, so the result equals midnight of 29 February.
    EXPECT_DOUBLE_EQ(IncDateYMD(0, 1, 0, withTime), EncodeDate(2004, 2, 29));
    const TDateTime late = EncodeDate(9999, 12, 1);
    // One month more would be year 10000, and the next line would reach a negative year; neither
    // can be given as a date.
    EXPECT_DOUBLE_EQ(IncDateYMD(0, 1, 0, late), late);
    EXPECT_DOUBLE_EQ(IncDateYMD(-20000, 0, 0, late), late);
}

TEST(AutomationServer, FailsWithAClearError)
{
    bool created = true;
    // Both outputs start with the opposite of what is expected, which proves that they are written
    // although the call ends in an exception. The pointer is only compared, never followed.
    QObject *dispatch = reinterpret_cast<QObject *>(0x1);
    try {
        GetActiveOrCreateOleObject("Excel.Application", created, dispatch);
        FAIL() << "no error";
    } catch (const EOleSysError &e) {
        EXPECT_EQ(e.ClassName(), "EOleSysError");
        EXPECT_EQ(e.ErrorCode(), CO_E_CLASSSTRING);
        EXPECT_TRUE(e.Message().contains("Excel.Application"));
    }
    EXPECT_FALSE(created);
    EXPECT_EQ(dispatch, nullptr);
}

TEST(FolderMacros, BothWays)
{
    // The tests can run from any folder, so the expected texts are built from the actual one.
    const QString exe = ProgramDir();
    const struct
    {
        const char *cfg;
        QString path;
        QString text;
    } toMacro[] = {
        // paths compare in their case: "/opt/CFG" is another folder than "/opt/cfg"
        {"/opt/CFG", "/opt/cfg/x/y.doc", "/opt/cfg/x/y.doc"},
        {"/data/cfg", "/data/Cfg/x", "/data/Cfg/x"},
        {"/data/cfg", "/data/cfg/X", "$(CFGDIR)\\X"},
        {"/opt/cfg/", "/opt/cfg/x.doc", "$(CFGDIR)\\x.doc"},
        {"", exe + "/logos/a.bmp", "$(EXEDIR)\\logos/a.bmp"},
        {"/opt/cfg", exe + "/logos/a.bmp", "$(EXEDIR)\\logos/a.bmp"},
        {"/opt/cfg", "/elsewhere/a.bmp", "/elsewhere/a.bmp"},
        {"/opt/cfg", "/opt/cfgx/a.bmp", "/opt/cfgx/a.bmp"},
        {"/opt/cfg", "", ""},
    };
    // Only the separator after the macro becomes a backslash; the rest of the path keeps its
    // slashes. A folder matches only up to a separator, which is why "/opt/cfgx" is not taken for
    // "/opt/cfg", and a trailing slash on the configured folder makes no difference.
    for (const auto &c : toMacro) {
        QString text;
        PathToDirMacro(c.cfg, c.path, text);
        EXPECT_EQ(text, c.text) << c.path.toStdString();
    }
    const struct
    {
        const char *cfg;
        QString text;
        QString path;
    } toPath[] = {
        {"", "$(EXEDIR)\\logos\\a.bmp", exe + "/logos/a.bmp"},
        {"/opt/cfg", "$(cfgdir)\\x\\y.doc", "/opt/cfg/x/y.doc"},
        {"/opt/cfg/", "$(CFGDIR)/x.doc", "/opt/cfg/x.doc"},
        {"", "$(CFGDIR)\\x.doc", "$(CFGDIR)\\x.doc"},
        {"/opt/cfg", "plain/path", "plain/path"},
        {"/opt/cfg", "", ""},
    };
    // Macro names match in either case and backslashes turn into slashes. With no configured
    // folder, "$(CFGDIR)\\x.doc" comes back untouched, backslash included.
    for (const auto &c : toPath) {
        QString path;
        DirMacroToPath(c.cfg, c.text, path);
        EXPECT_EQ(path, c.path) << c.text.toStdString();
    }
    // a long path is kept whole
    QString path;
    DirMacroToPath("", "$(EXEDIR)\\" + QString(2000, 'a'), path);
    // The 1 is the separator between the program folder and the 2000 letters.
    EXPECT_EQ(path.size(), exe.size() + 1 + 2000);
    DirMacroToPath("/opt/cfg", "$(CFGDIR)\\" + QString(3000, 'b'), path);
    EXPECT_EQ(path, "/opt/cfg/" + QString(3000, 'b'));
}

namespace {
class Progress : public IKvcProgress
{
public:
    void Start(int steps) override { started = steps; }
    void SetPosition(int position) override { last = position; }
    // Starting at -1 tells a method that was not called from one called with 0.
    int started = -1, last = -1;
};
// Has the base class the registration asks for but not the progress interface, so it can be made
// yet not handed out.
class NoProgress : public TkvcInterfacedObject
{};
} // namespace

TEST(ProgressObjects, MadeOnlyWithARegisteredClass)
{
    std::unique_ptr<IKvcProgress> progress;
    // The registration is global, so it is emptied first to be independent of earlier tests.
    ProgressClass = nullptr;
    EXPECT_FALSE(CreateProgress(progress, 10));
    EXPECT_EQ(progress, nullptr);

    ProgressClass = []() -> TkvcInterfacedObject * { return new Progress; };
    ASSERT_TRUE(CreateProgress(progress, 10));
    auto *p = dynamic_cast<Progress *>(progress.get());
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->started, 10);
    progress->SetPosition(3);
    EXPECT_EQ(p->last, 3);

    ProgressClass = []() -> TkvcInterfacedObject * { return new NoProgress; };
    EXPECT_FALSE(CreateProgress(progress, 1));
    // An unsuitable class is unregistered by the failed call, so it is not tried again.
    EXPECT_FALSE(static_cast<bool>(ProgressClass));

    // The exception must not leave CreateProgress; it counts as a failure and also ends the
    // registration.
    ProgressClass = []() -> TkvcInterfacedObject * { throw std::runtime_error("no"); };
    EXPECT_FALSE(CreateProgress(progress, 1));
    EXPECT_FALSE(static_cast<bool>(ProgressClass));
}
