#pragma once
// File paths written relative to the program's folder or a configuration
// folder with the macros "$(EXEDIR)\" and "$(CFGDIR)\", as they are stored.
#include <QString>

// The path with the configuration folder (when given) or the program's
// folder at its start replaced by the macro (compared without regard to
// case); else the path unchanged. An empty path gives an empty text.
void PathToDirMacro(const QString &configFolder, const QString &path, QString &text);
// The stored text with its macro expanded (at most 1000 characters of the
// rest, its "\" turned into this system's separator); "$(CFGDIR)" without a
// configuration folder, and any other text, unchanged.
void DirMacroToPath(const QString &configFolder, const QString &text, QString &path);
