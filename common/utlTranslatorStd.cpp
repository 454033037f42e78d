/*
 * Finds out what kind of component it is given, asks a callback for each of its texts and writes
 * the answers back. TranslateControl is the entry: it tries the built-in rules, the plug-ins in
 * registration order, the field labels of a dataset and last the hook, and the first one that
 * claims the component ends the search. Single texts pass through TranslateProperty, which filters
 * out empty values and over-long answers. The plug-in list is shared by all units: they add and
 * remove handlers at their start and end, and finalisation empties it.
 */
#include "common/utlTranslatorStd.h"
#include "common/utlStdFormIntf.h"
#include "platform/data/DB.h"
#include "platform/vcl/Classes.h"
#include "platform/widgets/PackControls.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTabBar>
#include <QTabWidget>
#include <QTextEdit>
#include <QToolButton>
#include <QTreeWidget>

// While this is null, the last step of translateComponent is skipped.
TkvcTranslationHook *TranslationHook = nullptr;

namespace {
struct PluginEntry
{
    qint32 kind;
    TTranslatorPluginProc handler;
};

QList<PluginEntry> &pluginList()
{
    // A local static exists from the first call on, so units can register handlers in whatever
    // order they start.
    static QList<PluginEntry> list;
    return list;
}

using Getter = std::function<QString()>;
using Setter = std::function<void(const QString &)>;

// Looks the property up and sets it when a text comes back.
void translate(const QString &name, const Getter &get, const Setter &set, const TTranslatorPropertyProc &cb,
               int flag = 0)
{
    // The getter runs before the callback is asked; the setter runs only on a translation, so an
    // unanswered text stays as it is.
    QString text;
    if (TranslateProperty(name, get(), text, flag, cb))
        set(text);
}

QString itemKey(int position)
{
    // Positions count from 1: the item at index 0 has the key "li1".
    return QStringLiteral("li%1").arg(position);
}

// Controls of the component packs never derive from the standard controls
// on the platform: they are left to their plug-ins. The grid pack's classes
// are known by their prefix.
bool isPackClass(const QObject *object)
{
    // Tests the name given by ClassNameOf first, then every C++ class up the meta-object chain, so
    // a class derived from a Tww class under another name is recognised too. The prefix is
    // compared with regard to case.
    if (IsPackControl(object) || ClassNameOf(object).startsWith(QLatin1String("Tww")))
        return true;
    for (const QMetaObject *m = object->metaObject(); m; m = m->superClass())
        if (qstrncmp(m->className(), "Tww", 3) == 0)
            return true;
    return false;
}

template <class W> W *standard(QObject *object)
{
    // Null makes the calling rule fail, so a pack control runs on through the table to the
    // plug-ins.
    if (isPackClass(object))
        return nullptr;
    return qobject_cast<W *>(object);
}

// Data-aware controls (those with a DataField) show data, not design texts:
// the platform's data edits, memos and data texts are no TEdit, TMemo or TLabel.
template <class W> W *plainText(QObject *object)
{
    // Only a property declared by the class counts; one added at run time with setProperty is not
    // found here.
    if (object->metaObject()->indexOfProperty("DataField") >= 0)
        return nullptr;
    return standard<W>(object);
}

void translateCaptionHint(QAbstractButton *b, const TTranslatorPropertyProc &cb)
{
    translate(
        QStringLiteral("Caption"), [b] { return b->text(); }, [b](const QString &t) { b->setText(t); }, cb);
    translate(
        QStringLiteral("Hint"), [b] { return b->toolTip(); }, [b](const QString &t) { b->setToolTip(t); }, cb);
}

bool isTabSheet(QWidget *w, QTabWidget *&tabs)
{
    // QTabWidget keeps its pages in an inner QStackedWidget, so the tab widget is the page's
    // grandparent. indexOf then confirms that the widget really is one of the pages. The caller
    // may use tabs only when the result is true.
    auto *stack = qobject_cast<QStackedWidget *>(w->parentWidget());
    tabs = stack ? qobject_cast<QTabWidget *>(stack->parentWidget()) : nullptr;
    return tabs && tabs->indexOf(w) >= 0;
}

bool isForm(QObject *object)
{
    if (InheritsFromClass(object, "TForm"))
        return true;
    // Qt treats a popup menu as a window as well; it is excluded here because menus have a rule of
    // their own.
    auto *w = qobject_cast<QWidget *>(object);
    return w && w->isWindow() && !qobject_cast<QMenu *>(w);
}

// The radio buttons of a radio group in their order on it.
QList<QRadioButton *> radioItems(QGroupBox *group)
{
    // The search also enters nested widgets. The order of the result gives the numbers in the "li"
    // keys, so creating the buttons in another order would attach the table's texts to the wrong
    // ones.
    return group->findChildren<QRadioButton *>();
}

// The built-in table of the standard controls; the first class that matches decides.
bool translateStandard(QObject *c, const TTranslatorPropertyProc &cb)
{
    if (auto *b = standard<QPushButton>(c)) {
        translateCaptionHint(b, cb);
        return true;
    }
    if (auto *p = qobject_cast<TPanel *>(c)) {
        // Only the caption depends on this test; the hint is looked up either way.
        if (p->caption() != p->objectName())
            translate(
                QStringLiteral("Caption"), [p] { return p->caption(); }, [p](const QString &t) { p->setCaption(t); },
                cb);
        translate(
            QStringLiteral("Hint"), [p] { return p->toolTip(); }, [p](const QString &t) { p->setToolTip(t); }, cb);
        return true;
    }
    if (auto *a = qobject_cast<QAction *>(c)) {
        // A separator or an action without text is claimed all the same, and its hint is not
        // looked up either.
        if (!a->text().isEmpty() && !a->isSeparator()) {
            translate(
                QStringLiteral("Caption"), [a] { return a->text(); }, [a](const QString &t) { a->setText(t); }, cb, 1);
            // A menu item's hint is the text the status bar shows for it.
            translate(
                QStringLiteral("Hint"), [a] { return a->statusTip(); }, [a](const QString &t) { a->setStatusTip(t); },
                cb);
        }
        return true;
    }
    if (auto *m = qobject_cast<QMenu *>(c)) {
        if (!m->title().isEmpty()) {
            translate(
                QStringLiteral("Caption"), [m] { return m->title(); }, [m](const QString &t) { m->setTitle(t); }, cb,
                1);
            translate(
                QStringLiteral("Hint"), [m] { return m->toolTip(); }, [m](const QString &t) { m->setToolTip(t); }, cb);
        }
        return true;
    }
    // A data-aware label fails here and at the later rules for edits and memos, so the plug-ins
    // get a chance at it.
    if (auto *l = plainText<QLabel>(c)) {
        translate(
            QStringLiteral("Caption"), [l] { return l->text(); }, [l](const QString &t) { l->setText(t); }, cb);
        return true;
    }
    if (auto *e = plainText<QLineEdit>(c)) {
        translate(
            QStringLiteral("Text"), [e] { return e->text(); }, [e](const QString &t) { e->setText(t); }, cb);
        return true;
    }
    if (isForm(c) && !isPackClass(c)) {
        // isForm can accept an object by its class name alone, so this cast relies on anything
        // that inherits from TForm being a QWidget.
        auto *f = static_cast<QWidget *>(c);
        // The report preview window is claimed, but its title stays as it is.
        if (ClassNameOf(c) != QLatin1String("TQRStandardPreview"))
            translate(
                QStringLiteral("Caption"), [f] { return f->windowTitle(); },
                [f](const QString &t) { f->setWindowTitle(t); }, cb);
        return true;
    }
    if (auto *x = standard<QCheckBox>(c)) {
        translate(
            QStringLiteral("Caption"), [x] { return x->text(); }, [x](const QString &t) { x->setText(t); }, cb);
        return true;
    }
    // Any kind of widget can be a tab page, so this rule looks at the parents and not at the
    // class. It stands before the group box rules: a QGroupBox used as a page gets its tab text
    // translated, not its title. A push button, panel, label, edit or check box used as a page has
    // already been taken by its own rule above.
    if (auto *w = qobject_cast<QWidget *>(c); w && !isPackClass(c)) {
        QTabWidget *tabs = nullptr;
        if (isTabSheet(w, tabs)) {
            // The index is looked up again for reading and for writing, so it is right even if the
            // pages have moved in between.
            translate(
                QStringLiteral("Caption"), [tabs, w] { return tabs->tabText(tabs->indexOf(w)); },
                [tabs, w](const QString &t) { tabs->setTabText(tabs->indexOf(w), t); }, cb);
            return true;
        }
    }
    // Has to come before the general QGroupBox rule further down, which would translate the title
    // and leave out the buttons.
    if (auto *g = standard<QGroupBox>(c);
        g && (InheritsFromClass(c, "TRadioGroup") || InheritsFromClass(c, "TDBRadioGroup"))) {
        translate(
            QStringLiteral("Caption"), [g] { return g->title(); }, [g](const QString &t) { g->setTitle(t); }, cb);
        const auto items = radioItems(g);
        for (int i = 0; i < items.size(); ++i) {
            QRadioButton *r = items[i];
            // Within the group a button is keyed by its position. The same button handed in on its
            // own reaches the QRadioButton rule and is keyed "Caption".
            translate(
                itemKey(i + 1), [r] { return r->text(); }, [r](const QString &t) { r->setText(t); }, cb);
        }
        return true;
    }
    if (auto *t = standard<QTabBar>(c)) {
        for (int i = 0; i < t->count(); ++i)
            translate(
                itemKey(i + 1), [t, i] { return t->tabText(i); }, [t, i](const QString &s) { t->setTabText(i, s); },
                cb);
        return true;
    }
    if (auto *l = standard<QListWidget>(c)) {
        for (int i = 0; i < l->count(); ++i) {
            QListWidgetItem *item = l->item(i);
            translate(
                itemKey(i + 1), [item] { return item->text(); }, [item](const QString &s) { item->setText(s); }, cb);
        }
        return true;
    }
    if (auto *b = standard<QComboBox>(c)) {
        for (int i = 0; i < b->count(); ++i)
            translate(
                itemKey(i + 1), [b, i] { return b->itemText(i); }, [b, i](const QString &s) { b->setItemText(i, s); },
                cb);
        return true;
    }
    if (auto *v = standard<QTreeWidget>(c)) {
        translate(
            QStringLiteral("Hint"), [v] { return v->toolTip(); }, [v](const QString &t) { v->setToolTip(t); }, cb);
        QTreeWidgetItem *header = v->headerItem();
        // Columns count from 1 in the keys, so column 0 is "co1". Without a header item the loop
        // does not run.
        for (int i = 0; header && i < v->columnCount(); ++i)
            translate(
                QStringLiteral("co%1").arg(i + 1), [header, i] { return header->text(i); },
                [header, i](const QString &s) { header->setText(i, s); }, cb);
        return true;
    }
    if (auto *r = standard<QRadioButton>(c)) {
        translate(
            QStringLiteral("Caption"), [r] { return r->text(); }, [r](const QString &t) { r->setText(t); }, cb);
        return true;
    }
    if (auto *m = plainText<QPlainTextEdit>(c)) {
        // Qt separates lines by LF while the callback sees and returns CR LF, so the text is
        // converted both ways: "a", LF, "b" is offered as "a", CR LF, "b", and an answer is turned
        // back before it is set.
        translate(
            QStringLiteral("Lines"), [m] { return m->toPlainText().replace(QLatin1Char('\n'), QLatin1String("\r\n")); },
            [m](const QString &t) { m->setPlainText(QString(t).replace(QLatin1String("\r\n"), QLatin1String("\n"))); },
            cb);
        return true;
    }
    if (auto *m = plainText<QTextEdit>(c)) {
        translate(
            QStringLiteral("Lines"), [m] { return m->toPlainText().replace(QLatin1Char('\n'), QLatin1String("\r\n")); },
            [m](const QString &t) { m->setPlainText(QString(t).replace(QLatin1String("\r\n"), QLatin1String("\n"))); },
            cb);
        return true;
    }
    // Only group boxes that the radio group rule did not take arrive here.
    if (auto *g = standard<QGroupBox>(c)) {
        translate(
            QStringLiteral("Caption"), [g] { return g->title(); }, [g](const QString &t) { g->setTitle(t); }, cb);
        return true;
    }
    if (auto *b = standard<QToolButton>(c)) {
        translateCaptionHint(b, cb);
        return true;
    }
    return false;
}

bool forwardToTranslationHook(QObject *c, const TTranslatorPropertyProc &cb)
{
    // The caller has checked that the hook is set. ComponentEvent, when present, decides alone;
    // otherwise PropertyWalkEvent goes through the properties and passes each to the adapter. With
    // neither of them the component counts as not handled.
    TkvcTranslationHook *hook = TranslationHook;
    if (hook->ComponentEvent)
        return hook->ComponentEvent(c, 0, cb);
    if (!hook->PropertyWalkEvent)
        return false;
    // Must be stored before the walk starts, because the adapter falls back on it when no
    // PropertyEvent is set.
    hook->KeptCallback = cb;
    TkvcTranslationHook::Adapter adapter = [hook](const QString &name, const QString &value, QString &text) {
        if (hook->PropertyEvent)
            return hook->PropertyEvent(name, value, text);
        return TranslateProperty(name, value, text, 0, hook->KeptCallback);
    };
    quint8 flag = 0;
    return hook->PropertyWalkEvent(c, flag, adapter, hook);
}

bool translateComponent(QObject *c, const TTranslatorPropertyProc &cb)
{
    if (!cb)
        return false;
    if (translateStandard(c, cb))
        return true;
    // The loop runs over a copy, so a handler that registers or unregisters plug-ins meanwhile
    // does not disturb it. Copying a QList is cheap, as the data is shared until one side changes.
    const QList<PluginEntry> plugins = pluginList();
    for (const PluginEntry &entry : plugins)
        if (entry.handler(c, cb))
            return true;
    // Comes after the plug-ins, so one of them can claim a dataset first. The dataset is claimed
    // even when no label changes.
    if (auto *dataSet = qobject_cast<TDataSet *>(c)) {
        // Field labels are keyed by the dataset's name and the field name.
        for (TField *field : *dataSet->Fields()) {
            if (!field || IsLookupKeyField(field))
                continue;
            translate(
                field->FieldName(), [field] { return field->DisplayLabel(); },
                [field](const QString &t) { field->SetDisplayLabel(t); }, cb);
        }
        return true;
    }
    if (TranslationHook)
        return forwardToTranslationHook(c, cb);
    return false;
}
}

// Compares the whole LookupKeyFields text with the field name. If a lookup field has the key
// "CITY_ID", the data field CITY_ID gives true; a key text that joins several names matches none
// of them singly. Null, a field without a dataset and any field that is not a data field give
// false.
bool IsLookupKeyField(const TField *field)
{
    if (!field || field->FieldKind() != fkData || !field->DataSet())
        return false;
    for (TField *other : *field->DataSet()->Fields())
        if (other && other->FieldKind() == fkLookup && other->LookupKeyFields() == field->FieldName())
            return true;
    return false;
}

bool TranslateProperty(const QString &propertyName, const QString &currentValue, QString &text, int flag,
                       const TTranslatorPropertyProc &callback)
{
    if (currentValue.isEmpty() || !callback)
        return false;
    int length = 0;
    QString buffer;
    // The callback may cut the text to the buffer but must report its full length, which is how a
    // cut text is noticed. With a size of 1024 the buffer takes 1023 characters: a length of 1023
    // is accepted, 1024 is refused. On every refusal the caller's text is left untouched.
    if (!callback(propertyName, currentValue, flag, length, TranslatorTextBufferSize, buffer))
        return false;
    if (length >= TranslatorTextBufferSize)
        return false;
    text = buffer;
    return true;
}

// The result tells whether a rule claimed the component, not whether a text changed. Without a
// callback no rule is tried and the result is false, but the component is still told to
// retranslate itself; only a null component returns before that.
bool TranslateControl(QObject *component, const TTranslatorPropertyProc &callback)
{
    if (!component)
        return false;
    // The retranslation runs last, also when a rule above raised. It runs as
    // plain code, not from a destructor: a component's own reload may throw
    // (a failing read of its list), and that must reach the caller's handler
    // like any other error of this component instead of ending the program.
    auto *translatable = dynamic_cast<IKvcTranslatable *>(component);
    bool done = false;
    try {
        done = translateComponent(component, callback);
    } catch (...) {
        if (translatable) {
            // The first error is the one reported; one of the reload is dropped.
            try {
                translatable->Retranslate();
            } catch (...) {
            }
        }
        // The inner handler has ended by now, so this rethrows the error of translateComponent and
        // not one from the reload.
        throw;
    }
    if (translatable)
        translatable->Retranslate();
    return done;
}

void RegisterTranslatorPlugin(qint32 kind, TTranslatorPluginProc handler)
{
    // The dispatch loop calls handlers without testing them, so null must not get into the list.
    // Duplicates are not filtered: a handler registered twice needs two removals.
    if (handler)
        pluginList().append(PluginEntry{kind, handler});
}

void UnregisterTranslatorPlugin(TTranslatorPluginProc handler)
{
    QList<PluginEntry> &list = pluginList();
    // Searches from the end and removes one entry, the latest registration of the handler. An
    // unknown handler changes nothing.
    for (qsizetype i = list.size() - 1; i >= 0; --i)
        if (list[i].handler == handler) {
            list.removeAt(i);
            return;
        }
}

QList<TTranslatorPluginProc> TranslatorPlugins()
{
    // The caller gets a list of its own; changing it does not affect the registration.
    QList<TTranslatorPluginProc> handlers;
    for (const PluginEntry &entry : pluginList())
        handlers.append(entry.handler);
    return handlers;
}

// Nothing to prepare, since pluginList creates the list on first use.
void utlTranslatorStd_Initialize() {}

void utlTranslatorStd_Finalize()
{
    // Also drops handlers whose units have not unregistered yet; their later removal finds nothing
    // and does no harm.
    pluginList().clear();
}
