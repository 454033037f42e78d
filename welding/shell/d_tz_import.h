#pragma once
// The old-data takeover: replaces every row of the program's tables with
// those of the older database. It runs only for the administrator with every
// other window closed, writes a dated backup copy of the database first, and
// empties and fills all tables in one transaction, so a failure anywhere
// leaves the database as it was (the backup stays).
#include "common/utlStdForm.h"

#include <QDate>
#include <memory>

namespace Ui {
class Td_tz_import_dlg;
}
class Tdm_tz_old_bde_datamod;
class TADOConnection;

class Td_tz_import_dlg : public TkvcEachForm
{
    Q_OBJECT
public:
    explicit Td_tz_import_dlg(TADOConnection *target, QWidget *parent = nullptr);
    ~Td_tz_import_dlg() override;

    // Connects the old database (run once the dialog is shown).
    void ConnectOldDatabase();
    // The button: closes when finished, otherwise asks and runs the takeover.
    void b_okClick();
    bool Finished() const { return m_finished; }
    QString LogText() const;
    Tdm_tz_old_bde_datamod *DataModule() const { return m_dm; }

    std::unique_ptr<Ui::Td_tz_import_dlg> ui;

protected:
    void LoadResource() override;
    void showEvent(QShowEvent *event) override;

private:
    void log(const QString &line);
    // The dated backup copy; its path, or empty when none was made (the user told why).
    QString makeBackup();
    void runTakeover();

    TADOConnection *m_target;
    Tdm_tz_old_bde_datamod *m_dm = nullptr;
    bool m_finished = false;
    bool m_connectPosted = false;
};

// The backup name for a database file on a day: path without ending + "yyyy-mm-dd"
// (then "_2" to "_99") + ".mdb", the first that does not exist; empty when all do.
QString TakeoverBackupName(const QString &databaseFile, const QDate &day);

// Opens the dialog, for the administrator only and only when no other window is open.
void ShowImportDlg(QWidget *owner, TADOConnection *target = nullptr);
