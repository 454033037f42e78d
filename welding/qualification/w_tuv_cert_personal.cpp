#include "welding/qualification/w_tuv_cert_personal.h"

#include "ui_w_tuv_cert_personal.h"

#include "welding/qualification/CalcGeltungsbereich.h"
#include "welding/qualification/m_qs_xml_cert.h"
#include "welding/qualification/r_tuv_cert_ausweis2004.h"
#include "welding/qualification/r_tuv_cert_schweisser.h"
#include "welding/qualification/u_tuv_cert_validity.h"
#include "welding/shell/dm_DataModule.h"

#include "common/utlNavButtons.h"
#include "common/utlStdDataSets.h"
#include "common2/adodb/mmADOQuery.h"
#include "common2/core/kvcCommonComp.h"
#include "common2/core/utlGuardedSlot.h"
#include "common2/core/utlLocalize.h"
#include "common2/core/utlStdKvcProperties.h"
#include "common2/db/kvcStdDBClientDataSet.h"
#include "common2/db/utlStdDB.h"
#include "platform/data/Provider.h"
#include "platform/widgets/DBCtrls.h"
#include "platform/widgets/DBGrids.h"
#include "platform/widgets/DBNavigator.h"

#include "platform/win/MessageBoxService.h"

#include <QMenu>
#include <QMenuBar>
#include <QScopeGuard>

QPointer<Tw_tuv_cert_personal_form> w_tuv_cert_personal_form;

void ShowCertPersonalForm()
{
    ShowMDIChild(w_tuv_cert_personal_form);
}

namespace {

const QString kUnit = QStringLiteral("w_tuv_cert_personal");
const QString kManualTypes = QStringLiteral("('CERT2004','CERT','DGR','DGR2004')");

// The welder columns of the list and the personal data page.
const char *const kWelderColumns =
    "P.schweisser_id, P.schweisser_nr, P.nachname, P.vorname, P.schwr_status, P.legitimationart, "
    "P.legitimation_nr, P.geburtsdatum, P.geburtsort, P.beschaeftigt, P.wohnort, P.plz, P.telefon, P.telefax, "
    "P.mobiltelefon, P.strasse, P.firma_id, P.bemerkung, P.personal_nr, P.abteilung, P.kostenstelle";

// One row per test piece of a welder's manual certificates: the window's
// columns and every further column the range calculators read (product form,
// tests, base materials, fillers, gases, flux, maximum thickness) and write.
const char *const kCertColumns =
    "Z.zeugnis_id, Z.schweisser_id, Z.cert_type, Z.zeug_regelwerk, Z.gueltig_aktuell, Z.gueltig_max, Z.pruef_nr, "
    "Z.pruefstelle, Z.werkstoff_gruppe, Z.pruefdatum, Z.halbzeug, Z.bruchprf_jn, Z.dp_jn, Z.werkstoff_1, "
    "Z.werkstoff_2, R.zeugnis_id AS zeugnis_id_1, R.zeugnis_teil_nr, R.zeugnis_bez, R.prozess, R.zeugnis_nahtart, "
    "R.dicke, R.dicke_max, R.durchmesser, R.schwposition, R.badsicherung, R.lagenaufbau, R.stromart, R.szw_gruppe, "
    "R.szw_1, R.szw_2, R.schutzgas, R.hilfsstoff, R.pulver, R.gb_halbzeug, R.gb_nahtart, R.gb_werkstoffgr, "
    "R.gb_szw_1, R.gb_szw_1_en, R.gb_szw_2, R.gb_schutzgas, R.gb_hilfsstoff, R.gb_pulver, R.gb_dicke_von, "
    "R.gb_dicke_bis, R.gb_dicke_rem, R.gb_durchm_von, R.gb_durchm_bis, R.gb_durchm_rem, R.gb_durchm2_von, "
    "R.gb_durchm2_bis, R.gb_durchm2_rem, R.gb_schwposition, R.gb_badsicherung, R.gb_prozess";

// The fields a calculation writes: a failed one leaves none of them behind.
bool IsRangeField(const QString &name)
{
    return name.startsWith(QLatin1String("gb_"), Qt::CaseInsensitive)
           || name.compare(QLatin1String("zeugnis_bez"), Qt::CaseInsensitive) == 0;
}

// The warning periods: the certificate rows four weeks, the welder list one calendar month.
constexpr int kRowMonths = 0, kRowWeeks = 4, kRowDays = 0;

} // namespace

static void initCertPersonalResources()
{
    Q_INIT_RESOURCE(w_tuv_cert_personal);
}

Tw_tuv_cert_personal_form::Tw_tuv_cert_personal_form(QWidget *parent) : TkvcStdForm(parent)
{
    initCertPersonalResources();
    setObjectName(QStringLiteral("w_tuv_cert_personal_form"));
    if (!w_tuv_cert_personal_form)
        w_tuv_cert_personal_form = this;
}

Tw_tuv_cert_personal_form::~Tw_tuv_cert_personal_form()
{
    m_destroying = true;
    if (w_tuv_cert_personal_form == this)
        w_tuv_cert_personal_form = nullptr;
}

QString Tw_tuv_cert_personal_form::welderSql() const
{
    QString sql = QStringLiteral("SELECT ") + QLatin1String(kWelderColumns) + QStringLiteral(" FROM kv.qs_persn P");
    if (!m_welderCondition.isEmpty())
        sql += QStringLiteral(" WHERE ") + m_welderCondition;
    return sql + QStringLiteral(" ORDER BY P.nachname, P.vorname, P.schweisser_nr");
}

QString Tw_tuv_cert_personal_form::certSql(int welder) const
{
    QString sql = QStringLiteral("SELECT ") + QLatin1String(kCertColumns)
                  + QStringLiteral(" FROM kv.qs_z_287 Z INNER JOIN kv.qs_z_prf R ON Z.zeugnis_id = R.zeugnis_id"
                                   " WHERE Z.schweisser_id = ")
                  + QString::number(welder) + QStringLiteral(" AND Z.cert_type IN ") + kManualTypes;
    if (!m_certCondition.isEmpty())
        sql += QStringLiteral(" AND ") + m_certCondition;
    return sql + QStringLiteral(" ORDER BY Z.pruefdatum, Z.zeugnis_id, R.zeugnis_teil_nr");
}

void Tw_tuv_cert_personal_form::LoadResource()
{
    ui = std::make_unique<Ui::Tw_tuv_cert_personal_form>();
    ui->setupUi(this);

    auto *bar = new QMenuBar(this);
    QMenu *extras = bar->addMenu(QStringLiteral("E&xtras"));
    extras->setObjectName(QStringLiteral("mnu_Extras"));
    mnu_Extras_ImportXML = extras->addAction(QStringLiteral("Zeugnisse aus der XML-Datei importieren"));
    mnu_Extras_ImportXML->setObjectName(QStringLiteral("mnu_Extras_ImportXML"));
    mnu_Extras_DoubleCert = extras->addAction(QStringLiteral("Doppelzeugnis anlegen"));
    mnu_Extras_DoubleCert->setObjectName(QStringLiteral("mnu_Extras_DoubleCert"));
    mnu_Extras_DoubleCert->setVisible(false);
    extras->addSeparator();
    mnu_Extras_PrintList = extras->addAction(QStringLiteral("Druckvorschau der aktuellen &Liste..."));
    mnu_Extras_PrintList->setObjectName(QStringLiteral("mnu_Extras_PrintList"));
    mnu_Extras_PrintAusweis = extras->addAction(QString::fromUtf8("Druckvorschau des Schweißer-&Ausweises..."));
    mnu_Extras_PrintAusweis->setObjectName(QStringLiteral("mnu_Extras_PrintAusweis"));
    ui->lay_main->setMenuBar(bar);

    TADOConnection *connection = DataMod ? DataMod->db_ADO : nullptr;
    wqry_qs_persn = MakeQuery(this, QStringLiteral("wqry_qs_persn"));
    wqry_qs_persn->SetConnection(connection);
    wqry_qs_persn->SetkvcOptions(wqry_qs_persn->kvcOptions() | kgoDoAfterScrollIfEmpty);
    wds_qs_persn = MakeSource(this, QStringLiteral("wds_qs_persn"), wqry_qs_persn, false);

    qry_cert = MakeQuery(this, QStringLiteral("qry_cert"));
    qry_cert->SetConnection(connection);
    dsp_cert = MakeNamed<TDataSetProvider>(this, QStringLiteral("dsp_cert"));
    dsp_cert->SetDataSet(qry_cert);
    wqry_cert = MakeNamed<TkvcStdDBClientDataSet>(this, QStringLiteral("wqry_cert"));
    wqry_cert->SetProvider(dsp_cert);
    wqry_cert->SetkvcOptions(kgoExecTransaction);
    ruo_cert = MakeNamed<TkvcStdDBUpdateObject>(this, QStringLiteral("ruo_cert"));
    // A test piece is one row of its certificate: written back by both keys.
    ruo_cert->SetkvcUsedTables(
        {QStringLiteral("kv.qs_z_287,Z,zeugnis_id"), QStringLiteral("kv.qs_z_prf,R,zeugnis_id,zeugnis_teil_nr")});
    ruo_cert->SetkvcOptions(uoBuildWhenNeeded | uoNoInsertNulls | uoNoModifyNoModified | uoEnableSecurity);
    wqry_cert->SetUpdateObject(ruo_cert);
    wds_cert = MakeSource(this, QStringLiteral("wds_cert"), wqry_cert, false);
    ActiveDataSource = MakeSource(this, QStringLiteral("ActiveDataSource"), wqry_qs_persn);

    // The prints stand between the data commands and closing the window.
    const std::span<const TkvcNavButtonDef> dataButtons(kDataWindowNavButtons);
    static const TkvcNavButtonDef printButtons[] = {
        {nbsCustom, "navb_PrintList", "Druckvorschau der aktuellen Liste"},
        {nbsCustom, "navb_PrintAusweis", "Druckvorschau des Schweißer-Ausweises"},
        {nbsCustom, "navb_Break3_______", ""},
    };
    AddNavButtons(ui->DBNavigator, dataButtons.first(dataButtons.size() - 1));
    AddNavButtons(ui->DBNavigator, printButtons);
    AddNavButtons(ui->DBNavigator, dataButtons.last(1));
    if (TwwNavButton *b = ui->DBNavigator->ButtonByName(QStringLiteral("navb_CloseWindow")))
        b->OnClick = [this](QObject *) { close(); };
    const struct
    {
        const char *name;
        int picture;
        void (Tw_tuv_cert_personal_form::*print)();
    } prints[] = {{"navb_PrintList", kpicPrintList, &Tw_tuv_cert_personal_form::PrintWelderList},
                  {"navb_PrintAusweis", kpicPrint, &Tw_tuv_cert_personal_form::PrintWelderCard}};
    for (const auto &p : prints)
        if (TwwNavButton *b = ui->DBNavigator->ButtonByName(QLatin1String(p.name))) {
            b->SetImageIndex(p.picture);
            b->OnClick = [this, print = p.print](QObject *) { RunGuarded(kUnit, [this, print] { (this->*print)(); }); };
        }
    connect(mnu_Extras_PrintList, &QAction::triggered, this, GuardedSlot(kUnit, [this] { PrintWelderList(); }));
    connect(mnu_Extras_PrintAusweis, &QAction::triggered, this, GuardedSlot(kUnit, [this] { PrintWelderCard(); }));
    ui->DBNavigator->SetDataSource(ActiveDataSource);

    for (TDBEdit *e : findChildren<TDBEdit *>())
        e->setDataSourceObject(e->objectName().startsWith(QLatin1String("dbe_c_")) ? wds_cert : wds_qs_persn);

    ui->wdgr_persn->SetUseTFields(false);
    ui->wdgr_persn->SetSelected({QStringLiteral("schweisser_nr\t11\tSchweißer-Nr."),
                                 QStringLiteral("nachname\t16\tNachname"), QStringLiteral("vorname\t14\tVorname"),
                                 QStringLiteral("schwr_status\t12\tSchweißerstatus")});
    ui->wdgr_persn->SetDataSource(wds_qs_persn);
    ui->DBGrid_Zeugnis->SetUseTFields(false);
    ui->DBGrid_Zeugnis->SetSelected(
        {QStringLiteral("pruef_nr\t14\tPrüf-Nr."), QStringLiteral("zeugnis_bez\t36\tQualifikation"),
         QStringLiteral("pruefdatum\t11\tPrüfdatum"), QStringLiteral("gueltig_max\t11\tmax. gültig:"),
         QStringLiteral("gueltig_aktuell\t12\taktuell gültig")});
    ui->DBGrid_Zeugnis->SetDataSource(wds_cert);
    ui->spl_main->setStretchFactor(1, 3);

    // The welder row by the earliest current validity of his certificates,
    // read once per opening of the list (not once per drawn cell).
    ui->wdgr_persn->OnCalcCellColors = [this](QObject *, TField *field, TGridDrawState, bool, TBrush &, TFont &font) {
        TDataSet *ds = field ? field->DataSet() : nullptr;
        const int row = ui->wdgr_persn->DrawingRow();
        if (!ds || row < 0 || ds->IsEmpty())
            return;
        TField *status = ds->FindField(QStringLiteral("schwr_status"));
        TField *key = ds->FindField(QStringLiteral("schweisser_id"));
        const QString statusText = status ? ds->valueAt(row, status->Index()).toString() : QString();
        const auto it = key ? m_earliest.constFind(ds->valueAt(row, key->Index()).toInt()) : m_earliest.constEnd();
        if (it == m_earliest.constEnd() && !IsInactiveWelderStatus(statusText)) {
            font.Color = clBlack;
            return;
        }
        font.Color = CertStatusColor(true, it == m_earliest.constEnd() ? QVariant() : QVariant(*it), statusText, 1, 0,
                                     0, Today());
    };
    // A certificate row by its current validity and the welder's status.
    ui->DBGrid_Zeugnis->OnCalcCellColors = [this](QObject *, TField *field, TGridDrawState, bool, TBrush &,
                                                  TFont &font) {
        TDataSet *ds = field ? field->DataSet() : nullptr;
        const int row = ui->DBGrid_Zeugnis->DrawingRow();
        if (!ds || row < 0)
            return;
        TField *valid = ds->FindField(QStringLiteral("gueltig_aktuell"));
        const QString status = wqry_qs_persn->Active() && !wqry_qs_persn->IsEmpty()
                                   ? wqry_qs_persn->FieldByName(QStringLiteral("schwr_status"))->AsString()
                                   : QString();
        SetCertStatusColor(valid ? ds->valueAt(row, valid->Index()) : QVariant(), valid != nullptr, font, status,
                           kRowMonths, kRowWeeks, kRowDays, Today());
    };

    wqry_qs_persn->AfterScroll = [this](TDataSet *) {
        if (!m_destroying)
            RefreshPageData();
    };
    // New records get their keys from the key table and the defaults of their kind.
    wqry_qs_persn->OnNewRecord = [this](TDataSet *ds) {
        ds->FieldByName(QStringLiteral("schweisser_id"))->SetAsInteger(GetPrimaryKey(QStringLiteral("qs_persn"), ds));
        ui->dbe_schweisser_nr->setFocus();
    };
    wqry_cert->BeforeInsert = [this](TDataSet *) {
        if (wqry_qs_persn->State() == dsInsert)
            wqry_qs_persn->Post();
    };
    wqry_cert->OnNewRecord = [this](TDataSet *ds) {
        const int key = GetPrimaryKey(QStringLiteral("qs_z_287"), ds);
        ds->FieldByName(QStringLiteral("zeugnis_id"))->SetAsInteger(key);
        ds->FieldByName(QStringLiteral("zeugnis_id_1"))->SetAsInteger(key);
        ds->FieldByName(QStringLiteral("schweisser_id"))
            ->SetValue(wqry_qs_persn->FieldByName(QStringLiteral("schweisser_id"))->Value());
        ds->FieldByName(QStringLiteral("cert_type"))->SetAsString(QStringLiteral("CERT2004"));
        ds->FieldByName(QStringLiteral("zeugnis_teil_nr"))->SetAsInteger(1);
        ds->FieldByName(QStringLiteral("zeug_regelwerk"))->SetAsString(QStringLiteral("EN 287-1"));
        ds->FieldByName(QStringLiteral("pruefdatum"))->SetAsDateTime(QDateToDateTime(Today()));
    };
    wqry_cert->AfterPost = [](TDataSet *ds) { static_cast<TkvcStdDBClientDataSet *>(ds)->ApplyUpdates(0); };
    wqry_cert->AfterDelete = [](TDataSet *ds) { static_cast<TkvcStdDBClientDataSet *>(ds)->ApplyUpdates(0); };

    connect(ui->cmdCalcCert, &QPushButton::clicked, this, GuardedSlot(kUnit, [this] { cmdCalcCertClick(); }));
    connect(ui->btn_ApplyFilter, &QPushButton::clicked, this, GuardedSlot(kUnit, [this] { BuildSearchFilter(); }));
    connect(ui->btn_DeleteFilter, &QPushButton::clicked, this, GuardedSlot(kUnit, [this] { ClearFilter(); }));
    connect(ui->pc_personal, &QTabWidget::currentChanged, this, GuardedSlot(kUnit, [this] {
                RefreshPageData();
                if (ui->pc_personal->currentWidget() == ui->ts_cert)
                    NESetActiveDataSet(NE, wqry_cert, QString(), TNEoptions(), TNEoptions());
                else if (ui->pc_personal->currentWidget() == ui->ts_details)
                    NESetActiveDataSet(NE, wqry_qs_persn, QString(), TNEoptions(), TNEoptions());
                updateEditCommands();
            }));
    connect(mnu_Extras_DoubleCert, &QAction::triggered, this, GuardedSlot(kUnit, [this] { CreateDoubleCert(); }));
    connect(mnu_Extras_ImportXML, &QAction::triggered, this, GuardedSlot(kUnit, [this] {
                if (!NEQuerySave(NE, 0))
                    return;
                QStringList types;
                if (ImportCertificatesXML(this, QStringLiteral("CERT2004"), nullptr, 0, QString(), types)) {
                    NERefreshData(NE, 0);
                    m_openCertWelder = QVariant();
                    loadEarliestValidity();
                    RefreshPageData();
                }
            }));
}

void Tw_tuv_cert_personal_form::FormCreate()
{
    ui->pc_personal->setCurrentWidget(ui->ts_details);
    openWelders();
    // The controller's source follows the active dataset; the welder list keeps its own.
    InitEditController(TNEoptions(), ActiveDataSource);
    NESetActiveDataSet(NE, wqry_qs_persn, QString(), TNEoptions(), TNEoptions());
    // Every way of deleting a welder runs this check before the controller's own
    // reference check and confirmation.
    TDataSetNotifyEvent controllerDelete = wqry_qs_persn->BeforeDelete;
    wqry_qs_persn->BeforeDelete = [this, controllerDelete](TDataSet *ds) {
        CheckWelderDelete();
        if (controllerDelete)
            controllerDelete(ds);
    };
    // The controller reports every change of the editing state (toggle, rights, active dataset).
    TNEChangeEvent previousChange = NE.OnChange;
    NE.OnChange = [this, previousChange](TNEresources *resources, quint8 reason) {
        if (previousChange)
            previousChange(resources, reason);
        updateEditCommands();
    };
    for (TDataSource *source : {ActiveDataSource, wds_qs_persn}) {
        TNotifyEvent previous = source->OnStateChange;
        source->OnStateChange = [this, previous](QObject *sender) {
            if (previous)
                previous(sender);
            updateEditCommands();
        };
    }
    updateEditCommands();
    setWindowState(windowState() | Qt::WindowMaximized);
}

void Tw_tuv_cert_personal_form::updateEditCommands()
{
    const bool allowed = GetEditingAllowed();
    ui->cmdCalcCert->setEnabled(allowed);
    mnu_Extras_ImportXML->setEnabled(allowed);
    mnu_Extras_DoubleCert->setEnabled(allowed);
}

int Tw_tuv_cert_personal_form::countRows(const QString &sql, const QVariant &key)
{
    TmmADOQuery q;
    q.SetConnection(DataMod ? DataMod->db_ADO : nullptr);
    q.SetSQLText(sql);
    q.Parameters().ParamByName(QStringLiteral("id"))->SetValue(key);
    q.Open();
    return q.Fields()->Count() > 0 ? q.Fields()->Fields(0)->AsInteger() : 0;
}

void Tw_tuv_cert_personal_form::CheckWelderDelete()
{
    const QVariant welder = wqry_qs_persn->FieldByName(QStringLiteral("schweisser_id"))->Value();
    if (countRows(QStringLiteral("SELECT COUNT(*) FROM kv.qs_z_287 WHERE schweisser_id = :id AND cert_type IN ")
                      + kManualTypes,
                  welder)
        > 0) {
        MessageDlg(LangText(QStringLiteral("Löschen Sie zuerst alle Zeugnisse"),
                            QStringLiteral("Delete first all certificates")),
                   mtError, mbOK, QString(), this);
        Abort();
    }
    if (countRows(QStringLiteral("SELECT COUNT(*) FROM kv.qs_z_287 WHERE schweisser_id = :id AND cert_type IN "
                                 "('MACHINE','MACH_DGR')"),
                  welder)
        > 0) {
        MessageDlg(LangText(QStringLiteral("Löschen Sie zuerst alle Zeugnisse EN 1418"),
                            QStringLiteral("Delete first all certificates EN 1418")),
                   mtError, mbOK, QString(), this);
        Abort();
    }
}

void Tw_tuv_cert_personal_form::CreateDoubleCert()
{
    if (!wqry_cert->Active() || wqry_cert->IsEmpty())
        return;
    if (wqry_cert->State() != dsBrowse)
        wqry_cert->Post();
    const QVariant id = wqry_cert->FieldByName(QStringLiteral("zeugnis_id"))->Value();
    if (wqry_cert->FieldByName(QStringLiteral("zeugnis_teil_nr"))->AsInteger() == 2
        || countRows(QStringLiteral("SELECT COUNT(*) FROM kv.qs_z_prf WHERE zeugnis_id = :id AND zeugnis_teil_nr = 2"),
                     id)
               > 0) {
        MessageDlg(LangText(QStringLiteral("Doppelzeugnis bereits vorhanden !"),
                            QStringLiteral("Double certificate already exists !")),
                   mtWarning, mbOK, QString(), this);
        return;
    }
    // The second test piece starts as a copy of the stored first one; the
    // certificate's header is the same row of qs_z_287.
    const int piece = wqry_cert->FieldByName(QStringLiteral("zeugnis_teil_nr"))->AsInteger();
    QStringList columns;
    for (TField *f : *wqry_cert->Fields()) {
        const QString name = f->FieldName();
        if (QLatin1String(kCertColumns).contains(QStringLiteral("R.") + name + QLatin1Char(','))
            || QLatin1String(kCertColumns).endsWith(QStringLiteral("R.") + name))
            if (name != QLatin1String("zeugnis_teil_nr"))
                columns << name;
    }
    TmmADOQuery q;
    q.SetConnection(DataMod ? DataMod->db_ADO : nullptr);
    q.SetSQLText(QStringLiteral("INSERT INTO kv.qs_z_prf (zeugnis_id, zeugnis_teil_nr, ") + columns.join(", ")
                 + QStringLiteral(") SELECT zeugnis_id, 2, ") + columns.join(", ")
                 + QStringLiteral(" FROM kv.qs_z_prf WHERE zeugnis_id = :id AND zeugnis_teil_nr = :piece"));
    q.Parameters().ParamByName(QStringLiteral("id"))->SetValue(id);
    q.Parameters().ParamByName(QStringLiteral("piece"))->SetValue(piece);
    q.ExecSQL();
    m_openCertWelder = QVariant();
    RefreshPageData();
    wqry_cert->Locate(QStringLiteral("zeugnis_id;zeugnis_teil_nr"), QVariantList{id, 2});
}

void Tw_tuv_cert_personal_form::PrintWelderList()
{
    if (NEQuerySave(NE, 0))
        PrintSchweisserList(this);
}

void Tw_tuv_cert_personal_form::PrintWelderCard()
{
    // Yes or No, no Cancel: the card prints what is stored.
    if (!NEQuerySave(NE, qsfNoCancel) || !wqry_qs_persn->Active() || wqry_qs_persn->IsEmpty())
        return;
    PrintAusweis2004(this, wqry_qs_persn->FieldByName(QStringLiteral("schweisser_id"))->AsInteger(),
                     QStringList{QStringLiteral("CERT2004"), QStringLiteral("CERT"), QStringLiteral("DGR"),
                                 QStringLiteral("DGR2004")});
}

void Tw_tuv_cert_personal_form::SetLanguage(quint16 language)
{
    TkvcStdForm::SetLanguage(language);
    if (ui)
        ui->dbe_c_gb_szw_1->setDataField(language == 9 ? QStringLiteral("gb_szw_1_en") : QStringLiteral("gb_szw_1"));
}

void Tw_tuv_cert_personal_form::loadEarliestValidity()
{
    m_earliest.clear();
    TmmADOQuery q;
    q.SetConnection(DataMod ? DataMod->db_ADO : nullptr);
    // The dates are read as dates of the column (an aggregate would hand them back as text).
    q.SetSQLText(
        QStringLiteral("SELECT schweisser_id, gueltig_aktuell FROM kv.qs_z_287 WHERE gueltig_aktuell IS NOT NULL"));
    q.Open();
    TField *id = q.FieldByName(QStringLiteral("schweisser_id"));
    TField *valid = q.FieldByName(QStringLiteral("gueltig_aktuell"));
    for (; !q.Eof(); q.Next()) {
        const QDate date = DateTimeToQDateTime(valid->AsDateTime()).date();
        auto it = m_earliest.find(id->AsInteger());
        if (it == m_earliest.end())
            m_earliest.insert(id->AsInteger(), date);
        else if (date < *it)
            *it = date;
    }
}

void Tw_tuv_cert_personal_form::openWelders()
{
    const QVariant current = wqry_qs_persn->Active() && !wqry_qs_persn->IsEmpty()
                                 ? wqry_qs_persn->FieldByName("schweisser_id")->Value()
                                 : QVariant();
    wqry_qs_persn->Close();
    wqry_qs_persn->SetSQLText(welderSql());
    loadEarliestValidity();
    wqry_qs_persn->Open();
    if (current.isValid())
        wqry_qs_persn->Locate(QStringLiteral("schweisser_id"), current);
    RefreshPageData();
}

void Tw_tuv_cert_personal_form::RefreshPageData()
{
    if (m_destroying || !ui || !wqry_qs_persn->Active())
        return;
    const QVariant welder =
        wqry_qs_persn->IsEmpty() ? QVariant(-1) : wqry_qs_persn->FieldByName("schweisser_id")->Value();
    if (ui->pc_personal->currentWidget() != ui->ts_cert)
        return;
    if (wqry_cert->Active() && m_openCertCondition == m_certCondition && m_openCertWelder == welder)
        return;
    wqry_cert->Close();
    qry_cert->Close();
    // The client dataset hands its statement to the query on every opening.
    wqry_cert->SetCommandText(certSql(welder.toInt()));
    wqry_cert->Open();
    m_openCertCondition = m_certCondition;
    m_openCertWelder = welder;
}

void Tw_tuv_cert_personal_form::cmdCalcCertClick()
{
    if (!wqry_cert->Active() || wqry_cert->IsEmpty())
        return;
    if (wqry_cert->State() == dsBrowse)
        wqry_cert->Edit();
    bool ok = false;
    QString field;
    // A failed calculation (an exception too) leaves no range field behind:
    // the calculation may have written some before it stopped.
    auto clearOnFailure = qScopeGuard([&] {
        if (ok)
            return;
        for (TField *f : *wqry_cert->Fields())
            if (IsRangeField(f->FieldName()) && !f->ReadOnly())
                f->Clear();
        if (field.compare(QLatin1String("zeug_regelwerk"), Qt::CaseInsensitive) == 0) {
            ui->pc_personal->setCurrentWidget(ui->ts_cert);
            ui->dbe_c_zeug_regelwerk->setFocus();
        }
    });
    int page = 0;
    ok = CalcGeltungsbereich(wqry_cert, wqry_cert, nullptr, false, field, page, false);
    if (ok) {
        TField *de = wqry_cert->FieldByName(QStringLiteral("gb_szw_1"));
        TField *en = wqry_cert->FieldByName(QStringLiteral("gb_szw_1_en"));
        en->SetAsString(de->AsString() == QLatin1String("gleichartige Schweißzusätze") ? QStringLiteral("similar types")
                                                                                       : de->AsString());
    }
}

void Tw_tuv_cert_personal_form::BuildSearchFilter()
{
    if (ui->rb_valid->isChecked())
        m_validityState = cvsValid;
    else if (ui->rb_expiring->isChecked())
        m_validityState = cvsExpiring;
    else if (ui->rb_expired->isChecked())
        m_validityState = cvsExpired;
    else if (ui->rb_archived->isChecked())
        m_validityState = cvsArchived;
    else
        m_validityState = cvsAll;
    QString header, welder;
    BuildCertValidityFilter(0, 0, m_validityState, header, welder, QStringLiteral("Z"), QStringLiteral("P"), Today(),
                            wqry_qs_persn);
    auto trimAnd = [](QString text) {
        text = text.trimmed();
        if (text.endsWith(QLatin1String("AND")))
            text.chop(3);
        return text.trimmed();
    };
    m_certCondition = trimAnd(header);
    m_welderCondition = trimAnd(welder);
    // A welder is listed when one of his certificates meets the certificate condition.
    if (!m_certCondition.isEmpty())
        m_welderCondition += QStringLiteral(" AND EXISTS (SELECT 1 FROM kv.qs_z_287 Z WHERE Z.schweisser_id = "
                                            "P.schweisser_id AND ")
                             + m_certCondition + QLatin1Char(')');
    ui->pc_personal->setCurrentWidget(ui->ts_cert);
    openWelders();
}

void Tw_tuv_cert_personal_form::ClearFilter()
{
    m_welderCondition.clear();
    m_certCondition.clear();
    ui->pc_personal->setCurrentWidget(ui->ts_cert);
    openWelders();
}

void Tw_tuv_cert_personal_form::LocateCert(int schweisserId, int zeugnisId)
{
    if (wqry_qs_persn->IsEmpty() || wqry_qs_persn->FieldByName("schweisser_id")->AsInteger() != schweisserId)
        wqry_qs_persn->Locate(QStringLiteral("schweisser_id"), schweisserId);
    ui->pc_personal->setCurrentWidget(ui->ts_cert);
    RefreshPageData();
    if (wqry_cert->Active() && !wqry_cert->IsEmpty() && wqry_cert->FieldByName("zeugnis_id")->AsInteger() != zeugnisId)
        wqry_cert->Locate(QStringLiteral("zeugnis_id"), zeugnisId);
}
