#include "platform/win/Shell.h"

#include <QDesktopServices>
#include <QFileInfo>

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

void SetShellOpenHandler(std::function<bool(const QUrl &)> handler) { g_handler = std::move(handler); }
