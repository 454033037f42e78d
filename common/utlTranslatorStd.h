#pragma once
// Which properties of which component are texts, and how one property text is
// asked of a translator. TranslateControl covers the standard controls itself;
// the controls of the component packs are covered by translator plug-ins that
// small units register at initialisation.
//
// Mapping of the property names used in translation keys to the Qt widgets:
//   TButton QPushButton          "Caption" text, "Hint" toolTip
//   TPanel (platform/widgets)    "Caption" caption (not when equal to the Name), "Hint"
//   TMenuItem QAction, QMenu     "Caption" text/title (flag 1), "Hint" statusTip/toolTip
//   TLabel QLabel                "Caption" text
//   TEdit QLineEdit              "Text" text
//   TForm a window / TForm       "Caption" windowTitle
//   TCheckBox QCheckBox          "Caption" text
//   TTabSheet page of a QTabWidget "Caption" tab text
//   TRadioGroup QGroupBox named so (vclClassName) "Caption" title, "li<n>" its radio buttons
//   TTabControl QTabBar          "li<n>" tab texts
//   TCustomListBox QListWidget   "li<n>" items
//   TCustomComboBox QComboBox    "li<n>" items
//   TListView QTreeWidget        "Hint", "co<n>" header texts
//   TRadioButton QRadioButton    "Caption" text
//   TMemo QPlainTextEdit/QTextEdit "Lines" the whole text, lines joined by CR LF
//   TGroupBox QGroupBox          "Caption" title
//   TToolButton QToolButton      "Caption" text, "Hint" toolTip
// Then the plug-ins in registration order; then, for a dataset, the label of
// each field (key: the dataset's name, a dot and the field name) except
// lookup key fields; then the optional translation hook.
// A pack control (one declaring the class info "vclPack", see
// platform/widgets/PackControls.h) is never taken for a standard control; a
// data-aware label, edit or memo (one with the property "DataField") neither.
#include <QObject>
#include <QString>
#include <functional>

// Asks for the text of one property. Answers True when it has one, reports the
// text's full length and puts at most bufferSize - 1 characters of it into
// buffer. flag is 1 for the caption of a menu item, else 0. The translator's
// context is whatever the function object holds.
using TTranslatorPropertyProc = std::function<bool(const QString &propertyName, const QString &currentValue, int flag,
                                                   int &length, int bufferSize, QString &buffer)>;

// A plug-in: True when it handled the component (translated it, or claimed it
// so that nothing else is tried).
using TTranslatorPluginProc = bool (*)(QObject *component, const TTranslatorPropertyProc &callback);

// The size of the text buffer handed to a property callback; a text whose
// reported length reaches it is ignored.
constexpr int TranslatorTextBufferSize = 1024;

// Translates one component's text properties; True when some rule handled it.
// Whatever happened, a component offering IKvcTranslatable is then told to
// retranslate itself.
bool TranslateControl(QObject *component, const TTranslatorPropertyProc &callback);

// Asks the callback for one property text. False at once for an empty current
// value; True (text set) only when the callback answered and the text fits.
bool TranslateProperty(const QString &propertyName, const QString &currentValue, QString &text, int flag,
                       const TTranslatorPropertyProc &callback);

class TField;
// True for a data field whose name is the lookup key fields text of a lookup
// field of the same dataset; such a field keeps its label.
bool IsLookupKeyField(const TField *field);

void RegisterTranslatorPlugin(qint32 kind, TTranslatorPluginProc handler);
void UnregisterTranslatorPlugin(TTranslatorPluginProc handler);
// The registered handlers in the order in which they are asked.
QList<TTranslatorPluginProc> TranslatorPlugins();

// The optional translation hook object; nothing in the framework sets it.
struct TkvcTranslationHook
{
    // Decides alone for a component when set.
    std::function<bool(QObject *component, int reserved, const TTranslatorPropertyProc &callback)> ComponentEvent;
    // Walks a component's properties and hands each to the adapter.
    using Adapter = std::function<bool(const QString &propertyName, const QString &currentValue, QString &text)>;
    std::function<bool(QObject *component, quint8 &flag, const Adapter &adapter, TkvcTranslationHook *hook)>
        PropertyWalkEvent;
    // Receives each property instead of the kept callback when set.
    std::function<bool(const QString &propertyName, const QString &currentValue, QString &text)> PropertyEvent;
    TTranslatorPropertyProc KeptCallback;
};
extern TkvcTranslationHook *TranslationHook;

// Unit initialisation/finalisation: the plug-in list is emptied at the end.
void utlTranslatorStd_Initialize();
void utlTranslatorStd_Finalize();
