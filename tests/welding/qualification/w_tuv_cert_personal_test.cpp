// The welders and certificates window on a real database file: the two
// pieces of a double certificate as two rows, the state colours of welders
// and certificates over a fixed today, the validity filter, a certificate
// calculated from the window and written back, a failing one with its
// message and every range field cleared, and LocateCert.
#include "support/DeliveredDatabase.h"
#include "support/ScriptedMessageBoxes.h"

#include "welding/qualification/w_tuv_cert_personal.h"
#include "welding/shell/dm_DataModule.h"

#include "common2/adodb/mmADOQuery.h"
#include "common2/db/kvcStdDBClientDataSet.h"
#include "platform/jet/JetEngine.h"
#include "platform/vcl/Colors.h"
#include "platform/widgets/DBCtrls.h"
#include "platform/widgets/DBGrids.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVariantMap>

#include <gtest/gtest.h>

namespace {

std::string s(const QString &q)
{
    return q.toStdString();
}

const QDate kToday(2027, 1, 31);

class CertPersonalWindow : public ::testing::Test
{
protected:
    void SetUp() override
    {
        db.open(delivered.fileName(), delivered.key(), false);
        db.execute("INSERT INTO qs_persn (schweisser_id, schweisser_nr, nachname, vorname, schwr_status) VALUES "
                   "(1, 'S-01', 'Albers', 'Anna', NULL), (2, 'S-02', 'Bode', 'Bernd', 'archiviert'), "
                   "(3, 'S-03', 'Claus', 'Carl', NULL), (4, 'S-04', 'Dahl', 'Dora', NULL)");
        // Anna: a double certificate after EN ISO 9606-1 style 2004 rules, valid until today.
        cert(10, 1, "EN 287-1", "1.2", kToday, "Z-10");
        piece(10, 1, "MAG-Schweißen", "P BW", 10, "PA");
        piece(10, 2, "MAG-Schweißen", "P FW", 10, "PB");
        // Anna: a certificate without a standard (the calculation fails).
        cert(11, 1, "", "1.2", QDate(2028, 1, 1), "Z-11");
        piece(11, 1, "MAG-Schweißen", "P BW", 8, "PA");
        db.execute(
            "UPDATE qs_z_prf SET gb_prozess = 'alt', gb_dicke_von = 9, zeugnis_bez = 'alt' WHERE zeugnis_id = 11");
        // Bernd (archived), Carl expired yesterday, Dora one calendar month on.
        cert(20, 2, "EN 287-1", "1.2", QDate(2030, 1, 1), "Z-20");
        piece(20, 1, "MAG-Schweißen", "P BW", 10, "PA");
        cert(30, 3, "EN 287-1", "1.2", QDate(2027, 1, 30), "Z-30");
        piece(30, 1, "MAG-Schweißen", "P BW", 10, "PA");
        cert(40, 4, "EN 287-1", "1.2", QDate(2027, 2, 28), "Z-40");
        piece(40, 1, "MAG-Schweißen", "P BW", 10, "PA");
        dm = std::make_unique<TDataMod>(nullptr, QStringList{"Tessaro", "-cs", delivered.connectionString()},
                                        delivered.programFile());
        ASSERT_TRUE(dm->Connected());
        form.reset(CreateForm<Tw_tuv_cert_personal_form>());
        form->Today = [] { return kToday; };
        form->show();
        form->SetEditingAllowed(true);
    }
    void TearDown() override { form.reset(); }

    void cert(int id, int welder, const char *standard, const char *group, const QDate &valid, const char *nr)
    {
        db.execute("INSERT INTO qs_z_287 (zeugnis_id, schweisser_id, cert_type, zeug_regelwerk, werkstoff_gruppe, "
                   "gueltig_aktuell, pruef_nr) VALUES (?, ?, 'CERT2004', ?, ?, ?, ?)",
                   {id, welder, QString::fromUtf8(standard), group, valid, nr});
    }
    void piece(int id, int nr, const char *process, const char *joint, double t, const char *positions)
    {
        db.execute("INSERT INTO qs_z_prf (zeugnis_id, zeugnis_teil_nr, prozess, zeugnis_nahtart, dicke, "
                   "schwposition, szw_gruppe, badsicherung) VALUES (?, ?, ?, ?, ?, ?, 'S', 'ss nb')",
                   {id, nr, QString::fromUtf8(process), joint, t, positions});
    }
    QVariant stored(const QString &sql)
    {
        JetStatement st = db.prepare(sql);
        return st.step() ? st.value(0) : QVariant();
    }
    void showCerts(int welder)
    {
        form->wqry_qs_persn->Locate("schweisser_id", welder);
        c<QTabWidget>("pc_personal")->setCurrentWidget(c<QWidget>("ts_cert"));
    }
    TColor colour(TwwDBGrid *grid, int row)
    {
        const QVariant v = grid->model()->data(grid->model()->index(row, 1), Qt::ForegroundRole);
        return QColorToColor(v.value<QColor>());
    }
    QStringList welders()
    {
        QStringList names;
        auto *q = form->wqry_qs_persn;
        for (int r = 0; r < q->RecordCount(); ++r)
            names << q->valueAt(r, q->FieldByName("nachname")->Index()).toString();
        return names;
    }

    template <class T> T *c(const char *name) { return form->findChild<T *>(QLatin1String(name)); }

    WeldingUnits units;
    DeliveredDatabase delivered;
    JetDatabase db;
    ScriptedMessageBoxes boxes;
    std::unique_ptr<TDataMod> dm;
    std::unique_ptr<Tw_tuv_cert_personal_form> form;
};

TEST_F(CertPersonalWindow, DoubleCertificateShowsTwoRowsColouredByItsValidity)
{
    showCerts(1);
    ASSERT_TRUE(form->wqry_cert->Active());
    ASSERT_EQ(form->wqry_cert->RecordCount(), 3);
    EXPECT_EQ(form->wqry_cert->FieldByName("zeugnis_id")->AsInteger(), 10);
    // Valid until today: warned (blue), not expired, in both rows of the certificate.
    EXPECT_EQ(colour(c<TwwDBGrid>("DBGrid_Zeugnis"), 0), clBlue);
    EXPECT_EQ(colour(c<TwwDBGrid>("DBGrid_Zeugnis"), 1), clBlue);
    EXPECT_EQ(colour(c<TwwDBGrid>("DBGrid_Zeugnis"), 2), clBlack);
    // The welder list keeps showing the welders while the certificates are the active dataset.
    TwwDBGrid *list = c<TwwDBGrid>("wdgr_persn");
    EXPECT_EQ(s(list->model()->data(list->model()->index(0, 1), Qt::DisplayRole).toString()), "Albers");
}

TEST_F(CertPersonalWindow, WelderColoursByStatusAndEarliestValidity)
{
    ASSERT_EQ(welders(), (QStringList{"Albers", "Bode", "Claus", "Dahl"}));
    TwwDBGrid *grid = c<TwwDBGrid>("wdgr_persn");
    EXPECT_EQ(colour(grid, 0), clBlue);    // earliest validity today
    EXPECT_EQ(colour(grid, 1), clFuchsia); // archived
    EXPECT_EQ(colour(grid, 2), clRed);     // expired yesterday
    EXPECT_EQ(colour(grid, 3), clBlue);    // exactly one calendar month on
    showCerts(2);
    EXPECT_EQ(colour(c<TwwDBGrid>("DBGrid_Zeugnis"), 0), clFuchsia);
}

TEST_F(CertPersonalWindow, ValidityFilterListsWeldersAndCertificates)
{
    c<QRadioButton>("rb_expired")->setChecked(true);
    c<QPushButton>("btn_ApplyFilter")->click();
    EXPECT_EQ(welders(), (QStringList{"Claus"}));
    c<QRadioButton>("rb_valid")->setChecked(true);
    c<QPushButton>("btn_ApplyFilter")->click();
    EXPECT_EQ(welders(), (QStringList{"Albers", "Dahl"}));
    showCerts(1);
    EXPECT_EQ(form->wqry_cert->RecordCount(), 3);
    c<QRadioButton>("rb_archived")->setChecked(true);
    c<QPushButton>("btn_ApplyFilter")->click();
    EXPECT_EQ(welders(), (QStringList{"Bode"}));
    c<QRadioButton>("rb_all")->setChecked(true);
    c<QPushButton>("btn_ApplyFilter")->click();
    EXPECT_EQ(welders(), (QStringList{"Albers", "Claus", "Dahl"}));
    c<QPushButton>("btn_DeleteFilter")->click();
    EXPECT_EQ(welders().size(), 4);
}

TEST_F(CertPersonalWindow, CalculationAndImportFollowTheEditingState)
{
    auto *calc = c<QPushButton>("cmdCalcCert");
    EXPECT_TRUE(calc->isEnabled());
    form->SetEditingAllowed(false);
    EXPECT_FALSE(calc->isEnabled());
    EXPECT_FALSE(form->mnu_Extras_ImportXML->isEnabled());
    form->SetEditingAllowed(true);
    EXPECT_TRUE(calc->isEnabled());
    EXPECT_TRUE(form->mnu_Extras_ImportXML->isEnabled());
}

TEST_F(CertPersonalWindow, CalculatedCertificateWritesItsRangesToItsOwnPiece)
{
    showCerts(1);
    ASSERT_TRUE(c<QPushButton>("cmdCalcCert")->isEnabled());
    c<QPushButton>("cmdCalcCert")->click();
    EXPECT_EQ(boxes.count(), 0) << s(boxes.last().text);
    form->wqry_cert->Post();
    EXPECT_EQ(s(stored("SELECT gb_werkstoffgr FROM qs_z_prf WHERE zeugnis_id = 10 AND zeugnis_teil_nr = 1").toString()),
              "1.1, 1.2, 1.4");
    EXPECT_EQ(s(stored("SELECT zeugnis_bez FROM qs_z_prf WHERE zeugnis_id = 10 AND zeugnis_teil_nr = 1").toString()),
              "EN 287-1 135 P BW 1.2 S t10 PA ss nb");
    EXPECT_FALSE(stored("SELECT gb_dicke_von FROM qs_z_prf WHERE zeugnis_id = 10 AND zeugnis_teil_nr = 1").isNull());
    // The second piece of the double certificate keeps its own (empty) ranges.
    EXPECT_TRUE(stored("SELECT zeugnis_bez FROM qs_z_prf WHERE zeugnis_id = 10 AND zeugnis_teil_nr = 2").isNull());
}

TEST_F(CertPersonalWindow, FailedCalculationShowsTheReasonAndClearsEveryRangeField)
{
    showCerts(1);
    ASSERT_TRUE(form->wqry_cert->Locate("zeugnis_id", 11));
    boxes.answer(mbOK);
    c<QPushButton>("cmdCalcCert")->click();
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_FALSE(boxes.last().text.isEmpty());
    for (TField *f : *form->wqry_cert->Fields())
        if (f->FieldName().startsWith("gb_") || f->FieldName() == "zeugnis_bez") {
            EXPECT_TRUE(f->IsNull()) << s(f->FieldName());
        }
    form->wqry_cert->Post();
    EXPECT_TRUE(stored("SELECT gb_prozess FROM qs_z_prf WHERE zeugnis_id = 11").isNull());
    EXPECT_TRUE(stored("SELECT gb_dicke_von FROM qs_z_prf WHERE zeugnis_id = 11").isNull());
}

TEST_F(CertPersonalWindow, LocateCertBringsTheWelderAndTheCertificate)
{
    form->LocateCert(4, 40);
    EXPECT_EQ(c<QTabWidget>("pc_personal")->currentWidget(), c<QWidget>("ts_cert"));
    EXPECT_EQ(form->wqry_qs_persn->FieldByName("schweisser_id")->AsInteger(), 4);
    EXPECT_EQ(form->wqry_cert->FieldByName("zeugnis_id")->AsInteger(), 40);
    form->LocateCert(1, 11);
    EXPECT_EQ(form->wqry_cert->FieldByName("zeugnis_id")->AsInteger(), 11);
    form->LocateCert(99, 12345); // missing: the position stays
    EXPECT_EQ(form->wqry_qs_persn->FieldByName("schweisser_id")->AsInteger(), 1);
}

} // namespace

namespace {

TEST_F(CertPersonalWindow, WelderWithCertificatesIsNotDeleted)
{
    db.execute("INSERT INTO qs_persn (schweisser_id, schweisser_nr, nachname) VALUES (5, 'S-05', 'Ernst'), "
               "(6, 'S-06', 'Frank')");
    db.execute(
        "INSERT INTO qs_z_287 (zeugnis_id, schweisser_id, cert_type) VALUES (50, 5, 'DGR'), (60, 6, 'MACH_DGR')");
    form->ClearFilter();
    struct Case
    {
        int welder;
        const char *message;
    };
    for (const Case &cs :
         {Case{5, "Löschen Sie zuerst alle Zeugnisse"}, Case{6, "Löschen Sie zuerst alle Zeugnisse EN 1418"}}) {
        ASSERT_TRUE(form->wqry_qs_persn->Locate("schweisser_id", cs.welder));
        boxes.answer(mbOK);
        EXPECT_ANY_THROW(form->wqry_qs_persn->Delete());
        EXPECT_EQ(s(boxes.last().text), cs.message);
        EXPECT_EQ(boxes.last().type, mtError);
        EXPECT_EQ(stored(QString("SELECT COUNT(*) FROM qs_persn WHERE schweisser_id = %1").arg(cs.welder)).toInt(), 1);
    }
}

TEST_F(CertPersonalWindow, DoubleCertificateOnceOnly)
{
    showCerts(4);
    ASSERT_EQ(form->wqry_cert->RecordCount(), 1);
    form->mnu_Extras_DoubleCert->trigger();
    EXPECT_EQ(boxes.count(), 0);
    ASSERT_EQ(form->wqry_cert->RecordCount(), 2);
    EXPECT_EQ(form->wqry_cert->FieldByName("zeugnis_teil_nr")->AsInteger(), 2);
    EXPECT_EQ(s(stored("SELECT schwposition FROM qs_z_prf WHERE zeugnis_id = 40 AND zeugnis_teil_nr = 2").toString()),
              "PA");
    // A second time, from either row: the warning and no third piece.
    for (int row : {0, 1}) {
        form->wqry_cert->First();
        form->wqry_cert->MoveBy(row);
        boxes.answer(mbOK);
        form->mnu_Extras_DoubleCert->trigger();
        EXPECT_EQ(s(boxes.last().text), "Doppelzeugnis bereits vorhanden !");
    }
    EXPECT_EQ(stored("SELECT COUNT(*) FROM qs_z_prf WHERE zeugnis_id = 40").toInt(), 2);
}

} // namespace

namespace {

TEST_F(CertPersonalWindow, NewCertificateIsStoredWithItsKeyAndDefaults)
{
    showCerts(3);
    form->wqry_cert->Append();
    const int key = form->wqry_cert->FieldByName("zeugnis_id")->AsInteger();
    EXPECT_GT(key, 0);
    form->wqry_cert->FieldByName("pruef_nr")->SetAsString("N-1");
    form->wqry_cert->FieldByName("prozess")->SetAsString("WIG-Schweißen");
    form->wqry_cert->Post();
    EXPECT_EQ(s(stored(QString("SELECT cert_type || '/' || zeug_regelwerk || '/' || schweisser_id || '/' || pruef_nr "
                               "FROM qs_z_287 WHERE zeugnis_id = %1")
                           .arg(key))
                    .toString()),
              "CERT2004/EN 287-1/3/N-1");
    EXPECT_EQ(s(stored(QString("SELECT zeugnis_teil_nr || '/' || prozess FROM qs_z_prf WHERE zeugnis_id = %1").arg(key))
                    .toString()),
              "1/WIG-Schweißen");
    // The test date is today (the window's clock).
    EXPECT_EQ(s(stored(QString("SELECT pruefdatum FROM qs_z_287 WHERE zeugnis_id = %1").arg(key)).toString().left(10)),
              "2027-01-31");
}

} // namespace

namespace {

TEST_F(CertPersonalWindow, EnglishTextsAndTheEnglishFillerRange)
{
    form->SetLanguage(9);
    EXPECT_EQ(s(c<QLabel>("lbl_nachname")->text()), "Surname:");
    EXPECT_EQ(s(c<QPushButton>("cmdCalcCert")->text()), "Calc range of qual");
    EXPECT_EQ(s(c<TDBEdit>("dbe_c_gb_szw_1")->dataField()), "gb_szw_1_en");
    form->SetLanguage(7);
    EXPECT_EQ(s(c<QLabel>("lbl_nachname")->text()), "Nachname:");
    EXPECT_EQ(s(c<TDBEdit>("dbe_c_gb_szw_1")->dataField()), "gb_szw_1");
}

} // namespace
