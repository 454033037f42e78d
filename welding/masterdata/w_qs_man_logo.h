#pragma once
// The logo window: the logos that reports print, one row of kv.qs_logo per
// logo with its designation and its picture in the data module's blob table
// over kv.qs_loblb. From here the user inserts, opens, saves and deletes a
// logo's picture and opens the dialog that assigns logos to the reports.
//
// A logo and its picture go together: the picture row is deleted in the
// same transaction as the logo's row and only after that delete has
// succeeded, so a refused delete keeps both. A picture above the size limit
// is refused and the logo keeps the picture it had.
#include "welding/masterdata/w_qs_man_base.h"

#include <QPointer>
#include <QVariant>

#include <memory>

namespace Ui {
class Tw_qs_man_logo_form;
}
class QAction;
class TImage;

class Tw_qs_man_logo_form : public TMasterDataForm
{
    Q_OBJECT
public:
    explicit Tw_qs_man_logo_form(QWidget *parent = nullptr);
    ~Tw_qs_man_logo_form() override;

    TDataSet *SharedLookup() const override { return nullptr; }
    std::unique_ptr<Ui::Tw_qs_man_logo_form> ui;

    // What the blob of the current logo holds: 0 nothing, 1 an OLE object, 2 a picture.
    int BlobKind() const { return m_blobKind; }
    TImage *Image() const;

    // The picture file stored as the current logo's picture (what the insert
    // button does once a file is chosen). False when nothing was stored.
    bool InsertPictureFile(const QString &fileName);
    // The picture written into the temporary folder under the encoded
    // designation; the file's name, empty when the logo has no picture.
    QString WritePictureToTempFile();
    // Asks, then deletes the current logo's picture.
    void DeletePicture();

    // The largest picture a logo may have, in bytes.
    static constexpr int kPictureSizeLimit = 600000;

protected:
    void LoadResource() override;
    void FormCreate() override;
    void PrintListReport() override {}
    std::span<const TkvcNavButtonDef> NavButtons() const override;
    void AddExtrasItems(QMenu *extras) override;

private:
    void showPicture();
    void updatePictureActions();
    void insertPicture();
    void openPicture();
    void savePicture();
    QVariant currentKey() const;

    int m_blobKind = 0;
    QPointer<QAction> m_imageNew, m_oleNew, m_imageOpen, m_oleEdit, m_oleDelete, m_assign;
};

// The open window, if any; cleared when the window is destroyed.
extern QPointer<Tw_qs_man_logo_form> w_qs_man_logo_form;
