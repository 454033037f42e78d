#pragma once
// Opening a document, a folder or a link with the desktop's handler.
#include <QByteArray>
#include <QString>
#include <QUrl>
#include <functional>

// Opens a local file or folder (a path) or a URL ("http:", "mailto:", ...);
// False when the desktop could not open it. A path that does not exist is
// not handed on, nor a file the desktop has no program for.
bool ShellOpen(const QString &fileOrUrl);
bool ShellOpenUrl(const QUrl &url);
// Tests install a handler instead of starting programs; empty restores the desktop.
void SetShellOpenHandler(std::function<bool(const QUrl &)> handler);
// True for a file the desktop would run rather than show: a program, a
// script or a launcher, by its content, its name or its execute permission.
// Content (when given) is judged instead of the file's own bytes.
bool IsRunnableFile(const QString &fileName, const QByteArray *content = nullptr);
// True when the desktop has a program for the kind of this local file: an
// association of its MIME type (or of one it is derived from) in the
// desktop's lists (mimeapps.list, defaults.list, mimeinfo.cache of the XDG
// folders). True as well when the desktop keeps no such list to judge by.
bool DesktopHasProgramFor(const QString &fileName);
// The first bytes of a document, for judging it by its content: True only
// for a regular file (after following links) that could be read; a folder,
// a pipe or a device is refused without waiting for it.
bool ReadRegularFileHead(const QString &fileName, QByteArray &head, qint64 size = 4096);
