#pragma once
// Help for the program's windows. The help of each interface language is a
// folder of HTML pages beside the program, named like the help file without
// its extension (the help file "Tessaro.chm" is the folder "Tessaro"); its
// start page is "index.htm". Pages open in the desktop's browser. Topics come
// from the framework component's help events; FindHelpTopic finds the topic
// of a window or a control in the application's table.
#include "platform/widgets/HelpIntfs.h"

#include <QString>

class QObject;
class QWidget;

class TkvcChmHelpViewer : public ICustomHelpViewer, public IExtendedHelpViewer
{
public:
    TkvcChmHelpViewer();
    ~TkvcChmHelpViewer() override;

    QString GetViewerName() override;
    int UnderstandsKeyword(const QString &keyword) override;
    QStringList GetHelpStrings(const QString &keyword) override;
    bool CanShowTableOfContents() override;
    void ShowTableOfContents() override;
    void ShowHelp(const QString &keyword) override;
    void NotifyID(int viewerId) override;
    void SoftShutDown() override;
    void ShutDown() override;

    bool UnderstandsTopic(const QString &topic) override;
    void DisplayTopic(const QString &topic) override;
    bool UnderstandsContext(int contextId, const QString &helpFileName) override;
    void DisplayHelpByContext(int contextId, const QString &helpFileName) override;

    bool Busy() const { return m_busy; }

private:
    int m_viewerId = 0;
    bool m_busy = false;
};

// The registered viewer, or nullptr outside the unit's lifetime.
TkvcChmHelpViewer *ChmHelpViewer();

// One pair of the application's topic table: a window class name (or help
// keyword), optionally "::" and a component name; and its topic.
struct THelpTopicEntry
{
    QString Key;
    QString Topic;
};

// "" stays ""; "/x.htm..." stays; anything else becomes "/" + topic + ".htm".
QString TopicToPath(const QString &topic);
// The help folder that belongs to a help file name.
QString HelpFolderOf(const QString &helpFile);

// Open the help (its start page), a page of it, or its index. Any failure
// answers 0; a missing help folder or page is reported to the user.
int HtmlHelpShowFile();
int HtmlHelpShowTopic(const QString &path);
int HtmlHelpShowIndex();

bool FindHelpTopic(QWidget *form, QObject *control, const THelpTopicEntry *table, int count, QString &topic);

void utlChmHelp_Initialize();
void utlChmHelp_Finalize();
