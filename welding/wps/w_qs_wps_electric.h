#pragma once
// The WPS window: keeps welding procedure specifications, each one row of
// kv.qs_wps joined one to one with its seam in kv.qs_naht (both rows share
// one key drawn under "qs_wps"), with the weld build-up and passes of
// kv.qs_wpsna and kv.qs_wpsfl on the page "Schweißfolgen". One class serves
// the three kinds of WPS (column wps_type); each kind has its own instance,
// opened through ShowWpsForm, which calls SetMode.
//
// Promises: a number and revision pair exists once over all kinds (checked
// when the user types, before the post, and again inside the posting
// transaction); a deleted WPS takes its build-up rows and passes with it in
// the same transaction; the search mask's values reach SQL only as literals.
#include "common/utlStdKvcForm.h"

#include <QPointer>
#include <QString>

#include <memory>

namespace Ui {
class Tw_qs_wps_electric_form;
}
class TDataSetProvider;
class TkvcStdDBClientDataSet;
class TkvcStdDBUpdateObject;
class TmmADOQuery;
class TwwDBGrid;
class QMenu;

// The kinds of WPS (wps_type) and the order of the sample WPS.
inline const QString kWpsStandard = QStringLiteral("STANDARD_ELECTRIC");
inline const QString kWpsCustomer = QStringLiteral("ELECTRIC");
inline const QString kWpsPqr = QStringLiteral("PQR_ELECTRIC");
constexpr int kSampleOrderId = 1;

// The values of the search mask, as the user typed them.
struct TWpsSearchMask
{
    QString WpsNr;
    QString Material; // the material key chosen in the lookup
    QString DiameterFrom, DiameterTo, ThicknessFrom, ThicknessTo;
    QString Requirement; // the acceptance rule (K_WPS_ABNAHMEVORSCHRIFT)
    enum Annealing { With, Without, All } Annealed = All;
};

// The filter condition of the mask (empty when nothing is asked). Texts
// become SQL literals; "*" and "?" are wildcards only in the WPS number;
// numbers that cannot be read leave their part out.
QString BuildWpsSearchCondition(const TWpsSearchMask &mask);

class Tw_qs_wps_electric_form : public TkvcStdForm
{
    Q_OBJECT
public:
    explicit Tw_qs_wps_electric_form(QWidget *parent = nullptr);
    ~Tw_qs_wps_electric_form() override;

    // Sets the kind and the order of the instance and shows its WPS.
    void SetMode(const QString &mode, int orderId);
    QString Mode() const { return m_mode; }
    int OrderId() const { return m_orderId; }
    // Moves the list to the WPS; nothing happens when it is not in the list.
    void LocateWps(int wpsId);
    // The order's number and customer shown in the header of a customer WPS.
    void SetOrderTexts(const QString &orderNr, const QString &customer);
    // The list's statement (every column of seam and WPS); the copy dialog lists with it too.
    static QString ListSelect();
    // Set while the window itself changes wps_nr or revision (copying): no revision check.
    bool &RevisionCheckSuppressed() { return m_suppressRevisionCheck; }
    // "Muster-WPS kopieren": the copy dialog over the list.
    void ShowCopyDialog();

    // True when the row may be kept; may raise the revision (see the .cpp).
    bool CheckWpsRevision(bool inserting);
    // Sets or clears markiert_jn of the rows selected in the list.
    void SetMarkedFlag(bool set);
    TWpsSearchMask SearchMask() const;
    void ApplySearchFilter();
    void ClearSearchFilter();
    void ClearSearchFields();
    void UpdateExtrasState();
    // Prints the current WPS after the save question: the own layout or the
    // EN ISO 15609-1 layout, language "DE" or "EN".
    void PrintCurrentWps(bool ownLayout, const QString &language);

    // The passes of the current WPS (page "Schweißfolgen").
    void OpenSequencesOfWps();
    // Order numbers 10, 20, 30 ... over the build-up rows, then reload.
    void RenumberSequences();
    // The two "Alternative Folge" commands.
    void InsertAlternativeSequence();
    void CopyAlternativeSequence();
    void CopySequenceRow();
    // The pictures of the WPS's joint sketch and layer build-up on the page
    // "Skizzen", loaded only while that page shows and when the key changed.
    void ShowSketchPictures();

    // The caption the opener gives before the window is built.
    QString InitialCaption;
    // The opener's variable; cleared when the window goes.
    QPointer<Tw_qs_wps_electric_form> *GlobalReference = nullptr;

    std::unique_ptr<Ui::Tw_qs_wps_electric_form> ui;
    TmmADOQuery *qry_wps = nullptr;
    TDataSetProvider *dsp_wps = nullptr;
    TkvcStdDBClientDataSet *wqry_wps = nullptr;
    TkvcStdDBUpdateObject *ruo_wps = nullptr;
    TDataSource *wds_wps = nullptr;
    TmmADOQuery *qry_folgen = nullptr;
    TDataSetProvider *dsp_folgen = nullptr;
    TkvcStdDBClientDataSet *wqry_folgen = nullptr;
    TkvcStdDBUpdateObject *ruo_folgen = nullptr;
    TDataSource *wds_folgen = nullptr;
    TDataSource *ActiveDataSource = nullptr;

protected:
    void LoadResource() override;
    void FormCreate() override;
    void closeEvent(QCloseEvent *event) override;
    void Activate() override;

private:
    void buildDataSets();
    void bindControls();
    void buildMenus();
    void wireEvents();
    void wpsNewRecord(TDataSet *ds);
    void wpsBeforeInsert(TDataSet *ds);
    void wpsBeforePost(TDataSet *ds);
    void wpsAfterOpen(TDataSet *ds);
    void wpsUpdate(int kind, TDataSet *ds, QString &statements, int &action);
    void checkUniqueInTransaction(TDataSet *ds);
    void sequenceNewRecord(TDataSet *ds);
    void sequenceBeforeInsert(TDataSet *ds);
    void sequenceBeforePost(TDataSet *ds);
    void sequenceAfterPost(TDataSet *ds);
    void sequenceBeforeDelete(TDataSet *ds);
    void pageChanged(int index);
    int currentWpsId() const;
    void sketchChosen();
    void printList();

    QString m_mode = kWpsStandard;
    int m_orderId = kSampleOrderId;
    bool m_creating = true;
    bool m_listRestored = false;
    bool m_passesRestored = false;
    bool m_inserting = false;
    bool m_suppressRevisionCheck = false;
    QString m_filter;
    int m_sequencesOf = -1;
    // The build-up row an "Alternative Folge" command works on (0 when none).
    int m_altSource = 0;
    QString m_altNahtaufbau;
    QVariant m_altMuster;
    int m_altOrder = 0;
    int m_currentBuildUp = 0;
    bool m_orderChanged = false;
    bool m_renumbering = false;
    int m_postedBuildUp = 0;
    int m_copiedBuildUp = 0; // the build-up row a pass copy starts, until it is numbered
    QPointer<QMenu> m_altMenu;
    QPointer<QMenu> m_isoMenu;
    // The navigator's print button offers the own layout in both languages.
    QPointer<QMenu> PopupMenuLanguage;
    int m_shownSketch = -1, m_shownBuildUp = -1;
    int m_sketchShown = 0, m_buildUpShown = 0;
    QVariant m_sketchBeforeDropDown;
};

// The three windows (empty while closed).
extern QPointer<Tw_qs_wps_electric_form> w_qs_wps_standard_form;
extern QPointer<Tw_qs_wps_electric_form> w_qs_wps_customer_form;
extern QPointer<Tw_qs_wps_electric_form> w_qs_wps_pqr_form;

// Opens the window of the kind (or brings the open one back) and sets its
// order; the caption is the kind's ("Standard WPS", "Kunden WPS" /
// "Customer WPS", "WPS zur Verfahrensprüfung pWPS").
Tw_qs_wps_electric_form *ShowWpsForm(const QString &mode, int orderId = kSampleOrderId);
