#pragma once
// The e-mail view handler: a stored message (".eml") is shown as its text or
// HTML body; its header fields describe it.
#include "common/utlDocViewHandler.h"

#include <QByteArray>
#include <QString>
#include <memory>

struct EmlMessage;

class TkvcEmlViewHandler : public TkvcDocViewHandler
{
public:
    TkvcEmlViewHandler();
    ~TkvcEmlViewHandler() override;

    void GetDescription(const QString &name, const QString &parameter, QString &value) override;
    void GetCaption(QString &caption) override;
    // Writes the message's first text or HTML body (transfer encoding
    // removed) to a new file in the per-process temporary folder.
    bool GetViewableFile(QString &fileName, QString &extension) override;

    // A header field, decoded (RFC 2047); with a parameter name the value of
    // that parameter of the field. Empty when the field is missing.
    QString GetHeaderValue(const QString &name, const QString &parameter = QString());

private:
    bool LoadMessage();
    std::unique_ptr<EmlMessage> m_message;
    bool m_loaded = false;
    QString m_moduleError; // the mail module could not be loaded
};

void utlEmlViewHandler_Initialize();
void utlEmlViewHandler_Finalize();
