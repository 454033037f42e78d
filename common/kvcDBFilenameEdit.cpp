/*
 * Binds a line edit with a browse button to a file name held in a dataset field. Typing, Enter,
 * leaving the edit, Escape and the dialog all write through SetFieldFileName, and showField brings
 * the field back into the text. With kdfRedirectDir set, the field holds a macro form of the path
 * relative to kvcDataDirectory, while the edit shows the expanded path. The m_writing flag, shared
 * by the writers and showField, keeps the edit's own writes from replacing the text being typed.
 */
#include "common/kvcDBFilenameEdit.h"

#include "common2/core/utlDirMacros.h"
#include "platform/widgets/Dialogs.h"
#include "platform/win/MessageBoxService.h"

#include <QAction>
#include <QFileDialog>
#include <QKeyEvent>
#include <QStyle>

namespace {
TkvcDBFilenameEdit::DialogHandler &dialogHandler()
{
    static TkvcDBFilenameEdit::DialogHandler handler;
    return handler;
}
} // namespace

// One handler serves all edits of this class; setting an empty one brings back the Qt file dialog.
void TkvcDBFilenameEdit::SetDialogHandler(DialogHandler handler)
{
    dialogHandler() = std::move(handler);
}

TkvcDBFilenameEdit::TkvcDBFilenameEdit(QWidget *parent) : QLineEdit(parent), m_link(std::make_unique<TFieldDataLink>())
{
    m_link->Control = this;
    m_link->OnDataChange = [this](TObject *) { showField(); };
    m_link->OnEditingChange = [this](TObject *) {
        // The value before this edit of the record, for Escape.
        TField *f = m_link->Field();
        // Taken only when editing begins, and in the field's stored form, so a macro is still
        // unexpanded here.
        if (m_link->Editing() && f)
            m_oldValue = f->AsVariant();
        updateReadOnly();
    };
    m_link->OnActiveChange = [this](TObject *) { updateReadOnly(); };
    m_link->OnUpdateData = [this](TObject *) {
        if (m_link->CanModify())
            commit();
    };
    m_button = addAction(style()->standardIcon(QStyle::SP_DirOpenIcon), QLineEdit::TrailingPosition);
    connect(m_button, &QAction::triggered, this, &TkvcDBFilenameEdit::DoClick);
    // textEdited fires for the user's input but not for setText, so showing the field does not
    // write it back.
    connect(this, &QLineEdit::textEdited, this, &TkvcDBFilenameEdit::userEdited);
    updateReadOnly();
}

TkvcDBFilenameEdit::~TkvcDBFilenameEdit() = default;

TDataSource *TkvcDBFilenameEdit::DataSource() const
{
    return m_link->DataSource();
}

void TkvcDBFilenameEdit::SetDataSource(TDataSource *source)
{
    if (source == m_link->DataSource())
        return;
    m_link->SetDataSource(source);
    if (source)
        connect(source, &QObject::destroyed, this, [this] { m_link->SetDataSource(nullptr); });
    updateReadOnly();
}

QString TkvcDBFilenameEdit::DataField() const
{
    return m_link->FieldName();
}

void TkvcDBFilenameEdit::SetDataField(const QString &name)
{
    if (name != m_link->FieldName())
        m_link->SetFieldName(name);
}

void TkvcDBFilenameEdit::SetReadOnly(bool v)
{
    m_readOnly = v;
    updateReadOnly();
}

void TkvcDBFilenameEdit::SetkvcEnableEditText(bool v)
{
    m_enableEditText = v;
    setReadOnly(!(IsFileNameEditable() && m_enableEditText));
}

// Needs an active dataset and both locks open: the ReadOnly setting and the one set through
// SetEditable.
bool TkvcDBFilenameEdit::IsFileNameEditable() const
{
    TDataSet *ds = m_link->DataSet();
    return m_editable && ds && ds->Active() && !m_readOnly;
}

void TkvcDBFilenameEdit::updateReadOnly()
{
    m_link->SetReadOnly(!IsFileNameEditable());
    // Turning typing off locks only the text; the link stays writable, so the dialog can still
    // change the name.
    setReadOnly(!(IsFileNameEditable() && m_enableEditText));
}

TDataSource *TkvcDBFilenameEdit::GetDataSource()
{
    return m_link->DataSource();
}

void TkvcDBFilenameEdit::SetEditable(bool editable)
{
    m_editable = editable;
    updateReadOnly();
}

TField *TkvcDBFilenameEdit::GetField()
{
    return m_link->Field();
}

// Falls back to a lookup by name in the dataset when the link has no field.
TField *TkvcDBFilenameEdit::field() const
{
    if (TField *f = m_link->Field())
        return f;
    TDataSet *ds = m_link->DataSet();
    return ds ? ds->FindField(m_link->FieldName()) : nullptr;
}

void TkvcDBFilenameEdit::SetFieldFileName(const QString &path)
{
    TDataSet *ds = m_link->DataSet();
    TField *f = m_link->Field();
    if (!ds || !f || !ds->CanModify())
        return;
    // A calculated field takes the path as given, without macros, and the dataset is put into edit
    // state directly.
    if (f->FieldKind() == fkCalculated) {
        if (f->AsString() != path) {
            if (ds->State() != dsEdit && ds->State() != dsInsert)
                ds->Edit();
            f->SetAsString(path);
        }
        return;
    }
    QString value = path;
    if (kvcOptions & kdfRedirectDir)
        PathToDirMacro(kvcDataDirectory, path, value);
    // Compared in stored form, so leaving the edit with an unchanged name does not put the record
    // into edit state.
    if (f->AsString() != value) {
        m_writing = true;
        // The destructor clears the flag even when Edit or the assignment throws; a flag left set
        // would stop showField for good.
        struct Reset
        {
            bool &flag;
            ~Reset() { flag = false; }
        } reset{m_writing};
        m_link->Edit();
        f->SetAsString(value);
    }
}

// Gives the full path; a missing, null or empty field gives an empty string.
QString TkvcDBFilenameEdit::GetFieldFileName()
{
    TField *f = field();
    if (!f || f->IsNull() || f->AsString().isEmpty())
        return QString();
    if (f->FieldKind() == fkCalculated || !(kvcOptions & kdfRedirectDir))
        return f->AsString();
    QString path;
    DirMacroToPath(kvcDataDirectory, f->AsString(), path);
    return path;
}

void TkvcDBFilenameEdit::showField()
{
    if (m_writing)
        return;
    m_showing = true;
    TField *f = m_link->Field();
    QString text;
    if (f && !f->IsNull()) {
        text = f->AsString();
        if (kvcOptions & kdfRedirectDir)
            DirMacroToPath(kvcDataDirectory, f->AsString(), text);
    }
    m_pending = false;
    setText(text);
    m_showing = false;
}

void TkvcDBFilenameEdit::userEdited(const QString &text)
{
    if (m_showing)
        return;
    // Set before Edit, because a data change reported while the record enters edit state would put
    // the old value over the typed text.
    m_writing = true;
    struct Reset
    {
        bool &flag;
        ~Reset() { flag = false; }
    } reset{m_writing};
    m_link->Edit();
    SetFieldFileName(text);
    m_pending = true;
}

void TkvcDBFilenameEdit::commit()
{
    {
        m_writing = true;
        struct Reset
        {
            bool &flag;
            ~Reset() { flag = false; }
        } reset{m_writing};
        SetFieldFileName(text());
    }
    m_pending = false;
}

void TkvcDBFilenameEdit::DoClick()
{
    // Checks the locks but not whether typing is enabled.
    if (!IsFileNameEditable())
        return;
    const QString before = text();
    QString chosen = before;
    bool ok = false;
    if (dialogHandler()) {
        ok = dialogHandler()(*this, chosen);
    } else {
        // The name is used as chosen: no quoting, no replacement.
        chosen = QFileDialog::getOpenFileName(this, QString(), before.isEmpty() ? InitialDir : before,
                                              TSaveDialog::QtFilter(Filter));
        ok = !chosen.isEmpty();
    }
    // A name differing only in case counts as unchanged: picking "A.TXT" over "a.txt" writes
    // nothing.
    if (!ok || chosen.compare(before, Qt::CaseInsensitive) == 0)
        return;
    SetFieldFileName(chosen);
    // The write suppressed showField, so the text is refreshed explicitly before the callback
    // runs.
    showField();
    if (kvcAfterDialogOK)
        kvcAfterDialogOK(this, chosen);
}

void TkvcDBFilenameEdit::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // Writes the field only; the record is not posted here.
        commit();
        event->accept();
        return;
    }
    if (event->key() == Qt::Key_Escape) {
        TDataSet *ds = m_link->DataSet();
        TField *f = m_link->Field();
        // Escape restores this field's value and leaves the record in edit state. The old value is
        // expanded first, because SetFieldFileName expects a full path and folds it again.
        if (ds && f && (ds->State() == dsEdit || ds->State() == dsInsert)) {
            QString path = m_oldValue.isNull() ? QString() : m_oldValue.toString();
            if (kvcOptions & kdfRedirectDir)
                DirMacroToPath(kvcDataDirectory, path, path);
            SetFieldFileName(path);
            showField();
        }
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void TkvcDBFilenameEdit::focusOutEvent(QFocusEvent *event)
{
    // The text goes into the field before the link updates the record, so the update sees the
    // latest name.
    commit();
    try {
        m_link->UpdateRecord();
    } catch (const Exception &e) {
        // The path cannot be written: the focus stays here and the user reads why.
        selectAll();
        setFocus();
        MessageDlg(e.Message(), mtError, mbOK);
    }
    QLineEdit::focusOutEvent(event);
}
