/*
 * Turns file paths into macro texts for storage and back again. Shortening closes each folder with
 * a separator, compares it with the start of the path and puts the macro in place of that prefix;
 * expanding recognises the macro, converts the rest and joins it to the folder. The program's
 * folder is read at each call, so a stored text follows the program to another folder.
 */
#include "common2/core/utlDirMacros.h"

#include "platform/win/SpecialFolders.h"

namespace {

const QString kCfgDir = QStringLiteral("$(CFGDIR)");
const QString kExeDir = QStringLiteral("$(EXEDIR)");

QString withTrailingSeparator(const QString &folder)
{
    if (folder.endsWith(QLatin1Char('/')) || folder.endsWith(QLatin1Char('\\')))
        return folder;
    // The closing separator makes the prefix test stop at a folder boundary: "/data/cfg/" does not
    // match "/data/cfgold/a.ini".
    return folder + QLatin1Char('/');
}

// True when the path begins with the folder; both separators count alike,
// letters only in the same case (on Linux "/data/Cfg" is not "/data/cfg").
bool startsWithFolder(const QString &path, const QString &folder)
{
    if (path.size() < folder.size())
        return false;
    for (int i = 0; i < folder.size(); ++i) {
        QChar a = path.at(i), b = folder.at(i);
        if (a == QLatin1Char('\\'))
            a = QLatin1Char('/');
        if (b == QLatin1Char('\\'))
            b = QLatin1Char('/');
        if (a != b)
            return false;
    }
    return true;
}

// "$(NAME)\" or "$(NAME)/" at the start; the length of the prefix or 0.
int macroPrefix(const QString &text, const QString &macro)
{
    // A text no longer than the macro has no separator after it, and at(macro.size()) below would
    // be out of range. For "$(CFGDIR)\a.ini" the macro has 9 characters, so the answer is 10.
    if (text.size() <= macro.size() || !text.startsWith(macro, Qt::CaseInsensitive))
        return 0;
    const QChar sep = text.at(macro.size());
    return (sep == QLatin1Char('\\') || sep == QLatin1Char('/')) ? int(macro.size()) + 1 : 0;
}

QString nativeRest(const QString &rest)
{
    QString r = rest;
    r.replace(QLatin1Char('\\'), QLatin1Char('/'));
    // The folder already ends in a separator, so leading ones are dropped: "\sub\a.ini" becomes
    // "sub/a.ini".
    while (r.startsWith(QLatin1Char('/')))
        r.remove(0, 1);
    return r;
}

} // namespace

void PathToDirMacro(const QString &configFolder, const QString &path, QString &text)
{
    if (path.isEmpty()) {
        text.clear();
        return;
    }
    // The configuration folder is tried first, so it wins when it lies inside the program's
    // folder: with "/app" and "/app/cfg", the path "/app/cfg/a.ini" becomes "$(CFGDIR)\a.ini".
    if (!configFolder.isEmpty()) {
        const QString folder = withTrailingSeparator(configFolder);
        if (startsWithFolder(path, folder)) {
            text = kCfgDir + QLatin1Char('\\') + path.mid(folder.size());
            return;
        }
    }
    const QString exe = withTrailingSeparator(ProgramDir());
    if (startsWithFolder(path, exe)) {
        text = kExeDir + QLatin1Char('\\') + path.mid(exe.size());
        return;
    }
    text = path;
}

void DirMacroToPath(const QString &configFolder, const QString &text, QString &path)
{
    if (text.isEmpty()) {
        path.clear();
        return;
    }
    if (const int n = macroPrefix(text, kCfgDir)) {
        path = configFolder.isEmpty() ? text : withTrailingSeparator(configFolder) + nativeRest(text.mid(n));
        return;
    }
    if (const int n = macroPrefix(text, kExeDir)) {
        path = withTrailingSeparator(ProgramDir()) + nativeRest(text.mid(n));
        return;
    }
    path = text;
}
