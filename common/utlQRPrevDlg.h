#pragma once
// The program's report preview: pages, zoom, thumbnails, text search,
// printing (optionally closing afterwards), saving, exporting and loading.
#include "common/utlStdForm.h"
#include "platform/qr/QRExport.h"

#include <QHash>
#include <QPointer>
#include <QTabWidget>

class QAction;
class QLabel;
class QListWidget;
class QProgressBar;
class QStatusBar;
class QTableWidget;
class QTabWidget;
class QToolBar;
class QToolButton;
class TQRPreview;
class TQRPrinter;
class TQRExportFilter;

class TkvcQRStandardPreview : public TkvcEachForm
{
    Q_OBJECT
public:
    TkvcQRStandardPreview(QWidget *owner, TQRPrinter *printer);
    ~TkvcQRStandardPreview() override;

    void ShowPreview();
    void GoToPage(int page);

    TQRPreview *PreviewControl() const { return m_preview; }
    QTableWidget *Thumbs() const { return m_thumbs; }
    QListWidget *SearchResults() const { return m_results; }
    QWidget *LeftPane() const { return m_tabs; }
    QToolButton *Button(const QString &name) const;
    // Shows or hides a toolbar button through its action (what the toolbar keeps on a resize).
    void SetButtonVisible(const QString &name, bool visible);
    bool ButtonVisible(const QString &name) const;
    // The progress of page generation in status panel 0, in percent.
    void ShowProgress(int percent);
    QString StatusText(int panel) const;

    // Lists every page holding the text; the first hit is shown.
    void SearchText(const QString &text, bool caseSensitive);
    void ToggleThumbs();
    void PrintReport();
    // Saving: the engine's own format for ".qrp" (or filterIndex 0), else the filter.
    void SaveReportTo(const QString &fileName, TQRExportFilter *filter);
    // Loads a saved report; false (with a message shown) when the file is missing or not ours.
    bool LoadReportFrom(const QString &fileName);
    bool LoadedFromFile() const { return m_loaded; }

protected:
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void updateStatus();
    void refreshThumbs();
    void layoutThumbs();
    bool handleKey(QKeyEvent *event);
    void setupToolbar();
    void saveReport();
    void loadReport();
    void goToPageAsked();
    void findAsked();
    void printSetup();

    TQRPrinter *m_printer;
    QObject *m_report = nullptr;
    bool m_single = false;
    bool m_loaded = false;
    bool m_landscape = false;
    bool m_showThumbs = true;
    bool m_showSearch = true;
    QToolBar *m_toolbar = nullptr;
    QTabWidget *m_tabs = nullptr;
    QTableWidget *m_thumbs = nullptr;
    QLabel *m_searchLabel = nullptr;
    QListWidget *m_results = nullptr;
    TQRPreview *m_preview = nullptr;
    QStatusBar *m_status = nullptr;
    QLabel *m_panels[3] = {nullptr, nullptr, nullptr};
    QProgressBar *m_progress = nullptr;
    bool m_selectingThumb = false;
    int m_lastProgress = 0;
    QHash<QString, QAction *> m_actions;
};

// Waits by the clock, keeping the windows alive.
void WaitWithMessages(int milliseconds);

// Makes this window the preview of every report (unit start); the end restores the engine's.
void utlQRPrevDlg_Initialize();
void utlQRPrevDlg_Finalize();
