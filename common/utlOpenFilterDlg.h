#pragma once
// Binds the grid pack's filter dialog to the framework: finds or creates
// the one filter dialog of a dataset, offers the fields with their
// translated labels, binds the date encoder and the query's before-show
// procedure, opens it from the navigator, the shared context menu or a right
// click on a data control, and writes its criteria when the window closes.
#include "common/utlStdPopupMenu.h"
#include "platform/widgets/DBNavigator.h"
#include "platform/widgets/FilterDialog.h"

#include <QPointer>

// The message sent to a form whose data source got a new filter dialog.
constexpr int WM_KVC_FILTERDIALOG_CREATED = 1024 + 1397;

TwwFilterDialog *OpenFilterDialog(TDataSource *dataSource, const QString &fieldName, TwwNavButton *button = nullptr);
void FillFilterDialogFields(TwwFilterDialog *dialog, TDataSet *dataSet);
void RefreshFilterDialogFields(TwwFilterDialog *dialog);
void UpdateFilterDialogFields(QObject *form);
void SaveFilterDialog(TDataSet *dataSet);
// The settings key of a dataset's criteria.
QString FilterSettingsKey(TDataSet *dataSet);
void HookFilterMouseDown(QObject *form);

class TkvcOpenFilterDlgObj
{
public:
    void ControlMouseDown(QObject *sender, TMouseButton button, TShiftState shift, int x, int y);
};
TkvcOpenFilterDlgObj *OpenFilterDlgObj();

class TkvcFilterPopupMenuHandler : public TkvcPopupMenuHandler
{
public:
    void AddItems(TPopupMenu *menu) override;
    void UpdateItems(TPopupMenu *menu) override;
    void TranslateItems() override;
    void ItemClick();

    QPointer<TPopupMenu> Menu;
    QPointer<TMenuItem> Item;
    QPointer<TDataSource> DataSource;
    QString FieldName;
};

void utlOpenFilterDlg_Initialize();
void utlOpenFilterDlg_Finalize();
