/*
 * Keeps one interface language for the whole process and answers bilingual texts by it.
 * SetCurrentLanguage stores the language and moves Qt's own catalogue along with it; LangText
 * reads the stored value at each call, so a text fetched earlier keeps its old language. The
 * message-box captions go through LangText and reach the message boxes as callbacks set by
 * utlLocalizeInitialise. The translator is made lazily from the registered class and owned here,
 * while the language-change list is only stored and handed out by index.
 */
#include "common2/core/utlLocalize.h"

#include "platform/win/WinUser.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QPointer>
#include <QTranslator>
#include <memory>
#include <vector>

namespace {

// German until utlLocalizeInitialise or SetCurrentLanguage sets something else.
quint16 g_currentLanguage = LANG_GERMAN;
std::vector<TLanguageChangeProc> g_languageChangeProcs;
TTranslatorClass g_translatorClass;
std::unique_ptr<TkvcInterfacedObject> g_translator;

// Qt's own texts (file dialogs, standard buttons, context menus of edits)
// follow the interface language: Qt speaks English by itself and German
// through its translation catalogue of the system's Qt.
void followWithQtTexts(quint16 language)
{
    static QPointer<QCoreApplication> app;
    static QPointer<QTranslator> catalogue;
    static quint16 loaded = 0;
    QCoreApplication *current = QCoreApplication::instance();
    // Without an application object nothing is recorded, so a later call still loads the
    // catalogue. The same application with the same language needs no second installation.
    if (!current || (current == app && language == loaded))
        return;
    // The catalogue is a child of the application object and dies with it; the QPointer is then
    // null, which keeps this from deleting it twice.
    if (catalogue) {
        QCoreApplication::removeTranslator(catalogue);
        delete catalogue;
    }
    app = current;
    // Recorded before loading: a catalogue that cannot be loaded is not tried again until the
    // language or the application object changes.
    loaded = language;
    if (language != LANG_GERMAN)
        return;
    auto translator = std::make_unique<QTranslator>();
    if (translator->load(QLocale(QLocale::German), QStringLiteral("qtbase"), QStringLiteral("_"),
                         QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        catalogue = translator.release();
        catalogue->setParent(current);
        QCoreApplication::installTranslator(catalogue);
    }
}

} // namespace

quint16 GetCurrentLanguage()
{
    return g_currentLanguage;
}

quint16 SetCurrentLanguage(quint16 id)
{
    if (id != 0) {
        // Drops the sublanguage: 0x0407 (German, Germany) becomes 7. An unsupported language is
        // stored as well, and LangText then answers German.
        g_currentLanguage = PrimaryLanguage(id);
    } else {
        const quint16 user = PrimaryLanguage(UserDefaultLangID());
        LangidArray supported;
        GetSupportedLanguages(supported);
        // German is first in the list, which makes it the fallback for an unsupported user
        // language.
        g_currentLanguage = supported.contains(user) ? user : supported.first();
    }
    followWithQtTexts(g_currentLanguage);
    return g_currentLanguage;
}

bool GetSupportedLanguages(LangidArray &list)
{
    list = LangidArray{LANG_GERMAN, LANG_ENGLISH};
    return true;
}

void LangText(const QString &german, const QString &english, QString &text)
{
    text = g_currentLanguage == LANG_ENGLISH ? english : german;
}

QString LangText(const QString &german, const QString &english)
{
    return g_currentLanguage == LANG_ENGLISH ? english : german;
}

void SelectLangText(const QString &german, const QString &english, QString &text)
{
    LangText(german, english, text);
}

void RegisterLanguageChangeProc(const TLanguageChangeProc &proc)
{
    if (proc)
        g_languageChangeProcs.push_back(proc);
}

int LanguageChangeProcCount()
{
    return int(g_languageChangeProcs.size());
}

const TLanguageChangeProc &LanguageChangeProc(int index)
{
    // The index runs from 0 to LanguageChangeProcCount() - 1; at() throws std::out_of_range beyond
    // that, and for a negative index too, since the cast makes it huge.
    return g_languageChangeProcs.at(size_t(index));
}

QString MsgDlgCaption(TMsgDlgType type)
{
    switch (type) {
    case mtWarning: return LangText(QStringLiteral("Warnung"), QStringLiteral("Warning"));
    case mtError: return LangText(QStringLiteral("Fehler"), QStringLiteral("Error"));
    case mtInformation: return LangText(QStringLiteral("Information"), QStringLiteral("Information"));
    case mtConfirmation: return LangText(QStringLiteral("Best\u00e4tigen"), QStringLiteral("Confirm"));
    case mtCustom: break;
    }
    return QString();
}

QString MsgDlgButtonCaption(TMsgDlgBtn button)
{
    switch (button) {
    case mbYes: return LangText(QStringLiteral("Ja"), QStringLiteral("&Yes"));
    case mbNo: return LangText(QStringLiteral("Nein"), QStringLiteral("&No"));
    case mbOK: return QStringLiteral("OK");
    case mbCancel: return LangText(QStringLiteral("Abbrechen"), QStringLiteral("Cancel"));
    case mbAbort: return LangText(QStringLiteral("Abbrechen"), QStringLiteral("&Abort"));
    case mbRetry: return LangText(QStringLiteral("&Wiederholen"), QStringLiteral("&Retry"));
    case mbIgnore: return LangText(QStringLiteral("&Ignorieren"), QStringLiteral("&Ignore"));
    case mbAll: return LangText(QStringLiteral("&Alle"), QStringLiteral("&All"));
    case mbNoToAll: return LangText(QStringLiteral("&Alle Nein"), QStringLiteral("N&o to All"));
    case mbYesToAll: return LangText(QStringLiteral("A&lle Ja"), QStringLiteral("Yes to &All"));
    case mbHelp: return LangText(QStringLiteral("&Hilfe"), QStringLiteral("&Help"));
    case mbNone: break;
    }
    return QString();
}

void SetTranslatorClass(const TTranslatorClass &translatorClass)
{
    g_translatorClass = translatorClass;
    if (!translatorClass)
        g_translator.reset();
}

bool HasTranslatorClass()
{
    return static_cast<bool>(g_translatorClass);
}

bool GetTranslator(IKvcTranslator *&translator)
{
    translator = nullptr;
    if (!g_translatorClass)
        return false;
    // A factory that answers null leaves g_translator empty, which ends in the same failure branch
    // as an object without the interface.
    if (!g_translator)
        g_translator.reset(g_translatorClass());
    translator = g_translator ? g_translator->QueryInterface<IKvcTranslator>() : nullptr;
    if (!translator) {
        // Clearing the class as well makes later calls fail at once instead of building and
        // freeing an object each time.
        g_translator.reset();
        g_translatorClass = nullptr;
        return false;
    }
    return true;
}

void utlLocalizeInitialise()
{
    SetCurrentLanguage(0);
    MessageBoxService::setTextProviders(MsgDlgCaption, MsgDlgButtonCaption);
}

void utlLocalizeFinalise()
{
    // The callbacks are withdrawn first, so message boxes no longer call into this unit.
    MessageBoxService::setTextProviders({}, {});
    g_translator.reset();
    g_languageChangeProcs.clear();
}
