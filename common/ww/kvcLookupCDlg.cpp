#include "common/ww/kvcLookupCDlg.h"

#include "common2/core/utlLocalize.h"
#include "common2/db/utlKvcQueryExtra.h"
#include "platform/data/ADODB.h"
#include "platform/widgets/DBGrids.h"
#include "platform/win/MessageBoxService.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <vector>

namespace
{
// The marked lookup queries; a freed dataset drops out by itself.
std::vector<QPointer<TDataSet>> &markedQueries()
{
    static std::vector<QPointer<TDataSet>> list;
    return list;
}

void pruneMarked()
{
    auto &list = markedQueries();
    std::erase_if(list, [](const QPointer<TDataSet> &p) { return p.isNull(); });
}

TADOQuery *sqlQuery(TDataSet *ds) { return qobject_cast<TADOQuery *>(ds); }

int orderByPos(const QString &sql) { return sql.toUpper().indexOf(QStringLiteral("ORDER BY")); }
} // namespace

void MarkLookupQueryChanged(TDataSet *query)
{
    if (!query)
        return;
    pruneMarked();
    if (!IsLookupQueryChanged(query))
        markedQueries().emplace_back(query);
}

bool IsLookupQueryChanged(TDataSet *dataSet)
{
    pruneMarked();
    for (const auto &p : markedQueries())
        if (p == dataSet)
            return true;
    return false;
}

QString SortColumnFromOrigin(const QString &origin, const QString &fieldName, bool tableAliasUsed)
{
    if (origin.isEmpty())
        return fieldName;
    int quote = -1;
    if (origin.size() > 7 && origin.startsWith(QLatin1Char('"')))
        quote = 0;
    else if (int p = origin.indexOf(QStringLiteral(".\"")); p >= 0)
        quote = p + 1;
    if (quote >= 0) {
        const int close = origin.indexOf(QLatin1Char('"'), quote + 1);
        if (close > quote) {
            if (!tableAliasUsed) {
                const int dot = origin.indexOf(QLatin1Char('.'), quote + 1);
                const QString inner = (dot >= 0 && dot < close) ? origin.mid(dot + 1, close - dot - 1) : QString();
                return inner + origin.mid(close + 1, 100);
            }
            const int dot = origin.indexOf(QLatin1Char('.'), close + 1);
            return dot >= 0 ? origin.mid(dot + 1) : origin.mid(close + 1);
        }
    }
    if (tableAliasUsed) {
        const int dot = origin.indexOf(QLatin1Char('.'));
        return dot >= 0 ? origin.mid(dot + 1) : origin;
    }
    return origin;
}

QString SqlWithOrderBy(const QString &sql, const QString &column, bool descending)
{
    QString text = sql;
    const int pos = orderByPos(text);
    if (pos >= 0)
        text = text.left(pos);
    text = text.trimmed();
    // The order is its own clause: separated by a blank, after any condition.
    text += QStringLiteral(" ORDER BY ") + column;
    if (descending)
        text += QStringLiteral(" DESC");
    return text;
}

// ---------------------------------------------------------------------------------------------
TkvcLookupDialog::TkvcLookupDialog(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("LookupDlg"));
    setModal(true);
    auto *layout = new QVBoxLayout(this);
    m_layout = layout;
    auto *top = new QHBoxLayout;
    top->addWidget(new QLabel(LangText(QStringLiteral("Suchen nach:"), QStringLiteral("Search for:")), this));
    m_search = new QLineEdit(this);
    m_search->setObjectName(QStringLiteral("SearchField"));
    top->addWidget(m_search);
    layout->addLayout(top);
    m_grid = new TwwDBGrid(this);
    m_grid->setObjectName(QStringLiteral("wwDBGrid1"));
    layout->addWidget(m_grid);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    m_ok = new QPushButton(QStringLiteral("OK"), this);
    m_ok->setObjectName(QStringLiteral("OKBtn"));
    m_cancel = new QPushButton(LangText(QStringLiteral("Abbrechen"), QStringLiteral("Cancel")), this);
    m_cancel->setObjectName(QStringLiteral("CancelBtn"));
    buttons->addWidget(m_ok);
    buttons->addWidget(m_cancel);
    layout->addLayout(buttons);
    connect(m_ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_search, &QLineEdit::textEdited, this, &TkvcLookupDialog::Search);
    resize(500, 360);
}

void TkvcLookupDialog::Search(const QString &text)
{
    TDataSet *ds = m_grid->DataSet();
    if (!ds || !ds->Active() || SearchFieldName.isEmpty() || text.isEmpty())
        return;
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
    m_edit->installEventFilter(this);
    layout->addWidget(m_edit);
    m_button = new QToolButton(this);
    m_button->setText(QStringLiteral("…"));
    m_button->setFocusPolicy(Qt::NoFocus);
    layout->addWidget(m_button);
    connect(m_button, &QToolButton::clicked, this, &TkvcLookupCDlg::DropDown);
    setFocusProxy(m_edit);
    m_link->Control = this;
    m_link->OnDataChange = [this](TObject *) { showValue(); };
}

TkvcLookupCDlg::~TkvcLookupCDlg() = default;

QString TkvcLookupCDlg::Text() const { return m_edit->text(); }

void TkvcLookupCDlg::SetLookupValue(const QString &value)
{
    m_lookupValue = value;
    showValue();
}

void TkvcLookupCDlg::SetkvcOptions(TkvcLookupCDlgOptions options)
{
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
}

bool TkvcLookupCDlg::IsLookupEditable() const
{
    if (m_options & lcdReadOnly)
        return false;
    if (((m_options & lcdList) && kvcListEdit) || m_link->DataSource())
        return m_editable;
    return true;
}

bool TkvcLookupCDlg::IsInsertToLookupTableAllowed() const
{
    if (m_options & lcdEnableInsertToLookupTable)
        return true;
    return false;
}

TDataSource *TkvcLookupCDlg::GetDataSource() { return m_link->DataSource(); }

void TkvcLookupCDlg::SetEditable(bool editable) { m_editable = editable; }

bool TkvcLookupCDlg::RefreshControl()
{
    showValue();
    return true;
}

TField *TkvcLookupCDlg::GetField()
{
    TDataSet *ds = m_link->DataSet();
    return ds ? ds->FindField(m_link->FieldName()) : nullptr;
}

QString TkvcLookupCDlg::firstColumnField(int index) const
{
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
        m_edit->setText(value.isEmpty() ? QString() : m_edit->text());
        return;
    }
    const QVariant lookedUp = m_lookupTable->Lookup(LookupField, value, firstColumnField());
    m_edit->setText(lookedUp.isNull() ? QString() : lookedUp.toString());
}

void TkvcLookupCDlg::applyInitialLookupSort()
{
    if (kvcSortField.isEmpty() || m_sorting || !m_lookupTable)
        return;
    TField *f = m_lookupTable->FindField(kvcSortField);
    if (f && f->FieldKind() != fkData)
        return;
    if (auto *extra = dynamic_cast<IKvcQueryExtra *>(m_lookupTable.data())) {
        extra->SetOrderBy(kvcSortField);
        extra->SetDescending(kvcSortDesc);
    } else if (TADOQuery *q = sqlQuery(m_lookupTable)) {
        const bool wasActive = q->Active();
        q->Close();
        q->SetSQLText(SqlWithOrderBy(q->SQLText(), kvcSortField, kvcSortDesc));
        if (wasActive)
            q->Open();
    }
    m_sortState = kvcSortDesc ? 2 : 1;
    m_lastSortField = kvcSortField;
}

void TkvcLookupCDlg::locateLookupValue(const QString &value)
{
    if (!m_lookupTable || value.isEmpty())
        return;
    m_lookupTable->Locate(LookupField, value);
}

void TkvcLookupCDlg::DropDown()
{
    if (m_dialog || !m_lookupTable)
        return;
    if (kvcBeforeLookupDropDown) {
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
    try {
        if ((m_options & lcdRefreshAlways) || ((m_options & lcdRefreshIf) && IsLookupQueryChanged(m_lookupTable)))
            m_lookupTable->Close();
        applyInitialLookupSort();
        if (!m_lookupTable->Active())
            m_lookupTable->Open();
        locateLookupValue(value);
    } catch (const std::exception &) {
        MessageDlg(LangText(QStringLiteral("Die Liste kann nicht geöffnet werden!"),
                            QStringLiteral("The list can not be opened!")),
                   mtError, mbOK, QString(), this);
        return;
    }

    TDataSource source;
    source.SetDataSet(m_lookupTable);
    TkvcLookupDialog dialog(this);
    m_dialog = &dialog;
    dialog.Grid()->SetSelected(Selected);
    dialog.Grid()->SetUseTFields(Selected.isEmpty());
    dialog.Grid()->SetDataSource(&source);
    InitLookupDialog(&dialog);
    ActivateLookupDialog();
    const int result = dialog.exec();
    if (result == QDialog::Accepted) {
        CloseLookupDialog(&dialog);
        if (dialog.result() == QDialog::Accepted && m_lookupTable->Active() && !m_lookupTable->IsEmpty()) {
            TField *key = m_lookupTable->FieldByName(LookupField);
            if (bound) {
                TDataSet *ds = bound->DataSet();
                if (ds->State() != dsEdit && ds->State() != dsInsert)
                    ds->Edit();
                bound->SetAsVariant(key->AsVariant());
            } else {
                m_lookupValue = key->AsString();
            }
            showValue();
        }
    } else {
        CloseLookupDialog(&dialog);
    }
    m_dialog = nullptr;
    if (kvcAfterLookupCloseUp)
        kvcAfterLookupCloseUp(this);
}

void TkvcLookupCDlg::InitLookupDialog(TkvcLookupDialog *dialog)
{
    if (!Caption.isEmpty())
        dialog->setWindowTitle(Caption);
    const bool editable = IsLookupEditable();
    if (!editable)
        dialog->OKButton()->setEnabled(false);
    TwwDBGrid *grid = dialog->Grid();
    if ((m_options & lcdList) || ((m_options & lcdMultiselect) && editable)) {
        grid->Options = TwwDBGridOptions(grid->Options | dgMultiSelect);
        m_selectedKeys.clear();
    }
    if (m_options & lcdHideFirstColumn) {
        QStringList columns = Selected;
        if (!columns.isEmpty())
            columns.removeFirst();
        grid->SetSelected(columns);
        dialog->SearchFieldName = firstColumnField(1);
    } else {
        dialog->SearchFieldName = firstColumnField(0);
    }
    if (!(m_options & lcdDisableSortChange)) {
        grid->SetTitleButtons(true);
        grid->OnTitleButtonClick = [this](QObject *, const QString &fieldName) { LookupTitleButtonClick(fieldName); };
    }
    connect(grid, &QAbstractItemView::doubleClicked, dialog, [this, dialog] {
        if (IsLookupEditable() && !(m_options & (lcdList | lcdMultiselect)))
            dialog->accept();
    });
    if (kvcAfterScrollDS) {
        bool enable = editable;
        kvcAfterScrollDS(this, m_lookupTable, enable);
        dialog->OKButton()->setEnabled(enable);
    }
    if (!(m_options & lcdList)) {
        TField *bound = GetField();
        const QString value = bound ? bound->AsString() : m_lookupValue;
        if (!kvcSortText.isEmpty()) {
            dialog->SearchField()->setText(kvcSortText);
            if (!kvcSortField.isEmpty())
                dialog->SearchFieldName = kvcSortField;
            dialog->Search(kvcSortText);
        } else if (!Text().isEmpty()) {
            dialog->SearchField()->setText(Text());
        }
        if (m_options & lcdMultiselect)
            m_startValue = value;
    }
    if (OnInitDialog)
        OnInitDialog(this, dialog);
}

void TkvcLookupCDlg::ActivateLookupDialog()
{
    if (!m_dialog)
        return;
    TwwDBGrid *grid = m_dialog->Grid();
    if ((m_options & lcdList) && kvcListEdit) {
        QStringList wanted;
        for (const QString &part : kvcListEdit->text().split(QLatin1Char(','), Qt::SkipEmptyParts))
            wanted << part.trimmed().toLower();
        TDataSet *ds = m_lookupTable;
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
        if (TField *key = m_lookupTable->FindField(LookupField); key && key->AsString() == m_startValue)
            grid->SelectRecord();
    }
}

void TkvcLookupCDlg::LookupTitleButtonClick(const QString &fieldName)
{
    if (m_sorting || !m_lookupTable)
        return;
    TField *f = m_lookupTable->FindField(fieldName);
    if (!f || f->FieldKind() != fkData)
        return;
    m_sorting = true;
    struct Reset { bool &flag; ~Reset() { flag = false; } } reset{m_sorting};
    sortLookupByField(f);
}

void TkvcLookupCDlg::sortLookupByField(TField *field)
{
    // The fields may be made anew when the query reopens: keep their names.
    const QString fieldName = field->FieldName();
    const QString origin = field->Origin();
    const QString column = (m_options & lcdSortByOrigin)
                               ? (origin.isEmpty() ? field->FieldName() : origin)
                               : SortColumnFromOrigin(origin, field->FieldName(), m_options & lcdTableAliasUsed);
    TField *key = m_lookupTable->FindField(LookupField);
    const QVariant keep = key ? key->AsVariant() : QVariant();
    bool descending = false;
    if (auto *extra = dynamic_cast<IKvcQueryExtra *>(m_lookupTable.data())) {
        if (extra->GetOrderBy().compare(column, Qt::CaseInsensitive) != 0) {
            extra->SetOrderBy(column);
            extra->SetDescending(false);
        } else {
            extra->SetDescending(!extra->GetDescending());
        }
        descending = extra->GetDescending();
        m_lookupTable->Close();
    } else if (TADOQuery *q = sqlQuery(m_lookupTable)) {
        descending = fieldName.compare(m_lastSortField, Qt::CaseInsensitive) == 0 && m_sortState == 1;
        q->Close();
        q->SetSQLText(SqlWithOrderBy(q->SQLText(), column, descending));
    } else {
        return;
    }
    m_lookupTable->Open();
    m_lastSortField = fieldName;
    m_sortState = descending ? 2 : 1;
    if (m_dialog) {
        m_dialog->SearchFieldName = m_lastSortField;
        m_dialog->SearchField()->clear();
        m_dialog->Grid()->InvalidateTitles();
    }
    if (keep.isValid() && !keep.isNull())
        m_lookupTable->Locate(LookupField, keep);
}

void TkvcLookupCDlg::CloseLookupDialog(TkvcLookupDialog *dialog)
{
    if (dialog->result() == QDialog::Accepted) {
        try {
            if ((m_options & lcdList) && kvcListEdit) {
                kvcListEdit->setText(m_selectedKeys.join(QLatin1Char(',')));
            } else if ((m_options & lcdMultiselect) && m_link->DataSource()) {
                writeMultiSelection(dialog);
            }
        } catch (const std::exception &) {
            // Reported where it happened; the dialog closes as it stands.
        }
    }
    if (OnCloseDialog)
        OnCloseDialog(this, dialog);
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
    if (grid->SelectedCount() == 0) {
        bound->Edit();
        dataField->SetAsVariant(m_lookupTable->FieldByName(LookupField)->AsVariant());
        bound->Post();
        dialog->setResult(QDialog::Rejected);
        return;
    }
    // The selected rows' keys.
    QList<QVariant> keys;
    {
        const TBookmark mark = m_lookupTable->GetBookmark();
        m_lookupTable->First();
        while (!m_lookupTable->Eof()) {
            if (grid->IsSelectedRecord())
                keys << m_lookupTable->FieldByName(LookupField)->AsVariant();
            m_lookupTable->Next();
        }
        m_lookupTable->GotoBookmark(mark);
    }
    bool keepsStart = false;
    for (const QVariant &k : keys)
        keepsStart = keepsStart || k.toString() == m_startValue;
    std::vector<std::pair<QString, QVariant>> removed;
    bound->DisableControls();
    struct Enable { TDataSet *ds; ~Enable() { ds->EnableControls(); } } enable{bound};
    if (!m_startValue.isEmpty() && !keepsStart) {
        for (int i = 0; i < bound->Fields()->Count(); ++i) {
            TField *f = bound->Fields()->Fields(i);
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
        if (bound->State() == dsEdit || bound->State() == dsInsert)
            bound->Cancel();
        if (!removed.empty()) {
            try {
                bound->Insert();
                for (const auto &[name, value] : removed)
                    bound->FieldByName(name)->SetAsVariant(value);
                bound->Post();
            } catch (const Exception &) {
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
    if (!m_lookupTable->Active())
        m_lookupTable->Open();
    if (m_lookupTable->IsEmpty())
        return;
    TField *bound = GetField();
    const QString current = bound ? bound->AsString() : m_lookupValue;
    if (current.isEmpty()) {
        if (down)
            m_lookupTable->First();
        else
            m_lookupTable->Last();
    } else {
        if (!m_lookupTable->Locate(LookupField, current))
            return;
        if (down)
            m_lookupTable->Next();
        else
            m_lookupTable->Prior();
    }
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

void TkvcLookupCDlg::keyPressEvent(QKeyEvent *event)
{
    if (!eventFilter(m_edit, event))
        QWidget::keyPressEvent(event);
}

bool TkvcLookupCDlg::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_edit || event->type() != QEvent::KeyPress)
        return QWidget::eventFilter(watched, event);
    auto *key = static_cast<QKeyEvent *>(event);
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
        DropDown();
        return true;
    }
    if (!IsLookupEditable())
        return true;
    switch (key->key()) {
    case Qt::Key_Delete:
        if (m_options & lcdEnableEdit)
            return false;
        if (TField *f = GetField()) {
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
        return true;
    case Qt::Key_Down:
    case Qt::Key_Up:
        if (!(m_options & lcdDisableScrollOnKeys))
            stepLookup(key->key() == Qt::Key_Down);
        return true;
    default:
        return !(m_options & lcdEnableEdit);
    }
}
