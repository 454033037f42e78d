/*
 * Maintains logos, whose names come from the window's query while their pictures lie in a separate
 * blob table of the data module, joined by logo_id. Each scroll of the query runs showPicture,
 * which loads the current row's picture and records its kind in m_blobKind; opening, saving and
 * exporting depend on that value. Inserting and deleting a picture write to the blob table
 * directly, not through the query's edit state. Menu items and navigator buttons share their
 * handlers, and updatePictureActions keeps their enabled state in step with the row and the edit
 * controller.
 */
#include "welding/masterdata/w_qs_man_logo.h"
#include "ui_w_qs_man_logo.h"

#include "welding/shell/dm_DataModule.h"

#include "common/utlLogoAssignRegDlg.h"
#include "common/utlNavButtons.h"
#include "common/utlOleBlob.h"
#include "common2/adodb/mmADOQuery.h"
#include "common2/core/utlGuardedSlot.h"
#include "common2/core/utlStdLib.h"
#include "common2/db/utlStdDB.h"
#include "platform/data/ADODB.h"
#include "platform/vcl/Menus.h"
#include "platform/widgets/ExtCtrls.h"
#include "platform/win/MessageBoxService.h"
#include "platform/win/Shell.h"

#include <QFile>
#include <QMenu>

#include <vector>

QPointer<Tw_qs_man_logo_form> w_qs_man_logo_form;

namespace {

// The last value is false, so a stored sort order is not re-applied and the window opens sorted by
// bezeichnung.
const TMasterWindowDef kWindow = {"wqry_qs_logo",
                                  "wds_qs_logo",
                                  "qs_logo",
                                  "logo_id",
                                  "SELECT logo_id, bezeichnung FROM kv.qs_logo qs_logo ORDER BY bezeichnung",
                                  3,
                                  false};

const TMasterFieldDef kFields[] = {
    {"logo_id", 0, nullptr},
    {"bezeichnung", 40, "Bezeichnung"},
};

const QStringList kColumns = {
    QStringLiteral("bezeichnung\t40\tBezeichnung"),
};

const QString kBlobField = QStringLiteral("logo");
// Names the key in the logo query and in the blob table alike.
const QString kKeyField = QStringLiteral("logo_id");

// Null without a data module, so callers test the result or pass it on to ShowBlobPicture.
TDataSet *blobTable()
{
    return DataMod ? DataMod->wtbl_blob_logo : nullptr;
}

} // namespace

Tw_qs_man_logo_form::Tw_qs_man_logo_form(QWidget *parent) : TMasterDataForm(kWindow, parent)
{
    setObjectName(QStringLiteral("w_qs_man_logo_form"));
}

Tw_qs_man_logo_form::~Tw_qs_man_logo_form()
{
    if (w_qs_man_logo_form == this)
        w_qs_man_logo_form = nullptr;
}

TImage *Tw_qs_man_logo_form::Image() const
{
    // Null until LoadResource has created the controls.
    return ui ? ui->ImageOle : nullptr;
}

std::span<const TkvcNavButtonDef> Tw_qs_man_logo_form::NavButtons() const
{
    // The data window's record buttons, then the picture and the assignment
    // before the close button.
    static const std::vector<TkvcNavButtonDef> buttons = [] {
        // Copies all entries but the last, the close button, which is appended again at the end.
        // The list is static because the returned span only refers to it.
        std::vector<TkvcNavButtonDef> b(std::begin(kDataWindowNavButtons), std::end(kDataWindowNavButtons) - 1);
        b.push_back({nbsCustom, "navb_NewImage", "Grafik einfügen"});
        b.push_back({nbsCustom, "navb_LogoDialog", "Logo zuordnen..."});
        b.push_back({nbsCustom, "navb_Break3_______", ""});
        b.push_back(kDataWindowNavButtons[std::size(kDataWindowNavButtons) - 1]);
        return b;
    }();
    return buttons;
}

void Tw_qs_man_logo_form::AddExtrasItems(QMenu *extras)
{
    const QString unit = objectName();
    auto item = [&](QMenu *menu, const char *name, const char *caption, std::function<void()> handler) {
        QAction *a = menu->addAction(QString::fromUtf8(caption));
        a->setObjectName(QLatin1String(name));
        // An item without a handler stays unconnected here; the export items and the OLE item are
        // made this way.
        if (handler)
            connect(a, &QAction::triggered, this, GuardedSlot(unit, std::move(handler)));
        return a;
    };
    m_imageNew =
        item(extras, "mnu_Extras_ImageNew", "&Standardgrafikformate (bmp, gif, jpg, wmf)", [this] { insertPicture(); });
    // Embedded objects are not offered for logos: reports print pictures only.
    m_oleNew = item(extras, "mnu_Extras_OLENew", "OLE-Objekt &einfügen...", nullptr);
    m_oleNew->setVisible(false);
    m_imageOpen = item(extras, "mnu_Extras_ImageOpen", "Grafik öffnen..", [this] { openPicture(); });
    m_oleEdit = item(extras, "mnu_Extras_OLEEdit", "Grafik als Datei speichern...", [this] { savePicture(); });
    m_oleDelete = item(extras, "mnu_Extras_OLEDelete", "Grafik löschen", [this] { DeletePicture(); });
    extras->addSeparator();
    // Also triggered by the navigator's navb_LogoDialog button, so both ways open the same dialog.
    m_assign = item(extras, "Logozuordnen1", "Logo zuordnen...", [] {
        ShowLogoAssignDialog(QStringLiteral("kv.qs_loblb"), QStringLiteral("kv.qs_logo"), QString(), QString(),
                             QString());
    });
    extras->addSeparator();
    QMenu *exportMenu = extras->addMenu(QStringLiteral("aktuelle Liste ausgeben in"));
    // The submenu and its items carry the same object names as in the base class, since the edit
    // controller finds them by name.
    exportMenu->setObjectName(QStringLiteral("mnu_Extras_Export"));
    exportMenu->menuAction()->setObjectName(QStringLiteral("mnu_Extras_Export"));
    item(exportMenu, "mnu_Extras_Export_MSExcel", "MS Excel", nullptr);
    item(exportMenu, "mnu_Extras_Export_MSWord", "MS Word", nullptr);
    item(exportMenu, "mnu_Extras_Export_MSAccess", "MS Access", nullptr);
}

void Tw_qs_man_logo_form::LoadResource()
{
    ui = std::make_unique<Ui::Tw_qs_man_logo_form>();
    ui->setupUi(this);
    SetCaption(QStringLiteral("Logo"));
    ui->ImageOle->Stretch = true;
    ui->Splitter1->setStretchFactor(0, 1);
    ui->Splitter1->setStretchFactor(1, 2);
    // Calls NavButtons and AddExtrasItems of this class, so the buttons looked up below and the
    // actions in m_assign and m_imageNew exist only from here on.
    SetUpMaster(ui->wwDBNavigator1, ui->wwDBGrid1, kFields, kColumns);

    const QString unit = objectName();
    TwwDBNavigator *nav = ui->wwDBNavigator1;
    if (TwwNavButton *b = nav->ButtonByName(QStringLiteral("navb_NewImage")))
        b->OnClick = [this, unit](QObject *) { RunGuarded(unit, [this] { insertPicture(); }); };
    if (TwwNavButton *b = nav->ButtonByName(QStringLiteral("navb_LogoDialog")))
        b->OnClick = [this, unit](QObject *) {
            RunGuarded(unit, [this] {
                if (m_assign)
                    m_assign->trigger();
            });
        };

    // The picture goes with its logo: after the logo's own delete has
    // succeeded, in the same transaction, so a refused delete keeps both.
    if (DataMod && DataMod->wtbl_blob_logo)
        Query()->SetPictureTable(DataMod->wtbl_blob_logo, kKeyField);
    // Set before FormCreate opens the query, so that scrolls caused by the opening are handled
    // too.
    Query()->AfterScroll = [this](TDataSet *) { showPicture(); };
}

void Tw_qs_man_logo_form::FormCreate()
{
    // The blob table opens before the base class opens the query, because showPicture may run
    // during that opening and reads this table. TMasterQuery also takes a picture along with its
    // logo only while the table is active.
    if (TDataSet *blobs = blobTable())
        OpenDataSet(blobs);
    AttachOleBlobMenu(nullptr, ui->ImageOle, m_imageNew, m_oleNew, m_oleEdit, m_oleDelete, m_imageOpen);
    TMasterDataForm::FormCreate();
    const struct
    {
        QAction *item;
        int picture;
    } pictures[] = {{m_imageNew, kpicInsertGraphic},
                    {m_oleNew, kpicInsertOle},
                    {m_imageOpen, kpicOpenGraphic},
                    {m_oleEdit, kpicSaveGraphic},
                    {m_oleDelete, kpicDeleteGraphic}};
    for (const auto &p : pictures)
        if (p.item)
            SetMenuItemImageIndexValue(p.item, p.picture);
    // Read after the base FormCreate has set up the edit controller, so the new handler wraps the
    // one in place by then and calls it first. Replacing it without the call would drop its work.
    TNEChangeEvent previous = NE.OnChange;
    NE.OnChange = [this, previous](TNEresources *res, int what) {
        if (previous)
            previous(res, what);
        updatePictureActions();
    };
    // Brings picture and actions up to date once the controller and the menu are ready; scrolls
    // during the opening came before that.
    showPicture();
}

// An invalid QVariant means there is no usable row: the query is closed, has no key field, or the
// key is null, as in an empty list.
QVariant Tw_qs_man_logo_form::currentKey() const
{
    TField *key = Query() && Query()->Active() ? Query()->FindField(kKeyField) : nullptr;
    if (!key || key->IsNull())
        return QVariant();
    return key->AsInteger();
}

void Tw_qs_man_logo_form::showPicture()
{
    m_blobKind = 0;
    const QVariant key = currentKey();
    // A row being inserted already has its key from OnNewRecord but no picture row yet, so the key
    // alone is not enough and the state is tested as well.
    if (key.isValid() && Query()->State() != dsInsert) {
        QString name;
        m_blobKind = ShowBlobPicture(nullptr, ui->ImageOle, blobTable(), kKeyField, kBlobField, key, name);
    } else {
        ui->ImageOle->ClearPicture();
        ui->ImageOle->setVisible(false);
    }
    updatePictureActions();
}

void Tw_qs_man_logo_form::updatePictureActions()
{
    if (!ui)
        return;
    // Three conditions must hold: a query, the controller's permission to update it, and a current
    // row with a key.
    const bool editable = Query() && NECanUpdate(NE, Query()) && currentKey().isValid();
    SetOleBlobMenuEnabled(this, editable);
    if (TwwNavButton *b = ui->wwDBNavigator1->ButtonByName(QStringLiteral("navb_NewImage"))) {
        // The button mirrors the menu item, so this must follow SetOleBlobMenuEnabled. Its hint is
        // the caption without the mnemonic: "&Standardgrafikformate ..." shows as
        // "Standardgrafikformate ...".
        if (m_imageNew) {
            b->setEnabled(m_imageNew->isEnabled());
            b->setToolTip(m_imageNew->text().remove(QLatin1Char('&')));
            // A negative index means no image to copy; an equal one needs no new assignment.
            if (const int image = MenuItemImageIndex(m_imageNew); image >= 0 && image != b->ImageIndex())
                b->SetImageIndex(image);
        }
    }
    if (TwwNavButton *b = ui->wwDBNavigator1->ButtonByName(QStringLiteral("navb_LogoDialog")))
        b->setEnabled(true);
}

// Returns true only when the blob kind is 2 after saving; a missing key or blob table, an
// unreadable file and an oversized picture all give false.
bool Tw_qs_man_logo_form::InsertPictureFile(const QString &fileName)
{
    // A logo still being inserted gets its row first: the picture row refers to it.
    if (Query()->State() == dsInsert)
        Query()->Post();
    const QVariant key = currentKey();
    TDataSet *blobs = blobTable();
    if (!key.isValid() || !blobs)
        return false;
    QFile file(fileName);
    TPicture picture;
    QByteArray bytes;
    if (file.open(QIODevice::ReadOnly)) {
        bytes = file.readAll();
        // readAll has left the file at its end; the picture loader needs it from the start.
        file.seek(0);
    }
    // A file that could not be opened leaves bytes empty, so the loader is not called and the same
    // message appears.
    if (bytes.isEmpty() || !LoadPictureFromStream(file, picture)) {
        MessageDlg(QStringLiteral("Die Datei \"%1\" enthält keine lesbare Grafik.").arg(fileName), mtError, mbOK);
        return false;
    }
    // A picture above the limit is refused before anything is written, so
    // the logo keeps the picture it has.
    if (bytes.size() > kPictureSizeLimit) {
        MessageDlg(BlobSizeWarningText(kPictureSizeLimit, int(bytes.size())), mtWarning, mbOK);
        showPicture();
        return false;
    }
    QString format;
    // The format is taken from the content, not from the file name's extension.
    BlobPictureTypeOf(bytes, format);
    TImage *image = ui->ImageOle;
    image->setVisible(false);
    // The control must hold the new picture before the save, because SavePictureToBlob gets the
    // picture through it.
    image->SetPicture(picture.Image(), bytes, format);
    image->setVisible(true);
    image->repaint();
    SavePictureToBlob(image, blobs, kKeyField, m_blobKind, kPictureSizeLimit, key, kBlobField);
    // Kind 0 means no picture is recorded, so the display is read again from the table; otherwise
    // the new picture stays and only the actions change.
    if (m_blobKind == 0)
        showPicture();
    else
        updatePictureActions();
    return m_blobKind == 2;
}

void Tw_qs_man_logo_form::insertPicture()
{
    QString fileName;
    if (SelectPictureFile(fileName))
        InsertPictureFile(fileName);
}

// Writes the stored picture to a temporary file and returns its path, or an empty string when
// there is no picture of kind 2, its row is not found, its type has no extension, or the writing
// fails.
QString Tw_qs_man_logo_form::WritePictureToTempFile()
{
    TDataSet *blobs = blobTable();
    const QVariant key = currentKey();
    // The blob table has a cursor of its own, so the row is located again before its field is
    // read.
    if (m_blobKind != 2 || !blobs || !key.isValid() || !LocateBlobRow(blobs, kKeyField, key))
        return QString();
    TField *blob = blobs->FieldByName(kBlobField);
    QString name;
    // The first extension of the type is used; value(0) of an empty list gives an empty string,
    // which ends the method below.
    const QString extension = BlobPictureExtensions(GetBlobPictureType(blob, name)).value(0);
    if (extension.isEmpty())
        return QString();
    // The designation may hold "/", ":" and the like: encoded, it names a
    // file in the temporary folder and nothing outside it.
    QString fileName;
    GetTempPathFile(EncodeFileName(Query()->FieldByName(QStringLiteral("bezeichnung"))->AsString()) + QLatin1Char('.')
                        + extension,
                    fileName);
    int type = 0;
    if (!SaveBlobToTempFile(blob, fileName, type))
        return QString();
    return fileName;
}

void Tw_qs_man_logo_form::openPicture()
{
    const QString fileName = WritePictureToTempFile();
    if (!fileName.isEmpty())
        ShellOpen(fileName);
}

void Tw_qs_man_logo_form::savePicture()
{
    TDataSet *blobs = blobTable();
    const QVariant key = currentKey();
    if (m_blobKind != 2 || !blobs || !key.isValid() || !LocateBlobRow(blobs, kKeyField, key))
        return;
    // The encoded designation goes along without an extension, unlike the name of the temporary
    // file.
    SaveBlobToFile(blobs->FieldByName(kBlobField),
                   EncodeFileName(Query()->FieldByName(QStringLiteral("bezeichnung"))->AsString()));
}

void Tw_qs_man_logo_form::DeletePicture()
{
    if (MessageDlg(QStringLiteral("Das aktuelle Logo löschen?"), mtConfirmation, mbYesNo) == mrNo)
        return;
    TDataSet *blobs = blobTable();
    const QVariant key = currentKey();
    // Removes the picture row alone; the logo's own record stays. The display is cleared below
    // even if no row was found.
    if (blobs && key.isValid() && LocateBlobRow(blobs, kKeyField, key))
        blobs->Delete();
    ui->ImageOle->ClearPicture();
    ui->ImageOle->setVisible(false);
    m_blobKind = 0;
    updatePictureActions();
}

