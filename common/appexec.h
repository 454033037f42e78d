#pragma once
// Starts an outside program with an argument list (never through a shell, so
// no file name can change what is run), optionally waits for it with a time
// limit and checks how it ended.
#include "platform/vcl/SysUtils.h"

#include <QObject>
#include <QStringList>

TESSARO_EXCEPTION_CLASS(EAppExec, Exception)
// The working folder does not exist.
TESSARO_EXCEPTION_CLASS(EAppExecChDir, EAppExec)
// The program could not be started, did not end in time or ended with an error.
TESSARO_EXCEPTION_CLASS(EAppExecWinExec, EAppExec)

enum TAppExecWindowState { aewNormal = 1, aewMinimized = 2, aewMaximized = 3 };

class TAppExec : public QObject
{
    Q_OBJECT
public:
    explicit TAppExec(QObject *owner = nullptr) : QObject(owner) {}

    QString ExeName;
    QStringList ExeParams; // each one argument, passed as it stands
    bool ChangeDir = true; // run in ExePath (the program's own folder stays)
    bool Wait = false;
    // How long a waited run may take; 0 waits without limit.
    int TimeoutMs = 120000;
    TAppExecWindowState WindowState = aewNormal; // no meaning for programs without windows

    QString ExePath() const { return m_exePath; }
    // One trailing separator is removed unless the path is the root alone.
    void SetExePath(const QString &path);
    // -1 before any start, 2 when the program was not found, the exit code
    // of a waited run (0 = success).
    int ErrNo() const { return m_errNo; }
    // What the program wrote to its error output in a waited run (at most 4 KiB).
    QString ErrorOutput() const { return m_stderr; }

    void Execute();

    // The text of an error number.
    static QString ErrNoText(int errNo);

private:
    QString m_exePath;
    int m_errNo = -1;
    QString m_stderr;
};
