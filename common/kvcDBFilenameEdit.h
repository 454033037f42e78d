#pragma once
// The data edit for a file path: an edit with a button that opens a file
// dialog. With kdfRedirectDir, paths below the configuration folder or the
// program folder are stored with the folder macros, so that the stored
// documents move with the installation.
#include "common/utlDBCtrls.h"
#include "platform/data/DB.h"

#include <QLineEdit>
#include <functional>
#include <memory>

class QAction;
class TkvcDBFilenameEdit;

enum TkvcDBFnEditOption { kdfRedirectDir = 0x1 };
using TkvcDBFnEditOptions = int;
using TkvcAfterDialogProc = std::function<void(TkvcDBFilenameEdit *edit, const QString &fileName)>;

class TkvcDBFilenameEdit : public QLineEdit, public IKvcEditableControl
{
    Q_OBJECT
public:
    explicit TkvcDBFilenameEdit(QWidget *parent = nullptr);
    ~TkvcDBFilenameEdit() override;

    TDataSource *DataSource() const;
    void SetDataSource(TDataSource *source);
    QString DataField() const;
    void SetDataField(const QString &name);
    bool ReadOnly() const { return m_readOnly; }
    void SetReadOnly(bool v);
    bool kvcEnableEditText() const { return m_enableEditText; }
    void SetkvcEnableEditText(bool v);
    TkvcDBFnEditOptions kvcOptions = 0;
    QString kvcDataDirectory;
    TkvcAfterDialogProc kvcAfterDialogOK;
    // The dialog's filter (the platform's "text|pattern" pairs) and start folder.
    QString Filter;
    QString InitialDir;

    void SetFieldFileName(const QString &path);
    QString GetFieldFileName();
    bool IsFileNameEditable() const;
    // Opens the file dialog (the button does the same).
    void DoClick();

    // Answers in place of the file dialog: True with the chosen file.
    using DialogHandler = std::function<bool(const TkvcDBFilenameEdit &edit, QString &fileName)>;
    static void SetDialogHandler(DialogHandler handler);

    // IKvcEditableControl
    TDataSource *GetDataSource() override;
    void SetEditable(bool editable) override;
    bool GetEditable() override { return IsFileNameEditable(); }
    bool RefreshControl() override { return true; }
    TField *GetField() override;
    quint8 GetKind() override { return 1; }

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    void showField();
    void userEdited(const QString &text);
    void commit();
    void updateReadOnly();
    TField *field() const;

    std::unique_ptr<TFieldDataLink> m_link;
    QAction *m_button = nullptr;
    bool m_editable = false;
    bool m_readOnly = false;
    bool m_enableEditText = false;
    bool m_writing = false;
    bool m_showing = false;
    bool m_pending = false;
    QVariant m_oldValue;
};
