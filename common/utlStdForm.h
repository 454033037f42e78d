#pragma once
// The base forms of the framework's windows.
//
// TkvcEachForm is the base of every dialog and of the main window: it gives
// the window a language of its own (German, the design language, at first),
// translates it when it is created and whenever the interface language
// changes, lets the application take part through the framework component's
// TranslateFormProc event, and gives it help context 1 when it has none.
//
// TkvcForm is the base of the document windows: built hidden, it receives its
// icon through the framework's DefineImageProcedure event, is translated and
// announced to the main window (IKvcWindowList, or messages 2437-2439), and
// only then becomes visible in the main window's MDI area.
//
// Construction has two phases, since a C++ constructor cannot reach the
// overrides of a derived class: construct, then call initialise() (or use
// CreateForm<F>(...), which does both). initialise() loads the window's
// design (LoadResource, usually Ui::setupUi), runs DoCreate (the OnCreate
// handler FormCreate) and InitDefaults in the platform's order.
#include "common/utlStdFormIntf.h"
#include "common2/core/kvcFramework.h"
#include "platform/vcl/ImgList.h"
#include "platform/widgets/Forms.h"

#include <QPointer>
#include <memory>

// Messages of the document windows and the language switch (WM_USER + n).
constexpr int WM_KVC_FORMCREATED = 2437;
constexpr int WM_KVC_FORMDESTROYED = 2438;
constexpr int WM_KVC_FORMACTIVATED = 2439;
constexpr int WM_KVC_LANGUAGECHANGED = 2440;

// The design language of every window.
constexpr quint16 kvcDesignLanguage = 7;

class TkvcEachForm : public TForm, public IKvcFormNotify, public IKvcTranslatable
{
    Q_OBJECT
public:
    explicit TkvcEachForm(QWidget *parent = nullptr);
    ~TkvcEachForm() override;

    // The second phase of construction; runs once.
    void initialise();
    bool Initialised() const { return m_initialised; }

    // The language in which the window's texts stand now.
    quint16 Language() const { return m_language; }
    bool Translating() const { return m_translating; }
    bool TranslatedOnce() const { return m_translatedOnce; }

    // IKvcTranslatable
    void Retranslate() override;
    void SetLanguage(quint16 language) override;
    // IKvcFormNotify: empty in the base.
    void QueryAllowed(bool &allowed) override;
    void PermissionsChanged() override;
    virtual void InitDefaults();

    // With it set, OnCreate runs before InitDefaults (inside the platform's
    // constructor); without it, after. Document windows always set it.
    bool OldCreateOrder = false;
    // Alignment order of the main window (left and right panels first).
    bool LeftRightFirst = false;

protected:
    // Builds the window's components (Ui::setupUi(this)); empty in the base.
    virtual void LoadResource() {}
    // The window's OnCreate handler; empty in the base.
    virtual void FormCreate() {}
    // Runs the before-creation translation call, then FormCreate.
    virtual void DoCreate();
    // What follows the platform's constructor; runs DoCreate for a window
    // without OldCreateOrder.
    virtual void AfterConstruction();
    // A window shown before initialise() was called finishes it first.
    void EnsureCreated() override { initialise(); }
    // Calls the framework's TranslateFormProc when it is assigned.
    void CallTranslateFormProc(quint16 newLang, quint16 oldLang, TTranslateFormProcContext context);

private:
    bool m_initialised = false;
    quint16 m_language = kvcDesignLanguage;
    bool m_translating = false;
    bool m_translatedOnce = false;
};

class TkvcForm : public TkvcEachForm
{
    Q_OBJECT
public:
    explicit TkvcForm(QWidget *parent = nullptr);
    ~TkvcForm() override;

    // The image of the window on the window bar (its dipcMainIcon pair).
    void SetFormImage(TImageList *imageList, int index);
    TImageList *MainImageList() const { return m_mainImageList; }
    int MainImageIndex() const { return m_mainImageIndex; }
    TImageList *FormImageList() const { return m_formImageList; }
    int FormImageIndex() const { return m_formImageIndex; }

    // The text of the window's button on the window bar.
    virtual QString GetWindowCaption() const { return Caption(); }
    // Empty: a document window runs the base's defaults when it registers.
    void InitDefaults() override {}
    bool Registered() const { return m_registered; }

protected:
    void DoCreate() override;
    void AfterConstruction() override;
    // The OnActivate handler: tells the main window, then calls the
    // window's own handler.
    void Activate() override;
    // The window state a new document window opens in.
    void CreateParams();

private:
    void DefineImages();
    void RegisterWithMainForm();

    bool m_registered = false;
    bool m_showAfterCreation = false;
    QPointer<TImageList> m_mainImageList;
    int m_mainImageIndex = -1;
    QPointer<TImageList> m_formImageList;
    int m_formImageIndex = -1;
};

// Builds a window in both phases; deletes it again when its creation fails.
template <class F, class... Args> F *CreateForm(Args &&...args)
{
    std::unique_ptr<F> form(new F(std::forward<Args>(args)...));
    form->initialise();
    return form.release();
}

// Switches the program and every open window to another interface language.
void SwitchApplicationLanguage(quint16 language);
