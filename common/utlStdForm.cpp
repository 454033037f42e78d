/*
 * Builds forms in their second construction phase, reports document windows to the main window and
 * switches the language of the open windows. initialise() drives a form through loading, creation,
 * defaults and AfterConstruction, and virtual methods fill in the steps. A document window stays
 * hidden until it has been created, translated and announced, in that order. A language switch
 * visits the MDI children first and the main window last.
 */
#include "common/utlStdForm.h"
#include "common2/core/kvcCommonComp.h"
#include "common2/core/utlLocalize.h"
#include "common2/core/utlTranslLangs.h"
#include "platform/widgets/Messages.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScopeGuard>

namespace {

// Sends a notice message with the window and its Name as text.
void notifyByMessage(QWidget *main, int msg, QWidget *form)
{
    // The receiver gets the address of this local string, so it must read the name during the call
    // and keep no pointer to it.
    const QString name = form->objectName();
    SendMessage(main, msg, reinterpret_cast<qintptr>(form), reinterpret_cast<qintptr>(&name));
}
}

// --- TkvcEachForm -------------------------------------------------------------

TkvcEachForm::TkvcEachForm(QWidget *parent) : TForm(parent)
{
    m_language = kvcDesignLanguage;
}

TkvcEachForm::~TkvcEachForm() = default;

void TkvcEachForm::initialise()
{
    if (m_initialised)
        return;
    // Set before any work, so that showing the window while it loads, which reaches initialise()
    // again through EnsureCreated, does not create it a second time.
    m_initialised = true;
    LoadResource();
    if (OldCreateOrder)
        DoCreate();
    InitDefaults();
    AfterConstruction();
}

void TkvcEachForm::AfterConstruction()
{
    if (!OldCreateOrder)
        DoCreate();
}

void TkvcEachForm::CallTranslateFormProc(quint16 newLang, quint16 oldLang, TTranslateFormProcContext context)
{
    TkvcFramework *fw = KvcFramework();
    if (fw && fw->TranslateFormProc)
        fw->TranslateFormProc(this, newLang, oldLang, context);
}

void TkvcEachForm::DoCreate()
{
    if (!m_translatedOnce)
        CallTranslateFormProc(m_language, m_language, tfcBeforeFormCreate);
    FormCreate();
}

void TkvcEachForm::SetLanguage(quint16 language)
{
    if (language == m_language)
        return;
    m_translating = true;
    // Runs on every way out, also on an exception. m_translatedOnce changes only then, so the
    // event below can still tell the first translation (tfcAfterFormCreate) from a later one
    // (tfcNone).
    const auto translated = qScopeGuard([this] {
        m_translatedOnce = true;
        m_translating = false;
    });
    IKvcTranslator *translator = nullptr;
    if (GetTranslator(translator) && translator)
        translator->TranslateForm(this, language, m_language, 2);
    CallTranslateFormProc(language, m_language, m_translatedOnce ? tfcNone : tfcAfterFormCreate);
    // Stored last: translator and event need the old language as their starting point, and a
    // translation that throws leaves it unchanged.
    m_language = language;
}

void TkvcEachForm::Retranslate()
{
    if (!m_translating)
        SetLanguage(m_language);
}

void TkvcEachForm::QueryAllowed(bool &) {}
void TkvcEachForm::PermissionsChanged() {}

void TkvcEachForm::InitDefaults()
{
    if ((HelpType() == htKeyword && HelpKeyword().isEmpty()) || (HelpType() == htContext && HelpContext() == 0)) {
        SetHelpType(htContext);
        SetHelpContext(1);
    }
    SetLanguage(GetCurrentLanguage());
    // SetLanguage returns at once when the program runs in the window's present language, at first
    // 7, so the event is raised here with equal languages. After a real change SetLanguage has
    // raised it already.
    if (!m_translatedOnce)
        CallTranslateFormProc(m_language, m_language, tfcAfterFormCreate);
}

// --- TkvcForm -------------------------------------------------------------------

TkvcForm::TkvcForm(QWidget *parent) : TkvcEachForm(parent)
{
    // Must stay set: AfterConstruction of this class does not call the base's, so DoCreate is
    // reached only through the OldCreateOrder branch of initialise().
    OldCreateOrder = true;
    SetFormStyle(fsMDIChild);
    SetVisibleStateFlag(true);
}

TkvcForm::~TkvcForm()
{
    if (QWidget *main = Application::MainForm(); main && main != this) {
        if (auto *list = dynamic_cast<IKvcWindowList *>(main))
            list->FormDestroyed(this);
        else
            notifyByMessage(main, WM_KVC_FORMDESTROYED, this);
    }
}

void TkvcForm::SetFormImage(TImageList *imageList, int index)
{
    m_mainImageList = imageList;
    m_mainImageIndex = index;
    // Set after creation, the picture still becomes the window's icon.
    if (imageList) {
        const QIcon icon = imageList->Icon(index);
        if (!icon.isNull())
            setWindowIcon(icon);
    }
}

void TkvcForm::DefineImages()
{
    TkvcFramework *fw = KvcFramework();
    if (!fw || !fw->DefineImageProcedure)
        return;
    // The event changes plain variables, which the QPointer members cannot stand in for, so each
    // pair goes through locals and is copied back.
    TImageList *list = m_mainImageList;
    int index = m_mainImageIndex;
    fw->DefineImageProcedure(this, list, index, dipcMainIcon);
    m_mainImageList = list;
    m_mainImageIndex = index;
    list = m_formImageList;
    index = m_formImageIndex;
    fw->DefineImageProcedure(this, list, index, dipcFormIcon);
    m_formImageList = list;
    m_formImageIndex = index;
}

void TkvcForm::DoCreate()
{
    // The wish to be visible moves into m_showAfterCreation and the flag is cleared, so FormCreate
    // works on a hidden window. AfterConstruction collects a wish that FormCreate itself sets.
    m_showAfterCreation = m_showAfterCreation || VisibleStateFlag();
    SetVisibleStateFlag(false);
    TkvcFramework *fw = KvcFramework();
    // The images are asked for once per creation: before FormCreate normally, after it with
    // fwForceDefineImageProc.
    const bool force = fw && fw->Options.testFlag(fwForceDefineImageProc);
    if (fw && !force)
        DefineImages();
    TkvcEachForm::DoCreate();
    if (force)
        DefineImages();
    // The icon: the form image, overridden by the main image when both are set.
    if (!testAttribute(Qt::WA_SetWindowIcon)) {
        // Qt sets WA_SetWindowIcon when an icon is assigned, for example by SetFormImage during
        // FormCreate; such an icon is kept.
        QIcon icon;
        if (m_formImageList)
            icon = m_formImageList->Icon(m_formImageIndex);
        if (m_mainImageList) {
            const QIcon main = m_mainImageList->Icon(m_mainImageIndex);
            if (!main.isNull())
                icon = main;
        }
        if (!icon.isNull())
            setWindowIcon(icon);
    }
}

void TkvcForm::CreateParams()
{
    if (FormStyle() != fsMDIChild || !KvcFramework())
        return;
    switch (KvcFramework()->defaultOpenWindowOption) {
    case wooMaximize: SetWindowState(wsMaximized); break;
    case wooNormal:
    case wooReg: SetWindowState(wsNormal); break;
    case wooAsPrevious: {
        // The window opened before this one decides; without one, maximized.
        TForm *previous = nullptr;
        for (TForm *form : Application::MDIChildren())
            if (form != this) {
                previous = form;
                break;
            }
        if (!previous) {
            SetWindowState(wsMaximized);
        } else {
            QMdiSubWindow *frame = previous->MDISubWindow();
            const bool maximized = frame ? frame->isMaximized() : previous->WindowState() == wsMaximized;
            SetWindowState(maximized ? wsMaximized : wsNormal);
        }
        break;
    }
    }
}

void TkvcForm::AfterConstruction()
{
    m_showAfterCreation = m_showAfterCreation || VisibleStateFlag();
    SetVisibleStateFlag(false);
    setVisible(false);
    RegisterWithMainForm();
}

void TkvcForm::RegisterWithMainForm()
{
    // Called with its class name because this class's own InitDefaults is empty. Running it here
    // puts the translation after FormCreate and before the announcement, so the main window can
    // read texts already translated.
    TkvcEachForm::InitDefaults();
    QWidget *main = Application::MainForm();
    if (!m_registered && main && main != this) {
        if (auto *list = dynamic_cast<IKvcWindowList *>(main))
            list->FormCreated(this);
        else
            notifyByMessage(main, WM_KVC_FORMCREATED, this);
        m_registered = true;
    }
    if (m_showAfterCreation) {
        CreateParams();
        setVisible(true);
    }
}

void TkvcForm::Activate()
{
    if (QWidget *main = Application::MainForm(); main && main != this) {
        if (auto *list = dynamic_cast<IKvcWindowList *>(main))
            list->FormActivated(this);
        else
            notifyByMessage(main, WM_KVC_FORMACTIVATED, this);
    }
    TForm::Activate();
}

// --- the language switch -----------------------------------------------------------

void SwitchApplicationLanguage(quint16 language)
{
    QWidget *main = Application::MainForm();
    // Hold the main window's drawing while every window changes its texts.
    const bool wasEnabled = main && main->updatesEnabled();
    if (main)
        main->setUpdatesEnabled(false);
    // Turns drawing on again at every exit, but only if it was on before; a window whose updates
    // were already off keeps them off.
    struct Unlock
    {
        QWidget *w;
        bool enabled;
        ~Unlock()
        {
            if (w && enabled)
                w->setUpdatesEnabled(true);
        }
    } unlock{main, wasEnabled};

    const quint16 previous = GetCurrentLanguage();
    const quint16 current = SetCurrentLanguage(language);
    if (TkvcFramework *fw = KvcFramework())
        fw->SetDefaultLanguage(LangIdToLangCode(current));
    if (!main)
        return;
    QList<QWidget *> windows;
    for (TForm *form : Application::MDIChildren())
        windows.append(form);
    windows.append(main);
    // Guarded pointers, since a window may be deleted while an earlier one handles its language
    // change.
    for (const QPointer<QWidget> &w : QList<QPointer<QWidget>>(windows.begin(), windows.end())) {
        if (!w)
            continue;
        if (auto *form = qobject_cast<TkvcEachForm *>(w.data()))
            form->SetLanguage(current);
        else
            SendMessage(w, WM_KVC_LANGUAGECHANGED, current, previous);
    }
}
