// The own-layout print of one WPS, written to PDF and read back: both
// materials, cladding and both diameters in the title, the values of pulsed
// and weaving welding in the summary, the English captions of its own table,
// the title block set lower than in the ISO layout, and the report's logo.
#include "WpsPrintFixture.h"

#include "welding/shell/m_qs_main.h"
#include "welding/wps/r_tz_wps_kavlin.h"

#include "common/utlLogoAssignRegDlg.h"
#include "common/utlStdForm.h"
#include "common2/core/utlPrgState.h"
#include "platform/jet/JetEngine.h"
#include "platform/qr/QRControls.h"

#include <QBuffer>
#include <QImage>

namespace {

// Runs the own-layout print over the fixture's WPS and hands its PDF text back as one string, so
// the tests look for words and not for positions on the page. Where the text is not enough, a test
// looks at the live report from inside the preview or builds a report object itself.
class WpsOwnPrint : public WpsPrintFixture
{
protected:
    // The name takes the WPS id and the language, so a German and an English print of one WPS do
    // not share a name. inPreview goes on to the fixture and is the place to look at the report
    // while it still exists.
    QString print(int wpsId, const char *language, const std::function<void(TQRPrinter *)> &inPreview = {})
    {
        return joined(printed([&] { PrintWpsKavlin(nullptr, wpsId, QVariant(), QVariant(), QLatin1String(language)); },
                              QStringLiteral("own_%1_%2").arg(wpsId).arg(QLatin1String(language)), inPreview));
    }
};

TEST_F(WpsOwnPrint, TitleNamesBothSidesOfTheSeam)
{
    // No answers are scripted, and the count at the end proves that the print asked nothing.
    ScriptedMessageBoxes boxes;
    const QString text = print(kStandardWps, "DE");
    for (const char *expected : {"Schweißanweisung (WPS)", "Grundwerkstoff:", "S355J2 / X5CrNi18-10",
                                 "10 + 3 / 12 mm", "168,3 / 114,3 mm", "0,60 - 2,25", "PQR-0815 Rev. 2"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected << "\n" << text.toStdString();
    // Neither text may appear: the title has its own shorter caption for the parent metal and
    // names no customer.
    EXPECT_FALSE(text.contains(QStringLiteral("Bezeichnung des Grundwerkstoffs:")));
    EXPECT_FALSE(text.contains(QStringLiteral("Kunde:")));
    EXPECT_EQ(boxes.count(), 0);
}

TEST_F(WpsOwnPrint, SummaryHasThePulsedAndWeavingValues)
{
    ScriptedMessageBoxes boxes;
    const QString text = print(kStandardWps, "DE");
    const QStringList lines = text.split(QLatin1Char('\n'));
    // Gives the first line with the label, or a null string if there is none. A missing label thus
    // fails the expectation and does not crash the test.
    const auto lineOf = [&](const QString &label) {
        for (const QString &l : lines)
            if (l.contains(label))
                return l;
        return QString();
    };
    // Equal minimum and maximum print one value; a value without passes' data prints nothing.
    EXPECT_TRUE(lineOf(QStringLiteral("Impulsstrom:")).contains(QStringLiteral("Impulsstrom: 180 A")))
        << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("180 - 180")));
    EXPECT_TRUE(lineOf(QStringLiteral("Pendelbreite:")).contains(QStringLiteral("5 mm"))) << text.toStdString();
    for (const char *label : {"Pendelfrequenz:", "Grundstrom:", "Impulsstromdauer:", "Grundstromdauer:", "Pulsfrequenz:",
                              "Kontaktdüsenabstand:"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(label))) << label;
    // A unit after a blank would mean that a frequency or percentage was printed although the
    // passes hold none.
    EXPECT_FALSE(text.contains(QStringLiteral(" Hz")));
    EXPECT_FALSE(text.contains(QStringLiteral(" %")));
    EXPECT_EQ(boxes.count(), 0);
}

TEST_F(WpsOwnPrint, EnglishTakesTheOwnCaptionTable)
{
    ScriptedMessageBoxes boxes;
    const QString text = print(kStandardWps, "EN");
    for (const char *expected : {"Welding Procedure Specification (WPS)", "Parent Metal:", "Impulse current:",
                                 "Distance of contact tube:", "Oscillation:", "168.3 / 114.3 mm", "10 + 3 / 12 mm"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected << "\n" << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("Parent Metal Designation:")));
    EXPECT_FALSE(text.contains(QStringLiteral("Impulsstrom:")));

    // Built without a print or a language argument, so the table and its lookup are tested alone.
    // The exact size shows a caption that was added or lost.
    Trpt_tz_wps_kavlin report;
    EXPECT_EQ(report.CaptionTable().size(), 64u);
    QString caption;
    EXPECT_TRUE(report.FindTagText(508, caption));
    EXPECT_EQ(caption, QStringLiteral("Distance of contact tube:"));
    EXPECT_EQ(boxes.count(), 0);
}

TEST_F(WpsOwnPrint, TitleBlockStandsLowerThanInTheIsoLayout)
{
    // Neither report is prepared or printed, so the positions compared are those from
    // construction.
    Trpt_tz_wps_iso15609_1 iso;
    Trpt_tz_wps_kavlin own;
    for (const char *name : {"ql_100", "ql_111", "qr_dicke"})
        EXPECT_GT(own.Value(QLatin1String(name))->Top, iso.Value(QLatin1String(name))->Top) << name;
    EXPECT_EQ(own.QRImage1->Top, iso.QRImage1->Top);
    EXPECT_EQ(own.Value(QStringLiteral("qr_pendelfreq")) != nullptr, true);
    // Value gives null for a name the layout lacks, which is how the weaving frequency is shown to
    // belong to the own layout alone.
    EXPECT_EQ(iso.Value(QStringLiteral("qr_pendelfreq")), nullptr);
}

TEST_F(WpsOwnPrint, AssignedLogoPrintsAndNoneWithout)
{
    std::unique_ptr<TMainForm> main(CreateForm<TMainForm>());
    // Width and height differ, so swapped sides would show in the size check.
    QImage red(60, 30, QImage::Format_RGB32);
    red.fill(Qt::red);
    QByteArray bmp;
    QBuffer buffer(&bmp);
    buffer.open(QIODevice::WriteOnly);
    red.save(&buffer, "BMP");
    {
        // The block ends the direct connection before the first print begins.
        JetDatabase db;
        db.open(delivered.fileName(), delivered.key(), false);
        db.executeNative(QStringLiteral("INSERT INTO qs_logo (logo_id, bezeichnung) VALUES (7, 'Firma Rot')"));
        JetStatement st = db.prepare(QStringLiteral("INSERT INTO qs_loblb (logo_id, logo) VALUES (?, ?)"));
        st.bindInt64(0, 7);
        st.bindBlob(1, bmp);
        st.step();
    }
    // An assignment left from before would put a logo into the first round, which expects none.
    DeletePrgStateKey(QStringLiteral("LOGOS\\qrpt_WPS"));
    // The round without a logo has to come first, because the assignment written in the second
    // stays until the key is deleted below.
    for (const bool assigned : {false, true}) {
        SCOPED_TRACE(assigned);
        if (assigned)
            WriteReportLogoId(QStringLiteral("qrpt_WPS"), 1, 7);
        QSize logo;
        const QString text = print(kStandardWps, "DE", [&](TQRPrinter *) {
            auto *report = dynamic_cast<Trpt_tz_wps_kavlin *>(rpt_tz_wps_kavlin);
            // A failed ASSERT here leaves only the lambda. The print goes on and logo keeps its
            // empty size, but the failure is still recorded.
            ASSERT_NE(report, nullptr);
            logo = report->QRImage1->HasPicture() ? report->QRImage1->Picture().size() : QSize();
        });
        EXPECT_EQ(logo, assigned ? QSize(60, 30) : QSize());
        EXPECT_TRUE(text.contains(QStringLiteral("WPS-135-001")));
    }
    DeletePrgStateKey(QStringLiteral("LOGOS\\qrpt_WPS"));
    main->SetAskOnClose(false);
}

} // namespace
