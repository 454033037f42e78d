// The welders and certificates window on a real database file: the two
// pieces of a double certificate as two rows, the state colours of welders
// and certificates over a fixed today, the validity filter, a certificate
// calculated from the window and written back, a failing one with its
// message and every range field cleared, and LocateCert.
#include "support/DeliveredDatabase.h"
#include "support/ExcelSandbox.h"
#include "support/ModalWindows.h"
#include "support/ScriptedMessageBoxes.h"
#include "support/Spreadsheet.h"

#include "welding/qualification/w_tuv_cert_personal.h"
#include "welding/shell/dm_DataModule.h"

#include "common/kvcDBFilenameEdit.h"
#include "common/kvcDBListControl.h"
#include "common/utlExcelGenerator.h"
#include "common/utlNEdit.h"
#include "common/utlStdGrid.h"
#include "common/ww/wwCateg.h"
#include "common2/adodb/mmADOQuery.h"
#include "common2/core/utlPrgState.h"
#include "common2/db/kvcStdDBClientDataSet.h"
#include "platform/jet/JetEngine.h"
#include "platform/vcl/Colors.h"
#include "platform/widgets/DBCtrls.h"
#include "platform/widgets/DBGrids.h"
#include "platform/widgets/DBNavigator.h"
#include "platform/win/Shell.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>
#include <QVariantMap>

#include <gtest/gtest.h>

#include <sqlite3.h>

namespace {

// Lets the checks compare window and database text with UTF-8 literals, umlauts included, and
// print it readably.
std::string s(const QString &q)
{
    return q.toStdString();
}

// Reaches the window through its Today hook, so colours, filters and default dates are worked out
// from this day and not from the clock.
const QDate kToday(2027, 1, 31);

// Each test works on its own database file with two connections: db writes rows and reads results
// back past the window, while the window works through the data module. A value checked with
// stored() has therefore really reached the file and not just the window's dataset.
class CertPersonalWindow : public ::testing::Test
{
protected:
    // The order matters: the rows and the key table are written first, then the data module
    // connects, then the window is created. Today is replaced before show(), so the window opens
    // with the fixed date. Editing is allowed at the end because the tests insert, calculate and
    // post.
    void SetUp() override
    {
        db.open(delivered.fileName(), delivered.key(), false);
        db.execute("INSERT INTO qs_persn (schweisser_id, schweisser_nr, nachname, vorname, schwr_status) VALUES "
                   "(1, 'S-01', 'Albers', 'Anna', NULL), (2, 'S-02', 'Bode', 'Bernd', 'archiviert'), "
                   "(3, 'S-03', 'Claus', 'Carl', NULL), (4, 'S-04', 'Dahl', 'Dora', NULL)");
        // Anna: a double certificate after EN ISO 9606-1 style 2004 rules, valid until today.
        cert(10, 1, "EN 287-1", "1.2", kToday, "Z-10");
        piece(10, 1, "MAG-Schweißen", "P BW", 10, "PA");
        // The second piece shares the certificate's row in qs_z_287, so certificate 10 gives two
        // rows in the window. With certificate 11 Anna has three.
        piece(10, 2, "MAG-Schweißen", "P FW", 10, "PB");
        // Anna: a certificate without a standard (the calculation fails).
        cert(11, 1, "", "1.2", QDate(2028, 1, 1), "Z-11");
        piece(11, 1, "MAG-Schweißen", "P BW", 8, "PA");
        // Old values in the range fields give the failing calculation something to clear; without
        // them the fields would be empty from the start and the test would prove nothing.
        db.execute(
            "UPDATE qs_z_prf SET gb_prozess = 'alt', gb_dicke_von = 9, zeugnis_bez = 'alt' WHERE zeugnis_id = 11");
        // Bernd (archived), Carl expired yesterday, Dora one calendar month on.
        cert(20, 2, "EN 287-1", "1.2", QDate(2030, 1, 1), "Z-20");
        piece(20, 1, "MAG-Schweißen", "P BW", 10, "PA");
        cert(30, 3, "EN 287-1", "1.2", QDate(2027, 1, 30), "Z-30");
        piece(30, 1, "MAG-Schweißen", "P BW", 10, "PA");
        cert(40, 4, "EN 287-1", "1.2", QDate(2027, 2, 28), "Z-40");
        piece(40, 1, "MAG-Schweißen", "P BW", 10, "PA");
        // The rows above carry their own keys: the key table hands out later ones.
        db.execute("UPDATE qs_keysv SET maxid = 1000");
        dm = std::make_unique<TDataMod>(nullptr, QStringList{"Tessaro", "-cs", delivered.connectionString()},
                                        delivered.programFile());
        ASSERT_TRUE(dm->Connected());
        form.reset(CreateForm<Tw_tuv_cert_personal_form>());
        form->Today = [] { return kToday; };
        form->show();
        form->SetEditingAllowed(true);
    }
    // The window goes first, while the data module, the scripted message boxes and the database it
    // uses are still there.
    void TearDown() override { form.reset(); }

    // Writes the certificate's header row only. The process, joint, thickness and positions come
    // from piece(), which has to be called once for each test piece.
    void cert(int id, int welder, const char *standard, const char *group, const QDate &valid, const char *nr)
    {
        db.execute("INSERT INTO qs_z_287 (zeugnis_id, schweisser_id, cert_type, zeug_regelwerk, werkstoff_gruppe, "
                   "gueltig_aktuell, pruef_nr) VALUES (?, ?, 'CERT2004', ?, ?, ?, ?)",
                   {id, welder, QString::fromUtf8(standard), group, valid, nr});
    }
    // Filler group S and backing 'ss nb' are the same for every piece, fillet welds included. The
    // search tests rely on this: 'ss nb' finds each of these pieces and 'ml' finds none.
    void piece(int id, int nr, const char *process, const char *joint, double t, const char *positions)
    {
        db.execute("INSERT INTO qs_z_prf (zeugnis_id, zeugnis_teil_nr, prozess, zeugnis_nahtart, dicke, "
                   "schwposition, szw_gruppe, badsicherung) VALUES (?, ?, ?, ?, ?, ?, 'S', 'ss nb')",
                   {id, nr, QString::fromUtf8(process), joint, t, positions});
    }
    // Returns the first column of the first row. A query without a result gives an empty QVariant,
    // so isNull() alone cannot tell a NULL field from a missing row.
    QVariant stored(const QString &sql)
    {
        JetStatement st = db.prepare(sql);
        return st.step() ? st.value(0) : QVariant();
    }
    // Moves to the welder before the page is turned, so the certificates page comes up for that
    // welder. The result of Locate is not checked; a wrong key shows up only in the checks that
    // follow.
    void showCerts(int welder)
    {
        form->wqry_qs_persn->Locate("schweisser_id", welder);
        c<QTabWidget>("pc_personal")->setCurrentWidget(c<QWidget>("ts_cert"));
    }
    // Asks the grid's model for the text colour in column 1 and takes it for the whole row;
    // nothing has to be painted for this.
    TColor colour(TwwDBGrid *grid, int row)
    {
        const QVariant v = grid->model()->data(grid->model()->index(row, 1), Qt::ForegroundRole);
        return QColorToColor(v.value<QColor>());
    }
    // Reads the surnames by row number, in the order of the dataset and without First or Next, so
    // the current welder is not changed by the check itself.
    QStringList welders()
    {
        QStringList names;
        auto *q = form->wqry_qs_persn;
        for (int r = 0; r < q->RecordCount(); ++r)
            names << q->valueAt(r, q->FieldByName("nachname")->Index()).toString();
        return names;
    }

    // Finds a control by its object name. The result is null when no child of that name has the
    // type T, so a control renamed in the window shows up here as a null pointer.
    template <class T> T *c(const char *name) { return form->findChild<T *>(QLatin1String(name)); }

    WeldingUnits units;
    DeliveredDatabase delivered;
    JetDatabase db;
    ScriptedMessageBoxes boxes;
    std::unique_ptr<TDataMod> dm;
    // Stands last so that it is destroyed before everything it works with, even without TearDown.
    std::unique_ptr<Tw_tuv_cert_personal_form> form;
};

// Certificate 10 is stored once but has two test pieces, and each piece is a row of the
// certificate dataset. The colour depends on the certificate's validity, so both rows must carry
// the same one.
TEST_F(CertPersonalWindow, DoubleCertificateShowsTwoRowsColouredByItsValidity)
{
    showCerts(1);
    ASSERT_TRUE(form->wqry_cert->Active());
    ASSERT_EQ(form->wqry_cert->RecordCount(), 3);
    EXPECT_EQ(form->wqry_cert->FieldByName("zeugnis_id")->AsInteger(), 10);
    // Valid until today: warned (blue), not expired, in both rows of the certificate.
    EXPECT_EQ(colour(c<TwwDBGrid>("DBGrid_Zeugnis"), 0), clBlue);
    EXPECT_EQ(colour(c<TwwDBGrid>("DBGrid_Zeugnis"), 1), clBlue);
    // Certificate 11 is valid until 2028, far beyond the warning period.
    EXPECT_EQ(colour(c<TwwDBGrid>("DBGrid_Zeugnis"), 2), clBlack);
    // The welder list keeps showing the welders while the certificates are the active dataset.
    TwwDBGrid *list = c<TwwDBGrid>("wdgr_persn");
    EXPECT_EQ(s(list->model()->data(list->model()->index(0, 1), Qt::DisplayRole).toString()), "Albers");
}

// Counts the SELECT statements that one step to the next welder causes, so that a dataset opened
// twice for the same record is noticed.
TEST_F(CertPersonalWindow, TheNextWelderReadsItsConfirmationsAndCategoryTextsOnce)
{
    showCerts(3);
    // Lets work still pending for the first welder finish before the log starts; otherwise its
    // statements would be counted with the step.
    QApplication::processEvents();
    QStringList statements;
    // The callback gets each statement as it starts to run and writes it into the list handed over
    // as context.
    sqlite3_trace_v2(
        dm->db_ADO->Engine().handle(), SQLITE_TRACE_STMT,
        [](unsigned, void *log, void *statement, void *) {
            // The expanded text contains the bound values, so the same query for two different
            // keys counts as two different reads. SQLite allocates the string, and the caller has
            // to give it back with sqlite3_free.
            char *sql = sqlite3_expanded_sql(static_cast<sqlite3_stmt *>(statement));
            static_cast<QStringList *>(log)->append(QString::fromUtf8(sql));
            sqlite3_free(sql);
            return 0;
        },
        &statements);
    // The trace holds a pointer to the local list. The guard is declared after the list and so
    // runs before the list is destroyed, also when an assertion leaves the test early.
    const auto untrace = qScopeGuard([&] { sqlite3_trace_v2(dm->db_ADO->Engine().handle(), 0, nullptr, nullptr); });
    // From Claus to Dahl, whose only certificate is number 40.
    form->wqry_qs_persn->Next();
    QApplication::processEvents();
    ASSERT_EQ(form->wqry_cert->FieldByName("zeugnis_id")->AsInteger(), 40);
    // Each statement of the step comes once: its text names what it reads.
    QStringList reads = statements.filter(QStringLiteral("SELECT"));
    // Once duplicates are removed the count must be unchanged; a shorter list means that some read
    // was made twice.
    reads.removeDuplicates();
    EXPECT_EQ(statements.filter(QStringLiteral("SELECT")).size(), reads.size()) << statements.join('\n').toStdString();
    EXPECT_EQ(statements.filter(QStringLiteral("FROM qs_z_tat")).size(), 1);
}

// A welder has one colour for all of his certificates: the earliest validity decides. Anna's are
// today and 1 January 2028, so she is blue although the second one alone would be black.
TEST_F(CertPersonalWindow, WelderColoursByStatusAndEarliestValidity)
{
    ASSERT_EQ(welders(), (QStringList{"Albers", "Bode", "Claus", "Dahl"}));
    TwwDBGrid *grid = c<TwwDBGrid>("wdgr_persn");
    EXPECT_EQ(colour(grid, 0), clBlue);    // earliest validity today
    EXPECT_EQ(colour(grid, 1), clFuchsia); // archived
    EXPECT_EQ(colour(grid, 2), clRed);     // expired yesterday
    EXPECT_EQ(colour(grid, 3), clBlue);    // exactly one calendar month on
    showCerts(2);
    // Certificate 20 is valid until 2030, but the archived status of its welder comes before the
    // date.
    EXPECT_EQ(colour(c<TwwDBGrid>("DBGrid_Zeugnis"), 0), clFuchsia);
    // A prolonged certificate turns its welder black again.
    showCerts(3);
    // The list opened anew for the next welder is coloured by its own rows.
    EXPECT_EQ(colour(c<TwwDBGrid>("DBGrid_Zeugnis"), 0), clRed);
    // Posting through the window's dataset has to reach the welder list too: row 2 changes from
    // red to black without the list being searched again.
    form->wqry_cert->Edit();
    form->wqry_cert->FieldByName("gueltig_aktuell")->SetAsDateTime(QDateToDateTime(QDate(2029, 1, 1)));
    form->wqry_cert->Post();
    EXPECT_EQ(colour(grid, 2), clBlack);
}

// Choosing a radio button does nothing in this test until the apply button is clicked. The same
// filter governs the welder list and the certificates shown for each welder.
TEST_F(CertPersonalWindow, ValidityFilterListsWeldersAndCertificates)
{
    c<QRadioButton>("rb_expired")->setChecked(true);
    c<QPushButton>("btn_ApplyFilter")->click();
    EXPECT_EQ(welders(), (QStringList{"Claus"}));
    c<QRadioButton>("rb_valid")->setChecked(true);
    c<QPushButton>("btn_ApplyFilter")->click();
    // Bode's certificate runs until 2030, yet he is missing here because his status is archived.
    EXPECT_EQ(welders(), (QStringList{"Albers", "Dahl"}));
    showCerts(1);
    // All three rows of Anna are valid, counting the two that end today, so the filter takes none
    // of them away.
    EXPECT_EQ(form->wqry_cert->RecordCount(), 3);
    c<QRadioButton>("rb_archived")->setChecked(true);
    c<QPushButton>("btn_ApplyFilter")->click();
    EXPECT_EQ(welders(), (QStringList{"Bode"}));
    c<QRadioButton>("rb_all")->setChecked(true);
    c<QPushButton>("btn_ApplyFilter")->click();
    // "All" still leaves out the archived welder; only deleting the filter below brings him back
    // and gives four.
    EXPECT_EQ(welders(), (QStringList{"Albers", "Claus", "Dahl"}));
    c<QPushButton>("btn_DeleteFilter")->click();
    EXPECT_EQ(welders().size(), 4);
}

// Both the calculation and the import change data, so they are switched off and on together with
// editing.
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

// Covers the way from the button to the file: the calculation fills the fields of the current row,
// and nothing is expected in the tables until Post.
TEST_F(CertPersonalWindow, CalculatedCertificateWritesItsRangesToItsOwnPiece)
{
    showCerts(1);
    ASSERT_TRUE(c<QPushButton>("cmdCalcCert")->isEnabled());
    c<QPushButton>("cmdCalcCert")->click();
    // A message box here would mean that the calculation failed; its text is printed to show why.
    EXPECT_EQ(boxes.count(), 0) << s(boxes.last().text);
    form->wqry_cert->Post();
    EXPECT_EQ(s(stored("SELECT gb_werkstoffgr FROM qs_z_prf WHERE zeugnis_id = 10 AND zeugnis_teil_nr = 1").toString()),
              "1.1, 1.2, 1.4");
    // The designation is put together from the values written by cert() and piece(): the standard,
    // 135 for MAG welding, the joint P BW, group 1.2, filler S, thickness 10 as t10, position PA
    // and backing ss nb.
    EXPECT_EQ(s(stored("SELECT zeugnis_bez FROM qs_z_prf WHERE zeugnis_id = 10 AND zeugnis_teil_nr = 1").toString()),
              "EN 287-1 135 P BW 1.2 S t10 PA ss nb");
    // Only the presence of a lower thickness limit is checked, not its value.
    EXPECT_FALSE(stored("SELECT gb_dicke_von FROM qs_z_prf WHERE zeugnis_id = 10 AND zeugnis_teil_nr = 1").isNull());
    // The second piece of the double certificate keeps its own (empty) ranges.
    EXPECT_TRUE(stored("SELECT zeugnis_bez FROM qs_z_prf WHERE zeugnis_id = 10 AND zeugnis_teil_nr = 2").isNull());
}

// The joint list offers cladding; it is stored as the ten characters the
// column holds and shown whole again.
TEST_F(CertPersonalWindow, JointListOffersCladdingAsTheColumnHoldsIt)
{
    // Cut to ten characters as it stands in the column: "Pa = Panzerung" becomes "Pa = Panze".
    db.execute("UPDATE qs_z_prf SET zeugnis_nahtart = 'Pa = Panze' WHERE zeugnis_id = 10 AND zeugnis_teil_nr = 1");
    showCerts(1);
    ASSERT_TRUE(form->wqry_cert->Locate("zeugnis_teil_nr", 1));
    auto *joint = c<QComboBox>("dbcb_c_zeugnis_nahtart");
    const int cladding = joint->findText(QStringLiteral("Pa = Panzerung"));
    // The entry must exist before its data is read, since findText returns -1 when there is none.
    ASSERT_GE(cladding, 0);
    // The entry carries the short text as its data and the full text as its label. The stored
    // value is matched with the data, which is why the box can show the whole word for a cut
    // value.
    EXPECT_EQ(s(joint->itemData(cladding).toString()), "Pa = Panze");
    EXPECT_EQ(s(joint->currentText()), "Pa = Panzerung");
}

// Certificate 11 has no standard, so no range can be calculated. The old ranges must not stay
// beside changed input, so each of them is emptied and not just those the calculation would have
// reached.
TEST_F(CertPersonalWindow, FailedCalculationShowsTheReasonAndClearsEveryRangeField)
{
    showCerts(1);
    ASSERT_TRUE(form->wqry_cert->Locate("zeugnis_id", 11));
    // The answer has to be waiting before the click, because the message appears while the click
    // is still being handled.
    boxes.answer(mbOK);
    c<QPushButton>("cmdCalcCert")->click();
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_FALSE(boxes.last().text.isEmpty());
    // Goes over the dataset's own field list, so a range field added later is checked as well,
    // provided its name starts with gb_.
    for (TField *f : *form->wqry_cert->Fields())
        if (f->FieldName().startsWith("gb_") || f->FieldName() == "zeugnis_bez") {
            EXPECT_TRUE(f->IsNull()) << s(f->FieldName());
        }
    // The fields are cleared in the dataset only; Post carries the NULLs to the file, where SetUp
    // had put 'alt' and 9.
    form->wqry_cert->Post();
    EXPECT_TRUE(stored("SELECT gb_prozess FROM qs_z_prf WHERE zeugnis_id = 11").isNull());
    EXPECT_TRUE(stored("SELECT gb_dicke_von FROM qs_z_prf WHERE zeugnis_id = 11").isNull());
}

// One call has to set three things: the welder, the certificates page and the certificate. The
// second call checks it again from another welder, with the page already open.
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

// Welder 5 has a manual certificate and welder 6 an operator's certificate. The two kinds are
// stored in the same table and told apart by cert_type, and each has its own message.
TEST_F(CertPersonalWindow, WelderWithCertificatesIsNotDeleted)
{
    db.execute("INSERT INTO qs_persn (schweisser_id, schweisser_nr, nachname) VALUES (5, 'S-05', 'Ernst'), "
               "(6, 'S-06', 'Frank')");
    db.execute(
        "INSERT INTO qs_z_287 (zeugnis_id, schweisser_id, cert_type) VALUES (50, 5, 'DGR'), (60, 6, 'MACH_DGR')");
    // The two welders were written past the open window, so its list is built again before Locate
    // looks for them.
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
        // The refusal has two parts: the message for the user and an exception that stops the
        // deletion. The count afterwards shows that the welder is still in the file.
        EXPECT_ANY_THROW(form->wqry_qs_persn->Delete());
        EXPECT_EQ(s(boxes.last().text), cs.message);
        EXPECT_EQ(boxes.last().type, mtError);
        EXPECT_EQ(stored(QString("SELECT COUNT(*) FROM qs_persn WHERE schweisser_id = %1").arg(cs.welder)).toInt(), 1);
    }
}

// Making a double certificate copies the current test piece as piece 2 and leaves the window on
// the new row. The copy is already in the file, without a Post from the test.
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
        // Started from the first row each time, so that the refusal is checked on piece 1 and on
        // piece 2. It must depend on the certificate and not on which row is current.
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

// The key is handed out on Append, before anything is stored. SetUp raised the key table to 1000,
// so new keys do not meet those of the rows written by hand.
TEST_F(CertPersonalWindow, NewCertificateIsStoredWithItsKeyAndDefaults)
{
    showCerts(3);
    form->wqry_cert->Append();
    const int key = form->wqry_cert->FieldByName("zeugnis_id")->AsInteger();
    EXPECT_GT(key, 0);
    form->wqry_cert->FieldByName("pruef_nr")->SetAsString("N-1");
    form->wqry_cert->FieldByName("prozess")->SetAsString("WIG-Schweißen");
    // One Post writes two tables: the certificate's header to qs_z_287 and its test piece to
    // qs_z_prf, both under the same key.
    form->wqry_cert->Post();
    // In SQL, joining text with NULL gives NULL, so one missing default is enough to fail the
    // whole comparison.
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

// Language 9 is English and 7 is German in this window. The switch is made on the open window and
// back again, so texts must be replaced and not just set once at the start.
TEST_F(CertPersonalWindow, EnglishTextsAndTheEnglishFillerRange)
{
    form->SetLanguage(9);
    EXPECT_EQ(s(c<QLabel>("lbl_nachname")->text()), "Surname:");
    EXPECT_EQ(s(c<QPushButton>("cmdCalcCert")->text()), "Calc range of qual");
    // The language changes more than labels: this edit is bound to another column, because the
    // filler range is kept in a German and an English field.
    EXPECT_EQ(s(c<TDBEdit>("dbe_c_gb_szw_1")->dataField()), "gb_szw_1_en");
    auto *pages = c<QTabWidget>("pc_personal");
    EXPECT_EQ(s(pages->tabText(pages->indexOf(c<QWidget>("TabSheet_EN1418")))), "EN 1418 certificates");
    EXPECT_EQ(s(c<QLabel>("lbl_prolong")->text()), "Proof of employment:");
    EXPECT_EQ(s(c<QPushButton>("btn_ClearFields")->text()), "Clear all fields");
    EXPECT_EQ(s(c<QTreeWidget>("lc_test_doc")->headerItem()->text(0)), "Title");
    EXPECT_EQ(s(form->findChild<TwwDBNavigator *>("DBNavigator")->ButtonByName("navb_Insert")->toolTip()),
              "Insert record");
    form->SetLanguage(7);
    EXPECT_EQ(s(c<QLabel>("lbl_nachname")->text()), "Nachname:");
    EXPECT_EQ(s(pages->tabText(pages->indexOf(c<QWidget>("TabSheet_EN1418")))), "Zeugnisse EN 1418");
    EXPECT_EQ(s(c<TDBEdit>("dbe_c_gb_szw_1")->dataField()), "gb_szw_1");
}

} // namespace

namespace {

// The employer's confirmations belong to the current certificate: a new one
// is stored with its key, the certificate and today, and the list follows
// the certificate.
TEST_F(CertPersonalWindow, ConfirmationsFollowTheirCertificate)
{
    // Both confirmations belong to certificate 11 and none to 10, so the list must change when the
    // current certificate does.
    db.execute("INSERT INTO qs_z_tat (taetigkeit_id, zeugnis_id, bestaetig_am, bestaetiger) VALUES "
               "(900, 11, '2026-07-01 00:00:00', 'Alt'), (901, 11, '2026-12-01 00:00:00', 'Neu')");
    showCerts(1);
    ASSERT_TRUE(form->wqry_prolong_6m->Active());
    EXPECT_EQ(form->wqry_prolong_6m->RecordCount(), 0); // certificate 10 has none
    // Moving to another certificate of the same welder is enough to read its confirmations.
    ASSERT_TRUE(form->wqry_cert->Locate("zeugnis_id", 11));
    ASSERT_EQ(form->wqry_prolong_6m->RecordCount(), 2);
    EXPECT_EQ(s(form->wqry_prolong_6m->FieldByName("bestaetiger")->AsString()), "Neu"); // newest first

    // The key and the certificate are filled in on Append, so they can be checked before the
    // record is posted.
    form->wqry_prolong_6m->Append();
    const int key = form->wqry_prolong_6m->FieldByName("taetigkeit_id")->AsInteger();
    EXPECT_EQ(form->wqry_prolong_6m->FieldByName("zeugnis_id")->AsInteger(), 11);
    EXPECT_GT(key, 0);
    form->wqry_prolong_6m->FieldByName("bestaetiger")->SetAsString("Meister");
    form->wqry_prolong_6m->Post();
    EXPECT_EQ(s(stored(QString("SELECT zeugnis_id || '/' || bestaetiger || '/' || substr(bestaetig_am, 1, 10) FROM "
                               "qs_z_tat WHERE taetigkeit_id = %1")
                           .arg(key))
                    .toString()),
              "11/Meister/2027-01-31");

    // Copying a confirmation takes everything but its key and its date.
    form->wqry_prolong_6m->Locate("taetigkeit_id", 900);
    form->wqry_prolong_6m->FieldByName("dienststellung"); // present
    c<QWidget>("dbg_prolong")->setFocus();
    // CopyActiveRecord works on the active dataset. The confirmations are made active here
    // explicitly, because the copy would otherwise depend on which grid last had the focus.
    NESetActiveDataSet(form->NE, form->wqry_prolong_6m, QString(), TNEoptions(), TNEoptions());
    form->CopyActiveRecord();
    ASSERT_EQ(form->wqry_prolong_6m->State(), dsInsert);
    // "Alt" comes from record 900, but the date must be today's and not that record's 1 July 2026.
    EXPECT_EQ(s(form->wqry_prolong_6m->FieldByName("bestaetiger")->AsString()), "Alt");
    EXPECT_NE(form->wqry_prolong_6m->FieldByName("taetigkeit_id")->AsInteger(), 900);
    EXPECT_EQ(s(DateTimeToQDateTime(form->wqry_prolong_6m->FieldByName("bestaetig_am")->AsDateTime())
                    .date()
                    .toString(Qt::ISODate)),
              "2027-01-31");
    form->wqry_prolong_6m->Post();
    // Two rows from the start, one appended and one copied.
    EXPECT_EQ(stored("SELECT COUNT(*) FROM qs_z_tat WHERE zeugnis_id = 11").toInt(), 4);
}

// An operator's certificate: its keys and defaults, the fields derived from
// the test date (day clipped to the month) and from process, device,
// robot, seam sensor and bead technique, written to both tables.
TEST_F(CertPersonalWindow, OperatorsCertificateDerivesItsFields)
{
    form->wqry_qs_persn->Locate("schweisser_id", 3);
    // Turning to this page opens the operators' dataset and makes it the active one; Append below
    // relies on that dataset being open.
    c<QTabWidget>("pc_personal")->setCurrentWidget(c<QWidget>("TabSheet_EN1418"));
    ASSERT_TRUE(form->wqry_mach->Active());
    EXPECT_EQ(form->ActiveDataSource->DataSet(), form->wqry_mach);
    form->wqry_mach->Append();
    auto *m = form->wqry_mach;
    const int key = m->FieldByName("zeugnis_id")->AsInteger();
    // The dataset has two key fields for one certificate, and they must be equal: the checks after
    // Post find the rows in both tables under this one number.
    EXPECT_EQ(m->FieldByName("zeugnis_id_1")->AsInteger(), key);
    EXPECT_EQ(s(m->FieldByName("cert_type")->AsString()), "MACHINE");
    EXPECT_EQ(s(m->FieldByName("zeug_regelwerk")->AsString()), "EN 1418");
    EXPECT_EQ(m->FieldByName("funktionsprf_jn")->AsInteger(), 0);
    struct Case
    {
        QDate tested, current, max;
    };
    // The current validity is six months after the test and the longest one two years after it. 31
    // August 2026 gives 28 February 2027 because February has no 31st; 29 February 2028 gives 29
    // August 2028 and, two years on, 28 February 2030.
    for (const Case &cs : {Case{QDate(2026, 8, 31), QDate(2027, 2, 28), QDate(2028, 8, 31)},
                           Case{QDate(2027, 8, 31), QDate(2028, 2, 29), QDate(2029, 8, 31)},
                           Case{QDate(2028, 2, 29), QDate(2028, 8, 29), QDate(2030, 2, 28)}}) {
        // Each assignment is followed at once by its derived fields, with no Post between.
        // Assigning three dates in a row shows that earlier results are replaced.
        m->FieldByName("pruefdatum")->SetAsDateTime(QDateToDateTime(cs.tested));
        EXPECT_EQ(DateTimeToQDateTime(m->FieldByName("gueltig_aktuell")->AsDateTime()).date(), cs.current);
        EXPECT_EQ(DateTimeToQDateTime(m->FieldByName("gueltig_max")->AsDateTime()).date(), cs.max);
    }
    // Process, welding device and robot are carried over to their range fields unchanged, while
    // seam sensor and bead technique are turned from numbers into texts.
    m->FieldByName("prozess")->SetAsString("MAG");
    m->FieldByName("schweinrichtung")->SetAsString("vollmechanisch");
    m->FieldByName("roboter")->SetAsString("R-1");
    EXPECT_EQ(s(m->FieldByName("gb_prozess")->AsString()), "MAG");
    EXPECT_EQ(s(m->FieldByName("gb_schweinrichtung")->AsString()), "vollmechanisch");
    EXPECT_EQ(s(m->FieldByName("gb_roboter")->AsString()), "R-1");
    m->FieldByName("nahtsensor_jn")->SetAsInteger(1);
    EXPECT_EQ(s(m->FieldByName("gb_nahtsensor")->AsString()), "mit");
    // Set back to 0 after 1, because the text must also change from "mit" to "ohne" and not only
    // be written the first time.
    m->FieldByName("nahtsensor_jn")->SetAsInteger(0);
    EXPECT_EQ(s(m->FieldByName("gb_nahtsensor")->AsString()), "ohne");
    // Technique 2 covers both kinds in its text, and 3 leaves the text empty. Because 3 comes
    // after 2, the older text has to be removed and not just left standing.
    const std::pair<int, const char *> techniques[] = {{1, "Einzelraupentechnik"},
                                                       {2, "Einzelraupen-/Mehrfachraupentechnik"},
                                                       {3, ""}};
    for (const auto &[value, text] : techniques) {
        m->FieldByName("raupentechnik")->SetAsInteger(value);
        EXPECT_EQ(s(m->FieldByName("gb_raupentechnik")->AsString()), text);
    }
    // The loop ended on 3 with an empty text; 2 is set again so that the stored row has a text to
    // compare.
    m->FieldByName("raupentechnik")->SetAsInteger(2);
    m->FieldByName("pruef_nr")->SetAsString("M-1");
    m->Post();
    // The date comes from the last test date of the loop above, 29 February 2028.
    EXPECT_EQ(s(stored(QString("SELECT cert_type || '/' || schweisser_id || '/' || pruef_nr || '/' || "
                               "substr(gueltig_max, 1, 10) FROM qs_z_287 WHERE zeugnis_id = %1")
                           .arg(key))
                    .toString()),
              "MACHINE/3/M-1/2030-02-28");
    EXPECT_EQ(s(stored(QString("SELECT gb_prozess || '/' || gb_raupentechnik || '/' || gb_nahtsensor FROM qs_z_mch "
                               "WHERE zeugnis_id = %1")
                           .arg(key))
                    .toString()),
              "MAG/Einzelraupen-/Mehrfachraupentechnik/ohne");
    // The manual certificates' page does not show it.
    showCerts(3);
    // Both kinds of certificate share qs_z_287; cert_type MACHINE keeps this one off the manual
    // page.
    EXPECT_FALSE(form->wqry_cert->Locate("zeugnis_id", key));
    // Deleting the welder is refused for the operator's certificate... after
    // the manual one, which comes first.
    db.execute("DELETE FROM qs_z_prf WHERE zeugnis_id = 30");
    // Certificate 30 was Claus's only manual one. With it gone, the check gets as far as the
    // operators' certificates and names those.
    db.execute("DELETE FROM qs_z_287 WHERE zeugnis_id = 30");
    boxes.answer(mbOK);
    EXPECT_ANY_THROW(form->CheckWelderDelete());
    EXPECT_EQ(s(boxes.last().text), "Löschen Sie zuerst alle Zeugnisse EN 1418");
}

// The criteria of the search mask beyond the validity: a process criterion
// alone lists the active welders with a manual certificate of that process
// and only the matching test pieces; the operators' page stays unfiltered;
// a thickness that is no number adds nothing; names take wildcards.
TEST_F(CertPersonalWindow, SearchCriteriaFilterWeldersAndTestPieces)
{
    // Three pieces become WIG: one of the archived Bode, the one of Dahl and the second of Anna's
    // double certificate. Her other pieces stay MAG, so the criterion must split her certificate.
    db.execute("UPDATE qs_z_prf SET prozess = 'WIG-Schweißen' WHERE zeugnis_id IN (20, 40) OR "
               "(zeugnis_id = 10 AND zeugnis_teil_nr = 2)");
    db.execute("INSERT INTO qs_z_287 (zeugnis_id, schweisser_id, cert_type, zeug_regelwerk, gueltig_aktuell) VALUES "
               "(70, 1, 'MACHINE', 'EN 1418', '2030-01-01 00:00:00')");
    // Its process is MAG, so it would disappear from the operators' page if the WIG criterion were
    // applied there.
    db.execute("INSERT INTO qs_z_mch (zeugnis_id, prozess) VALUES (70, 'MAG')");
    auto *process = c<QComboBox>("se_prozess");
    process->setCurrentText(QString::fromUtf8("WIG-Schweißen"));
    // A box that cannot be edited ignores a text missing from its list; the search would then run
    // without the criterion and seem to work.
    ASSERT_EQ(s(process->currentText()), "WIG-Schweißen");
    c<QPushButton>("btn_ApplyFilter")->click();
    // Bode is archived: the validity "alle" lists active welders only.
    EXPECT_EQ(welders(), (QStringList{"Albers", "Dahl"}));
    showCerts(1);
    // Only the matching piece of the double certificate is left, although both pieces belong to
    // the same certificate.
    ASSERT_EQ(form->wqry_cert->RecordCount(), 1);
    EXPECT_EQ(form->wqry_cert->FieldByName("zeugnis_teil_nr")->AsInteger(), 2);
    c<QTabWidget>("pc_personal")->setCurrentWidget(c<QWidget>("TabSheet_EN1418"));
    EXPECT_EQ(form->wqry_mach->RecordCount(), 1);

    // A thickness that reads as no number is no criterion; one that does is.
    c<QLineEdit>("se_dicke")->setText("zehn");
    c<QPushButton>("btn_ApplyFilter")->click();
    EXPECT_EQ(welders(), (QStringList{"Albers", "Dahl"}));
    // The criteria have to be met together by one piece: the WIG pieces are all 10 thick, and the
    // piece of thickness 8 is MAG. The thickness alone would have found Anna.
    c<QLineEdit>("se_dicke")->setText("8");
    c<QPushButton>("btn_ApplyFilter")->click();
    EXPECT_TRUE(welders().isEmpty());

    c<QPushButton>("btn_ClearFields")->click();
    EXPECT_TRUE(c<QLineEdit>("se_dicke")->text().isEmpty());
    EXPECT_TRUE(process->currentText().isEmpty());
    // The question mark stands for one character and the asterisk for any number: "D", "ah", "l"
    // fits, and no other surname here does.
    c<QLineEdit>("se_nachname")->setText("?ah*");
    c<QPushButton>("btn_ApplyFilter")->click();
    EXPECT_EQ(welders(), (QStringList{"Dahl"}));
    // A header criterion: any certificate type that meets it; the operators'
    // page is filtered by it too.
    c<QPushButton>("btn_ClearFields")->click();
    // Only the operator's certificate 70 has this standard. It brings Anna into the list, while
    // her page of manual certificates stays empty.
    c<QLineEdit>("se_zeug_regelwerk")->setText("EN 1418");
    c<QPushButton>("btn_ApplyFilter")->click();
    EXPECT_EQ(welders(), (QStringList{"Albers"}));
    EXPECT_EQ(form->wqry_cert->RecordCount(), 0);
    // Hostile text stays a value.
    c<QLineEdit>("se_zeug_regelwerk")->setText("x') OR (1=1");
    c<QPushButton>("btn_ApplyFilter")->click();
    EXPECT_TRUE(welders().isEmpty());
    // Removes the criteria and the validity condition together: the archived welder is back and
    // Anna has all three rows again.
    c<QPushButton>("btn_DeleteFilter")->click();
    EXPECT_EQ(welders().size(), 4);
    showCerts(1);
    EXPECT_EQ(form->wqry_cert->RecordCount(), 3);
}

// Copying a welder or a certificate gives a new record with a new key and
// the other fields of the copied one.
TEST_F(CertPersonalWindow, CopiedRecordsGetNewKeys)
{
    // Copying starts from the current record, so the position decides what is copied. The copy
    // stays an unsaved insert that can still be changed.
    form->wqry_qs_persn->Locate("schweisser_id", 4);
    form->CopyActiveRecord();
    ASSERT_EQ(form->wqry_qs_persn->State(), dsInsert);
    const int welder = form->wqry_qs_persn->FieldByName("schweisser_id")->AsInteger();
    EXPECT_NE(welder, 4);
    EXPECT_EQ(s(form->wqry_qs_persn->FieldByName("nachname")->AsString()), "Dahl");
    // The copy brings the old number along; a new one is entered before the record is posted.
    form->wqry_qs_persn->FieldByName("schweisser_nr")->SetAsString("S-44");
    form->wqry_qs_persn->Post();
    EXPECT_EQ(
        s(stored(QString("SELECT nachname || '/' || schweisser_nr FROM qs_persn WHERE schweisser_id = %1").arg(welder))
              .toString()),
        "Dahl/S-44");

    showCerts(1);
    // Starts from the second piece to show which values are taken: the copy has joint P FW and
    // position PB from this row, but its own piece number begins at 1 again.
    ASSERT_TRUE(form->wqry_cert->Locate("zeugnis_teil_nr", 2));
    // The copy has to act on the certificates now, so they are made the active dataset in place of
    // the welders copied before.
    NESetActiveDataSet(form->NE, form->wqry_cert, QString(), TNEoptions(), TNEoptions());
    form->CopyActiveRecord();
    ASSERT_EQ(form->wqry_cert->State(), dsInsert);
    const int cert = form->wqry_cert->FieldByName("zeugnis_id")->AsInteger();
    EXPECT_NE(cert, 10);
    // The copied row must not keep key 10 in either of its two key fields, or the new test piece
    // would be tied to the old certificate.
    EXPECT_EQ(form->wqry_cert->FieldByName("zeugnis_id_1")->AsInteger(), cert);
    EXPECT_EQ(form->wqry_cert->FieldByName("zeugnis_teil_nr")->AsInteger(), 1);
    form->wqry_cert->Post();
    EXPECT_EQ(s(stored(QString("SELECT Z.pruef_nr || '/' || R.zeugnis_nahtart || '/' || R.schwposition FROM qs_z_287 Z "
                               "JOIN qs_z_prf R ON R.zeugnis_id = Z.zeugnis_id WHERE Z.zeugnis_id = %1")
                           .arg(cert))
                    .toString()),
              "Z-10/P FW/PB");
}

// The employer's text: name, country-postcode and town with three blanks
// between, at most 100 characters; choosing an employer writes it.
TEST_F(CertPersonalWindow, EmployerTextFollowsTheChosenCompany)
{
    struct Case
    {
        const char *name, *land, *plz, *ort, *text;
    };
    // Empty parts leave no gap: a postcode without a country has no hyphen, a country without a
    // postcode stands alone, and the three blanks stand only between parts that have text.
    const Case cases[] = {
        {"Stahlbau", "D", "12345", "Bonn", "Stahlbau   D-12345   Bonn"},
        {"Stahlbau", "", "12345", "Bonn", "Stahlbau   12345   Bonn"},
        {"Stahlbau", "A", "", "", "Stahlbau   A"},
        {"Stahlbau", "", "", "Bonn", "Stahlbau   Bonn"},
        {"Stahlbau", "", "", "", "Stahlbau"},
    };
    for (const Case &cs : cases)
        EXPECT_EQ(s(Tw_tuv_cert_personal_form::EmployerText(cs.name, cs.land, cs.plz, cs.ort)), cs.text);
    // In full this would be 90 + 3 + 7 + 3 + 4 = 107 characters, so the end of the text is cut
    // off.
    EXPECT_EQ(Tw_tuv_cert_personal_form::EmployerText(QString(90, 'x'), "D", "12345", "Bonn").size(), 100);

    db.execute("INSERT INTO qs_firma (firma_id, name, land, plz, ort) VALUES (77, 'Kessel GmbH', 'D', '40210', "
               "'Düsseldorf')");
    form->wqry_qs_persn->Locate("schweisser_id", 1);
    form->wqry_qs_persn->Edit();
    // The text is written when the employer's key is set, before Post, and is stored with the
    // welder as a copy of the company's data at that time.
    form->wqry_qs_persn->FieldByName("firma_id")->SetAsInteger(77);
    EXPECT_EQ(s(form->wqry_qs_persn->FieldByName("beschaeftigt")->AsString()), "Kessel GmbH   D-40210   Düsseldorf");
    form->wqry_qs_persn->Post();
    EXPECT_EQ(s(stored("SELECT beschaeftigt FROM qs_persn WHERE schweisser_id = 1").toString()),
              "Kessel GmbH   D-40210   Düsseldorf");
}

// A welder is posted only with surname, given names and number, tested in
// this order; the first missing one is named and gets the focus.
TEST_F(CertPersonalWindow, WelderNeedsNameAndNumber)
{
    form->wqry_qs_persn->Append();
    // The surname is filled in, so the given name is the first gap; the number is missing too but
    // is not named yet.
    form->wqry_qs_persn->FieldByName("nachname")->SetAsString("Neu");
    boxes.answer(mbOK);
    EXPECT_ANY_THROW(form->wqry_qs_persn->Post());
    // A refused Post leaves the new record open with its input, so the missing field can be filled
    // in and posted again.
    EXPECT_EQ(form->wqry_qs_persn->State(), dsInsert);
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_TRUE(boxes.last().text.contains("Vorname")) << s(boxes.last().text);
    EXPECT_EQ(form->focusWidget(), c<QWidget>("dbe_vorname"));
    // With the given name present the same record fails on the next gap, the number, and goes
    // through once that is filled in as well.
    form->wqry_qs_persn->FieldByName("vorname")->SetAsString("Nina");
    boxes.answer(mbOK);
    EXPECT_ANY_THROW(form->wqry_qs_persn->Post());
    EXPECT_TRUE(boxes.last().text.contains("Schweißer-Nr.")) << s(boxes.last().text);
    form->wqry_qs_persn->FieldByName("schweisser_nr")->SetAsString("S-09");
    form->wqry_qs_persn->Post();
    EXPECT_EQ(stored("SELECT COUNT(*) FROM qs_persn WHERE schweisser_nr = 'S-09'").toInt(), 1);
}

// A document opens only when its path names an existing regular file, and
// then through the desktop's handler.
TEST_F(CertPersonalWindow, DocumentsOpenOnlyExistingFiles)
{
    QTemporaryDir dir;
    const QString file = dir.filePath("Zeugnis.pdf");
    {
        // The inner block closes the file before the window looks for it.
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("%PDF-1.4\n");
    }
    QStringList opened;
    // Takes the place of the desktop's handler for this test: it notes the path and reports
    // success, so no program is started.
    SetShellOpenHandler([&opened](const QUrl &url) {
        opened << url.toLocalFile();
        return true;
    });
    // The handler refers to a local list and is shared beyond this window, so it is removed on
    // each way out of the test.
    auto restore = qScopeGuard([] { SetShellOpenHandler({}); });
    // One path of each kind: an existing file, an existing directory, a file that does not exist
    // and a text that is a command line and no path.
    db.execute("INSERT INTO qs_persn_doku (persn_doku_id, schweisser_id, titel, pfad) VALUES (1, 1, 'A', ?), "
               "(2, 1, 'B', ?), (3, 1, 'C', ?), (4, 1, 'D', 'xdg-open /etc/passwd')",
               {file, dir.path(), dir.filePath("fehlt.pdf")});
    form->wqry_qs_persn->Locate("schweisser_id", 1);
    c<QTabWidget>("pc_personal")->setCurrentWidget(c<QWidget>("TabSheet_Doku"));
    ASSERT_EQ(form->qry_doku->RecordCount(), 4);
    EXPECT_EQ(form->ActiveDataSource->DataSet(), form->qry_doku);
    const std::pair<int, bool> cases[] = {{1, true}, {2, false}, {3, false}, {4, false}};
    // For the three refused paths the handler must not be called at all; the list checked after
    // the loop holds just the one file.
    for (const auto &[id, opens] : cases) {
        ASSERT_TRUE(form->qry_doku->Locate("persn_doku_id", id));
        EXPECT_EQ(form->OpenCurrentDocument(), opens) << id;
    }
    EXPECT_EQ(opened, QStringList{QFileInfo(file).absoluteFilePath()});

    // The list shows one item per document: title, revision, path.
    auto *list = c<TkvcDBListControl>("lc_test_doc");
    ASSERT_EQ(list->topLevelItemCount(), 4);
    EXPECT_EQ(s(list->topLevelItem(0)->text(0)), "A");
    EXPECT_EQ(list->topLevelItem(0)->text(2), file);
    // Removing one asks first, with the document's title.
    ASSERT_TRUE(form->qry_doku->Locate("persn_doku_id", 1));
    // DeleteFocusedItem works on the list's current item, so it is chosen here besides the
    // dataset's current record.
    list->setCurrentItem(list->topLevelItem(0));
    boxes.answer(mbNo);
    list->DeleteFocusedItem();
    ASSERT_GE(boxes.count(), 1);
    EXPECT_EQ(s(boxes.last().text), "Wollen Sie wirklich das Dokument \"A\" entfernen?");
    // Answered with No, so all four documents are still stored.
    EXPECT_EQ(stored("SELECT COUNT(*) FROM qs_persn_doku").toInt(), 4);

    // A new document belongs to the current welder.
    form->qry_doku->Append();
    EXPECT_EQ(form->qry_doku->FieldByName("schweisser_id")->AsInteger(), 1);
    form->qry_doku->FieldByName("titel")->SetAsString("Neu");
    form->qry_doku->Post();
    EXPECT_EQ(stored("SELECT schweisser_id FROM qs_persn_doku WHERE titel = 'Neu'").toInt(), 1);
}

// The document's file is chosen in the file dialog from the path's button.
TEST_F(CertPersonalWindow, ADocumentsFileIsChosenFromTheButtonOfItsPath)
{
    // Starts without a path, so the one found at the end can only come from the dialog.
    db.execute("INSERT INTO qs_persn_doku (persn_doku_id, schweisser_id, titel, pfad) VALUES (1, 1, 'A', '')");
    form->wqry_qs_persn->Locate("schweisser_id", 1);
    c<QTabWidget>("pc_personal")->setCurrentWidget(c<QWidget>("TabSheet_Doku"));
    ASSERT_TRUE(form->qry_doku->Locate("persn_doku_id", 1));
    auto *path = c<TkvcDBFilenameEdit>("fne_d_pfad");
    ASSERT_NE(path, nullptr);
    // The button stands in the edit, as in the order documents window.
    ASSERT_FALSE(path->actions().isEmpty());
    EXPECT_TRUE(path->actions().first()->isVisible());
    QTemporaryDir dir;
    const QString file = dir.filePath("Zeugnis.pdf");
    int asked = 0;
    // Stands in for the file dialog: it counts the calls, fills in the name and returns true as if
    // the user had confirmed. The handler is static and refers to local variables, so the guard
    // below has to take it away again.
    TkvcDBFilenameEdit::SetDialogHandler([&](const TkvcDBFilenameEdit &, QString &name) {
        ++asked;
        name = file;
        return true;
    });
    auto restore = qScopeGuard([] { TkvcDBFilenameEdit::SetDialogHandler(nullptr); });
    path->actions().first()->trigger();
    EXPECT_EQ(asked, 1);
    // The chosen name is already in the dataset's field here, before anything is posted.
    EXPECT_EQ(form->qry_doku->FieldByName("pfad")->AsString(), file);
    // Posted only when the choice left the record open for editing; a record in browse state has
    // nothing to store.
    if (form->qry_doku->State() != dsBrowse)
        form->qry_doku->Post();
    EXPECT_EQ(stored("SELECT pfad FROM qs_persn_doku WHERE persn_doku_id = 1").toString(), file);
}

// The order chosen by a column title comes back when the window is opened again.
TEST_F(CertPersonalWindow, TitleClickOrderComesBackOnReopening)
{
    TwwDBGrid *grid = c<TwwDBGrid>("wdgr_persn");
    const QString key = GridSettingsKey(grid);
    int order = -1;
    // Each click on the title changes the order that is saved for the grid. The loop clicks until
    // the saved value is 2, descending, and gives up after two clicks so that a title without
    // effect cannot hang the test.
    for (int i = 0; i < 2 && order != 2; ++i) {
        grid->OnTitleButtonClick(grid, QStringLiteral("schweisser_nr"));
        ReadPrgStateInt(key, QStringLiteral("ORDER"), order);
    }
    ASSERT_EQ(order, 2);
    // By number from S-04 down to S-01, the reverse of the order in which the window first shows
    // them.
    EXPECT_EQ(welders(), (QStringList{"Dahl", "Claus", "Bode", "Albers"}));
    // A new filter keeps the order.
    c<QPushButton>("btn_DeleteFilter")->click();
    EXPECT_EQ(welders(), (QStringList{"Dahl", "Claus", "Bode", "Albers"}));
    form.reset();
    // Objects given to deleteLater are destroyed only when their event is handled. That is done
    // here, so nothing of the old window is left when the new one is created.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    form.reset(CreateForm<Tw_tuv_cert_personal_form>());
    form->Today = [] { return kToday; };
    form->show();
    EXPECT_EQ(welders(), (QStringList{"Dahl", "Claus", "Bode", "Albers"}));
    TwwDBGrid *again = c<TwwDBGrid>("wdgr_persn");
    // The grid has to know the order too and not just show the rows in it, as the next title click
    // goes on from there.
    EXPECT_EQ(GetGridFieldSortOrder(again, form->wqry_qs_persn->FieldByName("schweisser_nr")), 2);
}

} // namespace

namespace {

// The material group's and the backing's categories follow the
// certificate's standard and joint type when the field is entered.
TEST_F(CertPersonalWindow, CategoriesSwitchOnEntry)
{
    // The empty standard falls back to the steel groups, the same as EN 287-1.
    const std::pair<const char *, const char *> standards[] = {
        {"EN ISO 9606-2", "K_WST_GRUPPE_ALU"},    {"EN ISO 9606-3", "K_WST_GRUPPE_KUPFER"},
        {"EN ISO 9606-4", "K_WST_GRUPPE_NICKEL"}, {"EN ISO 9606-5", "K_WST_GRUPPE_TITAN"},
        {"EN 287-1", "K_WST_GRUPPE_STAHL"},       {"", "K_WST_GRUPPE_STAHL"}};
    for (const auto &[standard, category] : standards)
        EXPECT_EQ(s(Tw_tuv_cert_personal_form::MaterialGroupCategory(standard)), category) << standard;
    EXPECT_EQ(s(Tw_tuv_cert_personal_form::BackingCategory("P FW")), "K_CERT_NAHTAUSF_FW");
    EXPECT_EQ(s(Tw_tuv_cert_personal_form::BackingCategory("T BW")), "K_CERT_NAHTAUSF_BW");

    // An aluminium standard on the certificate, so that the group's category must differ from the
    // steel one and the switch can be seen.
    db.execute("UPDATE qs_z_287 SET zeug_regelwerk = 'EN ISO 9606-2' WHERE zeugnis_id = 10");
    showCerts(1);
    ASSERT_TRUE(form->wqry_cert->Locate("zeugnis_teil_nr", 2));
    auto *group = c<TwwCateg>("lcat_c_werkstoff_gruppe");
    auto *backing = c<TwwCateg>("lcat_c_badsicherung");
    // Sent straight to the controls, so the test does not need a window that really has the
    // keyboard focus.
    QFocusEvent in(QEvent::FocusIn);
    QApplication::sendEvent(group, &in);
    QApplication::sendEvent(backing, &in);
    EXPECT_EQ(s(group->Catergory()), "K_WST_GRUPPE_ALU");
    // Piece 2 is a fillet weld, P FW, which has its own list of backings.
    EXPECT_EQ(s(backing->Catergory()), "K_CERT_NAHTAUSF_FW");
    // The boxes show the certificate's values.
    EXPECT_EQ(s(c<TwwCateg>("lcat_c_prozess")->currentText()), "MAG-Schweißen");
    EXPECT_EQ(s(c<QComboBox>("dbcb_c_zeugnis_nahtart")->currentText()), "P FW");

    // The search mask's backing criterion follows the joint-type criterion.
    auto *criterion = c<QComboBox>("se_badsicherung");
    // Collects what the box offers at this moment; it is called again after each change of the
    // joint type because the list is filled on entry.
    auto terms = [criterion] {
        QStringList list;
        for (int i = 0; i < criterion->count(); ++i)
            list << criterion->itemText(i);
        return list;
    };
    c<QLineEdit>("se_zeugnis_nahtart")->setText("P FW");
    QApplication::sendEvent(criterion, &in);
    EXPECT_EQ(terms(), (QStringList{"sl", "ml"}));
    c<QLineEdit>("se_zeugnis_nahtart")->setText("P BW");
    QApplication::sendEvent(criterion, &in);
    EXPECT_TRUE(terms().contains("ss nb"));
    // The joint criterion P BW still stands and applies together with the backing. Anna, Claus and
    // Dahl each have such a piece; Bode is left out as archived.
    criterion->setEditText("ss nb");
    c<QPushButton>("btn_ApplyFilter")->click();
    EXPECT_EQ(welders(), (QStringList{"Albers", "Claus", "Dahl"}));
    criterion->setEditText("ml");
    c<QPushButton>("btn_ApplyFilter")->click();
    EXPECT_TRUE(welders().isEmpty());
}

// A group picked from the box's list is taken, although the box gets the
// focus back (and is asked for its category) while the list closes; the
// list stands in the groups' order.
TEST_F(CertPersonalWindow, MaterialGroupPickedFromTheListIsTaken)
{
    form->activateWindow();
    // Here the focus really has to move between the box and its list, which needs an active
    // window.
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    showCerts(1);
    ASSERT_TRUE(form->wqry_cert->Locate("zeugnis_teil_nr", 1));
    auto *group = c<TwwCateg>("lcat_c_werkstoff_gruppe");
    group->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(s(group->Catergory()), "K_WST_GRUPPE_STAHL");
    group->showPopup();
    QAbstractItemView *list = group->view();
    ASSERT_TRUE(list->isVisible());
    QStringList terms;
    for (int i = 0; i < group->count(); ++i)
        terms << group->itemText(i);
    // The groups are ordered by their numbers: as plain text "10" would stand before "2".
    ASSERT_GE(terms.indexOf("10"), 0);
    EXPECT_LT(terms.indexOf("2"), terms.indexOf("10"));
    EXPECT_LT(terms.indexOf("1.4"), terms.indexOf("2"));
    // Choosing by keyboard in the open list goes the way a user's choice does, including the
    // return of the focus to the box. If the box then filled its list anew, the choice would be
    // lost.
    list->setCurrentIndex(list->model()->index(int(terms.indexOf("2.1")), group->modelColumn()));
    QTest::keyClick(list, Qt::Key_Return);
    EXPECT_FALSE(list->isVisible());
    EXPECT_EQ(s(group->currentText()), "2.1");
    // The choice is in the certificate's field as soon as the list has closed, without a Post.
    EXPECT_EQ(s(form->wqry_cert->FieldByName("werkstoff_gruppe")->AsString()), "2.1");
}

} // namespace

namespace {

// "MS Excel" writes the welder list as filtered, whatever page is shown; the
// workbook is read back with a spreadsheet reader.
TEST_F(CertPersonalWindow, ExcelExportWritesTheWelderList)
{
    // Collects the workbooks that would be opened, so the test can read the written file.
    ExcelSandbox sandbox;
    const QStringList &opened = sandbox.Opened;
    auto *excel = form->findChild<QAction *>("mnu_Extras_Export_MSExcel");
    ASSERT_NE(excel, nullptr);
    EXPECT_TRUE(excel->isEnabled());
    EXPECT_FALSE(form->findChild<QAction *>("mnu_Extras_Export_MSWord")->isVisible());
    c<QRadioButton>("rb_valid")->setChecked(true);
    c<QPushButton>("btn_ApplyFilter")->click(); // Albers and Dahl; the certificates page is shown
    // Registered before the export starts, because the wizard is modal and the call that shows it
    // does not return until it is finished.
    WhenModalShown(QStringLiteral("w_wiz_select_excel_field"),
                   [](QWidget *w) { w->findChild<QPushButton *>(QStringLiteral("b_finish"))->click(); });
    {
        // A script of its own for this block, hiding the fixture's, so that exactly the one
        // message of the export is counted.
        ScriptedMessageBoxes boxes({mbOK});
        excel->trigger();
        ASSERT_EQ(boxes.count(), 1);
    }
    ASSERT_EQ(opened.size(), 1);
    QString error;
    const QString cells = ReadFirstSheetCells(opened.front(), &error);
    EXPECT_TRUE(cells.contains("Albers")) << s(cells) << s(error);
    EXPECT_TRUE(cells.contains("Dahl")) << s(cells);
    EXPECT_FALSE(cells.contains("Claus")) << s(cells);
    // The certificates page is the one in view, so its rows are looked for to make sure that the
    // export did not take the active page.
    EXPECT_FALSE(cells.contains("Z-10")) << s(cells); // no certificate rows
}

// The wizard and the workbook name the welder's fields as the window does,
// in its language, never by their database names.
TEST_F(CertPersonalWindow, TheExportNamesTheFieldsAsTheWindowDoes)
{
    // "shown" must appear in both the wizard and the workbook and "hidden" in neither. In English
    // the German caption is among the hidden ones, so a field that was not translated is found as
    // well.
    struct Case
    {
        quint16 language;
        QStringList shown, hidden;
    } cases[] = {
        {7,
         {"Schweißerstatus", "Nachname", "Legitimationsart", "Straße"},
         {"schwr_status", "legitimationart", "strasse"}},
        {9, {"Welder status", "Surname"}, {"schwr_status", "Schweißerstatus", "legitimationart"}},
    };
    // The loop variable hides the fixture's helper of the same name, which is why the controls are
    // looked up through the form here.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.language);
        // New for each language, so that the list of opened workbooks holds one entry per round.
        ExcelSandbox sandbox;
        ScriptedMessageBoxes boxes({mbOK}); // where the workbook was written
        form->SetLanguage(c.language);
        QStringList wizard;
        // Reads both columns of each list before finishing, since the wizard and its lists are
        // gone once the export has returned.
        WhenModalShown(QStringLiteral("w_wiz_select_excel_field"), [&wizard](QWidget *w) {
            for (auto *tree : w->findChildren<QTreeWidget *>())
                for (int i = 0; i < tree->topLevelItemCount(); ++i)
                    wizard << tree->topLevelItem(i)->text(0) << tree->topLevelItem(i)->text(1);
            w->findChild<QPushButton *>(QStringLiteral("b_finish"))->click();
        });
        form->findChild<QAction *>("mnu_Extras_Export_MSExcel")->trigger();
        ASSERT_EQ(sandbox.Opened.size(), 1);
        // Holds the cells of the whole sheet and not only its first row. A database name used
        // anywhere in the sheet is therefore found too.
        const QStringList header = ReadFirstSheetCells(sandbox.Opened.front()).split('|');
        for (const QString &text : c.shown) {
            EXPECT_TRUE(wizard.contains(text)) << s(text) << " in " << s(wizard.join(','));
            EXPECT_TRUE(header.contains(text)) << s(text) << " in " << s(header.join(','));
        }
        for (const QString &text : c.hidden) {
            EXPECT_FALSE(wizard.contains(text)) << s(text);
            EXPECT_FALSE(header.contains(text)) << s(text);
        }
    }
    form->SetLanguage(7);
}

} // namespace

namespace {

// Nothing is inserted without what it belongs to: no certificate without a
// welder, no confirmation without a certificate.
TEST_F(CertPersonalWindow, NoRecordWithoutItsOwner)
{
    // A welder without certificates gives an empty certificate list, the state in which a
    // confirmation would have no owner.
    db.execute(
        "INSERT INTO qs_persn (schweisser_id, schweisser_nr, nachname, vorname) VALUES (8, 'S-08', 'Ohne', 'O')");
    form->ClearFilter();
    showCerts(8);
    ASSERT_TRUE(form->wqry_cert->IsEmpty());
    EXPECT_ANY_THROW(form->wqry_prolong_6m->Append());
    // The refusal must leave no open insert behind, which a later Post could still store.
    EXPECT_NE(form->wqry_prolong_6m->State(), dsInsert);
    c<QRadioButton>("rb_valid")->setChecked(true);
    // No welder has this surname, so the welder list is empty and a new certificate would have no
    // welder.
    c<QLineEdit>("se_nachname")->setText("Niemand");
    c<QPushButton>("btn_ApplyFilter")->click();
    ASSERT_TRUE(form->wqry_qs_persn->IsEmpty());
    EXPECT_ANY_THROW(form->wqry_cert->Append());
    // Looks for rows without an owner in the file itself, in case a record was stored in spite of
    // the exception.
    EXPECT_EQ(stored("SELECT COUNT(*) FROM qs_z_287 WHERE schweisser_id IS NULL").toInt(), 0);
    EXPECT_EQ(stored("SELECT COUNT(*) FROM qs_z_tat").toInt(), 0);
}

} // namespace

namespace {

// A title click sorts the certificates; the order stays while other
// welders are shown, each with only his own certificates.
TEST_F(CertPersonalWindow, CertificateSortOutlivesTheWelder)
{
    showCerts(1);
    TwwDBGrid *grid = c<TwwDBGrid>("DBGrid_Zeugnis");
    const QString key = GridSettingsKey(grid);
    int order = -1;
    // As with the welder list: at most two clicks until the saved order is descending.
    for (int i = 0; i < 2 && order != 2; ++i) {
        grid->OnTitleButtonClick(grid, QStringLiteral("pruef_nr"));
        ReadPrgStateInt(key, QStringLiteral("ORDER"), order);
    }
    ASSERT_EQ(order, 2);
    // Walks through the whole dataset and leaves it at its end, so the current certificate is a
    // different one afterwards.
    auto numbers = [this] {
        QStringList list;
        for (form->wqry_cert->First(); !form->wqry_cert->Eof(); form->wqry_cert->Next())
            list << form->wqry_cert->FieldByName("pruef_nr")->AsString();
        return list;
    };
    // Descending puts Z-11 before the two rows of Z-10.
    EXPECT_EQ(numbers().first(), "Z-11");
    form->wqry_qs_persn->Locate("schweisser_id", 4);
    EXPECT_EQ(numbers(), QStringList{"Z-40"});
    // A second certificate gives Dahl's list an order that can be checked, as one row would look
    // the same either way. It needs a row in each of the two tables, header and test piece.
    db.execute("INSERT INTO qs_z_287 (zeugnis_id, schweisser_id, cert_type, pruef_nr) VALUES (41, 4, 'CERT', 'Z-41')");
    db.execute("INSERT INTO qs_z_prf (zeugnis_id, zeugnis_teil_nr) VALUES (41, 1)");
    // Away and back again, so that Dahl's certificates are read anew with the row just written
    // past the window.
    form->wqry_qs_persn->Locate("schweisser_id", 1);
    form->wqry_qs_persn->Locate("schweisser_id", 4);
    EXPECT_EQ(numbers(), (QStringList{"Z-41", "Z-40"}));
    // Opened again, the window shows the certificates in the chosen order.
    form.reset();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    form.reset(CreateForm<Tw_tuv_cert_personal_form>());
    form->Today = [] { return kToday; };
    form->show();
    // The new window starts without a chosen certificate list; the saved order has to be applied
    // when the page is opened.
    showCerts(4);
    EXPECT_EQ(numbers(), (QStringList{"Z-41", "Z-40"}));
    EXPECT_EQ(boxes.count(), 0);
}

} // namespace

namespace {

// The column layouts of the welder grid and of the open grids come back
// when the window is opened again.
TEST_F(CertPersonalWindow, ColumnLayoutsComeBack)
{
    showCerts(1);
    TwwDBGrid *welders = c<TwwDBGrid>("wdgr_persn");
    TwwDBGrid *certs = c<TwwDBGrid>("DBGrid_Zeugnis");
    // Two different widths, so that a layout saved under the other grid's name would be noticed.
    welders->setColumnWidth(2, 222);
    certs->setColumnWidth(2, 333);
    // Read back from the grids, because a grid may settle on a width other than the one asked for.
    const int welderWidth = welders->columnWidth(2), certWidth = certs->columnWidth(2);
    form.reset();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    form.reset(CreateForm<Tw_tuv_cert_personal_form>());
    form->show();
    // A few pixels of difference are accepted; what matters is that the changed width comes back
    // and not the default one.
    EXPECT_NEAR(c<TwwDBGrid>("wdgr_persn")->columnWidth(2), welderWidth, 12);
    // The certificates page has to be opened before its grid can be compared with the saved
    // layout.
    showCerts(1);
    EXPECT_NEAR(c<TwwDBGrid>("DBGrid_Zeugnis")->columnWidth(2), certWidth, 12);
}

} // namespace
