#include "welding/wps/w_qs_wps_copy.h"

#include "ui_w_qs_wps_copy.h"

#include "welding/shell/dm_DataModule.h"
#include "welding/wps/w_qs_wps_auftrag.h"
#include "welding/wps/w_qs_wps_electric.h"

#include "common/utlNavButtons.h"
#include "common/utlStdDataSets.h"
#include "common/utlStdGrid.h"
#include "common2/adodb/mmADOQuery.h"
#include "common2/core/kvcCommonComp.h"
#include "common2/core/utlAbstractProcedures.h"
#include "common2/core/utlGuardedSlot.h"
#include "common2/core/utlLocalize.h"
#include "common2/db/kvcStdDBClientDataSet.h"
#include "common2/db/utlAbstractDB.h"
#include "common2/db/utlCopy.h"
#include "common2/db/utlCopyDB.h"
#include "common2/db/utlStdDB.h"
#include "common2/db/utlStdDBText.h"
#include "common/utlInputBoxDlg.h"
#include "platform/data/ADODB.h"
#include "platform/widgets/DBGrids.h"
#include "platform/widgets/DBNavigator.h"
#include "platform/win/MessageBoxService.h"

#include <QEvent>
#include <QScopedValueRollback>

namespace {

const QString kUnit = QStringLiteral("w_qs_wps_copy");

// Flag 16 of the detail copy: every column of the row.
constexpr TkvcCopyOptions kWholeRow = cpoAllFields;
// The width of an order's and a seam's number when the field does not tell.
constexpr int kNumberWidth = 20;

// The seam and WPS values a copy takes: every column of the two tables but
// the keys, the order, the kind and the revision.
QString copiedFields(bool keepNumber)
{
    QString list = QStringLiteral("\"kv.qs_wps\".*,\"kv.qs_naht\".*,qs_wps.*,qs_naht.*,"
                                  "-wps_id,-naht_id*,-auftrag_id*,-wps_type,-revision");
    if (keepNumber)
        list += QStringLiteral(",-wps_nr");
    return list;
}

// The number with "x" appended, cut to the column's width.
QString copiedNumber(TField *field, int fallbackWidth)
{
    const int width = field->Size() > 0 ? field->Size() : fallbackWidth;
    return (field->AsString() + QLatin1Char('x')).left(width);
}

// The revision a new WPS of that number gets: one above the highest stored,
// 0 when the number is new.
int nextRevision(const QString &wpsNr)
{
    int highest = 0;
    if (GetMaxValue(QStringLiteral("revision"), QStringLiteral("kv.qs_wps WHERE wps_nr=") + SQLStr(wpsNr), highest,
                    nullptr, TkvcCountOptions(cnoReraise)))
        return highest + 1;
    return 0;
}

// Runs a step of a detail copy's callback: a failure that the step has not
// shown yet goes to the exception routine, and the copy as a whole stops.
template <class F> void reportedStep(F &&step)
{
    try {
        step();
    } catch (const EAbort &) {
        throw;
    } catch (const std::exception &e) {
        HandleFrameworkException(e, kUnit, QString(), 0);
        throw EAbort(QStringLiteral("Operation aborted"));
    }
}

// The detail copies report their own failures and answer False.
void require(bool copied)
{
    if (!copied)
        Abort();
}

// Copies every build-up row of one WPS with its passes to another WPS; the
// copied rows keep their order numbers, raised by `orderOffset`.
void copyBuildUps(int sourceWps, int targetWps, int orderOffset)
{
    const auto newKey = [](const char *table, const char *key) {
        return [table, key](TArrayOfVariants &, TDataSet *ds) {
            ds->FieldByName(QLatin1String(key))->SetAsInteger(GetPrimaryKey(QLatin1String(table)));
            return true;
        };
    };
    const auto buildUpKey = [orderOffset, newKey](TArrayOfVariants &values, TDataSet *ds) {
        if (orderOffset != 0) {
            TField *order = ds->FieldByName(QStringLiteral("ordnungszahl"));
            order->SetAsInteger(order->AsInteger() + orderOffset);
        }
        return newKey("qs_wpsna", "wps_nahtaufb_id")(values, ds);
    };
    const auto passes = [newKey](const QVariant &oldBuildUp, const QVariant &newBuildUp, TDataSet *) {
        reportedStep([&] {
            require(CopyDetailRecords(QStringLiteral("kv.qs_wpsfl"), QStringLiteral("wps_swfolge_id"),
                                      QStringLiteral("wps_nahtaufb_id"), QString(), kWholeRow, QString(), {},
                                      newKey("qs_wpsfl", "wps_swfolge_id"), {}, newBuildUp, oldBuildUp));
        });
    };
    require(CopyDetailRecords(QStringLiteral("kv.qs_wpsna"), QStringLiteral("wps_nahtaufb_id"), QStringLiteral("wps_id"),
                              QString(), kWholeRow, QString(), {}, buildUpKey, passes, targetWps, sourceWps));
}

int buildUpCount(int wpsId)
{
    return CountRecords(QStringLiteral("kv.qs_wpsna WHERE wps_id=%1").arg(wpsId), TkvcCountOptions(cnoReraise));
}

// After a copy that failed the dataset shows again what the database holds.
void showStored(TDataSet *ds)
{
    if (!ds || !ds->Active())
        return;
    if (ds->IsEditing())
        ds->Cancel();
    RefreshDataSet(ds);
}

// The state and the values of a row before a copy into it, so that a copy
// that fails gives the row back as the user left it, unsaved or not.
struct RowBefore
{
    TDataSetState state = dsBrowse;
    // By name: reading the file again may make the fields anew.
    std::vector<std::pair<QString, QVariant>> values;
};

RowBefore rowBefore(TDataSet *ds)
{
    RowBefore before;
    before.state = ds->State();
    if (ds->IsEditing())
        for (TField *f : *ds->Fields())
            if (f->IsDataField() && !f->ReadOnly())
                before.values.emplace_back(f->FieldName(), f->AsVariant());
    return before;
}

void giveBack(TDataSet *ds, const RowBefore &before)
{
    // The copy may have stored the row before it failed, and its rollback
    // took the row back out of the file: the list shows the file first.
    showStored(ds);
    if (before.state != dsInsert && before.state != dsEdit)
        return;
    if (before.state == dsInsert)
        ds->Insert();
    else
        ds->Edit();
    for (const auto &[name, value] : before.values)
        if (TField *field = ds->FindField(name))
            field->SetAsVariant(value);
}

// Runs a copy in one write transaction; a failure rolls all of it back and
// is shown (a silent abort has been shown already). True when done.
bool inOneTransaction(TDataSet *context, const std::function<void()> &work)
{
    try {
        GetDBComponents(context)->RunInWriteTransaction(work);
        return true;
    } catch (const EAbort &) {
        return false;
    } catch (const std::exception &e) {
        HandleFrameworkException(e, kUnit, QString(), 0);
        return false;
    }
}

} // namespace

// --- the copy routines ----------------------------------------------------------------------------

bool CopyWps(TDataSet *source, TDataSet *target, int mode, Tw_qs_wps_electric_form *form)
{
    if (!source || !target || !HasCurrentRecord(source))
        return false;
    const int sourceId = source->FieldByName(QStringLiteral("wps_id"))->AsInteger();
    const QString wpsNr = copiedNumber(source->FieldByName(QStringLiteral("wps_nr")), 40);
    const QString nahtNr = copiedNumber(source->FieldByName(QStringLiteral("naht_nr")), kNumberWidth);
    // A customer WPS needs its order stored, and that outside the copy's
    // transaction: a copy that fails must not take the order with it.
    if (mode == wcmNewRow && form && form->Mode() == kWpsCustomer && w_qs_wps_auftrag_form
        && !w_qs_wps_auftrag_form->PostInsertedOrder())
        return false;
    // The window's own changes of number and revision need no question.
    bool unused = false;
    QScopedValueRollback<bool> suppress(form ? form->RevisionCheckSuppressed() : unused, true);
    const RowBefore before = mode == wcmCurrentRow ? rowBefore(target) : RowBefore();
    const bool done = inOneTransaction(target, [&] {
        if (mode == wcmNewRow)
            target->Append();
        TkvcCopyOptions options = cpoPatterns;
        if (target != source)
            options |= cpoEditDestination;
        require(CopyRecord(source, target, copiedFields(mode == wcmCurrentRow), nullptr, {}, {}, options));
        if (mode != wcmCurrentRow) {
            target->FieldByName(QStringLiteral("naht_nr"))->SetAsString(nahtNr);
            target->FieldByName(QStringLiteral("wps_nr"))->SetAsString(wpsNr);
            target->FieldByName(QStringLiteral("revision"))->SetAsInteger(nextRevision(wpsNr));
        }
        if (buildUpCount(sourceId) == 0) {
            // Nothing more to copy: the user completes the row and posts it.
            return;
        }
        const int targetId = target->FieldByName(QStringLiteral("wps_id"))->AsInteger();
        // Rows the target has already stay first.
        int offset = 0;
        if (mode == wcmCurrentRow)
            GetMaxValue(QStringLiteral("ordnungszahl"), QStringLiteral("kv.qs_wpsna WHERE wps_id=%1").arg(targetId),
                        offset, nullptr, TkvcCountOptions(cnoReraise));
        // The revision check runs as the window has it; a refused post or an
        // apply that failed has told the user why.
        target->Post();
        if (CountRecords(QStringLiteral("kv.qs_wps WHERE wps_id=%1").arg(targetId), TkvcCountOptions(cnoReraise)) != 1)
            Abort();
        copyBuildUps(sourceId, targetId, offset);
        if (form) {
            form->OpenSequencesOfWps();
            RefreshDataSet(form->wqry_folgen);
            form->RenumberSequences();
        }
    });
    if (!done) {
        giveBack(target, before);
        if (form && form->wqry_folgen->Active())
            RefreshDataSet(form->wqry_folgen);
        return false;
    }
    return true;
}

bool CopyCurrentWps(Tw_qs_wps_electric_form *form)
{
    return form && CopyWps(form->wqry_wps, form->wqry_wps, wcmDuplicate, form);
}

void CopyAuftrag(Tw_qs_wps_auftrag_form *form, bool fromRowCopy)
{
    TDataSet *orders = form ? form->wqry_qs_auftr : nullptr;
    if (!orders || !HasCurrentRecord(orders))
        return;
    const int oldId = form->CurrentAuftragId();
    const QString oldNr = form->CurrentAuftragsNr();
    TField *nrField = orders->FieldByName(QStringLiteral("auftrags_nr"));
    QString newNr = copiedNumber(nrField, kNumberWidth);
    if (!fromRowCopy) {
        const QString prompt =
            LangText(QStringLiteral("Bitte eine neue Auftrags-Nr. eingeben:#%1\r\nmax 20 characters").arg(oldNr),
                     QStringLiteral("Enter new order no.:#%1 max 20 characters").arg(oldNr));
        // Cancel (or no input box) copies nothing.
        if (!InputBoxEx(form, Application::Title(), prompt, newNr, kNumberWidth, {}, ibCancel))
            return;
    }
    const bool hasSeams =
        CountRecords(QStringLiteral("kv.qs_naht WHERE auftrag_id=%1").arg(oldId), TkvcCountOptions(cnoReraise)) > 0;
    bool withSeams = hasSeams;
    if (hasSeams && fromRowCopy)
        withSeams = MessageDlg(LangText(QStringLiteral("Wollen Sie auch die Schweißanweisungen und Schweißparameter "
                                                       "kopieren ?"),
                                        QStringLiteral("Do you want to copy the welding procedure specifications and "
                                                       "welding parameters too ?")),
                               mtConfirmation, TMsgDlgButtons(mbYes | mbNo))
                    == mrYes;

    // The new order: every value of the old one but its key and number; the
    // entry date stays the old order's.
    const auto duplicate = [&] {
        require(CopyRecord(orders, orders, QStringLiteral("auftrag_id,auftrags_nr"), nullptr, {}, {},
                           TkvcCopyOptions(cpoExcludeList)));
        nrField->SetAsString(newNr);
    };
    if (!withSeams) {
        // Nothing but the order: it stays unsaved for the user to complete.
        try {
            duplicate();
        } catch (const EAbort &) {
            showStored(orders);
        }
        return;
    }

    const bool done = inOneTransaction(orders, [&] {
        duplicate();
        const int newId = form->CurrentAuftragId();
        orders->Post();
        if (CountRecords(QStringLiteral("kv.qs_auftr WHERE auftrag_id=%1").arg(newId), TkvcCountOptions(cnoReraise))
            != 1)
            Abort();
        // A seam and its WPS share one key, drawn under "qs_wps".
        const auto seamKey = [](TArrayOfVariants &, TDataSet *ds) {
            ds->FieldByName(QStringLiteral("naht_id"))->SetAsInteger(GetPrimaryKey(QStringLiteral("qs_wps")));
            return true;
        };
        const auto wpsKey = [](const QVariant &seam) {
            return [seam](TArrayOfVariants &, TDataSet *ds) {
                ds->FieldByName(QStringLiteral("wps_id"))->SetValue(seam);
                // The same number, the next revision of it.
                ds->FieldByName(QStringLiteral("revision"))
                    ->SetAsInteger(nextRevision(ds->FieldByName(QStringLiteral("wps_nr"))->AsString()));
                return true;
            };
        };
        const auto buildUps = [](const QVariant &oldWps, const QVariant &newWps, TDataSet *) {
            reportedStep([&] { copyBuildUps(oldWps.toInt(), newWps.toInt(), 0); });
        };
        const auto wps = [&](const QVariant &oldSeam, const QVariant &newSeam, TDataSet *) {
            reportedStep([&] {
                require(CopyDetailRecords(QStringLiteral("kv.qs_wps"), QStringLiteral("wps_id"),
                                          QStringLiteral("naht_id"), QString(), kWholeRow, QString(), {},
                                          wpsKey(newSeam), buildUps, newSeam, oldSeam));
            });
        };
        require(CopyDetailRecords(QStringLiteral("kv.qs_naht"), QStringLiteral("naht_id"), QStringLiteral("auftrag_id"),
                                  QString(), kWholeRow, QString(), {}, seamKey, wps, newId, oldId));
    });
    if (!done) {
        // The list shows what is stored, on the order the copy started from.
        showStored(orders);
        form->LocateAuftrag(oldId);
    }
}

// --- the dialog -----------------------------------------------------------------------------------

namespace {

// The passes of the chosen WPS.
const QString kSequenceSelect = QStringLiteral(
    "SELECT N.nahtaufbau, N.ordnungszahl, F.* FROM kv.qs_wpsna N INNER JOIN kv.qs_wpsfl F"
    " ON N.wps_nahtaufb_id = F.wps_nahtaufb_id WHERE N.wps_id = :wps_id ORDER BY N.ordnungszahl, F.wps_swfolge_id");

const QStringList kListColumns = {
    QStringLiteral("wps_nr\t20\tWPS-Nr."),           QStringLiteral("dokument_nr\t16\tDokumenten-Nr."),
    QStringLiteral("revision\t8\tRevision"),         QStringLiteral("verwendung\t24\tVerwendung"),
    QStringLiteral("Lp_werkstoff1\t20\tWerkstoff 1"), QStringLiteral("durchmesser_1\t12\tDurchm. 1"),
    QStringLiteral("wanddicke_1\t13\tDicke 1"),       QStringLiteral("plattierung_1\t14\tDicke 1+"),
    QStringLiteral("Lp_werkstoff2\t20\tWerkstoff 2"), QStringLiteral("durchmesser_2\t12\tDurchm. 2"),
    QStringLiteral("wanddicke_2\t13\tDicke 2"),       QStringLiteral("plattierung_2\t14\tDicke 2+")};

const QStringList kSequenceColumns = {QStringLiteral("nahtaufbau\t10\tLage"),
                                      QStringLiteral("lagenanzahl\t18\tLagenanzahl"),
                                      QStringLiteral("prozess\t8\tProzess"),
                                      QStringLiteral("lp_szw\t20\tSZW"),
                                      QStringLiteral("schwposition\t8\tPosition"),
                                      QStringLiteral("durchmesser\t10\tDurchm."),
                                      QStringLiteral("strom_von\t8\tSchweißstrom von"),
                                      QStringLiteral("strom_bis\t8\tSchweißstrom bis"),
                                      QStringLiteral("spannung_von\t8\tSpannung von"),
                                      QStringLiteral("spannung_bis\t8\tSpannung bis"),
                                      QStringLiteral("geschw_von\t8\tGeschw. von"),
                                      QStringLiteral("geschw_bis\t8\tGeschw. bis"),
                                      QStringLiteral("pendelfreq_von\t20\tPendelfreq. von"),
                                      QStringLiteral("pendelfreq_bis\t18\tPendelfreq. bis"),
                                      QStringLiteral("pendelbreite\t15\tPendelbreite"),
                                      QStringLiteral("drahtvorschub_v\t8\tDrahtvorschub von"),
                                      QStringLiteral("drahtvorschub_b\t8\tDrahtvorschub bis"),
                                      QStringLiteral("wolframelektr\t20\tWolframelektrode"),
                                      QStringLiteral("tropfenuebergang\t10\ttropfenuebergang"),
                                      QStringLiteral("trocknung\t10\ttrocknung"),
                                      QStringLiteral("ausfugen\t10\tausfugen"),
                                      QStringLiteral("badsicherung\t10\tbadsicherung")};

const TkvcNavButtonDef kDialogNavButtons[] = {
    {nbsFirst, "navb_First", "Erster Datensatz"},
    {nbsPriorPage, "navb_PriorPage", "Vorherige Seite"},
    {nbsPrior, "navb_Prior", "Vorheriger Datensatz"},
    {nbsNext, "navb_Next", "Nächster Datensatz"},
    {nbsNextPage, "navb_NextPage", "Nächste Seite"},
    {nbsLast, "navb_Last", "Letzter Datensatz"},
    {nbsSaveBookmark, "navb_SaveBookmark", "Position merken"},
    {nbsRestoreBookmark, "navb_RestoreBookmark", "Zur gemerkten Position"},
    {nbsFilterDialog, "navb_FilterDialog", "Filter"},
    {nbsRefresh, "navb_Refresh", "Daten aktualisieren"},
};

// Widths that keep each title readable (the English ones are the longer).
QStringList fitted(const QStringList &lines)
{
    QStringList out;
    for (const QString &line : lines) {
        QStringList parts = line.split(QLatin1Char('\t'));
        parts[1] = QString::number(std::max(parts[1].toInt(), int(parts[2].size()) + 2));
        out << parts.join(QLatin1Char('\t'));
    }
    return out;
}

void addLookup(TDataSet *ds, const QString &name, const QString &key, TDataSet *table, const QString &tableKey,
               const QString &result)
{
    auto *f = AddField<TWideStringField>(ds, name, QString(), true, 60);
    f->SetFieldKind(fkLookup);
    f->SetKeyFields(key);
    f->SetLookupDataSet(table);
    f->SetLookupKeyFields(tableKey);
    f->SetLookupResultField(result);
}

// Grids tell the dialog when they take the focus.
class FocusWatcher : public QObject
{
public:
    FocusWatcher(QObject *parent, std::function<void(QObject *)> entered)
        : QObject(parent), m_entered(std::move(entered))
    {
    }
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::FocusIn)
            m_entered(watched);
        return false;
    }

private:
    std::function<void(QObject *)> m_entered;
};

} // namespace

Tw_qs_wps_copy_Form::Tw_qs_wps_copy_Form(QWidget *parent) : TkvcEachForm(parent)
{
    setObjectName(QStringLiteral("Tw_qs_wps_copy_Form"));
    SetPosition(poScreenCenter);
}

Tw_qs_wps_copy_Form::~Tw_qs_wps_copy_Form()
{
    if (ui)
        SaveGridLayout(ui->wgr_wps);
    // The grids let go of the sources before the queries go.
    if (wds_folgen)
        wds_folgen->SetDataSet(nullptr);
    if (wds_wps)
        wds_wps->SetDataSet(nullptr);
}

void Tw_qs_wps_copy_Form::LoadResource()
{
    ui = std::make_unique<Ui::Tw_qs_wps_copy_Form>();
    ui->setupUi(this);
    SetCaption(QStringLiteral("Muster-WPS kopieren"));

    wqry_wps = MakeQuery(this, QStringLiteral("wqry_wps"), Tw_qs_wps_electric_form::ListSelect());
    wqry_folgen = MakeQuery(this, QStringLiteral("wqry_folgen"), kSequenceSelect);
    if (DataMod) {
        wqry_wps->SetConnection(DataMod->db_ADO);
        wqry_folgen->SetConnection(DataMod->db_ADO);
        for (const char *side : {"1", "2"})
            addLookup(wqry_wps, QStringLiteral("Lp_werkstoff") + QLatin1String(side),
                      QStringLiteral("werkstoff_") + QLatin1String(side), DataMod->wqry_man_werkstoff,
                      QStringLiteral("werkstoff_id"), QStringLiteral("bezeichnung"));
        addLookup(wqry_folgen, QStringLiteral("lp_szw"), QStringLiteral("szw_id"), DataMod->wqry_man_szw,
                  QStringLiteral("szw_id"), QStringLiteral("herstellerbez"));
    }
    wds_wps = MakeSource(this, QStringLiteral("wds_wps"), wqry_wps, false);
    wqry_folgen->SetDataSource(wds_wps);
    wds_folgen = MakeSource(this, QStringLiteral("wds_folgen"), wqry_folgen, false);

    for (TwwDBGrid *grid : {ui->wgr_wps, ui->wgr_folgen}) {
        grid->SetUseTFields(false);
        grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
        grid->installEventFilter(new FocusWatcher(this, [this](QObject *g) {
            ui->nav->SetDataSource(g == ui->wgr_folgen ? wds_folgen : wds_wps);
        }));
    }
    ui->wgr_wps->SetSelected(fitted(kListColumns));
    ui->wgr_wps->SetDataSource(wds_wps);
    ui->wgr_folgen->SetSelected(fitted(kSequenceColumns));
    ui->wgr_folgen->SetDataSource(wds_folgen);

    AddNavButtons(ui->nav, kDialogNavButtons);
    // No edit controller gives this navigator its pictures.
    const struct
    {
        TwwNavButtonStyle style;
        int picture;
    } pictures[] = {{nbsFirst, kpicFirst},
                    {nbsPriorPage, kpicPriorPage},
                    {nbsPrior, kpicPrior},
                    {nbsNext, kpicNext},
                    {nbsNextPage, kpicNextPage},
                    {nbsLast, kpicLast},
                    {nbsSaveBookmark, kpicSaveBookmark},
                    {nbsRestoreBookmark, kpicRestoreBookmark},
                    {nbsFilterDialog, kpicFilter},
                    {nbsRefresh, kpicRefresh}};
    for (TwwNavButton *b : ui->nav->findChildren<TwwNavButton *>())
        for (const auto &p : pictures)
            if (b->Style() == p.style)
                b->SetImageIndex(p.picture);
    ui->nav->SetDataSource(wds_wps);
    if (TwwNavButton *b = ui->nav->ButtonByName(QStringLiteral("navb_Refresh")))
        b->OnClick = [this](QObject *) {
            RunGuarded(kUnit, [this] {
                if (TDataSet *ds = ui->nav->DataSource() ? ui->nav->DataSource()->DataSet() : nullptr)
                    RefreshDataSet(ds, 1);
            });
        };

    connect(ui->sb_Standard, &QToolButton::clicked, this, GuardedSlot(kUnit, [this] { ShowKind(true); }));
    connect(ui->sb_Customer, &QToolButton::clicked, this, GuardedSlot(kUnit, [this] { ShowKind(false); }));
    connect(ui->btn_CurrentRow, &QPushButton::clicked, this, GuardedSlot(kUnit, [this] { CopyInto(wcmCurrentRow); }));
    connect(ui->btn_NewRow, &QPushButton::clicked, this, GuardedSlot(kUnit, [this] { CopyInto(wcmNewRow); }));
    connect(ui->btn_Cancel, &QPushButton::clicked, this, [this] { close(); });
    connect(ui->wgr_wps, &QAbstractItemView::doubleClicked, this, GuardedSlot(kUnit, [this] { ListDoubleClicked(); }));
}

void Tw_qs_wps_copy_Form::FormCreate()
{
    TkvcFramework *framework = nullptr;
    if (GetKvcFramework(framework) && framework && framework->defaultImageList())
        ui->nav->SetImages(framework->defaultImageList());
    RestoreGridLayout(ui->wgr_wps);
    ShowKind(true);
    OpenDataSet(wqry_folgen, kooReraise);
}

void Tw_qs_wps_copy_Form::SetTarget(Tw_qs_wps_electric_form *form, TDataSet *target)
{
    m_form = form;
    m_target = target;
}

void Tw_qs_wps_copy_Form::ShowKind(bool standard)
{
    m_standard = standard;
    ui->sb_Standard->setChecked(standard);
    ui->sb_Customer->setChecked(!standard);
    wqry_wps->Close();
    // Preliminary WPS are never offered.
    wqry_wps->SetWhere2(QStringLiteral(" W.wps_type=") + SQLStr(standard ? kWpsStandard : kWpsCustomer));
    OpenDataSet(wqry_wps, kooReraise);
}

void Tw_qs_wps_copy_Form::CopyInto(int mode)
{
    // The dialog closes also when the copy fails: the failure has been shown.
    const auto closeAfter = qScopeGuard([this] { close(); });
    if (m_target)
        CopyWps(wqry_wps, m_target, mode, m_form);
}

void Tw_qs_wps_copy_Form::ListDoubleClicked()
{
    const bool newRow = ui->btn_NewRow->isEnabled();
    const bool currentRow = ui->btn_CurrentRow->isEnabled();
    if (newRow == currentRow)
        return;
    CopyInto(newRow ? wcmNewRow : wcmCurrentRow);
}

bool ShowWpsCopyDlg(Tw_qs_wps_electric_form *form, TDataSet *target)
{
    std::unique_ptr<Tw_qs_wps_copy_Form> dlg(CreateForm<Tw_qs_wps_copy_Form>(form));
    dlg->setWindowFlags(Qt::Dialog);
    dlg->SetTarget(form, target);
    return dlg->ShowModal() == mrOk;
}
