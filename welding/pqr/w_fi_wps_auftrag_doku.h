#pragma once
// The documents of one order: the rows of kv.qs_auftr_doku whose path names
// a file, listed, shown in the document viewer, found through a search mask,
// and collected from files chosen in a dialog, files dropped on the list or
// the viewer, e-mails dragged from a mail program (stored as ".eml" files and
// titled with the message's subject) and the scanner (SANE). Scans and
// e-mails are stored below the scan folder in "AUFTRAG/yyyy/mm" as "scan",
// "scan-01" and on.
//
// The orders window creates the one window through ShowAuftragDokuForm and
// hands it each order the user moves to (SetAuftrag); the main window applies
// the viewer settings after its options dialog (ApplyViewerSettings).
//
// A document is opened only when its stored path names an existing regular
// file, and then through the desktop's handler (never run as a program). An
// e-mail that cannot be written creates no document; the user is told why.
#include "common/kvcDBListControl.h"
#include "common/utlStdDropTarget.h"
#include "common/utlStdKvcForm.h"

#include <QPointer>
#include <QString>

#include <memory>

namespace Ui {
class Tw_qs_wps_auftrag_doku_form;
}

class QAction;
class QMenu;
class TDataSource;
class TmmADOQuery;
class Tf_com_viewer_frame;

class Tw_qs_wps_auftrag_doku_form : public TkvcStdForm
{
    Q_OBJECT
public:
    explicit Tw_qs_wps_auftrag_doku_form(QWidget *parent = nullptr);
    ~Tw_qs_wps_auftrag_doku_form() override;

    // The order whose documents the window shows.
    void SetAuftrag(int auftragId);
    int AuftragId() const { return m_auftragId; }
    // The caption naming the order; it stays when the language changes.
    void SetOrderCaption(const QString &caption);
    void SetLanguage(quint16 language) override;
    // The monitor size and the start scale of the options, applied to the viewer.
    void ApplyViewerSettings();

    std::unique_ptr<Ui::Tw_qs_wps_auftrag_doku_form> ui;
    TmmADOQuery *qry_auftr = nullptr;
    TmmADOQuery *qry_auftr_doku = nullptr;
    TDataSource *ds_auftr = nullptr;
    TDataSource *ds_auftr_doku = nullptr;
    TDataSource *ActiveDataSource = nullptr;

    TkvcDBListControl *List() const;
    Tf_com_viewer_frame *Viewer() const;

    // Where the next scan or e-mail of today is stored ("tiff" without an extension).
    static QString ScanFileName(const QString &extension);

    // Files dropped on the viewer, and the bytes of an e-mail dragged onto
    // the list or the viewer.
    void DropFiles(const QStringList &files);
    void DropMail(const char *data, int length);
    // The format number under which dragged e-mails arrive (0 before the first drag).
    int MailFormat() const { return m_mailFormat; }

    // The scan commands; each does nothing without a scanner.
    void ScanNewDocument();
    void ScanAndReplaceDocument();
    void ScanNextPage();
    void PreviewDocuments();

    // The search mask's buttons.
    void ApplyFilter();
    void ClearFilter();
    void ClearSearchFields();

    void CopyDocument();
    // Opens the current document's file with the desktop's handler; False
    // when the path names no existing regular file.
    bool OpenCurrentDocument();
    void ShowCurrentDocument();
    void UpdateScanActions();

    QAction *mnu_Extras_SelectSource = nullptr;
    QMenu *mnu_Extras_Scan = nullptr;
    QAction *mnu_Extras_ScanNew = nullptr;
    QAction *mnu_Extras_ScanReplace = nullptr;
    QAction *mnu_Extras_ScanAppend = nullptr;
    QAction *mnu_Extras_Preview = nullptr;

protected:
    void LoadResource() override;
    void FormCreate() override;
    void closeEvent(QCloseEvent *event) override;

private:
    void setUpData();
    void setUpList();
    void setUpViewer();
    void setUpMenuAndNavigator();
    void registerMailFormat(const TkvcGetClipboardFormatEnumProc &add, void *data);
    void reopenDocuments();
    void listItem(TListItem *item, TDataSet *ds, TAddListControlItemProcContext context, QString &fileName);
    bool viewerPageShown() const;

    int m_auftragId = 0;
    QString m_orderCaption;
    bool m_busy = false;
    int m_mailFormat = 0;
    QMenu *m_scanPopup = nullptr;
};

// Creates the one documents window or brings it to the front, for the order
// (its id and number): caption "Dokumente zum Auftrag " + number.
Tw_qs_wps_auftrag_doku_form *ShowAuftragDokuForm(int auftragId, const QString &auftragsNr);

// The open window, if any; cleared when the window is destroyed.
extern QPointer<Tw_qs_wps_auftrag_doku_form> w_qs_wps_auftrag_doku_form;
