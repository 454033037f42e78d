#pragma once
// The joint sketches window: the joint-preparation sketches of kv.qs_skizz
// and, per sketch, its layer build-ups in kv.qs_sklage, each with one
// picture or embedded object in the data module's blob tables. The WPS window
// picks sketches and build-ups through the data module's shared lookups; this
// window marks them changed after every change.
//
// What it shares with the other master windows (grid, navigator, edit
// controller, keys, copy, sorting, list print) lives in w_qs_man_base. Its own
// rules are here: the second dataset of the layer page, which of the two is
// the edit controller's active one, the two picture areas, and that a
// record's picture goes with the record in one transaction, so a delete that
// is refused or fails keeps the picture.
#include "welding/masterdata/w_qs_man_base.h"

#include <QPointer>

#include <functional>

#include <memory>

namespace Ui {
class Tw_qs_man_skizze_iso9692_form;
}

class QAction;
class TADOTable;
class TImage;
class TOleContainer;
class TmmADOQuery;

class Tw_qs_man_skizze_iso9692_form : public TMasterDataForm
{
    Q_OBJECT
public:
    explicit Tw_qs_man_skizze_iso9692_form(QWidget *parent = nullptr);
    ~Tw_qs_man_skizze_iso9692_form() override;

    TDataSet *SharedLookup() const override;
    // The remark memo edits the remark of the window's language.
    void SetLanguage(quint16 language) override;
    std::unique_ptr<Ui::Tw_qs_man_skizze_iso9692_form> ui;

    TmmADOQuery *qry_lagen = nullptr;
    TDataSource *ds_lagen = nullptr;
    // The navigator's and the edit controller's source: the sketches or the build-ups.
    TDataSource *ActiveDataSource = nullptr;

    // 0 nothing shown, 1 an embedded object, 2 a picture.
    int SketchBlobKind() const { return m_sketchKind; }
    int LayerBlobKind() const { return m_layerKind; }
    bool OnLayerPage() const;
    void ShowLayerPage(bool layers);

    // The picture actions of the menu and the navigator.
    void InsertPictureFile();
    void InsertOleObject();
    void OpenPicture();
    void SavePictureAsFile();
    void DeletePicture();
    void UpdatePictureActions();

    // The file choosers (tests answer them; empty: the desktop's dialogs).
    std::function<bool(QString &fileName)> ChoosePictureFile;
    std::function<QString()> ChooseObjectFile;

    QAction *mnu_Extras_ImageNew = nullptr;
    QAction *mnu_Extras_OLENew = nullptr;
    QAction *mnu_Extras_ImageOpen = nullptr;
    QAction *mnu_Extras_OLEEdit = nullptr;
    QAction *mnu_Extras_OLEDelete = nullptr;

protected:
    void LoadResource() override;
    void FormCreate() override;
    void PrintListReport() override;
    TDataSource *ControllerSource() const override { return ActiveDataSource; }
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void showSketchBlob();
    void showLayerBlob();
    void clearLayerPicture();
    void storeLeftContainer(TOleContainer *container);
    void pageChanged();
    void bindRemark();
    bool editable() const;

    int m_sketchKind = 0;
    int m_layerKind = 0;
    bool m_printing = false;
};

// Registers the translation tables of the sketches window and its report.
void InitSketchResources();

// Prints the sketches of the query with their pictures.
void PrintSkizzen(QWidget *owner, TDataSet *query);

// The open window, if any; cleared when the window is destroyed.
extern QPointer<Tw_qs_man_skizze_iso9692_form> w_qs_man_skizze_iso9692_form;
