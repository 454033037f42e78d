/*
 * Keeps a process-wide list of handler factories, keyed by file extension, and finds the one that
 * takes a given document. Registration appends to the list; a search walks it in that order,
 * builds a candidate, asks whether it accepts the file and gives it the file name before handing
 * it out. The mode-driven entry point answers from the list itself or from such a handler, and the
 * base class supplies the plain answers for handlers that override nothing.
 */
#include "common/utlDocViewHandler.h"

#include <QFileInfo>
#include <vector>

namespace {
struct ViewHandlerClassInf
{
    QStringList extensions;
    TkvcDocViewHandlerClass handlerClass;
};

std::vector<ViewHandlerClassInf> &registry()
{
    // Built on the first call, so registration works at whatever moment of program start it
    // happens.
    static std::vector<ViewHandlerClassInf> list;
    return list;
}

QString extensionOf(const QString &fileName)
{
    // Only the last dot counts: "report.v2.eml" gives "eml", and a name without a dot gives an
    // empty string.
    const int dot = fileName.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? QString() : fileName.mid(dot + 1);
}

// The first handler whose extension equals ext and that accepts the file.
std::unique_ptr<TkvcDocViewHandler> acceptingHandler(const QString &fileName, const QString &ext)
{
    for (const ViewHandlerClassInf &inf : registry()) {
        for (const QString &e : inf.extensions) {
            if (e != ext)
                continue;
            // A candidate that declines is destroyed here and the search goes on, so several
            // classes may share one extension.
            std::unique_ptr<TkvcDocViewHandler> handler = inf.handlerClass();
            if (handler->AcceptFile(fileName, ext)) {
                // Set only after acceptance: an AcceptFile override must judge by its parameters,
                // as FileName() is still empty then.
                handler->SetFileName(fileName);
                return handler;
            }
        }
    }
    return nullptr;
}
}

bool TkvcDocViewHandler::AcceptFile(const QString &, const QString &)
{
    return true;
}

void TkvcDocViewHandler::GetDescription(const QString &, const QString &, QString &value)
{
    value.clear();
}

void TkvcDocViewHandler::GetCaption(QString &caption)
{
    caption = QFileInfo(m_fileName).fileName();
}

bool TkvcDocViewHandler::GetViewableFile(QString &fileName, QString &)
{
    fileName = m_fileName;
    return true;
}

void RegisterViewHandlerClass(const QStringList &extensions, TkvcDocViewHandlerClass handlerClass)
{
    ViewHandlerClassInf inf;
    for (const QString &e : extensions)
        inf.extensions << e.toLower();
    inf.handlerClass = handlerClass;
    registry().push_back(inf);
}

void ClearViewHandlerClasses()
{
    registry().clear();
}

bool CreateViewHandler(const QString &fileName, std::unique_ptr<TkvcDocViewHandler> &handler)
{
    handler = acceptingHandler(fileName, extensionOf(fileName));
    return handler != nullptr;
}

bool ViewHandlerGetKnownTypeFile(const QString &fileName, int mode, QString &newFileName, QString &extension)
{
    newFileName.clear();
    if (mode == 0) {
        for (const ViewHandlerClassInf &inf : registry())
            if (inf.extensions.contains(extension))
                return true;
        return false;
    }
    std::unique_ptr<TkvcDocViewHandler> handler = acceptingHandler(fileName, extension);
    if (mode == 1) {
        if (handler)
            handler->GetCaption(extension);
        else
            extension = QFileInfo(fileName).fileName();
        return true;
    }
    if (mode == 2) {
        if (handler)
            return handler->GetViewableFile(newFileName, extension);
        newFileName = fileName;
        return false;
    }
    return false;
}
