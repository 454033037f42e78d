#pragma once
// TkvcFramework: the framework component that the application places once
// on its main window. Its properties configure the framework; its events let
// the application answer the framework's questions. It registers itself in
// FrameworkGlobals.Framework when created and clears that when destroyed.
#include "common2/core/kvcCommonComp.h"
#include "platform/vcl/Graphics.h"
#include "platform/vcl/ImgList.h"
#include "platform/vcl/Menus.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>

class QWidget;

// The image a window asks for: its main image (window bar) or its form icon.
enum TDefImgProcContext { dipcMainIcon, dipcFormIcon };
// The context of a window's translation: a set of these flags; the empty set
// (tfcNone) is a later change of the language.
enum TTranslateFormProcContextFlag { tfcNone = 0, tfcBeforeFormCreate = 0x1, tfcAfterFormCreate = 0x2 };
using TTranslateFormProcContext = int;

using TCreateFormExFunction = std::function<void(QWidget *form, void *editResources)>;
using TOnFormHelpFunction = std::function<bool(QWidget *form, quint16 command, int data, bool &callHelp)>;
using TOnFormHelpExFunction = std::function<bool(QWidget *form, QObject *activeControl, bool &callHelp)>;
using TOnMapHelpProc = std::function<void(QWidget *form, int helpContext, const QString &helpKeyword,
                                          QObject *activeControl, QString &topic)>;
using TSetReportLogoFunction = std::function<bool(TPicture *picture, const QString &reportName, int which)>;
using TDeclareLogosProcedure = std::function<void(QWidget *form)>;
using TDefineImageIndexProcedure = std::function<void(QWidget *form, int &imageIndex, QObject *button)>;
using TDefineImageProcedure =
    std::function<void(QWidget *form, TImageList *&imageList, int &imageIndex, TDefImgProcContext context)>;
using TOnSetDefaultLanguage = std::function<void(const QString &oldLanguage, QString &newLanguage)>;
using TGetKvcDBFrameworkFunc = std::function<bool(TkvcDBFramework *&dbFramework, QObject *component)>;
using TTranslateFormProc =
    std::function<void(QWidget *form, quint16 languageId, quint16 oldLanguageId, TTranslateFormProcContext context)>;

class TkvcFramework : public QObject
{
    Q_OBJECT
public:
    explicit TkvcFramework(QObject *owner = nullptr);
    ~TkvcFramework() override;

    // Called once after the properties are set (as the platform does after
    // reading a form): installs the menu-image event, fills an empty
    // Customer with "unknown" and tells FrameworkLoadedProc.
    void Loaded();
    bool IsLoaded() const { return m_loaded; }

    // Lets DefineNavigatorImagesProcedure change the index; an index of 0 to
    // 999 then puts defaultImageList on the item's menu and the index on the item.
    void SetMenuItemImage(TMenuItem *item, int imageIndex);

    // --- properties ---------------------------------------------------------------
    QString defaultLookupTitle;
    TImageList *defaultImageList() const { return m_defaultImageList; }
    void SetDefaultImageList(TImageList *list);
    TImageList *defaultGridTitleImageList() const { return m_defaultGridTitleImageList; }
    void SetDefaultGridTitleImageList(TImageList *list);
    TkvcFrameworkOptions Options;
    TDebugOptions DebugOptions() const { return m_debugOptions; }
    // Keeps only doEnable to doStrongDebug; doStrongDebug brings doWriteLog.
    void SetDebugOptions(TDebugOptions options);
    quint32 LogContextMask = 1;
    QString Customer = QStringLiteral("KVC");
    TOpenWindowOption defaultOpenWindowOption = wooAsPrevious;
    TActionOnException defaultActionOnException = aoeContinue;
    TCreateFormExFunction CreateFormEx;
    QString defaultLanguage() const { return m_defaultLanguage; }
    // A changed value is first shown to OnSetDefaultLanguage, which may change it.
    void SetDefaultLanguage(const QString &language);
    QString begriffLanguage = QStringLiteral("de");
    TOnFormHelpFunction OnFormHelpFunction;
    TOnFormHelpExFunction OnFormHelpExFunction;
    TOnMapHelpProc OnMapHelpProc;
    TSetReportLogoFunction SetReportLogoFunction;
    TDeclareLogosProcedure DeclareLogosProcedure;
    TDefineImageIndexProcedure DefineNavigatorImagesProcedure;
    TDefineImageProcedure DefineImageProcedure;
    TOnSetDefaultLanguage OnSetDefaultLanguage;
    TGetKvcDBFrameworkFunc GetKvcDBFrameworkFunc;
    TTranslateFormProc TranslateFormProc;
    TFormsOptions FormsOptions;
    TReportOptions ReportOptions;

private:
    QPointer<TImageList> m_defaultImageList;
    QPointer<TImageList> m_defaultGridTitleImageList;
    TDebugOptions m_debugOptions;
    QString m_defaultLanguage = QStringLiteral("de");
    bool m_loaded = false;
};
