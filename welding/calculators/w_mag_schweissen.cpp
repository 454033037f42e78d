/*
 * Shows one column of ready-made MAG setting texts, picked by a slider and by the tab page for
 * butt or fillet welds. Both pages share the one slider, so two fields remember a position per
 * page and m_page remembers which page the slider currently serves. LoadResource builds the grid
 * and connects the signals, then FormCreate reads the stored positions. From there pc_imagesChange
 * sets labels and slider for a page, and sl_magChange fills the grid from MagColumn. The
 * destructor writes the positions and the page back.
 */
#include "welding/calculators/w_mag_schweissen.h"

#include "ui_w_mag_schweissen.h"

#include "welding/calculators/calc_fields.h"
#include "welding/calculators/w_mag_schweissen_table.h"

#include "common2/core/kvcCommonComp.h"
#include "common2/core/utlLocalize.h"
#include "common2/core/utlPrgState.h"

#include <QCloseEvent>
#include <QHeaderView>

QPointer<Tw_mag_schweissen_form> w_mag_schweissen_form;

namespace {
// The key has no per-user part: the positions are shared by every user.
const QString kKey = QStringLiteral("MAG Schweissen");
} // namespace

void ShowMagSchweissenForm()
{
    ShowMDIChild(w_mag_schweissen_form);
}

// Q_INIT_RESOURCE has to be used outside any namespace, so it sits in a global function.
static void initMagResources()
{
    Q_INIT_RESOURCE(calc_tables);
}

Tw_mag_schweissen_form::Tw_mag_schweissen_form(QWidget *parent) : TkvcForm(parent)
{
    initMagResources();
    setObjectName(QStringLiteral("w_mag_schweissen_form"));
    if (!w_mag_schweissen_form)
        w_mag_schweissen_form = this;
}

Tw_mag_schweissen_form::~Tw_mag_schweissen_form()
{
    // Without a built ui there is no slider to read, so nothing is stored. The position of the
    // open page is fetched first, because its field is otherwise refreshed only when the page is
    // left.
    if (ui) {
        pc_imagesChanging(ui->pc_images->currentIndex());
        WritePrgStateInt(kKey, QStringLiteral("inaht"), FSliderInaht);
        WritePrgStateInt(kKey, QStringLiteral("kehlnaht"), FSliderKehlnaht);
        WritePrgStateStr(kKey, QStringLiteral("naht"),
                         ui->pc_images->currentIndex() == 1 ? QStringLiteral("kehlnaht") : QStringLiteral("inaht"));
    }
    if (w_mag_schweissen_form == this)
        w_mag_schweissen_form = nullptr;
}

void Tw_mag_schweissen_form::LoadResource()
{
    ui = std::make_unique<Ui::Tw_mag_schweissen_form>();
    ui->setupUi(this);
    ui->sg_mag->horizontalHeader()->hide();
    ui->sg_mag->verticalHeader()->hide();
    ui->sg_mag->verticalHeader()->setMinimumSectionSize(18);
    ui->sg_mag->verticalHeader()->setDefaultSectionSize(18);
    ui->sg_mag->setColumnWidth(0, 80);
    ui->sg_mag->setFixedSize(82, 22 * 18 + 2);
    // The row labels stand beside the grid's rows: same height, no spacing.
    ui->lay_rowlabels->setVerticalSpacing(0);
    ui->lay_rowlabels->setContentsMargins(0, 1, 0, 0);
    // The empty layout row after the last label takes up spare height, which keeps the label rows
    // at 18 pixels beside the grid rows.
    ui->lay_rowlabels->setRowStretch(kMagRows, 1);
    for (int r = 0; r < kMagRows; ++r)
        for (const char *kind : {"lbl_row%1", "lbl_sym%1", "lbl_unit%1"})
            if (auto *l = findChild<QLabel *>(QString::fromLatin1(kind).arg(r)))
                l->setFixedHeight(18);
    // sl_magChange uses these items without a null check, so each row needs its item before the
    // first fill.
    for (int r = 0; r < kMagRows; ++r) {
        auto *item = new QTableWidgetItem;
        item->setTextAlignment(Qt::AlignCenter);
        ui->sg_mag->setItem(r, 0, item);
    }
    connect(ui->navb_CloseWindow, &QToolButton::clicked, this, [this] { close(); });
    // The signal arrives when the new page is already current, while the slider still holds the
    // old page's value. That value must go to the page in m_page before m_page changes.
    connect(ui->pc_images, &QTabWidget::currentChanged, this, [this](int index) {
        pc_imagesChanging(m_page);
        m_page = index;
        pc_imagesChange();
    });
    connect(ui->sl_mag, &QSlider::valueChanged, this, [this] { sl_magChange(); });
}

void Tw_mag_schweissen_form::FormCreate()
{
    FSliderInaht = 9;
    FSliderKehlnaht = 9;
    ui->lbl_sym2->setText(QStringLiteral("\u03b1"));
    ui->lbl_sym4->setText(QStringLiteral("\u00d8"));
    int v = 0;
    if (ReadPrgStateInt(kKey, QStringLiteral("inaht"), v))
        FSliderInaht = MagClampPosition(v);
    if (ReadPrgStateInt(kKey, QStringLiteral("kehlnaht"), v))
        FSliderKehlnaht = MagClampPosition(v);
    QString page;
    ReadPrgStateStr(kKey, QStringLiteral("naht"), page);
    m_page = page == QLatin1String("kehlnaht") ? 1 : 0;
    {
        // Unblocked, the page change would run the handler above and overwrite the position just
        // read with the slider's initial value.
        const QSignalBlocker block(ui->pc_images);
        ui->pc_images->setCurrentIndex(m_page);
    }
    pc_imagesChange();
}

void Tw_mag_schweissen_form::pc_imagesChanging(int leaving)
{
    if (leaving == 1)
        FSliderKehlnaht = ui->sl_mag->value();
    else
        FSliderInaht = ui->sl_mag->value();
}

void Tw_mag_schweissen_form::pc_imagesChange()
{
    const bool butt = ui->pc_images->currentIndex() != 1;
    for (QWidget *w : {static_cast<QWidget *>(ui->lbl_row2), static_cast<QWidget *>(ui->lbl_sym2),
                       static_cast<QWidget *>(ui->lbl_unit2), static_cast<QWidget *>(ui->lbl_row3),
                       static_cast<QWidget *>(ui->lbl_sym3), static_cast<QWidget *>(ui->lbl_unit3)})
        // The rows stay in place on the fillet page, only their texts go.
        w->setStyleSheet(butt ? QString() : QStringLiteral("color: transparent;"));
    ui->lbl_row0->setText(butt ? LangText(QStringLiteral("Blechdicke"), QStringLiteral("Plate thickness"))
                               : LangText(QStringLiteral("a-Maß"), QStringLiteral("A - mass")));
    ui->lbl_scale5->setText(butt ? QStringLiteral("20") : QStringLiteral("10"));
    ui->lbl_scale2->setText(butt ? QStringLiteral("5") : QStringLiteral("4"));
    ui->lbl_scale3->setText(butt ? QStringLiteral("10") : QStringLiteral("6"));
    ui->lbl_scale4->setText(butt ? QStringLiteral("15") : QStringLiteral("8"));
    {
        const QSignalBlocker block(ui->sl_mag);
        // The grid is refilled by the direct call below, since setValue is silent when both pages
        // have the same position, such as 9 and 9, although their tables differ.
        ui->sl_mag->setValue(butt ? FSliderInaht : FSliderKehlnaht);
    }
    sl_magChange();
}

void Tw_mag_schweissen_form::sl_magChange()
{
    const QStringList column =
        MagColumn(ui->pc_images->currentIndex() == 1 ? mpFilletWeld : mpButtWeld, ui->sl_mag->value());
    for (int r = 0; r < kMagRows; ++r)
        ui->sg_mag->item(r, 0)->setText(column.value(r));
}

void Tw_mag_schweissen_form::SetLanguage(quint16 language)
{
    TkvcForm::SetLanguage(language);
    if (ui)
        pc_imagesChange();
}

void Tw_mag_schweissen_form::closeEvent(QCloseEvent *event)
{
    TkvcForm::closeEvent(event);
    CalcFreeOnClose(this, event);
}
