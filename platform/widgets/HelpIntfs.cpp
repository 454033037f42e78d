/*
 * Keeps the list of help viewers and offers each request to them in registration order until one
 * accepts it. Context and topic requests reach only viewers that also implement
 * IExtendedHelpViewer. The answer is False when no viewer accepts.
 */
#include "platform/widgets/HelpIntfs.h"
#include "platform/widgets/Forms.h"

#include <QList>

namespace {
QList<ICustomHelpViewer *> &viewers()
{
    // Built on first use, so registration works even during static initialization.
    static QList<ICustomHelpViewer *> list;
    return list;
}
int g_nextId = 1;
}

int RegisterViewer(ICustomHelpViewer *viewer)
{
    // Ids start at 1, so 0 can only mean that nothing was registered.
    if (!viewer)
        return 0;
    viewers().append(viewer);
    const int id = g_nextId++;
    viewer->NotifyID(id);
    return id;
}

void UnregisterViewer(ICustomHelpViewer *viewer)
{
    // Removes repeated registrations too. The list owns nothing, so a viewer must be unregistered
    // before it is destroyed.
    viewers().removeAll(viewer);
}

namespace Application {
bool HelpContext(int context)
{
    // Iterates over a copy, so a viewer may register or unregister during the call.
    for (ICustomHelpViewer *viewer : QList<ICustomHelpViewer *>(viewers()))
        if (auto *extended = dynamic_cast<IExtendedHelpViewer *>(viewer))
            if (extended->UnderstandsContext(context, HelpFile())) {
                extended->DisplayHelpByContext(context, HelpFile());
                return true;
            }
    return false;
}

bool HelpKeyword(const QString &keyword)
{
    for (ICustomHelpViewer *viewer : QList<ICustomHelpViewer *>(viewers()))
        if (viewer->UnderstandsKeyword(keyword) > 0) {
            viewer->ShowHelp(keyword);
            return true;
        }
    return false;
}

bool HelpJump(const QString &topic)
{
    for (ICustomHelpViewer *viewer : QList<ICustomHelpViewer *>(viewers()))
        if (auto *extended = dynamic_cast<IExtendedHelpViewer *>(viewer))
            if (extended->UnderstandsTopic(topic)) {
                extended->DisplayTopic(topic);
                return true;
            }
    return false;
}

bool HelpShowTableOfContents()
{
    for (ICustomHelpViewer *viewer : QList<ICustomHelpViewer *>(viewers()))
        if (viewer->CanShowTableOfContents()) {
            viewer->ShowTableOfContents();
            return true;
        }
    return false;
}
}
