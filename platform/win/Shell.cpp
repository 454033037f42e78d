#include "platform/win/Shell.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QStringList>

namespace {
std::function<bool(const QUrl &)> g_handler;
}

bool ShellOpenUrl(const QUrl &url)
{
    if (!url.isValid() || url.isEmpty())
        return false;
    if (g_handler)
        return g_handler(url);
    return QDesktopServices::openUrl(url);
}

bool ShellOpen(const QString &fileOrUrl)
{
    const QString text = fileOrUrl.trimmed();
    if (text.isEmpty())
        return false;
    // A scheme of two or more letters makes a URL; "C:" style or a plain
    // path is a file.
    const QUrl asUrl(text, QUrl::StrictMode);
    if (asUrl.isValid() && asUrl.scheme().size() > 1 && !QFileInfo::exists(text))
        return ShellOpenUrl(asUrl);
    const QFileInfo info(text);
    if (!info.exists())
        return false;
    return ShellOpenUrl(QUrl::fromLocalFile(info.absoluteFilePath()));
}

void SetShellOpenHandler(std::function<bool(const QUrl &)> handler)
{
    g_handler = std::move(handler);
}

bool IsRunnableFile(const QString &fileName, const QByteArray *content)
{
    const QFileInfo info(fileName);
    static const QStringList runnable = {QStringLiteral("application/x-executable"),
                                         QStringLiteral("application/x-sharedlib"),
                                         QStringLiteral("application/x-pie-executable"),
                                         QStringLiteral("application/x-shellscript"),
                                         QStringLiteral("application/x-desktop"),
                                         QStringLiteral("application/x-ms-dos-executable"),
                                         QStringLiteral("application/x-msdownload"),
                                         QStringLiteral("application/x-msi"),
                                         QStringLiteral("application/x-perl"),
                                         QStringLiteral("text/x-python"),
                                         QStringLiteral("application/x-python-code"),
                                         QStringLiteral("application/x-java-archive"),
                                         QStringLiteral("application/vnd.appimage"),
                                         QStringLiteral("application/x-executable-script"),
                                         QStringLiteral("application/x-csh"),
                                         QStringLiteral("application/x-ruby")};
    static const QStringList programSuffixes = {
        QStringLiteral("exe"),      QStringLiteral("com"), QStringLiteral("bat"), QStringLiteral("cmd"),
        QStringLiteral("desktop"),  QStringLiteral("sh"),  QStringLiteral("msi"), QStringLiteral("jar"),
        QStringLiteral("appimage"), QStringLiteral("scr"), QStringLiteral("pif"), QStringLiteral("vbs"),
        QStringLiteral("js"),       QStringLiteral("ps1"), QStringLiteral("lnk")};
    if (programSuffixes.contains(info.suffix().toLower()))
        return true;
    static QMimeDatabase db;
    const QMimeType type =
        content ? db.mimeTypeForFileNameAndData(info.fileName(), *content) : db.mimeTypeForFile(info);
    for (const QString &t : runnable)
        if (type.inherits(t))
            return true;
    if (content) {
        const QMimeType byContent = db.mimeTypeForData(*content);
        for (const QString &t : runnable)
            if (byContent.inherits(t))
                return true;
    }
    // A file marked executable may be started by a handler.
    return !content && info.exists()
           && (info.permissions() & (QFileDevice::ExeUser | QFileDevice::ExeGroup | QFileDevice::ExeOther));
}
