// E-mails dropped on the documents (.eml): their parts, charsets and
// encodings as the viewer reads them.
#include "FuzzInput.h"
#include "common/utlDocViewHandler.h"
#include "common/utlEmlViewHandler.h"
#include "modules/mail/MailModule.h"
#include "platform/vcl/OptionalModules.h"

#include <QFile>

extern "C" const void *tessaro_mail_v1();

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzz::StartApplication();
    // Registers the linked-in reader under its module name, so that the mail code under test is
    // the one built into this target.
    RegisterOptionalModuleTable(TESSARO_MAIL_MODULE, TESSARO_MAIL_ENTRY, tessaro_mail_v1());
    utlEmlViewHandler_Initialize();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // Returns at once when the application already exists, so it can be called for each input.
    fuzz::StartApplication();
    const QString file = fuzz::AsFile(data, size, QStringLiteral("eml"));
    QString viewable, ext = QStringLiteral("eml");
    // A conversion may leave a file of its own. It is removed straight away, or a long run would
    // fill the disk.
    if (ViewHandlerGetKnownTypeFile(file, 2, viewable, ext) && !viewable.isEmpty())
        QFile::remove(viewable);
    std::unique_ptr<TkvcDocViewHandler> handler;
    if (CreateViewHandler(file, handler)) {
        QString caption, value;
        handler->GetCaption(caption);
        handler->GetDescription(QStringLiteral("Content-Type"), QStringLiteral("boundary"), value);
    }
    return 0;
}
