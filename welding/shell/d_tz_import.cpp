/*
 * Replaces the data of the current database with that of an old one, through a modal dialog with a
 * log. ShowImportDlg checks the conditions and opens the dialog, which connects to the source
 * after it appears; the button then asks for consent and starts runTakeover. That makes a backup
 * copy first, then clears and refills the tables in one transaction. m_finished and the state of
 * the connection decide whether the button starts the work or closes the dialog.
 */
#include "welding/shell/d_tz_import.h"
#include "ui_d_tz_import.h"

#include "welding/shell/dm_DataModule.h"
#include "welding/shell/dm_tz_old_bde.h"
#include "welding/shell/m_qs_main.h"

#include "common2/core/utlLocalize.h"
#include "platform/data/ADODB.h"
#include "platform/win/MessageBoxService.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMdiArea>
#include <QMenu>
#include <QTimer>

namespace {

struct WaitCursor
{
    WaitCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QGuiApplication::restoreOverrideCursor(); }
};

QString caption()
{
    return LangText(QStringLiteral("Übernahme der Altdaten aus Sybase"),
                    QStringLiteral("Transfer of old data from Sybase"));
}

// Every window but the owner that is open: document windows of the owner's
// window area, and other windows of their own.
bool otherWindowsOpen(QWidget *owner)
{
    if (owner)
        for (QMdiArea *area : owner->findChildren<QMdiArea *>())
            for (QWidget *sub : area->subWindowList())
                if (sub->isVisible()) // a closed window may wait to be deleted
                    return true;
    // This second pass finds windows outside the owner's area. Hidden windows, menus, tooltips and
    // popups do not count.
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (!w->isVisible() || w == owner || qobject_cast<QMenu *>(w) || w->windowType() == Qt::ToolTip
            || w->windowType() == Qt::Popup)
            continue;
        // The owner may be a child widget; the window it sits in is then not another window.
        if (owner && w == owner->window())
            continue;
        return true;
    }
    return false;
}

} // namespace

// For /data/kv.db the names tried are /data/kv, the day and ".mdb", then the same with "_2" up to
// "_99" before the ending. The first one not yet taken is returned, so earlier copies of the day
// are kept; an empty result means that all 99 are taken.
QString TakeoverBackupName(const QString &databaseFile, const QDate &day)
{
    const QFileInfo info(databaseFile);
    const QString stem =
        info.suffix().isEmpty() ? info.filePath() : info.path() + QLatin1Char('/') + info.completeBaseName();
    const QString date = day.toString(QStringLiteral("yyyy-MM-dd"));
    for (int n = 1; n <= 99; ++n) {
        const QString name = stem + date + (n == 1 ? QString() : QStringLiteral("_%1").arg(n)) + QStringLiteral(".mdb");
        if (!QFileInfo::exists(name))
            return name;
    }
    return QString();
}

Td_tz_import_dlg::Td_tz_import_dlg(TADOConnection *target, QWidget *parent) : TkvcEachForm(parent), m_target(target)
{
    setObjectName(QStringLiteral("d_tz_import_dlg"));
    SetPosition(poMainFormCenter);
}

Td_tz_import_dlg::~Td_tz_import_dlg() = default;

void Td_tz_import_dlg::LoadResource()
{
    ui = std::make_unique<Ui::Td_tz_import_dlg>();
    ui->setupUi(this);
    SetCaption(caption());
    ui->b_ok->setText(LangText(QStringLiteral("Übernehmen"), QStringLiteral("Continue")));
    connect(ui->b_ok, &QPushButton::clicked, this, [this] { b_okClick(); });
    // The dialog is the parent of the data module, so the Log callback's pointer to the dialog
    // stays valid while the module works.
    m_dm = new Tdm_tz_old_bde_datamod(m_target, this);
    m_dm->Log = [this](const QString &line) { log(line); };
}

void Td_tz_import_dlg::showEvent(QShowEvent *event)
{
    TkvcEachForm::showEvent(event);
    // The connection is made once the dialog has been painted.
    if (!m_connectPosted) {
        // The flag keeps a second show event from connecting again.
        m_connectPosted = true;
        QTimer::singleShot(0, this, [this] { ConnectOldDatabase(); });
    }
}

void Td_tz_import_dlg::log(const QString &line)
{
    ui->mm_log->appendPlainText(line);
    // The takeover runs in the interface thread, so the log would not be repainted without this.
    // User input is held back, so no click can start or close anything halfway through.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

QString Td_tz_import_dlg::LogText() const
{
    return ui->mm_log->toPlainText();
}

void Td_tz_import_dlg::ConnectOldDatabase()
{
    // Also set here, so that a direct call before the dialog is shown does not lead to a second
    // connection.
    m_connectPosted = true;
    WaitCursor wait;
    try {
        m_dm->Connect();
        log(LangText(QStringLiteral("Sybase-Datenbank ist verbunden"), QStringLiteral("Sybase database is connected")));
        ui->b_ok->setText(LangText(QStringLiteral("Übernehmen"), QStringLiteral("Continue")));
    } catch (const std::exception &e) {
        // Without a source there is nothing to transfer: the next click on the button only closes
        // the dialog.
        m_finished = true;
        log(LangText(QStringLiteral("Sybase-Datenbank ist nicht verbunden"),
                     QStringLiteral("Sybase database is not connected")));
        // The reason names the data source only, never its credentials.
        log(QString::fromUtf8(e.what()));
        ui->b_ok->setText(LangText(QStringLiteral("Abrechen"), QStringLiteral("Cancel")));
    }
}

void Td_tz_import_dlg::b_okClick()
{
    if (m_finished || !m_dm->Connected()) {
        close();
        return;
    }
    ui->b_ok->setEnabled(false);
    // Gives the button back on every way out, a refusal included. It is disabled meanwhile so that
    // a second click cannot start the work again.
    struct Enable
    {
        QPushButton *b;
        ~Enable() { b->setEnabled(true); }
    } enable{ui->b_ok};
    // Any answer but Yes returns with m_finished still false, so the user can press the button
    // again.
    if (MessageDlg(LangText(QStringLiteral("Alle aktuellen Daten werden gelöscht\r\nTrotzdem fortfahren ?"),
                            QStringLiteral("All actual data will be deleted\r\nAre you sure ?")),
                   mtWarning, mbYes | mbNo, QString(), this)
        != mrYes)
        return;
    // By the time the handler runs, the guard in runTakeover has already rolled back an unfinished
    // transaction.
    try {
        runTakeover();
    } catch (const std::exception &e) {
        const QString text = QString::fromUtf8(e.what());
        log(text);
        MessageDlg(text, mtError, mbOK, QString(), this);
    }
    // Reached after a success, a failed backup and an error alike: the dialog makes one attempt,
    // and the next click closes it.
    m_finished = true;
    ui->b_ok->setText(LangText(QStringLiteral("Beenden"), QStringLiteral("End")));
}

QString Td_tz_import_dlg::makeBackup()
{
    // Without a target or an existing file no backup is possible. The empty result tells
    // runTakeover to stop.
    const QString source = m_target ? m_target->DataSourceName() : QString();
    if (source.isEmpty() || !QFileInfo::exists(source)) {
        MessageDlg(LangText(QStringLiteral("Die Datenbankdatei ist nicht bekannt: es wird nichts übernommen."),
                            QStringLiteral("The database file is not known: nothing is transferred.")),
                   mtError, mbOK, QString(), this);
        return QString();
    }
    const QString backup = TakeoverBackupName(source, QDate::currentDate());
    if (backup.isEmpty()) {
        const QString text = LangText(
            QStringLiteral("Alle Namen für die Sicherungskopie von heute (bis \"_99\") sind vergeben: es wurde nichts "
                           "gelöscht und nichts übernommen.\r\nVerschieben Sie alte Sicherungskopien und versuchen "
                           "Sie es erneut."),
            QStringLiteral("Every name for today's backup copy (up to \"_99\") is taken: nothing was deleted and "
                           "nothing transferred.\r\nMove old backup copies away and try again."));
        log(text);
        MessageDlg(text, mtError, mbOK, QString(), this);
        return QString();
    }
    WaitCursor wait;
    // Everything committed goes into the database file itself before it is copied.
    JetStatement checkpoint = m_target->Engine().prepareNative(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
    // The first column of the checkpoint's result is its busy flag. Anything but 0 means that
    // another connection kept it from finishing, so the file alone might lack committed data.
    const bool busy = checkpoint.step() && checkpoint.int64(0) != 0;
    // Ends the statement before the file is copied.
    checkpoint = JetStatement();
    if (busy || !QFile::copy(source, backup)) {
        QFile::remove(backup);
        const QString text = LangText(QStringLiteral("Die Sicherungskopie %1 konnte nicht geschrieben werden: es wurde "
                                                     "nichts gelöscht."),
                                      QStringLiteral("The backup copy %1 could not be written: nothing was deleted."))
                                 .arg(backup);
        log(text);
        MessageDlg(text, mtError, mbOK, QString(), this);
        return QString();
    }
    log(LangText(QStringLiteral("MS-Jet-Datenbank gespeichert in %1"), QStringLiteral("MS-Jet database saved in %1"))
            .arg(backup));
    return backup;
}

void Td_tz_import_dlg::runTakeover()
{
    // Nothing has been deleted up to here, so a failed backup leaves the database as it was.
    if (makeBackup().isEmpty())
        return;
    WaitCursor wait;
    // One transaction: the database is either taken over whole or left as it was.
    m_target->BeginTrans();
    bool committed = false;
    // Undoes the work when an exception leaves the function before committed is set, a failed
    // commit included. It holds a reference to the flag and so sees the later change.
    // InTransaction avoids a rollback where no transaction is open any more.
    struct Rollback
    {
        TADOConnection *c;
        bool &done;
        ~Rollback()
        {
            if (!done && c->InTransaction())
                c->RollbackTrans();
        }
    } rollback{m_target, committed};
    // All tables are cleared before the first one is filled, each pass in its own order, so no
    // copied row meets an old one.
    for (const QString &table : TakeoverDeleteOrder())
        m_dm->ClearTable(table);
    for (const QString &table : TakeoverCopyOrder())
        m_dm->CopyTable(table);
    m_target->CommitTrans();
    // Set before the lookups are reloaded: an error there is still reported, but the new data is
    // already permanent.
    committed = true;
    // The shared lookups still hold the replaced rows: a stale one picked
    // would store a key that no longer exists.
    if (DataMod && DataMod->db_ADO == m_target)
        DataMod->ReloadSharedData();
}

void ShowImportDlg(QWidget *owner, TADOConnection *target)
{
    // A caller may leave out the target; the shared data module's connection is used then. Without
    // an open connection the call ends silently.
    if (!target && DataMod)
        target = DataMod->db_ADO;
    if (!target || !target->Connected())
        return;
    // Open windows could still show or hold rows that the takeover deletes.
    if (otherWindowsOpen(owner)) {
        MessageDlg(LangText(QStringLiteral("Die Übernahme der Altdaten ist nur möglich, wenn alle anderen Fenster "
                                           "geschlossen sind."),
                            QStringLiteral("Old data can be transferred only while every other window is closed.")),
                   mtInformation, mbOK, QString(), owner);
        return;
    }
    // Checked before the dialog exists, so other users do not even cause a connection to the old
    // database.
    if (!AdministratorLoggedIn()) {
        MessageDlg(LangText(QStringLiteral("Die Übernahme der Altdaten ist nur dem Administrator erlaubt."),
                            QStringLiteral("Only the administrator may transfer old data.")),
                   mtInformation, mbOK, QString(), owner);
        return;
    }
    std::unique_ptr<Td_tz_import_dlg> dlg(new Td_tz_import_dlg(target, owner));
    dlg->initialise();
    dlg->ShowModal();
}
