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

#include <QCheckBox>
#include <QLabel>

#include <QFile>
#include <QPushButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace {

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
    b = a;
    b.testNumber = "P-2";
    b.certType = "DGR";
    welder.certificates = {a, b};
    company.welders = {welder};
    root.companies = {company};
    return root;
}

} // namespace

TEST(CertImportTree, DefaultActionsFollowStatesAndOptions)
{
    struct Case
    {
        quint8 options;
        quint8 companyState;
        quint8 company, welder, cert;
    };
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
        TCardXMLImport root = newTree();
        root.options = c.options;
        root.companies[0].state = c.companyState;
        InitImportActions(root);
        EXPECT_EQ(root.companies[0].action, c.company) << int(c.options) << "/" << int(c.companyState);
        EXPECT_EQ(root.companies[0].welders[0].action, c.welder) << int(c.options) << "/" << int(c.companyState);
        EXPECT_EQ(root.companies[0].welders[0].certificates[0].action, c.cert);
    }
    // A found welder gets no action; a certificate of another type is marked.
    TCardXMLImport root = newTree();
    root.requestedType = "CERT2004";
    root.companies[0].welders[0].state = cstFound;
    InitImportActions(root);
    EXPECT_EQ(root.companies[0].welders[0].action, cacNothing);
    EXPECT_FALSE(root.companies[0].welders[0].certificates[0].state & cstOtherType);
    EXPECT_TRUE(root.companies[0].welders[0].certificates[1].state & cstOtherType);
    EXPECT_EQ(root.companies[0].welders[0].certificates[1].action, cacInsert);
}

TEST(CertImportTree, SummaryTogglesAndButton)
{
    TCardXMLImport root = newTree();
    root.requestedType = "CERT2004";
    InitImportActions(root);
    quint8 s[2];
    GetImportSummary(root, s);
    EXPECT_EQ(s[0], 1 | 4 | 16 | 64);
    EXPECT_EQ(s[1], 1 | 4 | 16 | 64);
    EXPECT_EQ(ImportButtonCaption(s[1], false), "Import certificates to database");

    TCardFirm &c = root.companies[0];
    TCardWelder &w = c.welders[0];
    EXPECT_TRUE(ToggleCertificateAction(0, c, w.certificates[0]));
    EXPECT_TRUE(ToggleCertificateAction(0, c, w.certificates[1]));
    GetImportSummary(root, s);
    EXPECT_EQ(s[1], 1 | 4);
    EXPECT_TRUE(ImportButtonEnabled(s[1], false));
    ToggleWelderAction(0, c, w);
    ToggleCompanyAction(0, c);
    GetImportSummary(root, s);
    EXPECT_EQ(s[1], 0);
    EXPECT_FALSE(ImportButtonEnabled(s[1], false));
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
    EXPECT_FALSE(ToggleWelderAction(0, c, found));
    EXPECT_EQ(found.action, cacNothing);
    c.action = cacNothing;
    EXPECT_TRUE(ToggleCompanyAction(ciNoImportIntoNewCompany, c));
    EXPECT_EQ(c.action, cacNothing);
    TCardWelder below;
    below.state = cstNew;
    EXPECT_TRUE(ToggleWelderAction(0, none, below));
    EXPECT_EQ(below.action, cacInsert);
    EXPECT_TRUE(ToggleWelderAction(0, none, below));
    EXPECT_TRUE(ToggleWelderAction(ciNoImportBelowNoCompany, none, below));
    EXPECT_EQ(below.action, cacNothing);

    AddImportedCertType(root, w.certificates[0]);
    TCardCertificate lower = w.certificates[0];
    lower.certType = "cert2004";
    AddImportedCertType(root, lower);
    EXPECT_EQ(root.importedTypes, QStringList{"CERT2004"});
}

TEST(CertImportDialog, DoubleClicksSwitchActionsAndTheButton)
{
    TCardXMLImport root = newTree();
    root.requestedType = "CERT2004";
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
    EXPECT_FALSE(dlg.findChild<QWidget *>("p_options")->isVisibleTo(&dlg));
    EXPECT_FALSE(dlg.findChild<QPushButton *>("b_card")->isVisibleTo(&dlg));
    EXPECT_EQ(dlg.findChild<QLabel *>("l_hint")->text(),
              QString::fromUtf8("Gewünschte Daten können mit Doppelklick aus dem Import entfernt werden."));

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
    int mode = -1, source = -1;
    WhenModalShown("d_mr_cert_import_dlg", [](QWidget *w) { w->findChild<QPushButton *>("b_import")->click(); });
    EXPECT_TRUE(ShowCertImportDlg(nullptr, root, 0, mode, source));
    EXPECT_EQ(mode, 0);
    EXPECT_EQ(source, 5);
    WhenModalShown("d_mr_cert_import_dlg", [](QWidget *w) { w->findChild<QPushButton *>("b_cancel")->click(); });
    EXPECT_FALSE(ShowCertImportDlg(nullptr, root, 0, mode, source));
    EXPECT_EQ(mode, 2);

    // With option boxes the first enabled one is ticked, and ticking another unticks it.
    Td_mr_cert_import_dlg withOptions(nullptr, root, cioKnrFromDB | cioGenerateKnr);
    withOptions.SetupTree();
    EXPECT_TRUE(withOptions.findChild<QCheckBox *>("cb_knr_db")->isChecked());
    withOptions.findChild<QCheckBox *>("cb_knr_generate")->setChecked(true);
    EXPECT_FALSE(withOptions.findChild<QCheckBox *>("cb_knr_db")->isChecked());
    EXPECT_EQ(withOptions.TickedOption(), 3);
    EXPECT_FALSE(withOptions.findChild<QCheckBox *>("cb_write_card")->isEnabled());
}

namespace {

class CertImport : public ::testing::Test
{
protected:
    void SetUp() override
    {
        delivered.writeKeyFile();
        dm = std::make_unique<TDataMod>(nullptr, QStringList{"Tessaro"}, delivered.programFile());
        ASSERT_TRUE(dm->Connected());
    }
    void TearDown() override { dm.reset(); }

    int count(const char *sql)
    {
        JetDatabase db;
        db.open(delivered.fileName(), delivered.key(), false);
        JetStatement st = db.prepare(QString::fromUtf8(sql));
        return st.step() ? int(st.int64(0)) : -1;
    }
    QString value(const QString &sql)
    {
        JetDatabase db;
        db.open(delivered.fileName(), delivered.key(), false);
        JetStatement st = db.prepare(sql);
        return st.step() ? (st.isNull(0) ? QStringLiteral("<null>") : st.text(0)) : QStringLiteral("<none>");
    }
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
            if (press && !button->isEnabled())
                button = w->findChild<QPushButton *>("b_cancel");
            button->click();
        });
        return ImportCertificatesXML(nullptr, "CERT2004", nullptr, 0, file, types);
    }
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
    std::unique_ptr<TDataMod> dm;
    const QString sample = QStringLiteral(TESSARO_SOURCE_DIR "/tests/welding/qualification/vorlane_certificates.xml");
};

} // namespace

TEST_F(CertImport, SampleFileGivesTheRowsItHolds)
{
    QStringList types;
    ASSERT_TRUE(import(sample, types));
    EXPECT_EQ(boxes.count(), 0);
    // One company ("ohne Angabe" writes none), two welders, three certificates,
    // four test pieces, one prolongation of each kind.
    EXPECT_EQ(rows(), "1,2,3,4,1,1");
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
    const QString first = rows();
    // Everything is found now: nothing is chosen, so the button is disabled and the import ends.
    bool buttonEnabled = true;
    WhenModalShown("d_mr_cert_import_dlg", [&](QWidget *w) {
        buttonEnabled = w->findChild<QPushButton *>("b_import")->isEnabled();
        w->findChild<QPushButton *>("b_cancel")->click();
    });
    EXPECT_FALSE(ImportCertificatesXML(nullptr, "CERT2004", nullptr, 0, sample, types));
    EXPECT_FALSE(buttonEnabled);
    EXPECT_EQ(rows(), first);
}

TEST_F(CertImport, CancelWritesNothing)
{
    QStringList types;
    EXPECT_FALSE(import(sample, types, false));
    EXPECT_EQ(rows(), "0,0,0,0,0,0");
}

TEST_F(CertImport, AFailureInTheMiddleLeavesTheDatabaseAsItWas)
{
    QFile f(sample);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    QByteArray content = f.readAll();
    // The last certificate carries a material number that is none.
    content.replace("<Designation>Z-3</Designation>", "<Designation>Z-3</Designation><w>0 OR 1=1</w>");
    QStringList types;
    boxes.answer(mbOK);
    EXPECT_FALSE(import(writeFile(content), types));
    EXPECT_EQ(rows(), "0,0,0,0,0,0");
    EXPECT_EQ(value("SELECT maxid FROM qs_keysv WHERE table_name='qs_z_287'"), "0");
    EXPECT_GE(boxes.count(), 1);
    EXPECT_TRUE(types.isEmpty());
}

TEST_F(CertImport, HostileAndBrokenFilesAreRefusedWithoutHarm)
{
    const QByteArray certificate =
        "<Organization><Employer>X</Employer><Person><SurName>A</SurName><Qualification><Welding>"
        "<Certificate287 vorlane:type=\"%TYPE%\"><Designation>%DES%</Designation><TestNumber>1</TestNumber>"
        "</Certificate287></Welding></Qualification></Person></Organization>";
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
        bool asks = false;
    };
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
    };
    for (const Case &c : cases) {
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
        ASSERT_TRUE(f.resize(100 * 1024 * 1024));
        f.close();
        QStringList types;
        const int before = boxes.count();
        boxes.answer(mbOK);
        EXPECT_FALSE(ImportCertificatesXML(nullptr, "CERT2004", nullptr, 0, path, types));
        EXPECT_EQ(boxes.count(), before + 1);
    }
}
