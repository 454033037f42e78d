#pragma once
// The platform's help manager: every help request of the program (F1 on a
// window, a help keyword, a topic, the contents) goes to the registered help
// viewers, which decide how to show it.
#include <QString>
#include <QStringList>

class ICustomHelpViewer
{
public:
    virtual ~ICustomHelpViewer() = default;
    virtual QString GetViewerName() = 0;
    // The number of topics the viewer has for the keyword (0: none).
    virtual int UnderstandsKeyword(const QString &keyword) = 0;
    virtual QStringList GetHelpStrings(const QString &keyword) = 0;
    virtual bool CanShowTableOfContents() = 0;
    virtual void ShowTableOfContents() = 0;
    virtual void ShowHelp(const QString &keyword) = 0;
    virtual void NotifyID(int viewerId) = 0;
    virtual void SoftShutDown() = 0;
    virtual void ShutDown() = 0;
};

class IExtendedHelpViewer
{
public:
    virtual ~IExtendedHelpViewer() = default;
    virtual bool UnderstandsTopic(const QString &topic) = 0;
    virtual void DisplayTopic(const QString &topic) = 0;
    virtual bool UnderstandsContext(int contextId, const QString &helpFileName) = 0;
    virtual void DisplayHelpByContext(int contextId, const QString &helpFileName) = 0;
};

// Registers a viewer (not owned) and answers its id; the viewer is told its id.
int RegisterViewer(ICustomHelpViewer *viewer);
void UnregisterViewer(ICustomHelpViewer *viewer);

namespace Application {
// Help for a context number of the active window; True when a viewer took it.
bool HelpContext(int context);
bool HelpKeyword(const QString &keyword);
bool HelpJump(const QString &topic);
bool HelpShowTableOfContents();
}
