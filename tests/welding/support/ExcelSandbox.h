#pragma once
// A window's spreadsheet export in a test: the wizard's configuration and the
// workbooks go into a temporary folder, and the desktop's handler is replaced
// by a list of the files it was asked to open. All is set back at the end.
#include "common/utlExcelGenerator.h"
#include "platform/win/Shell.h"

#include <QDir>
#include <QStringList>
#include <QTemporaryDir>
#include <QUrl>

class ExcelSandbox
{
public:
    ExcelSandbox()
    {
        for (const char *sub : {"program", "user", "out"})
            QDir(m_dir.path()).mkpath(QLatin1String(sub));
        SetExcelWizardFolders(m_dir.filePath(QStringLiteral("program")), m_dir.filePath(QStringLiteral("user")));
        SetExcelExportFolder(m_dir.filePath(QStringLiteral("out")));
        SetShellOpenHandler([this](const QUrl &url) {
            Opened << url.toLocalFile();
            return true;
        });
    }
    ~ExcelSandbox()
    {
        SetShellOpenHandler({});
        SetExcelWizardFolders(QString(), QString());
        SetExcelExportFolder(QString());
    }
    ExcelSandbox(const ExcelSandbox &) = delete;
    ExcelSandbox &operator=(const ExcelSandbox &) = delete;

    QStringList Opened;

private:
    QTemporaryDir m_dir;
};
