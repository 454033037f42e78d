/*
 * Groups found records into a tree of module, upper window, window and record texts, and prints
 * that tree as an indented report. Adding a position walks down the levels, reusing a matching
 * node or appending one, so the output follows the order in which things were first found.
 */
#include "common2/db/utlSearchResult.h"

#include "common2/core/utlLocalize.h"

#include <algorithm>

namespace {

// A new element is appended blank, so the caller must fill in the fields its predicate compares,
// or the next search would miss it.
template <typename List, typename Pred> auto findOrAppend(List &list, Pred pred) -> decltype(&list.front())
{
    auto it = std::find_if(list.begin(), list.end(), pred);
    if (it != list.end())
        return &*it;
    list.emplace_back();
    return &list.back();
}

} // namespace

void SearchResults::AddPosition(const TDataPosition &position)
{
    // Each pointer stays valid because the steps below append to lists further down, not to the
    // one it points into.
    ModulDescription *module =
        findOrAppend(m_modules, [&](const ModulDescription &m) { return m.Name == position.Module; });
    module->Name = position.Module;
    UpWindowDescription *up =
        findOrAppend(module->UpWindows, [&](const UpWindowDescription &u) { return u.Name == position.UpWindow; });
    up->Name = position.UpWindow;
    WindowDescription *window = findOrAppend(up->Windows, [&](const WindowDescription &w) {
        return w.Window == position.Window && w.TableText == position.TableText;
    });
    window->Window = position.Window;
    window->TableText = position.TableText;
    // Rows with the same text are listed once per window, so the report can show fewer records
    // than were added.
    if (!window->Records.contains(position.RecordText))
        window->Records << position.RecordText;
}

bool SearchResults::AsText(QString &text) const
{
    // The text is left untouched when nothing was added.
    if (m_modules.empty())
        return false;
    const QString blanks12(12, QLatin1Char(' '));
    const QString windowWord = LangText(QStringLiteral("    Fenster "), QStringLiteral("    Window "));
    for (const ModulDescription &module : m_modules) {
        text += LangText(QStringLiteral("\r\nModul "), QStringLiteral("\r\nModule ")) + module.Name
                + QStringLiteral(":\r\n");
        for (const UpWindowDescription &up : module.UpWindows) {
            if (!up.Name.isEmpty())
                text += windowWord + up.Name + QStringLiteral("\r\n");
            for (const WindowDescription &window : up.Windows) {
                // Below a named upper window the window line moves in by four more blanks.
                if (!up.Name.isEmpty())
                    text += QStringLiteral("    ");
                // The table text replaces the word for window in front of the name.
                if (!window.TableText.isEmpty())
                    text += QStringLiteral("    ") + window.TableText + QLatin1Char(' ');
                else
                    text += windowWord;
                text += window.Window
                        + LangText(QStringLiteral(":\r\n            Datensätz(e):\r\n"),
                                   QStringLiteral(":\r\n            Record(s):\r\n"));
                for (const QString &record : window.Records)
                    text += blanks12 + record + QStringLiteral("\r\n");
            }
        }
    }
    return true;
}
