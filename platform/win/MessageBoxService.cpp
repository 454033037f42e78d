/*
 * Asks the user a question through a message box, or through an installed handler that answers in
 * its place. MessageDlg and ShowMessage fill a request and pass it to ask, which completes the
 * caption and then either calls the handler or builds and runs a QMessageBox. The handler and the
 * two text providers are shared by the whole process and are looked up at each use, so they may be
 * set or replaced at any time between boxes.
 */
#include "platform/win/MessageBoxService.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QVariant>

#include <utility>
#include <vector>

namespace {

MessageBoxService::Handler &installedHandler()
{
    static MessageBoxService::Handler handler;
    return handler;
}

MessageBoxService::CaptionProvider &captionProvider()
{
    static MessageBoxService::CaptionProvider provider;
    return provider;
}

MessageBoxService::ButtonTextProvider &buttonTextProvider()
{
    static MessageBoxService::ButtonTextProvider provider;
    return provider;
}

struct ButtonMap
{
    TMsgDlgBtn button;
    QMessageBox::StandardButton standard;
};

// mbAll has no counterpart among Qt's standard buttons; its NoButton entry is a filler that
// prepareBox must not pass on to addButton.
constexpr ButtonMap kButtons[] = {
    {mbYes, QMessageBox::Yes},           {mbNo, QMessageBox::No},        {mbOK, QMessageBox::Ok},
    {mbCancel, QMessageBox::Cancel},     {mbAbort, QMessageBox::Abort},  {mbRetry, QMessageBox::Retry},
    {mbIgnore, QMessageBox::Ignore},     {mbAll, QMessageBox::NoButton}, {mbNoToAll, QMessageBox::NoToAll},
    {mbYesToAll, QMessageBox::YesToAll}, {mbHelp, QMessageBox::Help},
};

QMessageBox::Icon iconOf(TMsgDlgType type)
{
    switch (type) {
    case mtWarning: return QMessageBox::Warning;
    case mtError: return QMessageBox::Critical;
    case mtInformation: return QMessageBox::Information;
    case mtConfirmation: return QMessageBox::Question;
    case mtCustom: break;
    }
    return QMessageBox::NoIcon;
}

// The button a box answers when it is closed without a choice: Cancel where
// there is one, else No, else OK, as the platform's boxes do.
TMsgDlgBtn escapeAnswer(TMsgDlgButtons buttons)
{
    // The order decides: Yes and No answer No, while Abort, Retry and Ignore answer Abort. A set
    // with none of these four, such as Yes alone, answers mbCancel although the box shows no such
    // button.
    for (TMsgDlgBtn b : {mbCancel, mbNo, mbAbort, mbOK})
        if (buttons & b)
            return b;
    return mbCancel;
}

} // namespace

TModalResult ModalResultOf(TMsgDlgBtn button)
{
    switch (button) {
    case mbYes: return mrYes;
    case mbNo: return mrNo;
    case mbOK: return mrOk;
    case mbCancel: return mrCancel;
    case mbAbort: return mrAbort;
    case mbRetry: return mrRetry;
    case mbIgnore: return mrIgnore;
    case mbAll: return mrAll;
    case mbNoToAll: return mrNoToAll;
    case mbYesToAll: return mrYesToAll;
    case mbNone:
    // Help and None end no dialog and so share mrNone.
    case mbHelp: break;
    }
    return mrNone;
}

void MessageBoxService::prepareBox(QMessageBox &box, const MessageBoxRequest &request)
{
    box.setIcon(iconOf(request.type));
    box.setWindowTitle(request.caption.isEmpty() ? defaultCaption(request.type) : request.caption);
    box.setText(request.text);
    // A request without buttons would leave a box with nothing to press, so it gets OK.
    const TMsgDlgButtons buttons = request.buttons ? request.buttons : TMsgDlgButtons(mbOK);
    for (const ButtonMap &m : kButtons) {
        if (!(buttons & m.button))
            continue;
        QAbstractButton *b = nullptr;
        if (m.button == mbAll)
            b = box.addButton(QMessageBox::tr("All"), QMessageBox::YesRole);
        else
            b = box.addButton(m.standard);
        // Marks the button with its own value, from which ask reads the answer. Going by the
        // standard button would not work for mbAll.
        b->setProperty("msgDlgBtn", int(m.button));
        const QString text = buttonText(m.button);
        // An empty text means that no provider has a label, and Qt's own stays.
        if (!text.isEmpty())
            b->setText(text);
        if (m.button == request.defaultButton)
            if (auto *push = qobject_cast<QPushButton *>(b))
                box.setDefaultButton(push);
    }
}

TMsgDlgBtn MessageBoxService::ask(QWidget *parent, const MessageBoxRequest &request)
{
    // Works on a copy so that a handler also sees the completed caption. An empty button set is
    // passed to it unchanged.
    MessageBoxRequest r = request;
    if (r.caption.isEmpty())
        r.caption = defaultCaption(r.type);
    // A copy, so that a handler which replaces itself while answering is safe.
    const Handler handler = installedHandler();
    if (handler)
        return handler(r);

    QMessageBox box(parent);
    prepareBox(box, r);
    // Blocks in a nested event loop until the box closes, so other events of the program are still
    // handled meanwhile.
    box.exec();
    if (QAbstractButton *clicked = box.clickedButton()) {
        const QVariant v = clicked->property("msgDlgBtn");
        if (v.isValid())
            return TMsgDlgBtn(v.toInt());
    }
    // Reached when the box reports no clicked button or one without the mark. The set is defaulted
    // to OK as in prepareBox, so that both speak of the same buttons.
    return escapeAnswer(r.buttons ? r.buttons : TMsgDlgButtons(mbOK));
}

void MessageBoxService::setTextProviders(CaptionProvider captions, ButtonTextProvider buttons)
{
    // Both are replaced together; passing an empty function removes that provider.
    captionProvider() = std::move(captions);
    buttonTextProvider() = std::move(buttons);
}

QString MessageBoxService::defaultCaption(TMsgDlgType type)
{
    // Custom boxes take the application's name and do not consult the provider.
    if (type == mtCustom)
        return QCoreApplication::applicationName();
    const CaptionProvider provider = captionProvider();
    return provider ? provider(type) : QString();
}

QString MessageBoxService::buttonText(TMsgDlgBtn button)
{
    const ButtonTextProvider provider = buttonTextProvider();
    return provider ? provider(button) : QString();
}

void MessageBoxService::setHandler(Handler handler)
{
    // An empty handler brings the real boxes back.
    installedHandler() = std::move(handler);
}

bool MessageBoxService::hasHandler()
{
    return static_cast<bool>(installedHandler());
}

TModalResult MessageDlg(const QString &text, TMsgDlgType type, TMsgDlgButtons buttons, const QString &caption,
                        QWidget *parent)
{
    MessageBoxRequest request;
    request.caption = caption;
    request.text = text;
    request.type = type;
    request.buttons = buttons;
    return ModalResultOf(MessageBoxService::ask(parent, request));
}

void ShowMessage(const QString &text, QWidget *parent)
{
    MessageBoxRequest request;
    request.text = text;
    // mtCustom gives a box without an icon, titled with the application's name. The answer is
    // dropped, as OK is the only choice.
    request.type = mtCustom;
    request.buttons = mbOK;
    MessageBoxService::ask(parent, request);
}
