/*
 * Logs users in against one database table, answers how many rights a window gets, and shows the
 * dialog window in which users are added, removed and given passwords. Free functions build short
 * queries through BoundQuery and work on the stored hashes; the window keeps its own open query
 * bound to the list. Each step depends on one of two table layouts, chosen by the fwdbUseX_userpr
 * option. PermissionHook, once installed by w_com_perm_ado_Initialize, leads a rights request to
 * GetFormRights, which may open a login dialog and then remembers the user in g_currentUser. Later
 * requests are answered from that name until w_com_perm_ado_Finalize clears it.
 */
#include "common/w_com_perm_ado.h"

#include "common/kvcDBListControl.h"
#include "common/utlLoginDlg.h"
#include "common/utlStdDataSets.h"
#include "common/utlTpLockBoxCrypt.h"
#include "common2/core/kvcCommonComp.h"
#include "common2/core/kvcDBFramework.h"
#include "common2/core/utlGuardedSlot.h"
#include "common2/core/utlLocalize.h"
#include "common2/db/utlAbstractDB.h"
#include "common2/db/utlStdDB.h"
#include "platform/data/DB.h"
#include "platform/vcl/ImgList.h"
#include "platform/vcl/SysUtils.h"
#include "platform/widgets/Forms.h"
#include "platform/win/MessageBoxService.h"
#include "ui_w_com_perm_ado.h"

#include <QApplication>
#include <QHeaderView>
#include <QPushButton>
#include <QStyle>
#include <QVariantMap>

const QString kAdministratorName = QStringLiteral("Administrator");

// The database compares names without regard to case, so the program does too
// wherever a name stands for the administrator's row.
static bool isAdministratorName(const QString &name)
{
    return name.compare(kAdministratorName, Qt::CaseInsensitive) == 0;
}

// This name has two roles. As the formname value it marks the rows that hold a user's password in
// the shared layout, and as the argument of GetFormRights it asks for the right to manage users
// rather than for the rights of an ordinary window.
const QString kLoginFormName = QStringLiteral("#login");

QPointer<Tw_com_perm_form> w_com_perm_form;

namespace {
// Empty means that nobody is logged in. It is set after a successful login, by SetCurrentUserName,
// or when the first administrator has been created in the window; the password itself is not kept.
QString g_currentUser;

bool usersInRightsTable(TkvcDBFramework *fw)
{
    // Without a framework the answer is false, so the helpers below fall back to the layout with a
    // password column.
    return fw && fw->Options().testFlag(fwdbUseX_userpr);
}

bool permDlgEnabled()
{
    TkvcDBFramework *fw = KvcDBFramework(nullptr);
    return fw && fw->Options().testFlag(fwdbEnablePermDlg);
}

// The column that holds the hash in either layout.
QString hashColumn(TkvcDBFramework *fw)
{
    return usersInRightsTable(fw) ? QStringLiteral("tablename") : QStringLiteral("password");
}

// The condition that picks the user rows (with ":f" bound to "#login").
QString userRowsWhere(TkvcDBFramework *fw)
{
    // The second form is a condition that holds for every row. It is there so that callers can
    // append " AND username = :u" in either layout without asking whether a WHERE has been written
    // already.
    return usersInRightsTable(fw) ? QStringLiteral(" WHERE formname = :f") : QStringLiteral(" WHERE 1 = 1");
}

// A new query with the statement and its parameters bound; freed by the guard's owner.
struct BoundQuery
{
    TDataSet *query = nullptr;
    TAbstractDBComponets *services = nullptr;
    // The query is freed on every way out, also when prepare throws after the query was made. That
    // works because prepare fills in services before it asks for the query.
    ~BoundQuery()
    {
        if (query && services)
            services->FreeQuery(query);
    }
};

// Throws when the query cannot be made or the statement cannot be set, so callers never go on with
// a half-prepared one. Only parameters whose ":name" occurs in the text are bound: for a table
// with a password column the statement has no ":f", and the "f" that userParams supplies is passed
// over. The names are found by plain text search and are case-sensitive.
void prepare(BoundQuery &q, TSQLStringType kind, const QString &sql, const QVariantMap &params)
{
    q.services = GetDBComponents(nullptr);
    if (!GetStdQuery(q.query, gqoNew, nullptr) || !q.query)
        throw EDatabaseError(QStringLiteral("No query can be made for the user table"));
    QString text = sql;
    if (!q.services->SetSQLEx(q.query, kind, text, TkvcOpenOptions()))
        throw EDatabaseError(QStringLiteral("Cannot set the statement: %1").arg(sql));
    for (auto it = params.cbegin(); it != params.cend(); ++it)
        if (sql.contains(QLatin1Char(':') + it.key()))
            q.services->SetParam(q.query, it.key(), it.value(), ftString);
}

// The values of one column of the rows the SELECT finds.
QStringList selectColumn(const QString &sql, const QVariantMap &params)
{
    // The values are copied into a list, so they outlive the query, which is freed on return. An
    // empty list means that no row matched; a failed read throws instead, and the two cases cannot
    // be confused.
    BoundQuery q;
    prepare(q, sqlSelect, sql, params);
    QStringList values;
    if (OpenDataSet(q.query, kooReraise) != kdbOk)
        throw EDatabaseError(QStringLiteral("Cannot read the user table"));
    for (q.query->First(); !q.query->Eof(); q.query->Next())
        values << q.query->Fields()->Fields(0)->AsString();
    return values;
}

int execStatement(const QString &sql, const QVariantMap &params)
{
    BoundQuery q;
    prepare(q, sqlRawExec, sql, params);
    if (q.services->ExecQuery(q.query, kooReraise) != kdbOk)
        throw EDatabaseError(QStringLiteral("Cannot write the user table"));
    // The count matters to replaceHash, whose callers take zero rows as a refused change.
    return q.services->GetRowsAffected(q.query);
}

QVariantMap userParams(const QString &userName)
{
    return {{QStringLiteral("f"), kLoginFormName}, {QStringLiteral("u"), userName}};
}

QStringList storedHashes(const QString &userName)
{
    // With no framework no hash is found, so the user counts as unknown and password checks fail.
    // The result is a list because nothing here limits a name to one row; the password checks try
    // each hash in turn.
    TkvcDBFramework *fw = KvcDBFramework(nullptr);
    if (!fw)
        return {};
    return selectColumn(QStringLiteral("SELECT ") + hashColumn(fw) + QStringLiteral(" FROM ") + fw->UserPermTableName()
                            + userRowsWhere(fw) + QStringLiteral(" AND username = :u"),
                        userParams(userName));
}

// Replaces the stored hash `oldHash` of the user by `newHash`; the rows changed.
int replaceHash(const QString &userName, const QString &oldHash, const QString &newHash)
{
    // The old hash is part of the condition, so the update succeeds only while the row still holds
    // the hash that was verified. If it was changed in the meantime, no row matches and the result
    // is 0. The framework must exist when this is called, as its table name is used without a
    // test.
    TkvcDBFramework *fw = KvcDBFramework(nullptr);
    QVariantMap params = userParams(userName);
    params.insert(QStringLiteral("o"), oldHash);
    params.insert(QStringLiteral("n"), newHash);
    return execStatement(QStringLiteral("UPDATE ") + fw->UserPermTableName() + QStringLiteral(" SET ") + hashColumn(fw)
                             + QStringLiteral(" = :n") + userRowsWhere(fw) + QStringLiteral(" AND username = :u AND ")
                             + hashColumn(fw) + QStringLiteral(" = :o"),
                         params);
}

bool runLogin(const QString &title, const QString &hint, QString &userName, quint16 options)
{
    // The typed password stays in this function. LoginCheck has already compared it while the
    // dialog was open, so callers need only the result and the user name.
    QString password;
    return ShowLoginDialog(Application::MainForm(), title, hint, userName, password, 32, 32, LoginCheck, options);
}
}

int GetLoginState(QString &userName)
{
    userName = g_currentUser;
    if (g_currentUser.isEmpty())
        return lsNobody;
    return g_currentUser == kAdministratorName ? lsAdministrator : lsUser;
}

QString CurrentUserName()
{
    return g_currentUser;
}
void SetCurrentUserName(const QString &userName)
{
    g_currentUser = userName;
}

bool UserExists(const QString &userName)
{
    return !storedHashes(userName).isEmpty();
}

bool NoUsersYet()
{
    // No framework counts as no users. The empty name given to userParams has no effect, since the
    // statement contains no ":u" and prepare leaves that parameter out.
    TkvcDBFramework *fw = KvcDBFramework(nullptr);
    if (!fw)
        return true;
    return selectColumn(QStringLiteral("SELECT username FROM ") + fw->UserPermTableName() + userRowsWhere(fw),
                        userParams(QString()))
        .isEmpty();
}

bool CheckUserPassword(const QString &userName, const QString &password)
{
    // Empty input is turned down before the table is read, so a stored hash is never compared with
    // an empty password.
    if (userName.isEmpty() || password.isEmpty())
        return false;
    for (const QString &stored : storedHashes(userName)) {
        if (!VerifyLoginPassword(password, userName, stored))
            continue;
        // The plain password is at hand only during a successful check, so this is the moment to
        // renew the hash. The row count is ignored: if another session has changed the row first,
        // the login still counts, because the password did match.
        if (NeedsPasswordRehash(stored))
            replaceHash(userName, stored, MakeLoginPasswordHash(password));
        return true;
    }
    return false;
}

bool ChangeUserPassword(const QString &userName, const QString &oldPassword, const QString &newPassword)
{
    if (userName.isEmpty() || newPassword.isEmpty())
        return false;
    // The new hash goes into the row whose hash accepted the old password. Verification and
    // writing are two statements, and the condition on the old hash in replaceHash links them:
    // when the row has changed between them the result is False.
    for (const QString &stored : storedHashes(userName))
        if (VerifyLoginPassword(oldPassword, userName, stored))
            return replaceHash(userName, stored, MakeLoginPasswordHash(newPassword)) > 0;
    return false;
}

quint16 GetUserRights(const QString &userName)
{
    TkvcDBFramework *fw = KvcDBFramework(nullptr);
    // 63 has the six lowest bits set and stands for full rights here. It is given without a
    // framework and, in the layout that has no rights column, to every user who exists; an unknown
    // user gets 0.
    if (!fw)
        return 63;
    if (!usersInRightsTable(fw))
        return UserExists(userName) ? 63 : 0;
    const QStringList values = selectColumn(QStringLiteral("SELECT prohibition FROM ") + fw->UserPermTableName()
                                                + QStringLiteral(" WHERE formname = :f AND username = :u"),
                                            userParams(userName));
    // Only the first row counts. A value that is not a number converts to 0 and so gives no
    // rights.
    return values.isEmpty() ? 0 : quint16(values.first().toInt());
}

int LoginCheck(QString &userName, QString &password, QString &, QString &hint, quint8 code)
{
    // The result is 0 to accept and 1 to refuse. Codes 0 and 4 only look whether both fields are
    // filled, and code 6 alone reads the database; other codes are accepted unseen.
    switch (code) {
    case 0:
    case 4:
        hint = LangText(QStringLiteral("Benutzername und Kennwort eingeben"),
                        QStringLiteral("Enter user name and password"));
        return userName.isEmpty() || password.isEmpty();
    case 6:
        // One answer for a wrong name and a wrong password alike.
        if (!userName.isEmpty() && !password.isEmpty() && CheckUserPassword(userName, password))
            return 0;
        hint = LangText(QStringLiteral("Kennwort ist nicht korrekt"), QStringLiteral("Incorrect password"));
        return 1;
    default: return 0;
    }
}

int ChangeOwnPasswordCheck(QString &userName, QString &password, QString &confirmation, QString &hint, quint8 code)
{
    const QString enterOld = LangText(QStringLiteral("Altes Kennwort eingeben"), QStringLiteral("Enter old password"));
    // Code 6 checks the old password and code 7 writes the new one. Each reads the stored hash
    // afresh, so a hash that CheckUserPassword renewed during code 6 is the one that
    // ChangeUserPassword finds in code 7.
    switch (code) {
    case 0: hint = enterOld; return userName.isEmpty() || password.isEmpty();
    case 4: hint = enterOld; return password.isEmpty();
    case 5: return userName.isEmpty() || password.isEmpty() || confirmation != password;
    case 6:
        if (CheckUserPassword(userName, password)) {
            hint = LangText(QStringLiteral("Neues Kennwort bestätigen"), QStringLiteral("Confirm new password"));
            return 0;
        }
        hint = LangText(QStringLiteral("Kennwort ist nicht korrekt"), QStringLiteral("Incorrect password"));
        return 1;
    case 7:
        // The confirmation carries the accepted old password.
        if (!userName.isEmpty() && !password.isEmpty() && ChangeUserPassword(userName, confirmation, password))
            return 0;
        return 1;
    default: return 0;
    }
}

quint16 GetFormRights(const QString &name)
{
    // The order of the tests decides whether a dialog appears: no framework and a logged-in
    // administrator are answered at once, another user is looked up in the table, and only when
    // nobody is logged in does a login dialog open.
    if (!KvcDBFramework(nullptr))
        return 63;
    QString user;
    const int state = GetLoginState(user);
    if (state == lsAdministrator)
        return 63;
    if (state == lsUser) {
        if (name != kLoginFormName)
            return GetUserRights(user);
        // A user who is not the administrator gets the dialog for the own password in place of the
        // user management. The result is 0 whether or not the password was changed, so that
        // ShowPermissionForm does not open its window afterwards.
        QString userName = user, password;
        ShowLoginDialog(Application::MainForm(),
                        LangText(QStringLiteral("Kennwort ändern"), QStringLiteral("Change password")),
                        LangText(QStringLiteral("Altes Kennwort eingeben"), QStringLiteral("Enter old password")),
                        userName, password, 32, 32, ChangeOwnPasswordCheck, ldoUserDisabled | ldoChange);
        return 0;
    }
    if (name != kLoginFormName) {
        QString userName;
        if (!runLogin(
                QStringLiteral("Login"),
                LangText(QStringLiteral("Name und Kennwort eingeben"), QStringLiteral("Enter user name and password")),
                userName, ldoWaiting))
            return 0;
        g_currentUser = userName;
        // The window that asked gets what the user may do, not everything.
        return userName == kAdministratorName ? 63 : GetUserRights(userName);
    }
    // User management needs the administrator, so the name is preset and its field disabled; only
    // the password is asked for. A cancelled dialog gives 0 and leaves nobody logged in.
    QString userName = kAdministratorName;
    if (!runLogin(LangText(QStringLiteral("Nur für den Administrator"), QStringLiteral("Administrator only")),
                  LangText(QStringLiteral("Kennwort eingeben"), QStringLiteral("Enter password")), userName,
                  ldoWaiting | ldoUserDisabled))
        return 0;
    g_currentUser = kAdministratorName;
    return 63;
}

void PermissionHook(TkvcDBFramework *, QObject *form, TDataSet *, TAuthorities &rights, const QString &)
{
    // When there are no rights to narrow, or no form to name, the hook leaves early, which also
    // avoids a needless login dialog.
    if (!rights || !form)
        return;
    // Rights can only be taken away here, never added: if the caller offers 7 and the user's row
    // holds 5, then 7 & 5 leaves 5; if the row holds 63, the 7 stays.
    rights &= TAuthorities(GetFormRights(ClassNameOf(form)));
}

void GetPermMenuCaption(QString &caption)
{
    QString user;
    // The caption follows the branch GetFormRights will take for the same state: an ordinary user
    // is led to the password change, everybody else to the user management.
    if (GetLoginState(user) == lsUser)
        caption = LangText(QStringLiteral("Kennwort ändern"), QStringLiteral("Change password"));
    else
        caption = LangText(QStringLiteral("Zugriffsrechte"), QStringLiteral("Access rights"));
}

void ShowPermissionForm(QWidget *ownerForm)
{
    if (!KvcDBFramework(nullptr))
        return;
    // With an empty table no login could succeed, so the window opens without one, provided
    // fwdbEnablePermDlg is set; FormCreate then asks for the first administrator. Otherwise
    // GetFormRights decides, and it may show a login or password dialog before it answers.
    if (NoUsersYet()) {
        if (!permDlgEnabled())
            return;
    } else if (!(GetFormRights(kLoginFormName) & atInsert)) {
        return;
    }
    // The window deletes itself on closing, and the QPointer then becomes null by itself. Code
    // that uses w_com_perm_form must therefore test it first.
    w_com_perm_form = new Tw_com_perm_form(ownerForm);
    w_com_perm_form->setAttribute(Qt::WA_DeleteOnClose);
    w_com_perm_form->initialise();
    w_com_perm_form->ShowModal();
}

// --- the window --------------------------------------------------------------------

Tw_com_perm_form::Tw_com_perm_form(QWidget *parent) : TkvcEachForm(parent)
{
    setObjectName(QStringLiteral("w_com_perm_form"));
    SetPosition(poMainFormCenter);
}

// The destructor is defined here, and not in the header, because the unique_ptr to the generated
// Ui class needs the complete type to delete it.
Tw_com_perm_form::~Tw_com_perm_form()
{
    if (qry_perm)
        GetDBComponents(nullptr)->FreeQuery(qry_perm);
}

void Tw_com_perm_form::LoadResource()
{
    ui = std::make_unique<Ui::w_com_perm_form>();
    ui->setupUi(this);
    rlc_perm = ui->rlc_perm;
    b_new = ui->b_new;
    b_delete = ui->b_delete;
    b_password = ui->b_password;
    SetCaption(LangText(QStringLiteral("Zugriffsrechte"), QStringLiteral("Access rights")));
    auto *large = new TImageList(this);
    auto *small = new TImageList(this);
    for (TImageList *list : {large, small}) {
        // The order of the two icons is fixed: ListItemProc takes index 0 for the administrator
        // and index 1 for other users, in both image lists.
        list->Add(style()->standardIcon(QStyle::SP_ComputerIcon));
        list->Add(style()->standardIcon(QStyle::SP_FileIcon));
    }
    rlc_perm->SetLargeImages(large);
    rlc_perm->SetSmallImages(small);
    rlc_perm->setColumnCount(2);
    rlc_perm->setHeaderLabels({LangText(QStringLiteral("Benutzer"), QStringLiteral("User")), QStringLiteral("Status")});
    // The columns and with them the window grow with the font, so a larger
    // font shows both columns whole rather than scrolled.
    const int unit = rlc_perm->fontMetrics().averageCharWidth();
    rlc_perm->header()->resizeSection(0, 30 * unit);
    rlc_perm->header()->resizeSection(1, 15 * unit);
    // The minimum width is the two columns, 30 + 15 = 45 average characters, plus the frame on
    // both sides and room for a vertical scroll bar. At 7 pixels a character the columns take 210
    // + 105 = 315 pixels.
    rlc_perm->setMinimumWidth(45 * unit + 2 * rlc_perm->frameWidth()
                              + rlc_perm->style()->pixelMetric(QStyle::PM_ScrollBarExtent));
    rlc_perm->SetkvcKeyFieldName(QStringLiteral("Username"));
    rlc_perm->SetkvcCaptionFieldName(QStringLiteral("Username"));
    b_new->setText(LangText(QStringLiteral("Hinzufügen"), QStringLiteral("New")));
    b_delete->setText(LangText(QStringLiteral("Löschen"), QStringLiteral("Delete")));
    b_password->setText(LangText(QStringLiteral("Kennwort"), QStringLiteral("Password")));
    // A failing statement is reported, never let through the event loop.
    const QString context = QStringLiteral("w_com_perm_form");
    connect(b_new, &QPushButton::clicked, this, GuardedSlot(context, [this] { NewUser(); }));
    // The list is bound to the users' rows: its Insert and Delete keys and its
    // menu act on them as the buttons do.
    rlc_perm->SetkvcFlags(dblDeleteOnDel | dblPMenuInsert | dblPMenuDelete | dblInsertItemOnInsert
                          | dblDisableInsertEmpty | dblEnableUpdateLCDS | dblEnableDataLink);
    rlc_perm->kvcAddListControlItemProc = [this](TListItem *item, TDataSet *ds, TAddListControlItemProcContext context,
                                                 QString &) { ListItemProc(item, ds, context); };
    rlc_perm->kvcBeforeDeleteListControlItemProc = [](TListItem *item, TDataSet *, TBeforeDeleteLCItemAction &action,
                                                      QString &message) {
        const QString name = item ? item->text(0) : QString();
        // The administrator's row and a row without a name are not offered for deletion.
        // DeleteUser and UpdateButtons apply the same test, so keep the three in step when the
        // rule changes.
        if (name.isEmpty() || isAdministratorName(name)) {
            action = bdiNone;
            return;
        }
        action = bdiMessage;
        message = LangText(QStringLiteral("Benutzer \"%1\" aus der Liste entfernen ?"),
                           QStringLiteral("Remove \"%1\" from the list ?"))
                      .arg(name);
    };
    connect(b_delete, &QPushButton::clicked, this, GuardedSlot(context, [this] { DeleteUser(SelectedUser()); }));
    connect(b_password, &QPushButton::clicked, this, GuardedSlot(context, [this] { ChangeSelectedPassword(); }));
    connect(rlc_perm, &QTreeWidget::currentItemChanged, this, [this] { UpdateButtons(); });
    // The source must exist before OpenListQuery runs, as that attaches the query to it and the
    // list to the source.
    ds_perm = MakeSource(this, QStringLiteral("ds_perm"));
}

void Tw_com_perm_form::FormCreate()
{
    OpenListQuery();
    Requery();
    if (UserNames().isEmpty() && permDlgEnabled()) {
        // The flag is set before the queued call and is read in ListItemProc, several calls later,
        // to learn that the new row is to be the administrator's.
        m_creatingAdmin = true;
        // Shown after the window itself, as the first thing the user sees.
        QMetaObject::invokeMethod(
            this,
            [this] {
                // This lambda is started by the event loop and not through GuardedSlot, so it has
                // to catch exceptions itself; Qt does not support exceptions that leave an event
                // handler.
                try {
                    NewUser();
                } catch (const std::exception &e) {
                    HandleFrameworkException(e, QStringLiteral("w_com_perm_form"), QString(), 0);
                }
            },
            Qt::QueuedConnection);
    }
}

void Tw_com_perm_form::OpenListQuery()
{
    TkvcDBFramework *fw = KvcDBFramework(nullptr);
    // The query is made once and kept until the window is destroyed. Without a framework it stays
    // null, and Requery, NewUser and DeleteUser test for that.
    if (!fw || qry_perm)
        return;
    TAbstractDBComponets *services = GetDBComponents(nullptr);
    if (!GetStdQuery(qry_perm, gqoNew, this) || !qry_perm)
        throw EDatabaseError(QStringLiteral("No query can be made for the user table"));
    qry_perm->setObjectName(QStringLiteral("qry_perm"));
    // Both statements give the columns the same names, Prohibition, Username and PasswordX, so the
    // list and ListItemProc need not know the layout. Where the table has no rights column, the
    // constant 63 takes its place.
    QString sql =
        usersInRightsTable(fw)
            ? QStringLiteral("SELECT prohibition AS Prohibition, username AS Username, tablename AS PasswordX,"
                             " formname, user_id FROM ")
                  + fw->UserPermTableName() + QStringLiteral(" WHERE formname = :f ORDER BY username")
            : QStringLiteral("SELECT 63 AS Prohibition, username AS Username, password AS PasswordX FROM ")
                  + fw->UserPermTableName() + QStringLiteral(" ORDER BY username");
    if (!services->SetSQLEx(qry_perm, sqlSelect, sql, TkvcOpenOptions()))
        throw EDatabaseError(QStringLiteral("Cannot set the statement: %1").arg(sql));
    if (sql.contains(QStringLiteral(":f")))
        services->SetParam(qry_perm, QStringLiteral("f"), kLoginFormName, ftString);
    // A new row is a user's login row with every right.
    qry_perm->OnNewRecord = [](TDataSet *ds) {
        if (TField *f = ds->FindField(QStringLiteral("formname")))
            f->SetAsString(kLoginFormName);
        if (TField *f = ds->FindField(QStringLiteral("user_id")))
            f->SetAsInteger(1);
        // The fields are looked up with FindField because formname and user_id are missing in one
        // of the layouts. Prohibition can be a computed column there, hence the test for a
        // read-only field.
        if (TField *f = ds->FindField(QStringLiteral("Prohibition")); f && !f->ReadOnly())
            f->SetAsInteger(63);
    };
    // A dataset that keeps its changes hands them on at once.
    const auto apply = [](TDataSet *ds) { ExecTransaction(QList<TDataSet *>{ds}, 0); };
    qry_perm->AfterPost = apply;
    qry_perm->AfterDelete = apply;
    ds_perm->SetDataSet(qry_perm);
    rlc_perm->SetkvcDataSet(qry_perm);
    rlc_perm->SetDataSource(ds_perm);
    rlc_perm->Loaded();
    rlc_perm->SetEditable(true);
}

void Tw_com_perm_form::Requery()
{
    if (!qry_perm) {
        rlc_perm->clear();
        UpdateButtons();
        return;
    }
    // The selection is remembered by name, since the items may be replaced when the query is
    // opened again. If that user is gone, SelectUser leaves nothing selected and the buttons are
    // disabled.
    const QString selected = SelectedUser();
    qry_perm->Close();
    if (OpenDataSet(qry_perm, kooReraise) != kdbOk)
        throw EDatabaseError(QStringLiteral("Cannot read the user table"));
    SelectUser(selected);
    UpdateButtons();
}

void Tw_com_perm_form::ListItemProc(TListItem *item, TDataSet *ds, TAddListControlItemProcContext context)
{
    if (!item || !ds)
        return;
    TField *user = ds->FindField(QStringLiteral("Username"));
    switch (context) {
    case alcDBEnum:
    case alcUpdateLC: {
        const QString name = user ? user->AsString() : QString();
        item->setText(0, name);
        item->setIcon(0, rlc_perm->SmallImages()->Icon(isAdministratorName(name) ? 0 : 1));
        break;
    }
    case alcUpdateDS:
        if (user && !permDlgEnabled())
            user->SetAsString(item->text(0));
        break;
    case alcInsert: {
        // The record is new; the dialog decides whether it is kept.
        QString userName, password;
        // The flag is taken over and reset before the dialog opens, so it holds for this one
        // insert even if the dialog is cancelled or throws.
        const bool admin = m_creatingAdmin;
        m_creatingAdmin = false;
        const bool ok = AskNewUser(admin, userName, password);
        if (!ok || userName.isEmpty() || password.isEmpty()) {
            // Cancel drops the record that the list has already begun, so nothing reaches the
            // table. The item's text is emptied to match.
            ds->Cancel();
            item->setText(0, QString());
            break;
        }
        user->SetAsString(userName);
        // Only the hash is stored. Name and hash must both be set before Post, because AfterPost
        // passes the row on to the database at once.
        ds->FieldByName(QStringLiteral("PasswordX"))->SetAsString(MakeLoginPasswordHash(password));
        ds->Post();
        item->setText(0, userName);
        item->setIcon(0, rlc_perm->SmallImages()->Icon(admin ? 0 : 1));
        // Whoever has just created the administrator is treated as logged in under that name and
        // is not asked for the password again.
        if (admin)
            g_currentUser = kAdministratorName;
        // The list keeps the keys the item had before the name was known: it
        // reads the rows again once the insert has ended.
        QMetaObject::invokeMethod(
            this, [this] { Application::Guarded([this] { Requery(); }); }, Qt::QueuedConnection);
        break;
    }
    default: break;
    }
}

QStringList Tw_com_perm_form::UserNames() const
{
    QStringList names;
    for (int i = 0; i < rlc_perm->topLevelItemCount(); ++i)
        names << rlc_perm->topLevelItem(i)->text(0);
    return names;
}

void Tw_com_perm_form::SelectUser(const QString &userName)
{
    for (int i = 0; i < rlc_perm->topLevelItemCount(); ++i)
        if (rlc_perm->topLevelItem(i)->text(0) == userName) {
            rlc_perm->setCurrentItem(rlc_perm->topLevelItem(i));
            return;
        }
    // Names are compared exactly. With no match the selection is cleared, so a later command
    // cannot act on the user selected before.
    rlc_perm->setCurrentItem(nullptr);
}

QString Tw_com_perm_form::SelectedUser() const
{
    TListItem *item = rlc_perm ? rlc_perm->currentItem() : nullptr;
    return item ? item->text(0) : QString();
}

void Tw_com_perm_form::UpdateButtons()
{
    const QString user = SelectedUser();
    // The administrator can be given a new password but cannot be deleted, so the two buttons
    // follow different rules.
    b_delete->setEnabled(!user.isEmpty() && !isAdministratorName(user));
    b_password->setEnabled(!user.isEmpty());
}

bool Tw_com_perm_form::AskNewUser(bool administrator, QString &userName, QString &password)
{
    const auto check = [this](QString &u, QString &p, QString &c, QString &h, quint8 code) {
        return NewUserCheck(u, p, c, h, code);
    };
    if (administrator) {
        // The name is preset and its field disabled, so the first user can only be the
        // administrator. Both variants ask for the password twice and share NewUserCheck.
        userName = kAdministratorName;
        return ShowLoginDialog(
            this, LangText(QStringLiteral("Zugriffsrechte verwalten"), QStringLiteral("Select administrator")),
            LangText(QStringLiteral("Administrators Kennwort eingeben"),
                     QStringLiteral("Enter administrator's password")),
            userName, password, 32, 32, check, ldoConfirm | ldoUserDisabled);
    }
    return ShowLoginDialog(this,
                           LangText(QStringLiteral("Einen neuen Benutzer eingeben"), QStringLiteral("Select new user")),
                           LangText(QStringLiteral("Einen neuen Benutzernamen und Kennwort eingeben"),
                                    QStringLiteral("Enter new user name and password")),
                           userName, password, 32, 32, check, ldoConfirm);
}

bool Tw_com_perm_form::NewUser()
{
    if (!qry_perm) {
        m_creatingAdmin = false;
        return false;
    }
    // Whether a user was added is found by comparing the names before and after. If the list held
    // Administrator and Ann and now also holds Bob, then Bob is selected and the result is True;
    // after a cancel the lists are equal and it is False.
    const QStringList before = UserNames();
    // Nothing is written unless the dialog was confirmed: a cancel leaves no row.
    rlc_perm->InsertItems();
    // Normally ListItemProc has reset the flag already. This covers an insert that ended before
    // reaching it, so that the next new user is not taken for the administrator.
    m_creatingAdmin = false;
    Requery();
    const QStringList after = UserNames();
    for (const QString &name : after)
        if (!before.contains(name)) {
            SelectUser(name);
            UpdateButtons();
            return true;
        }
    return false;
}

bool Tw_com_perm_form::DeleteUser(const QString &userName)
{
    if (!qry_perm || userName.isEmpty() || isAdministratorName(userName))
        return false;
    SelectUser(userName);
    // DeleteFocusedItem works on the current item and not on a name. Without this test, a name
    // missing from the list would not be noticed before the delete.
    if (SelectedUser() != userName)
        return false;
    rlc_perm->DeleteFocusedItem();
    // The question to the user can be declined, so the table itself is asked whether the row is
    // gone.
    const bool deleted = !UserExists(userName);
    if (deleted)
        Requery();
    return deleted;
}

bool Tw_com_perm_form::ChangeSelectedPassword()
{
    QString userName = SelectedUser(), password;
    if (userName.isEmpty())
        return false;
    const QStringList hashes = storedHashes(userName);
    // The hash is read once, when the dialog opens, and serves both the check of the old password
    // and the later update. An empty hash makes code 6 refuse every password.
    m_selectedHash = hashes.isEmpty() ? QString() : hashes.first();
    return ShowLoginDialog(
        this, LangText(QStringLiteral("Kennwort ändern"), QStringLiteral("Change password")),
        LangText(QStringLiteral("Altes Kennwort eingeben"), QStringLiteral("Enter old password")), userName, password,
        32, 32,
        [this](QString &u, QString &p, QString &c, QString &h, quint8 code) {
            return SelectedPasswordCheck(u, p, c, h, code);
        },
        ldoUserDisabled | ldoChange);
}

int Tw_com_perm_form::NewUserCheck(QString &userName, QString &password, QString &confirmation, QString &hint,
                                   quint8 code)
{
    if (code == 0)
        return userName.isEmpty() || password.isEmpty();
    if (code != 2 && code != 3)
        return 0;
    if (userName.isEmpty()) {
        hint.clear();
        return 1;
    }
    // A name already taken is reported before the password is looked at, so the user does not type
    // a password twice for a name that cannot be used.
    if (UserExists(userName)) {
        hint = LangText(QStringLiteral("Benutzer \"%1\" existiert bereits"), QStringLiteral("User \"%1\" exists"))
                   .arg(userName);
        return 1;
    }
    if (password.isEmpty())
        hint = LangText(QStringLiteral("Kennwort kann nicht leer sein"), QStringLiteral("Password cannot be empty"));
    else if (confirmation.isEmpty())
        hint = LangText(QStringLiteral("Kennwort bestätigen"), QStringLiteral("Confirm new password"));
    else if (confirmation != password)
        hint = LangText(QStringLiteral("Das Kennwort ist nicht zulässig"), QStringLiteral("Password doesn't agree"));
    else
        hint.clear();
    // The hint and the result are worked out separately. With password "abc" and an empty
    // confirmation the hint asks for the confirmation and the result is 1; once both are "abc" the
    // hint is empty and the result is 0.
    return password.isEmpty() || confirmation != password;
}

int Tw_com_perm_form::SelectedPasswordCheck(QString &userName, QString &password, QString &confirmation, QString &hint,
                                            quint8 code)
{
    const QString enterOld =
        LangText(QStringLiteral("Das alte Kennwort eingeben"), QStringLiteral("Enter old password"));
    switch (code) {
    case 0: hint = enterOld; return userName.isEmpty() || password.isEmpty();
    case 4: hint = enterOld; return password.isEmpty();
    case 5: return userName.isEmpty() || password.isEmpty() || confirmation != password;
    case 6:
        if (!m_selectedHash.isEmpty() && VerifyLoginPassword(password, userName, m_selectedHash)) {
            hint = LangText(QStringLiteral("Das neue Kennwort bestätigen"), QStringLiteral("Confirm new password"));
            return 0;
        }
        hint = LangText(QStringLiteral("Das Kennwort ist nicht richtig"), QStringLiteral("Incorrect password"));
        return 1;
    case 7: {
        if (userName.isEmpty() || password.isEmpty())
            return 1;
        const QString newHash = MakeLoginPasswordHash(password);
        // If the row no longer holds the hash read at the start, nothing is updated and the change
        // is refused, so a password set elsewhere in the meantime is not overwritten.
        if (replaceHash(userName, m_selectedHash, newHash) <= 0)
            return 1;
        // The member follows the table, so a further check or change in the same dialog compares
        // with the hash now stored.
        m_selectedHash = newHash;
        return 0;
    }
    default: return 0;
    }
}

void w_com_perm_ado_Initialize()
{
    FrameworkGlobals.PermissionProc = PermissionHook;
}

void w_com_perm_ado_Finalize()
{
    // The hook is removed and the user forgotten together, so a later Initialize starts with
    // nobody logged in.
    FrameworkGlobals.PermissionProc = nullptr;
    g_currentUser.clear();
}
