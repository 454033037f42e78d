// Report logos as the program runs them: the settings per report, the main
// window's answers (the three declared reports, the logo from kv.qs_loblb),
// the assignment dialog storing each choice at once, and a report that
// prints its assigned logo on the page (read back from the PDF with QtPdf)
// while one without a logo, or with a broken setting, prints none.
#include "support/DeliveredDatabase.h"

#include "common/utlLogoAssignRegDlg.h"
#include "common/utlQRunit.h"
#include "common/utlStdForm.h"
#include "common2/core/kvcCommonComp.h"
#include "common2/core/kvcFramework.h"
#include "common2/core/utlLocalize.h"
#include "common2/core/utlPrgState.h"
#include "platform/jet/JetEngine.h"
#include "platform/qr/QRControls.h"
#include "platform/qr/QRPages.h"
#include "platform/qr/QRReport.h"
#include "platform/widgets/ExtCtrls.h"
#include "welding/shell/dm_DataModule.h"
#include "welding/shell/m_qs_main.h"

#include <QBuffer>
#include <QComboBox>
#include <QLabel>
#include <QPainter>
#include <QPdfDocument>
#include <QPdfWriter>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>
#include <gtest/gtest.h>
#include <memory>

namespace {

// A WPS-like report window: a title band with the logo image top right.
class TLogoReport : public TkvcForm4QReport
{
public:
    // The controls are nested as the printing needs them: the report belongs to the form, the band
    // to the report, and caption and logo to the band. Nothing is prepared here; printedRed calls
    // Prepare later.
    TLogoReport()
    {
        setObjectName(QStringLiteral("rpt_logo"));
        rep = new TQuickRep(this);
        rep->setObjectName(QStringLiteral("qrpt_WPS"));
        auto *title = new TQRBand(rep, rbTitle);
        title->Height = 120;
        auto *caption = new TQRLabel(title);
        caption->Caption = QStringLiteral("Schweißanweisung (WPS)");
        caption->Width = 400;
        logo = new TQRImage(title);
        logo->setObjectName(QStringLiteral("QRImage1"));
        // The logo spans 500 to 680 across and 0 to 100 down, so it stays inside the 120 high
        // band.
        logo->Left = 500;
        logo->Top = 0;
        logo->Width = 180;
        logo->Height = 100;
        // The test pictures are only 60 by 30; stretching makes them fill the 180 by 100 frame,
        // which gives the red count a large area.
        logo->Stretch = true;
        // The logo is looked up while the band is being printed, under the report name given here.
        // That name must equal the one the tests store settings under, or no assignment would be
        // found. The last argument is the slot, 1 for the company logo.
        title->BeforePrint = [this](TQRCustomBand *, bool &) { AssignLogos(logo, QStringLiteral("qrpt_WPS"), 1); };
    }
    TQuickRep *rep;
    TQRImage *logo;
};

// Returns the encoded file as bytes, ready to be bound as a blob. The single colour is chosen to
// pass the test in redPixelsOfPdf: 220 is above 180, and green and blue are 0.
QByteArray redPicture(const char *format)
{
    QImage image(60, 30, QImage::Format_RGB32);
    image.fill(QColor(220, 0, 0));
    QByteArray bytes;
    // The buffer writes straight into bytes, so after save they hold the whole picture file.
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

// The number of clearly red pixels on the first page of the PDF.
int redPixelsOfPdf(const QString &fileName)
{
    // An unreadable or empty PDF gives -1, not 0, so a test expecting "no red" cannot pass on a
    // failed print.
    QPdfDocument pdf;
    if (pdf.load(fileName) != QPdfDocument::Error::None || pdf.pageCount() < 1)
        return -1;
    // Points are 1/72 inch, so the factor 1.5 renders at 108 dpi; an A4 page of 595 by 842 points
    // becomes roughly 893 by 1263 pixels.
    const QSizeF points = pdf.pagePointSize(0);
    const QImage page = pdf.render(0, (points * 1.5).toSize());
    int red = 0;
    for (int y = 0; y < page.height(); ++y)
        for (int x = 0; x < page.width(); ++x) {
            const QColor c = page.pixelColor(x, y);
            // The comparison adds 1 or 0. The margins tolerate slight colour shifts from
            // rendering; white paper fails on green and blue, black text on red.
            red += c.red() > 180 && c.green() < 60 && c.blue() < 60;
        }
    return red;
}

// The dialog's controls, found by their names as the translation finds them.
struct Controls
{
    // findChild searches all descendants by object name and gives null when none matches, so the
    // strings must follow the dialog's own names exactly.
    explicit Controls(QWidget *dlg)
        : ListView1(dlg->findChild<QTreeWidget *>("ListView1")),
          wwDBcbLogo1(dlg->findChild<QComboBox *>("wwDBcbLogo1")),
          wwDBcbLogo2(dlg->findChild<QComboBox *>("wwDBcbLogo2")),
          rxllLogo1(dlg->findChild<QLabel *>("rxllLogo1")),
          rxllLogo2(dlg->findChild<QLabel *>("rxllLogo2")),
          p_logo1(dlg->findChild<TImage *>("p_logo1")),
          btnClose(dlg->findChild<QPushButton *>("btnClose"))
    {}
    // Borrowed pointers, valid only while the dialog exists; the tests therefore build Controls
    // inside the callback that runs while it is open.
    QTreeWidget *ListView1;
    QComboBox *wwDBcbLogo1, *wwDBcbLogo2;
    QLabel *rxllLogo1, *rxllLogo2;
    TImage *p_logo1;
    QPushButton *btnClose;
};

class ReportLogos : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Language 7 gives the German titles the tests compare; DialogInEnglish switches to 9.
        SetCurrentLanguage(7);
        // The key file must exist before the data module is built, because the module is expected
        // to be connected as soon as its constructor returns.
        delivered.writeKeyFile();
        form.reset(CreateForm<TMainForm>());
        dm = std::make_unique<TDataMod>(nullptr, QStringList{"Tessaro"}, delivered.programFile());
        // A failure here skips the test body, but TearDown still runs; the form it uses already
        // exists by then.
        ASSERT_TRUE(dm->Connected());
        JetDatabase db;
        db.open(delivered.fileName(), delivered.key(), false);
        // Three cases: 7 and 8 get a picture below, 9 stays a logo without one. Id 4711 is left
        // out on purpose of the tests for a missing row.
        db.executeNative(QStringLiteral("INSERT INTO qs_logo (logo_id, bezeichnung) VALUES (7, 'Firma Rot');"
                                        "INSERT INTO qs_logo (logo_id, bezeichnung) VALUES (8, 'Abteilung PNG');"
                                        "INSERT INTO qs_logo (logo_id, bezeichnung) VALUES (9, 'Ohne Bild');"));
        // One BMP and one PNG, so that reading is checked for both formats.
        for (auto [id, format] : {std::pair{7, "BMP"}, std::pair{8, "PNG"}}) {
            // A new statement for each row starts with no old bindings and is gone before the
            // database is closed. Parameters count from 0, so 0 is logo_id and 1 the picture.
            JetStatement st = db.prepare(QStringLiteral("INSERT INTO qs_loblb (logo_id, logo) VALUES (?, ?)"));
            st.bindInt64(0, id);
            st.bindBlob(1, redPicture(format));
            st.step();
        }
        db.close();
        // Tests begin with nothing assigned; several check the case without a logo before they
        // write a setting.
        DeletePrgStateKey(QStringLiteral("LOGOS\\qrpt_WPS"));
    }
    void TearDown() override
    {
        DeletePrgStateKey(QStringLiteral("LOGOS\\qrpt_WPS"));
        form->SetAskOnClose(false);
        // The form goes before the data module. Left to the members' own destruction, the order
        // would be the reverse, since dm is declared last.
        form.reset();
        dm.reset();
        // Undoes the switch to English even when that test fails.
        SetCurrentLanguage(7);
    }
    // Prints the report to a PDF through the page renderer and counts the logo's red.
    int printedRed()
    {
        // A new report for each call, so every print looks up the current setting.
        TLogoReport report;
        report.rep->Prepare();
        if (report.rep->PageCount() < 1)
            return -1;
        // Each call overwrites the same file; the count is taken before the next print.
        const QString file = delivered.folder() + QStringLiteral("/logo.pdf");
        {
            // The inner block matters: the painter is destroyed first, then the writer, and only
            // then is the PDF complete enough to be read back.
            QPdfWriter writer(file);
            writer.setPageSize(QPageSize(QPageSize::A4));
            // Page size and resolution come before the painter, as width() and height() below are
            // pixels at this resolution.
            writer.setResolution(150);
            QPainter painter(&writer);
            QRRenderPage(*report.rep->Pages().at(0), painter,
                         QRectF(QPointF(0, 0), QSizeF(writer.width(), writer.height())));
        }
        return redPixelsOfPdf(file);
    }

    WeldingUnits units;
    // Declared before form and dm, so the database outlives both.
    DeliveredDatabase delivered;
    std::unique_ptr<TMainForm> form;
    std::unique_ptr<TDataMod> dm;
};

} // namespace

TEST_F(ReportLogos, SettingsReadBrokenOrNegativeIdsAsNoLogo)
{
    WriteReportLogoId("qrpt_WPS", 1, 7);
    WriteReportLogoId("qrpt_WPS", 2, 8);
    WriteReportLogoId("qrpt_WPS", 3, 9); // no such slot: nothing stored
    EXPECT_EQ(ReadReportLogoId("qrpt_WPS", 1), 7);
    EXPECT_EQ(ReadReportLogoId("qrpt_WPS", 2), 8);
    EXPECT_EQ(ReadReportLogoId("qrpt_WPS", 3), 0);
    QString raw;
    // The id is kept as plain decimal text, which is why the loop below can plant arbitrary
    // strings.
    EXPECT_TRUE(ReadPrgStateStr("LOGOS\\qrpt_WPS", ":PICTURE_FIRM", raw));
    EXPECT_EQ(raw, "7");
    // In turn: negative, no number, a number with trailing text (not read as 7), empty, and a
    // value beyond 32 bits.
    for (const char *text : {"-4", "abc", "7x", "", "99999999999999"}) {
        WritePrgStateStr("LOGOS\\qrpt_WPS", ":PICTURE_FIRM", QLatin1String(text));
        EXPECT_EQ(ReadReportLogoId("qrpt_WPS", 1), 0) << text;
    }
    EXPECT_EQ(ReadReportLogoId("evt_pqr_list_QRep", 1), 0);
}

TEST_F(ReportLogos, MainWindowLoadsTheAssignedLogoFromTheBlobTable)
{
    TPicture picture;
    EXPECT_FALSE(form->kvcFramework1SetReportLogoFunction(&picture, "qrpt_WPS", 1));
    EXPECT_TRUE(picture.IsEmpty());
    WriteReportLogoId("qrpt_WPS", 1, 7);
    WriteReportLogoId("qrpt_WPS", 2, 8);
    EXPECT_TRUE(form->kvcFramework1SetReportLogoFunction(&picture, "qrpt_WPS", 1));
    // The size of the picture made in SetUp shows that the blob was really decoded.
    EXPECT_EQ(picture.Image().size(), QSize(60, 30));
    // Without clearing, the PNG check could pass on the BMP still held.
    picture.Clear();
    EXPECT_TRUE(form->kvcFramework1SetReportLogoFunction(&picture, "qrpt_WPS", 2)); // a PNG logo
    EXPECT_FALSE(picture.IsEmpty());
    // A logo without picture, and one whose row is gone, leave the picture as it was.
    for (int id : {9, 4711}) {
        WriteReportLogoId("qrpt_WPS", 1, id);
        TPicture kept;
        // A 5 by 5 marker differs from both an empty picture and a 60 by 30 logo, so any change
        // would show.
        kept.Assign(QImage(5, 5, QImage::Format_RGB32));
        EXPECT_FALSE(form->kvcFramework1SetReportLogoFunction(&kept, "qrpt_WPS", 1)) << id;
        EXPECT_EQ(kept.Image().size(), QSize(5, 5));
    }
}

TEST_F(ReportLogos, ALogoThatCannotBeLoadedIsLoggedOnceWithTheReason)
{
    {
        JetDatabase db;
        db.open(delivered.fileName(), delivered.key(), false);
        // 31 has no blob row; 32 has one whose bytes are no picture. No other test uses these ids,
        // so the count of log lines cannot depend on an earlier test.
        db.executeNative(QStringLiteral("INSERT INTO qs_logo (logo_id, bezeichnung) VALUES (31, 'Leer');"
                                        "INSERT INTO qs_logo (logo_id, bezeichnung) VALUES (32, 'Kaputt');"
                                        "INSERT INTO qs_loblb (logo_id, logo) VALUES (32, x'0102030405060708');"));
    }
    struct Case
    {
        int id;
        const char *reason;
    };
    // A missing blob and a wholly unknown id give the same reason, since neither has a stored
    // picture.
    const Case cases[] = {{31, "no picture is stored for it"},
                          {32, "the picture is in no known format"},
                          {4712, "no picture is stored for it"}};
    QStringList logged;
    FrameworkGlobals.WriteLogProc = [&](const QString &text, TDebugOptions, int) {
        logged << text;
        return true;
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.id);
        logged.clear();
        WriteReportLogoId("qrpt_WPS", 1, c.id);
        // Two attempts per id, yet one line is expected afterwards: the repeat must stay silent.
        for (int print = 0; print < 2; ++print) {
            TPicture picture;
            EXPECT_FALSE(form->kvcFramework1SetReportLogoFunction(&picture, "qrpt_WPS", 1));
        }
        // Must be fatal, because front() needs a non-empty list.
        ASSERT_EQ(logged.size(), 1) << logged.join(QLatin1Char('\n')).toStdString();
        // The space after the number keeps 31 from matching a longer id such as 312.
        EXPECT_TRUE(logged.front().contains(QStringLiteral("report logo %1 ").arg(c.id)))
            << logged.front().toStdString();
        EXPECT_TRUE(logged.front().endsWith(QLatin1String(c.reason))) << logged.front().toStdString();
    }
    FrameworkGlobals.WriteLogProc = nullptr;
}

TEST_F(ReportLogos, AReportPrintsItsAssignedLogoAndNoneWithout)
{
    EXPECT_EQ(printedRed(), 0);
    WriteReportLogoId("qrpt_WPS", 1, 7);
    // The exact count depends on scaling and rendering, so only a lower bound is checked.
    EXPECT_GT(printedRed(), 1000);
    // A damaged setting prints without a logo, and the print still succeeds.
    WritePrgStateStr("LOGOS\\qrpt_WPS", ":PICTURE_FIRM", "kaputt");
    // Exactly 0 also proves that a page was printed and read, as failures give -1.
    EXPECT_EQ(printedRed(), 0);
    WriteReportLogoId("qrpt_WPS", 1, 4711);
    EXPECT_EQ(printedRed(), 0);
}

TEST_F(ReportLogos, DialogListsTheDeclaredReportsAndStoresEachChoice)
{
    WriteReportLogoId("qrpt_WPS", 1, 7);
    bool checked = false;
    // ShowLogoAssignDialog returns only after the dialog is closed, so the checks are queued
    // beforehand and run from the dialog's event loop. The click on btnClose at the end lets the
    // call return.
    QTimer::singleShot(0, [&] {
        Tw_com_logo_assign_form *dlg = LogoAssignForm();
        ASSERT_NE(dlg, nullptr);
        const Controls c(dlg);
        const Controls *ui = &c;
        ASSERT_EQ(dlg->Reports().size(), 3);
        EXPECT_EQ(dlg->Reports()[2].ReportName, "qrpt_WPS");
        // -1 marks a report that takes no department logo, unlike 0, which means none is chosen;
        // the hidden controls below follow from it.
        EXPECT_EQ(dlg->Reports()[2].DepartmentLogoId, -1);
        // Sorted by title; the first one is selected.
        ASSERT_EQ(ui->ListView1->topLevelItemCount(), 3);
        // The report is last in Reports() but first in the list, so the two indexes must not be
        // mixed.
        EXPECT_EQ(ui->ListView1->topLevelItem(0)->text(0), "Schweißanweisung");
        EXPECT_EQ(ui->ListView1->currentItem(), ui->ListView1->topLevelItem(0));
        // Company logo only: the department side is hidden.
        EXPECT_FALSE(ui->wwDBcbLogo1->isHidden());
        EXPECT_TRUE(ui->wwDBcbLogo2->isHidden());
        EXPECT_TRUE(ui->rxllLogo2->isHidden());
        EXPECT_EQ(ui->wwDBcbLogo1->currentText(), "Firma Rot");
        EXPECT_FALSE(ui->p_logo1->isHidden());
        EXPECT_FALSE(ui->p_logo1->Picture().IsEmpty());
        // Clearing stores 0 at once and hides the picture.
        dlg->ChooseLogo(1, ui->wwDBcbLogo1->findText(QString()));
        // Read while the dialog is still open, which shows that storing does not wait for closing.
        EXPECT_EQ(ReadReportLogoId("qrpt_WPS", 1), 0);
        EXPECT_TRUE(ui->p_logo1->isHidden());
        dlg->ChooseLogo(1, ui->wwDBcbLogo1->findText("Abteilung PNG"));
        EXPECT_EQ(ReadReportLogoId("qrpt_WPS", 1), 8);
        checked = true;
        ui->btnClose->click();
    });
    ShowLogoAssignDialog("kv.qs_loblb", "kv.qs_logo", "", "", "");
    // Stays false if the call returned without the callback having run.
    EXPECT_TRUE(checked);
    EXPECT_EQ(LogoAssignForm(), nullptr);
    // Closing neither reverts nor rewrites the last choice.
    EXPECT_EQ(ReadReportLogoId("qrpt_WPS", 1), 8);
}

TEST_F(ReportLogos, DialogInEnglish)
{
    SetCurrentLanguage(9);
    bool checked = false;
    QTimer::singleShot(0, [&] {
        Tw_com_logo_assign_form *dlg = LogoAssignForm();
        ASSERT_NE(dlg, nullptr);
        EXPECT_EQ(dlg->windowTitle(), "Assign company and department logo");
        const Controls ui(dlg);
        EXPECT_EQ(ui.btnClose->text(), "Close");
        EXPECT_EQ(ui.rxllLogo1->text(), "Company:");
        // A different report leads than in German: sorting uses the translated titles.
        EXPECT_EQ(ui.ListView1->topLevelItem(0)->text(0), "List of WPQRs");
        checked = true;
        ui.btnClose->click();
    });
    ShowLogoAssignDialog("kv.qs_loblb", "kv.qs_logo", "", "", "");
    EXPECT_TRUE(checked);
}

TEST_F(ReportLogos, DialogNeedsTheFrameworksDeclarations)
{
    TkvcFramework *framework = KvcFramework();
    ASSERT_NE(framework, nullptr);
    // Kept so the framework can be put back before the results are checked.
    const auto declare = framework->DeclareLogosProcedure;
    framework->DeclareLogosProcedure = nullptr;
    bool opened = false;
    QTimer::singleShot(0, [&] {
        if (Tw_com_logo_assign_form *dlg = LogoAssignForm()) {
            // Should the dialog open after all, it is closed here, so the test reports a failure
            // instead of waiting for a user.
            opened = true;
            dlg->close();
        }
    });
    ShowLogoAssignDialog("kv.qs_loblb", "kv.qs_logo", "", "", "");
    framework->DeclareLogosProcedure = declare;
    EXPECT_FALSE(opened);
    // Outside the dialog a declaration changes nothing and answers True.
    EXPECT_TRUE(DeclareReportLogo("Titel", "qrpt_WPS", QString(), 1));
}
