/*
 * Builds a German-to-English dictionary from the XML tables in the program's resources and looks
 * up a window's grid titles in it. The dictionary is made at the first call and shared by later
 * ones, so the tables are read once per process. Titles without an entry are not reported.
 */
#include "support/GermanTitles.h"

#include "platform/widgets/DBGrids.h"

#include <QDirIterator>
#include <QDomDocument>
#include <QFile>
#include <QSet>

namespace {
// Gives the trimmed text of the first match, or an empty string when the entry lacks that
// language.
QString languageText(const QDomElement &entry, const char *lang)
{
    for (QDomElement t = entry.firstChildElement(QStringLiteral("text")); !t.isNull();
         t = t.nextSiblingElement(QStringLiteral("text")))
        if (t.attribute(QStringLiteral("xml:lang")) == QLatin1String(lang))
            return t.text().trimmed();
    return QString();
}

// The lookup ignores outer blanks but not case; the report shows the title unchanged.
void check(const QString &where, const QString &title, QStringList &left)
{
    const auto it = GermanToEnglish().find(title.trimmed());
    if (it != GermanToEnglish().end())
        left << QStringLiteral("%1: %2 (English: %3)").arg(where, title, it.value());
}
}

const QMap<QString, QString> &GermanToEnglish()
{
    static const QMap<QString, QString> dictionary = [] {
        QMap<QString, QString> map;
        QSet<QString> keptInEnglish;
        QDirIterator it(QStringLiteral(":/LNGXML"), QDirIterator::Subdirectories);
        while (it.hasNext()) {
            QFile file(it.next());
            QDomDocument doc;
            if (!file.open(QIODevice::ReadOnly) || !doc.setContent(&file))
                continue;
            for (QDomElement e = doc.documentElement().firstChildElement(QStringLiteral("entry")); !e.isNull();
                 e = e.nextSiblingElement(QStringLiteral("entry"))) {
                const QString de = languageText(e, "de");
                const QString en = languageText(e, "en");
                if (de.isEmpty() || en.isEmpty())
                    continue;
                // Equal texts, such as "Status" in both languages, mark a word that is correct in
                // English as it stands.
                if (de == en)
                    keptInEnglish.insert(de);
                else
                    map.insert(de, en);
            }
        }
        // Removed only after all tables are read, since a later table could otherwise insert the
        // word again.
        for (const QString &word : keptInEnglish)
            map.remove(word);
        return map;
    }();
    return dictionary;
}

QStringList GermanTitlesLeft(QObject *window)
{
    QStringList left;
    // The search covers nested children too, so grids on inner pages or panels are included.
    for (TwwDBGrid *grid : window->findChildren<TwwDBGrid *>())
        for (int c = 0; c < grid->DataColumnCount(); ++c)
            check(grid->objectName() + QLatin1Char('.') + grid->ColumnFieldName(c), grid->ColumnTitle(c), left);
    return left;
}
