#pragma once
// The interface language of the running program (7 German, 9 English), the
// one routine through which every bilingual text is chosen, the texts of the
// message boxes in that language, and the translator of the windows.
#include "common2/core/utlStdKvcProperties.h"
#include "common2/core/utlTranslLangs.h"
#include "platform/win/MessageBoxService.h"

#include <QString>
#include <QVector>
#include <functional>

class QObject;

using LangidArray = QVector<quint16>;

// The current interface language.
quint16 GetCurrentLanguage();
// A non-zero id is stored as its primary language without further check; 0
// takes the user's default language, or German when that is not supported.
// Answers the new current language.
quint16 SetCurrentLanguage(quint16 id);
// [7, 9]; always True.
bool GetSupportedLanguages(LangidArray &list);

// The English text when the current language is 9, the German one otherwise.
void LangText(const QString &german, const QString &english, QString &text);
QString LangText(const QString &german, const QString &english);
void SelectLangText(const QString &german, const QString &english, QString &text);

// Procedures other units register to hear of a language change; kept until
// finalisation (the language switch itself does not call them).
using TLanguageChangeProc = std::function<void()>;
void RegisterLanguageChangeProc(const TLanguageChangeProc &proc);
int LanguageChangeProcCount();
const TLanguageChangeProc &LanguageChangeProc(int index);

// Message-box texts in the current language.
QString MsgDlgCaption(TMsgDlgType type);
QString MsgDlgButtonCaption(TMsgDlgBtn button);

// The translation interface of the windows; the translation unit registers
// the class that answers it.
class IKvcTranslator : public virtual TkvcInterfacedObject
{
public:
    virtual void TranslateText(const QString &key, QObject *owner, quint16 lang, quint8 reserved, QString &text) = 0;
    virtual bool TranslateForm(QObject *form, quint16 newLang, quint16 oldLang, quint8 flags) = 0;
    virtual bool TranslateComponent(QObject *component, quint16 newLang, quint16 oldLang, quint8 flags) = 0;
};

// Makes the translator instance; an empty function clears the registration.
using TTranslatorClass = std::function<TkvcInterfacedObject *()>;
void SetTranslatorClass(const TTranslatorClass &translatorClass);
template <class T> void RegisterTranslatorClass()
{
    SetTranslatorClass([]() -> TkvcInterfacedObject * { return new T(); });
}
bool HasTranslatorClass();
// The one translator instance, made on first use and kept; False when no
// class is registered or the instance does not offer IKvcTranslator (the
// instance is then freed and the registration cleared).
bool GetTranslator(IKvcTranslator *&translator);

// Unit start and end: the start takes the user's default language and gives
// the message boxes their texts; the end frees the translator and empties
// the language-change list.
void utlLocalizeInitialise();
void utlLocalizeFinalise();
