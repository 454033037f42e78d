/*
 * Checks the interface language and what depends on it: text selection, the language table,
 * message box captions, Qt's own strings, and the registries for a translator and for language
 * change procedures. The current language and both registries are process-wide, so the fixture
 * puts German and an empty translator class back after each test. Tests that end the localisation
 * by hand start it again before they finish.
 */
#include "FrameworkFixture.h"

#include "common2/core/utlLocalize.h"
#include "common2/core/utlTranslLangs.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QMessageBox>

namespace {

class LanguageFixture : public FrameworkFixture
{
protected:
    // Resets the language and translator while the framework is still up, then lets the base class
    // tear it down.
    void TearDown() override
    {
        SetCurrentLanguage(LANG_GERMAN);
        SetTranslatorClass({});
        FrameworkFixture::TearDown();
    }
};

// Sets the locale variables for one scope and puts them back.
class ScopedLocaleEnv
{
public:
    explicit ScopedLocaleEnv(const char *value)
    {
        // All three variables are removed first, because LC_ALL and LC_MESSAGES take precedence
        // over LANG and would hide the value under test.
        for (const char *v : kVars) {
            m_saved.append(qgetenv(v));
            // Remembered separately, since qgetenv gives empty bytes for an unset variable as well
            // as for an empty one.
            m_set.append(qEnvironmentVariableIsSet(v));
            qunsetenv(v);
        }
        if (value)
            qputenv("LANG", value);
    }
    ~ScopedLocaleEnv()
    {
        // Puts back the difference between unset and empty.
        for (int i = 0; i < 3; ++i) {
            if (m_set.at(i))
                qputenv(kVars[i], m_saved.at(i));
            else
                qunsetenv(kVars[i]);
        }
    }

private:
    static constexpr const char *kVars[3] = {"LC_ALL", "LC_MESSAGES", "LANG"};
    QList<QByteArray> m_saved;
    QList<bool> m_set;
};

} // namespace

using Language = LanguageFixture;

// A full identifier is reduced to its primary language: 0x0409 keeps 9 and 0x0407 keeps 7.
// Language 12 is accepted as current but gets the first, German text; in these rows just 9 selects
// the English one.
TEST_F(Language, LangTextFollowsTheCurrentLanguage)
{
    const struct
    {
        quint16 set;
        quint16 current;
        const char *text;
    } cases[] = {{9, 9, "Yes"}, {7, 7, "Ja"}, {12, 12, "Ja"}, {0x0409, 9, "Yes"}, {0x0407, 7, "Ja"}};
    for (const auto &c : cases) {
        EXPECT_EQ(SetCurrentLanguage(c.set), c.current);
        EXPECT_EQ(GetCurrentLanguage(), c.current);
        QString text;
        LangText("Ja", "Yes", text);
        EXPECT_EQ(text, c.text) << c.set;
        EXPECT_EQ(LangText("Ja", "Yes"), c.text);
        SelectLangText("Ja", "Yes", text);
        EXPECT_EQ(text, c.text);
    }
}

// Passing 0 means taking the language from the environment. English locales give 9; French, the C
// locale and no locale at all give German, as the supported list holds 7 and 9.
TEST_F(Language, UserDefaultLanguageAtStart)
{
    const struct
    {
        const char *lang;
        quint16 expected;
    } cases[] = {{"fr_FR.UTF-8", 7}, {"en_GB.UTF-8", 9}, {"de_AT", 7}, {"C", 7}, {nullptr, 7}};
    for (const auto &c : cases) {
        // Lives for one round, so the variables are restored before the next row sets its own.
        ScopedLocaleEnv env(c.lang);
        EXPECT_EQ(SetCurrentLanguage(0), c.expected) << (c.lang ? c.lang : "(unset)");
    }
    LangidArray list;
    EXPECT_TRUE(GetSupportedLanguages(list));
    EXPECT_EQ(list, (LangidArray{7, 9}));
}

// The first argument of the name lookup is the language being named, the second the one it is
// named in. An unknown language gives "xx", and an unknown naming language falls back to German,
// hence "Türkisch" for 31 and 99.
TEST_F(Language, LanguageTable)
{
    EXPECT_EQ(GetLanguageName(12, 9), "french");
    EXPECT_EQ(GetLanguageName(12, 12), "french");
    EXPECT_EQ(GetLanguageName(99, 7), "xx");
    EXPECT_EQ(GetLanguageName(9, 7), "Englisch");
    EXPECT_EQ(GetLanguageName(7, 21), "niemiecki");
    EXPECT_EQ(GetLanguageName(10, 21), QString::fromUtf8("hiszpański"));
    EXPECT_EQ(GetLanguageName(31, 99), QString::fromUtf8("Türkisch"));
    EXPECT_EQ(LangCodeToLangId("en"), 9);
    // Codes are matched by exact case, and a miss gives 0.
    EXPECT_EQ(LangCodeToLangId("EN"), 0);
    EXPECT_EQ(LangCodeToLangId("sp"), 10);
    EXPECT_EQ(LangIdToLangCode(21), "pl");
    EXPECT_EQ(LangIdToLangCode(99), "xx");
    EXPECT_EQ(FindLanguageIndex(25), 4);
    // A miss gives index 0, not a negative number, so the result can be used as an index without a
    // check.
    EXPECT_EQ(FindLanguageIndex(99), 0);
    // The low ten bits hold the primary language: 0x0C07 & 0x3FF is 7.
    EXPECT_EQ(PrimaryLanguage(0x0C07), 7);
}

TEST_F(Language, MessageBoxesSpeakTheInterfaceLanguage)
{
    const struct
    {
        quint16 lang;
        const char *yes, *no, *caption;
    } cases[] = {{7, "Ja", "Nein", "Best\u00e4tigen"}, {9, "&Yes", "&No", "Confirm"}};
    for (const auto &c : cases) {
        SetCurrentLanguage(c.lang);
        MessageBoxRequest request;
        request.text = "Speichern?";
        request.type = mtConfirmation;
        request.buttons = mbYesNo;
        QMessageBox box;
        // Prepares the box without showing it, so the button texts can be read without user input.
        MessageBoxService::prepareBox(box, request);
        QStringList texts;
        for (QAbstractButton *b : box.buttons())
            texts << b->text();
        EXPECT_TRUE(texts.contains(QString::fromUtf8(c.yes))) << texts.join(",").toStdString();
        EXPECT_TRUE(texts.contains(QString::fromUtf8(c.no)));
        EXPECT_EQ(box.windowTitle(), QString::fromUtf8(c.caption));

        // A box asked without a caption gets the type's caption.
        boxes->answer(mbYes);
        EXPECT_EQ(MessageDlg("Speichern?", mtConfirmation, mbYesNo), mrYes);
        EXPECT_EQ(boxes->last().caption, QString::fromUtf8(c.caption));
    }
    // One button table is checked in both languages, which also shows that captions are looked up
    // at the call and not fixed at the start.
    SetCurrentLanguage(9);
    const struct
    {
        TMsgDlgBtn button;
        const char *de, *en;
    } buttons[] = {{mbOK, "OK", "OK"},
                   {mbCancel, "Abbrechen", "Cancel"},
                   {mbAbort, "Abbrechen", "&Abort"},
                   {mbRetry, "&Wiederholen", "&Retry"},
                   {mbIgnore, "&Ignorieren", "&Ignore"},
                   {mbAll, "&Alle", "&All"},
                   {mbNoToAll, "&Alle Nein", "N&o to All"},
                   {mbYesToAll, "A&lle Ja", "Yes to &All"},
                   {mbHelp, "&Hilfe", "&Help"}};
    for (const auto &b : buttons)
        EXPECT_EQ(MsgDlgButtonCaption(b.button), b.en);
    EXPECT_EQ(MsgDlgCaption(mtWarning), "Warning");
    EXPECT_EQ(MsgDlgCaption(mtError), "Error");
    SetCurrentLanguage(7);
    for (const auto &b : buttons)
        EXPECT_EQ(MsgDlgButtonCaption(b.button), b.de);
    EXPECT_EQ(MsgDlgCaption(mtWarning), "Warnung");
    EXPECT_EQ(MsgDlgCaption(mtError), "Fehler");
    EXPECT_EQ(MsgDlgCaption(mtInformation), "Information");
}

namespace {
// Counts constructions and destructions, to show that one instance is shared and later freed.
// TranslateText returns the key, which makes a call through the interface visible.
class Translator : public IKvcTranslator
{
public:
    Translator() { ++made; }
    ~Translator() override { ++freed; }
    void TranslateText(const QString &key, QObject *, quint16, quint8, QString &text) override { text = key; }
    bool TranslateForm(QObject *, quint16, quint16, quint8) override { return true; }
    bool TranslateComponent(QObject *, quint16, quint16, quint8) override { return true; }
    static int made, freed;
};
int Translator::made = 0;
int Translator::freed = 0;

// Can be registered but does not implement the translator interface, so the lookup has to reject
// it.
class NotATranslator : public TkvcInterfacedObject
{
public:
    ~NotATranslator() override { ++freed; }
    static int freed;
};
int NotATranslator::freed = 0;
} // namespace

TEST_F(Language, QtsOwnTextsFollowTheInterfaceLanguage)
{
    // The texts of Qt's standard buttons and file dialogs.
    const auto cancel = [] { return QCoreApplication::translate("QPlatformTheme", "Cancel"); };
    const auto fileName = [] { return QCoreApplication::translate("QFileDialog", "File &name:"); };
    SetCurrentLanguage(LANG_GERMAN);
    EXPECT_EQ(cancel(), QStringLiteral("Abbrechen"));
    EXPECT_EQ(fileName(), QStringLiteral("Datei&name:"));
    SetCurrentLanguage(LANG_ENGLISH);
    EXPECT_EQ(cancel(), QStringLiteral("Cancel"));
    EXPECT_EQ(fileName(), QStringLiteral("File &name:"));
    // Switching back must replace the English texts again, not just work on the first change.
    SetCurrentLanguage(LANG_GERMAN);
    EXPECT_EQ(cancel(), QStringLiteral("Abbrechen"));
}

TEST_F(Language, TranslatorIsMadeOnceAndKept)
{
    IKvcTranslator *t = nullptr;
    // With no class registered the lookup fails and leaves a null pointer.
    EXPECT_FALSE(GetTranslator(t));
    EXPECT_EQ(t, nullptr);

    Translator::made = Translator::freed = 0;
    RegisterTranslatorClass<Translator>();
    IKvcTranslator *first = nullptr, *second = nullptr;
    ASSERT_TRUE(GetTranslator(first));
    ASSERT_TRUE(GetTranslator(second));
    // The second request returns the instance from the first, so callers share one translator and
    // do not own it.
    EXPECT_EQ(first, second);
    EXPECT_EQ(Translator::made, 1);
    QString text;
    first->TranslateText("Form.Caption", nullptr, 9, 0, text);
    EXPECT_EQ(text, "Form.Caption");
    // Ending the localisation frees the kept instance, after which the pointers above must not be
    // used.
    utlLocalizeFinalise();
    EXPECT_EQ(Translator::freed, 1);
    utlLocalizeInitialise();

    NotATranslator::freed = 0;
    RegisterTranslatorClass<NotATranslator>();
    // The unsuitable object is freed at once and its class is unregistered, so later requests do
    // not construct it again.
    EXPECT_FALSE(GetTranslator(t));
    EXPECT_EQ(NotATranslator::freed, 1);
    EXPECT_FALSE(HasTranslatorClass());
}

TEST_F(Language, LanguageChangeListIsKeptUntilTheEnd)
{
    int called = 0;
    // The procedure refers to a local counter, so it has to leave the list before the test
    // returns.
    RegisterLanguageChangeProc([&]() { ++called; });
    EXPECT_EQ(LanguageChangeProcCount(), 1);
    SetCurrentLanguage(9);
    // Changing the language does not run the list by itself. The procedures are kept for a caller
    // to fetch by index and run, as the next line does.
    EXPECT_EQ(called, 0);
    LanguageChangeProc(0)();
    EXPECT_EQ(called, 1);
    // The end empties the list, which also removes the reference to the local counter.
    utlLocalizeFinalise();
    EXPECT_EQ(LanguageChangeProcCount(), 0);
    utlLocalizeInitialise();
}
