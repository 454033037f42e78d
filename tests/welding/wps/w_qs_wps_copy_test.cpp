// The WPS copies on the delivered database: the copy dialog's two lists and
// its copy into a new and into the current row of the WPS window, the row
// copy of the WPS window, the numbers and revisions of the copies, the
// build-up rows and passes copied with them, a source without passes, and a
// copy that fails in the middle and leaves the file as it was.
#include "OrderFixture.h"

#include "welding/wps/w_qs_wps_copy.h"

#include "common/utlStdForm.h"
#include "common2/adodb/mmADOQuery.h"
#include "common2/db/kvcStdDBClientDataSet.h"
#include "platform/widgets/DBNavigator.h"

#include <QAction>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>

namespace {

// findChild gives null when no descendant has both this name and this type. The tests use most
// results unchecked, so the names passed in must match the form's object names exactly.
template <class T> T *child(QObject *form, const char *name)
{
    return form->findChild<T *>(QLatin1String(name));
}


// Adds to OrderFixture what the copy tests share. What a window or dialog shows is read from its
// dataset with listed, what is stored is read by SQL, and several tests compare the two because a
// failed copy could leave them apart.
class WpsCopies : public OrderFixture
{
protected:
    // Editing is switched on at once, since the copy tests change data. The last test checks that
    // permission itself and therefore opens its window without this helper.
    Tw_qs_wps_electric_form *standardWindow()
    {
        Tw_qs_wps_electric_form *f = ShowWpsForm(kWpsStandard, kSampleOrderId);
        f->SetEditingAllowed(true);
        return f;
    }
    // SetTarget binds the dialog to the window and the dataset that receive the copy, so it has to
    // come before a button is clicked or CopyInto is called. The dialog is not run modally here;
    // the unique_ptr frees it at the end of the test body, before TearDown.
    std::unique_ptr<Tw_qs_wps_copy_Form> dialog(Tw_qs_wps_electric_form *f)
    {
        std::unique_ptr<Tw_qs_wps_copy_Form> d(CreateForm<Tw_qs_wps_copy_Form>());
        d->SetTarget(f, f->wqry_wps);
        return d;
    }
    // Reads by row and column index instead of stepping with Next, and gives number and revision
    // as one string, such as W-12/0.
    QStringList listed(TDataSet *ds) const
    {
        QStringList out;
        const int nr = ds->FieldByName(QStringLiteral("wps_nr"))->Index();
        const int rev = ds->FieldByName(QStringLiteral("revision"))->Index();
        for (int r = 0; r < ds->RecordCount(); ++r)
            out << ds->valueAt(r, nr).toString() + QLatin1Char('/') + ds->valueAt(r, rev).toString();
        return out;
    }
    // One string per pass, without the keys: a copy gets new keys, so this is what lets a copy and
    // its source compare equal. Sorting by process within a layer keeps the order stable when a
    // layer has two passes.
    QStringList passesOf(int wpsId) const
    {
        return rows(QStringLiteral("SELECT N.nahtaufbau, N.ordnungszahl, F.prozess, F.strom_von, F.szw_id FROM qs_wpsna N "
                                   "JOIN qs_wpsfl F ON F.wps_nahtaufb_id = N.wps_nahtaufb_id WHERE N.wps_id=%1 "
                                   "ORDER BY N.ordnungszahl, F.prozess")
                        .arg(wpsId));
    }
    int wpsIdOf(const QString &nr, int revision) const
    {
        return number(QStringLiteral("SELECT wps_id FROM qs_wps WHERE wps_nr='%1' AND revision=%2").arg(nr).arg(revision));
    }
    // The last argument of addWps is the number of build-up rows, and each brings two passes: 801
    // has 2 rows and 4 passes, 803 has 1 row and 2 passes, 802 has none. The counts expected in
    // the tests rest on these figures.
    void seed()
    {
        addOrder(5, QStringLiteral("A-5"), QStringLiteral("K"));
        addWps(801, kSampleOrderId, QStringLiteral("W-12"), 0, kWpsStandard, 2);
        addWps(802, kSampleOrderId, QStringLiteral("W-13"), 0, kWpsStandard, 0);
        addWps(803, 5, QStringLiteral("K-1"), 0, kWpsCustomer, 1);
        addWps(804, kSampleOrderId, QStringLiteral("P-1"), 0, kWpsPqr, 0);
    }
};

// P-1 belongs to the same order as W-12 and W-13, so it is its kind and not its order that keeps
// it out of the list.
TEST_F(WpsCopies, TheDialogListsStandardOrCustomerWpsButNeverPreliminaryOnes)
{
    seed();
    Tw_qs_wps_electric_form *f = standardWindow();
    auto d = dialog(f);
    EXPECT_EQ(d->windowTitle(), QStringLiteral("Muster-WPS kopieren"));
    EXPECT_TRUE(d->ShowsStandard());
    EXPECT_TRUE(child<QToolButton>(d.get(), "sb_Standard")->isChecked());
    EXPECT_EQ(listed(d->wqry_wps), (QStringList{"W-12/0", "W-13/0"}));
    // The passes of the chosen WPS.
    EXPECT_EQ(d->wqry_folgen->RecordCount(), 4);
    // The two buttons exclude each other, and the switch has to reload both lists: K-1 comes with
    // its own 2 passes in place of the 4 of W-12.
    child<QToolButton>(d.get(), "sb_Customer")->click();
    EXPECT_FALSE(child<QToolButton>(d.get(), "sb_Standard")->isChecked());
    EXPECT_EQ(listed(d->wqry_wps), (QStringList{"K-1/0"}));
    EXPECT_EQ(d->wqry_folgen->RecordCount(), 2);
    child<QToolButton>(d.get(), "sb_Standard")->click();
    EXPECT_EQ(listed(d->wqry_wps), (QStringList{"W-12/0", "W-13/0"}));
}

TEST_F(WpsCopies, IntoANewRowGivesTheNumberWithXAndItsNextFreeRevision)
{
    seed();
    Tw_qs_wps_electric_form *f = standardWindow();
    ScriptedMessageBoxes boxes;
    auto d = dialog(f);
    ASSERT_TRUE(d->wqry_wps->Locate(QStringLiteral("wps_id"), 801));
    child<QPushButton>(d.get(), "btn_NewRow")->click();
    EXPECT_FALSE(d->isVisible());
    int copy = wpsIdOf(QStringLiteral("W-12x"), 0);
    ASSERT_GT(copy, 0);
    // The new row is already posted because passes were copied with it. A source without passes
    // leaves the window in insert state instead.
    EXPECT_EQ(f->wqry_wps->State(), dsBrowse);
    EXPECT_EQ(passesOf(copy), passesOf(801));
    // The seam is duplicated along with the WPS and its number takes the x too: N-801 becomes
    // N-801x. Order and kind are those of the window.
    EXPECT_EQ(text(QStringLiteral("SELECT naht_nr || '/' || auftrag_id || '/' || wps_type || '/' || nahtart || '/' || "
                                  "markiert_jn FROM qs_naht N JOIN qs_wps W ON W.naht_id=N.naht_id WHERE W.wps_id=%1")
                       .arg(copy)),
              QStringLiteral("N-801x/1/STANDARD_ELECTRIC/BW/1"));
    // The build-up rows and passes have keys of their own.
    EXPECT_EQ(number(QStringLiteral("SELECT count(*) FROM qs_wpsfl")), 10);
    // The ten passes are the 4 of 801, the 2 of 803 and 4 copied ones. The build-up rows are 2 + 1
    // + 2 = 5; had the copy reused the keys of 801, DISTINCT would find 3.
    EXPECT_EQ(number(QStringLiteral("SELECT count(DISTINCT wps_nahtaufb_id) FROM qs_wpsna")), 5);

    // The number exists now: the next copy is its next revision.
    auto again = dialog(f);
    ASSERT_TRUE(again->wqry_wps->Locate(QStringLiteral("wps_id"), 801));
    // The source is W-12 again and not its copy, so the number comes out as W-12x once more.
    // Revision 0 of it is taken, which leaves 1, and no question is asked on the way.
    again->CopyInto(wcmNewRow);
    EXPECT_GT(wpsIdOf(QStringLiteral("W-12x"), 1), 0);
    EXPECT_EQ(boxes.count(), 0);
}

TEST_F(WpsCopies, ANumberOfFullWidthStaysAndTheCopyBecomesItsNextRevision)
{
    // Forty characters leave no room for an x. The copy keeps the number and can differ by its
    // revision alone, so 2 is followed by 3.
    const QString full(40, QLatin1Char('9'));
    addWps(801, kSampleOrderId, full, 2, kWpsStandard, 1);
    Tw_qs_wps_electric_form *f = standardWindow();
    ASSERT_TRUE(f->wqry_wps->Locate(QStringLiteral("wps_id"), 801));
    // This way of copying needs no dialog: the source is the window's current row, which is why
    // the row is located first.
    ASSERT_TRUE(CopyCurrentWps(f));
    EXPECT_EQ(rows(QStringLiteral("SELECT wps_nr, revision FROM qs_wps ORDER BY revision")),
              (QStringList{full + "|2", full + "|3"}));
}

TEST_F(WpsCopies, TheRowCopyDuplicatesTheCurrentWpsWithItsPasses)
{
    seed();
    Tw_qs_wps_electric_form *f = standardWindow();
    ASSERT_TRUE(f->wqry_wps->Locate(QStringLiteral("wps_id"), 801));
    ScriptedMessageBoxes boxes;
    f->ExecuteCommand(kcmCopy, 0);
    const int copy = wpsIdOf(QStringLiteral("W-12x"), 0);
    ASSERT_GT(copy, 0);
    EXPECT_EQ(passesOf(copy), passesOf(801));
    // The copy has a seam of its own under the same key as the WPS. Pointing to the source's seam
    // would tie both WPS to one record.
    EXPECT_EQ(number(QStringLiteral("SELECT naht_id FROM qs_wps WHERE wps_id=%1").arg(copy)), copy);
    EXPECT_EQ(f->wqry_wps->FieldByName(QStringLiteral("wps_id"))->AsInteger(), copy);
    EXPECT_EQ(boxes.count(), 0);
}

TEST_F(WpsCopies, IntoTheCurrentRowKeepsItsNumberAndAddsThePassesAfterItsOwn)
{
    seed();
    // The target brings one layer at 10. The source's layers at 10 and 20 are appended behind it
    // and become 20 and 30, so Lage 1 appears twice on purpose.
    addWps(810, kSampleOrderId, QStringLiteral("Z-1"), 4, kWpsStandard, 1);
    Tw_qs_wps_electric_form *f = standardWindow();
    ASSERT_TRUE(f->wqry_wps->Locate(QStringLiteral("wps_id"), 810));
    auto d = dialog(f);
    ASSERT_TRUE(d->wqry_wps->Locate(QStringLiteral("wps_id"), 801));
    child<QPushButton>(d.get(), "btn_CurrentRow")->click();
    EXPECT_EQ(text("SELECT wps_nr || '/' || revision || '/' || nahtart FROM qs_wps WHERE wps_id=810"),
              QStringLiteral("Z-1/4/BW"));
    EXPECT_EQ(rows(QStringLiteral("SELECT nahtaufbau, ordnungszahl FROM qs_wpsna WHERE wps_id=810 ORDER BY "
                                  "ordnungszahl")),
              (QStringList{"Lage 1|10", "Lage 1|20", "Lage 2|30"}));
    // The target's own 2 passes and the 4 copied ones make 6. The five WPS below are the four of
    // seed and Z-1, so no row was added.
    EXPECT_EQ(number("SELECT count(*) FROM qs_wpsfl F JOIN qs_wpsna N ON N.wps_nahtaufb_id=F.wps_nahtaufb_id "
                     "WHERE N.wps_id=810"),
              6);
    EXPECT_EQ(number("SELECT count(*) FROM qs_wps"), 5);
}

TEST_F(WpsCopies, ASourceWithoutPassesLeavesTheNewRowUnsaved)
{
    seed();
    Tw_qs_wps_electric_form *f = standardWindow();
    auto d = dialog(f);
    ASSERT_TRUE(d->wqry_wps->Locate(QStringLiteral("wps_id"), 802));
    // With only the new-row button enabled a double click copies into a new row.
    child<QPushButton>(d.get(), "btn_CurrentRow")->setEnabled(false);
    d->ListDoubleClicked();
    // The fields are filled but nothing is stored: the count of W-13x stays 0 until the Post
    // below.
    EXPECT_EQ(f->wqry_wps->State(), dsInsert);
    EXPECT_EQ(f->wqry_wps->FieldByName(QStringLiteral("wps_nr"))->AsString(), QStringLiteral("W-13x"));
    EXPECT_EQ(f->wqry_wps->FieldByName(QStringLiteral("revision"))->AsInteger(), 0);
    EXPECT_EQ(number("SELECT count(*) FROM qs_wps WHERE wps_nr='W-13x'"), 0);
    f->wqry_wps->Post();
    EXPECT_EQ(number("SELECT count(*) FROM qs_wps WHERE wps_nr='W-13x'"), 1);

    // With both buttons enabled a double click does nothing.
    auto both = dialog(f);
    both->ListDoubleClicked();
    EXPECT_EQ(f->wqry_wps->State(), dsBrowse);
    // Four rows from seed and the posted W-13x make 5, so the double click added none.
    EXPECT_EQ(number("SELECT count(*) FROM qs_wps"), 5);
}

TEST_F(WpsCopies, ACopyThatFailsInTheMiddleLeavesTheFileAsItWas)
{
    seed();
    // The fault hits the passes, which come after the WPS they belong to. It is set before the
    // snapshot, so that snapshot and result are taken under the same conditions.
    failPassesOfProcess(QStringLiteral("141"));
    Tw_qs_wps_electric_form *f = standardWindow();
    ASSERT_TRUE(f->wqry_wps->Locate(QStringLiteral("wps_id"), 801));
    const QStringList before = snapshot();
    const QStringList shown = listed(f->wqry_wps);
    // More answers are scripted than the test demands, because it asserts at least one message and
    // not an exact number.
    ScriptedMessageBoxes boxes{mbOK, mbOK, mbOK, mbOK};
    EXPECT_FALSE(CopyCurrentWps(f));
    EXPECT_GE(boxes.count(), 1);
    EXPECT_TRUE(boxes.asked().front().text.contains(QStringLiteral("injected failure")));
    EXPECT_EQ(snapshot(), before);
    EXPECT_EQ(f->wqry_wps->State(), dsBrowse);
    // The dataset must agree with the file again: a row that was taken back may not stay in the
    // list.
    EXPECT_EQ(listed(f->wqry_wps), shown);
}

TEST_F(WpsCopies, AFailedCopyIntoTheCurrentRowGivesTheRowBackAsTyped)
{
    struct Case
    {
        const char *name;
        bool newRow; // the current row is a new, unsaved one; otherwise a stored one being edited
    };
    // The order of the cases matters: the first one seeds the database and installs the fault, and
    // the second runs on what the first left behind.
    for (const Case c : {Case{"new row", true}, Case{"edited row", false}}) {
        SCOPED_TRACE(c.name);
        if (c.newRow) {
            seed();
            failPassesOfProcess(QStringLiteral("141"));
        }
        Tw_qs_wps_electric_form *f = standardWindow();
        TDataSet *ds = f->wqry_wps;
        ASSERT_TRUE(ds->Locate(QStringLiteral("wps_id"), 802));
        if (c.newRow) {
            ds->Append();
            ds->FieldByName(QStringLiteral("wps_nr"))->SetAsString(QStringLiteral("Z-NEU"));
        } else {
            ds->Edit();
        }
        // Typed but not posted, so this text exists in the dataset alone. The group_concat in
        // stored would show it if the failed copy had written it to the file.
        ds->FieldByName(QStringLiteral("verwendung"))->SetAsString(QStringLiteral("getippt"));
        const QString nr = ds->FieldByName(QStringLiteral("wps_nr"))->AsString();
        // What is stored (giving a new row back draws new keys: the key table moves on).
        const auto stored = [this] {
            return rows(QStringLiteral("SELECT (SELECT count(*) FROM qs_wps) || '/' || (SELECT count(*) FROM qs_naht)"
                                       " || '/' || (SELECT count(*) FROM qs_wpsna) || '/' || (SELECT count(*) FROM "
                                       "qs_wpsfl) || '/' || (SELECT group_concat(verwendung) FROM qs_wps)"));
        };
        const QStringList before = stored();
        auto d = dialog(f);
        ASSERT_TRUE(d->wqry_wps->Locate(QStringLiteral("wps_id"), 801));
        ScriptedMessageBoxes boxes{mbOK, mbOK, mbOK, mbOK};
        d->CopyInto(wcmCurrentRow);
        EXPECT_GE(boxes.count(), 1);
        EXPECT_EQ(stored(), before);
        // The row must return to the state it was in before the copy, insert or edit, with the
        // user's number and text instead of the values copied from 801.
        EXPECT_EQ(ds->State(), c.newRow ? dsInsert : dsEdit);
        EXPECT_EQ(ds->FieldByName(QStringLiteral("wps_nr"))->AsString(), nr);
        EXPECT_EQ(ds->FieldByName(QStringLiteral("verwendung"))->AsString(), QStringLiteral("getippt"));
        ds->Cancel();
        EXPECT_EQ(number("SELECT count(*) FROM qs_wps WHERE wps_nr='Z-NEU'"), 0);
    }
}

TEST_F(WpsCopies, ACopyIntoANewOrderStoresTheOrderFirstAndAFailureKeepsIt)
{
    seed();
    failPassesOfProcess(QStringLiteral("141"));
    Tw_qs_wps_auftrag_form *orders = openOrders();
    TDataSet *q = orders->wqry_qs_auftr;
    q->Append();
    q->FieldByName(QStringLiteral("auftrags_nr"))->SetAsString(QStringLiteral("A-NEU"));
    q->FieldByName(QStringLiteral("kunde"))->SetAsString(QStringLiteral("Neukunde"));
    // The order has its key before it is posted, so the test can look for it by this key
    // afterwards.
    const int id = orders->CurrentAuftragId();
    Tw_qs_wps_electric_form *wps = orders->OpenWpsElectric();
    wps->SetEditingAllowed(true);
    auto d = dialog(wps);
    ASSERT_TRUE(d->wqry_wps->Locate(QStringLiteral("wps_id"), 801));
    ScriptedMessageBoxes boxes{mbOK, mbOK, mbOK, mbOK};
    d->CopyInto(wcmNewRow);
    EXPECT_GE(boxes.count(), 1);
    // The order is a record of its own and not part of what the failure takes back: it is stored
    // exactly once, while the WPS list under it is empty.
    EXPECT_EQ(q->State(), dsBrowse);
    EXPECT_EQ(number(QStringLiteral("SELECT count(*) FROM qs_auftr WHERE auftrag_id=%1").arg(id)), 1);
    EXPECT_EQ(number("SELECT count(*) FROM qs_wps WHERE wps_nr='W-12x'"), 0);
    EXPECT_EQ(wps->wqry_wps->State(), dsBrowse);
    EXPECT_TRUE(wps->wqry_wps->IsEmpty());
}

TEST_F(WpsCopies, TheWindowOpensTheDialogOnlyWhileEditingIsAllowed)
{
    seed();
    Tw_qs_wps_electric_form *f = ShowWpsForm(kWpsStandard, kSampleOrderId);
    auto *item = f->findChild<QAction *>(QStringLiteral("mnu_Extras_CopyWPS"));
    ASSERT_NE(item, nullptr);
    f->SetEditingAllowed(false);
    f->UpdateExtrasState();
    EXPECT_FALSE(item->isEnabled());
    f->SetEditingAllowed(true);
    f->UpdateExtrasState();
    EXPECT_TRUE(item->isEnabled());
    // The dialog runs modally; its Cancel ends it without a copy.
    QTimer::singleShot(0, [] {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *d = qobject_cast<Tw_qs_wps_copy_Form *>(w); d && d->isVisible())
                child<QPushButton>(d, "btn_Cancel")->click();
    });
    // trigger returns only when the modal dialog is closed, so the timer has to be queued before
    // it. A timer of 0 fires inside the dialog's own event loop.
    item->trigger();
    EXPECT_EQ(number("SELECT count(*) FROM qs_wps"), 4);
}

} // namespace
