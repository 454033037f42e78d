// The standard data window offers the spreadsheet export of its main dataset
// through its menu item "MS Excel" without code of its own; the Word and
// Access items stay hidden.
#include "ExcelFixture.h"

#include "common/utlExcelWizard.h"
#include "common/utlStdKvcForm.h"
#include "support/ModalWindows.h"
#include "support/ScriptedMessageBoxes.h"
#include "ui_nedit_sample.h"

#include <QPushButton>

namespace {
class TExportSampleForm : public TkvcStdForm
{
public:
    // The connection stays the caller's and must outlive the window, whose query uses it.
    explicit TExportSampleForm(TADOConnection *connection) : m_connection(connection)
    {
        setObjectName(QStringLiteral("w_werkstoff"));
    }
    Ui::NEditSample ui;
    TADOQuery *query = nullptr;
    QAction *excel = nullptr, *word = nullptr, *access = nullptr;

protected:
    void LoadResource() override
    {
        ui.setupUi(this);
        query = new TADOQuery(this);
        query->setObjectName(QStringLiteral("wqry_werkstoff"));
        query->SetConnection(m_connection);
        query->SetSQLText(QStringLiteral("SELECT id, name, dicke FROM qs_werkstoff ORDER BY id"));
        auto *source = new TDataSource(this);
        source->setObjectName(QStringLiteral("ds_werkstoff"));
        source->SetDataSet(query);
        ui.nav_naht->AddStandardButtons();
        ui.nav_naht->SetDataSource(source);
        ui.wgr_naht->SetDataSource(source);
        // The items start disabled, so an enabled Excel item later shows that the base form found
        // it and switched it on. Their object names are all that this window supplies for the
        // export.
        auto item = [this](const char *name, const char *text) {
            auto *a = new QAction(QString::fromUtf8(text), this);
            a->setObjectName(QLatin1String(name));
            a->setEnabled(false);
            return a;
        };
        excel = item("mnu_Extras_Export_MSExcel", "MS Excel");
        word = item("mnu_Extras_Export_MSWord", "MS Word");
        access = item("mnu_Extras_Export_MSAccess", "MS Access");
    }
    // The query is opened before the edit controller is set up, so the controller starts with an
    // open dataset.
    void FormCreate() override
    {
        query->Open();
        InitEditController(TNEoptions());
    }

private:
    TADOConnection *m_connection;
};
} // namespace

class StdKvcFormExportTest : public ExcelFixture
{};

TEST_F(StdKvcFormExportTest, TheExcelItemExportsTheMainDatasetAndTheOthersAreHidden)
{
    insertRows({QStringLiteral("1, 'S355J2', 12, NULL, NULL"), QStringLiteral("2, 'X5CrNi18-10', 3.5, NULL, NULL")});
    std::unique_ptr<TExportSampleForm> window(CreateForm<TExportSampleForm>(conn.get()));
    EXPECT_TRUE(window->excel->isEnabled());
    EXPECT_FALSE(window->word->isVisible());
    EXPECT_FALSE(window->access->isVisible());
    // The reaction is registered before the trigger, because the modal wizard does not return
    // control to the test until it is closed.
    WhenModalShown(QStringLiteral("w_wiz_select_excel_field"),
                   [](QWidget *w) { w->findChild<QPushButton *>(QStringLiteral("b_finish"))->click(); });
    {
        // The scripted answer holds only inside this block, which has to enclose the whole export.
        ScriptedMessageBoxes boxes({mbOK});
        window->excel->trigger();
    }
    // Checked with ASSERT, since front() on an empty list would be undefined.
    ASSERT_EQ(opened.size(), 1u);
    const QJsonObject book = readWorkbook(opened.front());
    // Three rows are the heading and the two records.
    EXPECT_EQ(book.value(QStringLiteral("max_row")).toInt(), 3);
    // Rows and columns count from 0 here: row 2 is the second record below the heading, column 1
    // the name and column 2 the thickness.
    EXPECT_EQ(cell(book, 2, 1).value(QStringLiteral("value")).toString(), QStringLiteral("X5CrNi18-10"));
    EXPECT_DOUBLE_EQ(cell(book, 2, 2).value(QStringLiteral("value")).toDouble(), 3.5);
    // The stored choice is the window's, under its class.
    EXPECT_TRUE(QFileInfo::exists(GetExcelWizardFileName(false)));
}
