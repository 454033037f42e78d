#pragma once
// Document view handlers: small classes, registered by file extension, that
// describe a document and turn it into a file the document viewer can show.
#include <QString>
#include <QStringList>
#include <memory>

class TkvcDocViewHandler
{
public:
    TkvcDocViewHandler() = default;
    virtual ~TkvcDocViewHandler() = default;

    virtual bool AcceptFile(const QString &fileName, const QString &extension);
    virtual void GetDescription(const QString &name, const QString &parameter, QString &value);
    virtual void GetCaption(QString &caption);
    virtual bool GetViewableFile(QString &fileName, QString &extension);

    const QString &FileName() const { return m_fileName; }
    void SetFileName(const QString &fileName) { m_fileName = fileName; }

private:
    QString m_fileName;
};

// The class reference of a handler: makes a handler with the plain constructor.
using TkvcDocViewHandlerClass = std::unique_ptr<TkvcDocViewHandler> (*)();

template <class H> std::unique_ptr<TkvcDocViewHandler> MakeViewHandler()
{
    return std::make_unique<H>();
}

void RegisterViewHandlerClass(const QStringList &extensions, TkvcDocViewHandlerClass handlerClass);
void ClearViewHandlerClasses();
bool CreateViewHandler(const QString &fileName, std::unique_ptr<TkvcDocViewHandler> &handler);
// Mode 0: is the type served; 1: caption into extension; 2: viewable file.
bool ViewHandlerGetKnownTypeFile(const QString &fileName, int mode, QString &newFileName, QString &extension);
