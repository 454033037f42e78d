/*
 * Turns a help topic or context number into an HTML page of the help folder and hands that page to
 * the shell. One viewer object is registered with the help system between utlChmHelp_Initialize
 * and utlChmHelp_Finalize. Its display methods find the active form and control, let the framework
 * component's handlers map them to a topic, and pass the result through TopicToPath to showPage,
 * which checks folder and page before opening. FindHelpTopic works apart from the viewer and
 * searches a table the caller supplies.
 */
#include "common/utlChmHelp.h"
#include "common2/core/kvcFramework.h"
#include "common2/core/utlLocalize.h"
#include "platform/vcl/Classes.h"
#include "platform/widgets/Forms.h"
#include "platform/win/MessageBoxService.h"
#include "platform/win/Shell.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QScopeGuard>
#include <QTabWidget>
#include <QUrl>
#include <memory>

namespace {
// Owned here, while RegisterViewer gets the bare pointer, so the object has to live until it is
// unregistered.
std::unique_ptr<TkvcChmHelpViewer> g_viewer;

// The window help is asked for: the form holding the focus, else the active
// window, else the main window.
QWidget *activeForm()
{
    // The walk goes upward from the focused widget, so a form embedded in another one is found
    // before its host.
    for (QWidget *w = QApplication::focusWidget(); w; w = w->parentWidget())
        if (qobject_cast<TForm *>(w))
            return w;
    if (QWidget *w = QApplication::activeWindow())
        return w;
    return Application::MainForm();
}

QObject *activeControlOf(QWidget *form)
{
    // The main form stands for itself as the control. Given to FindHelpTopic, that leaves no
    // component to look up, and the form's key alone decides.
    if (form == Application::MainForm())
        return form;
    if (auto *f = qobject_cast<TForm *>(form))
        return f->ActiveControl();
    return form->focusWidget();
}

void reportMissing(const QString &what)
{
    MessageDlg(LangText(QStringLiteral("Die Hilfe wurde nicht gefunden:\n") + what,
                        QStringLiteral("The help was not found:\n") + what),
               mtError, mbOK, MsgDlgCaption(mtError));
}

// Opens a page of the help folder; path "" is the start page.
int showPage(const QString &path)
{
    // An exception from any step below ends as the result 0 and does not reach the caller.
    try {
        const QString folder = HelpFolderOf(Application::HelpFile());
        if (folder.isEmpty() || !QFileInfo(folder).isDir()) {
            reportMissing(folder.isEmpty() ? Application::HelpFile() : folder);
            return 0;
        }
        QString page = path;
        QString fragment;
        // The anchor is no part of the file name and is cut off before the file is looked for:
        // "/print.htm#margins" gives the page "/print.htm" and the fragment "margins".
        if (const int hash = page.indexOf(QLatin1Char('#')); hash >= 0) {
            fragment = page.mid(hash + 1);
            page = page.left(hash);
        }
        if (page.isEmpty() || page == QLatin1String("/"))
            page = QStringLiteral("/index.htm");
        // A topic never leads out of the help folder.
        const QString root = QDir(folder).canonicalPath();
        // cleanPath resolves ".." first, and the prefix is compared with its closing slash. With
        // the root "/opt/Tessaro", the page "/../Tessaro2/a.htm" becomes "/opt/Tessaro2/a.htm" and
        // is refused, although it begins with the same letters.
        const QString file = QDir::cleanPath(root + QLatin1Char('/') + page);
        if (!file.startsWith(root + QLatin1Char('/'))) {
            reportMissing(path);
            return 0;
        }
        if (!QFileInfo(file).isFile()) {
            reportMissing(file);
            return 0;
        }
        QUrl url = QUrl::fromLocalFile(file);
        if (!fragment.isEmpty())
            url.setFragment(fragment);
        return ShellOpenUrl(url) ? 1 : 0;
    } catch (...) {
        return 0;
    }
}

// The first matching entry wins, so of duplicate keys the later ones have no effect. Without a
// match, topic keeps its value.
bool lookup(const THelpTopicEntry *table, int count, const QString &key, QString &topic)
{
    for (int i = 0; i < count; ++i)
        if (table[i].Key.compare(key, Qt::CaseInsensitive) == 0) {
            topic = TopicToPath(table[i].Topic);
            return true;
        }
    return false;
}
}

QString TopicToPath(const QString &topic)
{
    if (topic.isEmpty())
        return topic;
    // The ending is searched anywhere in the text, so a path with an anchor such as "/a.htm#b"
    // passes unchanged, while "print" becomes "/print.htm".
    if (topic.startsWith(QLatin1Char('/')) && topic.contains(QLatin1String(".htm")))
        return topic;
    return QLatin1Char('/') + topic + QStringLiteral(".htm");
}

QString HelpFolderOf(const QString &helpFile)
{
    if (helpFile.isEmpty())
        return QString();
    const QFileInfo info(helpFile);
    if (info.isDir())
        return info.absoluteFilePath();
    // Only the last ending is dropped: "/app/Help.de.chm" leads to the folder "/app/Help.de".
    return QDir(info.absolutePath()).filePath(info.completeBaseName());
}

int HtmlHelpShowFile()
{
    return showPage(QString());
}
int HtmlHelpShowTopic(const QString &path)
{
    return showPage(path);
}
int HtmlHelpShowIndex()
{
    return showPage(QString());
}

TkvcChmHelpViewer::TkvcChmHelpViewer() = default;
TkvcChmHelpViewer::~TkvcChmHelpViewer() = default;

QString TkvcChmHelpViewer::GetViewerName()
{
    return QStringLiteral("Html Help Viewer");
}
int TkvcChmHelpViewer::UnderstandsKeyword(const QString &)
{
    return 1;
}
QStringList TkvcChmHelpViewer::GetHelpStrings(const QString &)
{
    return {GetViewerName()};
}
bool TkvcChmHelpViewer::CanShowTableOfContents()
{
    return true;
}
void TkvcChmHelpViewer::ShowTableOfContents()
{
    HtmlHelpShowIndex();
}
void TkvcChmHelpViewer::ShowHelp(const QString &)
{
    HtmlHelpShowFile();
}
void TkvcChmHelpViewer::NotifyID(int viewerId)
{
    m_viewerId = viewerId;
}
void TkvcChmHelpViewer::SoftShutDown() {}
void TkvcChmHelpViewer::ShutDown() {}
bool TkvcChmHelpViewer::UnderstandsTopic(const QString &)
{
    return true;
}
bool TkvcChmHelpViewer::UnderstandsContext(int, const QString &)
{
    // Contexts are turned into topics by the framework's handlers alone, so without a framework
    // there is nothing to show for them.
    return KvcFramework() != nullptr;
}

void TkvcChmHelpViewer::DisplayTopic(const QString &topic)
{
    // A request that comes in while a handler below is still running is dropped. The scope guard
    // clears the flag on each way out, exceptions included.
    if (m_busy)
        return;
    m_busy = true;
    const auto idle = qScopeGuard([this] { m_busy = false; });
    QString t = topic;
    TkvcFramework *fw = KvcFramework();
    if (fw && fw->OnMapHelpProc) {
        QWidget *form = activeForm();
        // The context is 0 because only a topic is known here. The topic variable starts with the
        // requested text, which therefore holds if the handler leaves it alone.
        fw->OnMapHelpProc(form, 0, topic, form ? activeControlOf(form) : nullptr, t);
    }
    HtmlHelpShowTopic(TopicToPath(t));
}

void TkvcChmHelpViewer::DisplayHelpByContext(int contextId, const QString &)
{
    if (m_busy)
        return;
    m_busy = true;
    const auto idle = qScopeGuard([this] { m_busy = false; });
    QWidget *form = activeForm();
    if (!form)
        return;
    TkvcFramework *fw = KvcFramework();
    if (!fw)
        return;
    QObject *control = activeControlOf(form);
    bool callHelp = true;
    // Both handlers can cancel the help through callHelp, and the second one is asked only if the
    // first has not done so.
    if (fw->OnFormHelpExFunction)
        fw->OnFormHelpExFunction(form, control, callHelp);
    if (callHelp && fw->OnFormHelpFunction)
        fw->OnFormHelpFunction(form, 1, contextId, callHelp);
    if (!callHelp || !fw->OnMapHelpProc)
        return;
    // The form's class name is the topic unless the mapping handler replaces it.
    QString topic = ClassNameOf(form);
    fw->OnMapHelpProc(form, contextId, QString(), control, topic);
    HtmlHelpShowTopic(TopicToPath(topic));
}

TkvcChmHelpViewer *ChmHelpViewer()
{
    return g_viewer.get();
}

bool FindHelpTopic(QWidget *form, QObject *control, const THelpTopicEntry *table, int count, QString &topic)
{
    if (!form)
        return false;
    QString key;
    if (auto *f = qobject_cast<TForm *>(form))
        key = f->HelpKeyword();
    // The form's help keyword takes the place of its class name in all keys that follow.
    if (key.isEmpty())
        key = ClassNameOf(form);
    QWidget *widget = qobject_cast<QWidget *>(control);
    if (!widget) {
        auto *f = qobject_cast<TForm *>(form);
        widget = f ? f->ActiveControl() : form->focusWidget();
    }
    if (widget) {
        // For a tab widget the visible page is tried first, then the search climbs from the
        // control to the form, and the bare form key comes last. The most specific entry thus
        // wins, for example "TOrderForm::edName" before "TOrderForm".
        if (auto *pages = qobject_cast<QTabWidget *>(widget); pages && pages->currentWidget())
            if (lookup(table, count, key + QStringLiteral("::") + pages->currentWidget()->objectName(), topic))
                return true;
        for (QWidget *w = widget; w && w != form; w = w->parentWidget())
            if (!w->objectName().isEmpty() && lookup(table, count, key + QStringLiteral("::") + w->objectName(), topic))
                return true;
    }
    return lookup(table, count, key, topic);
}

void utlChmHelp_Initialize()
{
    if (g_viewer)
        return;
    g_viewer = std::make_unique<TkvcChmHelpViewer>();
    RegisterViewer(g_viewer.get());
}

void utlChmHelp_Finalize()
{
    if (!g_viewer)
        return;
    // Unregistering comes before the release, as the help system would otherwise keep a pointer to
    // a deleted viewer.
    UnregisterViewer(g_viewer.get());
    g_viewer.reset();
}
