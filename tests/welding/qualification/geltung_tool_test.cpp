// The command-line tool works out a certificate given as name=value pairs on
// a copy of the delivered database and prints the range and the messages.
#include "support/DeliveredDatabase.h"

#include "platform/jet/JetEngine.h"

#include <QFileInfo>
#include <QProcess>

#include <gtest/gtest.h>

namespace {

// Google Test builds a new fixture for each test, so every test gets its own DeliveredDatabase and
// the rows added in SetUp.
class GeltungTool : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure here makes Google Test skip the test body, so an unbuilt tool is
        // reported once with a hint rather than as a series of wrong exit codes.
        ASSERT_TRUE(QFileInfo(tool).isExecutable()) << "build the geltung tool: " << qPrintable(tool);
        JetDatabase db;
        db.open(delivered.fileName(), delivered.key(), false);
        // The older-standards test refers to these two rows by id: werkstoff_1=12 has to come out
        // as group W01 and szw_1=4 as type B in zeugnis_bez. Changing an id or a value here breaks
        // that test.
        db.execute("INSERT INTO qs_stoff (werkstoff_id, werkstoff_nr, bezeichnung, gruppe_en287) VALUES "
                   "(12, '1.0425', 'P265GH', 'W01')");
        db.execute("INSERT INTO qs_szw (szw_id, umhuellungstyp) VALUES (4, 'B')");
    }

    // Returns the tool's exit code, or -1 if it crashed, so a crash cannot pass for one of the
    // expected codes. Only standard output reaches out; text on standard error is not captured.
    int run(const QStringList &args, QString &out, bool withKey = true)
    {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // Key store, configuration and data directories point into the test's own folder, so
        // results do not depend on the account that runs the tests.
        env.insert("TESSARO_KEYSTORE_DIR", delivered.folder() + "/user");
        env.insert("XDG_CONFIG_HOME", delivered.folder() + "/config");
        env.insert("XDG_DATA_HOME", delivered.folder() + "/data");
        // The environment is inherited, so leaving the variable alone would not be enough: a
        // GELTUNG_KEY exported in the developer's shell would reach the tool.
        if (withKey)
            env.insert("GELTUNG_KEY", delivered.key());
        else
            env.remove("GELTUNG_KEY");
        p.setProcessEnvironment(env);
        // The database path comes first, then the pairs. No shell is involved, so values with
        // spaces such as "EN 287-1" need no quoting.
        p.start(tool, QStringList{delivered.fileName()} + args);
        EXPECT_TRUE(p.waitForFinished(60000));
        out = QString::fromUtf8(p.readAllStandardOutput());
        return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    }

    DeliveredDatabase delivered;
    // GELTUNG_TOOL must be defined by the build as a string literal, since QStringLiteral accepts
    // nothing else.
    const QString tool = QStringLiteral(GELTUNG_TOOL);
};

// The order matters to the tests: dicke must stay at index 6, where the bad-input test replaces
// it.
const QStringList kWorkedCase = {"zeug_regelwerk=EN 287-1",
                                 "cert_type=CERT2004",
                                 "prozess=MAG-Schweißen",
                                 "zeugnis_nahtart=P BW",
                                 "werkstoff_gruppe=1.2",
                                 "szw_gruppe=S",
                                 "dicke=10",
                                 "schwposition=PA/PF",
                                 "badsicherung=ss nb"};

} // namespace

TEST_F(GeltungTool, PrintsTheRangeOfAPlateButtWeld)
{
    QString out;
    ASSERT_EQ(run(kWorkedCase, out), 0) << out.toStdString();
    const QStringList lines = out.split('\n', Qt::SkipEmptyParts);
    // Whole lines are compared, so "gb_dicke_bis = 200" would not satisfy "gb_dicke_bis = 20".
    // Output order is free, and EXPECT lets one run report every missing line.
    for (const char *line :
         {"gb_werkstoffgr = 1.1, 1.2, 1.4", "gb_halbzeug = P, T", "gb_nahtart = BW, FW",
          "gb_prozess = 135, 136 (nur M)", "gb_szw_1 = S, M", "gb_schwposition = PA, PB, PF",
          "gb_badsicherung = ss nb, ss mb, bs (FW: sl, ml)", "gb_dicke_von = 3", "gb_dicke_bis = 20",
          "gb_durchm_von = 150", "gb_durchm_rem = PA, PB", "zeugnis_bez = EN 287-1 135 P BW 1.2 S t10 PA/PF ss nb"})
        EXPECT_TRUE(lines.contains(QString::fromUtf8(line))) << line << "\n" << out.toStdString();
}

TEST_F(GeltungTool, PrintsTheMessagesAndFailsOnBadInput)
{
    QString out;
    QStringList args = kWorkedCase;
    // Index 6 is "dicke=10". The zero is echoed in the message as 0,0, with a decimal comma and
    // one decimal place.
    args.replace(6, "dicke=0");
    EXPECT_EQ(run(args, out), 1);
    EXPECT_TRUE(out.contains("Meldungen (Feld dicke, Seite 1):")) << out.toStdString();
    EXPECT_TRUE(out.contains("  Eingabe 0,0 ist für die Dicke nicht zulässig!")) << out.toStdString();
}

// Code 2 covers both an unknown name and a known name without "=", while 3 is expected when
// GELTUNG_KEY is unset. Calculation messages give 1 instead.
TEST_F(GeltungTool, RefusesUnknownFieldsAndAWrongKey)
{
    QString out;
    EXPECT_EQ(run({"no_such_field=1"}, out), 2);
    EXPECT_EQ(run({"dicke"}, out), 2);
    EXPECT_EQ(run(kWorkedCase, out, false), 3);
}

TEST_F(GeltungTool, RunsTheCalculatorOfTheOlderStandards)
{
    QString out;
    ASSERT_EQ(
        run({"zeug_regelwerk=EN 287-1:1992", "cert_type=CERT", "werkstoff_1=12", "szw_1=4", "prozess=E-Handschweißen",
             "zeugnis_nahtart=T BW", "dicke=8", "durchmesser=114.3", "schwposition=PF", "badsicherung=ss nb"},
            out),
        0)
        << out.toStdString();
    const QStringList lines = out.split('\n', Qt::SkipEmptyParts);
    // The limits follow from the input: thickness 8 gives an upper bound of 2 x 8 = 16, and
    // diameter 114.3 gives 0.5 x 114.3 = 57,15 up to 2 x 114.3 = 228,6. Input uses a decimal point
    // here, output a comma.
    for (const char *line :
         {"gb_werkstoffgr = W01", "gb_halbzeug = P, T", "gb_prozess = 111", "gb_szw_1 = A, B, R, RA, RB, RC, RR",
          "gb_schwposition = PA, PB, PD, PE, PF", "gb_dicke_von = 3", "gb_dicke_bis = 16", "gb_durchm_von = 57,15",
          "gb_durchm_bis = 228,6", "zeugnis_bez = EN 287-1 111 T BW W01 B t08 D114 PF ss nb"})
        EXPECT_TRUE(lines.contains(QString::fromUtf8(line))) << line << "\n" << out.toStdString();
}

TEST_F(GeltungTool, RunsTheCalculatorOfIso9606_3To5)
{
    QString out;
    const QStringList copper = {"zeug_regelwerk=EN ISO 9606-3",
                                "cert_type=CERT2004",
                                "werkstoff_gruppe=W31",
                                "prozess=Gasschweißen",
                                "zeugnis_nahtart=P BW",
                                "dicke=2",
                                "dicke_max=6",
                                "schwposition=PA",
                                "badsicherung=ss nb",
                                "szw_gruppe=S"};
    ASSERT_EQ(run(copper, out), 0) << out.toStdString();
    const QStringList lines = out.split('\n', Qt::SkipEmptyParts);
    // With dicke=2 and dicke_max=6 the expected range is exactly 2 to 6, and zeugnis_bez carries
    // only the smaller value, as t2.
    for (const char *line :
         {"gb_werkstoffgr = W31, W33, W34, W35", "gb_prozess = 311", "gb_dicke_von = 2", "gb_dicke_bis = 6",
          "gb_durchm_von = 150", "zeugnis_bez = EN ISO 9606-3 311 P BW W31 S t2 PA ss nb"})
        EXPECT_TRUE(lines.contains(QString::fromUtf8(line))) << line << "\n" << out.toStdString();

    QStringList inverted = copper;
    // In this list index 6 is dicke_max, not dicke. The maximum 1,5 lies below the thickness 2,
    // and the message must name dicke_max as the field at fault. The value also shows that a
    // decimal comma is accepted as input.
    inverted.replace(6, "dicke_max=1,5");
    EXPECT_EQ(run(inverted, out), 1);
    EXPECT_TRUE(out.contains("Meldungen (Feld dicke_max, Seite 1):")) << out.toStdString();
    EXPECT_TRUE(out.contains("  Die maximale Dicke 1,5 darf nicht kleiner als die Dicke 2,0 sein!"))
        << out.toStdString();
}
