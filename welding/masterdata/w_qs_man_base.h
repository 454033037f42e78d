#pragma once
// What the master-data windows (materials, gases, fluxes, filler metals,
// material standards, employers) have in common: one editable query on the
// data module's connection shown in a grid with a detail panel below it, the
// framework's edit controller, the navigator, a new row's key from the key
// table, every post and delete applied at once and the data module's shared
// lookup of the table marked changed so that lookups elsewhere reload, the
// copy of a row, sorting by a click on a column title, the stored grid
// layout, and the list report printed through the report runner.
//
// A window describes itself in a short table (TMasterWindowDef and its
// fields) and keeps its own rules in its own unit: its controls in the .ui,
// its report, and what it does besides (the materials window's focus on a
// new row, for example).
//
// The window may close only when no report it started is still open and the
// edit controller agrees after asking to save pending edits.
#include "common/utlStdKvcForm.h"
#include "platform/data/DB.h"
#include "platform/widgets/DBGrids.h"
#include "platform/widgets/DBNavigator.h"

#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>
#include <span>

#include "common2/adodb/mmADOQuery.h"

struct TkvcNavButtonDef;
class QMenu;
class TADOTable;
class TkvcLookupCDlg;

// The query of a master window. A row whose picture lies in a blob table of
// its own takes the picture with it: both deletes run in one write
// transaction that is committed only when the row's own DELETE has
// succeeded, so a delete that is refused or fails keeps both.
class TMasterQuery : public TmmADOQuery
{
    Q_OBJECT
public:
    explicit TMasterQuery(QObject *owner = nullptr) : TmmADOQuery(owner) {}
    // The blob table and its key column; the key value is the row's field of that name.
    void SetPictureTable(TADOTable *table, const QString &keyFieldName);

protected:
    void InternalDelete() override;

private:
    QPointer<TADOTable> m_pictures;
    QString m_pictureKey;
};

// One persistent field of a master window's query: text of `Size`
// characters unless `Type` says otherwise; the key is hidden.
struct TMasterFieldDef
{
    const char *Name;
    int Size;
    const char *Label; // German, UTF-8; the translation table gives the English one
    TFieldType Type = ftWideString;
};

struct TMasterWindowDef
{
    const char *QueryName;  // "wqry_qs_stoff"
    const char *SourceName; // "wds_qs_stoff"
    const char *Table;      // key table and catalogue name, "qs_stoff"
    const char *KeyField;   // "werkstoff_id"
    const char *Sql;
    int ImageIndex;   // in the main window's large master-data list
    bool RestoreSort; // re-applies the grid's stored sort order on opening
    // The edit controller opens the query and restores the grid's layout and
    // sort order itself (its options say so) instead of the window.
    bool OpenedByController = false;
};

class TMasterDataForm : public TkvcStdForm
{
    Q_OBJECT
public:
    explicit TMasterDataForm(const TMasterWindowDef &def, QWidget *parent = nullptr);
    ~TMasterDataForm() override;

    TMasterQuery *Query() const { return m_query; }
    TDataSource *Source() const { return m_source; }
    TwwDBGrid *Grid() const { return m_grid; }
    TwwDBNavigator *Navigator() const { return m_navigator; }
    const TMasterWindowDef &Def() const { return m_def; }

    // The navigator's copy button: when the current row may be left, a new
    // row of the query takes every field but the key; it is saved on post.
    void CopyRow();
    // The list report, after a Yes/No question about pending edits.
    void PrintList();

    // The shared lookup of the data module that shows this window's table.
    virtual TDataSet *SharedLookup() const = 0;

protected:
    // Called by the window's LoadResource after setupUi: builds the query and
    // its fields, the data source, the navigator's buttons and the window's
    // menu, binds every data control of the window to the source and wires
    // the handlers.
    void SetUpMaster(TwwDBNavigator *navigator, TwwDBGrid *grid, std::span<const TMasterFieldDef> fields,
                     const QStringList &columns);
    // The window's own print routine (its report unit's).
    virtual void PrintListReport() = 0;
    // The navigator's buttons; the master windows' table unless the window
    // has buttons of its own.
    virtual std::span<const TkvcNavButtonDef> NavButtons() const;
    // The items of the window's "Extras" menu: the list print unless the
    // window has items of its own.
    virtual void AddExtrasItems(QMenu *extras);
    // Whether the export submenu keeps its "MS Word" item.
    virtual bool OffersWordExport() const { return false; }
    // After the new row has got its key.
    virtual void NewRecord(TDataSet *) {}
    // The employers window lets the controller open and restore the grid.
    virtual TNEoptions ControllerOptions() const;
    // The edit controller's main source. A window with a second dataset gives
    // a source of its own, which the controller switches between the two.
    virtual TDataSource *ControllerSource() const { return m_source; }
    // Binds a lookup dialog to the window's source, the lookup table and its columns.
    void SetUpLookup(TkvcLookupCDlg *lookup, const QString &field, TDataSet *table, const QString &lookupField,
                     const QString &caption, const QStringList &columns);

    void FormCreate() override;
    void closeEvent(QCloseEvent *event) override;

private:
    void afterChange();

    TMasterWindowDef m_def;
    TMasterQuery *m_query = nullptr;
    TDataSource *m_source = nullptr;
    QPointer<TwwDBGrid> m_grid;
    QPointer<TwwDBNavigator> m_navigator;
};

// Registers the translation tables of the master windows and their reports.
void InitMasterDataResources();

// Reports a window that could not be built; shows and activates an open one.
void ReportMasterFormFailure(const std::exception &e, const char *className);
void ActivateMasterForm(QWidget *form);

// Opens the single window of class F or brings the open one to the front;
// `ref` is the window's global reference, which the window clears when it is
// destroyed. A failure is reported and leaves no half-built window behind.
template <class F> F *ShowMasterForm(QPointer<F> &ref)
{
    if (!ref) {
        try {
            ref = CreateForm<F>();
        } catch (const std::exception &e) {
            ReportMasterFormFailure(e, F::staticMetaObject.className());
            return nullptr;
        }
    }
    ActivateMasterForm(ref);
    return ref;
}
