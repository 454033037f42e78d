#pragma once
// The user of the system as the program sees him: the account name and the
// language of his desktop, as language ids of the platform (primary language
// in the low 10 bits, sub-language above: 0x0407 German, 0x0409 English).
#include <QString>
#include <QtGlobal>

// The name of the account the program runs under (never empty: "unknown"
// when the system gives none).
QString WindowsUserName();
// The user's default language: from LC_ALL, LC_MESSAGES or LANG (the first
// that is set); 0 when none is set or the language is not known here.
quint16 UserDefaultLangID();
// The language id of a locale name such as "de_DE.UTF-8" or "en"; 0 when unknown.
quint16 LangIDOfLocaleName(const QString &name);
