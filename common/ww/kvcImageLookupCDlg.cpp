/*
 * Adds a fixed-height picture panel to the lookup dialog and keeps it in step with the lookup
 * table's current row. InitLookupDialog builds the panel and hooks the table's AfterScroll; each
 * scroll then runs ShowLookupPicture, which finds the blob, asks for its kind and shows it in an
 * image or an OLE container made on first need. LookupTitleButtonClick holds drawing back while
 * the base class sorts, and CloseLookupDialog gives the scroll handler back.
 */
#include "common/ww/kvcImageLookupCDlg.h"

#include "common/utlOleBlob.h"
#include "platform/widgets/ExtCtrls.h"
#include "platform/widgets/PackControls.h"

#include <QScopeGuard>
#include <QVBoxLayout>

TkvcImageLookupCDlg::TkvcImageLookupCDlg(QWidget *parent) : TkvcLookupCDlg(parent)
{
    SetkvcOptions(kvcOptions());
}

void TkvcImageLookupCDlg::SetkvcOptions(TkvcLookupCDlgOptions options)
{
    // Whatever the caller passes, the base class sees only the disable flag of the pair, so its
    // rule for conflicting insert flags has nothing to settle.
    TkvcLookupCDlg::SetkvcOptions((options & ~lcdEnableInsertToLookupTable) | lcdDisableInsertToLookupTable);
}

void TkvcImageLookupCDlg::InitLookupDialog(TkvcLookupDialog *dialog)
{
    m_image = nullptr;
    m_container = nullptr;
    TkvcLookupCDlg::InitLookupDialog(dialog);
    m_panel = new TPanel(dialog);
    m_panel->setObjectName(QStringLiteral("PicturePanel"));
    m_panel->setFixedHeight(120);
    m_panel->setMinimumWidth(width());
    m_panel->setFrameShadow(QFrame::Sunken);
    auto *layout = new QVBoxLayout(m_panel);
    layout->setContentsMargins(10, 10, 10, 10);
    // The dialog starts with four items (search row, grid, user panel, buttons), so count - 1 is 3
    // and the panel lands just above the OK and Cancel row.
    dialog->MainLayout()->insertWidget(dialog->MainLayout()->count() - 1, m_panel);
    TDataSet *table = LookupTable();
    // Each early return from here on leaves m_hooked false, and CloseLookupDialog then leaves
    // AfterScroll alone.
    if (kvcBlobFieldName.isEmpty() || !table)
        return;
    if (kvcBlobTable) {
        if (!table->FindField(kvcLookupTableIdFieldName))
            return;
        if (!kvcBlobTable->Active())
            kvcBlobTable->Open();
        if (!kvcBlobTable->FindField(kvcBlobFieldName))
            return;
    } else if (!table->FindField(kvcBlobFieldName)) {
        return;
    }
    // The table's own handler keeps running before the picture is shown.
    m_savedAfterScroll = table->AfterScroll;
    m_hooked = true;
    table->AfterScroll = [this](TDataSet *ds) {
        if (m_savedAfterScroll)
            m_savedAfterScroll(ds);
        ShowLookupPicture();
    };
}

void TkvcImageLookupCDlg::hidePictures()
{
    if (m_image)
        m_image->setVisible(false);
    if (m_container)
        m_container->setVisible(false);
}

void TkvcImageLookupCDlg::ShowLookupPicture()
{
    if (m_suppressed || !m_panel || !LookupTable())
        return;
    try {
        TDataSet *table = LookupTable();
        TField *blob = nullptr;
        if (kvcBlobTable) {
            TField *key = table->FindField(kvcLookupTableIdFieldName);
            // Without a matching blob row the old picture is hidden, or it would stand beside the
            // wrong row.
            if (!key || !kvcBlobTable->Locate(kvcBlobTableIdFieldName, key->AsVariant())) {
                hidePictures();
                return;
            }
            blob = kvcBlobTable->FindField(kvcBlobFieldName);
        } else {
            blob = table->FindField(kvcBlobFieldName);
        }
        QString name;
        const int type = GetBlobPictureType(blob, name);
        if (type == bptOle) {
            if (!m_container) {
                m_container = new TOleContainer(m_panel);
                m_panel->layout()->addWidget(m_container);
            }
            if (m_image)
                m_image->setVisible(false);
            LoadOleFromBlob(m_container, blob, &name);
        } else if (type >= bptBMP && type <= bptWMF) {
            if (!m_image) {
                m_image = new TImage(m_panel);
                m_image->Stretch = true;
                m_image->Proportional = true;
                m_image->Center = true;
                m_panel->layout()->addWidget(m_image);
            }
            if (m_container)
                m_container->setVisible(false);
            ShowPictureInControl(m_image, blob, type, name);
        } else {
            hidePictures();
        }
    } catch (...) {
        // A picture that cannot be shown leaves the panel as it was.
    }
}

void TkvcImageLookupCDlg::ActivateLookupDialog()
{
    TkvcLookupCDlg::ActivateLookupDialog();
    m_suppressed = false;
    ShowLookupPicture();
}

void TkvcImageLookupCDlg::LookupTitleButtonClick(const QString &fieldName)
{
    {
        // Sorting reopens the table and moves its cursor, which can fire AfterScroll several
        // times. The flag turns those calls into no-ops, the guard clears it even when the sort
        // throws, and one call afterwards draws the final row.
        m_suppressed = true;
        const auto shown = qScopeGuard([this] { m_suppressed = false; });
        TkvcLookupCDlg::LookupTitleButtonClick(fieldName);
    }
    ShowLookupPicture();
}

void TkvcImageLookupCDlg::CloseLookupDialog(TkvcLookupDialog *dialog)
{
    // Handlers come off in the reverse order of hooking. The base class chained its own first, so
    // restoring after it would put its wrapper back on the table.
    if (m_hooked && LookupTable()) {
        LookupTable()->AfterScroll = m_savedAfterScroll;
        m_savedAfterScroll = nullptr;
        m_hooked = false;
    }
    TkvcLookupCDlg::CloseLookupDialog(dialog);
    m_panel = nullptr;
}
