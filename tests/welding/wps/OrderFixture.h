/*
 * Gives each test its own database file and a data module connected to it, and works on that file
 * from two sides. The helpers for writing and reading open a short-lived engine connection per
 * call, apart from the data module, so a check sees what is stored in the file and not what a
 * window holds. SetUp connects the data module and remembers the input box hook; TearDown puts the
 * hook back and removes the windows before the data module goes. Rows have to be added before a
 * window or copy routine is expected to find them.
 */
#pragma once
// The delivered database with the data module, orders, seams and WPS written
// straight into the file, and readers of what the file holds: the ground of
// the tests of the orders window and of the copy routines.
#include "support/DeliveredDatabase.h"
#include "support/ScriptedMessageBoxes.h"

#include "welding/shell/dm_DataModule.h"
#include "welding/wps/w_qs_wps_auftrag.h"
#include "welding/wps/w_qs_wps_electric.h"

#include "common2/core/utlAbstractProcedures.h"
#include "platform/jet/JetEngine.h"

#include <QApplication>
#include <QStringList>

#include <gtest/gtest.h>
#include <memory>

class OrderFixture : public ::testing::Test
{
protected:
    // The key file must lie beside the program before the data module is made, since the data
    // module is given only the program's path and not the key.
    void SetUp() override
    {
        delivered.writeKeyFile();
        dm = std::make_unique<TDataMod>(nullptr, QStringList{"Tessaro"}, delivered.programFile());
        ASSERT_TRUE(dm->Connected());
        savedInputBox = AbstractProcedures.InputBoxExProc;
    }
    // Order matters: the windows are detached and deleted first, queued events are handled next,
    // and the data module goes last, so nothing of a window runs after it.
    void TearDown() override
    {
        AbstractProcedures.InputBoxExProc = savedInputBox;
        // The pointers are QPointers and turn null when a window is destroyed, so one that the
        // test has already closed and deleted is skipped and not deleted twice.
        for (QPointer<Tw_qs_wps_electric_form> *f : {&w_qs_wps_customer_form, &w_qs_wps_standard_form})
            if (*f) {
                (*f)->NE.MainSource = nullptr;
                delete f->data();
            }
        if (w_qs_wps_auftrag_form) {
            w_qs_wps_auftrag_form->NE.MainSource = nullptr;
            delete w_qs_wps_auftrag_form.data();
        }
        QApplication::processEvents();
        dm.reset();
    }

    void native(const QString &sql) const
    {
        JetDatabase engine;
        engine.open(delivered.fileName(), delivered.key(), false);
        engine.executeNative(sql);
    }
    QString text(const QString &sql) const
    {
        JetDatabase engine;
        engine.open(delivered.fileName(), delivered.key(), true);
        JetStatement st = engine.prepare(sql);
        return st.step() ? st.text(0) : QStringLiteral("<none>");
    }
    // Zero is ambiguous here: a missing row and a text that is no number give it as well as a
    // stored 0. Use text() where the difference counts.
    int number(const QString &sql) const { return text(sql).toInt(); }
    // One line per row of the query, its columns joined by "|".
    QStringList rows(const QString &sql) const
    {
        JetDatabase engine;
        engine.open(delivered.fileName(), delivered.key(), true);
        JetStatement st = engine.prepare(sql);
        QStringList out;
        while (st.step()) {
            QStringList cols;
            for (int c = 0; c < st.columnCount(); ++c)
                cols << st.text(c);
            out << cols.join(QLatin1Char('|'));
        }
        return out;
    }
    // Everything a copy may touch, keys included: equal before and after a
    // copy that must leave no trace.
    QStringList snapshot() const
    {
        QStringList all;
        for (const char *sql : {"SELECT * FROM qs_auftr ORDER BY auftrag_id", "SELECT * FROM qs_naht ORDER BY naht_id",
                                "SELECT * FROM qs_wps ORDER BY wps_id",
                                "SELECT * FROM qs_wpsna ORDER BY wps_nahtaufb_id",
                                "SELECT * FROM qs_wpsfl ORDER BY wps_swfolge_id",
                                "SELECT * FROM qs_keysv ORDER BY table_name"})
            all << rows(QLatin1String(sql));
        return all;
    }

    void addOrder(int id, const QString &nr, const QString &customer)
    {
        // The values are put between quotes unescaped, so a number or customer name must not
        // contain a single quote. Both go in with one arg() call, so a percent sign in the number
        // is not taken for the customer's place.
        native(QStringLiteral("INSERT INTO qs_auftr (auftrag_id, auftrags_nr, kunde, benennung, eingabedatum) "
                              "VALUES (%1, '%2', '%3', 'Behälter', '2024-03-05 00:00:00')")
                   .arg(id)
                   .arg(nr, customer));
    }
    // A seam and its WPS sharing the key `id`, with `buildUps` build-up rows
    // of two passes each (process "135" and "141", filler 0 and 7).
    void addWps(int id, int order, const QString &nr, int revision, const QString &kind = kWpsCustomer,
                int buildUps = 0)
    {
        // Both places marked %1 are filled by the one arg(id): id 5 gives seam key 5 and number
        // N-5.
        native(QStringLiteral("INSERT INTO qs_naht (naht_id, auftrag_id, naht_nr, werkstoff_1, durchmesser_1, "
                              "wanddicke_1) VALUES (%1, %2, 'N-%1', 0, 168.3, 7.1)")
                   .arg(id)
                   .arg(order));
        native(QStringLiteral("INSERT INTO qs_wps (wps_id, naht_id, wps_nr, revision, wps_type, nahtart, verwendung, "
                              "gb_durchm_von, gb_durchm_bis, gb_dicke_von, gb_dicke_bis, markiert_jn) VALUES "
                              "(%1, %1, '%2', %3, '%4', 'BW', 'Rohr', 0, 50, 3, 12, 1)")
                   .arg(id)
                   .arg(nr)
                   .arg(revision)
                   .arg(kind));
        for (int b = 1; b <= buildUps; ++b) {
            // Keys are derived from the WPS key: id 5 with b = 2 gives build-up 52 and passes 521
            // and 522. Up to ten build-ups keep neighbouring ids apart; an eleventh of id 5 would
            // be 61, the first one of id 6.
            const int key = id * 10 + b;
            native(QStringLiteral("INSERT INTO qs_wpsna (wps_nahtaufb_id, wps_id, nahtaufbau, ordnungszahl) "
                                  "VALUES (%1, %2, 'Lage %3', %4)")
                       .arg(key)
                       .arg(id)
                       .arg(b)
                       .arg(b * 10));
            native(QStringLiteral("INSERT INTO qs_wpsfl (wps_swfolge_id, wps_nahtaufb_id, prozess, strom_von, "
                                  "strom_bis) VALUES (%1, %2, '135', 90, 120)")
                       .arg(key * 10 + 1)
                       .arg(key));
            native(QStringLiteral("INSERT INTO qs_wpsfl (wps_swfolge_id, wps_nahtaufb_id, prozess, szw_id) "
                                  "VALUES (%1, %2, '141', 7)")
                       .arg(key * 10 + 2)
                       .arg(key));
        }
    }
    // Any insert of a pass with that process fails in the database.
    void failPassesOfProcess(const QString &process)
    {
        // ABORT undoes the failing insert but leaves an open transaction standing, so the code
        // under test has to roll back itself. The trigger also hits addWps, so add the rows first.
        // With "141" a copy fails after the "135" pass of the same build-up went in.
        native(QStringLiteral("CREATE TRIGGER injected_failure BEFORE INSERT ON qs_wpsfl WHEN NEW.prozess='%1' "
                              "BEGIN SELECT RAISE(ABORT, 'injected failure'); END")
                   .arg(process));
    }
    // The input box answers with `value` (true) or is cancelled (false).
    void scriptInputBox(bool confirm, const QString &value = QString())
    {
        // The hook holds a pointer to this fixture, which is why TearDown must restore the saved
        // one. It neither calls the validation callback nor enforces the maximum length; the
        // length is only recorded.
        AbstractProcedures.InputBoxExProc = [this, confirm, value](QWidget *, const QString &caption,
                                                                   const QString &prompt, QString &v, int maxLength,
                                                                   const TInputBoxExValidateEvent &, quint8 flags) {
            inputPrompt = prompt;
            // Taken before the answer overwrites v, so it is the text the program proposed. A
            // cancelled box leaves v as it was.
            inputProposal = v;
            inputCaption = caption;
            inputMaxLength = maxLength;
            inputFlags = flags;
            if (confirm)
                v = value;
            return confirm;
        };
    }
    // Gives null when no window came, so a test has to check the result before using it.
    Tw_qs_wps_auftrag_form *openOrders()
    {
        Tw_qs_wps_auftrag_form *f = ShowAuftragForm();
        if (f)
            f->SetEditingAllowed(true);
        return f;
    }

    // Declared first, so the units are initialised before the database and data module exist and
    // finalised after both are gone.
    WeldingUnits units;
    DeliveredDatabase delivered;
    std::unique_ptr<TDataMod> dm;
    TInputBoxExProc savedInputBox;
    QString inputPrompt, inputProposal, inputCaption;
    int inputMaxLength = 0;
    quint8 inputFlags = 0;
};
