#pragma once
// Opening a document, a folder or a link with the desktop's handler.
#include <QString>
#include <QUrl>
#include <functional>

// Opens a local file or folder (a path) or a URL ("http:", "mailto:", ...);
// False when the desktop could not open it. A path that does not exist is
// not handed on.
bool ShellOpen(const QString &fileOrUrl);
bool ShellOpenUrl(const QUrl &url);
// Tests install a handler instead of starting programs; empty restores the desktop.
void SetShellOpenHandler(std::function<bool(const QUrl &)> handler);
// True for a file the desktop would run rather than show: a program, a
// script or a launcher, by its content, its name or its execute permission.
// Content (when given) is judged instead of the file's own bytes.
bool IsRunnableFile(const QString &fileName, const QByteArray *content = nullptr);
