#pragma once
// The table of the interface languages the program knows: two-letter code,
// language id (the primary language number) and the language's name in each
// language of the table (only the German, English and Polish names are kept).
#include <QString>
#include <QtGlobal>

constexpr int kTranslLangCount = 7;

struct TTranslLang
{
    const char *Code;
    quint16 Id;
    // Names in the languages of the rows, in row order; nullptr where none is kept.
    const char16_t *Names[kTranslLangCount];
};

extern const TTranslLang TranslLangs[kTranslLangCount];

constexpr quint16 LANG_GERMAN = 7;
constexpr quint16 LANG_ENGLISH = 9;

// The code of the row with the id; "xx" when none.
void LangIdToLangCode(quint16 id, QString &code);
QString LangIdToLangCode(quint16 id);
// The id of the row with that code (compared exactly); 0 when none.
quint16 LangCodeToLangId(const QString &code);
// The row of the id; 0 when the id is not in the table.
int FindLanguageIndex(quint16 id);
// The language's name in the interface language's column (German when that
// language is not in the table; English when the cell is empty); "xx" when
// the language itself is not in the table.
QString GetLanguageName(quint16 languageId, quint16 interfaceLanguageId);
// The id's low 8 bits.
inline quint16 PrimaryLanguage(quint16 id)
{
    return id & 0xFF;
}
