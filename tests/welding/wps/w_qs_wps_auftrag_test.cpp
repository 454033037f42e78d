// The orders window on the delivered database: the hidden order "Muster",
// the required number and customer, the customer WPS window that follows
// the current order, the button pictures, the refused delete of an order
// with seams, the order copies (with and without seams, cancelled, and one
// that fails in the middle and leaves the file as it was), and the all-WPS
// report read back from PDF in German and English.
#include "OrderFixture.h"

#include "welding/pqr/w_fi_wps_auftrag_doku.h"
#include "welding/wps/r_evt_wps_all.h"
#include "welding/wps/w_qs_wps_copy.h"

#include "common/utlNEdit.h"
#include "common/utlStdGrid.h"
#include "common/utlStdReport.h"
#include "common2/adodb/mmADOQuery.h"
#include "common2/core/utlLocalize.h"
#include "common2/db/kvcStdDBClientDataSet.h"
#include "platform/qr/QROutput.h"
#include "platform/qr/QRReport.h"
#include "platform/widgets/DBGrids.h"
#include "platform/widgets/DBNavigator.h"
#include "support/ModalWindows.h"
#include "support/TempFolder.h"

#include <QAction>
#include <QDate>
#include <QLabel>
#include <QPdfDocument>
#include <QPlainTextEdit>
#include <QRegularExpression>

namespace {

// Searches the whole tree below the form and gives null if no child has both this name and this
// type. Callers use the result at once, so a renamed control ends the test there.
template <class T> T *child(QObject *form, const char *name)
{
    return form->findChild<T *>(QLatin1String(name));
}

// Opens the orders window over the fixture's database, drives it through its dataset, actions and
// commands, and checks the outcome both in the window and by SQL on the file. The WPS and
// documents windows it opens are reached through guarded global pointers, which turn null once the
// window is deleted. Message boxes and the input box are scripted before the call that shows them.
class OrdersWindow : public OrderFixture
{
protected:
    // Reads by row index and so makes no call that moves the current order. Moving it would make
    // the dependent windows follow and change what is being tested. An order without a number
    // comes out as an empty string.
    QStringList listed(Tw_qs_wps_auftrag_form *f) const
    {
        QStringList out;
        TDataSet *ds = f->wqry_qs_auftr;
        const int column = ds->FieldByName(QStringLiteral("auftrags_nr"))->Index();
        for (int r = 0; r < ds->RecordCount(); ++r)
            out << ds->valueAt(r, column).toString();
        return out;
    }
    // The same for the WPS window, in the order in which its dataset holds the rows.
    QStringList wpsNumbers(Tw_qs_wps_electric_form *f) const
    {
        QStringList out;
        TDataSet *ds = f->wqry_wps;
        const int column = ds->FieldByName(QStringLiteral("wps_nr"))->Index();
        for (int r = 0; r < ds->RecordCount(); ++r)
            out << ds->valueAt(r, column).toString();
        return out;
    }
    // Gives -1 for an unknown button. The tests compare two pictures with each other, so no fixed
    // index is written into them.
    int picture(Tw_qs_wps_auftrag_form *f, const char *button) const
    {
        TwwNavButton *b = child<TwwDBNavigator>(f, "DBNavigator")->ButtonByName(QLatin1String(button));
        return b ? b->ImageIndex() : -1;
    }
    // Two orders of two seams each, the first WPS with two build-up rows.
    void twoOrders()
    {
        // Order 5 gets W-501 with revision 0 and W-502 with revision 3, order 6 gets W-601 with
        // revision 0. The copy tests count on these revisions.
        addOrder(5, QStringLiteral("A-5"), QStringLiteral("Kunde Fünf"));
        addOrder(6, QStringLiteral("A-6"), QStringLiteral("Kunde Sechs"));
        addWps(501, 5, QStringLiteral("W-501"), 0, kWpsCustomer, 2);
        addWps(502, 5, QStringLiteral("W-502"), 3);
        addWps(601, 6, QStringLiteral("W-601"), 0);
    }
};

TEST_F(OrdersWindow, MusterIsNeverListedAlsoAfterSorting)
{
    // The lower id has the higher number, so the expected order A-6, B-5 proves a sort by number
    // and not by id.
    addOrder(5, QStringLiteral("B-5"), QStringLiteral("K"));
    addOrder(6, QStringLiteral("A-6"), QStringLiteral("K"));
    // An order without a number has to stay in the list. In SQL a plain "not equal to Muster" is
    // not true for NULL and would drop it together with the sample order.
    native(QStringLiteral("INSERT INTO qs_auftr (auftrag_id, kunde) VALUES (7, 'ohne Nummer')"));
    Tw_qs_wps_auftrag_form *f = openOrders();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->windowTitle(), QStringLiteral("Aufträge"));
    EXPECT_EQ(listed(f), (QStringList{QString(), "A-6", "B-5"}));
    // Sorting again may rebuild the query, and the hidden order must not come back through that.
    // The number column is taken twice to cover a repeated sort on the same column.
    for (const char *column : {"kunde", "auftrags_nr", "auftrags_nr"}) {
        ASSERT_TRUE(GridSortByField(child<TwwDBGrid>(f, "wwDBGrid1"), QLatin1String(column), -1, gsfKeepRecord));
        EXPECT_FALSE(listed(f).contains(QStringLiteral("Muster"))) << column;
        EXPECT_EQ(listed(f).size(), 3) << column;
    }
}

TEST_F(OrdersWindow, AnOrderIsStoredOnlyWithNumberAndCustomer)
{
    // One answer for each of the two refused posts.
    ScriptedMessageBoxes boxes{mbOK, mbOK};
    Tw_qs_wps_auftrag_form *f = openOrders();
    TDataSet *q = f->wqry_qs_auftr;
    q->Append();
    // The cast cuts off the time of day, so only the date is compared.
    EXPECT_EQ(int(q->FieldByName(QStringLiteral("eingabedatum"))->AsDateTime()), int(Date()));
    // The key is given on Append, before anything is stored. The later checks use it to show that
    // the refused posts wrote no row.
    const int id = q->FieldByName(QStringLiteral("auftrag_id"))->AsInteger();
    EXPECT_GT(id, 1);
    EXPECT_THROW(q->Post(), EAbort);
    EXPECT_EQ(boxes.last().text, QStringLiteral("Im Feld \"Auftrags-Nr.\" muß ein Eintrag gemacht werden!"));
    q->FieldByName(QStringLiteral("auftrags_nr"))->SetAsString(QStringLiteral("A-100"));
    // Blanks alone do not count as a customer.
    q->FieldByName(QStringLiteral("kunde"))->SetAsString(QStringLiteral("   "));
    EXPECT_THROW(q->Post(), EAbort);
    EXPECT_EQ(boxes.last().text, QStringLiteral("Im Feld \"Kunde\" muß ein Eintrag gemacht werden!"));
    // A refused post leaves the insert open, so the user can fill in the missing field and post
    // again, as happens below.
    EXPECT_EQ(q->State(), dsInsert);
    EXPECT_EQ(number(QStringLiteral("SELECT count(*) FROM qs_auftr WHERE auftrag_id=%1").arg(id)), 0);
    q->FieldByName(QStringLiteral("kunde"))->SetAsString(QStringLiteral("Kessel AG"));
    q->Post();
    EXPECT_EQ(text(QStringLiteral("SELECT auftrags_nr || '/' || kunde FROM qs_auftr WHERE auftrag_id=%1").arg(id)),
              QStringLiteral("A-100/Kessel AG"));
    // The key table has to move along with the stored order, or a later order could be given the
    // same id.
    EXPECT_EQ(number(QStringLiteral("SELECT maxid FROM qs_keysv WHERE table_name='qs_auftr'")), id);
    EXPECT_EQ(boxes.count(), 2);
}

TEST_F(OrdersWindow, EnglishMessageNamesTheEnglishLabel)
{
    // Set before the window is opened, so that its title, menu texts and field labels are made in
    // English.
    SetCurrentLanguage(9);
    ScriptedMessageBoxes boxes{mbOK};
    Tw_qs_wps_auftrag_form *f = openOrders();
    EXPECT_EQ(f->windowTitle(), QStringLiteral("Orders"));
    EXPECT_EQ(child<QAction>(f, "mnu_Extras_CopyOrder")->text(), QStringLiteral("&Copy order..."));
    EXPECT_EQ(child<QAction>(f, "mnu_Extras_PrintAllWPS")->text(),
              QStringLiteral("&Print preview of all existing WPS..."));
    f->wqry_qs_auftr->Append();
    EXPECT_THROW(f->wqry_qs_auftr->Post(), EAbort);
    EXPECT_EQ(boxes.last().text, QStringLiteral("Please fill out the field  \"Order no.\""));
    // Ends the insert that the refused post left open.
    f->wqry_qs_auftr->Cancel();
    SetCurrentLanguage(7);
}

TEST_F(OrdersWindow, TheCustomerWpsWindowFollowsTheCurrentOrderAndClosesWithIt)
{
    twoOrders();
    Tw_qs_wps_auftrag_form *f = openOrders();
    ASSERT_TRUE(f->wqry_qs_auftr->Locate(QStringLiteral("auftrag_id"), 5));
    Tw_qs_wps_electric_form *wps = f->OpenWpsElectric();
    ASSERT_NE(wps, nullptr);
    // The window returned is also the one behind the global pointer, which later tells whether it
    // still exists.
    EXPECT_EQ(wps, w_qs_wps_customer_form.data());
    EXPECT_EQ(wps->Mode(), kWpsCustomer);
    EXPECT_EQ(wps->OrderId(), 5);
    EXPECT_EQ(wps->windowTitle(), QStringLiteral("Kunden WPS"));
    EXPECT_EQ(wpsNumbers(wps), (QStringList{"W-501", "W-502"}));
    // Both labels are looked up once and read again after the order changes, which proves that the
    // same window was refilled and not replaced.
    auto *order = wps->findChild<QLabel *>(QStringLiteral("lbl_auftrag_value"));
    auto *customer = wps->findChild<QLabel *>(QStringLiteral("lbl_kunde_value"));
    EXPECT_EQ(order->text(), QStringLiteral("A-5"));
    EXPECT_EQ(customer->text(), QStringLiteral("Kunde Fünf"));

    // Nothing is called on the WPS window itself; moving the current order is enough to change its
    // order id, rows and labels.
    f->LocateAuftrag(6);
    EXPECT_EQ(wps->OrderId(), 6);
    EXPECT_EQ(wpsNumbers(wps), (QStringList{"W-601"}));
    EXPECT_EQ(order->text(), QStringLiteral("A-6"));
    EXPECT_EQ(customer->text(), QStringLiteral("Kunde Sechs"));
    // An order that is not listed leaves everything where it was.
    f->LocateAuftrag(kSampleOrderId);
    EXPECT_EQ(f->CurrentAuftragId(), 6);
    // A second open brings the same window back.
    EXPECT_EQ(f->OpenWpsElectric(), wps);

    f->close();
    // The windows are deleted through posted events, which no event loop handles here. Sending
    // them now is what lets the pointers turn null.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(w_qs_wps_customer_form.isNull());
    EXPECT_TRUE(w_qs_wps_auftrag_form.isNull());
}

TEST_F(OrdersWindow, TheDocumentsWindowFollowsTheCurrentOrderAndClosesWithIt)
{
    twoOrders();
    // Only order 6 has a document, so the count has to go from 0 to 1 when the list moves.
    native(QStringLiteral("INSERT INTO qs_auftr_doku (auftr_doku_id, auftrag_id, titel) VALUES (1, 6, 'Zeichnung')"));
    Tw_qs_wps_auftrag_form *f = openOrders();
    f->LocateAuftrag(5);
    // Opened through the menu action, so the link between action and window is tested too.
    child<QAction>(f, "mnu_Extras_OpenDoku")->trigger();
    ASSERT_FALSE(w_qs_wps_auftrag_doku_form.isNull());
    Tw_qs_wps_auftrag_doku_form *docs = w_qs_wps_auftrag_doku_form;
    EXPECT_EQ(docs->Caption(), QStringLiteral("Dokumente zum Auftrag A-5"));
    EXPECT_EQ(docs->qry_auftr_doku->RecordCount(), 0);

    f->LocateAuftrag(6);
    EXPECT_EQ(docs->Caption(), QStringLiteral("Dokumente zum Auftrag A-6"));
    EXPECT_EQ(docs->qry_auftr_doku->RecordCount(), 1);
    EXPECT_EQ(docs->qry_auftr_doku->FieldByName(QStringLiteral("titel"))->AsString(), QStringLiteral("Zeichnung"));
    // A second open brings the same window back.
    child<QAction>(f, "mnu_Extras_OpenDoku")->trigger();
    EXPECT_EQ(w_qs_wps_auftrag_doku_form.data(), docs);

    f->close();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(w_qs_wps_auftrag_doku_form.isNull());
    EXPECT_TRUE(w_qs_wps_auftrag_form.isNull());
}

TEST_F(OrdersWindow, PendingEditsOfTheCustomerWpsKeepBothWindowsOpenOnCancel)
{
    twoOrders();
    Tw_qs_wps_auftrag_form *f = openOrders();
    f->LocateAuftrag(5);
    Tw_qs_wps_electric_form *wps = f->OpenWpsElectric();
    // The edit below needs the WPS window unlocked first.
    wps->SetEditingAllowed(true);
    wps->wqry_wps->Edit();
    wps->wqry_wps->FieldByName(QStringLiteral("verwendung"))->SetAsString(QStringLiteral("geändert"));
    {
        ScriptedMessageBoxes boxes{mbCancel};
        // Closing the orders window would close the WPS window with it. The pending edit there
        // raises one question, and Cancel refuses the whole close.
        EXPECT_FALSE(f->close());
        EXPECT_EQ(boxes.count(), 1);
    }
    // Handles any deletion already posted, so a window that was wrongly given up would be gone
    // before the checks.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_FALSE(w_qs_wps_customer_form.isNull());
    ASSERT_FALSE(w_qs_wps_auftrag_form.isNull());
    EXPECT_EQ(wps->wqry_wps->State(), dsEdit);
    EXPECT_EQ(wps->wqry_wps->FieldByName(QStringLiteral("verwendung"))->AsString(), QStringLiteral("geändert"));
}

TEST_F(OrdersWindow, TheWpsButtonShowsWhetherTheOrderHasWps)
{
    addOrder(5, QStringLiteral("A-5"), QStringLiteral("K"));
    addOrder(6, QStringLiteral("A-6"), QStringLiteral("K"));
    addWps(601, 6, QStringLiteral("W-601"), 0);
    native(QStringLiteral("INSERT INTO qs_auftr_doku (auftr_doku_id, auftrag_id, titel) VALUES (1, 6, 'Zeichnung')"));
    Tw_qs_wps_auftrag_form *f = openOrders();
    f->LocateAuftrag(5);
    // Both pictures are taken while order 5 has neither WPS nor documents and serve as the measure
    // for order 6.
    const int without = picture(f, "navb_OpenWPSElectric");
    const int noDocuments = picture(f, "navb_OpenDoku");
    f->LocateAuftrag(6);
    const int with = picture(f, "navb_OpenWPSElectric");
    EXPECT_NE(with, without);
    EXPECT_NE(picture(f, "navb_OpenDoku"), noDocuments);
    // The first WPS of order 5, stored through the customer WPS window,
    // changes the picture once the list moves back to it.
    f->LocateAuftrag(5);
    Tw_qs_wps_electric_form *wps = f->OpenWpsElectric();
    wps->SetEditingAllowed(true);
    wps->wqry_wps->Append();
    wps->wqry_wps->FieldByName(QStringLiteral("wps_nr"))->SetAsString(QStringLiteral("W-NEU"));
    wps->wqry_wps->Post();
    // Posting alone does not refresh the button. The picture changes only after the list has left
    // the order and come back.
    EXPECT_EQ(picture(f, "navb_OpenWPSElectric"), without);
    f->LocateAuftrag(6);
    f->LocateAuftrag(5);
    EXPECT_EQ(picture(f, "navb_OpenWPSElectric"), with);
    // The window stored a seam along with the WPS. The seam is what ties the WPS to order 5, since
    // the order id stands in qs_naht.
    EXPECT_EQ(number(QStringLiteral("SELECT auftrag_id FROM qs_naht N JOIN qs_wps W ON W.naht_id = N.naht_id "
                                    "WHERE W.wps_nr = 'W-NEU'")),
              5);
    EXPECT_TRUE(child<QAction>(f, "mnu_Extras_OpenDoku")->isEnabled());
}

TEST_F(OrdersWindow, ACustomerWpsOfANewOrderStoresTheOrderFirst)
{
    Tw_qs_wps_auftrag_form *f = openOrders();
    TDataSet *q = f->wqry_qs_auftr;
    q->Append();
    // The unsaved order already has its key, and the WPS window is opened with it.
    const int id = f->CurrentAuftragId();
    q->FieldByName(QStringLiteral("auftrags_nr"))->SetAsString(QStringLiteral("A-NEU"));
    q->FieldByName(QStringLiteral("kunde"))->SetAsString(QStringLiteral("Neukunde"));
    Tw_qs_wps_electric_form *wps = f->OpenWpsElectric();
    EXPECT_EQ(wps->OrderId(), id);
    wps->SetEditingAllowed(true);
    wps->wqry_wps->Append();
    // Starting a WPS has to post the waiting order first, because the seam will refer to its id.
    EXPECT_EQ(q->State(), dsBrowse);
    EXPECT_EQ(number(QStringLiteral("SELECT count(*) FROM qs_auftr WHERE auftrag_id=%1").arg(id)), 1);
    wps->wqry_wps->FieldByName(QStringLiteral("wps_nr"))->SetAsString(QStringLiteral("W-NEU"));
    wps->wqry_wps->Post();
    EXPECT_EQ(number(QStringLiteral("SELECT N.auftrag_id FROM qs_naht N JOIN qs_wps W ON W.naht_id = N.naht_id "
                                    "WHERE W.wps_nr = 'W-NEU' AND W.wps_type = 'ELECTRIC'")),
              id);

    // A new order that cannot be stored keeps the WPS from being inserted.
    ScriptedMessageBoxes boxes{mbOK};
    q->Append();
    // The new order has neither number nor customer, so its post is refused. The EAbort passes up
    // through the Append of the WPS, which therefore starts no insert, while the order stays open
    // for input.
    EXPECT_THROW(wps->wqry_wps->Append(), EAbort);
    EXPECT_EQ(boxes.count(), 1);
    EXPECT_EQ(q->State(), dsInsert);
    EXPECT_NE(wps->wqry_wps->State(), dsInsert);
}

TEST_F(OrdersWindow, AnOrderWithSeamsIsNotDeleted)
{
    twoOrders();
    addOrder(7, QStringLiteral("A-7"), QStringLiteral("leer"));
    Tw_qs_wps_auftrag_form *f = openOrders();
    f->LocateAuftrag(5);
    {
        // The report of the rows that still refer to the order comes before anything is deleted.
        ScriptedMessageBoxes boxes{mbOK};
        QString report;
        // Has to be registered before the command runs, because the dialog is modal and the
        // command returns only when it is closed. The callback takes the text out of the memo and
        // then closes the dialog.
        WhenModalShown(QStringLiteral("SaveTextDlg"), [&](QWidget *dialog) {
            if (auto *memo = dialog->findChild<QPlainTextEdit *>(QStringLiteral("Memo1")))
                report = memo->toPlainText();
            dialog->close();
        });
        f->ExecuteCommand(kcmDelete, 0);
        EXPECT_EQ(boxes.count(), 1);
        EXPECT_TRUE(report.contains(QStringLiteral("wird verwendet in:"))) << report.toStdString();
    }
    // The seams still refer to the order, so it must be in the file and also still be the current
    // one.
    EXPECT_EQ(number(QStringLiteral("SELECT count(*) FROM qs_auftr WHERE auftrag_id=5")), 1);
    EXPECT_EQ(f->CurrentAuftragId(), 5);
    // An order nothing refers to goes.
    f->LocateAuftrag(7);
    ScriptedMessageBoxes boxes{mbOK};
    f->ExecuteCommand(kcmDelete, 0);
    EXPECT_EQ(number(QStringLiteral("SELECT count(*) FROM qs_auftr WHERE auftrag_id=7")), 0);
}

TEST_F(OrdersWindow, CopyingFromTheMenuAsksForTheNumberAndCopiesEverySeamAndWps)
{
    twoOrders();
    Tw_qs_wps_auftrag_form *f = openOrders();
    f->LocateAuftrag(5);
    // The input box is answered with OK and this number, which differs from the proposal so that
    // the typed text can be told from it.
    scriptInputBox(true, QStringLiteral("A-5 neu"));
    ScriptedMessageBoxes boxes;
    f->CopyOrder(false);
    // The proposal is the old number with an "x" added.
    EXPECT_EQ(inputProposal, QStringLiteral("A-5x"));
    EXPECT_EQ(inputPrompt, QStringLiteral("Bitte eine neue Auftrags-Nr. eingeben:#A-5\r\nmax 20 characters"));
    EXPECT_EQ(inputMaxLength, 20);
    EXPECT_EQ(boxes.count(), 0);
    const int id = number(QStringLiteral("SELECT auftrag_id FROM qs_auftr WHERE auftrags_nr='A-5 neu'"));
    ASSERT_GT(id, 1);
    EXPECT_NE(id, 5);
    EXPECT_EQ(f->CurrentAuftragId(), id);
    // Customer, naming and entry date are joined into one string and compared with those of the
    // source order.
    EXPECT_EQ(text(QStringLiteral("SELECT kunde || '/' || benennung || '/' || eingabedatum FROM qs_auftr "
                                  "WHERE auftrag_id=%1")
                       .arg(id)),
              text(QStringLiteral("SELECT kunde || '/' || benennung || '/' || eingabedatum FROM qs_auftr "
                                  "WHERE auftrag_id=5")));
    // Each WPS with its number and the next revision, sharing the seam's key.
    EXPECT_EQ(rows(QStringLiteral("SELECT W.wps_nr, W.revision, W.wps_type, N.naht_nr FROM qs_naht N JOIN qs_wps W "
                                  "ON W.wps_id = N.naht_id AND W.naht_id = N.naht_id WHERE N.auftrag_id=%1 "
                                  "ORDER BY W.wps_nr")
                       .arg(id)),
              (QStringList{"W-501|1|ELECTRIC|N-501", "W-502|4|ELECTRIC|N-502"}));
    // In a copy the WPS has the same id as its seam, so the seam found here can be used as wps_id
    // in the next query.
    const int copy =
        number(QStringLiteral("SELECT N.naht_id FROM qs_naht N WHERE N.auftrag_id=%1 AND N.naht_nr='N-501'").arg(id));
    // Build-up rows and passes have new keys in the copy, so they are compared by content and
    // sorted by sequence number and process.
    EXPECT_EQ(rows(QStringLiteral("SELECT N.nahtaufbau, N.ordnungszahl, F.prozess, F.strom_von, F.szw_id FROM qs_wpsna "
                                  "N JOIN qs_wpsfl F ON F.wps_nahtaufb_id = N.wps_nahtaufb_id WHERE N.wps_id=%1 "
                                  "ORDER BY N.ordnungszahl, F.prozess")
                       .arg(copy)),
              rows(QStringLiteral("SELECT N.nahtaufbau, N.ordnungszahl, F.prozess, F.strom_von, F.szw_id FROM qs_wpsna "
                                  "N JOIN qs_wpsfl F ON F.wps_nahtaufb_id = N.wps_nahtaufb_id WHERE N.wps_id=501 "
                                  "ORDER BY N.ordnungszahl, F.prozess")));
    // Counts the passes of all WPS, old and new, so one that was copied twice or not at all would
    // show.
    EXPECT_EQ(number(QStringLiteral("SELECT count(*) FROM qs_wpsfl")), 8);
    // The order copied from is untouched.
    EXPECT_EQ(number("SELECT count(*) FROM qs_naht WHERE auftrag_id=5"), 2);
    EXPECT_EQ(number("SELECT revision FROM qs_wps WHERE wps_id=502"), 3);
}

TEST_F(OrdersWindow, WhileEditingIsLockedNothingIsCopied)
{
    twoOrders();
    Tw_qs_wps_auftrag_form *f = openOrders();
    f->LocateAuftrag(5);
    f->SetEditingAllowed(false);
    // The state of the file before the calls; an equal snapshot afterwards proves that nothing was
    // written.
    const QStringList before = snapshot();
    scriptInputBox(true, QStringLiteral("A-5 neu"));
    ScriptedMessageBoxes boxes;
    f->CopyOrder(false);
    f->CopyOrder(true);
    // The prompt is still empty, so the copy stopped before it asked for a number.
    EXPECT_TRUE(inputPrompt.isEmpty());
    EXPECT_EQ(f->wqry_qs_auftr->State(), dsBrowse);
    EXPECT_EQ(snapshot(), before);
}

TEST_F(OrdersWindow, CancellingTheNumberCopiesNothing)
{
    twoOrders();
    Tw_qs_wps_auftrag_form *f = openOrders();
    f->LocateAuftrag(5);
    const QStringList before = snapshot();
    // The first argument false stands for a cancelled box.
    scriptInputBox(false);
    f->CopyOrder(false);
    EXPECT_EQ(inputFlags & 1, 1); // the box offers Cancel
    EXPECT_EQ(f->wqry_qs_auftr->State(), dsBrowse);
    EXPECT_EQ(f->CurrentAuftragId(), 5);
    // Cancelling must leave no half-made order, neither as an open insert nor in the file.
    EXPECT_EQ(snapshot(), before);
}

TEST_F(OrdersWindow, TheRowCopyAsksWhetherTheWpsAreCopiedToo)
{
    twoOrders();
    addOrder(7, QStringLiteral("A-7"), QStringLiteral("leer"));
    Tw_qs_wps_auftrag_form *f = openOrders();
    TDataSet *q = f->wqry_qs_auftr;

    // No: the new order waits unsaved, nothing else is copied.
    f->LocateAuftrag(6);
    {
        ScriptedMessageBoxes boxes{mbNo};
        f->CopyOrder(true);
        EXPECT_EQ(boxes.last().text, QStringLiteral("Wollen Sie auch die Schweißanweisungen und Schweißparameter "
                                                    "kopieren ?"));
    }
    EXPECT_EQ(q->State(), dsInsert);
    // The row copy does not ask for a number and takes the proposed one with the "x" directly.
    EXPECT_EQ(q->FieldByName(QStringLiteral("auftrags_nr"))->AsString(), QStringLiteral("A-6x"));
    EXPECT_EQ(q->FieldByName(QStringLiteral("kunde"))->AsString(), QStringLiteral("Kunde Sechs"));
    EXPECT_EQ(number("SELECT count(*) FROM qs_auftr WHERE auftrags_nr='A-6x'"), 0);
    // Drops the unsaved copy, so that the next part starts from a stored order.
    q->Cancel();

    // Yes: order, seam and WPS.
    f->LocateAuftrag(6);
    {
        ScriptedMessageBoxes boxes{mbYes};
        f->CopyOrder(true);
    }
    // With the WPS copied too, the new order is already stored, because its seams need an order to
    // refer to.
    EXPECT_EQ(q->State(), dsBrowse);
    EXPECT_EQ(rows(QStringLiteral("SELECT W.wps_nr, W.revision FROM qs_auftr A JOIN qs_naht N ON N.auftrag_id = "
                                  "A.auftrag_id JOIN qs_wps W ON W.naht_id = N.naht_id WHERE A.auftrags_nr='A-6x'")),
              (QStringList{"W-601|1"}));

    // An order without seams: no question, the copy waits unsaved.
    f->LocateAuftrag(7);
    {
        ScriptedMessageBoxes boxes;
        f->CopyOrder(true);
        // There is nothing to ask about when the order has no seams.
        EXPECT_EQ(boxes.count(), 0);
    }
    EXPECT_EQ(q->State(), dsInsert);
    EXPECT_EQ(q->FieldByName(QStringLiteral("auftrags_nr"))->AsString(), QStringLiteral("A-7x"));
    // The copy carries number and customer, so it can be posted as it is.
    q->Post();
    EXPECT_EQ(number("SELECT count(*) FROM qs_auftr WHERE auftrags_nr='A-7x'"), 1);
}

TEST_F(OrdersWindow, AnOrderCopyThatFailsInTheMiddleLeavesTheFileAsItWas)
{
    twoOrders();
    // The second pass of the first build-up row cannot be written.
    failPassesOfProcess(QStringLiteral("141"));
    Tw_qs_wps_auftrag_form *f = openOrders();
    f->LocateAuftrag(5);
    // Taken after the fault is set up, so the two snapshots differ only by what the copy leaves
    // behind.
    const QStringList before = snapshot();
    scriptInputBox(true, QStringLiteral("A-5 neu"));
    // More answers than needed, since a failure may be reported in more than one box. Only the
    // text of the first is checked.
    ScriptedMessageBoxes boxes{mbOK, mbOK, mbOK, mbOK};
    f->CopyOrder(false);
    EXPECT_GE(boxes.count(), 1);
    EXPECT_TRUE(boxes.asked().front().text.contains(QStringLiteral("injected failure")))
        << boxes.asked().front().text.toStdString();
    // The failure comes after parts of the copy have been written, so an equal snapshot means that
    // all of them were taken back.
    EXPECT_EQ(snapshot(), before);
    // The window has to be restored as well as the file: no open insert, the source order current
    // again and the new number not in the list.
    EXPECT_EQ(f->wqry_qs_auftr->State(), dsBrowse);
    EXPECT_EQ(f->CurrentAuftragId(), 5);
    EXPECT_FALSE(listed(f).contains(QStringLiteral("A-5 neu")));
}

// Prints through the menu action and reads the result back from a PDF. The preview handler takes
// the place of the preview window and exports the pages, so no window waits for input.
class AllWpsReport : public OrdersWindow
{
protected:
    void SetUp() override
    {
        OrdersWindow::SetUp();
        SetReportNormalOutput(true);
        // Each test starts without report state left by an earlier print.
        ClearReportState();
    }
    void TearDown() override
    {
        // The handler refers to local variables of printed, which are gone once that has returned,
        // so it must not stay set.
        SetQRPreviewHandler(nullptr);
        OrdersWindow::TearDown();
    }
    // Sets the handler, triggers the print and then loads the file the handler wrote. The name has
    // to differ between two prints in one test, since it is also the file name.
    QString printed(Tw_qs_wps_auftrag_form *f, const QString &name)
    {
        const QString pdf = temp.file(name + QStringLiteral(".pdf"));
        int previews = 0;
        SetQRPreviewHandler([&](TQRPrinter *printer) {
            ++previews;
            QRExportPdf(printer->Pages(), pdf, name);
        });
        child<QAction>(f, "mnu_Extras_PrintAllWPS")->trigger();
        // The preview has run by the time the trigger returns, so the count can be checked and the
        // file read straight away.
        EXPECT_EQ(previews, 1);
        EXPECT_FALSE(ReportState().Running);
        QPdfDocument doc;
        // An unreadable file gives an empty string, so the checks for expected words fail.
        if (doc.load(pdf) != QPdfDocument::Error::None)
            return QString();
        QString out;
        for (int i = 0; i < doc.pageCount(); ++i)
            out += doc.getAllText(i).text() + QLatin1Char('\n');
        // The text layer keeps one blank of several.
        return out.replace(QRegularExpression(QStringLiteral(" +")), QStringLiteral(" "));
    }
    TempFolder temp;
};

TEST_F(AllWpsReport, PrintsEveryWpsOfTheOrderInGermanAndEnglish)
{
    twoOrders();
    // Gives the first seam a material number to print. For W-502 the upper diameter of 0 means no
    // upper limit, so 20 and 0 are printed as "Ø >= 20 mm".
    native(QStringLiteral("INSERT INTO qs_stoff (werkstoff_id, werkstoff_nr, bezeichnung) VALUES (41, '1.0425', "
                          "'P265GH'); UPDATE qs_naht SET werkstoff_1=41 WHERE naht_id=501;"
                          "UPDATE qs_wps SET wb_waermeeinbr='Ofen', gb_durchm_von=20, gb_durchm_bis=0 "
                          "WHERE wps_id=502"));
    ScriptedMessageBoxes boxes;
    Tw_qs_wps_auftrag_form *f = openOrders();
    f->LocateAuftrag(5);
    const QString german = printed(f, QStringLiteral("alle_de"));
    for (const char *expected : {"Liste über alle existierenden Schweißanweisungen", "Werkstoff-Nr.", "Geltungsbereich",
                                 "W-501", "W-502", "1.0425", "135; 141", "mit", "ohne", "ja", "nein", "Ø <= 50 mm",
                                 "Ø >= 20 mm", "3 - 12 mm", "Seite", "gedruckt am"})
        EXPECT_TRUE(german.contains(QString::fromUtf8(expected))) << expected << "\n" << german.toStdString();
    // The report covers the current order alone, not each WPS in the file.
    EXPECT_FALSE(german.contains(QStringLiteral("W-601")));

    // The window stays open while the language changes, so the report has to take the language at
    // the time of printing.
    SetCurrentLanguage(9);
    const QString english = printed(f, QStringLiteral("alle_en"));
    // Only titles and captions are translated; "ja", "nein", "mit" and "ohne" are expected in
    // German here too.
    for (const char *expected : {"List of all existing Welding Procedure Specifications", "Material no.",
                                 "Range of qualification", "W-501", "ja", "nein", "mit", "ohne", "Page", "printed at"})
        EXPECT_TRUE(english.contains(QString::fromUtf8(expected))) << expected << "\n" << english.toStdString();
    EXPECT_FALSE(english.contains(QStringLiteral("Geltungsbereich")));
    SetCurrentLanguage(7);
    EXPECT_EQ(boxes.count(), 0);
}

TEST_F(AllWpsReport, AnOrderWithoutWpsPrintsNoLines)
{
    addOrder(5, QStringLiteral("A-5"), QStringLiteral("K"));
    addOrder(6, QStringLiteral("A-6"), QStringLiteral("K"));
    // A WPS in another order, so that a report which ignored the current order would have
    // something to print.
    addWps(601, 6, QStringLiteral("W-601"), 0);
    Tw_qs_wps_auftrag_form *f = openOrders();
    f->LocateAuftrag(5);
    const QString german = printed(f, QStringLiteral("leer"));
    // The title is still printed, so an empty order gives a report without lines and not a missing
    // one.
    EXPECT_TRUE(german.contains(QStringLiteral("Liste über alle existierenden Schweißanweisungen")));
    EXPECT_FALSE(german.contains(QStringLiteral("W-601")));
    // "nein" is a value from the lines of the report, so its absence shows that not even a blank
    // line was filled in.
    EXPECT_FALSE(german.contains(QStringLiteral("nein")));
}

} // namespace
