// The certificate import: the tree's default actions, summary and double-click
// rules; the dialog over a tree; and the reader over the delivered database
// with a file in the vorlane format, a second import of it, a failure in the
// middle, and hostile files.
#include "support/DeliveredDatabase.h"
#include "support/ModalWindows.h"
#include "support/ScriptedMessageBoxes.h"

#include "platform/jet/JetEngine.h"
#include "welding/qualification/d_mr_cert_import.h"
#include "welding/qualification/m_qs_xml_cert.h"
#include "welding/qualification/u_tuv_cert_def.h"
#include "welding/shell/dm_DataModule.h"

#include "common/ww/kvcLookupCDlg.h"
#include "common2/adodb/mmADOQuery.h"
#include "common2/core/utlAbstractProgress.h"
#include "common2/core/utlLocalize.h"

#include <QCheckBox>
#include <QLabel>
#include <QListWidget>

#include <QFile>
#include <QPushButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace {

// The smallest tree with every level: one new company, one new welder in it, and two new
// certificates of different types. No action is set here, so a caller has to run InitImportActions
// before it reads one.
TCardXMLImport newTree()
{
    TCardXMLImport root;
    TCardFirm company;
    company.name = "Neu GmbH";
    company.state = cstNew;
    TCardWelder welder;
    welder.name = "Maier Jörg";
    welder.state = cstNew;
    TCardCertificate a, b;
    a.testNumber = "P-1";
    a.certType = "CERT2004";
    a.state = cstNew;
    // Copied after the state is set, so the second certificate is new as well and differs only in
    // test number and type.
    b = a;
    b.testNumber = "P-2";
    b.certType = "DGR";
    // The tree is filled from the inside out because each list takes copies. A change to welder
    // after it has been put into company.welders would not reach the root.
    welder.certificates = {a, b};
    company.welders = {welder};
    root.companies = {company};
    return root;
}

} // namespace

// Each row changes only the options and the company's state; the welder and the certificate stay
// new. A difference in their actions therefore comes from the company above them or from an
// option.
TEST(CertImportTree, DefaultActionsFollowStatesAndOptions)
{
    struct Case
    {
        // The options and the company's state are the input. The three actions after them are what
        // InitImportActions must put on the company, the welder and the certificate.
        quint8 options;
        quint8 companyState;
        quint8 company, welder, cert;
    };
    // Two rows show how narrow the options are. With cstNoCompany and no options the company gets
    // cacNoCompany, yet the welder and certificate below are still inserted.
    // ciNoImportBelowNoCompany has no effect below a company that was found: the company gets
    // cacNothing and the two levels below it cacInsert.
    const Case cases[] = {
        {0, cstNew, cacInsert, cacInsert, cacInsert},
        {ciNoImportIntoNewCompany, cstNew, cacNothing, cacNothing, cacNothing},
        {0, cstNoCompany, cacNoCompany, cacInsert, cacInsert},
        {ciNoImportIntoNewCompany, cstNoCompany, cacNoCompany, cacNothing, cacNothing},
        {ciNoImportBelowNoCompany, cstNoCompany, cacNoCompany, cacNothing, cacNothing},
        {ciNoImportBelowNoCompany, cstFound, cacNothing, cacInsert, cacInsert},
        {0, cstExists, cacUpdate, cacInsert, cacInsert},
    };
    for (const Case &c : cases) {
        // A fresh tree for each row, because InitImportActions writes its result into the tree and
        // actions from the row before must not be left in it.
        TCardXMLImport root = newTree();
        root.options = c.options;
        root.companies[0].state = c.companyState;
        InitImportActions(root);
        // The casts to int make a failure print numbers; a quint8 would be streamed as a
        // character.
        EXPECT_EQ(root.companies[0].action, c.company) << int(c.options) << "/" << int(c.companyState);
        EXPECT_EQ(root.companies[0].welders[0].action, c.welder) << int(c.options) << "/" << int(c.companyState);
        EXPECT_EQ(root.companies[0].welders[0].certificates[0].action, c.cert);
    }
    // A found welder gets no action; a certificate of another type is marked.
    TCardXMLImport root = newTree();
    // The type the caller asks for is what the certificates are compared with: P-1 is CERT2004 and
    // stays unmarked, P-2 is DGR and gets the mark.
    root.requestedType = "CERT2004";
    root.companies[0].welders[0].state = cstFound;
    InitImportActions(root);
    EXPECT_EQ(root.companies[0].welders[0].action, cacNothing);
    EXPECT_FALSE(root.companies[0].welders[0].certificates[0].state & cstOtherType);
    // The mark is a bit in the state next to the others, so it is tested with & and not by
    // equality. It does not take the certificate out of the import: the action checked next is
    // still cacInsert.
    EXPECT_TRUE(root.companies[0].welders[0].certificates[1].state & cstOtherType);
    EXPECT_EQ(root.companies[0].welders[0].certificates[1].action, cacInsert);
}

// Follows the summary bits down from everything chosen to nothing chosen, and checks the button's
// caption and enabled state at the stages between. The toggle functions work on the tree's own
// records, so each new GetImportSummary call sees what the toggles before it did.
TEST(CertImportTree, SummaryTogglesAndButton)
{
    TCardXMLImport root = newTree();
    root.requestedType = "CERT2004";
    InitImportActions(root);
    // GetImportSummary fills both bytes. At the start they are equal, 1 + 4 + 16 + 64 = 85; after
    // the toggles only the second one is looked at, which is also the byte the two button
    // functions take.
    quint8 s[2];
    GetImportSummary(root, s);
    EXPECT_EQ(s[0], 1 | 4 | 16 | 64);
    EXPECT_EQ(s[1], 1 | 4 | 16 | 64);
    EXPECT_EQ(ImportButtonCaption(s[1], false), "Import certificates to database");

    // References, not copies: the toggles must change the records inside root, or the next summary
    // would not show them.
    TCardFirm &c = root.companies[0];
    TCardWelder &w = c.welders[0];
    EXPECT_TRUE(ToggleCertificateAction(0, c, w, w.certificates[0]));
    EXPECT_TRUE(ToggleCertificateAction(0, c, w, w.certificates[1]));
    GetImportSummary(root, s);
    // With both certificates switched off 16 and 64 are gone, and 1 and 4 remain for the company
    // and the welder. That is enough to keep the button enabled.
    EXPECT_EQ(s[1], 1 | 4);
    EXPECT_TRUE(ImportButtonEnabled(s[1], false));
    // Certificates first, then the welder, then the company, so each fall of the summary (85, then
    // 5, then 0) belongs to records switched off in that step and not to a parent switched
    // earlier.
    ToggleWelderAction(0, c, w);
    ToggleCompanyAction(0, c);
    GetImportSummary(root, s);
    EXPECT_EQ(s[1], 0);
    EXPECT_FALSE(ImportButtonEnabled(s[1], false));
    // With the second argument true the button is enabled although nothing is chosen, and the
    // caption is no longer about certificates.
    EXPECT_TRUE(ImportButtonEnabled(s[1], true));
    EXPECT_EQ(ImportButtonCaption(0, true), "Copy K-Nr");
    EXPECT_EQ(ImportButtonCaption(16 | 32, false), "Import and update certificates in database");
    EXPECT_EQ(ImportButtonCaption(32, false), "Update certificates in database");

    // Found records and "ohne Angabe" are not switched; bit 0 keeps new companies out.
    TCardFirm none;
    none.state = cstNoCompany;
    EXPECT_FALSE(ToggleCompanyAction(0, none));
    TCardWelder found;
    found.state = cstFound;
    // False means that the record cannot be switched at all; the action stays at cacNothing.
    EXPECT_FALSE(ToggleWelderAction(0, c, found));
    EXPECT_EQ(found.action, cacNothing);
    c.action = cacNothing;
    // The answer is true although the action does not change: a new company can be switched in
    // principle, but the option holds it at cacNothing. A caller must therefore read the action
    // and not conclude it from the result.
    EXPECT_TRUE(ToggleCompanyAction(ciNoImportIntoNewCompany, c));
    EXPECT_EQ(c.action, cacNothing);
    TCardWelder below;
    below.state = cstNew;
    EXPECT_TRUE(ToggleWelderAction(0, none, below));
    EXPECT_EQ(below.action, cacInsert);
    // Switches the welder off again, so that the next call starts from off. Without the option
    // that call would choose the welder once more; with ciNoImportBelowNoCompany he stays at
    // cacNothing.
    EXPECT_TRUE(ToggleWelderAction(0, none, below));
    EXPECT_TRUE(ToggleWelderAction(ciNoImportBelowNoCompany, none, below));
    EXPECT_EQ(below.action, cacNothing);

    AddImportedCertType(root, w.certificates[0]);
    // The same type in small letters must not become a second entry. The comparison ignores case
    // and the spelling that came first is kept, so the list ends as CERT2004 alone.
    TCardCertificate lower = w.certificates[0];
    lower.certType = "cert2004";
    AddImportedCertType(root, lower);
    EXPECT_EQ(root.importedTypes, QStringList{"CERT2004"});
}

// Works on the dialog without showing it at first: SetupTree builds the nodes and
// NodeDoubleClicked is called directly. The dialog changes the caller's tree and not a copy, which
// is why root can be checked after the clicks and then handed to ShowCertImportDlg with the
// choices still in it.
TEST(CertImportDialog, DoubleClicksSwitchActionsAndTheButton)
{
    TCardXMLImport root = newTree();
    root.requestedType = "CERT2004";
    // The nodes are built from the actions, so these have to be set before SetupTree runs.
    InitImportActions(root);
    Td_mr_cert_import_dlg dlg(nullptr, root, 0);
    dlg.SetupTree();
    QTreeWidget *tv = dlg.findChild<QTreeWidget *>("tv_certs");
    ASSERT_EQ(tv->topLevelItemCount(), 1);
    QTreeWidgetItem *company = tv->topLevelItem(0);
    QTreeWidgetItem *welder = company->child(0);
    EXPECT_EQ(company->text(0), "Neu GmbH");
    EXPECT_EQ(welder->text(0), QString::fromUtf8("Maier Jörg"));
    EXPECT_TRUE(company->isExpanded());
    EXPECT_TRUE(welder->isExpanded());
    ASSERT_EQ(welder->childCount(), 2);
    EXPECT_EQ(welder->child(1)->foreground(0).color(), QColor(128, 128, 128)); // the DGR one
    EXPECT_TRUE(dlg.findChild<QPushButton *>("b_import")->isEnabled());
    EXPECT_EQ(dlg.findChild<QPushButton *>("b_import")->text(), "Import certificates to database");
    // isVisibleTo asks whether the widget would be visible if the dialog were. isVisible would be
    // false for every widget here, since the dialog itself has not been shown.
    EXPECT_FALSE(dlg.findChild<QWidget *>("p_options")->isVisibleTo(&dlg));
    EXPECT_FALSE(dlg.findChild<QPushButton *>("b_card")->isVisibleTo(&dlg));
    EXPECT_EQ(dlg.findChild<QLabel *>("l_hint")->text(),
              QString::fromUtf8("Gewünschte Daten können mit Doppelklick aus dem Import entfernt werden."));

    // Both certificates are switched off, but the company and the welder are still chosen, so the
    // button stays enabled with the same caption. It goes off only when the last chosen record,
    // the company, is switched off as well.
    dlg.NodeDoubleClicked(welder->child(0));
    dlg.NodeDoubleClicked(welder->child(1));
    EXPECT_TRUE(dlg.findChild<QPushButton *>("b_import")->isEnabled());
    EXPECT_EQ(dlg.findChild<QPushButton *>("b_import")->text(), "Import certificates to database");
    dlg.NodeDoubleClicked(welder);
    EXPECT_TRUE(dlg.findChild<QPushButton *>("b_import")->isEnabled());
    dlg.NodeDoubleClicked(company); // unticking the company changes the button at once
    EXPECT_FALSE(dlg.findChild<QPushButton *>("b_import")->isEnabled());
    EXPECT_EQ(root.companies[0].action, cacNothing);

    // The dialog's answers.
    dlg.NodeDoubleClicked(welder->child(0));
    // Values that neither answer gives, so the checks below prove that ShowCertImportDlg really
    // wrote to both.
    int mode = -1, source = -1;
    // The click has to be arranged before the call: ShowCertImportDlg does not return until the
    // dialog is closed, so nothing after it could press the button.
    WhenModalShown("d_mr_cert_import_dlg", [](QWidget *w) { w->findChild<QPushButton *>("b_import")->click(); });
    EXPECT_TRUE(ShowCertImportDlg(nullptr, root, 0, mode, source));
    EXPECT_EQ(mode, 0);
    EXPECT_EQ(source, 5);
    WhenModalShown("d_mr_cert_import_dlg", [](QWidget *w) { w->findChild<QPushButton *>("b_cancel")->click(); });
    EXPECT_FALSE(ShowCertImportDlg(nullptr, root, 0, mode, source));
    // Cancel is told by the result false and by mode 2; the import button gave true and mode 0.
    EXPECT_EQ(mode, 2);

    // With option boxes the first enabled one is ticked, and ticking another unticks it.
    Td_mr_cert_import_dlg withOptions(nullptr, root, cioKnrFromDB | cioGenerateKnr);
    // SetupTree also prepares the option boxes, so the ticks can be read only after it.
    withOptions.SetupTree();
    EXPECT_TRUE(withOptions.findChild<QCheckBox *>("cb_knr_db")->isChecked());
    // The boxes exclude each other although they are check boxes: ticking this one must clear
    // cb_knr_db, and TickedOption then has a single answer.
    withOptions.findChild<QCheckBox *>("cb_knr_generate")->setChecked(true);
    EXPECT_FALSE(withOptions.findChild<QCheckBox *>("cb_knr_db")->isChecked());
    EXPECT_EQ(withOptions.TickedOption(), 3);
    EXPECT_FALSE(withOptions.findChild<QCheckBox *>("cb_write_card")->isEnabled());
}

namespace {

// The hook for a modal window gets a plain QWidget, and NodeDoubleClicked needs the real class.
// The result is null for a widget of another class, so it is meant only for hooks on the import
// dialog.
Td_mr_cert_import_dlg *dlgOf(QWidget *w)
{
    return qobject_cast<Td_mr_cert_import_dlg *>(w);
}

// Gives each test its own delivered database with a data module connected to it, since the test
// framework builds a new fixture object per test. The helpers prepare and read the database over
// connections of their own, so they see what the import has stored and not what the data module's
// open queries still hold.
class CertImport : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The key file has to be there before the data module is created, because its constructor
        // already connects.
        delivered.writeKeyFile();
        dm = std::make_unique<TDataMod>(nullptr, QStringList{"Tessaro"}, delivered.programFile());
        // A fatal failure in SetUp keeps the test body from running, so no test works on a data
        // module without a connection.
        ASSERT_TRUE(dm->Connected());
    }
    // Ends the data module while the database, the units and the message boxes it was created
    // among still exist.
    void TearDown() override { dm.reset(); }

    // One string may hold several statements separated by semicolons; some tests below rely on
    // that to set up or clear many tables in one call. The connection is closed again when db
    // leaves the function.
    void execute(const QString &sql)
    {
        JetDatabase db;
        db.open(delivered.fileName(), delivered.key(), false);
        db.executeNative(sql);
    }
    // Gives the sample file with some texts exchanged. Every occurrence is replaced, and the pairs
    // are applied in order, so a later pair also sees what an earlier one put in.
    QByteArray sampleWith(const QList<QPair<QByteArray, QByteArray>> &replacements)
    {
        QFile f(sample);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        QByteArray content = f.readAll();
        for (const auto &r : replacements) {
            // Without this check a changed sample file could turn a replacement into nothing, and
            // the test would then examine the unchanged file.
            EXPECT_TRUE(content.contains(r.first)) << r.first.constData();
            content.replace(r.first, r.second);
        }
        return content;
    }
    int count(const char *sql)
    {
        JetDatabase db;
        db.open(delivered.fileName(), delivered.key(), false);
        JetStatement st = db.prepare(QString::fromUtf8(sql));
        // -1 cannot be mistaken for a count, so a query that gives no row is told apart from an
        // empty table.
        return st.step() ? int(st.int64(0)) : -1;
    }
    QString value(const QString &sql)
    {
        JetDatabase db;
        db.open(delivered.fileName(), delivered.key(), false);
        JetStatement st = db.prepare(sql);
        // A NULL and a missing row get texts of their own. A failed comparison then says whether
        // the column was empty or no row was found.
        return st.step() ? (st.isNull(0) ? QStringLiteral("<null>") : st.text(0)) : QStringLiteral("<none>");
    }
    // The row counts of the six tables the import writes, as one text: companies, welders,
    // certificates, test pieces and the two kinds of prolongation. "0,1,1,0,0,0" is one welder
    // with one certificate and no company.
    QString rows()
    {
        QStringList parts;
        for (const char *t : {"qs_firma", "qs_persn", "qs_z_287", "qs_z_prf", "qs_z_tat", "qs_z_vrl"})
            parts << QString::number(count((QByteArray("SELECT COUNT(*) FROM ") + t).constData()));
        return parts.join(',');
    }
    // Imports the file, pressing the dialog's import button (or Cancel).
    bool import(const QString &file, QStringList &types, bool press = true)
    {
        WhenModalShown("d_mr_cert_import_dlg", [press](QWidget *w) {
            auto *button = w->findChild<QPushButton *>(press ? "b_import" : "b_cancel");
            // A click on a disabled button does nothing and the dialog would stay open forever.
            // Cancel is pressed in that case, and the import returns false.
            if (press && !button->isEnabled())
                button = w->findChild<QPushButton *>("b_cancel");
            button->click();
        });
        return ImportCertificatesXML(nullptr, "CERT2004", nullptr, 0, file, types);
    }
    // Every call writes to the same path and empties the file first, so the content of an earlier
    // call is gone. The file is closed when f is destroyed on return, before the caller hands the
    // path to the import.
    QString writeFile(const QByteArray &content)
    {
        const QString path = delivered.folder() + "/hostile.xml";
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(content);
        return path;
    }

    WeldingUnits units;
    DeliveredDatabase delivered;
    ScriptedMessageBoxes boxes;
    // Declared after the database and the message boxes, so it is destroyed before them even if
    // TearDown did not run.
    std::unique_ptr<TDataMod> dm;
    const QString sample = QStringLiteral(TESSARO_SOURCE_DIR "/tests/welding/qualification/vorlane_certificates.xml");
};

} // namespace

TEST_F(CertImport, SampleFileGivesTheRowsItHolds)
{
    // The sample's first certificate refers to material 3. If that row were missing, the reference
    // would be stored as NULL and the 3 expected for werkstoff_1 below would not be found.
    execute("INSERT INTO qs_stoff (werkstoff_id, bezeichnung) VALUES (3, 'S235JR')");
    QStringList types;
    ASSERT_TRUE(import(sample, types));
    EXPECT_EQ(boxes.count(), 0);
    // One company ("ohne Angabe" writes none), two welders, three certificates,
    // four test pieces, one prolongation of each kind.
    EXPECT_EQ(rows(), "1,2,3,4,1,1");
    // Also names the types of certificates that carry none in the file, in the order in which they
    // were imported and each of them once.
    EXPECT_EQ(types, (QStringList{"CERT2004", "DGR", "CERT"}));

    EXPECT_EQ(value("SELECT ort || '|' || plz || '|' || strasse FROM qs_firma WHERE name='Stahlbau Nord GmbH'"),
              QString::fromUtf8("Kiel|24103|Hafenstraße 5"));
    // The welder: key, company, identification and stamp from the first certificate.
    EXPECT_EQ(value("SELECT COUNT(*) FROM qs_persn p JOIN qs_firma f ON f.firma_id=p.firma_id "
                    "WHERE p.nachname='Maier' AND p.geburtsort='Lübeck' AND p.legitimation_nr='L123456' "
                    "AND p.legitimationart='Personalausweis' AND p.schweisser_nr='M7' AND p.personal_nr='4711'"),
              "1");
    // Under "ohne Angabe": no company; her own stamp wins over the certificate's.
    EXPECT_EQ(value("SELECT IFNULL(firma_id, 'none') || '|' || schweisser_nr FROM qs_persn WHERE nachname='O''Neill'"),
              "none|AN1");

    // The typed certificate: knowledge "false", yes/no columns, dates, the task's examiner.
    EXPECT_EQ(value("SELECT cert_type || '|' || fachpruefung || '|' || sichtprf_jn || dp_jn || biegeprf_jn || "
                    "mikroschliff_jn || '|' || pruefer || '|' || werkstoff_1 || '|' || werkstoff_gruppe || '|' || "
                    "IFNULL(gueltig_ab, 'null') FROM qs_z_287 WHERE zeugnis_nr='Z-2004-01'"),
              QString::fromUtf8("CERT2004|nicht geprüft|1101|Dipl.-Ing. Weber|3|1.2|null"));
    // Only the day is compared; strftime cuts off a time that may be stored with the date.
    EXPECT_EQ(value("SELECT strftime('%Y-%m-%d', pruefdatum) FROM qs_z_287 WHERE zeugnis_nr='Z-2004-01'"),
              "2024-05-02");
    // Without a type: DGR by its certification task, its test number made unique, its
    // knowledge text kept, an empty test date stored as NULL.
    EXPECT_EQ(value("SELECT cert_type || '|' || pruef_nr || '|' || fachpruefung || '|' || IFNULL(pruefdatum, 'null') "
                    "|| '|' || pruefer FROM qs_z_287 WHERE zeugnis_nr='Z-DGR-7'"),
              QString::fromUtf8("DGR|P-100_1|mit Auflage|null|TÜ Nord"));
    EXPECT_EQ(value("SELECT cert_type || '|' || fachpruefung FROM qs_z_287 WHERE zeugnis_nr='Z-3'"), "CERT|bestanden");

    // Test pieces: the range with its Min/Max (comma as point), the hints split.
    EXPECT_EQ(value("SELECT p.zeugnis_teil_nr || '|' || p.gb_dicke_von || '|' || p.gb_dicke_bis || '|' || "
                    "p.gb_halbzeug || '|' || p.szw_gruppe || '|' || p.hinweis FROM qs_z_prf p JOIN qs_z_287 z "
                    "ON z.zeugnis_id=p.zeugnis_id WHERE z.zeugnis_nr='Z-2004-01' AND p.zeugnis_teil_nr=1"),
              "1|2.5|20.0|P, T|M|Blech");
    // This piece has a diameter but no thickness. IFNULL is needed because in SQL a NULL joined
    // with || makes the whole text NULL, and the other columns would be lost from the check.
    EXPECT_EQ(value("SELECT IFNULL(p.dicke, 'null') || '|' || p.durchmesser || '|' || p.hinweis FROM qs_z_prf p "
                    "JOIN qs_z_287 z ON z.zeugnis_id=p.zeugnis_id WHERE z.zeugnis_nr='Z-2004-01' AND "
                    "p.zeugnis_teil_nr=2"),
              "null|168.3|Rohr");
    EXPECT_EQ(value("SELECT IFNULL(p.hinweis, 'none') FROM qs_z_prf p JOIN qs_z_287 z ON z.zeugnis_id=p.zeugnis_id "
                    "WHERE z.zeugnis_nr='Z-DGR-7' AND p.zeugnis_teil_nr=2"),
              "none");
    // Prolongations: a title that is no number leaves the integer column empty.
    EXPECT_EQ(value("SELECT bestaetiger || '|' || dienststellung FROM qs_z_tat"),
              QString::fromUtf8("Weber|Schweißaufsicht"));
    EXPECT_EQ(value("SELECT bestaetiger || '|' || IFNULL(verlaengert_um, 'none') || '|' || pruefstelle FROM qs_z_vrl"),
              "Schmidt|none|Nord");
    // Keys come from the key table, which follows them.
    EXPECT_EQ(value("SELECT maxid FROM qs_keysv WHERE table_name='qs_z_287'"), "3");
}

TEST_F(CertImport, SecondImportOfTheSameFileChangesNothing)
{
    QStringList types;
    ASSERT_TRUE(import(sample, types));
    // Compared with the counts after the second run, so the test holds whatever number of rows the
    // sample gives.
    const QString first = rows();
    // Everything is found now: nothing is chosen, so the button is disabled and the import ends.
    bool buttonEnabled = true;
    WhenModalShown("d_mr_cert_import_dlg", [&](QWidget *w) {
        buttonEnabled = w->findChild<QPushButton *>("b_import")->isEnabled();
        w->findChild<QPushButton *>("b_cancel")->click();
    });
    // Called directly and not through import(), because the hook has to note the button's state
    // before it closes the dialog.
    EXPECT_FALSE(ImportCertificatesXML(nullptr, "CERT2004", nullptr, 0, sample, types));
    // The flag started as true, so this also fails if the dialog never came up and the hook did
    // not run.
    EXPECT_FALSE(buttonEnabled);
    EXPECT_EQ(rows(), first);
}

TEST_F(CertImport, CancelWritesNothing)
{
    QStringList types;
    EXPECT_FALSE(import(sample, types, false));
    EXPECT_EQ(rows(), "0,0,0,0,0,0");
}

// The fault sits in the last certificate, so the company, the welders and the earlier certificates
// have been dealt with when it is met. All the counts must be zero again afterwards, which holds
// only if the whole import is one unit that is undone together.
TEST_F(CertImport, AFailureInTheMiddleLeavesTheDatabaseAsItWas)
{
    QFile f(sample);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    QByteArray content = f.readAll();
    // The last certificate carries a place longer than its column, found when it is written.
    content.replace("<Designation>Z-3</Designation>",
                    "<Designation>Z-3</Designation><Location>" + QByteArray(30, 'K') + "</Location>");
    QStringList types;
    // The answer is prepared before the import starts, since the message box appears in the middle
    // of it and waits for a button.
    boxes.answer(mbOK);
    EXPECT_FALSE(import(writeFile(content), types));
    EXPECT_EQ(rows(), "0,0,0,0,0,0");
    // The key table is undone with the rows. After a complete import of the sample the value is 3;
    // here it must be back at 0, or the next import would leave a gap in the keys.
    EXPECT_EQ(value("SELECT maxid FROM qs_keysv WHERE table_name='qs_z_287'"), "0");
    EXPECT_GE(boxes.count(), 1);
    // The types list tells the caller what was imported, so it stays empty although certificates
    // before the faulty one had been read.
    EXPECT_TRUE(types.isEmpty());
}

TEST_F(CertImport, HostileAndBrokenFilesAreRefusedWithoutHarm)
{
    // A complete file in small: one company, one welder, one certificate. The two placeholders are
    // filled for each case, so a case differs from a valid file only in the place it is about.
    const QByteArray certificate =
        "<Organization><Employer>X</Employer><Person><SurName>A</SurName><Qualification><Welding>"
        "<Certificate287 vorlane:type=\"%TYPE%\"><Designation>%DES%</Designation><TestNumber>1</TestNumber>"
        "</Certificate287></Welding></Qualification></Person></Organization>";
    // The prolog goes in front of the root element, because XML allows a DOCTYPE only there.
    auto file = [&](const QByteArray &type, const QByteArray &designation, const QByteArray &prolog = QByteArray()) {
        QByteArray body = certificate;
        body.replace("%TYPE%", type).replace("%DES%", designation);
        return prolog + "<WeldData xmlns:vorlane=\"urn:x\">" + body + "</WeldData>";
    };
    // The width of a text is checked when it is written, after the user's choice.
    struct Case
    {
        const char *name;
        QByteArray content;
        // True where the fault is found only at writing. The dialog then comes up and has to be
        // accepted, or the check would never be reached; the other files are refused before any
        // dialog.
        bool asks = false;
    };
    // The entity cases are small files that grow when read. e0 has 10 characters and each further
    // level repeats the one before ten times, so a single &e5; stands for 10 x 100,000 = 1,000,000
    // characters. The other case has no nesting: 20,000 uses of a 4,000 character entity make
    // 80,000,000. The last case opens 100,000 elements inside each other, which a reader calling
    // itself for every level would not survive.
    const Case cases[] = {
        {"broken XML", "<WeldData><Organization><Employer>X</Employer>"},
        {"no Organization", "<WeldData><Person/></WeldData>"},
        {"unknown type", file("EVIL", "Z")},
        {"entity expansion",
         file("CERT", "&e5;",
              "<?xml version=\"1.0\"?><!DOCTYPE WeldData [<!ENTITY e0 \"aaaaaaaaaa\"><!ENTITY e1 \"&e0;&e0;&e0;&e0;"
              "&e0;&e0;&e0;&e0;&e0;&e0;\"><!ENTITY e2 \"&e1;&e1;&e1;&e1;&e1;&e1;&e1;&e1;&e1;&e1;\"><!ENTITY e3 "
              "\"&e2;&e2;&e2;&e2;&e2;&e2;&e2;&e2;&e2;&e2;\"><!ENTITY e4 \"&e3;&e3;&e3;&e3;&e3;&e3;&e3;&e3;&e3;&e3;\">"
              "<!ENTITY e5 \"&e4;&e4;&e4;&e4;&e4;&e4;&e4;&e4;&e4;&e4;\">]>")},
        {"over-long text", file("CERT", QByteArray(5000, 'Z')), true},
        {"one entity used too often",
         file("CERT", QByteArray("&e;").repeated(20000),
              "<?xml version=\"1.0\"?><!DOCTYPE WeldData [<!ENTITY e \"" + QByteArray(4000, 'a') + "\">]>")},
        {"nested too deep", "<WeldData><Organization><Employer>X</Employer>" + QByteArray("<a>").repeated(100000) +
                                QByteArray("</a>").repeated(100000) + "</Organization></WeldData>"},
    };
    for (const Case &c : cases) {
        // The boxes are not cleared between the cases, so a new message shows only as a rise above
        // this number.
        const int before = boxes.count();
        boxes.answer(mbOK);
        if (c.asks)
            WhenModalShown("d_mr_cert_import_dlg",
                           [](QWidget *w) { w->findChild<QPushButton *>("b_import")->click(); });
        QStringList types;
        EXPECT_FALSE(ImportCertificatesXML(nullptr, "CERT2004", nullptr, 0, writeFile(c.content), types)) << c.name;
        EXPECT_EQ(rows(), "0,0,0,0,0,0") << c.name;
        EXPECT_GT(boxes.count(), before) << c.name; // a refused file says why
    }
    // An entity from outside the file is never read: the text stays empty.
    {
        QStringList types;
        // The import succeeds here: the unresolved entity leaves the designation without text, and
        // the certificate is still written.
        EXPECT_TRUE(import(writeFile(file("CERT", "&ext;",
                                          "<?xml version=\"1.0\"?><!DOCTYPE WeldData [<!ENTITY ext SYSTEM "
                                          "\"file:///etc/passwd\">]>")),
                           types));
        EXPECT_EQ(value("SELECT IFNULL(zeugnis_nr, '') FROM qs_z_287"), "");
    }
    // A file far larger than any certificate file is refused before it is read.
    {
        const QString path = delivered.folder() + "/huge.xml";
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // Sets the size without writing the content, so the test gets a file of 100 MB at almost
        // no cost.
        ASSERT_TRUE(f.resize(100 * 1024 * 1024));
        // Closed before the import opens the same path, so that the new size is in place by then.
        f.close();
        QStringList types;
        const int before = boxes.count();
        boxes.answer(mbOK);
        EXPECT_FALSE(ImportCertificatesXML(nullptr, "CERT2004", nullptr, 0, path, types));
        // Exactly one message, and no hook was set for the dialog: the refusal has to come before
        // the user is asked anything.
        EXPECT_EQ(boxes.count(), before + 1);
    }
}

namespace {
// What the import dialog shows: every node's text with its tick ("[x]" chosen,
// "[ ]" not chosen, "" no box), the dropped references, the import button.
struct DialogView
{
    QStringList nodes;
    QStringList dropped;
    // Kept apart from the texts, because an empty list must also be hidden and not merely have no
    // lines.
    bool droppedShown = false;
    bool importEnabled = false;
};

// Writes a node before its children and indents it by two spaces per level, so the flat list still
// shows who belongs to whom. The order is that of the screen, and tests may address an entry by
// its index.
void readNodes(QTreeWidgetItem *item, int level, QStringList &out)
{
    // The dialog keeps the number of the node's tick picture under this role. 7 and 9 are read as
    // ticked, 6 and 8 as not ticked; any other number, and also 0 for a node without the value,
    // means that there is no box.
    const int state = item->data(0, Qt::UserRole + 10).toInt();
    const QString box = state == 7 || state == 9 ? "[x] " : state == 6 || state == 8 ? "[ ] " : "";
    out << QString(level * 2, ' ') + box + item->text(0);
    for (int i = 0; i < item->childCount(); ++i)
        readNodes(item->child(i), level + 1, out);
}

// Takes copies of the texts, so a view taken inside the modal hook can be compared after the
// dialog is gone, or with a second view taken after some clicks.
DialogView viewOf(QWidget *dialog)
{
    DialogView v;
    auto *tv = dialog->findChild<QTreeWidget *>("tv_certs");
    for (int i = 0; i < tv->topLevelItemCount(); ++i)
        readNodes(tv->topLevelItem(i), 0, v.nodes);
    auto *list = dialog->findChild<QListWidget *>("lb_dropped");
    for (int i = 0; i < list->count(); ++i)
        v.dropped << list->item(i)->text();
    v.droppedShown = list->isVisibleTo(dialog);
    v.importEnabled = dialog->findChild<QPushButton *>("b_import")->isEnabled();
    return v;
}

// Finds the first node at any depth whose text begins with the given one, or null if there is
// none. When a plain name also stands in the tree, the caller has to add the start of the note:
// "Müller Hans (" passes over the found "Müller Hans" and reaches the ambiguous one.
QTreeWidgetItem *nodeNamed(QWidget *dialog, const QString &text)
{
    auto *tv = dialog->findChild<QTreeWidget *>("tv_certs");
    const auto found = tv->findItems(text, Qt::MatchStartsWith | Qt::MatchRecursive);
    return found.isEmpty() ? nullptr : found.first();
}

// Six welders of one company who differ in what is known of them: full name with birth date, full
// name, surname only, first name only, and a second surname without and with a first name. Each
// has one certificate, so its test number tells later which welder it went to.
const QByteArray kMuellers =
    "<WeldData xmlns:vorlane=\"urn:tessaro:vorlane:weld-cert-data\"><Organization><Employer>Stahlbau Nord GmbH"
    "</Employer>"
    "<Person><FirstName>Hans</FirstName><SurName>Müller</SurName><DateOfBirth>1980-02-02</DateOfBirth>"
    "%CERT(P-1)%</Person>"
    "<Person><FirstName>Hans</FirstName><SurName>Müller</SurName>%CERT(P-2)%</Person>"
    "<Person><SurName>Müller</SurName>%CERT(P-3)%</Person>"
    "<Person><FirstName>Hans</FirstName>%CERT(P-4)%</Person>"
    "<Person><SurName>Schmidt</SurName>%CERT(P-5)%</Person>"
    "<Person><FirstName>Eva</FirstName><SurName>Schmidt</SurName>%CERT(P-6)%</Person>"
    "</Organization></WeldData>";

QByteArray muellersFile()
{
    QByteArray xml = kMuellers;
    // The bound has to follow the number of placeholders above; one that is not replaced would
    // stay in the file as plain text. Number 3, for example, becomes a certificate with
    // designation Z-3 and test number P-3.
    for (int i = 1; i <= 6; ++i)
        xml.replace("%CERT(P-" + QByteArray::number(i) + ")%",
                    "<Qualification><Welding><Certificate287 vorlane:type=\"CERT2004\"><Designation>Z-" +
                        QByteArray::number(i) + "</Designation><TestNumber>P-" + QByteArray::number(i) +
                        "</TestNumber></Certificate287></Welding></Qualification>");
    return xml;
}
} // namespace

// The welders already there have the keys 1 to 3, and the key table is raised to match. New
// welders therefore start at 4 and cannot collide with them, which the expected keys in the stored
// certificates depend on.
TEST_F(CertImport, AWelderIsMatchedOnSurnameFirstNameAndBirthDateAndAnAmbiguousOneIsLeftToTheUser)
{
    // A company with two Müllers of the same first name and one Schmidt.
    execute("INSERT INTO qs_firma (firma_id, name) VALUES (1, 'Stahlbau Nord GmbH');"
            "INSERT INTO qs_persn (schweisser_id, firma_id, nachname, vorname, geburtsdatum) VALUES "
            "(1, 1, 'Müller', 'Hans', '1970-01-01 00:00:00'), (2, 1, 'Müller', 'Hans', '1980-02-02 00:00:00'), "
            "(3, 1, 'Schmidt', 'Karl', NULL);"
            "UPDATE qs_keysv SET maxid=1 WHERE table_name='qs_firma';"
            "UPDATE qs_keysv SET maxid=3 WHERE table_name='qs_persn';");
    DialogView shown, afterChoice;
    WhenModalShown("d_mr_cert_import_dlg", [&](QWidget *w) {
        shown = viewOf(w);
        // The user says that the Müller without a birth date is a new welder; the
        // one without a surname cannot be chosen, nor his certificate.
        dlgOf(w)->NodeDoubleClicked(nodeNamed(w, QString::fromUtf8("Müller Hans (")));
        // This click and the next must have no effect: a welder without a surname cannot be
        // stored, and a certificate cannot be chosen without its welder. The later view would show
        // any change.
        dlgOf(w)->NodeDoubleClicked(nodeNamed(w, "Hans ("));
        dlgOf(w)->NodeDoubleClicked(nodeNamed(w, "P-4"));
        afterChoice = viewOf(w);
        w->findChild<QPushButton *>("b_import")->click();
    });
    QStringList types;
    ASSERT_TRUE(ImportCertificatesXML(nullptr, "CERT2004", nullptr, 0, writeFile(muellersFile()), types));
    // The nodes are sorted by name and not in file order. Müller Hans with 1980-02-02 fits only
    // welder 2 and is found, so he is not ticked but his certificate is. Without the date two rows
    // fit, and the same goes for the bare Müller. A bare Schmidt is not taken for Schmidt Karl,
    // although he is the only one, while Schmidt Eva differs in first name and is new.
    const QStringList expected = {
        "Stahlbau Nord GmbH",
        "  [ ] Hans (ohne Nachname: wird nicht importiert)",
        "    [ ] P-4",
        QString::fromUtf8("  [ ] Müller (mehrdeutig: 2 Schweißer der Firma passen)"),
        "    [ ] P-3",
        QString::fromUtf8("  [ ] Müller Hans"), // the birth date tells: found
        "    [x] P-1",
        QString::fromUtf8("  [ ] Müller Hans (mehrdeutig: 2 Schweißer der Firma passen)"),
        "    [ ] P-2",
        "  [ ] Schmidt (mehrdeutig: nur der Nachname ist angegeben)",
        "    [ ] P-5",
        "  [x] Schmidt Eva",
        "    [x] P-6",
    };
    EXPECT_EQ(shown.nodes, expected);
    EXPECT_TRUE(shown.importEnabled);
    // One double-click changes two entries: the ambiguous Müller Hans at index 7, counted from 0,
    // and his certificate at 8. Everything else must be as before, including the two nodes clicked
    // without effect.
    QStringList chosen = expected;
    chosen[7] = QString::fromUtf8("  [x] Müller Hans (mehrdeutig: 2 Schweißer der Firma passen)");
    chosen[8] = "    [x] P-2";
    EXPECT_EQ(afterChoice.nodes, chosen);

    // P-1 went to the Müller of that birth date, P-2 to a new Müller, P-6 to a new Schmidt.
    EXPECT_EQ(value("SELECT group_concat(z.pruef_nr || ':' || z.schweisser_id, ',') FROM "
                    "(SELECT * FROM qs_z_287 ORDER BY pruef_nr) z"),
              "P-1:2,P-2:4,P-6:5");
    // Keys above 3 are the welders this import wrote. The inner query sorts them first, so that
    // the joined text has a fixed order.
    EXPECT_EQ(value("SELECT group_concat(nachname || ' ' || IFNULL(vorname, '-'), ',') FROM "
                    "(SELECT * FROM qs_persn WHERE schweisser_id > 3 ORDER BY schweisser_id)"),
              QString::fromUtf8("Müller Hans,Schmidt Eva"));
}

// A reference to a missing row does not stop the import. It is shown in the dialog before the user
// decides, the column is stored as NULL, and the rest of the certificate is written.
TEST_F(CertImport, ReferencesTheMasterDataLacksAreListedAndStoredEmpty)
{
    execute("INSERT INTO qs_stoff (werkstoff_id, bezeichnung) VALUES (3, 'S235JR');"
            "INSERT INTO qs_szw (szw_id, din_bezeichnung) VALUES (5, 'G3Si1');");
    // Each table gets one reference that is there and one that is not: material 3 and filler 5
    // exist, 999999 and 17 do not. The test can then show that only the missing ones are emptied.
    const QByteArray content = sampleWith({
        {"<Designation>Z-3</Designation>", "<Designation>Z-3</Designation><w>999999</w>"},
        {"<Process>WIG</Process><Joint>P FW</Joint>", "<Process>WIG</Process><Joint>P FW</Joint><szw_1>17</szw_1>"},
        {"<Process>WIG</Process><Joint>T FW</Joint>", "<Process>WIG</Process><Joint>T FW</Joint><szw_1>5</szw_1>"},
    });
    DialogView shown;
    WhenModalShown("d_mr_cert_import_dlg", [&](QWidget *w) {
        shown = viewOf(w);
        w->findChild<QPushButton *>("b_import")->click();
    });
    QStringList types;
    ASSERT_TRUE(ImportCertificatesXML(nullptr, "CERT2004", nullptr, 0, writeFile(content), types));
    EXPECT_TRUE(shown.droppedShown);
    // A line names the certificate by the test number from the file, then the welder, then the
    // kind and key of what is missing. Filler 5 and material 3 must not appear.
    EXPECT_EQ(shown.dropped, (QStringList{QString::fromUtf8("P-100 (Maier Jörg): Schweißzusatz 17"),
                                          "P-300 (O'Neill Anna): Werkstoff 999999"}));
    EXPECT_EQ(value("SELECT IFNULL(werkstoff_1, 'null') FROM qs_z_287 WHERE zeugnis_nr='Z-3'"), "null");
    EXPECT_EQ(value("SELECT werkstoff_1 FROM qs_z_287 WHERE zeugnis_nr='Z-2004-01'"), "3");
    // Both pieces belong to the same certificate: the first loses its reference to 17, the second
    // keeps 5.
    EXPECT_EQ(value("SELECT group_concat(IFNULL(p.szw_1, 'null'), ',') FROM qs_z_prf p JOIN qs_z_287 z "
                    "ON z.zeugnis_id=p.zeugnis_id WHERE z.zeugnis_nr='Z-DGR-7'"),
              "null,5");

    // A file whose references are all there lists none.
    execute("DELETE FROM qs_z_287; DELETE FROM qs_z_prf; DELETE FROM qs_z_tat; DELETE FROM qs_z_vrl; "
            "DELETE FROM qs_persn; DELETE FROM qs_firma;");
    WhenModalShown("d_mr_cert_import_dlg", [&](QWidget *w) {
        shown = viewOf(w);
        w->findChild<QPushButton *>("b_cancel")->click();
    });
    // The result does not matter, since the hook cancels; only the view taken before that is
    // checked. The master data were not deleted, so the sample's reference to material 3 still
    // finds its row.
    ImportCertificatesXML(nullptr, "CERT2004", nullptr, 0, sample, types);
    EXPECT_FALSE(shown.droppedShown);
    EXPECT_TRUE(shown.dropped.isEmpty());
}

TEST_F(CertImport, AnUntickedNewCompanyTakesItsWeldersAlong)
{
    DialogView unticked, ticked;
    WhenModalShown("d_mr_cert_import_dlg", [&](QWidget *w) {
        // One double-click on the company switches off four nodes: the company, the welder and
        // both certificates. Left ticked, the welder would have no company to be stored under.
        dlgOf(w)->NodeDoubleClicked(nodeNamed(w, "Stahlbau Nord GmbH"));
        unticked = viewOf(w);
        // Choosing a certificate again chooses its welder and company too.
        dlgOf(w)->NodeDoubleClicked(nodeNamed(w, "P-100"));
        // The choice goes upwards only. The first P-100 brings back its welder and company, but
        // the second certificate of the same number stays off.
        ticked = viewOf(w);
        // Switches the company off again, so that the import is left with what stands under "ohne
        // Angabe".
        dlgOf(w)->NodeDoubleClicked(nodeNamed(w, "Stahlbau Nord GmbH"));
        w->findChild<QPushButton *>("b_import")->click();
    });
    QStringList types;
    ASSERT_TRUE(ImportCertificatesXML(nullptr, "CERT2004", nullptr, 0, sample, types));
    // The first five nodes are compared. "ohne Angabe" has no box, since it stands for no company
    // and there is nothing to switch.
    EXPECT_EQ(unticked.nodes.mid(0, 5), (QStringList{QString::fromUtf8("[ ] Stahlbau Nord GmbH"),
                                                     QString::fromUtf8("  [ ] Maier Jörg"), "    [ ] P-100",
                                                     "    [ ] P-100", "ohne Angabe"}));
    EXPECT_TRUE(unticked.importEnabled); // Anna under "ohne Angabe" is still chosen
    EXPECT_EQ(ticked.nodes.mid(0, 4), (QStringList{QString::fromUtf8("[x] Stahlbau Nord GmbH"),
                                                   QString::fromUtf8("  [x] Maier Jörg"), "    [x] P-100",
                                                   "    [ ] P-100"}));
    // Only what was chosen is written: Anna and her certificate.
    EXPECT_EQ(rows(), "0,1,1,0,0,0");
}

TEST_F(CertImport, AValueThatIsNoneRefusesTheFileInOnePlainMessage)
{
    struct Case
    {
        QByteArray from, to;
        // Parts the message must contain: the refused value, the column and, where given, the
        // welder and the certificate, so that the user can find the place in the file.
        QStringList says;
        QByteArray lineOf; // the text that begins the line named
    };
    // The values look right in form but fail in different ways. 1975-02-30 is no day of the
    // calendar; 1e308 fits a double but not the column, while 1e999 is too large even for a
    // double; 4294967296 is 2 to the power of 32 and would become a harmless 0 if cut to 32 bits.
    // The text with a DELETE must be refused as a date and merely quoted. For Min the line named
    // is that of the QThickness around it.
    const Case cases[] = {
        {"<DateOfTest>2024-05-02</DateOfTest>", "<DateOfTest>2024-13-45</DateOfTest>",
         {"2024-13-45", "pruefdatum", QString::fromUtf8("Schweißer: Maier Jörg"), "Zeugnis (Prüfnummer): P-100"},
         "<DateOfTest>2024-13-45"},
        {"<ValidityUntil>2026-05-02</ValidityUntil>", "<ValidityUntil>2026'); DELETE FROM qs_persn; --</ValidityUntil>",
         {"DELETE FROM qs_persn", "gueltig_max", "P-100"}, "<ValidityUntil>"},
        {"<DateOfBirth>1975-03-14</DateOfBirth>", "<DateOfBirth>1975-02-30</DateOfBirth>",
         {"1975-02-30", "geburtsdatum", QString::fromUtf8("Schweißer: Maier Jörg")}, "<DateOfBirth>"},
        {"<Thickness>10</Thickness>", "<Thickness>1e308</Thickness>",
         {"1e308", "dicke", QString::fromUtf8("außerhalb des Wertebereichs"), "P-100"}, "<Thickness>"},
        {"<PipeDiameter>168.3</PipeDiameter>", "<PipeDiameter>1e999</PipeDiameter>",
         {"1e999", "durchmesser", "P-100"}, "<PipeDiameter>"},
        {"<Min>2,5</Min>", "<Min>1e300</Min>", {"1e300", "gb_dicke_von", "P-100"}, "<QThickness>"},
        {"<vorlane:schwaufsicht_jn>0</vorlane:schwaufsicht_jn>",
         "<vorlane:schwaufsicht_jn>4294967296</vorlane:schwaufsicht_jn>", {"4294967296", "schwaufsicht_jn"},
         "<vorlane:schwaufsicht_jn>"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.to.constData());
        execute("DELETE FROM qs_z_287; DELETE FROM qs_z_prf; DELETE FROM qs_persn; DELETE FROM qs_firma;");
        const QByteArray content = sampleWith({{c.from, c.to}});
        // Forgets the boxes of the case before, so that the count of exactly one and last() both
        // speak of this file.
        boxes.clear();
        boxes.answer(mbOK);
        QStringList types;
        EXPECT_FALSE(import(writeFile(content), types));
        EXPECT_EQ(rows(), "0,0,0,0,0,0");
        // Fatal, because without a box the following lines would have nothing to read.
        ASSERT_EQ(boxes.count(), 1) << "one message";
        const MessageBoxRequest box = boxes.last();
        EXPECT_EQ(box.type, mtError);
        EXPECT_EQ(box.buttons, TMsgDlgButtons(mbOK)) << "a plain box, not the developer's exception box";
        for (const QString &part : c.says)
            EXPECT_TRUE(box.text.contains(part)) << box.text.toStdString() << " lacks " << part.toStdString();
        // The line expected is the number of line breaks before the text, plus one. It is counted
        // in the changed content, so it stays right when the sample file gets more lines.
        const int line = int(content.left(content.indexOf(c.lineOf)).count('\n')) + 1;
        EXPECT_TRUE(box.text.contains(QStringLiteral("Zeile %1").arg(line))) << box.text.toStdString() << line;
        EXPECT_TRUE(box.text.endsWith("Es wurde nichts importiert.")) << box.text.toStdString();
    }

    // A malformed file: the parser's fault with its line and column.
    boxes.clear();
    boxes.answer(mbOK);
    QStringList types;
    // The closing tag that does not match stands on the third line, and the parser's position must
    // say so.
    EXPECT_FALSE(import(writeFile("<WeldData>\n<Organization>\n<Employer>X</Organization>"), types));
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_TRUE(boxes.last().text.contains("line 3, column")) << boxes.last().text.toStdString();
    EXPECT_TRUE(boxes.last().text.endsWith("Es wurde nichts importiert."));

    // In English.
    SetCurrentLanguage(9);
    boxes.clear();
    boxes.answer(mbOK);
    EXPECT_FALSE(import(writeFile(sampleWith({{"<DateOfTest>2024-05-02", "<DateOfTest>2024-13-45"}})), types));
    // Set back before the checks and not after them: a failing ASSERT leaves the test at once, and
    // the tests that follow would run in the other language.
    SetCurrentLanguage(7);
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_TRUE(boxes.last().text.contains("is not a date")) << boxes.last().text.toStdString();
    EXPECT_TRUE(boxes.last().text.contains("Certificate (test number): P-100"));
    EXPECT_TRUE(boxes.last().text.endsWith("Nothing was imported."));
}

// The sample already has a comma in Min; here the thickness and the diameter get one too. All
// three must be stored with a point.
TEST_F(CertImport, ADecimalCommaReadsTheSameInEveryNumberField)
{
    const QByteArray content = sampleWith({{"<Thickness>10</Thickness>", "<Thickness>2,5</Thickness>"},
                                           {"<PipeDiameter>168.3</PipeDiameter>",
                                            "<PipeDiameter>168,3</PipeDiameter>"}});
    QStringList types;
    ASSERT_TRUE(import(writeFile(content), types));
    EXPECT_EQ(boxes.count(), 0);
    // Thickness, diameter and lower limit for each piece, with "-" for an empty column. The first
    // piece gives 2.5/-/2.5 and the second, which has only a diameter, -/168.3/-.
    EXPECT_EQ(value("SELECT group_concat(IFNULL(p.dicke, '-') || '/' || IFNULL(p.durchmesser, '-') || '/' || "
                    "IFNULL(p.gb_dicke_von, '-'), ',') FROM (SELECT * FROM qs_z_prf ORDER BY zeugnis_teil_nr) p "
                    "JOIN qs_z_287 z ON z.zeugnis_id=p.zeugnis_id WHERE z.zeugnis_nr='Z-2004-01'"),
              "2.5/-/2.5,-/168.3/-");
}

namespace {
struct RecordedProgress : IKvcProgress
{
    // Static because the import creates the progress object itself through ProgressClass, so the
    // test never holds it. Each Start adds an entry, and later positions overwrite its second
    // number.
    static inline QList<QPair<int, int>> runs; // steps, last position
    void Start(int steps) override { runs << qMakePair(steps, 0); }
    void SetPosition(int position) override
    {
        // Relies on a Start before it; without one there is no last entry to change.
        runs.last().second = position;
        // Lets waiting events run in the middle of the import, so the test also covers an import
        // that has to cope with this.
        QCoreApplication::processEvents();
    }
};
} // namespace

TEST_F(CertImport, TheProgressMovesWhileReadingAndWriting)
{
    // The list outlives a single test, so what an earlier run left has to go first.
    RecordedProgress::runs.clear();
    const TProgressClass before = ProgressClass;
    // ProgressClass is a global factory: from here on every progress that is asked for is a
    // recording one.
    ProgressClass = []() -> TkvcInterfacedObject * { return new RecordedProgress; };
    QStringList types;
    const bool imported = import(sample, types);
    // Restored before the result is checked, because a failing ASSERT would leave the factory in
    // place for the tests that follow.
    ProgressClass = before;
    ASSERT_TRUE(imported);
    // Reading and then writing the three certificates.
    EXPECT_EQ(RecordedProgress::runs, (QList<QPair<int, int>>{{3, 3}, {3, 3}}));
}

TEST_F(CertImport, TheSharedLookupsShowWhatWasImported)
{
    TDataSet *companies = DataMod->wqry_man_firma;
    // Opened while the table is still empty, so the query holds a result that the import makes out
    // of date. A query opened only afterwards would show the new company in any case and prove
    // nothing.
    companies->Open();
    EXPECT_EQ(companies->RecordCount(), 0);
    QStringList types;
    ASSERT_TRUE(import(sample, types));
    // The lookups are marked as changed, so that others who use them can tell that their list is
    // old.
    EXPECT_TRUE(IsLookupQueryChanged(companies));
    EXPECT_TRUE(IsLookupQueryChanged(DataMod->wqry_man_schweisser));
    // Fatal, since the record can be counted and read only while the query is open.
    ASSERT_TRUE(companies->Active());
    ASSERT_EQ(companies->RecordCount(), 1) << "read again at once";
    companies->First();
    EXPECT_EQ(companies->FieldByName("name")->AsString(), "Stahlbau Nord GmbH");
}
