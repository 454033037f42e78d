#pragma once
// The main window and the data module on the delivered database, logged in
// as the administrator, for the tests of the master-data windows; the six
// windows as one table of cases, each with what it needs to be driven alike.
#include "support/DeliveredDatabase.h"
#include "support/ScriptedMessageBoxes.h"

#include "welding/masterdata/w_qs_man_base.h"
#include "welding/masterdata/w_qs_man_gas.h"
#include "welding/masterdata/w_qs_man_normblatt.h"
#include "welding/masterdata/w_qs_man_pulver.h"
#include "welding/masterdata/w_qs_man_szw.h"
#include "welding/masterdata/w_qs_man_werkstoff.h"
#include "welding/masterdata/w_tuv_man_firma.h"
#include "welding/shell/dm_DataModule.h"
#include "welding/shell/m_qs_main.h"

#include "common/w_com_perm_ado.h"
#include "common2/adodb/mmADOQuery.h"
#include "common2/core/utlLocalize.h"
#include "common2/db/utlStdDB.h"
#include "common2/db/utlStdDBText.h"
#include "platform/data/DB.h"

#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QToolButton>

#include <functional>
#include <gtest/gtest.h>
#include <memory>

// One master window: its button on the "Stammdaten" page, its open window,
// its table, a text column the tests fill, the table's shared lookup, and a
// statement that makes a row of another table refer to key %1 (each case
// its own row, so that the cases can share one database).
struct MasterCase
{
    const char *Name;
    const char *Button;
    std::function<TMasterDataForm *()> Window;
    std::function<void()> Close;
    const char *Table;
    const char *Key;
    const char *Text;
    std::function<TDataSet *()> Lookup;
    const char *Referrer;
    // The report's German and English titles and one of its column titles.
    const char *TitleDe, *TitleEn;
};

template <class F> std::function<void()> closer(QPointer<F> &ref)
{
    return [&ref] {
        if (!ref)
            return;
        if (QWidget *frame = ref->MDISubWindow())
            delete frame;
        else
            delete ref.data();
    };
}

inline const std::vector<MasterCase> &MasterCases()
{
    static const std::vector<MasterCase> cases = {
        {"materials", "lob_ManWerkstoff", [] { return w_qs_man_werkstoff_form.data(); },
         closer(w_qs_man_werkstoff_form), "qs_stoff", "werkstoff_id", "bezeichnung",
         [] { return DataMod->wqry_man_werkstoff; }, "INSERT INTO qs_naht (naht_id, werkstoff_1) VALUES (900, %1)",
         "Liste der Werkstoffe", "List of materials"},
        {"gases", "lob_ManGas", [] { return w_qs_man_gas_form.data(); }, closer(w_qs_man_gas_form), "qs_gas", "gas_id",
         "kurzbezeichnung", [] { return DataMod->wqry_man_gas; }, "INSERT INTO qs_pqr (pqr_id, gas1) VALUES (900, %1)",
         "Liste der Gase", "List of gases"},
        {"fluxes", "lob_ManPulver", [] { return w_qs_man_pulver_form.data(); }, closer(w_qs_man_pulver_form),
         "qs_pulvr", "schwpulver_id", "herstellerbez", [] { return DataMod->wqry_man_pulver; },
         "INSERT INTO qs_pqr (pqr_id, pulver) VALUES (901, %1)", "Liste der Schweißpulver", "List of welding fluxes"},
        {"filler metals", "lob_ManSZW", [] { return w_qs_man_szw_form.data(); }, closer(w_qs_man_szw_form), "qs_szw",
         "szw_id", "herstellerbez", [] { return DataMod->wqry_man_szw; },
         "INSERT INTO qs_pqr (pqr_id, szw1) VALUES (902, %1)", "Liste der Schweißzusatzwerkstoffe",
         "List of weld filler materials"},
        {"standards", "lob_ManNormblatt", [] { return w_qs_man_normblatt_form.data(); },
         closer(w_qs_man_normblatt_form), "qs_blatt", "normblatt_id", "normblatt_name",
         [] { return DataMod->wqry_man_normblatt; },
         "INSERT INTO qs_stoff (werkstoff_id, normblatt_id) VALUES (900, %1)", "Liste der Werkstoffnormen",
         "List of material standards"},
        {"employers", "lob_ManFirma", [] { return w_tuv_man_firma_form.data(); }, closer(w_tuv_man_firma_form),
         "qs_firma", "firma_id", "name", [] { return DataMod->wqry_man_firma; },
         "INSERT INTO qs_persn (schweisser_id, firma_id) VALUES (900, %1)", "Arbeitgeber", "Employer"},
    };
    return cases;
}

class MasterFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetCurrentLanguage(7);
        delivered.writeKeyFile();
        form.reset(CreateForm<TMainForm>());
        dm = std::make_unique<TDataMod>(nullptr, QStringList{"Tessaro"}, delivered.programFile());
        ASSERT_TRUE(dm->Connected());
        form->show();
        SetCurrentUserName(kAdministratorName);
    }
    void TearDown() override
    {
        for (const MasterCase &c : MasterCases())
            c.Close();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        SetCurrentUserName(QString());
        if (form)
            form->SetAskOnClose(false);
        form.reset();
        dm.reset();
        SetCurrentLanguage(7);
    }
    // Opens the window from its button on the "Stammdaten" page.
    TMasterDataForm *open(const MasterCase &c)
    {
        QToolButton *b = form->ModuleButton(QLatin1String(c.Button));
        EXPECT_TRUE(b && b->isEnabled()) << c.Button;
        if (b)
            b->click();
        TMasterDataForm *w = c.Window();
        EXPECT_NE(w, nullptr) << c.Name;
        return w;
    }
    // The window with editing unlocked.
    TMasterDataForm *openForEditing(const MasterCase &c)
    {
        TMasterDataForm *w = open(c);
        if (w)
            NESetEditingAllowed(w->NE, true);
        return w;
    }
    static void exec(const QString &sql) { ASSERT_TRUE(ExecSQL(sql, sqlInsertExec)) << sql.toStdString(); }
    static int count(const MasterCase &c, const QString &where)
    {
        return GetSQLIntegerDef(
            QStringLiteral("SELECT COUNT(*) FROM kv.%1 WHERE %2").arg(QLatin1String(c.Table), where));
    }
    // A row of the case's table with key `key` and `text` in its text column.
    static void insertRow(const MasterCase &c, int key, const QString &text)
    {
        exec(QStringLiteral("INSERT INTO kv.%1 (%2, %3) VALUES (%4, %5)")
                 .arg(QLatin1String(c.Table), QLatin1String(c.Key), QLatin1String(c.Text))
                 .arg(key)
                 .arg(SQLStr(text)));
    }

    WeldingUnits units;
    DeliveredDatabase delivered;
    std::unique_ptr<TMainForm> form;
    std::unique_ptr<TDataMod> dm;
};
