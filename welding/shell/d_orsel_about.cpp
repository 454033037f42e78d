/*
 * Fills and shows the about box from values of the build and of the deployment settings.
 * d_orsel_aboutInitialise installs showAboutBox as the hook; a call then creates the dialog,
 * initialises it, lets Setup fill the labels and runs it modally. TVerInfoRes merges both sources
 * of text, and the mail and web addresses are checked both when they are shown and when they are
 * clicked.
 */
#include "welding/shell/d_orsel_about.h"
#include "ui_d_orsel_about.h"

#include "common2/core/utlPrgState.h"
#include "platform/vcl/Graphics.h"

#include <QDesktopServices>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QRegularExpression>
#include <QUrl>

#ifndef TESSARO_PRODUCT_VERSION
// The empty default keeps the code compiling when the build defines nothing, and set() in
// TVerInfoRes then leaves the deployment text in place.
#define TESSARO_PRODUCT_VERSION ""
#endif
#ifndef TESSARO_VERSION_COMMENTS
#define TESSARO_VERSION_COMMENTS ""
#endif

// Q_INIT_RESOURCE must not be used inside a namespace, so this function stands outside the unnamed
// one below.
static void initAboutResources()
{
    Q_INIT_RESOURCE(shell_dialogs);
}

namespace {

// The order must match TVerInfoRes::Value, because the enum value is the index into the list read
// from these names: ProductVersion is 9 and so has to be the tenth name.
const char *const kValueNames[] = {"CompanyName",
                                   "Comments",
                                   "FileDescription",
                                   "FileVersion",
                                   "InternalName",
                                   "LegalCopyright",
                                   "LegalTrademarks",
                                   "OriginalFilename",
                                   "ProductName",
                                   "ProductVersion",
                                   "Nachname",
                                   "Strasse",
                                   "Ort",
                                   "Land"};

QString deploymentValue(const QString &name)
{
    QString value;
    ReadPrgStateStr(QStringLiteral("HKEY_KVC_LM\\About"), name, value);
    // A setting of blanks alone becomes empty and counts as absent in the checks that follow.
    return value.trimmed();
}

// The hourglass for the length of a shell call.
struct WaitCursor
{
    // Qt keeps override cursors on a stack, so each set needs exactly one restore; the destructor
    // gives it on early returns and exceptions too.
    WaitCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QGuiApplication::restoreOverrideCursor(); }
};

// Only a plain address: a mail link must not carry headers or attachments.
bool plainMailAddress(const QString &text)
{
    // The anchors make the whole text count. A '?', a space or a second '@' is outside the
    // permitted characters, so an address with a query part fails. The expression is built once,
    // on first use.
    static const QRegularExpression re(QStringLiteral("^[A-Za-z0-9._%+-]+@[A-Za-z0-9.-]+\\.[A-Za-z]{2,}$"));
    return re.match(text).hasMatch();
}

QUrl webAddress(const QString &text)
{
    const QUrl url(text, QUrl::StrictMode);
    // Only http and https with a host pass; a bare host name has no scheme and is refused. Callers
    // recognise a refusal by the invalid QUrl.
    if (!url.isValid() || url.host().isEmpty()
        || (url.scheme() != QLatin1String("https") && url.scheme() != QLatin1String("http")))
        return QUrl();
    return url;
}

} // namespace

TVerInfoRes::TVerInfoRes()
{
    // The list gets an entry for every name, empty ones included, so the indexed writes below
    // always find their place.
    for (const char *name : kValueNames)
        m_values << deploymentValue(QLatin1String(name));
    // What the build knows about the program wins over deployment texts.
    auto set = [this](Value v, const QString &text) {
        if (!text.isEmpty())
            m_values[v] = text;
    };
    set(ProductName, QStringLiteral("Tessaro"));
    set(ProductVersion, QStringLiteral(TESSARO_PRODUCT_VERSION));
    set(FileVersion, QStringLiteral(TESSARO_PRODUCT_VERSION));
    set(Comments, QStringLiteral(TESSARO_VERSION_COMMENTS));
    set(OriginalFilename, QStringLiteral("Tessaro"));
    // The built-in company name is only a fallback: unlike the values above, a deployment text
    // takes precedence here.
    if (m_values.at(CompanyName).isEmpty())
        m_values[CompanyName] = QStringLiteral("Kavlin GmbH");
}

QString TVerInfoRes::GetValue(int index) const
{
    // QList::value gives an empty string for an index outside the list, where at() would not be
    // allowed.
    return m_values.value(index);
}

QString AboutVersionText(const TVerInfoRes &info)
{
    return QStringLiteral("Version ") + info.GetValue(TVerInfoRes::ProductVersion) + QStringLiteral("  ( ")
           + info.GetValue(TVerInfoRes::Comments) + QStringLiteral(" )");
}

TAboutBox::TAboutBox(QWidget *parent) : TkvcEachForm(parent)
{
    initAboutResources();
    setObjectName(QStringLiteral("AboutBox"));
    SetPosition(poMainFormCenter);
}

TAboutBox::~TAboutBox() = default;

void TAboutBox::LoadResource()
{
    // Setup and the click handlers use ui without a check, so this must have run before them.
    ui = std::make_unique<Ui::TAboutBox>();
    ui->setupUi(this);
    connect(ui->btnClose, &QPushButton::clicked, this, [this] { btnCloseClick(); });
    // A QLabel has no clicked signal, so the mouse clicks on both labels are caught in
    // eventFilter.
    ui->lbl_Email->installEventFilter(this);
    ui->lbl_Server->installEventFilter(this);
}

bool TAboutBox::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonRelease && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
        if (watched == ui->lbl_Email)
            lbl_EmailClick();
        else if (watched == ui->lbl_Server)
            lbl_ServerClick();
    }
    // The click is not swallowed: the event still takes its normal way through the base class.
    return TkvcEachForm::eventFilter(watched, event);
}

void TAboutBox::Setup(const TAboutBoxPictures &pictures)
{
    auto showPicture = [](QLabel *label, TPicture *picture) {
        const QPixmap pixmap = picture && !picture->IsEmpty() ? QPixmap::fromImage(picture->Image()) : QPixmap();
        label->setPixmap(pixmap);
        // A missing or empty picture hides its label, so that no blank space is kept for it.
        label->setVisible(!pixmap.isNull());
    };
    showPicture(ui->img_Logo, pictures.Logo);
    showPicture(ui->img_Info, pictures.Info);
    const TVerInfoRes info;
    ui->lbl_Product->setText(info.GetValue(TVerInfoRes::ProductName));
    QFont bold = ui->lbl_Product->font();
    bold.setBold(true);
    // A label font of 10 points becomes 14.
    bold.setPointSizeF(bold.pointSizeF() * 1.4);
    ui->lbl_Product->setFont(bold);
    ui->lbl_Version->setText(AboutVersionText(info));
    ui->lbl_Copyright->setText(info.GetValue(TVerInfoRes::LegalCopyright));
    ui->lbl_Copyright->setVisible(!ui->lbl_Copyright->text().isEmpty());
    QStringList contact;
    for (int v :
         {TVerInfoRes::CompanyName, TVerInfoRes::Nachname, TVerInfoRes::Strasse, TVerInfoRes::Ort, TVerInfoRes::Land})
        if (!info.GetValue(v).isEmpty())
            contact << info.GetValue(v);
    ui->lbl_Contact->setText(contact.join(QLatin1Char('\n')));
    const QString email = deploymentValue(QStringLiteral("Email"));
    // An address that fails the check is neither shown nor clickable, since the empty label is
    // hidden.
    ui->lbl_Email->setText(plainMailAddress(email) ? email : QString());
    ui->lbl_Email->setVisible(!ui->lbl_Email->text().isEmpty());
    const QUrl server = webAddress(deploymentValue(QStringLiteral("Server")));
    ui->lbl_Server->setText(server.isValid() ? server.toString() : QString());
    ui->lbl_Server->setVisible(!ui->lbl_Server->text().isEmpty());
    for (QLabel *link : {ui->lbl_Email, ui->lbl_Server}) {
        QFont f = link->font();
        f.setUnderline(true);
        link->setFont(f);
        link->setStyleSheet(QStringLiteral("color: #0000c0"));
    }
}

void TAboutBox::lbl_EmailClick()
{
    // The label text is checked again at the click, because ui is public and the text may have
    // changed since Setup.
    if (!plainMailAddress(ui->lbl_Email->text()))
        return;
    WaitCursor wait;
    QDesktopServices::openUrl(QUrl(QStringLiteral("mailto:") + ui->lbl_Email->text()));
}

void TAboutBox::lbl_ServerClick()
{
    const QUrl url = webAddress(ui->lbl_Server->text());
    if (!url.isValid())
        return;
    WaitCursor wait;
    QDesktopServices::openUrl(url);
}

namespace {

void showAboutBox(QWidget *owner, const TAboutBoxPictures &pictures, const TAboutBoxInfoProc &infoProc)
{
    // Released on every way out, a failed setup included.
    std::unique_ptr<TAboutBox> box(new TAboutBox(owner));
    // This order matters: Setup writes to the labels, and infoProc runs after it so that its
    // changes are not overwritten.
    box->initialise();
    box->Setup(pictures);
    if (infoProc)
        infoProc(box.get());
    box->ShowModal();
}

} // namespace

void d_orsel_aboutInitialise()
{
    AbstractProcedures.AboutBoxProc = showAboutBox;
}

void d_orsel_aboutFinalise()
{
    AbstractProcedures.AboutBoxProc = nullptr;
}
