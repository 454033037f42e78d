/*
 * Shows a stored mail message through the optional mail module. The file is read and parsed once,
 * on the first request for a header field, caption or body, and the parsed message is then shared
 * by all later requests. Header requests answer with empty text when loading fails, whereas asking
 * for the viewable file reports a missing module as an exception. The body is written to a
 * temporary file that is removed at shutdown.
 */
#include "common/utlEmlViewHandler.h"

#include "common2/core/utlStdLib.h"
#include "modules/mail/MailModule.h"
#include "platform/vcl/OptionalModules.h"
#include "platform/vcl/SysUtils.h"

#include <QFile>
#include <QSaveFile>

// The message as the mail module parsed it, freed by the module.
struct EmlMessage
{
    const TMailModule *module = nullptr;
    void *message = nullptr;
    // The module allocated the message, so the same module has to free it; its pointer must be set
    // along with the message.
    ~EmlMessage()
    {
        if (message)
            module->Free(message);
    }
};

// Defined here, where EmlMessage is complete: the unique_ptr member could not delete it from the
// header.
TkvcEmlViewHandler::TkvcEmlViewHandler() = default;
TkvcEmlViewHandler::~TkvcEmlViewHandler() = default;

bool TkvcEmlViewHandler::LoadMessage()
{
    if (m_loaded)
        return m_message != nullptr;
    // Set before the attempt, so a failure is remembered too and neither the file nor the module
    // is tried again by this handler.
    m_loaded = true;
    QFile file(FileName());
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray data = file.readAll();
    const TMailModule *module = nullptr;
    try {
        module = &OptionalModule<TMailModule>(TESSARO_MAIL_MODULE, TESSARO_MAIL_ENTRY);
    } catch (const EModuleNotLoaded &e) {
        // Told where the message is to be shown; its header fields stay empty.
        m_moduleError = e.Message();
        return false;
    }
    void *message = module->Parse(data);
    if (!message)
        return false;
    m_message = std::make_unique<EmlMessage>();
    m_message->module = module;
    m_message->message = message;
    return true;
}

QString TkvcEmlViewHandler::GetHeaderValue(const QString &name, const QString &parameter)
{
    if (!LoadMessage())
        return {};
    return m_message->module->HeaderValue(m_message->message, name, parameter);
}

void TkvcEmlViewHandler::GetDescription(const QString &name, const QString &parameter, QString &value)
{
    value = GetHeaderValue(name, parameter);
}

void TkvcEmlViewHandler::GetCaption(QString &caption)
{
    caption = QStringLiteral("From: ") + GetHeaderValue(QStringLiteral("From")) + QStringLiteral("\r\nTo: ")
              + GetHeaderValue(QStringLiteral("To")) + QStringLiteral("\r\nSubject: ")
              + GetHeaderValue(QStringLiteral("Subject"));
}

bool TkvcEmlViewHandler::GetViewableFile(QString &fileName, QString &extension)
{
    if (!LoadMessage()) {
        // A missing module is raised with its own text; an unreadable or unparsable file just
        // gives false.
        if (!m_moduleError.isEmpty())
            throw EModuleNotLoaded(m_moduleError);
        return false;
    }
    QByteArray body;
    QString ext, error;
    RaiseModuleStatus(m_message->module->ViewableBody(m_message->message, &body, &ext, &error), error);
    // No extension means that the message has no body to show.
    if (ext.isEmpty())
        return false;
    QString file;
    MakeTempFileName(ext, false, QString(), file);
    if (file.isEmpty())
        throw EInOutError(QStringLiteral("Cannot create a temporary file for the message"));
    // The results are assigned only after the commit, so a failed write leaves the caller's names
    // untouched.
    QSaveFile out(file);
    if (!out.open(QIODevice::WriteOnly) || out.write(body) != body.size() || !out.commit())
        throw EInOutError(QStringLiteral("Cannot write the message body to \"%1\"").arg(file));
    fileName = file;
    extension = ext;
    return true;
}

void utlEmlViewHandler_Initialize()
{
    RegisterViewHandlerClass({QStringLiteral("eml")}, &MakeViewHandler<TkvcEmlViewHandler>);
}

void utlEmlViewHandler_Finalize()
{
    // Empties the whole registry, entries of other handlers included, so this belongs at program
    // end. The temporary folder goes as well, with any message bodies still in it.
    ClearViewHandlerClasses();
    DeleteProcessTempDir();
}
