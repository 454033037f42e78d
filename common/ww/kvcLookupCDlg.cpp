/*
 * Implements an edit with a button that opens a modal search list over a lookup dataset and writes
 * the chosen key to a bound field, or to m_lookupValue when none is bound. DropDown drives it: it
 * picks the first or second query, prepareLookupQuery filters, sorts and positions it, then
 * InitLookupDialog, ActivateLookupDialog, exec and CloseLookupDialog run in that order on a dialog
 * that lives on the stack. Title clicks in the grid sort through sortLookupByField. closeDropDown
 * ends each drop-down that got as far as choosing a query and puts the first query back.
 */
#include "common/ww/kvcLookupCDlg.h"
#include "common2/db/kvcSQLParts.h"

#include "common/utlNavButtons.h"
#include "common2/core/kvcCommonComp.h"
#include "common2/core/kvcDBFramework.h"
#include "common2/core/kvcFramework.h"
#include "common2/core/utlLocalize.h"
#include "common2/db/utlAbstractDB.h"
#include "common2/db/utlKvcQueryExtra.h"
#include "common2/db/utlStdDBText.h"
#include "platform/data/ADODB.h"
#include "platform/data/DBClient.h"
#include "platform/widgets/DBCtrls.h"
#include "platform/widgets/DBGrids.h"
#include "platform/win/MessageBoxService.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <vector>

namespace {
// The marked lookup queries; a freed dataset drops out by itself.
std::vector<QPointer<TDataSet>> &markedQueries()
{
    // One list for the whole process, built on the first call, so a mark set through one control
    // is seen by the others.
    static std::vector<QPointer<TDataSet>> list;
    return list;
}

void pruneMarked()
{
    auto &list = markedQueries();
    std::erase_if(list, [](const QPointer<TDataSet> &p) { return p.isNull(); });
}

TADOQuery *sqlQuery(TDataSet *ds)
{
    return qobject_cast<TADOQuery *>(ds);
}

// The parameters of a dataset that has them.
TParams *paramsOf(TDataSet *ds)
{
    // ADO and client datasets keep their parameters in different members. The pointer leads into
    // the dataset, so it must not be deleted or outlive it; nullptr means a dataset of another
    // kind.
    if (auto *ado = qobject_cast<TCustomADODataSet *>(ds))
        return &ado->Parameters();
    if (auto *client = qobject_cast<TClientDataSet *>(ds))
        return &client->Params();
    return nullptr;
}

TkvcFrameworkOptions frameworkOptions()
{
    TkvcFramework *fw = nullptr;
    // Without a framework the result is an empty option set, so no framework-wide flag counts as
    // on.
    return GetKvcFramework(fw) && fw ? fw->Options : TkvcFrameworkOptions();
}

bool isStringField(const TField *f)
{
    return f->DataType() == ftString || f->DataType() == ftWideString || f->DataType() == ftFixedChar
           || f->DataType() == ftFixedWideChar;
}

bool isEditing(TDataSet *ds)
{
    // A null dataset counts as not editing, so callers may pass m_lookupTable unchecked.
    return ds && (ds->State() == dsEdit || ds->State() == dsInsert);
}

// The parameter that carries the refresh field's value in a cloned query: addRefreshFieldCondition
// creates it and prepareLookupQuery finds it again by this name.
const QString refreshParamName = QStringLiteral("REFRESHFIELD");
} // namespace

void MarkLookupQueryChanged(TDataSet *query)
{
    if (!query)
        return;
    pruneMarked();
    // Asking first keeps a dataset from being listed twice.
    if (!IsLookupQueryChanged(query))
        markedQueries().emplace_back(query);
}

bool IsLookupQueryChanged(TDataSet *dataSet)
{
    // Pruning before the comparison matters for a null argument: a dead entry is null as well and
    // would match it.
    pruneMarked();
    for (const auto &p : markedQueries())
        if (p == dataSet)
            return true;
    return false;
}

namespace {
// The dot-separated names of an Origin; a name in double quotes keeps its
// quotes and may itself hold a dot (an owner written inside the quotes).
QStringList originNames(const QString &origin)
{
    // OWNER."MY.TAB".COL gives OWNER, "MY.TAB" with its quotes, and COL. Two dots in a row give an
    // empty name between them, which SortColumnFromOrigin takes as unreadable.
    QStringList names;
    QString name;
    bool quoted = false;
    for (QChar c : origin) {
        if (c == QLatin1Char('"'))
            quoted = !quoted;
        if (c == QLatin1Char('.') && !quoted) {
            names << name;
            name.clear();
        } else {
            name += c;
        }
    }
    names << name;
    return names;
}

bool isQuotedName(const QString &name)
{
    // The length test keeps a lone quote from counting as both the opening and the closing one.
    return name.size() >= 2 && name.startsWith(QLatin1Char('"')) && name.endsWith(QLatin1Char('"'));
}
} // namespace

// Picks the ORDER BY column for a field. Without aliases OWNER.TAB.COL comes back unchanged and
// "OWNER.TAB"."COL" becomes TAB."COL"; with tableAliasUsed they give COL and "COL". An empty
// origin gives the field name.
QString SortColumnFromOrigin(const QString &origin, const QString &fieldName, bool tableAliasUsed)
{
    if (origin.trimmed().isEmpty())
        return fieldName;
    QStringList names = originNames(origin.trimmed());
    for (const QString &n : names)
        if (n.isEmpty())
            return fieldName; // not an Origin this can read: the field's own name sorts
    const QString column = names.last();
    // With table aliases the column alone is unambiguous.
    if (tableAliasUsed)
        return column;
    // A name without quotes stays as it is written.
    if (std::none_of(names.begin(), names.end(), isQuotedName))
        return origin.trimmed();
    if (names.size() == 1)
        return column;
    // The table of the column, without its owner and without its quotes.
    QString table = names.at(names.size() - 2);
    if (isQuotedName(table))
        table = table.mid(1, table.size() - 2);
    if (const qsizetype dot = table.lastIndexOf(QLatin1Char('.')); dot >= 0)
        table = table.mid(dot + 1);
    return table.isEmpty() ? column : table + QLatin1Char('.') + column;
}

QString SqlWithOrderBy(const QString &sql, const QString &column, bool descending)
{
    // The statement's own ORDER BY, not one inside a sub-select or a literal.
    TkvcSQLParts parts;
    parts.Parse(sql);
    // The column is assigned, not appended, so a second sort replaces the first instead of adding
    // to it.
    parts.OrderBy = column;
    parts.Descending = descending;
    return parts.Build();
}

QString SqlWithCondition(const QString &sql, const QString &condition)
{
    // The condition joins the statement's own WHERE (a whole word, before
    // GROUP BY and ORDER BY), kept apart from it in brackets.
    TkvcSQLParts parts;
    parts.Parse(sql);
    for (QString *slot : {&parts.Where1, &parts.Where2, &parts.Where3})
        if (slot->isEmpty()) {
            *slot = condition;
            return parts.Build();
        }
    // With all three slots taken, the condition merges into the last: A and B become (A) AND (B),
    // so an OR inside either keeps its meaning. Both texts go in through one arg call, so a %2
    // inside the first is not taken for a placeholder.
    parts.Where3 = QStringLiteral("(%1) AND (%2)").arg(parts.Where3, condition);
    return parts.Build();
}

// ---------------------------------------------------------------------------------------------
TkvcLookupDialog::TkvcLookupDialog(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("LookupDlg"));
    setModal(true);
    auto *layout = new QVBoxLayout(this);
    m_layout = layout;
    auto *top = new QHBoxLayout;
    m_searchChars = new QLabel(LangText(QStringLiteral("Suchen nach:"), QStringLiteral("Search for:")), this);
    m_searchChars->setObjectName(QStringLiteral("SearchCharsLabel"));
    top->addWidget(m_searchChars, 0, Qt::AlignTop);
    m_search = new QLineEdit(this);
    m_search->setObjectName(QStringLiteral("SearchField"));
    m_search->setFixedWidth(200);
    top->addWidget(m_search, 0, Qt::AlignTop);
    top->addStretch();
    layout->addLayout(top);
    // Placed by hand next to the search field (see placeSearchByLabel).
    m_searchBy = new QLabel(this);
    m_searchBy->setObjectName(QStringLiteral("SearchByLabel"));
    m_grid = new TwwDBGrid(this);
    // The columns take their widths once the list is filled, after the
    // dialog shows: the dialog follows them while it is open.
    connect(m_grid->horizontalHeader(), &QHeaderView::sectionResized, this, [this] {
        if (isVisible())
            fitWidthToColumns();
    });
    m_grid->setObjectName(QStringLiteral("wwDBGrid1"));
    layout->addWidget(m_grid);
    m_userPanel = new QWidget(this);
    m_userPanel->setObjectName(QStringLiteral("UserButtonPanel"));
    auto *userLayout = new QHBoxLayout(m_userPanel);
    userLayout->setContentsMargins(10, 0, 0, 0);
    // The stretch is the layout's first item, so buttons that InitLookupDialog later inserts from
    // index 0 stand to its left. Until then the panel stays hidden.
    userLayout->addStretch();
    m_userPanel->hide();
    layout->addWidget(m_userPanel);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    m_ok = new QPushButton(QStringLiteral("OK"), this);
    m_ok->setObjectName(QStringLiteral("OKBtn"));
    m_cancel = new QPushButton(LangText(QStringLiteral("Abbrechen"), QStringLiteral("Cancel")), this);
    m_cancel->setObjectName(QStringLiteral("CancelBtn"));
    buttons->addWidget(m_ok);
    buttons->addWidget(m_cancel);
    layout->addLayout(buttons);
    // Connected to a named slot and not a lambda, because InitLookupDialog disconnects this very
    // pair when OK must post a pending row first.
    connect(m_ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    // textEdited fires for the user's typing only, so setText and clear from code change the field
    // without starting a search.
    connect(m_search, &QLineEdit::textEdited, this, &TkvcLookupDialog::Search);
    resize(500, 360);
}

void TkvcLookupDialog::SetSearchByShifted(bool shifted)
{
    m_searchByShifted = shifted;
    placeSearchByLabel();
}

void TkvcLookupDialog::SetBitmapButtons(bool bitmaps)
{
    m_bitmapButtons = bitmaps;
    m_ok->setIcon(bitmaps ? style()->standardIcon(QStyle::SP_DialogOkButton) : QIcon());
    m_cancel->setIcon(bitmaps ? style()->standardIcon(QStyle::SP_DialogCancelButton) : QIcon());
}

void TkvcLookupDialog::placeSearchByLabel()
{
    // Activating the layout brings the geometry up to date before the label's place is worked out
    // from it.
    if (layout())
        layout()->activate();
    const QRect field = m_search->geometry();
    // QRect::right() is left + width - 1, hence the + 1; the 6 is the gap. A 200 wide field at x =
    // 80 has right() 279, so the label starts at 286, or at 386 when shifted by half the field.
    int left = field.right() + 1 + 6;
    int top = field.top();
    if (m_searchByShifted) {
        left += field.width() / 2;
        top = m_searchChars->geometry().top();
    }
    m_searchBy->adjustSize();
    m_searchBy->move(left, top);
}

void TkvcLookupDialog::fitWidthToColumns()
{
    // A list with many columns widens the dialog so they all show, as far as
    // the screen allows; a narrower list keeps the dialog's own width.
    if (!m_grid)
        return;
    // The grid needs its columns, row header, scroll bar and both frame edges; chrome is what the
    // dialog takes beside the grid. If the grid needs 700 and a 500 wide dialog gives it 480,
    // wanted is 720. A 1920 wide screen caps it at 1728, so the dialog grows to 720.
    const int columns = m_grid->horizontalHeader()->length() + m_grid->verticalHeader()->width()
                        + m_grid->verticalScrollBar()->sizeHint().width() + 2 * m_grid->frameWidth();
    const int chrome = width() - m_grid->width();
    int wanted = columns + chrome;
    if (const QScreen *screen = this->screen())
        wanted = qMin(wanted, screen->availableGeometry().width() * 9 / 10);
    if (wanted > width())
        resize(wanted, height());
}

void TkvcLookupDialog::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    placeSearchByLabel();
}

void TkvcLookupDialog::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    fitWidthToColumns();
    placeSearchByLabel();
    if (AfterLayout) {
        // Once per dialog: the hook places the control's own buttons.
        auto hook = std::move(AfterLayout);
        // A moved-from hook is not sure to be empty, so it is cleared before the call. A show
        // event raised from inside the hook then finds nothing to run.
        AfterLayout = nullptr;
        hook();
    }
}

void TkvcLookupDialog::keyPressEvent(QKeyEvent *event)
{
    // QDialog turns Enter into a click on its default button. Lookups that may not be changed set
    // SwallowEnter so the key cannot choose a row; Escape still closes the dialog.
    if (SwallowEnter && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TkvcLookupDialog::Search(const QString &text)
{
    TDataSet *ds = m_grid->DataSet();
    if (!ds || !ds->Active() || SearchFieldName.isEmpty() || text.isEmpty())
        return;
    // Goes to a row whose search field begins with the text, in any case of letters. The result is
    // not checked, since a text without a match needs no further step.
    ds->Locate(SearchFieldName, text, loCaseInsensitive | loPartialKey);
}

// ---------------------------------------------------------------------------------------------
TkvcLookupCDlg::TkvcLookupCDlg(QWidget *parent) : QWidget(parent), m_link(std::make_unique<TFieldDataLink>())
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_edit = new QLineEdit(this);
    m_edit->setReadOnly(true);
    // The control sees the edit's keys before the edit does, and eventFilter decides which of them
    // reach it.
    m_edit->installEventFilter(this);
    layout->addWidget(m_edit);
    m_button = new QToolButton(this);
    m_button->setText(QStringLiteral("…"));
    // With a focus policy of its own the button would take the focus from the edit on each click.
    m_button->setFocusPolicy(Qt::NoFocus);
    layout->addWidget(m_button);
    connect(m_button, &QToolButton::clicked, this, &TkvcLookupCDlg::DropDown);
    setFocusProxy(m_edit);
    m_link->Control = this;
    // The link calls back when the bound data changes, so the text follows the current record
    // without any call from outside.
    m_link->OnDataChange = [this](TObject *) { showValue(); };
}

TkvcLookupCDlg::~TkvcLookupCDlg() = default;

QString TkvcLookupCDlg::Text() const
{
    return m_edit->text();
}

void TkvcLookupCDlg::SetLookupValue(const QString &value)
{
    // Kept even while a field is bound, but showValue then reads the field instead.
    m_lookupValue = value;
    showValue();
}

void TkvcLookupCDlg::SetkvcOptions(TkvcLookupCDlgOptions options)
{
    // The two insert flags exclude each other, and the newly added one wins. With disable already
    // set and enable added, disable is dropped; with enable set and disable added, enable is
    // dropped. When both are new, enable wins.
    const TkvcLookupCDlgOptions added = options & ~m_options;
    if ((options & lcdEnableInsertToLookupTable) && (options & lcdDisableInsertToLookupTable)) {
        if (added & lcdEnableInsertToLookupTable)
            options &= ~lcdDisableInsertToLookupTable;
        else
            options &= ~lcdEnableInsertToLookupTable;
    }
    m_options = options;
}

void TkvcLookupCDlg::SetkvcReadOnly(bool v)
{
    SetkvcOptions(v ? (m_options | lcdReadOnly) : (m_options & ~lcdReadOnly));
    // IsLookupEditable depends on the flag just changed, so the clear-key permission is worked out
    // again here, as in SetEditable.
    m_allowClearKey = IsLookupEditable();
}

bool TkvcLookupCDlg::IsLookupEditable() const
{
    if (m_options & lcdReadOnly)
        return false;
    // m_editable counts only when the value goes to a list edit or a data source. A lookup with
    // neither can be changed unless lcdReadOnly is set.
    if (((m_options & lcdList) && kvcListEdit) || m_link->DataSource())
        return m_editable;
    return true;
}

bool TkvcLookupCDlg::IsInsertToLookupTableAllowed() const
{
    // The control's own flags come before the framework's, which decides only when neither of them
    // is set.
    if (m_options & lcdEnableInsertToLookupTable)
        return true;
    if (m_options & lcdDisableInsertToLookupTable)
        return false;
    return bool(frameworkOptions() & fwForceEnableInsertToLookupTable);
}

TDataSource *TkvcLookupCDlg::GetDataSource()
{
    // The control's own link comes first. In list mode the list goes to another edit, so that
    // edit's source stands in when it is a data edit.
    if (m_link->DataSource())
        return m_link->DataSource();
    if (m_options & lcdList)
        if (auto *edit = qobject_cast<TDBEdit *>(kvcListEdit.data()))
            return edit->DataSourceValue();
    return nullptr;
}

// The list goes into the field of a data edit on an open dataset, else
// into the edit's text.
void TkvcLookupCDlg::setListEditText(const QString &text)
{
    if (auto *edit = qobject_cast<TDBEdit *>(kvcListEdit.data())) {
        TDataSource *source = edit->DataSourceValue();
        TField *field = edit->Field();
        // A field can be written only in edit or insert state, so the dataset is switched first.
        // The record is not posted here.
        if (source && source->DataSet() && source->DataSet()->Active() && field) {
            if (!isEditing(source->DataSet()))
                source->DataSet()->Edit();
            field->SetAsString(text);
            return;
        }
    }
    // kvcListEdit must not be null at this point; CloseLookupDialog checks it before calling.
    kvcListEdit->setText(text);
}

void TkvcLookupCDlg::SetEditable(bool editable)
{
    m_editable = editable;
    m_allowClearKey = IsLookupEditable();
}

bool TkvcLookupCDlg::RefreshControl()
{
    showValue();
    return true;
}

TField *TkvcLookupCDlg::GetField()
{
    TDataSet *ds = m_link->DataSet();
    // The field is looked up on each call and not kept, because reopening a dataset may make its
    // fields anew. A nullptr tells callers to work with m_lookupValue.
    return ds ? ds->FindField(m_link->FieldName()) : nullptr;
}

QString TkvcLookupCDlg::firstColumnField(int index) const
{
    // A Selected entry is split by tabs with the field name first, so NAME, tab, 20 gives NAME.
    // With no entries index 0 falls back on LookupField; any other index past the end gives an
    // empty string.
    if (index >= Selected.size())
        return index == 0 ? LookupField : QString();
    return Selected.at(index).section(QLatin1Char('\t'), 0, 0);
}

// The text of the bound (or chosen) value: the first column of its row.
void TkvcLookupCDlg::showValue()
{
    QString value = m_lookupValue;
    if (TField *f = GetField())
        value = f->IsNull() ? QString() : f->AsString();
    if (value.isEmpty() || !m_lookupTable || !m_lookupTable->Active()) {
        // With no open table to ask, a text already shown stays as long as there is a value. The
        // not-found event is asked only for a value that has no text yet, and an empty value
        // clears the edit.
        QString text = value.isEmpty() ? QString() : m_edit->text();
        if (!value.isEmpty() && text.isEmpty() && kvcOnNotFoundLookupEvent)
            kvcOnNotFoundLookupEvent(this, value, text);
        m_edit->setText(text);
        return;
    }
    // Lookup reads a column of the matching row without moving the cursor, unlike Locate, so
    // refreshing the text does not scroll an open list.
    const QVariant lookedUp = m_lookupTable->Lookup(LookupField, value, firstColumnField());
    QString text = lookedUp.isNull() ? QString() : lookedUp.toString();
    if (text.isEmpty() && kvcOnNotFoundLookupEvent)
        kvcOnNotFoundLookupEvent(this, value, text);
    m_edit->setText(text);
}

void TkvcLookupCDlg::applyInitialLookupSort()
{
    if (kvcSortField.isEmpty() || m_sorting || !m_lookupTable)
        return;
    TField *f = m_lookupTable->FindField(kvcSortField);
    // Calculated and lookup fields do not exist in the SQL and cannot go into ORDER BY. A name
    // without a field goes on, since a query not yet opened may have no fields.
    if (f && f->FieldKind() != fkData)
        return;
    if (auto *extra = dynamic_cast<IKvcQueryExtra *>(m_lookupTable.data())) {
        extra->SetOrderBy(kvcSortField);
        extra->SetDescending(kvcSortDesc);
    } else if (TADOQuery *q = sqlQuery(m_lookupTable)) {
        // The text of a plain ADO query is changed while it is closed. It is reopened only if it
        // was open, so a closed query is left for prepareLookupQuery to open.
        const bool wasActive = q->Active();
        q->Close();
        q->SetSQLText(SqlWithOrderBy(q->SQLText(), kvcSortField, kvcSortDesc));
        if (wasActive)
            q->Open();
    }
    m_sortState = kvcSortDesc ? 2 : 1;
    // The remembered field and direction mark the grid's title. For a plain ADO query they also
    // steer the next click: after an ascending start, a click on the same column sorts descending.
    m_lastSortField = kvcSortField;
    showSortInDialog();
}

QString LookupSearchByText()
{
    return LangText(QStringLiteral("Suchen nach"), QStringLiteral("Search by"));
}

// The grid's titles show the sort, the search-by label names its field.
void TkvcLookupCDlg::showSortInDialog()
{
    // The first sort of a drop-down happens before the dialog exists, so this call does nothing
    // then and InitLookupDialog repeats it.
    if (!m_dialog || m_lastSortField.isEmpty())
        return;
    m_dialog->Grid()->InvalidateTitles();
    if (m_options & lcdDisableSortChange)
        return;
    TField *f = m_lookupTable ? m_lookupTable->FindField(m_lastSortField) : nullptr;
    QLabel *label = m_dialog->SearchByLabel();
    label->setText(LookupSearchByText() + QLatin1Char(' ') + (f ? f->DisplayName() : m_lastSortField));
    label->adjustSize();
}

// With the grid pack's bitmapped buttons the created buttons show the
// framework's navigator images; without a usable image they keep their text.
void TkvcLookupCDlg::setLookupButtonGlyph(QPushButton *button, int imageIndex)
{
    TkvcFramework *fw = nullptr;
    if (!GetKvcFramework(fw) || !fw)
        return;
    // The procedure works on a local copy, and the range test comes after it, so whatever index it
    // leaves is checked before the image list is asked.
    int index = imageIndex;
    if (fw->DefineNavigatorImagesProcedure)
        fw->DefineNavigatorImagesProcedure(m_dialog, index, button);
    if (index < 0 || index > 254 || !fw->defaultImageList())
        return;
    const QIcon icon = fw->defaultImageList()->Icon(index);
    if (!icon.isNull())
        button->setIcon(icon);
}

void TkvcLookupCDlg::locateLookupValue(const QString &value)
{
    // An empty value leaves the cursor where it is, so the list opens on the table's current row.
    if (!m_lookupTable || value.isEmpty())
        return;
    m_lookupTable->Locate(LookupField, value);
}

void TkvcLookupCDlg::Loaded()
{
    // restoreFirstQuery needs a table to return to; DropDown records it afresh each time.
    m_firstLookupTable = m_lookupTable;
    RefreshLookupText();
}

bool TkvcLookupCDlg::literalFilter() const
{
    // Tells whether the refresh value is written into the SQL text instead of a parameter. The
    // control's own option is asked first, then the properties of the database the lookup table
    // belongs to.
    if (m_options & lcdWhereAsString)
        return true;
    TkvcDBFramework *dbf = nullptr;
    return m_lookupTable && GetKvcDBFramework(dbf, m_lookupTable) && dbf
           && (dbf->DatabaseProperties() & dprWhereAsString);
}

void TkvcLookupCDlg::RefreshLookupText()
{
    // With lcdUseSecondQuery the refresh filter goes to the clone (see switchToSecondQuery), so
    // the first query is not filtered here.
    if (m_lookupTable && !(m_options & lcdUseSecondQuery)) {
        if (kvcModifyLookupQuery) {
            kvcModifyLookupQuery(this, m_lookupTable, mlcInitialize);
        } else if (kvcRefreshField && kvcRefreshField->DataSet() && kvcRefreshField->DataSet()->Active()
                   && !literalFilter()) {
            if (TParams *params = paramsOf(m_lookupTable); params && params->Count() > 0) {
                // A new parameter value takes effect only when the query opens, hence close, set,
                // open. The value goes into item 0, so a query with several parameters must have
                // the refresh parameter first.
                m_lookupTable->Close();
                params->Items(0)->SetValue(kvcRefreshField->AsVariant());
                m_lookupTable->Open();
            }
        }
    }
    TDataSet *bound = m_link->DataSet();
    if ((m_options & lcdGetTextOnInit) && bound && bound->Active() && m_lookupTable) {
        // lcdGetTextOnInit opens the table just to find the text. Without it a closed table stays
        // closed, and showValue keeps the text already in the edit.
        if (!m_lookupTable->Active())
            m_lookupTable->Open();
        TField *f = GetField();
        if (!f || f->IsNull())
            m_edit->clear();
    }
    showValue();
}

// The lookup query as the drop-down needs it: re-queried when it must be,
// filtered by the refresh field, sorted, open, and on the current value.
void TkvcLookupCDlg::prepareLookupQuery(const QString &value)
{
    TDataSet *table = m_lookupTable;
    if (kvcModifyLookupQuery) {
        // A set kvcModifyLookupQuery has the filtering to itself: none of the branches below runs.
        if (IsLookupQueryChanged(table))
            table->Close();
        kvcModifyLookupQuery(this, table, mlcDropDown);
    } else if (!kvcRefreshField) {
        // Closing is what makes the query read again, because the Open further down is skipped for
        // a table that is still open.
        if ((m_options & lcdRefreshAlways) || (frameworkOptions() & fwRefreshLookupAlways))
            table->Close();
        else if ((m_options & lcdRefreshIf) && IsLookupQueryChanged(table))
            table->Close();
    } else if (isStringField(kvcRefreshField) && !kvcParamFieldName.isEmpty() && literalFilter()) {
        // With kvcParamFieldName ART and the value X, the condition is ART= followed by the quoted
        // X. A null or empty value becomes (ART='' OR ART IS NULL), as neither test alone finds
        // both kinds of blank.
        if (auto *extra = dynamic_cast<IKvcQueryExtra *>(table)) {
            // The value goes in as a quoted literal, never as SQL of its own.
            const QString condition =
                kvcRefreshField->IsNull() || kvcRefreshField->AsString().isEmpty()
                    ? QStringLiteral("(") + kvcParamFieldName + QStringLiteral("='' OR ") + kvcParamFieldName
                          + QStringLiteral(" IS NULL)")
                    : kvcParamFieldName + QLatin1Char('=') + SQLStr(kvcRefreshField->AsString(), true, table);
            // An unchanged condition leaves an open table open, which saves a query when the same
            // refresh value comes again.
            if (extra->GetWhere1() != condition) {
                table->Close();
                extra->SetWhere1(condition);
            }
        }
    } else if (TParams *params = paramsOf(table); params && params->Count() > 0) {
        table->Close();
        // The clone of a second query holds the value in its own parameter.
        TParam *param = params->FindParam(refreshParamName);
        (param ? param : params->Items(0))->SetValue(kvcRefreshField->AsVariant());
    }
    // Filter and sort shape the SQL, Open runs it, and only then is there a cursor to place. As
    // this runs on each drop-down, a sort chosen by a title click gives way to kvcSortField, when
    // set, the next time.
    applyInitialLookupSort();
    if (!table->Active())
        table->Open();
    locateLookupValue(value);
}

void TkvcLookupCDlg::switchToSecondQuery(bool requeried)
{
    TDataSet *first = m_lookupTable;
    // The clone is kept as a direct child of the first query under a derived name: ORDERS gives
    // ORDERS_SECOND. A later drop-down finds it by that name instead of cloning again.
    const QString name = first->objectName() + QStringLiteral("_SECOND");
    TDataSet *clone = first->findChild<TDataSet *>(name, Qt::FindDirectChildrenOnly);
    if (clone) {
        if (requeried)
            clone->Close();
        // restoreFirstQuery took the handler off the clone at the end of the last drop-down, so a
        // reused clone needs it again.
        clone->OnCalcFields = first->OnCalcFields;
        m_lookupTable = clone;
        return;
    }
    TDataSet *made = nullptr;
    try {
        if (!GetDBComponents(first)->CloneQuery(first, first, QStringLiteral("_SECOND"), made) || !made)
            return;
        // Deletes a half-built clone when a later step throws. It is released only at the end,
        // once the clone is ready to become m_lookupTable.
        std::unique_ptr<TDataSet> guard(made);
        TField *shown = first->FindField(firstColumnField());
        if (shown && shown->FieldKind() != fkData) {
            // The calculated column needs the fields it is calculated from.
            for (int i = 0; i < first->Fields()->Count(); ++i) {
                TField *source = first->Fields()->Fields(i);
                TField *copy = CreateFieldOfType(source->DataType(), made);
                copy->SetFieldName(source->FieldName());
                copy->SetFieldKind(source->FieldKind());
                copy->SetSize(source->Size());
                copy->SetDisplayWidth(source->DisplayWidth());
                copy->setObjectName(source->objectName() + QStringLiteral("_SECOND"));
                copy->SetDataSet(made);
                // The index is a position among the clone's fields, so it is set after the copy
                // has joined that dataset.
                copy->SetIndex(source->Index());
            }
        }
        if (!kvcModifyLookupQuery && kvcRefreshField && !kvcParamFieldName.isEmpty()) {
            if (isStringField(kvcRefreshField) && literalFilter()) {
                // This condition only holds the place: prepareLookupQuery runs next and puts in
                // the one for the current refresh value.
                if (auto *extra = dynamic_cast<IKvcQueryExtra *>(made))
                    extra->SetWhere1(kvcParamFieldName + QStringLiteral(" IS NULL"));
            } else {
                addRefreshFieldCondition(made);
            }
            if (TParams *params = paramsOf(made)) {
                const TParams *sourceParams = paramsOf(first);
                for (int i = 0; i < params->Count(); ++i) {
                    TParam *p = params->Items(i);
                    // The other parameters take the first query's current values by name. The
                    // refresh parameter is skipped because prepareLookupQuery fills it from the
                    // refresh field.
                    if (p->Name().compare(refreshParamName, Qt::CaseInsensitive) == 0 || !sourceParams)
                        continue;
                    try {
                        if (TParam *from = sourceParams->FindParam(p->Name()))
                            p->SetValue(from->Value());
                    } catch (const std::exception &) {
                        // A parameter that cannot take the value keeps its own.
                    }
                }
            }
        }
        made->OnCalcFields = first->OnCalcFields;
        guard.release();
        m_lookupTable = made;
    } catch (const std::exception &) {
        // The first query stays in use.
        m_lookupTable = first;
    }
}

void TkvcLookupCDlg::addRefreshFieldCondition(TDataSet *clone)
{
    // With kvcParamFieldName CUST_ID this gives CUST_ID=:REFRESHFIELD. The value travels as a
    // parameter, so later drop-downs change it without touching the SQL.
    const QString condition = kvcParamFieldName + QStringLiteral("=:") + refreshParamName;
    if (auto *extra = dynamic_cast<IKvcQueryExtra *>(clone)) {
        extra->SetWhere1(condition);
    } else {
        QString sql;
        TAbstractDBComponets *db = GetDBComponents(clone);
        // The exception leaves through switchToSecondQuery, where the guard deletes the unfinished
        // clone.
        if (!db->GetSQL(clone, sqlSelect, sql))
            throw EDatabaseError(QStringLiteral("The lookup query has no SQL"));
        db->SetSQL(clone, sqlSelect, SqlWithCondition(sql, condition));
    }
    if (TParams *params = paramsOf(clone)) {
        // Setting the SQL may already have made the parameter, so it is created only when missing.
        // Type and direction are set either way, to match the refresh field.
        TParam *p = params->FindParam(refreshParamName);
        if (!p)
            p = params->CreateParam(kvcRefreshField->DataType(), refreshParamName, ptInput);
        p->SetDataType(kvcRefreshField->DataType());
        p->SetParamType(ptInput);
    }
}

void TkvcLookupCDlg::restoreFirstQuery()
{
    // Value and text are taken first and put back last. The text may come from a row that only the
    // second query has, and the switch must not lose it.
    const QString value = m_lookupValue;
    const QString text = m_edit->text();
    if (m_lookupTable && m_firstLookupTable && m_lookupTable != m_firstLookupTable) {
        // A clone only borrowed its OnCalcFields from the first query, so it is taken off. A query
        // supplied as kvcSecondLookupQuery keeps its own handler.
        if (m_lookupTable != kvcSecondLookupQuery)
            m_lookupTable->OnCalcFields = nullptr;
        m_lookupTable->Close();
    }
    if (m_firstLookupTable)
        m_lookupTable = m_firstLookupTable;
    m_lookupValue = value;
    m_edit->setText(text);
}

void TkvcLookupCDlg::copyLookupDisplayFormats()
{
    TDataSet *first = m_firstLookupTable;
    for (int i = 0; i < m_lookupTable->Fields()->Count(); ++i) {
        TField *f = m_lookupTable->Fields()->Fields(i);
        // Fields are paired by name, and one without a partner in the first query keeps its own
        // format.
        TField *original = first->FindField(f->FieldName());
        if (!original)
            continue;
        // The same name with another type means the two queries do not describe the same list. The
        // exception leaves DropDown, whose guard still puts the first query back.
        if (original->DataType() != f->DataType())
            throw EAssertionFailed(
                QStringLiteral("kvcLookupCDlg: field %1 differs in type from the lookup table's").arg(f->FieldName()));
        switch (f->DataType()) {
        case ftInteger:
        case ftFloat:
        case ftDate:
        case ftDateTime:
        case ftTimeStamp: f->SetDisplayFormat(original->DisplayFormat()); break;
        default: break;
        }
    }
}

// What every drop-down does at its end, also when it failed.
void TkvcLookupCDlg::closeDropDown()
{
    // The dialog object is already destroyed when this runs at the end of DropDown.
    // kvcModifyLookupQuery is called before the restore, so it still gets the query the list was
    // showing.
    m_dialog = nullptr;
    if (m_lookupTable && kvcModifyLookupQuery)
        kvcModifyLookupQuery(this, m_lookupTable, mlcCloseDlg);
    if (kvcSecondLookupQuery || (m_options & lcdUseSecondQuery))
        restoreFirstQuery();
}

void TkvcLookupCDlg::DropDown()
{
    // m_dialog is set while a list is up, so a second call during that time does nothing.
    if (m_dialog || !m_lookupTable)
        return;
    if (kvcBeforeLookupDropDown) {
        // The hook can call the drop-down off, silently or with a message. Both ways return before
        // a query is touched and without kvcAfterLookupCloseUp.
        TkvcBeforeLookupAction action = bldContinue;
        QString text;
        kvcBeforeLookupDropDown(this, action, text);
        if (action == bldDoNotOpen)
            return;
        if (action == bldMessageBox) {
            MessageDlg(text, mtCustom, mbOK, QApplication::applicationName(), this);
            return;
        }
    }
    TField *bound = GetField();
    const QString value = bound ? (bound->IsNull() ? QString() : bound->AsString()) : m_lookupValue;
    const bool second = kvcSecondLookupQuery || (m_options & lcdUseSecondQuery);
    bool requeried = false;
    // prepareLookupQuery will see only the second query, so a changed first query is read again
    // here. requeried then makes switchToSecondQuery close an existing clone, so that it reads the
    // new rows too.
    if (second && IsLookupQueryChanged(m_lookupTable) && m_lookupTable->Active()) {
        m_lookupTable->Close();
        m_lookupTable->Open();
        requeried = true;
    }
    // After this point each way out must pass closeDropDown: the catch below calls it by hand, the
    // guard in the block does it for the rest.
    m_firstLookupTable = m_lookupTable;
    if (kvcSecondLookupQuery)
        m_lookupTable = kvcSecondLookupQuery;
    else if (m_options & lcdUseSecondQuery)
        switchToSecondQuery(requeried);
    try {
        prepareLookupQuery(value);
    } catch (const std::exception &) {
        MessageDlg(LangText(QStringLiteral("Die Liste kann nicht geöffnet werden!"),
                            QStringLiteral("The list can not be opened!")),
                   mtError, mbOK, QString(), this);
        closeDropDown();
        return;
    }

    {
        // The dialog's source lives on this frame only; the drop-down closes
        // whether the choice went through or not.
        const auto closed = qScopeGuard([this] {
            // Locals are destroyed in reverse order, so the dialog and its source are gone before
            // this runs and no grid is still showing the query being closed.
            m_dialogSource = nullptr;
            closeDropDown();
        });
        if (m_lookupTable != m_firstLookupTable)
            copyLookupDisplayFormats();
        if (!m_hooksInstalled) {
            m_hooksInstalled = true;
            if (IsInsertToLookupTableAllowed())
                GetDBComponents(m_lookupTable)->PrepareLookupTable(m_lookupTable);
        }
        TDataSource source;
        source.SetDataSet(m_lookupTable);
        m_dialogSource = &source;
        TkvcLookupDialog dialog(this);
        // Nothing reaches the source through the window once the dialog is done.
        const auto detached = qScopeGuard([this] { m_dialogSource = nullptr; });
        m_dialog = &dialog;
        // Fires from the dialog's first show event, inside exec, and so after InitLookupDialog and
        // ActivateLookupDialog.
        dialog.AfterLayout = [this] { LayoutLookupDialog(); };
        dialog.Grid()->SetSelected(Selected);
        dialog.Grid()->SetUseTFields(Selected.isEmpty());
        dialog.Grid()->SetDataSource(&source);
        dialog.SetBitmapButtons(UseBitmapButtons);
        InitLookupDialog(&dialog);
        ActivateLookupDialog();
        dialog.exec();
        // Must come before the result is read. A multiple selection is written in there, and the
        // result is then set to Rejected so that the block below does not write a single key on
        // top.
        CloseLookupDialog(&dialog);
        // OK on an empty list chooses nothing and leaves the old value in place.
        if (dialog.result() == QDialog::Accepted && m_lookupTable->Active() && !m_lookupTable->IsEmpty()) {
            TField *key = m_lookupTable->FieldByName(LookupField);
            // The text comes from the row chosen, which may be a second query's.
            TField *shown = m_lookupTable->FindField(firstColumnField());
            const QString text = shown ? shown->AsString() : key->AsString();
            if (bound) {
                TDataSet *ds = bound->DataSet();
                // The bound record is put into edit mode if needed and left there; posting it is
                // not done here.
                if (!isEditing(ds))
                    ds->Edit();
                bound->SetAsVariant(key->AsVariant());
            } else {
                m_lookupValue = key->AsString();
            }
            // Set after the key, because writing the field can run showValue through the data link
            // and replace the text.
            m_edit->setText(text);
        }
    }
    // Reached after Cancel as well as OK, but not when the list was called off or could not be
    // opened.
    if (kvcAfterLookupCloseUp)
        kvcAfterLookupCloseUp(this);
}

void TkvcLookupCDlg::InitLookupDialog(TkvcLookupDialog *dialog)
{
    TwwDBGrid *grid = dialog->Grid();
    grid->OnCalcCellColors = kvcOnCalcCellColors;
    QString caption = Caption;
    TkvcFramework *fw = nullptr;
    if (GetKvcFramework(fw) && fw) {
        // The control's own caption comes first, then the framework's default; with neither the
        // window title is not set.
        if (caption.isEmpty())
            caption = fw->defaultLookupTitle;
        if (fw->defaultImageList())
            grid->SetTitleImageList(fw->defaultImageList());
    }
    if (!caption.isEmpty())
        dialog->setWindowTitle(caption);

    // Scales the row height in whole pixels: 24 at 150 percent gives 36. Zero and negative values
    // are ignored, and 100 needs no change.
    if (kvcRowHeightPercent != 100 && kvcRowHeightPercent > 0) {
        QHeaderView *rows = grid->verticalHeader();
        rows->setDefaultSectionSize(rows->defaultSectionSize() * kvcRowHeightPercent / 100);
    }
    // From 191 percent on, a row is nearly two lines high, so the cells wrap their text.
    if (kvcRowHeightPercent > 190) {
        grid->Options = TwwDBGridOptions(grid->Options | dgWordWrap);
        grid->setWordWrap(true);
    }
    // Above 200 the percentage also sets the dialog's height: 250 gives 450 pixels, with the width
    // unchanged.
    if (kvcRowHeightPercent > 200)
        dialog->resize(dialog->width(), kvcRowHeightPercent + 200);

    const bool editable = IsLookupEditable();
    // A lookup that may not be changed still opens for browsing. Choosing is shut off in three
    // places: the OK button, the Enter key and the double-click handler below.
    if (!editable) {
        dialog->OKButton()->setEnabled(false);
        dialog->SwallowEnter = true;
    }
    // List mode marks several rows even when the value is not editable; lcdMultiselect does so
    // only when it is.
    const bool multi = (m_options & lcdList) || ((m_options & lcdMultiselect) && editable);
    if (multi) {
        grid->Options = TwwDBGridOptions(grid->Options | dgMultiSelect);
        m_selectedKeys.clear();
        const bool onClick = (m_options & lcdSelectOnClick) && editable;
        if (onClick) {
            // With cell editing left on, the plain click that should mark a row could open a cell
            // editor instead.
            grid->Options = TwwDBGridOptions(grid->Options & ~dgEditing);
            grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
        }
        // Shift and a click adds or drops a row; with select-on-click a plain click does.
        grid->OnMouseDown = [grid, onClick](QObject *, TMouseButton button, TShiftState shift, int, int y) {
            // rowAt gives -1 below the last row, so a click on empty space does not toggle the
            // current record.
            if (button != mbLeft || grid->rowAt(y) < 0 || !((shift & ssShift) || onClick))
                return;
            if (grid->IsSelectedRecord())
                grid->UnselectRecord();
            else
                grid->SelectRecord();
        };
    }
    if (m_options & lcdHideFirstColumn) {
        // Only a copy loses its first column. Selected stays whole, so the edit's text still comes
        // from the hidden column. With a single column the search field name is empty, and Search
        // then does nothing.
        QStringList columns = Selected;
        if (!columns.isEmpty())
            columns.removeFirst();
        grid->SetSelected(columns);
        dialog->SearchFieldName = firstColumnField(1);
    } else {
        dialog->SearchFieldName = firstColumnField(0);
    }
    if (m_options & lcdDisableSortChange) {
        dialog->SearchByLabel()->hide();
    } else {
        grid->SetTitleButtons(true);
        grid->OnTitleButtonClick = [this](QObject *, const QString &fieldName) { LookupTitleButtonClick(fieldName); };
        // The sorted column's title shows the direction: 1 ascending, 2 descending.
        grid->OnCalcTitleImage = [this](QObject *, TField *field, int &image) {
            image = field && !m_lastSortField.isEmpty()
                            && field->FieldName().compare(m_lastSortField, Qt::CaseInsensitive) == 0
                        ? m_sortState
                        : 0;
        };
        // With one column there is no choice of what to search by, so the label is hidden.
        dialog->SearchByLabel()->setVisible(Selected.size() > 1);
        dialog->SetSearchByShifted(true);
        showSortInDialog();
    }
    connect(grid, &QAbstractItemView::doubleClicked, dialog, [this] {
        // A double-click chooses at once only for a single value; in the modes with several rows
        // the clicks are for marking.
        if (IsLookupEditable() && !(m_options & (lcdList | lcdMultiselect)))
            postPendingAndAccept();
    });
    // In list mode the result is a set of keys in another edit, so there is no single value to
    // preset.
    if (!(m_options & lcdList)) {
        TField *bound = GetField();
        const QString value = bound ? bound->AsString() : m_lookupValue;
        // A given kvcSortText is searched for explicitly, because setText does not trigger the
        // search. Without it the edit's current text is only displayed, as prepareLookupQuery has
        // already placed the cursor.
        if (!kvcSortText.isEmpty()) {
            dialog->SearchField()->setText(kvcSortText);
            if (!kvcSortField.isEmpty())
                dialog->SearchFieldName = kvcSortField;
            dialog->Search(kvcSortText);
        } else if (!Text().isEmpty()) {
            dialog->SearchField()->setText(Text());
        }
        // Kept so that ActivateLookupDialog can mark the starting row and writeMultiSelection can
        // tell whether it was dropped.
        if (m_options & lcdMultiselect)
            m_startValue = value;
    }

    // The buttons of an earlier dialog went with it; null says that this dialog has none yet.
    m_insertButton = nullptr;
    m_saveButton = nullptr;
    if (IsInsertToLookupTableAllowed() && m_dialogSource) {
        // With AutoEdit off, typing in the grid does not open an existing row for change; a new
        // row starts with the insert button.
        m_dialogSource->SetAutoEdit(false);
        grid->Options = TwwDBGridOptions(grid->Options | dgEditing);
        auto *panelLayout = static_cast<QHBoxLayout *>(dialog->UserButtonPanel()->layout());
        // The same captions in every language.
        m_insertButton = new QPushButton(QStringLiteral("Einfügen"), dialog->UserButtonPanel());
        m_insertButton->setObjectName(QStringLiteral("InsertBtn"));
        m_insertButton->setEnabled(editable);
        m_saveButton = new QPushButton(QStringLiteral("Speichern"), dialog->UserButtonPanel());
        m_saveButton->setObjectName(QStringLiteral("SaveBtn"));
        // The third call inserts at 1 and pushes the save button to 2, so the order is insert
        // button, 15 pixel gap, save button, stretch.
        panelLayout->insertWidget(0, m_insertButton);
        panelLayout->insertWidget(1, m_saveButton);
        panelLayout->insertSpacing(1, 15);
        if (dialog->BitmapButtons()) {
            setLookupButtonGlyph(m_insertButton, kpicInsert);
            setLookupButtonGlyph(m_saveButton, kpicPost);
        }
        connect(m_insertButton, &QPushButton::clicked, this, [this] {
            // Errors are shown over the dialog and end here, because an exception must not pass
            // through Qt's event handling.
            try {
                m_lookupTable->Insert();
            } catch (const Exception &e) {
                MessageDlg(e.Message(), mtError, mbOK, QString(), m_dialog);
            }
        });
        connect(m_saveButton, &QPushButton::clicked, this, [this] {
            try {
                m_lookupTable->Post();
            } catch (const Exception &e) {
                MessageDlg(e.Message(), mtError, mbOK, QString(), m_dialog);
            }
        });
        // The save button is usable only while a row is being edited or inserted.
        // CloseLookupDialog takes this handler off again, as the button belongs to the dialog.
        m_dialogSource->OnStateChange = [this](TObject *) { updateSaveButton(); };
        updateSaveButton();
        // OK takes a pending new or edited row along.
        disconnect(dialog->OKButton(), &QPushButton::clicked, dialog, &QDialog::accept);
        connect(dialog->OKButton(), &QPushButton::clicked, this, [this] { postPendingAndAccept(); });
        dialog->UserButtonPanel()->show();
    }
    // Comes after OK was set up, because chaining decides the current row at once and that
    // decision must stand.
    if (kvcAfterScrollDS)
        chainAfterScroll();
    // Called last, so the hook finds the dialog finished and can change what was set above.
    if (OnInitDialog)
        OnInitDialog(this, dialog);
}

void TkvcLookupCDlg::updateSaveButton()
{
    if (m_saveButton)
        m_saveButton->setEnabled(isEditing(m_lookupTable));
}

// The dialog's OK: a pending row is posted first; a row that cannot be
// posted keeps the dialog open with the reason shown.
void TkvcLookupCDlg::postPendingAndAccept()
{
    if (!m_dialog)
        return;
    // Accepting with an open row would leave it unposted while DropDown reads its key, so the post
    // comes first.
    if (isEditing(m_lookupTable)) {
        try {
            m_lookupTable->Post();
        } catch (const Exception &e) {
            MessageDlg(e.Message(), mtError, mbOK, QString(), m_dialog);
            return;
        }
    }
    m_dialog->accept();
}

// The window's per-row decision whether OK may choose the row, after the
// table's own scroll handler.
void TkvcLookupCDlg::chainAfterScroll()
{
    // The flag prevents chaining twice. A second pass would save the wrapper as the table's own
    // handler, and the wrapper would then call itself without end.
    if (!m_lookupTable || m_afterScrollChained)
        return;
    m_savedAfterScroll = m_lookupTable->AfterScroll;
    m_afterScrollChained = true;
    auto decide = [this](TDataSet *ds) {
        // enable starts from the control's own state, so a hook that leaves it alone changes
        // nothing.
        bool enable = IsLookupEditable();
        kvcAfterScrollDS(this, ds, enable);
        if (m_dialog)
            m_dialog->OKButton()->setEnabled(enable);
    };
    m_lookupTable->AfterScroll = [this, decide](TDataSet *ds) {
        if (m_savedAfterScroll)
            m_savedAfterScroll(ds);
        decide(ds);
    };
    // The row that is current when the list opens causes no scroll, so it is decided here.
    decide(m_lookupTable);
}

void TkvcLookupCDlg::LayoutLookupDialog()
{
    if (m_dialog && IsInsertToLookupTableAllowed() && m_insertButton)
        m_dialog->UserButtonPanel()->show();
}

void TkvcLookupCDlg::ActivateLookupDialog()
{
    if (!m_dialog)
        return;
    TwwDBGrid *grid = m_dialog->Grid();
    if ((m_options & lcdList) && kvcListEdit) {
        QStringList wanted;
        // The list is compared without regard to case or blanks around the commas: "A1, b2" marks
        // the rows whose first field is A1 or B2. Empty parts are skipped.
        for (const QString &part : kvcListEdit->text().split(QLatin1Char(','), Qt::SkipEmptyParts))
            wanted << part.trimmed().toLower();
        TDataSet *ds = m_lookupTable;
        // SelectRecord marks the current row, so the cursor has to visit each row; the bookmark
        // takes it back to where the list should open.
        const TBookmark mark = ds->GetBookmark();
        ds->First();
        while (!ds->Eof()) {
            if (wanted.contains(ds->Fields()->Fields(0)->AsString().toLower())) {
                grid->SelectRecord();
                m_selectedKeys << ds->Fields()->Fields(0)->AsString();
            }
            ds->Next();
        }
        ds->GotoBookmark(mark);
    } else if ((m_options & lcdMultiselect) && !m_startValue.isEmpty()) {
        // prepareLookupQuery tried to place the cursor on the start value. The comparison makes
        // sure it did, or a value missing from the table would mark some other row.
        if (TField *key = m_lookupTable->FindField(LookupField); key && key->AsString() == m_startValue)
            grid->SelectRecord();
    }
}

void TkvcLookupCDlg::LookupTitleButtonClick(const QString &fieldName)
{
    if (m_sorting || !m_lookupTable)
        return;
    TField *f = m_lookupTable->FindField(fieldName);
    // Sorting is done in the SQL, which knows only data fields, so a click on a calculated column
    // is ignored.
    if (!f || f->FieldKind() != fkData)
        return;
    // While set, the flag blocks another title click and applyInitialLookupSort. Reset clears it
    // on each way out; after a throw it would otherwise block all later sorting.
    m_sorting = true;
    struct Reset
    {
        bool &flag;
        ~Reset() { flag = false; }
    } reset{m_sorting};
    sortLookupByField(f);
}

void TkvcLookupCDlg::sortLookupByField(TField *field)
{
    // The fields may be made anew when the query reopens: keep their names.
    const QString fieldName = field->FieldName();
    const QString origin = field->Origin();
    // lcdSortByOrigin uses the origin exactly as written. Otherwise SortColumnFromOrigin reduces
    // it to a name that fits the statement.
    const QString column = (m_options & lcdSortByOrigin)
                               ? (origin.isEmpty() ? field->FieldName() : origin)
                               : SortColumnFromOrigin(origin, field->FieldName(), m_options & lcdTableAliasUsed);
    TField *key = m_lookupTable->FindField(LookupField);
    // The key is read before the query closes, since its value is gone afterwards, and leads back
    // to the same row at the end.
    const QVariant keep = key ? key->AsVariant() : QVariant();
    bool descending = false;
    if (auto *extra = dynamic_cast<IKvcQueryExtra *>(m_lookupTable.data())) {
        // A new column starts ascending, and the column already in use turns its direction round.
        // The query's own order is compared here, so a sort set elsewhere on it counts too.
        if (extra->GetOrderBy().compare(column, Qt::CaseInsensitive) != 0) {
            extra->SetOrderBy(column);
            extra->SetDescending(false);
        } else {
            extra->SetDescending(!extra->GetDescending());
        }
        descending = extra->GetDescending();
        m_lookupTable->Close();
    } else if (TADOQuery *q = sqlQuery(m_lookupTable)) {
        // A plain ADO query has no order to ask for, so the remembered sort decides. Repeated
        // clicks on one column give ascending, descending, ascending.
        descending = fieldName.compare(m_lastSortField, Qt::CaseInsensitive) == 0 && m_sortState == 1;
        q->Close();
        q->SetSQLText(SqlWithOrderBy(q->SQLText(), column, descending));
    } else {
        // A dataset of another kind stays open as it was, with the remembered sort unchanged.
        return;
    }
    m_lookupTable->Open();
    m_lastSortField = fieldName;
    m_sortState = descending ? 2 : 1;
    if (m_dialog) {
        // Searching follows the sorted column, and the old text was meant for another one.
        // Clearing it starts no search.
        m_dialog->SearchFieldName = m_lastSortField;
        m_dialog->SearchField()->clear();
    }
    showSortInDialog();
    if (keep.isValid() && !keep.isNull())
        m_lookupTable->Locate(LookupField, keep);
}

void TkvcLookupCDlg::CloseLookupDialog(TkvcLookupDialog *dialog)
{
    // Data is written only after OK, while the unhooking further down is needed after Cancel too.
    if (dialog->result() == QDialog::Accepted) {
        try {
            if ((m_options & lcdList) && kvcListEdit) {
                collectSelectedKeys(dialog);
                setListEditText(m_selectedKeys.join(QLatin1Char(',')));
            } else if ((m_options & lcdMultiselect) && m_link->DataSource()) {
                writeMultiSelection(dialog);
            }
        } catch (const std::exception &) {
            // The dialog closes with its result as it stands.
        }
    }
    // The flag, not the saved handler, tells whether there is something to give back: the table
    // may have had no handler, and then an empty one must be restored.
    if (m_afterScrollChained) {
        if (m_lookupTable)
            m_lookupTable->AfterScroll = m_savedAfterScroll;
        m_savedAfterScroll = nullptr;
        m_afterScrollChained = false;
    }
    if (m_dialogSource)
        m_dialogSource->OnStateChange = nullptr;
    if (OnCloseDialog)
        OnCloseDialog(this, dialog);
}

// The first field's text of every selected row.
void TkvcLookupCDlg::collectSelectedKeys(TkvcLookupDialog *dialog)
{
    m_selectedKeys.clear();
    TDataSet *ds = m_lookupTable;
    TwwDBGrid *grid = dialog->Grid();
    const TBookmark mark = ds->GetBookmark();
    // Stops the grid from following each step. The bookmark is restored before controls are
    // enabled again, so the user sees no jump.
    ds->DisableControls();
    for (ds->First(); !ds->Eof(); ds->Next())
        if (grid->IsSelectedRecord())
            m_selectedKeys << ds->Fields()->Fields(0)->AsString();
    ds->GotoBookmark(mark);
    ds->EnableControls();
}

// One detail record per selected row. When the bound record is removed
// first and a later insert fails, the removed record is put back and the
// user reads why.
void TkvcLookupCDlg::writeMultiSelection(TkvcLookupDialog *dialog)
{
    TDataSet *bound = m_link->DataSet();
    TField *dataField = GetField();
    if (!bound || !dataField)
        return;
    TwwDBGrid *grid = dialog->Grid();
    // With nothing marked, the current row counts as the choice and replaces the key in the bound
    // record; no record is added.
    if (grid->SelectedCount() == 0) {
        bound->Edit();
        dataField->SetAsVariant(m_lookupTable->FieldByName(LookupField)->AsVariant());
        bound->Post();
        // Rejected here means already written: it keeps DropDown from writing the key a second
        // time.
        dialog->setResult(QDialog::Rejected);
        return;
    }
    // The selected rows' keys.
    QList<QVariant> keys;
    {
        // All keys are gathered before the bound dataset changes, so the lookup cursor is back in
        // place when the writing starts.
        const TBookmark mark = m_lookupTable->GetBookmark();
        m_lookupTable->First();
        while (!m_lookupTable->Eof()) {
            if (grid->IsSelectedRecord())
                keys << m_lookupTable->FieldByName(LookupField)->AsVariant();
            m_lookupTable->Next();
        }
        m_lookupTable->GotoBookmark(mark);
    }
    // Say the start value is 5. Choosing 5 and 7 keeps its record and adds one for 7. Choosing 7
    // and 8 deletes the record of 5 and adds two. With an empty start value nothing is deleted.
    bool keepsStart = false;
    for (const QVariant &k : keys)
        keepsStart = keepsStart || k.toString() == m_startValue;
    std::vector<std::pair<QString, QVariant>> removed;
    bound->DisableControls();
    struct Enable
    {
        TDataSet *ds;
        // EnableControls must match DisableControls on each way out, also when Delete below
        // throws.
        ~Enable() { ds->EnableControls(); }
    } enable{bound};
    if (!m_startValue.isEmpty() && !keepsStart) {
        for (int i = 0; i < bound->Fields()->Count(); ++i) {
            TField *f = bound->Fields()->Fields(i);
            // Only data fields are kept, because calculated ones cannot be written back.
            if (f->FieldKind() == fkData)
                removed.emplace_back(f->FieldName(), f->AsVariant());
        }
        bound->Delete();
    }
    try {
        for (const QVariant &k : keys) {
            if (k.toString() == m_startValue)
                continue;
            bound->Insert();
            dataField->SetAsVariant(k);
            bound->Post();
        }
    } catch (const Exception &e) {
        // The half-made record is dropped before the removed one is put back. Records posted
        // earlier in the loop stay.
        if (bound->State() == dsEdit || bound->State() == dsInsert)
            bound->Cancel();
        if (!removed.empty()) {
            try {
                bound->Insert();
                for (const auto &[name, value] : removed)
                    bound->FieldByName(name)->SetAsVariant(value);
                bound->Post();
            } catch (const Exception &) {
                // If putting the record back fails as well, only this attempt is cancelled, and
                // the user is shown the first error.
                if (bound->State() == dsInsert)
                    bound->Cancel();
            }
        }
        MessageDlg(e.Message(), mtError, mbOK, QString(), this);
    }
    dialog->setResult(QDialog::Rejected);
}

void TkvcLookupCDlg::notifyCloseUp()
{
    if (kvcAfterLookupCloseUp)
        kvcAfterLookupCloseUp(this);
}

void TkvcLookupCDlg::stepLookup(bool down)
{
    if (!m_lookupTable)
        return;
    // Stepping works without the dialog, so the table may not have been opened yet.
    if (!m_lookupTable->Active())
        m_lookupTable->Open();
    if (m_lookupTable->IsEmpty())
        return;
    TField *bound = GetField();
    const QString current = bound ? bound->AsString() : m_lookupValue;
    // With no value to start from, Down takes the first row and Up the last.
    if (current.isEmpty()) {
        if (down)
            m_lookupTable->First();
        else
            m_lookupTable->Last();
    } else {
        // A value the table does not hold gives no row to step from, so nothing changes.
        if (!m_lookupTable->Locate(LookupField, current))
            return;
        if (down)
            m_lookupTable->Next();
        else
            m_lookupTable->Prior();
    }
    // Next on the last row and Prior on the first leave the cursor there, so at either end the
    // same key is written again.
    const QVariant key = m_lookupTable->FieldByName(LookupField)->AsVariant();
    if (bound) {
        TDataSet *ds = bound->DataSet();
        if (ds->State() != dsEdit && ds->State() != dsInsert)
            ds->Edit();
        bound->SetAsVariant(key);
    } else {
        m_lookupValue = key.toString();
    }
    showValue();
    notifyCloseUp();
}

void TkvcLookupCDlg::clearValue()
{
    if (TField *f = GetField()) {
        // A field that is already null is left alone, so Delete on an empty value does not put the
        // record into edit mode. The close-up event fires all the same.
        if (!f->IsNull()) {
            TDataSet *ds = f->DataSet();
            if (ds->State() != dsEdit && ds->State() != dsInsert)
                ds->Edit();
            f->Clear();
        }
    } else {
        m_lookupValue.clear();
    }
    showValue();
    notifyCloseUp();
}

void TkvcLookupCDlg::keyPressEvent(QKeyEvent *event)
{
    // Keys that arrive at the control itself go through the same rules as those typed in the edit.
    if (!eventFilter(m_edit, event))
        QWidget::keyPressEvent(event);
}

bool TkvcLookupCDlg::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_edit || event->type() != QEvent::KeyPress)
        return QWidget::eventFilter(watched, event);
    auto *key = static_cast<QKeyEvent *>(event);
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
        // Handled before the editable test, so Enter opens the list for browsing in a read-only
        // lookup too.
        DropDown();
        return true;
    }
    if (!IsLookupEditable())
        return true;
    switch (key->key()) {
    case Qt::Key_Delete:
        // Passed on, Delete is the combo's own clear key.
        if ((m_options & lcdEnableEdit) && !m_allowClearKey)
            return false;
        clearValue();
        return true;
    case Qt::Key_Down:
    case Qt::Key_Up:
        // The arrow keys are used up even when lcdDisableScrollOnKeys turns stepping off.
        if (!(m_options & lcdDisableScrollOnKeys))
            stepLookup(key->key() == Qt::Key_Down);
        return true;
    // Returning true ends the key here; with lcdEnableEdit other keys pass on to the edit.
    default: return !(m_options & lcdEnableEdit);
    }
}
