#pragma once
// The lookup combo with a picture panel in its search dialog: while the user
// moves through the rows, the panel shows the picture or embedded object
// stored for the current row, in a blob field of the lookup table or in a
// separate blob table keyed by the row's key. It never inserts into the
// lookup table.
#include "common/ww/kvcLookupCDlg.h"
#include "platform/widgets/ExtCtrls.h"
#include "platform/widgets/PackControls.h"

class TkvcImageLookupCDlg : public TkvcLookupCDlg
{
    Q_OBJECT
public:
    explicit TkvcImageLookupCDlg(QWidget *parent = nullptr);

    QString kvcBlobFieldName;
    QString kvcLookupTableIdFieldName;
    QString kvcBlobTableIdFieldName;
    QPointer<TDataSet> kvcBlobTable;

    void SetkvcOptions(TkvcLookupCDlgOptions options) override;
    // The picture controls of the open dialog (nullptr before first need).
    TImage *PictureImage() const { return m_image; }
    TOleContainer *PictureContainer() const { return m_container; }
    // Shows the picture of the lookup table's current row.
    void ShowLookupPicture();

protected:
    void InitLookupDialog(TkvcLookupDialog *dialog) override;
    void CloseLookupDialog(TkvcLookupDialog *dialog) override;
    void ActivateLookupDialog() override;
    void LookupTitleButtonClick(const QString &fieldName) override;

private:
    void hidePictures();
    QPointer<TPanel> m_panel;
    QPointer<TImage> m_image;
    QPointer<TOleContainer> m_container;
    // The lookup table's own scroll handler, chained and given back.
    TDataSetNotifyEvent m_savedAfterScroll;
    bool m_hooked = false;
    bool m_suppressed = false;
};
