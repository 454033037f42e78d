// The validity states, their SQL conditions run on a real database file, and
// the state colours, as tables over a fixed today.
#include "support/DeliveredDatabase.h"

#include "welding/qualification/u_tuv_cert_validity.h"
#include "welding/shell/dm_DataModule.h"

#include "common2/core/kvcDBFramework.h"
#include "platform/data/ADODB.h"
#include "platform/jet/JetEngine.h"
#include "platform/widgets/DBCtrls.h"

#include <QSet>

#include <gtest/gtest.h>

namespace {

// Gives UTF-8 text that EXPECT_EQ can compare with a plain literal and print readably when a check
// fails.
std::string s(const QString &q)
{
    return q.toStdString();
}

// Handed to the functions under test in place of the system date, so the expected results do not
// depend on the day of the run. Four weeks on is 28 February as well (31 January plus 28 days), so
// a warning of one month and one of four weeks end on the same day here.
const QDate kToday(2027, 1, 31); // a month end: one month on is 28 February

// The rows fix the order of the decisions: a missing validity column gives black, a welder who
// left or is archived gives fuchsia whatever the date, then a missing or past date gives red, a
// date up to the warning limit blue and a later one black.
TEST(CertValidityColour, TableOverAFixedToday)
{
    // A QVariant holds the validity because the rows need three kinds of value: a date, nothing at
    // all, and the number a dataset delivers for a date.
    struct Case
    {
        const char *what;
        bool hasValidity;
        QVariant validity;
        const char *status;
        int months, weeks, days;
        TColor expected;
    };
    // The same empty value gives red when there is a validity column and black when there is none;
    // hasValidity alone makes the difference.
    const QVariant none;
    // The warning period is added in the order months, weeks, days, each step starting from the
    // result of the one before. With 1, 1, 3 that is 31 January, 28 February, 7 March, 10 March:
    // 10 March is still blue and 11 March is black.
    const Case cases[] = {
        {"expired yesterday", true, QDate(2027, 1, 30), "", 1, 0, 0, clRed},
        {"valid until today counts as valid: warned, not expired", true, kToday, "", 1, 0, 0, clBlue},
        {"valid until tomorrow, warning reaches tomorrow", true, QDate(2027, 2, 1), "", 0, 0, 1, clBlue},
        {"valid until tomorrow, no warning period", true, QDate(2027, 2, 1), "", 0, 0, 0, clBlack},
        {"one calendar month on (clipped to 28 Feb) is still warned", true, QDate(2027, 2, 28), "", 1, 0, 0, clBlue},
        {"a day after the month", true, QDate(2027, 3, 1), "", 1, 0, 0, clBlack},
        {"four weeks: 28 February", true, QDate(2027, 2, 28), "", 0, 4, 0, clBlue},
        {"four weeks: 1 March", true, QDate(2027, 3, 1), "", 0, 4, 0, clBlack},
        {"months, then weeks, then days", true, QDate(2027, 3, 10), "", 1, 1, 3, clBlue},
        {"months, then weeks, then days, one on", true, QDate(2027, 3, 11), "", 1, 1, 3, clBlack},
        {"no validity date is expired", true, none, "", 1, 0, 0, clRed},
        {"archived welder whatever the date", true, QDate(2030, 1, 1), "archiviert", 1, 0, 0, clFuchsia},
        {"welder who left, expired date", true, QDate(2020, 1, 1), "ausgeschieden", 1, 0, 0, clFuchsia},
        {"status is compared exactly", true, QDate(2030, 1, 1), "Archiviert", 1, 0, 0, clBlack},
        {"other status is active", true, QDate(2020, 1, 1), "aktiv", 1, 0, 0, clRed},
        {"without a validity column", false, none, "", 1, 0, 0, clBlack},
        {"date as the dataset's number", true, QDateToDateTime(QDate(2027, 2, 3)), "", 0, 4, 0, clBlue},
    };
    for (const Case &c : cases)
        EXPECT_EQ(CertStatusColor(c.hasValidity, c.validity, c.status, c.months, c.weeks, c.days, kToday), c.expected)
            << c.what;
}

// The return value does not tell whether the strings are empty: cvsAll returns false although it
// sets a welder condition, and cvsArchived returns true although its certificate condition is
// empty.
TEST(CertValidityFilter, AllWithoutDatesHasNoCertificateTermButKeepsActiveWelders)
{
    // Both strings start with old text to show that the function replaces what it is given. The
    // PQR filter tested further down appends to its string instead.
    QString cert = "old", welder = "old";
    EXPECT_FALSE(BuildCertValidityFilter(0, 0, cvsAll, cert, welder, "Z", "P", kToday));
    EXPECT_EQ(s(cert), "");
    // NULL has to be asked for by itself, because in SQL a comparison with NULL is not true and
    // welders without a status would drop out of the list.
    EXPECT_EQ(s(welder), "(P.schwr_status IS NULL OR (P.schwr_status<>'ausgeschieden' AND "
                         "P.schwr_status<>'archiviert')) AND ");
    EXPECT_FALSE(BuildCertValidityFilter(0, 0, 9, cert, welder, "Z", "P", kToday));
    EXPECT_TRUE(BuildCertValidityFilter(0, 0, cvsArchived, cert, welder, "Z", "P", kToday));
    EXPECT_EQ(s(welder), "(P.schwr_status='ausgeschieden' OR P.schwr_status='archiviert') AND ");
    EXPECT_EQ(s(cert), "");
}

// With a date range the function returns true for each of these states, cvsAll included, which
// returns false when both dates are 0.
TEST(CertValidityFilter, ReversedDatesGiveTheSameConditions)
{
    const TDateTime a = QDateToDateTime(QDate(2027, 1, 1)), b = QDateToDateTime(QDate(2027, 6, 30));
    for (quint8 state :
         {quint8(cvsValid), quint8(cvsExpiring), quint8(cvsExpired), quint8(cvsArchived), quint8(cvsAll)}) {
        QString c1, w1, c2, w2;
        EXPECT_TRUE(BuildCertValidityFilter(a, b, state, c1, w1, "Z", "P", kToday));
        EXPECT_TRUE(BuildCertValidityFilter(b, a, state, c2, w2, "Z", "P", kToday));
        EXPECT_EQ(s(c1), s(c2)) << int(state);
        EXPECT_EQ(s(w1), s(w2));
        // The trailing AND lets a caller put the next condition straight behind this one.
        EXPECT_TRUE(c1.endsWith(") AND "));
    }
}

// The conditions run on the file: which certificates each state lists.
class CertValidityOnFile : public ::testing::Test
{
protected:
    // The rows go into the file through db before the data module opens its own connection to the
    // same file. A failed assertion here keeps the test body from running.
    void SetUp() override
    {
        db.open(delivered.fileName(), delivered.key(), false);
        db.execute("INSERT INTO qs_persn (schweisser_id, schweisser_nr, nachname, schwr_status) VALUES "
                   "(1, 'S1', 'Aktiv', NULL), (2, 'S2', 'Archiv', 'archiviert'), (3, 'S3', 'Weg', 'ausgeschieden'), "
                   "(4, 'S4', 'Sonst', 'aktiv')");
        struct Cert
        {
            int id, welder;
            QDate valid;
        };
        const Cert certs[] = {
            {10, 1, QDate(2027, 1, 30)}, // expired yesterday
            {11, 1, kToday},             // valid until today
            {12, 1, QDate(2027, 2, 1)},  // tomorrow
            {13, 1, QDate(2027, 2, 28)}, // one month on
            {14, 1, QDate(2027, 3, 1)},  // after the month
            {15, 1, QDate()},            // no date
            {16, 2, QDate(2027, 2, 10)}, // archived welder
            {17, 3, QDate(2026, 1, 1)},  // welder who left
            {18, 4, QDate(2027, 2, 10)}, // other status
        };
        // An invalid QDate is bound as an empty QVariant, so certificate 15 is stored without a
        // validity date.
        for (const Cert &c : certs)
            db.execute("INSERT INTO qs_z_287 (zeugnis_id, schweisser_id, cert_type, gueltig_aktuell) VALUES (?, ?, "
                       "'CERT2004', ?)",
                       {c.id, c.welder, c.valid.isValid() ? QVariant(c.valid) : QVariant()});
        dm = std::make_unique<TDataMod>(nullptr, QStringList{"Tessaro", "-cs", delivered.connectionString()},
                                        delivered.programFile());
        ASSERT_TRUE(dm->Connected());
    }
    // Runs the conditions for one state in a real query and collects the keys found; 0 for both
    // dates means no date range. The aliases Z and P given to the filter must be those of the
    // SELECT. Each condition is either empty or ends in AND, so the closing (1=1) completes the
    // WHERE clause in both cases.
    QSet<int> listed(quint8 state, TDateTime from = 0, TDateTime to = 0)
    {
        TADOQuery q;
        q.SetConnection(dm->db_ADO);
        QString cert, welder;
        BuildCertValidityFilter(from, to, state, cert, welder, "Z", "P", kToday, &q);
        q.SetSQLText("SELECT Z.zeugnis_id FROM qs_z_287 Z INNER JOIN qs_persn P ON Z.schweisser_id = P.schweisser_id "
                     "WHERE "
                     + cert + welder + "(1=1)");
        q.Open();
        QSet<int> ids;
        for (; !q.Eof(); q.Next())
            ids << q.FieldByName("zeugnis_id")->AsInteger();
        return ids;
    }

    WeldingUnits units;
    DeliveredDatabase delivered;
    JetDatabase db;
    // Declared last and therefore destroyed first, while the database objects above still exist.
    std::unique_ptr<TDataMod> dm;
};

// listed() passes no warning period, so the limit of the expiring state is the filter's own:
// certificate 13 of 28 February is inside it, certificate 14 of 1 March is not.
TEST_F(CertValidityOnFile, EachStateListsItsCertificates)
{
    // A certificate valid until today is valid and expiring, never expired: the
    // colour (blue) says the same. Without a date a certificate is in no dated state.
    EXPECT_EQ(listed(cvsValid), (QSet<int>{11, 12, 13, 14, 18}));
    EXPECT_EQ(listed(cvsExpiring), (QSet<int>{11, 12, 13, 18}));
    EXPECT_EQ(listed(cvsExpired), (QSet<int>{10}));
    EXPECT_EQ(listed(cvsArchived), (QSet<int>{16, 17}));
    // Certificate 15 has no date and is still listed, since cvsAll without a range sets no
    // condition on the certificate; 16 and 17 are missing because of their welders' status.
    EXPECT_EQ(listed(cvsAll), (QSet<int>{10, 11, 12, 13, 14, 15, 18}));
    const TDateTime from = QDateToDateTime(QDate(2027, 2, 1)), to = QDateToDateTime(QDate(2027, 2, 28));
    // Given in reverse on purpose. Both ends of the range count: 12 lies on the first day and 13
    // on the last, while 15 drops out for want of a date.
    EXPECT_EQ(listed(cvsAll, to, from), (QSet<int>{12, 13, 18}));
    EXPECT_EQ(listed(cvsArchived, from, to), (QSet<int>{16}));
}

// The check runs from list to colour only, because the reverse does not hold: certificate 15
// without a date is red but stands in neither list.
TEST_F(CertValidityOnFile, ListedAndColouredByOneRuleForToday)
{
    TADOQuery q;
    q.SetConnection(dm->db_ADO);
    q.SetSQLText("SELECT Z.zeugnis_id, Z.gueltig_aktuell, P.schwr_status FROM qs_z_287 Z INNER JOIN qs_persn P "
                 "ON Z.schweisser_id = P.schweisser_id");
    q.Open();
    const QSet<int> expired = listed(cvsExpired), valid = listed(cvsValid);
    for (; !q.Eof(); q.Next()) {
        // A new font for each row, so that no colour is carried over from the row before.
        TFont font;
        SetCertStatusColor(q.FieldByName("gueltig_aktuell"), font, q.FieldByName("schwr_status"), 0, 4, 0, kToday);
        const int id = q.FieldByName("zeugnis_id")->AsInteger();
        if (valid.contains(id)) {
            EXPECT_NE(font.Color, clRed) << id;
        }
        if (expired.contains(id)) {
            EXPECT_EQ(font.Color, clRed) << id;
        }
    }
}

TEST(PqrValidityFilter, KindsAndTheLimit)
{
    // The text already there must survive, since this filter appends its condition to the
    // caller's.
    QString c = "X AND ";
    EXPECT_TRUE(BuildPqrValidityFilter(0, c, 0, 4, 0, kToday));
    EXPECT_TRUE(c.startsWith("X AND (qs_pqr.datum_gueltig>="));
    QString e;
    EXPECT_FALSE(BuildPqrValidityFilter(2, e, 0, 4, 0, kToday));
    EXPECT_EQ(s(e), "");
    // One month from 31 January is clipped to 28 February; that limit and today as the lower bound
    // must both appear in the condition.
    EXPECT_TRUE(BuildPqrValidityFilter(1, e, 1, 0, 0, kToday));
    EXPECT_TRUE(e.contains(DateToStrDB(true, nullptr, QDateToDateTime(QDate(2027, 2, 28)))));
    EXPECT_TRUE(e.contains("(qs_pqr.datum_gueltig>=" + DateToStrDB(true, nullptr, QDateToDateTime(kToday)) + ")"));
}

// A PQR follows the certificates' rule for today: valid until today is still
// valid (expiring, drawn blue), never listed as expired; expired ones are red.
TEST_F(CertValidityOnFile, PqrListedAndColouredByOneRuleForToday)
{
    // The dates stand on the borders of the rule: the day before today, today, the day after, the
    // limit itself (28 February for four weeks) and a date far beyond it.
    struct Pqr
    {
        int id;
        QDate valid;
    };
    const Pqr records[] = {
        {1, kToday.addDays(-1)}, {2, kToday}, {3, kToday.addDays(1)}, {4, ValidityLimit(kToday, 0, 4, 0)},
        {5, kToday.addYears(1)},
    };
    for (const Pqr &r : records)
        db.execute("INSERT INTO qs_pqr (pqr_id, pqr_nr, pqr_revision, datum_gueltig) VALUES (?, ?, 0, ?)",
                   {r.id, QStringLiteral("P-%1").arg(r.id), r.valid});
    // Kind 3 lists what ended before today, kind 1 what ends from today up to the limit, and kind
    // 0 what is valid on the limit or longer.
    auto listedPqr = [this](int kind) {
        TADOQuery q;
        q.SetConnection(dm->db_ADO);
        QString condition;
        BuildPqrValidityFilter(kind, condition, 0, 4, 0, kToday, &q);
        q.SetSQLText("SELECT pqr_id FROM qs_pqr WHERE " + condition + "(1=1)");
        q.Open();
        QSet<int> ids;
        for (; !q.Eof(); q.Next())
            ids << q.FieldByName("pqr_id")->AsInteger();
        return ids;
    };
    EXPECT_EQ(listedPqr(3), (QSet<int>{1}));
    EXPECT_EQ(listedPqr(1), (QSet<int>{2, 3, 4}));
    // Record 4 ends exactly on the limit and so belongs to kind 1 and to kind 0.
    EXPECT_EQ(listedPqr(0), (QSet<int>{4, 5}));
    // Here red and expired must agree in both directions, which works because each record has a
    // date and no welder status is involved.
    for (const Pqr &r : records) {
        const TColor colour = CertStatusColor(true, QVariant(r.valid), QString(), 0, 4, 0, kToday);
        EXPECT_EQ(colour == clRed, listedPqr(3).contains(r.id)) << r.id;
    }
}

} // namespace
