/*
 * Shows the companies, welders and certificates of a card file as a tree and lets the user choose
 * what to import and where a number is taken from. ShowCertImportDlg builds the dialog, calls
 * SetupTree before showing it, and turns the closing button and the ticked box into a mode and a
 * number source. Each tree item holds only its kind and indexes into m_root, and updateNode draws
 * its pictures from the record found there. A double click changes the action in m_root, after
 * which the branch is redrawn and the import button brought up to date.
 */
#include "welding/qualification/d_mr_cert_import.h"

#include "common2/core/utlLocalize.h"
#include "platform/win/MessageBoxService.h"

#include "ui_d_mr_cert_import.h"

#include <QApplication>
#include <QHash>
#include <QPainter>
#include <QPixmap>

#include <functional>

// Stands outside any namespace because Q_INIT_RESOURCE cannot be used within one.
static void initCertImportResources()
{
    Q_INIT_RESOURCE(d_mr_cert_import);
}

namespace {

// What a tree item stands for: its kind and the indexes into the tree.
enum Kind { kCompany = 1, kWelder = 2, kCertificate = 3 };
// The items store indexes, not pointers, so the vectors in m_root must keep their order while the
// tree is shown. updateNode uses two further roles, UserRole + 10 and + 11.
constexpr int kKindRole = Qt::UserRole;
constexpr int kCompanyRole = Qt::UserRole + 1;
constexpr int kWelderRole = Qt::UserRole + 2;
constexpr int kCertRole = Qt::UserRole + 3;

// The images of the card list, drawn here: company, welder, the four
// certificate kinds (each plain and marked "to write"), and the boxes.
QPixmap cardImage(int index)
{
    // An odd index is the marked form of the even one before it: 2 is the plain welder, 3 the
    // marked one. 6 and 7 are the insert box without and with its tick, 8 and 9 the update box.
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const bool active = index % 2 == 1;
    const QColor ink = active ? QColor(0, 90, 170) : QColor(110, 110, 110);
    p.setPen(QPen(ink, 1.2));
    switch (index) {
    case 0:
    case 1: // company: a building
        p.setBrush(active ? QColor(200, 220, 245) : QColor(225, 225, 225));
        p.drawRect(3, 4, 10, 10);
        p.drawLine(6, 7, 6, 8);
        p.drawLine(10, 7, 10, 8);
        p.drawLine(6, 11, 6, 12);
        p.drawLine(10, 11, 10, 12);
        break;
    case 2:
    case 3: // welder: a person
        p.setBrush(active ? QColor(200, 220, 245) : QColor(225, 225, 225));
        p.drawEllipse(5, 2, 6, 6);
        p.drawRoundedRect(3, 9, 10, 6, 2, 2);
        break;
    case 6:
    case 7:
    case 8:
    case 9: { // boxes: unticked / ticked
        p.setBrush(Qt::white);
        p.setPen(QPen(QColor(80, 80, 80), 1));
        p.drawRect(2, 2, 11, 11);
        if (index == 7 || index == 9) {
            p.setPen(QPen(index == 7 ? QColor(0, 130, 0) : QColor(0, 90, 170), 2));
            p.drawLine(4, 8, 7, 11);
            p.drawLine(7, 11, 12, 4);
        }
        break;
    }
    default: { // certificates: a sheet with a letter of its kind
        static const char kLetters[] = "CDcd";
        // Two indexes share a letter: 14 and 15 both give kind 2, the letter c. The bound below
        // keeps an index outside 10 to 17 within the four letters.
        const int kind = (index - 10) / 2;
        p.setBrush(active ? QColor(255, 250, 215) : QColor(240, 240, 240));
        p.drawRect(3, 1, 10, 14);
        QFont f = p.font();
        f.setPixelSize(8);
        f.setBold(true);
        p.setFont(f);
        p.drawText(QRect(3, 2, 10, 12), Qt::AlignCenter, QString(QLatin1Char(kLetters[qBound(0, kind, 3)])));
        break;
    }
    }
    return pm;
}

// Whole names are compared, so "CERT" does not catch "CERT2004". A DGR2004 certificate to be
// inserted gives 16 + 1 = 17; an unknown type gives -1, which updateNode draws as no picture.
int certImage(const TCardCertificate &z)
{
    static const struct
    {
        const char *type;
        int image;
    } kTypes[] = {{"CERT", 10}, {"DGR", 12}, {"CERT2004", 14}, {"DGR2004", 16}};
    for (const auto &t : kTypes)
        if (z.certType.compare(QLatin1String(t.type), Qt::CaseInsensitive) == 0)
            return t.image + ((IsToInsert(z.state) || IsToUpdate(z.state)) ? 1 : 0);
    return -1;
}

// The state image of a node: the update box, the insert box, or for a found
// node none (companies) or the unticked update box (welders, certificates).
int stateImage(quint8 state, quint8 action, bool company)
{
    // The state picks the kind of box, the action bit its tick: a node to insert shows 7 with
    // cacInsert set and 6 without. Update is asked first and wins if both tests hold.
    if (IsToUpdate(state))
        return (action & cacUpdate) ? 9 : 8;
    if (IsToInsert(state))
        return (action & cacInsert) ? 7 : 6;
    return company ? -1 : 8;
}

} // namespace

Td_mr_cert_import_dlg::Td_mr_cert_import_dlg(QWidget *owner, TCardXMLImport &root, quint8 dialogOptions)
    : TForm(owner), ui(std::make_unique<Ui::Td_mr_cert_import_dlg>()), m_root(root), m_options(dialogOptions)
{
    // Must precede setupUi, which may already load pictures from the resource.
    initCertImportResources();
    setWindowFlags(Qt::Dialog);
    ui->setupUi(this);
    SetPosition(poMainFormCenter);
    // The form is laid out in language 7 and needs the translator only for others; without a
    // translator it keeps its texts.
    if (GetCurrentLanguage() != 7) {
        IKvcTranslator *translator = nullptr;
        if (GetTranslator(translator) && translator)
            translator->TranslateForm(this, GetCurrentLanguage(), 7, 2);
    }
    QCheckBox *boxes[] = {ui->cb_knr_db, ui->cb_knr_carddata, ui->cb_knr_card, ui->cb_knr_generate};
    for (QCheckBox *box : boxes)
        connect(box, &QCheckBox::toggled, this, [this, box, boxes](bool on) {
            // At most one box stays ticked, but none is allowed too. Unticking the others calls
            // this handler again with on false, which skips the loop, so it does not go round in
            // circles. The array is captured by value because the constructor's local is gone by
            // then.
            if (on)
                for (QCheckBox *other : boxes)
                    if (other != box)
                        other->setChecked(false);
            UpdateImportButton();
        });
    connect(ui->tv_certs, &QTreeWidget::itemDoubleClicked, this,
            [this](QTreeWidgetItem *item, int) { NodeDoubleClicked(item); });
    // The result is read at the click and not at connection time, since UpdateImportButton changes
    // it with each choice.
    connect(ui->b_import, &QPushButton::clicked, this,
            [this] { SetModalResult(ui->b_import->property("modalResult").toInt()); });
    connect(ui->b_card, &QPushButton::clicked, this, [this] { SetModalResult(mrNo); });
    connect(ui->b_cancel, &QPushButton::clicked, this, [this] { SetModalResult(mrCancel); });
    ui->img_card->setPixmap(cardImage(14).scaled(40, 40));
}

// Defined here because unique_ptr needs the complete Ui class to delete it.
Td_mr_cert_import_dlg::~Td_mr_cert_import_dlg() = default;

int Td_mr_cert_import_dlg::TickedOption() const
{
    const QCheckBox *boxes[] = {ui->cb_knr_db, ui->cb_knr_carddata, ui->cb_knr_card, ui->cb_knr_generate};
    // The index is the box's place in this array, and ShowCertImportDlg maps it to the number
    // source, so the order must match. isHidden is used and not isVisible, as the latter is false
    // before the dialog is shown and after it has closed, and this is called at both times.
    for (int i = 0; i < 4; ++i)
        if (!boxes[i]->isHidden() && boxes[i]->isChecked())
            return i;
    return -1;
}

void Td_mr_cert_import_dlg::SetupTree()
{
    SetCaption(QApplication::applicationDisplayName().isEmpty() ? QApplication::applicationName()
                                                                : QApplication::applicationDisplayName());
    // The option boxes.
    ui->cb_knr_db->setEnabled(m_options & cioKnrFromDB);
    ui->cb_knr_carddata->setEnabled(m_options & cioKnrFromCardData);
    ui->cb_knr_carddata->setVisible(!(m_options & cioHideCardData));
    // Hiding the card data box also enables the card box: with cioHideCardData alone it is the
    // only usable one and gets ticked below.
    ui->cb_knr_card->setEnabled((m_options & cioKnrFromCard) || (m_options & cioHideCardData));
    ui->cb_knr_generate->setEnabled(m_options & cioGenerateKnr);
    const bool anyOption =
        m_options & (cioKnrFromDB | cioKnrFromCardData | cioKnrFromCard | cioHideCardData | cioGenerateKnr);
    if (!anyOption) {
        // Nothing to copy: the option panel, the card button and the picture go.
        ui->p_options->setVisible(false);
        ui->b_card->setVisible(false);
        ui->img_card->setVisible(false);
        // Hiding the panel does not make isHidden true for its boxes, so a tick left in one would
        // still count in TickedOption.
        for (QCheckBox *box : {ui->cb_knr_db, ui->cb_knr_carddata, ui->cb_knr_card, ui->cb_knr_generate})
            box->setChecked(false);
    } else {
        // The first usable box in this order becomes the default; its handler unticks the rest.
        for (QCheckBox *box : {ui->cb_knr_db, ui->cb_knr_carddata, ui->cb_knr_card, ui->cb_knr_generate})
            if (box->isEnabled() && !box->isHidden()) {
                box->setChecked(true);
                break;
            }
    }

    QTreeWidget *tv = ui->tv_certs;
    tv->clear();
    // The branches are built apart and handed to the view at once: a file of
    // thousands of certificates would otherwise tell the view of each node.
    QList<QTreeWidgetItem *> companies;
    // An item can be expanded only once it belongs to a view, so the ones to open are collected
    // and opened after addTopLevelItems.
    QList<QTreeWidgetItem *> expanded;
    for (int c = 0; c < int(m_root.companies.size()); ++c) {
        const TCardFirm &company = m_root.companies[size_t(c)];
        auto *ci = new QTreeWidgetItem(QStringList{company.name});
        ci->setData(0, kKindRole, kCompany);
        ci->setData(0, kCompanyRole, c);
        companies << ci;
        bool expandCompany = false;
        for (int w = 0; w < int(company.welders.size()); ++w) {
            const TCardWelder &welder = company.welders[size_t(w)];
            auto *wi = new QTreeWidgetItem(ci, {WelderNodeText(welder)});
            wi->setData(0, kKindRole, kWelder);
            wi->setData(0, kCompanyRole, c);
            wi->setData(0, kWelderRole, w);
            // A company opens for a welder that is new or inserted, a welder for a certificate
            // with an action. A welder opened under a closed company shows its certificates only
            // once the company is opened.
            if (welder.state & (cstNew | cstInserted))
                expandCompany = true;
            bool expandWelder = false;
            for (int z = 0; z < int(welder.certificates.size()); ++z) {
                const TCardCertificate &cert = welder.certificates[size_t(z)];
                auto *zi = new QTreeWidgetItem(wi, {cert.testNumber});
                zi->setData(0, kKindRole, kCertificate);
                zi->setData(0, kCompanyRole, c);
                zi->setData(0, kWelderRole, w);
                zi->setData(0, kCertRole, z);
                if (cert.state & cstOtherType)
                    zi->setForeground(0, QColor(128, 128, 128));
                if (cert.action & (cacInsert | cacUpdate))
                    expandWelder = true;
                // Has to follow the setData calls, as updateNode finds the record by the stored
                // kind and indexes.
                updateNode(zi);
            }
            updateNode(wi);
            if (expandWelder)
                expanded << wi;
        }
        updateNode(ci);
        if (expandCompany)
            expanded << ci;
    }
    // From here the view owns the companies, and through them the welder and certificate items.
    tv->addTopLevelItems(companies);
    for (QTreeWidgetItem *item : expanded)
        item->setExpanded(true);
    // Sorting moves the items away from the order of the vectors, which does no harm because each
    // carries its indexes.
    tv->sortItems(0, Qt::AscendingOrder);
    // References to master data the database lacks are said before anything is written.
    ui->lb_dropped->clear();
    ui->lb_dropped->addItems(m_root.droppedReferences);
    ui->l_dropped->setVisible(!m_root.droppedReferences.isEmpty());
    ui->lb_dropped->setVisible(!m_root.droppedReferences.isEmpty());
    UpdateImportButton();
}

QString WelderNodeText(const TCardWelder &welder)
{
    // The doubt is looked at only when the state is marked ambiguous. An unlisted kind of doubt
    // falls back to the plain name, and a welder without any name shows as "?".
    if (!(welder.state & cstAmbiguous))
        return welder.name;
    switch (welder.doubt) {
    case cwdSeveral:
        return LangText(QStringLiteral("%1 (mehrdeutig: %2 Schweißer der Firma passen)"),
                        QStringLiteral("%1 (ambiguous: %2 welders of the company match)"))
            .arg(welder.name)
            .arg(welder.candidates);
    case cwdSurnameOnly:
        return LangText(QStringLiteral("%1 (mehrdeutig: nur der Nachname ist angegeben)"),
                        QStringLiteral("%1 (ambiguous: only the surname is given)"))
            .arg(welder.name);
    case cwdNoSurname:
        return LangText(QStringLiteral("%1 (ohne Nachname: wird nicht importiert)"),
                        QStringLiteral("%1 (no surname: not imported)"))
            .arg(welder.name.isEmpty() ? QStringLiteral("?") : welder.name);
    default: return welder.name;
    }
}

void Td_mr_cert_import_dlg::updateNode(QTreeWidgetItem *item)
{
    const int c = item->data(0, kCompanyRole).toInt();
    const TCardFirm &company = m_root.companies[size_t(c)];
    // The state image stands before the node's own image, as a tick box before a picture.
    auto set = [item](int image, int state) {
        // A tree of thousands of nodes shows a few dozen different pictures.
        static QHash<int, QIcon> icons;
        // Both values are raised by 1 so that -1, for no picture, becomes 0. Images end at 17, so
        // 64 keeps the pairs apart: state 7 with image 11 gives 8 * 64 + 12 = 524.
        const int key = (state + 1) * 64 + image + 1;
        auto it = icons.find(key);
        if (it == icons.end()) {
            // Room for two pictures of 16 with a gap of 2. The left half stays blank without a
            // state image, so the pictures on the right line up.
            QPixmap pm(34, 16);
            pm.fill(Qt::transparent);
            QPainter p(&pm);
            if (state >= 0)
                p.drawPixmap(0, 0, cardImage(state));
            if (image >= 0)
                p.drawPixmap(18, 0, cardImage(image));
            // The painter must let go of the pixmap before the icon is made from it.
            p.end();
            it = icons.insert(key, QIcon(pm));
        }
        item->setIcon(0, it.value());
        item->setData(0, Qt::UserRole + 10, state);
        item->setData(0, Qt::UserRole + 11, image);
    };
    // A company with cstNoCompany gets the plain building and no box, whatever else its state
    // says.
    switch (item->data(0, kKindRole).toInt()) {
    case kCompany:
        set(((IsToInsert(company.state) || IsToUpdate(company.state)) && !(company.state & cstNoCompany)) ? 1 : 0,
            (company.state & cstNoCompany) ? -1 : stateImage(company.state, company.action, true));
        break;
    case kWelder: {
        const TCardWelder &w = company.welders[size_t(item->data(0, kWelderRole).toInt())];
        set((IsToInsert(w.state) || IsToUpdate(w.state)) ? 3 : 2, stateImage(w.state, w.action, false));
        break;
    }
    case kCertificate: {
        const TCardWelder &w = company.welders[size_t(item->data(0, kWelderRole).toInt())];
        const TCardCertificate &z = w.certificates[size_t(item->data(0, kCertRole).toInt())];
        set(certImage(z), stateImage(z.state, z.action, false));
        break;
    }
    }
}

void Td_mr_cert_import_dlg::UpdateImportButton()
{
    quint8 summary[2];
    GetImportSummary(m_root, summary);
    // Call this after each change of a tick or an action, since button text, enabling and result
    // all depend on both. With bit 16 or 32 in summary[1] the button closes with mrYes, which
    // ShowCertImportDlg turns into mode 0, otherwise with mrOk and mode 2.
    const bool ticked = TickedOption() >= 0;
    ui->b_import->setEnabled(ImportButtonEnabled(summary[1], ticked));
    ui->b_import->setText(ImportButtonCaption(summary[1], ticked));
    ui->b_import->setProperty("modalResult", (summary[1] & (16 | 32)) ? int(mrYes) : int(mrOk));
}

void Td_mr_cert_import_dlg::NodeDoubleClicked(QTreeWidgetItem *item)
{
    if (!item)
        return;
    TCardFirm &company = m_root.companies[size_t(item->data(0, kCompanyRole).toInt())];
    // Stays false when the toggle changed nothing, and the tree is then left as it is.
    bool reached = false;
    switch (item->data(0, kKindRole).toInt()) {
    case kCompany: reached = ToggleCompanyAction(m_root.options, company); break;
    case kWelder:
        reached =
            ToggleWelderAction(m_root.options, company, company.welders[size_t(item->data(0, kWelderRole).toInt())]);
        break;
    case kCertificate: {
        TCardWelder &w = company.welders[size_t(item->data(0, kWelderRole).toInt())];
        reached = ToggleCertificateAction(m_root.options, company, w,
                                          w.certificates[size_t(item->data(0, kCertRole).toInt())]);
        break;
    }
    }
    if (reached) {
        // A choice may take the nodes above or below it along: the company's
        // whole branch is drawn again.
        QTreeWidgetItem *top = item;
        while (top->parent())
            top = top->parent();
        // A std::function, because the lambda has to call itself for the children.
        const std::function<void(QTreeWidgetItem *)> redraw = [&](QTreeWidgetItem *node) {
            updateNode(node);
            for (int i = 0; i < node->childCount(); ++i)
                redraw(node->child(i));
        };
        redraw(top);
        UpdateImportButton();
    }
}

bool ShowCertImportDlg(QWidget *owner, TCardXMLImport &root, quint8 dialogOptions, int &mode, int &numberSource)
{
    // Set before the dialog opens, so a cancelled call returns 2 and 5 as well. mrOk keeps mode 2,
    // mrYes gives 0 and mrNo, from the card button, gives 1.
    mode = 2;
    numberSource = 5;
    std::unique_ptr<Td_mr_cert_import_dlg> dlg(new Td_mr_cert_import_dlg(owner, root, dialogOptions));
    dlg->SetupTree();
    const int result = dlg->ShowModal();
    bool answer = false;
    switch (result) {
    case mrOk: answer = true; break;
    case mrCancel: return false;
    case mrYes:
        mode = 0;
        answer = true;
        break;
    case mrNo:
        mode = 1;
        answer = true;
        break;
    default: return false;
    }
    // The boxes can still be read because the dialog is closed but not yet deleted. Box 3 and no
    // tick at all both leave the source at 5.
    switch (dlg->TickedOption()) {
    case 0: numberSource = 0; break;
    case 1: numberSource = 1; break;
    case 2: numberSource = 2; break;
    default: break;
    }
    return answer;
}
