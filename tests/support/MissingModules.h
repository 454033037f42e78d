#pragma once
// For a test's time the program's modules are looked for in an empty folder,
// as on a machine where they were not installed beside the program.
#include "platform/vcl/OptionalModules.h"

#include <QTemporaryDir>

class MissingModules
{
public:
    MissingModules() : m_former(OptionalModuleFolder()) { SetOptionalModuleFolder(m_empty.path()); }
    ~MissingModules() { SetOptionalModuleFolder(m_former); }
    MissingModules(const MissingModules &) = delete;
    MissingModules &operator=(const MissingModules &) = delete;
    QString folder() const { return m_empty.path(); }

private:
    QTemporaryDir m_empty;
    QString m_former;
};
