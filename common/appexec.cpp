/*
 * Runs one program through QProcess, either detached or waited for under a time limit, and turns
 * failures into exceptions. The caller fills the public fields, calls Execute and can then read
 * the error number and, for a waited run, the error output. The number is 2 when the program did
 * not start, 1 when it timed out or crashed, and otherwise the exit code of a waited run.
 */
#include "common/appexec.h"

#include <QDir>
#include <QProcess>

void TAppExec::SetExePath(const QString &path)
{
    QString p = path;
    // "/tmp/" becomes "/tmp", while "/" stays because its length is 1.
    if (p.size() > 1 && (p.endsWith(QLatin1Char('/')) || p.endsWith(QLatin1Char('\\'))))
        p.chop(1);
    m_exePath = p;
}

QString TAppExec::ErrNoText(int errNo)
{
    // Numbers from 32 up count as success. An unlisted number below that, such as 1, gives an
    // empty text, so Execute builds its own messages for timeouts and crashes.
    switch (errNo) {
    case -1: return QStringLiteral("No execution");
    case 0: return QStringLiteral("System was out of memory, executable file was corrupt, or relocations were invalid");
    case 2: return QStringLiteral("File was not found");
    case 3: return QStringLiteral("Path was not found");
    case 5:
        return QStringLiteral(
            "Attempt was made to dynamically link to a task, or there was a sharing or network-protection error");
    case 6: return QStringLiteral("Library required separate data segments for each task");
    case 8: return QStringLiteral("There was insufficient memory to start the application");
    case 10: return QStringLiteral("Windows version was incorrect");
    case 11:
        return QStringLiteral("Executable file was invalid. Either it was not a Windows application or there was an "
                              "error in the .EXE image");
    case 12: return QStringLiteral("Application was designed for a different operating system");
    case 13: return QStringLiteral("Application was designed for MS-DOS 4.0");
    case 14: return QStringLiteral("Type of executable file was unknown");
    case 15:
        return QStringLiteral(
            "Attempt was made to load a real-mode application (developed for an earlier version of Windows)");
    case 16:
        return QStringLiteral(
            "Attempt to load second instance of an executable containing multiple data segments not marked read-only");
    case 19:
        return QStringLiteral("Attempt was made to load a compressed executable file. The file must be decompressed "
                              "before it can be loaded");
    case 20:
        return QStringLiteral("Dynamic-link library (DLL) file was invalid. One of the DLLs required to run this "
                              "application was corrupt");
    case 21: return QStringLiteral("Application requires 32-bit extensions");
    default: return errNo >= 32 ? QStringLiteral("No error") : QString();
    }
}

void TAppExec::Execute()
{
    m_stderr.clear();
    QProcess process;
    process.setProgram(ExeName);
    process.setArguments(ExeParams);
    process.setStandardInputFile(QProcess::nullDevice());
    // Tested before the start so that a missing folder is reported as EAppExecChDir and not as a
    // program that could not be started.
    if (ChangeDir && !m_exePath.isEmpty()) {
        if (!QDir(m_exePath).exists())
            throw EAppExecChDir(QStringLiteral("Cannot change to folder \"%1\"").arg(m_exePath));
        process.setWorkingDirectory(m_exePath);
    }
    if (!Wait) {
        // The static call knows nothing of the settings made on the process object, so the folder
        // is passed explicitly; an empty one means the current folder.
        if (!QProcess::startDetached(ExeName, ExeParams, process.workingDirectory())) {
            m_errNo = 2;
            throw EAppExecWinExec(ErrNoText(m_errNo));
        }
        return;
    }
    // Discarded output cannot fill a pipe and stall the program; the error output is collected
    // while waiting.
    process.setStandardOutputFile(QProcess::nullDevice());
    process.start();
    if (!process.waitForStarted()) {
        m_errNo = 2;
        throw EAppExecWinExec(ErrNoText(m_errNo) + QStringLiteral(": ") + ExeName);
    }
    // A limit of 0 or less becomes -1, which QProcess takes as no limit. After a kill, up to 5
    // seconds are allowed for the process to end before the object is destroyed.
    if (!process.waitForFinished(TimeoutMs > 0 ? TimeoutMs : -1)) {
        process.kill();
        process.waitForFinished(5000);
        m_errNo = 1;
        throw EAppExecWinExec(QStringLiteral("%1 did not finish within %2 seconds").arg(ExeName).arg(TimeoutMs / 1000));
    }
    // The last 4096 bytes are kept, and they are read before the exit checks so that ErrorOutput
    // also has them after a crash or an error code.
    m_stderr = QString::fromLocal8Bit(process.readAllStandardError().right(4096)).trimmed();
    if (process.exitStatus() != QProcess::NormalExit) {
        m_errNo = 1;
        throw EAppExecWinExec(QStringLiteral("%1 ended abnormally").arg(ExeName));
    }
    m_errNo = process.exitCode();
    if (m_errNo != 0)
        throw EAppExecWinExec(QStringLiteral("%1 ended with code %2%3")
                                  .arg(ExeName)
                                  .arg(m_errNo)
                                  .arg(m_stderr.isEmpty() ? QString() : QStringLiteral(": ") + m_stderr));
}
