/*
 * Looks languages up by id or by code in one constant table, scanning it from the top. The id
 * lookups share rowOf, and the callers turn its -1 into their own fallback: the code "xx" or row
 * 0. A row's position doubles as the column of its language in the Names arrays, which is how
 * GetLanguageName combines two ids.
 */
#include "common2/core/utlTranslLangs.h"

// Reordering or inserting rows means moving the cells of every Names array in step, because cell 3
// is the Polish name only while "pl" is row 3.
const TTranslLang TranslLangs[kTranslLangCount] = {
    {"de", 7, {u"Deutsch", u"german", nullptr, u"niemiecki", nullptr, nullptr, nullptr}},
    {"en", 9, {u"Englisch", u"english", nullptr, u"angielski", nullptr, nullptr, nullptr}},
    {"fr", 12, {u"Franz\u00f6sisch", u"french", nullptr, u"francuski", nullptr, nullptr, nullptr}},
    {"pl", 21, {u"Polnisch", u"polish", nullptr, u"polski", nullptr, nullptr, nullptr}},
    {"ru", 25, {u"Russisch", u"russian", nullptr, u"rosyjski", nullptr, nullptr, nullptr}},
    {"sp", 10, {u"Spanisch", u"spanish", nullptr, u"hiszpa\u0144ski", nullptr, nullptr, nullptr}},
    {"tr", 31, {u"T\u00fcrkisch", u"turkish", nullptr, u"turecki", nullptr, nullptr, nullptr}},
};

namespace {
int rowOf(quint16 id)
{
    for (int i = 0; i < kTranslLangCount; ++i)
        if (TranslLangs[i].Id == id)
            return i;
    return -1;
}
} // namespace

void LangIdToLangCode(quint16 id, QString &code)
{
    const int row = rowOf(id);
    code = row < 0 ? QStringLiteral("xx") : QString::fromLatin1(TranslLangs[row].Code);
}

QString LangIdToLangCode(quint16 id)
{
    QString code;
    LangIdToLangCode(id, code);
    return code;
}

quint16 LangCodeToLangId(const QString &code)
{
    for (const TTranslLang &l : TranslLangs)
        if (code == QLatin1String(l.Code))
            return l.Id;
    return 0;
}

int FindLanguageIndex(quint16 id)
{
    const int row = rowOf(id);
    return row < 0 ? 0 : row;
}

QString GetLanguageName(quint16 languageId, quint16 interfaceLanguageId)
{
    const int row = rowOf(languageId);
    if (row < 0)
        return QStringLiteral("xx");
    int column = rowOf(interfaceLanguageId);
    if (column < 0)
        column = 0;
    const char16_t *name = TranslLangs[row].Names[column];
    // Example: language 7 with interface language 12 gives row 0, column 2, a null cell, so the
    // result is "german" from column 1. That column must stay filled in every row, as no further
    // fallback follows.
    if (!name)
        name = TranslLangs[row].Names[1];
    return QString::fromUtf16(name);
}
