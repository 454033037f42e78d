#pragma once
// The orders window: keeps the customer orders of kv.qs_auftr in a grid with
// a detail panel above it, and is the way in to the customer WPS. From the
// current order it opens the WPS window in the mode "ELECTRIC" and the
// order's documents, and keeps both following the current order; it copies
// an order with all its seams and WPS, prints every WPS of an order (the
// all-WPS report) and exports the order list to Excel.
//
// Promises: the order "Muster" (the order of the standard and preliminary
// WPS) never shows; an order is stored only with a number and a customer; an
// order that seams or documents still refer to is not deleted; an order copy
// is all done or not done at all. The customer WPS window lives only while
// this window does.
#include "common/utlStdKvcForm.h"

#include <QPointer>
#include <QString>

#include <memory>

namespace Ui {
class Tw_qs_wps_auftrag_form;
}
class TmmADOQuery;
class Tw_qs_wps_electric_form;
class QAction;

class Tw_qs_wps_auftrag_form : public TkvcStdForm
{
    Q_OBJECT
public:
    explicit Tw_qs_wps_auftrag_form(QWidget *parent = nullptr);
    ~Tw_qs_wps_auftrag_form() override;

    // Moves the list to the order with that auftrag_id (a plain locate;
    // nothing happens when it is not in the list).
    void LocateAuftrag(int auftragId);

    // The current order (0 and empty texts without one).
    int CurrentAuftragId() const;
    QString CurrentAuftragsNr() const;
    QString CurrentKunde() const;
    // True while the current order is a new one not yet stored.
    bool IsInserting() const;
    // Stores a new order that is being typed; False when it was refused.
    bool PostInsertedOrder();

    // Opens (or brings back) the customer WPS window of the current order.
    Tw_qs_wps_electric_form *OpenWpsElectric();
    // "&Auftrag kopieren..." (asks for the new number) and the row copy
    // (asks whether the WPS are copied too).
    void CopyOrder(bool fromRowCopy);
    // "&Druckvorschau der allen existierenden WPS...".
    void PrintAllWps();
    // Lets the customer WPS window and the documents window follow the
    // current order and sets the pictures of their buttons.
    void FollowCurrentOrder();

    std::unique_ptr<Ui::Tw_qs_wps_auftrag_form> ui;
    TmmADOQuery *wqry_qs_auftr = nullptr;
    TDataSource *wds_qs_auftr = nullptr;
    // Set while an order copy runs: the list's moves then change nothing else.
    bool Copying = false;

protected:
    void LoadResource() override;
    void FormCreate() override;
    void closeEvent(QCloseEvent *event) override;

private slots:
    void showOrderDocuments();

private:
    void buildDataSet();
    void buildMenus();
    void orderNewRecord(TDataSet *ds);
    void orderBeforePost(TDataSet *ds);
    void setPicture(const char *button, QAction *item, int picture);
};

// The open window, if any; cleared when the window is destroyed.
extern QPointer<Tw_qs_wps_auftrag_form> w_qs_wps_auftrag_form;

// Opens the single orders window or brings the open one to the front.
Tw_qs_wps_auftrag_form *ShowAuftragForm();
