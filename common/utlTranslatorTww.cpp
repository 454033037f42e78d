/*
 * Translates the texts of the grid pack's controls, above all column titles, which are held as
 * tab-separated lines in the Selected list. Such a list is read with selectedOf, changed line by
 * line and handed back through applySelected, which also makes the control take it over.
 * TranslateWwPlugin chooses the routine by class and is called through the shared plug-in list;
 * SetGridColumnTitle uses the same two helpers to set one title directly.
 */
#include "common/utlTranslatorTww.h"
#include "platform/vcl/Classes.h"
#include "platform/widgets/DBGrids.h"

#include <QComboBox>
#include <QMetaObject>
#include <QStringList>
#include <QVariant>

namespace {
const char *const kSelected = "Selected";
// The most characters translateLookupDialog carries over from behind a title, the leading tab
// included.
constexpr int kMaxRest = 100;

bool classNamed(QObject *c, std::initializer_list<const char *> names)
{
    const QString name = ClassNameOf(c);
    for (const char *n : names)
        if (name.compare(QLatin1String(n), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

void translateQtProperty(QObject *c, const char *qtName, const QString &keyName, const TTranslatorPropertyProc &cb)
{
    const QVariant value = c->property(qtName);
    if (!value.isValid())
        return;
    QString text;
    if (TranslateProperty(keyName, value.toString(), text, 0, cb))
        c->setProperty(qtName, text);
}

QStringList selectedOf(QObject *c)
{
    if (auto *grid = qobject_cast<TwwDBGrid *>(c))
        return grid->Selected();
    // A control without this property gives an empty list, so the callers' loops do nothing.
    return c->property(kSelected).toStringList();
}

void applySelected(QObject *c, const QStringList &lines)
{
    if (auto *grid = qobject_cast<TwwDBGrid *>(c)) {
        grid->SetSelected(lines);
        grid->ApplySelected();
        return;
    }
    c->setProperty(kSelected, lines);
    // Other classes are reached by name only, so the method is called just where the meta-object
    // knows it; otherwise storing the lines is all that happens.
    if (c->metaObject()->indexOfMethod("ApplySelected()") >= 0)
        QMetaObject::invokeMethod(c, "ApplySelected");
}

bool tryTranslate(const QString &key, const QString &current, QString &text, const TTranslatorPropertyProc &cb)
{
    return TranslateProperty(key, current, text, 0, cb);
}

void translateGrid(QObject *grid, const TTranslatorPropertyProc &cb)
{
    QStringList lines = selectedOf(grid);
    for (QString &line : lines) {
        // Part 0 is the field name and serves as the key, part 2 is the title and part 4 the group
        // name. A line with the parts CITY, 20, City, F, Address asks "CITY" for the title and
        // "CITY-groupname" for the group.
        QStringList parts = line.split(QLatin1Char('\t'));
        for (QString &p : parts)
            p = p.trimmed();
        // Without a third part there is no title to translate.
        if (parts.size() <= 2)
            continue;
        bool changed = false;
        QString name = parts[0];
        QString text;
        if (tryTranslate(name, parts[2], text, cb)) {
            parts[2] = text;
            changed = true;
        } else {
            // A category lookup field takes the title of the field it shows.
            int cut = 0;
            // The full name has been tried first. KIND_CCAT loses 5 characters and KIND_CAT loses
            // 4, so both ask again with the key "KIND".
            if (name.endsWith(QLatin1String("_CCAT"), Qt::CaseInsensitive))
                cut = 5;
            else if (name.endsWith(QLatin1String("_CAT"), Qt::CaseInsensitive))
                cut = 4;
            if (cut) {
                name.chop(cut);
                if (tryTranslate(name, parts[2], text, cb)) {
                    parts[2] = text;
                    changed = true;
                }
            }
        }
        // The name may have been shortened above: if KIND_CAT had no title of its own, the group
        // is asked for as "KIND-groupname".
        if (parts.size() > 4 && tryTranslate(name + QStringLiteral("-groupname"), parts[4], text, cb)) {
            parts[4] = text;
            changed = true;
        }
        // An unchanged line keeps its original spacing; only a rebuilt one consists of the trimmed
        // parts.
        if (changed)
            line = parts.join(QLatin1Char('\t'));
    }
    applySelected(grid, lines);
}

void translateLookupDialog(QObject *combo, const TTranslatorPropertyProc &cb)
{
    translateQtProperty(combo, "toolTip", QStringLiteral("Hint"), cb);
    translateQtProperty(combo, "caption", QStringLiteral("Caption"), cb);
    QStringList lines = selectedOf(combo);
    bool changed = false;
    for (QString &line : lines) {
        // Cuts the title out by tab positions and leaves the rest of the line untrimmed. For CITY,
        // 20, City, F the tabs are at 4, 7 and 12, so the title is the 4 characters from position
        // 8. A line with fewer than two tabs has no title; without a third tab the title runs to
        // the end.
        const int tab1 = int(line.indexOf(QLatin1Char('\t')));
        const int tab2 = tab1 < 0 ? -1 : int(line.indexOf(QLatin1Char('\t'), tab1 + 1));
        if (tab2 < 0)
            continue;
        const int tab3 = int(line.indexOf(QLatin1Char('\t'), tab2 + 1));
        const QString name = line.left(tab1);
        const QString title = tab3 < 0 ? line.mid(tab2 + 1) : line.mid(tab2 + 1, tab3 - tab2 - 1);
        QString text;
        if (!tryTranslate(name, title, text, cb))
            continue;
        QString rebuilt = line.left(tab2 + 1) + text;
        // The tail starts with the third tab itself, so no separator has to be added.
        if (tab3 >= 0)
            rebuilt += line.mid(tab3).left(kMaxRest);
        line = rebuilt;
        changed = true;
    }
    if (changed)
        applySelected(combo, lines);
}

void translateComboItems(QObject *c, const TTranslatorPropertyProc &cb)
{
    // A real combo box is changed item by item; any other class must offer its items as a string
    // list in the property Items. Both use the same keys, counted from 1.
    if (auto *box = qobject_cast<QComboBox *>(c)) {
        for (int i = 0; i < box->count(); ++i) {
            QString text;
            if (TranslateProperty(QStringLiteral("li%1").arg(i + 1), box->itemText(i), text, 0, cb))
                box->setItemText(i, text);
        }
        return;
    }
    QStringList items = c->property("Items").toStringList();
    for (int i = 0; i < items.size(); ++i) {
        QString text;
        if (TranslateProperty(QStringLiteral("li%1").arg(i + 1), items[i], text, 0, cb))
            items[i] = text;
    }
    // Without this test a control lacking the property would be given a dynamic one.
    if (c->property("Items").isValid())
        c->setProperty("Items", items);
}
}

bool TranslateWwPlugin(QObject *component, const TTranslatorPropertyProc &callback)
{
    if (!callback || !component)
        return false;
    if (InheritsFromClass(component, "TwwDBGrid")) {
        translateGrid(component, callback);
        return true;
    }
    if (InheritsFromClass(component, "TwwDBLookupComboDlg")) {
        translateLookupDialog(component, callback);
        return true;
    }
    if (InheritsFromClass(component, "TwwDBComboBox")) {
        translateComboItems(component, callback);
        return true;
    }
    if (InheritsFromClass(component, "TwwNavButton")) {
        translateQtProperty(component, "toolTip", QStringLiteral("Hint"), callback);
        return true;
    }
    // Claimed by exact name with nothing to translate, which ends the search for them.
    return classNamed(component, {"TwwIntl", "TwwDataSource"});
}

// True means that the object is a grid of this pack, not that a title was set: an unknown field or
// a line without a title part also gives true. The search ends at the first line that begins with
// fieldName, ignoring case.
bool SetGridColumnTitle(QObject *grid, const QString &fieldName, const QString &title)
{
    if (!grid || !InheritsFromClass(grid, "TwwDBGrid"))
        return false;
    QStringList lines = selectedOf(grid);
    for (QString &line : lines) {
        if (line.left(int(fieldName.size())).compare(fieldName, Qt::CaseInsensitive) != 0)
            continue;
        QStringList parts = line.split(QLatin1Char('\t'));
        if (parts.size() > 2) {
            parts[2] = title;
            line = parts.join(QLatin1Char('\t'));
            // The grid is refreshed only when a title was really replaced.
            applySelected(grid, lines);
        }
        break;
    }
    return true;
}

void utlTranslatorTww_Initialize()
{
    RegisterTranslatorPlugin(0, TranslateWwPlugin);
}
void utlTranslatorTww_Finalize()
{
    UnregisterTranslatorPlugin(TranslateWwPlugin);
}
