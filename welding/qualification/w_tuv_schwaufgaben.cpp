/*
 * Searches welders' certificates and welding procedure specifications that fit a task entered in a
 * mask, and leads from a hit to the window holding the record. Task reads the mask into one value,
 * free functions turn it into SQL conditions, and the form sets these as the second WHERE of its
 * two queries and reopens them. Condition pieces end in " AND " so that they can be chained; the
 * last one is cut off before use. The certificate conditions also stay in members, because the
 * printed list takes them beside the dataset. LoadResource must run before FormCreate, which works
 * on its widgets and datasets.
 */
#include "welding/qualification/w_tuv_schwaufgaben.h"

#include "ui_w_tuv_schwaufgaben.h"

#include "welding/qualification/r_cert_en_list.h"
#include "welding/qualification/u_tuv_cert_validity.h"
#include "welding/qualification/w_tuv_cert_personal.h"
#include "welding/shell/dm_DataModule.h"
#include "welding/shell/m_qs_main.h"
#include "welding/wps/r_evt_wps_list.h"
#include "welding/wps/w_qs_wps_auftrag.h"
#include "welding/wps/w_qs_wps_electric.h"

#include "common/utlExcelGenerator.h"
#include "common/utlNavButtons.h"
#include "common/utlStdDataSets.h"
#include "common/utlStdFormIntf.h"
#include "common/utlStdGrid.h"
#include "common/utlStdReport.h"
#include "common/ww/kvcLookupCDlg.h"
#include "common/ww/wwCateg.h"
#include "common2/adodb/mmADOQuery.h"
#include "common2/core/kvcCommonComp.h"
#include "common2/core/kvcDBFramework.h"
#include "common2/core/kvcFramework.h"
#include "common2/core/utlGuardedSlot.h"
#include "common2/core/utlLocalize.h"
#include "common2/db/utlStdDB.h"
#include "common2/db/utlStdDBText.h"
#include "platform/widgets/DBGrids.h"
#include "platform/widgets/DBNavigator.h"
#include "platform/widgets/Messages.h"

#include <QCloseEvent>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>

#include <cmath>

// The first instance enters itself here in its constructor and takes itself out in its destructor;
// a further instance leaves the pointer alone.
QPointer<Tw_tuv_schwaufgaben_form> w_tuv_schwaufgaben_form;

// Same tables, aliases and join as in kWpsSelect. BuildWpsSearch and ResetWpsSearch set them again
// on each run, so a table added to the SELECT must be added here too, or the query loses it at the
// first search.
const QString kTaskWpsFrom = QStringLiteral("kv.qs_auftr Qs_auftr, kv.qs_naht Qs_naht, kv.qs_wps Qs_wps");
const QString kTaskWpsWhere =
    QStringLiteral("(Qs_auftr.auftrag_id = Qs_naht.auftrag_id) AND (Qs_naht.naht_id = Qs_wps.naht_id)");

namespace {

const QString kUnit = QStringLiteral("w_tuv_schwaufgaben");

// One row per certificate of the welders' kinds, with its test piece 1 and its welder.
const QString kCertSelect = QStringLiteral(
    "SELECT Qs_z_287.zeugnis_id, Qs_z_287.schweisser_id, Qs_z_287.cert_type, Qs_z_287.zeug_regelwerk,"
    " Qs_z_287.zeugnis_nr, Qs_z_287.pruef_nr, Qs_z_287.pruefdatum, Qs_z_287.gueltig_max, Qs_z_287.gueltig_aktuell,"
    " Qs_z_287.werkstoff_1, Qs_z_287.werkstoff_2, Qs_z_287.werkstoff_gruppe, Qs_z_287.beleg_nr,"
    " Qs_z_287.schwanw_nr, Qs_z_prf.zeugnis_teil_nr, Qs_z_prf.zeugnis_bez, Qs_z_prf.prozess,"
    " Qs_z_prf.gb_prozess, Qs_z_prf.gb_werkstoffgr, Qs_z_prf.gb_dicke_von, Qs_z_prf.gb_dicke_bis,"
    " Qs_z_prf.gb_durchm_von, Qs_z_prf.gb_durchm_bis, Qs_z_prf.gb_schwposition, Qs_persn.schweisser_nr,"
    " Qs_persn.nachname, Qs_persn.vorname, Qs_persn.kostenstelle, Qs_persn.firma_id, Qs_persn.schwr_status"
    " FROM kv.qs_z_287 Qs_z_287, kv.qs_z_prf Qs_z_prf, kv.qs_persn Qs_persn"
    " WHERE (Qs_z_prf.zeugnis_id = Qs_z_287.zeugnis_id) AND (Qs_z_prf.zeugnis_teil_nr = 1)"
    " AND (Qs_persn.schweisser_id = Qs_z_287.schweisser_id) AND (Qs_z_287.cert_type IN ('CERT','CERT2004'))"
    " ORDER BY Qs_persn.nachname, Qs_persn.vorname, Qs_z_287.gueltig_aktuell");

// The material names come from scalar subqueries instead of joins: a seam whose second material is
// empty or unknown keeps its row and shows no name. wps_id, wps_type and auftrag_id have no grid
// column but must stay in the list, since OpenDetails reads them to choose and position the target
// window.
const QString kWpsSelect = QStringLiteral(
    "SELECT Qs_wps.wps_id, Qs_wps.wps_nr, Qs_wps.dokument_nr, Qs_wps.revision, Qs_wps.verwendung,"
    " Qs_wps.wps_type, Qs_naht.auftrag_id, Qs_auftr.auftrags_nr, Qs_naht.werkstoff_1,"
    " (SELECT S1.bezeichnung FROM kv.qs_stoff S1 WHERE S1.werkstoff_id = Qs_naht.werkstoff_1) AS werkstoff_1_bez,"
    " (SELECT S2.bezeichnung FROM kv.qs_stoff S2 WHERE S2.werkstoff_id = Qs_naht.werkstoff_2) AS werkstoff_2_bez,"
    " Qs_naht.durchmesser_1,"
    " Qs_naht.wanddicke_1, Qs_naht.plattierung_1, Qs_naht.werkstoff_2, Qs_naht.durchmesser_2,"
    " Qs_naht.wanddicke_2, Qs_naht.plattierung_2, Qs_wps.abnahmevorschr, Qs_wps.abnahmegesell,"
    " Qs_wps.schweisserprf, Qs_wps.verfahrensprf, Qs_wps.nahtart, Qs_wps.gb_durchm_von, Qs_wps.gb_durchm_bis,"
    " Qs_wps.gb_dicke_von, Qs_wps.gb_dicke_bis, Qs_wps.nahtvorbereit, Qs_wps.wurzelbearb,"
    " Qs_wps.nahtoberflbearb, Qs_wps.bewertungsgr, Qs_wps.ausfuehrung, Qs_wps.wb_waermeeinbr,"
    " Qs_wps.erstellt_durch, Qs_wps.erstellt_am, Qs_wps.geprueft_durch, Qs_wps.geprueft_am"
    " FROM kv.qs_auftr Qs_auftr, kv.qs_naht Qs_naht, kv.qs_wps Qs_wps"
    " WHERE (Qs_auftr.auftrag_id = Qs_naht.auftrag_id) AND (Qs_naht.naht_id = Qs_wps.naht_id)"
    " ORDER BY Qs_wps.wps_nr, Qs_wps.revision");

// Each entry is field name, width and title, separated by tabs. The field name has to be one that
// kCertSelect returns.
const QStringList kCertColumns = {
    QStringLiteral("schweisser_nr\t14\tSchweißer-Nr."),
    QStringLiteral("nachname\t16\tNachname"),
    QStringLiteral("vorname\t14\tVorname"),
    QStringLiteral("zeug_regelwerk\t14\tRegelwerk"),
    QStringLiteral("zeugnis_bez\t40\tQualifikation"),
    QStringLiteral("pruefdatum\t12\tPrüfdatum"),
    QStringLiteral("gueltig_max\t12\tmax. gültig"),
    QStringLiteral("gueltig_aktuell\t14\taktuell gültig"),
};

// Same tab-separated form as kCertColumns, over the fields of kWpsSelect. The materials appear by
// their subquery names (werkstoff_1_bez, werkstoff_2_bez), not by their ids.
const QStringList kWpsColumns = {
    QStringLiteral("wps_nr\t20\tWPS-Nr."),
    QStringLiteral("dokument_nr\t16\tDokumenten-Nr."),
    QStringLiteral("revision\t6\tIndex"),
    QStringLiteral("verwendung\t24\tVerwendung"),
    QStringLiteral("werkstoff_1_bez\t22\tWerkstoff 1"),
    QStringLiteral("durchmesser_1\t11\tDurchm. 1"),
    QStringLiteral("wanddicke_1\t13\tWanddicke 1"),
    QStringLiteral("plattierung_1\t15\tPlattierung 1"),
    QStringLiteral("werkstoff_2_bez\t22\tWerkstoff 2"),
    QStringLiteral("durchmesser_2\t11\tDurchm. 2"),
    QStringLiteral("wanddicke_2\t13\tWanddicke 2"),
    QStringLiteral("plattierung_2\t15\tPlattierung 2"),
    QStringLiteral("abnahmevorschr\t19\tAbnahmevorschrift"),
    QStringLiteral("abnahmegesell\t21\tAbnahmegesellschaft"),
    QStringLiteral("schweisserprf\t18\tSchweißerprüfung"),
    QStringLiteral("verfahrensprf\t19\tVerfahrensprüfung"),
    QStringLiteral("gb_durchm_von\t16\tGB Durchm. von"),
    QStringLiteral("gb_durchm_bis\t16\tGB Durchm. bis"),
    QStringLiteral("gb_dicke_von\t14\tGB Dicke von"),
    QStringLiteral("gb_dicke_bis\t14\tGB Dicke bis"),
    QStringLiteral("nahtvorbereit\t18\tNahtvorbereitung"),
    QStringLiteral("wurzelbearb\t19\tWurzelbearbeitung"),
    QStringLiteral("nahtoberflbearb\t28\tNahtoberflächenbearbeitung"),
    QStringLiteral("bewertungsgr\t18\tBewertungsgruppe"),
    QStringLiteral("ausfuehrung\t12\tAusführung"),
    QStringLiteral("erstellt_durch\t16\terstellt durch"),
    QStringLiteral("erstellt_am\t12\terstellt am"),
    QStringLiteral("geprueft_durch\t15\tgeprüft durch"),
    QStringLiteral("geprueft_am\t12\tgeprüft am"),
};

// A text as a LIKE literal that matches only itself: the pattern characters
// of Jet's LIKE are written as one-character classes.
QString likeLiteral(const QString &text)
{
    QString out;
    // Each character is looked at once, so brackets added here are not wrapped again: "1%2"
    // becomes "1[%]2". A closing bracket is copied as it is, since outside a character class it
    // stands for itself.
    for (QChar c : text) {
        if (c == QLatin1Char('[') || c == QLatin1Char('%') || c == QLatin1Char('_') || c == QLatin1Char('*')
            || c == QLatin1Char('?') || c == QLatin1Char('#'))
            out += QLatin1Char('[') + c + QLatin1Char(']');
        else
            out += c;
    }
    return out;
}

// The range condition of one measure: an upper bound of 0 or null is open.
QString rangeCondition(const QString &from, const QString &to, const QString &value)
{
    // For the value 12 a range of 3 to 24 fits, and so does 5 to 0, whose upper end is open. A
    // null lower bound fits nothing, because the comparison with null is not true. The outer
    // brackets keep the OR together, and the closing " AND " lets the caller append the next
    // condition directly.
    return QStringLiteral("((") + from + QStringLiteral(" <= ") + value + QStringLiteral(") AND (") + to
           + QStringLiteral(" >= ") + value + QStringLiteral(" OR ") + to + QStringLiteral(" IS NULL OR ") + to
           + QStringLiteral(" = 0)) AND ");
}

QString numberLiteral(double value)
{
    return FloatToSQLStr(15, 6, nullptr, value);
}

// The list of qualified groups as ", "-separated items: the list, with ", "
// in front and "," behind, holds the group as a whole item.
QString groupItem(const QString &column, const QString &group)
{
    // The list "1.1, 8.1" is compared as ", 1.1, 8.1,". Group 8.1 is found by "%, 8.1,%", while
    // group 8 is not, because its pattern needs a comma right after the 8. The pattern relies on
    // the items being separated by exactly a comma and one blank.
    return QStringLiteral("((', ' + ") + column + QStringLiteral(" + ',') LIKE ")
           + SQLStr(QStringLiteral("%, ") + likeLiteral(group) + QStringLiteral(",%")) + QLatin1Char(')');
}

// One process code as an item of a list of qualified processes. Items are
// separated by ", " or "/" (two processes of one test piece); an item may
// carry a note after a blank ("141 AC", "135 (nur S)").
QString processItem(const QString &column, const QString &code)
{
    // The list "136/135" is compared as ", 136/135,": 136 stands between a blank and a slash, 135
    // between a slash and a comma, so both are found. In ", 141 AC," the blank after 141 ends the
    // code. A shorter code such as 13 finds nothing in 136, as a digit follows it.
    return QStringLiteral("((', ' + ") + column + QStringLiteral(" + ',') LIKE ")
           + SQLStr(QStringLiteral("%[ /]") + likeLiteral(code) + QStringLiteral("[ ,/]%")) + QLatin1Char(')');
}

// The German process term's code after the standards, from the category
// table; the term itself when it has none.
QString processCode(const QString &term)
{
    // An empty term stays empty without a query, and BuildCertSearchConditions then adds no
    // process condition.
    if (term.isEmpty())
        return QString();
    TkvcDBFramework *fw = nullptr;
    QString code;
    // A missing framework, a failed query and a blank translation all end at the same fallback,
    // the term itself. The search then compares the term with the qualified processes instead of
    // dropping the criterion.
    if (GetKvcDBFramework(fw, nullptr) && fw
        && GetSQLString(QStringLiteral("SELECT uebersetzung FROM ") + fw->CategTableName()
                            + QStringLiteral(" WHERE begriff=") + SQLStr(term)
                            + QStringLiteral(" AND sprache='EN287' AND kategorie='K_PROZESS'"),
                        code)
        && !code.trimmed().isEmpty())
        return code.trimmed();
    return term;
}

} // namespace

TCertSearch BuildCertSearchConditions(const TWeldingTask &task, const QDate &today, QObject *context)
{
    TCertSearch s;
    // Fills the certificate and welder conditions with the validity part for the given day. The
    // lines below append to CertCondition, so what comes back here has to be empty or end in " AND
    // ".
    BuildCertValidityFilter(0, 0, cvsValid, s.CertCondition, s.WelderCondition, QStringLiteral("Qs_z_287"),
                            QStringLiteral("Qs_persn"), today, context);
    // An id of 0 means that no material was chosen, and no material condition is added. The same
    // holds for a chosen material without a group when the search goes by groups.
    if (task.Material1 != 0) {
        const QString group = task.Group1.trimmed();
        if (task.SameGroups) {
            // The group or its main group as an item: a certificate for 8
            // covers 8.1, one for 8.2 does not.
            if (!group.isEmpty()) {
                // The main group is the part before the first dot: "8.1" gives "8", and the
                // condition accepts either item. For the group "8" both texts are equal, so the
                // second item is left out.
                const QString main = group.section(QLatin1Char('.'), 0, 0);
                QString cond = groupItem(QStringLiteral("Qs_z_prf.gb_werkstoffgr"), group);
                if (!main.isEmpty() && main != group)
                    cond += QStringLiteral(" OR ") + groupItem(QStringLiteral("Qs_z_prf.gb_werkstoffgr"), main);
                // The alternatives need their own brackets. Without them the AND of the next
                // criterion would bind to the main group alone.
                s.TestPieceCondition += QLatin1Char('(') + cond + QStringLiteral(") AND ");
            }
        } else {
            // The exact material is a column of the certificate header, so this condition goes to
            // CertCondition and not to the test-piece conditions.
            s.CertCondition += QStringLiteral("(Qs_z_287.werkstoff_1 = %1) AND ").arg(task.Material1);
        }
    }
    // One variable serves both measures; it is read only after ReadMaskNumber has returned true. A
    // thickness or diameter of 0 counts as not entered.
    double value = 0;
    if (ReadMaskNumber(task.Thickness, value) && value != 0)
        s.TestPieceCondition += rangeCondition(QStringLiteral("Qs_z_prf.gb_dicke_von"),
                                               QStringLiteral("Qs_z_prf.gb_dicke_bis"), numberLiteral(value));
    if (ReadMaskNumber(task.Diameter, value) && value != 0)
        s.TestPieceCondition += rangeCondition(QStringLiteral("Qs_z_prf.gb_durchm_von"),
                                               QStringLiteral("Qs_z_prf.gb_durchm_bis"), numberLiteral(value));
    if (!task.ProcessCode.trimmed().isEmpty()) {
        // A code of two processes ("136/135") asks for both.
        QStringList items;
        // Empty and blank parts are dropped, so "136/" asks for 136 alone. A code made of slashes
        // only leaves the list empty, and then no condition is added, which avoids an empty pair
        // of brackets in the SQL.
        for (const QString &part : task.ProcessCode.split(QLatin1Char('/'), Qt::SkipEmptyParts))
            if (!part.trimmed().isEmpty())
                items << processItem(QStringLiteral("Qs_z_prf.gb_prozess"), part.trimmed());
        if (!items.isEmpty())
            s.TestPieceCondition += QLatin1Char('(') + items.join(QStringLiteral(" AND ")) + QStringLiteral(") AND ");
    }

    // Both parts already end in " AND " or are empty, so they can simply be joined.
    // TestPieceCondition stays separate in the result as well, because the print passes it on its
    // own.
    s.Filter = s.WelderCondition + s.CertCondition;
    if (!s.TestPieceCondition.isEmpty())
        s.Filter += QStringLiteral("(EXISTS (SELECT * FROM kv.qs_z_prf PRF WHERE (PRF.zeugnis_id=Qs_z_287.zeugnis_id)"
                                   " AND (")
                    + RemoveTrailingAnd(s.TestPieceCondition) + QStringLiteral("))) AND ");
    // Cuts the joint left over by the last piece; without this the WHERE would end in a dangling
    // AND.
    s.Filter = RemoveTrailingAnd(s.Filter);
    return s;
}

QString BuildWpsSearchCondition(const TWeldingTask &task)
{
    QString f;
    const int a = task.Material1, b = task.Material2;
    // A seam's material in a group, as a subquery: the WPS row stays one row.
    auto inGroup = [](const char *side, const QString &group) {
        // The side is a column name written in the calls below, either werkstoff_1 or werkstoff_2.
        // The group is trimmed first, and SQLCondStrOrEmpty forms the comparison, also for a
        // material that has no group.
        return QStringLiteral("(Qs_naht.") + QLatin1String(side)
               + QStringLiteral(" IN (SELECT W.werkstoff_id FROM kv.qs_stoff W WHERE ")
               + SQLCondStrOrEmpty(QStringLiteral("W.gruppe_en2004"), group.trimmed()) + QStringLiteral("))");
    };
    // With both materials chosen the seam must show both groups, in either order: for the groups
    // 1.2 and 8.1 it fits as 1.2 with 8.1 and as 8.1 with 1.2. The order of the branches matters
    // from here on, as each one relies on the earlier ones not having applied.
    if (task.SameGroups && a != 0 && b != 0) {
        f += QStringLiteral("((") + inGroup("werkstoff_1", task.Group1) + QStringLiteral(" AND ")
             + inGroup("werkstoff_2", task.Group2) + QStringLiteral(") OR (") + inGroup("werkstoff_2", task.Group1)
             + QStringLiteral(" AND ") + inGroup("werkstoff_1", task.Group2) + QStringLiteral(")) AND ");
    } else if (task.SameGroups && (a != 0 || b != 0)) {
        // Only one material is chosen, so its group may lie on either side of the seam. Testing a
        // first finds out which of the two group texts belongs to it.
        const QString &g = a != 0 ? task.Group1 : task.Group2;
        f += QLatin1Char('(') + inGroup("werkstoff_1", g) + QStringLiteral(" OR ") + inGroup("werkstoff_2", g)
             + QStringLiteral(") AND ");
    } else if (a != 0 && a == b) {
        // The two branches above take every search by groups that has a material, so from here on
        // the ids themselves are compared. With the same material twice both sides must carry it,
        // and there is no second order to allow for.
        f += QStringLiteral("(Qs_naht.werkstoff_1 = %1 AND Qs_naht.werkstoff_2 = %1) AND ").arg(a);
    } else if (a != 0 && b != 0) {
        // For the materials 5 and 9 this accepts seams stored as 5/9 and as 9/5. The first arg
        // call replaces every %1, the second every %2.
        f += QStringLiteral("((Qs_naht.werkstoff_1 = %1 AND Qs_naht.werkstoff_2 = %2) OR (Qs_naht.werkstoff_2 = %1 "
                            "AND Qs_naht.werkstoff_1 = %2)) AND ")
                 .arg(a)
                 .arg(b);
    } else if (a != 0 || b != 0) {
        // A single material is accepted on either side, whichever of the two mask fields it was
        // entered in.
        f += QStringLiteral("(Qs_naht.werkstoff_1 = %1 OR Qs_naht.werkstoff_2 = %1) AND ").arg(a != 0 ? a : b);
    }
    double value = 0;
    // Measures are tested against the range stored with the WPS itself. Text that ReadMaskNumber
    // does not accept as a number leaves the measure out of the search.
    if (ReadMaskNumber(task.Diameter, value))
        f += rangeCondition(QStringLiteral("Qs_wps.gb_durchm_von"), QStringLiteral("Qs_wps.gb_durchm_bis"),
                            numberLiteral(value));
    if (ReadMaskNumber(task.Thickness, value))
        f += rangeCondition(QStringLiteral("Qs_wps.gb_dicke_von"), QStringLiteral("Qs_wps.gb_dicke_bis"),
                            numberLiteral(value));
    // One layer welded with the process is enough; the path runs from the WPS through qs_wpsna to
    // qs_wpsfl. EXISTS keeps the WPS to one row however many layers match. The comparison uses the
    // term from the mask, not the code that the certificate search needs.
    if (!task.Process.isEmpty())
        f += QStringLiteral("(EXISTS (SELECT * FROM kv.qs_wpsna NA, kv.qs_wpsfl FL WHERE (NA.wps_id = Qs_wps.wps_id)"
                            " AND (FL.wps_nahtaufb_id = NA.wps_nahtaufb_id) AND (FL.prozess = ")
             + SQLStr(task.Process) + QStringLiteral("))) AND ");
    // Without any criterion the result is empty, and BuildWpsSearch then lists the same rows as
    // ResetWpsSearch.
    return RemoveTrailingAnd(f);
}

void ShowOrderWps(int auftragId, int wpsId)
{
    // The orders window moves to the order and its customer WPS window follows it.
    Tw_qs_wps_auftrag_form *orders = ShowAuftragForm();
    // Without the orders window there is nothing to position, and the call ends without a message.
    if (!orders)
        return;
    // The order has to be set before the WPS window is opened, because LocateWps is meant to
    // search among the WPS of this order.
    orders->LocateAuftrag(auftragId);
    if (Tw_qs_wps_electric_form *w = orders->OpenWpsElectric())
        w->LocateWps(wpsId);
}

void ShowSchwaufgabenForm()
{
    ShowMDIChild(w_tuv_schwaufgaben_form);
}

// Q_INIT_RESOURCE must not be used inside a namespace, so this helper stands outside the anonymous
// one above. The explicit call registers the resources even when the code is linked from a static
// library, where their own initialiser can be dropped.
static void initSchwaufgabenResources()
{
    Q_INIT_RESOURCE(w_tuv_schwaufgaben);
}

// Only registers the window and its resources. The widgets, queries and actions do not exist until
// LoadResource has run, so nothing here may touch ui.
Tw_tuv_schwaufgaben_form::Tw_tuv_schwaufgaben_form(QWidget *parent) : TkvcStdForm(parent)
{
    initSchwaufgabenResources();
    setObjectName(QStringLiteral("w_tuv_schwaufgaben_form"));
    if (!w_tuv_schwaufgaben_form)
        w_tuv_schwaufgaben_form = this;
}

Tw_tuv_schwaufgaben_form::~Tw_tuv_schwaufgaben_form()
{
    // Set before anything is torn down, so that a tab change raised on the way leaves pageChanged
    // at its first test.
    m_destroying = true;
    if (w_tuv_schwaufgaben_form == this)
        w_tuv_schwaufgaben_form = nullptr;
}

// Builds the widgets, the menu, the two queries and their sources and connects the handlers, but
// opens no dataset; that is left to FormCreate.
void Tw_tuv_schwaufgaben_form::LoadResource()
{
    ui = std::make_unique<Ui::Tw_tuv_schwaufgaben_form>();
    ui->setupUi(this);

    auto *bar = new QMenuBar(this);
    QMenu *extras = bar->addMenu(QStringLiteral("E&xtras"));
    extras->setObjectName(QStringLiteral("mnu_Extras"));
    mnu_Extras_OpenDetails = extras->addAction(QStringLiteral("Detailansicht"));
    mnu_Extras_OpenDetails->setObjectName(QStringLiteral("mnu_Extras_OpenDetails"));
    extras->addSeparator();
    mnu_Extras_PrintList_Cert =
        extras->addAction(QStringLiteral("Druckvorschau der Schweißer-&Prüfungsbescheinigungen..."));
    mnu_Extras_PrintList_Cert->setObjectName(QStringLiteral("mnu_Extras_PrintList_Cert"));
    mnu_Extras_PrintList_WPS = extras->addAction(QStringLiteral("Druckvorschau der &Schweißanweisungen..."));
    mnu_Extras_PrintList_WPS->setObjectName(QStringLiteral("mnu_Extras_PrintList_WPS"));
    QMenu *exportMenu = extras->addMenu(QStringLiteral("aktuelle Liste ausgeben in"));
    exportMenu->menuAction()->setObjectName(QStringLiteral("mnu_Extras_Export"));
    mnu_Extras_Export_MSExcel = exportMenu->addAction(QStringLiteral("MS Excel"));
    mnu_Extras_Export_MSExcel->setObjectName(QStringLiteral("mnu_Extras_Export_MSExcel"));
    ui->lay_main->setMenuBar(bar);

    // Without the data module the queries are still created, with a null connection, so the
    // pointers used throughout the form are set in either case.
    TADOConnection *connection = DataMod ? DataMod->db_ADO : nullptr;
    wqry_cert_en = MakeQuery(this, QStringLiteral("wqry_cert_en"), kCertSelect);
    wqry_cert_en->SetConnection(connection);
    wqry_wps = MakeQuery(this, QStringLiteral("wqry_wps"), kWpsSelect);
    wqry_wps->SetConnection(connection);
    wds_cert = MakeSource(this, QStringLiteral("wds_cert"), wqry_cert_en, false);
    wds_wps = MakeSource(this, QStringLiteral("wds_wps"), wqry_wps, false);
    // The navigator gets a source of its own, apart from those of the two grids. What it points to
    // can change with the page while each grid stays on its list.
    ActiveDataSource = MakeSource(this, QStringLiteral("ActiveDataSource"), wqry_cert_en, false);

    AddNavButtons(ui->DBNavigator, kDataWindowNavButtons);
    static const TkvcNavButtonDef own[] = {
        {nbsCustom, "navb_Separator_task", ""},
        {nbsCustom, "navb_OpenDetails", "Detailansicht"},
    };
    AddNavButtons(ui->DBNavigator, own);
    if (TwwNavButton *b = ui->DBNavigator->ButtonByName(QStringLiteral("navb_OpenDetails"))) {
        b->setText(QStringLiteral("Detail"));
        b->OnClick = [this](QObject *) { RunGuarded(kUnit, [this] { OpenDetails(); }); };
    }
    if (TwwNavButton *b = ui->DBNavigator->ButtonByName(QStringLiteral("navb_CloseWindow")))
        b->OnClick = [this](QObject *) { close(); };
    // Copying a row of a search result makes no sense.
    if (TwwNavButton *b = ui->DBNavigator->ButtonByName(QStringLiteral("navb_CopyRow")))
        b->OnClick = [](QObject *) {};
    ui->DBNavigator->SetDataSource(ActiveDataSource);

    // The columns are held by reference, which works because both lists are constants at file
    // level and outlive the array.
    const struct
    {
        TwwDBGrid *grid;
        const QStringList &columns;
        TDataSource *source;
    } grids[] = {{ui->wdgr_cert, kCertColumns, wds_cert}, {ui->wdgr_wps, kWpsColumns, wds_wps}};
    for (const auto &g : grids) {
        g.grid->SetUseTFields(false);
        g.grid->SetSelected(g.columns);
        g.grid->SetDataSource(g.source);
        g.grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
        // A title click sorts the list by that column (and back); the
        // certificate list prints in the order chosen here.
        g.grid->SetTitleButtons(true);
        // The handlers run long after this loop and the local array are gone, so they capture the
        // grid pointer by value and not the loop variable g.
        TwwDBGrid *grid = g.grid;
        grid->OnTitleButtonClick = [grid](QObject *, const QString &fieldName) {
            RunGuarded(kUnit, [&] { GridSortByField(grid, fieldName, -1, gsfStoreAfterToggle | gsfKeepRecord); });
        };
        grid->OnCalcTitleImage = [grid](QObject *, TField *field, int &imageIndex) {
            // The sort order's number is shifted down by one to give the image index: 0 becomes
            // -1, 1 becomes 0 and 2 becomes 1.
            imageIndex = int(GetGridFieldSortOrder(grid, field)) - 1;
        };
        connect(g.grid, &QAbstractItemView::doubleClicked, this, GuardedSlot(kUnit, [this] { OpenDetails(); }));
    }

    if (DataMod) {
        const QStringList materials = {QStringLiteral("bezeichnung\t30\tBezeichnung"),
                                       QStringLiteral("werkstoff_nr\t14\tWerkstoff-Nr."),
                                       QStringLiteral("gruppe_en2004\t10\tCR ISO 15608")};
        // Captured by value in each handler, so the first lookup reports side 1 and the second
        // side 2 to materialChosen.
        int side = 1;
        for (TkvcLookupCDlg *l : {ui->crit_werkstoff, ui->crit_werkstoff2}) {
            l->SetLookupTable(DataMod->wqry_man_werkstoff);
            // The lookup value is the material's id as text; Task and materialChosen turn it back
            // into a number.
            l->LookupField = QStringLiteral("werkstoff_id");
            l->Selected = materials;
            l->Caption = QStringLiteral("Werkstoffe");
            l->kvcAfterLookupCloseUp = [this, side](TkvcLookupCDlg *) {
                RunGuarded(kUnit, [this, side] { materialChosen(side); });
            };
            ++side;
        }
    }
    // The same category as in processCode, so a term picked here can be found there with its code.
    ui->crit_prozess->SetCatergory(QStringLiteral("K_PROZESS"));

    connect(ui->btn_Filter, &QPushButton::clicked, this, GuardedSlot(kUnit, [this] { FilterClick(); }));
    connect(ui->btn_ClearFilter, &QPushButton::clicked, this, GuardedSlot(kUnit, [this] { ClearFilterClick(); }));
    connect(ui->btn_ClearFields, &QPushButton::clicked, this, [this] { ClearFieldsClick(); });
    connect(ui->PageControl, &QTabWidget::currentChanged, this, GuardedSlot(kUnit, [this] { pageChanged(); }));
    connect(mnu_Extras_OpenDetails, &QAction::triggered, this, GuardedSlot(kUnit, [this] { OpenDetails(); }));
    connect(mnu_Extras_PrintList_Cert, &QAction::triggered, this, GuardedSlot(kUnit, [this] { PrintCertList(); }));
    connect(mnu_Extras_PrintList_WPS, &QAction::triggered, this, GuardedSlot(kUnit, [this] { PrintWpsListOfTask(); }));
    connect(mnu_Extras_Export_MSExcel, &QAction::triggered, this,
            GuardedSlot(kUnit, [this] { ExportDataSetByMenu(this, wqry_cert_en, mnu_Extras_Export_MSExcel); }));
}

// Finishes the window once LoadResource has made it: loads the lookup widgets, opens both lists
// unfiltered, starts the edit controller and sets the first page, its caption and its commands.
void Tw_tuv_schwaufgaben_form::FormCreate()
{
    TkvcFramework *framework = nullptr;
    if (GetKvcFramework(framework) && framework && framework->defaultImageList())
        ui->DBNavigator->SetImages(framework->defaultImageList());
    for (auto *c : findChildren<TwwCateg *>())
        c->Loaded();
    for (auto *l : findChildren<TkvcLookupCDlg *>())
        l->Loaded();
    NE.OnCommand = [this](int command, TMessageEvent &) {
        if (command == kcmFilterRemove) {
            ClearFilterClick();
            return true;
        }
        // Copying is answered with true and nothing else, so the command does as little as the
        // copy button, whose handler is empty.
        if (command == kcmCopy)
            return true;
        return false;
    };
    OpenDataSet(wqry_cert_en, kooReraise);
    OpenDataSet(wqry_wps, kooReraise);
    // The controller has to exist before the page is set below, since a page change runs
    // pageChanged, which hands NE the active dataset. The window only shows search results, hence
    // the option that rules out editing.
    InitEditController(TNEoptions({neoNotEditable}), ActiveDataSource);
    NESetActiveDataSet(NE, wqry_cert_en, QString(), TNEoptions(), TNEoptions());
    ui->PageControl->setCurrentWidget(ui->TabSheet_Search);
    NESetButtonImage(NE, ui->DBNavigator->ButtonByName(QStringLiteral("navb_CloseWindow")), kpicClose, false);
    if (MainForm && MainForm->CertImagesList)
        SetFormImage(MainForm->CertImagesList, 0);
    // Called directly because setCurrentWidget raises no signal when the search page is already
    // the current one, and pageChanged would then not run.
    updateCaption();
    updateCommands();
    SetWindowState(wsMaximized);
}

void Tw_tuv_schwaufgaben_form::closeEvent(QCloseEvent *event)
{
    // Either refusal keeps the window open. The report check comes first, so the question about
    // saving is not put while a report still holds the window.
    if (!CanCloseReportOwner(this) || !NEQuerySave(NE, 0)) {
        event->ignore();
        return;
    }
    TkvcStdForm::closeEvent(event);
}

void Tw_tuv_schwaufgaben_form::SetLanguage(quint16 language)
{
    TkvcStdForm::SetLanguage(language);
    // The language may be set before LoadResource has made the widgets; the caption is then left
    // to FormCreate.
    if (ui)
        updateCaption();
}

// The caption depends on both the page and the language, so pageChanged and SetLanguage each come
// through here.
void Tw_tuv_schwaufgaben_form::updateCaption()
{
    QWidget *page = ui->PageControl->currentWidget();
    if (page == ui->TabSheet_CERT)
        SetCaption(LangText(QStringLiteral("Schweißaufgaben - Schweißer-Prüfungsbescheinigungen"),
                            QStringLiteral("Welding tasks – Welder Qualification Test Certificates")));
    else if (page == ui->TabSheet_WPS)
        SetCaption(LangText(QStringLiteral("Schweißaufgaben - Schweißanweisungen"),
                            QStringLiteral("Welding tasks – Welding Procedure Specifications")));
    else
        SetCaption(LangText(QStringLiteral("Schweißaufgaben - Suchmaske"), QStringLiteral("Welding tasks – Search")));
    // The main window's title panel and window bar show the page too.
    if (auto *list = dynamic_cast<IKvcWindowList *>(Application::MainForm()); list && Application::MainForm() != this)
        list->FormChanged(this);
}

void Tw_tuv_schwaufgaben_form::updateCommands()
{
    QWidget *page = ui->PageControl->currentWidget();
    // Details need a current row, which the search page does not offer. The menu entry and the
    // navigator button are switched together so that they agree.
    const bool onList = page == ui->TabSheet_CERT || page == ui->TabSheet_WPS;
    mnu_Extras_OpenDetails->setEnabled(onList);
    if (TwwNavButton *b = ui->DBNavigator->ButtonByName(QStringLiteral("navb_OpenDetails")))
        b->setEnabled(onList);
    mnu_Extras_PrintList_Cert->setEnabled(page == ui->TabSheet_CERT);
}

void Tw_tuv_schwaufgaben_form::pageChanged()
{
    if (m_destroying)
        return;
    QWidget *page = ui->PageControl->currentWidget();
    // The search page has no dataset of its own and counts as the certificate list.
    NESetActiveDataSet(NE, page == ui->TabSheet_WPS ? wqry_wps : wqry_cert_en, QString(), TNEoptions(), TNEoptions());
    updateCaption();
    updateCommands();
}

void Tw_tuv_schwaufgaben_form::materialChosen(int side)
{
    TkvcLookupCDlg *combo = side == 1 ? ui->crit_werkstoff : ui->crit_werkstoff2;
    QLineEdit *group = side == 1 ? ui->crit_gruppe_criso : ui->crit_gruppe_criso2;
    bool ok = false;
    const int id = combo->LookupValue().trimmed().toInt(&ok);
    // An empty, non-numeric or zero value means that no material is chosen. The group is cleared
    // then, so that the group of an earlier choice does not stay in the mask.
    if (!ok || id == 0) {
        group->clear();
        return;
    }
    QString text;
    GetSQLString(QStringLiteral("SELECT gruppe_en2004 FROM kv.qs_stoff WHERE werkstoff_id = %1").arg(id), text);
    // The search takes the group from this field, not from the material table, so the field has to
    // follow each choice.
    group->setText(text.trimmed());
}

// Reads the mask as it stands at the call. An id that is no number becomes 0, the value the
// condition builders treat as no material.
TWeldingTask Tw_tuv_schwaufgaben_form::Task() const
{
    TWeldingTask t;
    auto id = [](TkvcLookupCDlg *c) {
        bool ok = false;
        const int v = c->LookupValue().trimmed().toInt(&ok);
        return ok ? v : 0;
    };
    t.Material1 = id(ui->crit_werkstoff);
    t.Material2 = id(ui->crit_werkstoff2);
    t.Group1 = ui->crit_gruppe_criso->text();
    t.Group2 = ui->crit_gruppe_criso2->text();
    t.SameGroups = ui->rb_same_group->isChecked();
    t.Thickness = ui->crit_dicke->text();
    t.Diameter = ui->crit_durchm->text();
    t.Process = ui->crit_prozess->currentText().trimmed();
    // Both forms are kept: the WPS search compares the term with the layers, the certificate
    // search the code with the qualified processes.
    t.ProcessCode = processCode(t.Process);
    return t;
}

void Tw_tuv_schwaufgaben_form::BuildCertSearch()
{
    const TCertSearch s = BuildCertSearchConditions(Task(), Today(), wqry_cert_en);
    // The parts are stored as they were searched, so a later print uses them even if the mask has
    // been changed in the meantime.
    m_welderCondition = s.WelderCondition;
    m_certCondition = s.CertCondition;
    m_testPieceCondition = s.TestPieceCondition;
    m_validityState = cvsValid;
    // The query is closed before its condition changes and opened again afterwards. SetWhere2
    // replaces the condition of the previous search, so searches do not add up.
    wqry_cert_en->Close();
    wqry_cert_en->SetWhere2(s.Filter);
    OpenDataSet(wqry_cert_en, kooReraise);
}

// Lifts the condition from the list only. The stored condition members are emptied by
// ClearFilterClick; a caller that skips this would leave the print with the old conditions.
void Tw_tuv_schwaufgaben_form::ResetCertSearch()
{
    wqry_cert_en->Close();
    wqry_cert_en->SetWhere2(QString());
    OpenDataSet(wqry_cert_en, kooReraise);
}

void Tw_tuv_schwaufgaben_form::BuildWpsSearch()
{
    wqry_wps->Close();
    wqry_wps->SetFrom(kTaskWpsFrom);
    wqry_wps->SetWhere(kTaskWpsWhere);
    wqry_wps->SetWhere2(BuildWpsSearchCondition(Task()));
    OpenDataSet(wqry_wps, kooReraise);
}

// Goes through the same steps as BuildWpsSearch but with an empty second condition, so the join
// stays and every WPS of the join is listed.
void Tw_tuv_schwaufgaben_form::ResetWpsSearch()
{
    wqry_wps->Close();
    wqry_wps->SetFrom(kTaskWpsFrom);
    wqry_wps->SetWhere(kTaskWpsWhere);
    wqry_wps->SetWhere2(QString());
    OpenDataSet(wqry_wps, kooReraise);
}

// Both lists are searched with the same mask, although only the certificates are brought to the
// front; the WPS page is then up to date when it is opened.
void Tw_tuv_schwaufgaben_form::FilterClick()
{
    BuildCertSearch();
    BuildWpsSearch();
    ui->PageControl->setCurrentWidget(ui->TabSheet_CERT);
}

// Reached from the button and from the filter command of the edit controller. The entries of the
// mask and the current page stay as they are.
void Tw_tuv_schwaufgaben_form::ClearFilterClick()
{
    m_welderCondition.clear();
    m_certCondition.clear();
    m_testPieceCondition.clear();
    ResetCertSearch();
    ResetWpsSearch();
}

// Empties the mask only; the lists keep their last search until FilterClick or ClearFilterClick
// runs.
void Tw_tuv_schwaufgaben_form::ClearFieldsClick()
{
    ui->rb_same_material->setChecked(true);
    ui->crit_werkstoff->SetLookupValue(QString());
    ui->crit_werkstoff2->SetLookupValue(QString());
    // Cleared here as well, because materialChosen hangs on the closing of the lookup list and not
    // on a value set by code.
    ui->crit_gruppe_criso->clear();
    ui->crit_gruppe_criso2->clear();
    ui->crit_dicke->clear();
    ui->crit_durchm->clear();
    // With typed text the index may already be -1, and setting it again changes nothing; the text
    // is therefore emptied separately.
    ui->crit_prozess->setCurrentIndex(-1);
    ui->crit_prozess->setEditText(QString());
}

// Serves the menu, the navigator button and a double click in either grid. On the search page, and
// on a list that is closed or empty, it does nothing.
void Tw_tuv_schwaufgaben_form::OpenDetails()
{
    QWidget *page = ui->PageControl->currentWidget();
    if (page == ui->TabSheet_WPS) {
        if (!wqry_wps->Active() || wqry_wps->IsEmpty())
            return;
        const int wps = wqry_wps->FieldByName(QStringLiteral("wps_id"))->AsInteger();
        const QString kind = wqry_wps->FieldByName(QStringLiteral("wps_type"))->AsString();
        // A customer WPS is reached through its order, so the order id goes along. The other kinds
        // open directly: kWpsPqr in its own window, any remaining kind in that of kWpsStandard.
        if (kind == kWpsCustomer) {
            ShowOrderWps(wqry_wps->FieldByName(QStringLiteral("auftrag_id"))->AsInteger(), wps);
            return;
        }
        // A preliminary WPS lives in the window of its own kind.
        if (Tw_qs_wps_electric_form *w = ShowWpsForm(kind == kWpsPqr ? kWpsPqr : kWpsStandard, kSampleOrderId))
            w->LocateWps(wps);
        return;
    }
    if (page == ui->TabSheet_CERT) {
        if (!wqry_cert_en->Active() || wqry_cert_en->IsEmpty())
            return;
        // Both ids are read before the other window is shown, and LocateCert needs the pair: the
        // welder first, then the certificate.
        const int welder = wqry_cert_en->FieldByName(QStringLiteral("schweisser_id"))->AsInteger();
        const int cert = wqry_cert_en->FieldByName(QStringLiteral("zeugnis_id"))->AsInteger();
        ShowCertPersonalForm();
        // The pointer is tested again because ShowCertPersonalForm returns nothing that would tell
        // whether the window exists.
        if (w_tuv_cert_personal_form)
            w_tuv_cert_personal_form->LocateCert(welder, cert);
    }
}

// Collects what the print needs from the current row and the last search. With an empty list the
// certificate type stays empty.
TTaskCertSelection Tw_tuv_schwaufgaben_form::CertSelection() const
{
    TTaskCertSelection s;
    if (wqry_cert_en->Active() && !wqry_cert_en->IsEmpty())
        s.CertType = wqry_cert_en->FieldByName(QStringLiteral("cert_type"))->AsString();
    s.WelderCondition = m_welderCondition;
    s.ValidityState = m_validityState;
    // Taken from the query and not from a fixed text, so the print follows a column the user has
    // sorted by.
    const QString order = wqry_cert_en->GetOrderByClause();
    s.SortText = order;
    s.TestPieceCondition = m_testPieceCondition;
    s.CertCondition = m_certCondition;
    return s;
}

void Tw_tuv_schwaufgaben_form::PrintCertList()
{
    // The page is changed first, so the list being printed is the one in view. The certificate
    // type comes from the current row, which means that the selected row has a say in the print.
    ui->PageControl->setCurrentWidget(ui->TabSheet_CERT);
    const TTaskCertSelection sel = CertSelection();
    PrintCertEnList(this, wqry_cert_en, sel.CertType, sel.WelderCondition, sel.ValidityState, sel.SortText,
                    sel.TestPieceCondition, sel.CertCondition);
}

void Tw_tuv_schwaufgaben_form::PrintWpsListOfTask()
{
    // Brings the printed list into view as PrintCertList does. Here only the dataset is handed
    // over, with no conditions or sort text beside it.
    ui->PageControl->setCurrentWidget(ui->TabSheet_WPS);
    PrintWpsList(this, wqry_wps);
}
