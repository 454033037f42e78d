#pragma once
// A private temporary folder for one test, removed with everything in it.
#include <QString>
#include <QTemporaryDir>

class TempFolder
{
public:
    TempFolder() { m_dir.setAutoRemove(true); }
    bool isValid() const { return m_dir.isValid(); }
    QString path() const { return m_dir.path(); }
    QString file(const QString &name) const { return m_dir.filePath(name); }

private:
    QTemporaryDir m_dir;
};
