#pragma once
// The scan dialog: walks through the records of a document dataset, shows
// each record's file in the document viewer frame and scans new documents,
// replacements of the current document or further pages of it (SANE).
// Its texts stay German; the caption comes from the caller.
#include "common/Tf_com_viewer_frame.h"
#include "common/utlStdForm.h"
#include "platform/data/DB.h"

#include <QPointer>
#include <functional>

class QMenu;
class QAction;
class TImageList;
class TwwDBNavigator;
class TwwNavButton;

namespace Ui {
class Tdlg_com_scan_ien;
}

// Options word of the dialog.
enum TScanDialogOption : quint16 {
    sdoRedirectDir = 1, // paths stored with the folder macros below the data folder
    sdoEditable = 4,    // the edits accept input, scanning possible, the viewer may save
    sdoShowCurrent = 8, // the current record's document shown as soon as the dialog runs
    sdoUseRxViewX = 16,
    sdoUseRxHighX = 32,
    sdoPreferRxHighX = 64,
    sdoDefaultImages = 128,   // the navigator uses the framework's default image list
    sdoHidePageButtons = 256, // prior page and next page hidden
    sdoHideNavigation = 512,  // all six navigation buttons hidden
    sdoNoReplace = 1024,      // the entry that replaces the current document stays disabled
};

// (extension, var file name): the name of a new scan.
using TScanNewFileNameEvent = std::function<void(const QString &extension, QString &fileName)>;
// (var file name, mode): mode 1 maps the stored name to the file to show,
// mode 2 answers whether pages may be appended to that file.
using TScanFileMappingEvent = std::function<bool(QString &fileName, int mode)>;
// (stored name, shown name, context): 0 loaded, 1 new or replacing scan, 2 pages appended.
using TScanDocumentEvent = std::function<void(const QString &storedName, const QString &shownName, int context)>;

constexpr int WM_SCAN_SHOWCURRENT = 1024 + 1412; // 2436

class Tdlg_com_scan_ien : public TkvcEachForm
{
    Q_OBJECT
public:
    explicit Tdlg_com_scan_ien(QWidget *owner = nullptr);
    ~Tdlg_com_scan_ien() override;

    void SetupScanDialog(TDataSet *dataSet, const QString &titleField, const QString &numberField,
                         const QString &pathField, const QString &dataFolder, const QString &caption, quint16 options,
                         TScanNewFileNameEvent newFileName, double monitorSize, TkvcGetKnownTypeFile knownType,
                         TScanFileMappingEvent fileMapping, TScanDocumentEvent documentEvent);
    void SetScanEditable(bool editable);
    bool ScanEditable() const { return m_editable; }
    void ShowCurrentDocument();
    quint16 Options() const { return m_options; }

    // The three scan commands; False when nothing was scanned or stored.
    bool ScanNewDocument();
    bool ScanReplaceDocument();
    bool ScanNextPage();
    // Enables the entries of the scan menu as when it opens.
    void UpdateScanMenu();
    // The name for a new scan; empty (with a message) when none can be made.
    QString NewScanFileName();

    Tf_com_viewer_frame *Viewer() const;
    QMenu *ScanMenu() const { return m_scanMenu; }
    QAction *ScanNewAction() const { return m_actNew; }
    QAction *ScanReplaceAction() const { return m_actReplace; }
    QAction *ScanAppendAction() const { return m_actAppend; }
    TwwDBNavigator *Navigator() const;
    TDataSource *ActiveSource() const { return m_source; }
    // The one dialog that lives now, or nullptr.
    static Tdlg_com_scan_ien *Instance();

    // Toggles between the borderless maximized and the normal sizeable window.
    void ToggleNoBorder();
    bool NoBorder() const { return m_noBorder; }

protected:
    void LoadResource() override;
    void FormCreate() override;
    bool event(QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void scanFileLoaded();
    void applyNoBorder(bool noBorder);
    bool hasScanSource() const;
    QString recordFileName(bool mapped);
    TDataSet *fileDataSet() const;
    void setTitleOfNewRecord();
    // Shows a stored scan, re-enables editing and tells the document event.
    void showScanned(const QString &fileName);
    void fireDocumentEvent(int kind);

    Ui::Tdlg_com_scan_ien *ui;
    TDataSource *m_source = nullptr;
    TImageList *m_buttons = nullptr;
    QMenu *m_scanMenu = nullptr;
    QAction *m_actNew = nullptr;
    QAction *m_actReplace = nullptr;
    QAction *m_actAppend = nullptr;
    quint16 m_options = 0;
    bool m_editable = false;
    bool m_setUp = false;
    bool m_closing = false;
    bool m_noBorder = false;
    bool m_storing = false; // the record is being written: no reload in between
    TScanNewFileNameEvent m_newFileName;
    TScanFileMappingEvent m_fileMapping;
    TScanDocumentEvent m_documentEvent;
};

// Shows the scan dialog modally on the dataset; the key field name is not
// used. The dataset returns to its current record afterwards.
void ShowScanDialog(QWidget *owner, TDataSet *dataSet, const QString &keyField, const QString &titleField,
                    const QString &numberField, const QString &pathField, const QString &dataFolder,
                    const QString &caption, quint16 options, TScanNewFileNameEvent newFileName, double monitorSize,
                    TkvcGetKnownTypeFile knownType, TScanFileMappingEvent fileMapping,
                    TScanDocumentEvent documentEvent);
