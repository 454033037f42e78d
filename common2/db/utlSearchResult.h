#pragma once
// Collects the rows found to refer to a record, grouped by module, up-window
// and window, without duplicates and in the order they were first added, and
// renders them as the text the user is shown.
#include "common2/db/utlDatabaseDescr.h"

#include <QString>
#include <QStringList>
#include <vector>

struct WindowDescription
{
    QString Window;
    QString TableText;
    QStringList Records;
};

struct UpWindowDescription
{
    QString Name;
    std::vector<WindowDescription> Windows;
};

struct ModulDescription
{
    QString Name;
    std::vector<UpWindowDescription> UpWindows;
};

class SearchResults
{
public:
    void AddPosition(const TDataPosition &position);
    // Appends the rendered collection; False, with nothing appended, when it is empty.
    bool AsText(QString &text) const;
    bool IsEmpty() const { return m_modules.empty(); }
    const std::vector<ModulDescription> &Modules() const { return m_modules; }

private:
    std::vector<ModulDescription> m_modules;
};
