// The certificate list of the welding-task search on a real database file:
// the welders who hold a certificate of the current row's type, each with all
// his test pieces, the second piece marked, the search's sort order, a block
// continued on the next page under the welder's name, the type reaching the
// SQL only as a literal, and both languages read back from PDF.
#include "CertReportFixture.h"

#include "welding/qualification/r_cert_en_list.h"

namespace {

// The three welders cover the cases of the type filter: Albers holds CERT2004 and MACHINE, Bode
// holds CERT2004 twice, Claus holds MACHINE alone. A list for CERT2004 must therefore show the
// first two and leave out the third.
class CertificateListReport : public CertReportFixture
{
protected:
    void SetUp() override
    {
        CertReportFixture::SetUp();
        welder(1, "S-01", "Albers", "Anna", QVariant(), "KST-1", "PN-1");
        welder(2, "S-02", "Bode", "Bernd", QVariant(), "KST-2", "PN-2");
        welder(3, "S-03", "Claus", "Carl", QVariant(), "KST-3", "PN-3");
        // The two dates are the current and the maximum validity. The last argument adds a second
        // test piece to the certificate, and no other certificate here has one.
        cert(10, 1, "CERT2004", kToday.addMonths(6), kToday.addYears(2), "P-10", "Anna 135 P BW", true);
        cert(11, 1, "MACHINE", kToday.addMonths(2), kToday.addYears(1), "P-11", "Anna 12 mech");
        // Bode's two certificates run in opposite order by date: this one ends first by current
        // validity (one month) but last by maximum validity (three years), the next one the other
        // way round (nine months, one year). The sort tests rest on this, so a change to these
        // dates can make them meaningless.
        cert(20, 2, "CERT2004", kToday.addMonths(1), kToday.addYears(3), "P-20", "Bernd 141 T BW");
        cert(21, 2, "CERT2004", kToday.addMonths(9), kToday.addYears(1), "P-21", "Bernd 111 P FW");
        cert(30, 3, "MACHINE", kToday.addMonths(3), kToday.addYears(1), "P-30", "Carl 12 mech");
    }
    // Prints through the same free function that starts the report, and returns the text of each
    // page. The defaults stand for a search without conditions. Conditions are SQL fragments that
    // end in " AND ", because more SQL follows them.
    QStringList list(const QString &name, const QString &type, const QString &welderCondition = QString(),
                     const QString &sort = QString(), const QString &pieces = QString(),
                     const QString &certs = QString(), quint8 state = 5)
    {
        return printed([&] { PrintCertEnList(nullptr, nullptr, type, welderCondition, state, sort, pieces, certs); },
                       name);
    }
    // One joined text lets a test compare positions across page breaks, where an earlier index
    // means printed earlier.
    static QString all(const QStringList &pages) { return pages.join(QLatin1Char('\n')); }
};

TEST_F(CertificateListReport, WeldersOfTheTypeWithAllTheirPiecesInGermanAndEnglish)
{
    const QString de = all(list(QStringLiteral("list_de"), QStringLiteral("CERT2004")));
    // The texts include the headings, Anna's row and two computed dates: 31.07.2027 is her current
    // validity, six months after the test's today, and 31.01.2029 her maximum, two years after it.
    for (const char *text : {"Schweißerzeugnisse",
                             "Alle",
                             "Personal-Nr.",
                             "St.Nr.",
                             "Zeugnisbezeichnung",
                             "Prüf-Nr.",
                             "Dokumenten-/ WPS-Nr.",
                             "aktuell",
                             "maximal",
                             "gültig bis",
                             "Albers,Anna",
                             "PN-1",
                             "S-01",
                             "Anna 135 P BW",
                             "(Teil 2)",
                             "P-10",
                             "WPS-10",
                             "31.07.2027",
                             "31.01.2029",
                             "Schweißtechnik",
                             "Unterschrift:",
                             "gedruckt am",
                             "Seite 1"})
        EXPECT_TRUE(has(de, QString::fromUtf8(text))) << text << "\n" << de.toStdString();
    // Only holders of the type are listed, with every certificate they hold.
    EXPECT_TRUE(has(de, QStringLiteral("Anna 12 mech")));
    EXPECT_TRUE(has(de, QStringLiteral("Bernd 141 T BW")));
    // Claus holds no certificate of the type, so not even his name may appear.
    EXPECT_FALSE(has(de, QStringLiteral("Claus")));
    // The mark is searched without its blank because letters() removes blanks, which makes the
    // count independent of how the PDF spaces its text. One is right, since a single certificate
    // has a second piece.
    EXPECT_EQ(letters(de).count(QStringLiteral("(Teil2)")), 1);
    // The column "Personal-Nr." shows the welder's personnel number, not his cost centre.
    EXPECT_TRUE(has(de, QStringLiteral("PN-2")));
    EXPECT_FALSE(has(de, QStringLiteral("KST-1")));
    EXPECT_LT(de.indexOf(QStringLiteral("Albers")), de.indexOf(QStringLiteral("Bode")));

    // The same data is printed again in English. Only the report's own words may change, and the
    // German piece mark must be gone.
    SetCurrentLanguage(9);
    const QString en = all(list(QStringLiteral("list_en"), QStringLiteral("CERT2004")));
    for (const char *text : {"Welder certificates", "All", "Personnel no.", "Piece no.", "Designation of certificate",
                             "Test no.", "Documents/ WPS no.", "current", "Maximum", "Valid until", "(Part 2)",
                             "Welding technique", "Signature:", "printed on", "Page 1"})
        EXPECT_TRUE(has(en, QLatin1String(text))) << text << "\n" << en.toStdString();
    EXPECT_FALSE(has(en, QStringLiteral("(Teil 2)")));
    EXPECT_EQ(boxes.count(), 0);
}

TEST_F(CertificateListReport, SortOfTheSearchAndItsConditions)
{
    // Surname descending orders the welders.
    const QString down = all(list(QStringLiteral("list_desc"), QStringLiteral("CERT2004"), QString(),
                                  QStringLiteral("Qs_persn.nachname DESC")));
    EXPECT_LT(down.indexOf(QStringLiteral("Bode")), down.indexOf(QStringLiteral("Albers"))) << down.toStdString();
    // With a certificate condition the certificates follow the sort column and meet the condition.
    const QString byCurrent =
        all(list(QStringLiteral("list_current"), QStringLiteral("CERT2004"), QString(),
                 QStringLiteral("gueltig_aktuell"), QString(), QStringLiteral("(Qs_z_287.cert_type='CERT2004') AND ")));
    // Current validity ascending: the 141 ends after one month, the 111 after nine.
    EXPECT_LT(byCurrent.indexOf(QStringLiteral("Bernd 141")), byCurrent.indexOf(QStringLiteral("Bernd 111")))
        << byCurrent.toStdString();
    // Without a certificate condition Anna's machine certificate is printed as well. The condition
    // removes it, although she stays on the list with her other one.
    EXPECT_FALSE(has(byCurrent, QStringLiteral("Anna 12 mech")));
    // With no sort text the certificates go by maximum validity ascending, so the 111 (one year)
    // comes before the 141 (three years), the reverse of the list above.
    const QString byMaximum = all(list(QStringLiteral("list_max"), QStringLiteral("CERT2004"), QString(), QString(),
                                       QString(), QStringLiteral("(Qs_z_287.cert_type='CERT2004') AND ")));
    EXPECT_LT(byMaximum.indexOf(QStringLiteral("Bernd 111")), byMaximum.indexOf(QStringLiteral("Bernd 141")));
    // A test-piece condition written for Qs_z_prf picks welders and pieces.
    const QString pieces = all(list(QStringLiteral("list_pieces"), QStringLiteral("CERT2004"), QString(), QString(),
                                    QStringLiteral("(Qs_z_prf.zeugnis_bez LIKE '%141%') AND "), QString(), 0));
    // The condition works on two levels: Albers has no piece with 141 and drops out as a welder,
    // while Bode stays but loses his 111. The state 0 passed here shows up as "Gültige" in the
    // print.
    EXPECT_TRUE(has(pieces, QStringLiteral("Bernd 141 T BW"))) << pieces.toStdString();
    EXPECT_FALSE(has(pieces, QStringLiteral("Bernd 111")));
    EXPECT_FALSE(has(pieces, QStringLiteral("Albers")));
    EXPECT_TRUE(has(pieces, QString::fromUtf8("Gültige")));
    // A welder condition keeps to its welders.
    const QString one =
        all(list(QStringLiteral("list_welder"), QStringLiteral("CERT2004"),
                 QStringLiteral("(Qs_persn.schweisser_nr = 'S-02') AND "), QString(), QString(), QString(), 3));
    EXPECT_TRUE(has(one, QStringLiteral("Bode")));
    EXPECT_FALSE(has(one, QStringLiteral("Albers")));
    EXPECT_TRUE(has(one, QStringLiteral("Abgelaufene")));
}

// Every column of the list's two queries sorts, with its direction, whether
// or not the search had conditions.
TEST_F(CertificateListReport, EverySortColumnOfTheGridKeepsItsDirection)
{
    struct Case
    {
        // The sort text as the search hands it over, then the two orders expected from it, one for
        // the welder query and one for the certificate query.
        const char *sort, *welderOrder, *certOrder;
    };
    // The first column of the text decides, and it changes the order of one query alone. A column
    // of Qs_persn sorts the welders, one of Qs_z_287 or Qs_z_prf the certificates, where Qs_z_prf
    // becomes the alias PRF. So "Qs_persn.schweisser_nr DESC, Qs_z_287.pruef_nr" leaves the
    // certificates as they were. A column without a table gets one, and the direction is written
    // out: "pruefdatum desc" becomes "Qs_z_287.pruefdatum DESC".
    const Case cases[] = {
        {"", "Qs_persn.nachname", "Qs_z_287.gueltig_max ASC"},
        {"Qs_persn.nachname, Qs_persn.vorname, Qs_z_287.gueltig_aktuell", "Qs_persn.nachname ASC",
         "Qs_z_287.gueltig_max ASC"},
        {"Qs_z_287.gueltig_max DESC", "Qs_persn.nachname", "Qs_z_287.gueltig_max DESC"},
        {"gueltig_max", "Qs_persn.nachname", "Qs_z_287.gueltig_max ASC"},
        {"Qs_z_287.zeugnis_nr DESC", "Qs_persn.nachname", "Qs_z_287.zeugnis_nr DESC"},
        {"Qs_z_287.pruefdatum", "Qs_persn.nachname", "Qs_z_287.pruefdatum ASC"},
        {"pruefdatum desc", "Qs_persn.nachname", "Qs_z_287.pruefdatum DESC"},
        {"Qs_z_prf.zeugnis_bez DESC", "Qs_persn.nachname", "PRF.zeugnis_bez DESC"},
        {"Qs_z_287.beleg_nr", "Qs_persn.nachname", "Qs_z_287.beleg_nr ASC"},
        {"Qs_z_prf.zeugnis_teil_nr DESC", "Qs_persn.nachname", "PRF.zeugnis_teil_nr DESC"},
        {"Qs_persn.personal_nr DESC", "Qs_persn.personal_nr DESC", "Qs_z_287.gueltig_max ASC"},
        {"Qs_persn.schweisser_nr DESC, Qs_z_287.pruef_nr", "Qs_persn.schweisser_nr DESC", "Qs_z_287.gueltig_max ASC"},
        {"Qs_persn.kostenstelle", "Qs_persn.kostenstelle ASC", "Qs_z_287.gueltig_max ASC"},
        // Text that names no column of the list changes nothing.
        {"Qs_z_prf.gb_prozess DESC", "Qs_persn.nachname", "Qs_z_287.gueltig_max ASC"},
        {"gueltig_max; DROP TABLE qs_persn", "Qs_persn.nachname", "Qs_z_287.gueltig_max ASC"},
        {"(SELECT 1) DESC", "Qs_persn.nachname", "Qs_z_287.gueltig_max ASC"},
    };
    for (const Case &c : cases) {
        // Both orders start with the list's defaults because SortOrders changes at most one of
        // them and leaves the other as passed in. The welder default has no direction, so
        // "Qs_persn.nachname ASC" shows that the text was recognised and not merely ignored.
        QString welderOrder = QStringLiteral("Qs_persn.nachname");
        QString certOrder = QStringLiteral("Qs_z_287.gueltig_max ASC");
        Tcert_en_list_Rep::SortOrders(QString::fromUtf8(c.sort), welderOrder, certOrder);
        EXPECT_EQ(welderOrder.toStdString(), c.welderOrder) << c.sort;
        EXPECT_EQ(certOrder.toStdString(), c.certOrder) << c.sort;
    }
    // Printed: the maximum validity descending puts Bernd's 141 (three years) first.
    const QString byMaximum = all(list(QStringLiteral("list_max_desc"), QStringLiteral("CERT2004"), QString(),
                                       QStringLiteral("Qs_z_287.gueltig_max DESC")));
    // Three years against one, so descending order must turn the pair round compared with the
    // ascending print that follows.
    EXPECT_LT(byMaximum.indexOf(QStringLiteral("Bernd 141")), byMaximum.indexOf(QStringLiteral("Bernd 111")))
        << byMaximum.toStdString();
    const QString byMaximumUp = all(list(QStringLiteral("list_max_asc"), QStringLiteral("CERT2004"), QString(),
                                         QStringLiteral("Qs_z_287.gueltig_max ASC")));
    EXPECT_LT(byMaximumUp.indexOf(QStringLiteral("Bernd 111")), byMaximumUp.indexOf(QStringLiteral("Bernd 141")));
    // Without a condition too: current validity descending puts Bernd's 111 (nine months) first.
    const QString byCurrent = all(list(QStringLiteral("list_current_desc"), QStringLiteral("CERT2004"), QString(),
                                       QStringLiteral("Qs_z_287.gueltig_aktuell DESC")));
    EXPECT_LT(byCurrent.indexOf(QStringLiteral("Bernd 111")), byCurrent.indexOf(QStringLiteral("Bernd 141")))
        << byCurrent.toStdString();
    EXPECT_EQ(boxes.count(), 0);
}

// A query that fails reaches the report's exception routine with the
// database's text instead of printing an empty list.
TEST_F(CertificateListReport, AFailedQueryIsReportedNotPrintedAsAnEmptyList)
{
    // The answer has to be set before printing, because the message box comes up during the call.
    boxes.answer(mbOK);
    // The condition names a column that does not exist, so the database itself rejects the welder
    // query.
    const QStringList pages = list(QStringLiteral("list_failed"), QStringLiteral("CERT2004"),
                                   QStringLiteral("(Qs_persn.no_such_column = 1) AND "));
    EXPECT_TRUE(pages.isEmpty()) << pages.join(QLatin1Char('\n')).toStdString();
    // ASSERT stops the test here if no box came up, since last() below needs one.
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_TRUE(boxes.last().text.contains(QStringLiteral("no_such_column"))) << boxes.last().text.toStdString();
}

TEST_F(CertificateListReport, TheTypeIsAValueNeverSql)
{
    // The report is used directly, without printing, so that the SQL text and the open query can
    // be examined.
    Tcert_en_list_Rep report;
    // The type contains quotes that would end the literal and add a condition that is true for all
    // rows. The expected SQL has each quote doubled, which keeps the whole text inside one
    // literal.
    report.SetSelection(QStringLiteral("CERT2004') OR ('1'='1"), QString(), 5, QString(), QString(), QString());
    EXPECT_TRUE(report.WelderSql().contains(QStringLiteral("(Qs_z_287.cert_type = 'CERT2004'') OR (''1''=''1')")))
        << report.WelderSql().toStdString();
    ASSERT_TRUE(report.cert_QE->Active());
    // The query runs without error and finds nobody, because no certificate has a type of that
    // literal name. Had the condition taken effect, welders would be found.
    EXPECT_EQ(report.cert_QE->RecordCount(), 0);
    // An empty search hands over an empty type: nobody is listed.
    report.SetSelection(QString(), QString(), 5, QString(), QString(), QString());
    // The query must be open and empty here too. An empty type must not turn into a search without
    // a type.
    ASSERT_TRUE(report.cert_QE->Active());
    EXPECT_EQ(report.cert_QE->RecordCount(), 0);
    const QString empty = all(list(QStringLiteral("list_empty"), QString()));
    EXPECT_FALSE(has(empty, QStringLiteral("Albers")));
    EXPECT_FALSE(has(empty, QStringLiteral("Bode")));
    // A sort text that names no known column changes no order and never reaches the SQL.
    report.SetSelection(QStringLiteral("CERT2004"), QString(), 5, QStringLiteral("1; DROP TABLE qs_persn"), QString(),
                        QString());
    // The SQL ends with the default order, so nothing of the sort text was appended to it.
    EXPECT_TRUE(report.WelderSql().endsWith(QStringLiteral("ORDER BY Qs_persn.nachname")));
    // Two, although three certificates have the type: this query returns welders, and Bode counts
    // once despite his two certificates.
    EXPECT_EQ(report.cert_QE->RecordCount(), 2);
}

TEST_F(CertificateListReport, ABlockRunningOverAPageIsContinuedUnderTheWelder)
{
    // The pointers from qPrintable refer to temporary texts that live until the end of the cert
    // call. They must not be kept in variables outside it. The 90 rows make Bode's block longer
    // than a page.
    for (int k = 0; k < 90; ++k)
        cert(1000 + k, 2, "CERT2004", kToday.addDays(k), kToday.addYears(1).addDays(k),
             qPrintable(QStringLiteral("Q-%1").arg(k)), qPrintable(QStringLiteral("Long%1 135").arg(k)));
    // Zander sorts behind Bode and gets a long block as well, so the list has both a continued
    // block and a change of welder within its later pages.
    welder(4, "S-04", "Zander", "Zoe", QVariant(), "PN-4");
    for (int k = 0; k < 70; ++k)
        cert(2000 + k, 4, "CERT2004", kToday.addDays(k), kToday.addYears(1).addDays(k),
             qPrintable(QStringLiteral("R-%1").arg(k)), qPrintable(QStringLiteral("Zoe%1 135").arg(k)));
    const QStringList pages = list(QStringLiteral("list_long"), QStringLiteral("CERT2004"));
    // The comparison below needs a page before and a page after the break, so the test stops if
    // the list came out too short.
    ASSERT_GE(pages.size(), 3);
    EXPECT_FALSE(has(pages[0], QStringLiteral("(Fortsetzung)")));
    // Each later page starts with the welder whose block the page before ended in.
    for (int p = 1; p < pages.size(); ++p) {
        // The owner of the block is the welder whose name comes last on the page before. A name
        // that is missing gives -1 and loses the comparison. On a page that merely continues a
        // block, the name printed with the mark is the one found.
        const QString previous = letters(pages[p - 1]);
        const QString owner =
            previous.lastIndexOf(QStringLiteral("Zander,Zoe")) > previous.lastIndexOf(QStringLiteral("Bode,Bernd"))
                ? QStringLiteral("Zander,Zoe")
                : QStringLiteral("Bode,Bernd");
        const QString page = letters(pages[p]);
        // Name and mark stand next to each other once the blanks are gone, so a mark under the
        // wrong welder is not accepted.
        const qsizetype continued = page.indexOf(owner + QStringLiteral("(Fortsetzung)"));
        // Unless the block ended with the page: then the next welder starts without it.
        const bool blockEnded = owner == QLatin1String("Bode,Bernd") && !page.contains(QStringLiteral("Long"))
                                && !page.contains(QStringLiteral("Bernd1"));
        // The exception applies to Bode's block alone, because Zander's is the last one and a page
        // after it starts can only continue it. His block has ended when the page shows neither a
        // "Long" piece nor one of his two original ones, which read "Bernd141" and "Bernd111"
        // without blanks.
        if (blockEnded)
            EXPECT_LT(continued, 0) << p;
        else
            EXPECT_GE(continued, 0) << p << "\n" << pages[p].toStdString();
        // The mark belongs at the top of the page and nowhere else, so a continued page has it
        // exactly once.
        EXPECT_EQ(page.count(QStringLiteral("(Fortsetzung)")), blockEnded ? 0 : 1) << p;
    }
}

TEST_F(CertificateListReport, AWelderStartingAPageIsNoContinuation)
{
    welder(4, "S-04", "Zander", "Zoe", QVariant(), "PN-4");
    for (int k = 0; k < 5; ++k)
        cert(2000 + k, 4, "CERT2004", kToday.addDays(k), kToday.addYears(1).addDays(k),
             qPrintable(QStringLiteral("R-%1").arg(k)), qPrintable(QStringLiteral("Zoe%1 135").arg(k)));
    // One report object serves all rounds. SetSelection is called anew in each, after the rows
    // have changed.
    Tcert_en_list_Rep report;
    int startsWithWelder = 0, startsWithPiece = 0;
    // Bernd's block grows one piece at a time, so that page 2 begins once
    // inside his block and once with Zoe's block.
    for (int n = 40; n <= 75; ++n) {
        // Ids 1000 to 1999 are the rows added for Bode in the round before. They must go, or the
        // same ids would be inserted twice. His certificates 20 and 21 and Zander's from 2000 on
        // stay.
        db.execute("DELETE FROM qs_z_prf WHERE zeugnis_id >= 1000 AND zeugnis_id < 2000");
        db.execute("DELETE FROM qs_z_287 WHERE zeugnis_id >= 1000 AND zeugnis_id < 2000");
        for (int k = 0; k < n; ++k)
            cert(1000 + k, 2, "CERT2004", kToday.addDays(k), kToday.addYears(1).addDays(k),
                 qPrintable(QStringLiteral("Q-%1").arg(k)), qPrintable(QStringLiteral("Long%1 135").arg(k)));
        report.SetSelection(QStringLiteral("CERT2004"), QString(), 5, QString(), QString(), QString());
        // Lays out the pages in memory, where each item has a text and a position. That is more
        // exact than text read back from a PDF.
        report.cert_en_list_QRep->Prepare();
        // With few rows everything may fit on one page, and then there is no page start to judge.
        if (report.cert_en_list_QRep->PageCount() < 2)
            continue;
        // Start values that mean "not found": -1 lies above any printed line, 1e9 below it, so the
        // comparisons work without extra flags.
        double continuedAt = -1, firstPiece = 1e9, firstWelder = 1e9;
        QString pieceOwner, continuedName;
        const auto &items = report.cert_en_list_QRep->Pages().at(1)->Items();
        // The mark's position is needed first, because the next loop uses it to tell two uses of a
        // welder's name apart.
        for (const TQRPageItem &i : items)
            if (i.kind == TQRPageItem::Text && i.text == QLatin1String("(Fortsetzung)"))
                continuedAt = i.rect.top();
        for (const TQRPageItem &i : items) {
            if (i.kind != TQRPageItem::Text)
                continue;
            // A name on the same line as the mark, within one unit, belongs to the continuation.
            // Any other name opens a new block, and the highest of these is kept.
            const bool name = i.text == QLatin1String("Bode,Bernd") || i.text == QLatin1String("Zander,Zoe");
            if (name && qAbs(i.rect.top() - continuedAt) < 1)
                continuedName = i.text;
            else if (name)
                firstWelder = std::min(firstWelder, i.rect.top());
            // The blank in "Bernd " picks his two original pieces. The name lines begin with the
            // surname and so do not count as pieces, neither "Bode,Bernd" nor "Zander,Zoe".
            const bool bernds = i.text.startsWith(QLatin1String("Long")) || i.text.startsWith(QLatin1String("Bernd "));
            if ((bernds || i.text.startsWith(QLatin1String("Zoe"))) && i.rect.top() < firstPiece) {
                firstPiece = i.rect.top();
                pieceOwner = bernds ? QStringLiteral("Bode,Bernd") : QStringLiteral("Zander,Zoe");
            }
        }
        // If a block opens above the first piece, the page starts with a welder and must carry no
        // mark. Otherwise the first piece belongs to a block from page 1, and the mark must stand
        // beside the name of that piece's owner.
        if (firstWelder < firstPiece) {
            ++startsWithWelder;
            EXPECT_LT(continuedAt, 0) << n;
        } else {
            ++startsWithPiece;
            EXPECT_GE(continuedAt, 0) << n;
            EXPECT_EQ(continuedName, pieceOwner) << n;
        }
    }
    // Both situations must have occurred in the rounds. Otherwise the checks in one branch would
    // never have run and the test would pass without proving anything. A change of row height or
    // page size may call for another range of n.
    EXPECT_GT(startsWithWelder, 0);
    EXPECT_GT(startsWithPiece, 0);
}

} // namespace
