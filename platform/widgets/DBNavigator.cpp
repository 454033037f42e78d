/*
 * Builds a bar of tool buttons that move through and edit a dataset, and keeps their enabled state
 * in step with it. A click goes to Click, which runs the button's own OnClick or, without one,
 * runStyle; that offers the action to the navigator's OnButtonAction before it touches the
 * dataset. Changes of the dataset come back through Link to UpdateButtons, which works out the
 * state of every button anew. The filter command is one static handler shared by all navigators,
 * and a filter button does nothing by itself until it is installed.
 */
#include "platform/widgets/DBNavigator.h"
#include "platform/widgets/Forms.h"
#include "platform/win/MessageBoxService.h"

#include <QHBoxLayout>
#include <QStyle>

namespace {
TwwNavButton::FilterDialogHandler &filterHandler()
{
    // Created on first use, so the handler can be installed at any time, even while other static
    // objects are still being built.
    static TwwNavButton::FilterDialogHandler handler;
    return handler;
}

QStyle::StandardPixmap standardImage(TwwNavButtonStyle style)
{
    switch (style) {
    case nbsFirst: return QStyle::SP_MediaSkipBackward;
    case nbsPrior: return QStyle::SP_ArrowLeft;
    case nbsNext: return QStyle::SP_ArrowRight;
    case nbsLast: return QStyle::SP_MediaSkipForward;
    case nbsInsert: return QStyle::SP_FileIcon;
    case nbsDelete: return QStyle::SP_TrashIcon;
    case nbsEdit: return QStyle::SP_FileDialogDetailedView;
    case nbsPost: return QStyle::SP_DialogApplyButton;
    case nbsCancel: return QStyle::SP_DialogCancelButton;
    case nbsRefresh: return QStyle::SP_BrowserReload;
    case nbsFilterDialog: return QStyle::SP_FileDialogContentsView;
    case nbsSearchDialog: return QStyle::SP_FileDialogContentsView;
    // Stands for "no standard picture": SetImageIndex tests for this value and then leaves the
    // icon empty. The page, bookmark and custom styles end here.
    default: return QStyle::SP_CustomBase;
    }
}
} // namespace

// =====================================================================================
class TwwDBNavigator::Link : public TDataLink
{
public:
    explicit Link(TwwDBNavigator *nav) : m_nav(nav) {}
    bool destroying = false;

protected:
    void ActiveChanged() override { update(); }
    void DataSetChanged() override { update(); }
    void DataSetScrolled(int) override { update(); }
    void EditingChanged() override { update(); }

private:
    void update()
    {
        if (!destroying)
            m_nav->UpdateButtons();
    }
    TwwDBNavigator *m_nav;
};

// =====================================================================================
TwwNavButton::TwwNavButton(TwwDBNavigator *navigator, TwwNavButtonStyle style)
    : QToolButton(navigator), m_navigator(navigator), m_style(style)
{
    setAutoRaise(true);
    // -1 lies in no image list, so the button starts with the standard picture of its style.
    SetImageIndex(-1);
    // A command that fails (a post refused by the database) is reported; the
    // record and its edits stay.
    connect(this, &QToolButton::clicked, this, [this] { Application::Guarded([this] { Click(); }); });
}

void TwwNavButton::SetImageIndex(int index)
{
    // The index is kept even when the list is too short for it. With 5 images, index 5 falls back
    // to the standard picture, and SetImages with a longer list can show it later.
    m_imageIndex = index;
    TImageList *images = m_navigator ? m_navigator->Images() : nullptr;
    if (images && index >= 0 && index < images->Count())
        setIcon(images->Icon(index));
    else if (standardImage(m_style) != QStyle::SP_CustomBase)
        setIcon(style()->standardIcon(standardImage(m_style)));
    else
        setIcon(QIcon());
    showCaptionWithoutPicture();
}

void TwwNavButton::SetCaption(const QString &caption)
{
    m_caption = caption;
    showCaptionWithoutPicture();
}

void TwwNavButton::showCaptionWithoutPicture()
{
    // A button without a picture would be an empty square.
    if (icon().isNull()) {
        // Without a caption the hint serves as the text, which is why event has to watch for a
        // changed hint.
        setText(m_caption.isEmpty() ? toolTip() : m_caption);
        setToolButtonStyle(Qt::ToolButtonTextOnly);
    } else {
        setToolButtonStyle(Qt::ToolButtonIconOnly);
    }
}

bool TwwNavButton::event(QEvent *event)
{
    const bool result = QToolButton::event(event);
    // The hint is usually set after the constructor has chosen the text, so the text is worked out
    // again. A caption of its own takes precedence and needs no update.
    if (event->type() == QEvent::ToolTipChange && m_caption.isEmpty())
        showCaptionWithoutPicture();
    return result;
}

void TwwNavButton::SetStyle(TwwNavButtonStyle style)
{
    if (m_style == style)
        return;
    m_style = style;
    // Setting the same index again makes the choice of picture run for the new style. A picture
    // from the navigator's list stays as it was.
    SetImageIndex(m_imageIndex);
}

void TwwNavButton::SetFilterDialogHandler(FilterDialogHandler handler)
{
    filterHandler() = std::move(handler);
}
const TwwNavButton::FilterDialogHandler &TwwNavButton::GetFilterDialogHandler()
{
    return filterHandler();
}

void TwwNavButton::Click()
{
    // Qt sends no clicks from a disabled button, but code may call Click directly; the same rule
    // then holds.
    if (!isEnabled())
        return;
    if (OnClick) {
        OnClick(this);
        return;
    }
    runStyle();
}

void TwwNavButton::runStyle()
{
    // Asked before the dataset is looked at, so the hook can also act when there is no open
    // dataset.
    if (m_navigator && m_navigator->OnButtonAction && m_navigator->OnButtonAction(this))
        return;
    TDataSet *ds = m_navigator ? m_navigator->DataSet() : nullptr;
    // Handled ahead of the Active test: the handler gets the data source, whatever state its
    // dataset is in.
    if (m_style == nbsFilterDialog) {
        if (filterHandler() && m_navigator)
            filterHandler()(this, m_navigator->DataSource());
        return;
    }
    if (!ds || !ds->Active())
        return;
    switch (m_style) {
    case nbsFirst: ds->First(); break;
    case nbsPrior: ds->Prior(); break;
    case nbsNext: ds->Next(); break;
    case nbsLast: ds->Last(); break;
    // A page is a fixed step of ten records, whatever a grid beside the bar shows.
    case nbsPriorPage: ds->MoveBy(-10); break;
    case nbsNextPage: ds->MoveBy(10); break;
    case nbsInsert: ds->Insert(); break;
    case nbsDelete:
        // m_navigator needs no test here, since ds can only have come from it.
        if (m_navigator->ConfirmDeleteRecord())
            ds->Delete();
        break;
    case nbsEdit: ds->Edit(); break;
    case nbsPost: ds->Post(); break;
    case nbsCancel: ds->Cancel(); break;
    case nbsRefresh: ds->Refresh(); break;
    default: break;
    }
}

// =====================================================================================
TwwDBNavigator::TwwDBNavigator(QWidget *parent) : QWidget(parent), m_link(std::make_unique<Link>(this))
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(1);
    // The stretch stays the last item and pushes the buttons to the left; AddButton relies on it
    // being there.
    layout->addStretch(1);
}

TwwDBNavigator::~TwwDBNavigator()
{
    // Members go in reverse order of declaration, so m_buttons is destroyed before m_link. An
    // event raised while the link is taken down would otherwise make UpdateButtons walk a list
    // that no longer exists.
    m_link->destroying = true;
}

TDataSource *TwwDBNavigator::DataSource() const
{
    return m_link->DataSource();
}

void TwwDBNavigator::SetDataSource(TDataSource *source)
{
    m_link->SetDataSource(source);
    UpdateButtons();
}

QObject *TwwDBNavigator::dataSourceObject() const
{
    return DataSource();
}
TDataSet *TwwDBNavigator::DataSet() const
{
    return m_link->DataSet();
}

TwwNavButton *TwwDBNavigator::AddButton(TwwNavButtonStyle style, const QString &name)
{
    auto *button = new TwwNavButton(this, style);
    button->setObjectName(name);
    auto *box = static_cast<QHBoxLayout *>(layout());
    // Inserts before the stretch: with three buttons the count is 4, and the new one goes to
    // position 3.
    box->insertWidget(box->count() - 1, button);
    // The list holds plain pointers and Qt owns the buttons as children of the bar, so a button
    // has to stay alive as long as the bar uses it.
    m_buttons.append(button);
    UpdateButtons();
    return button;
}

void TwwDBNavigator::AddStandardButtons()
{
    static const struct
    {
        TwwNavButtonStyle style;
        const char *name;
    } kButtons[] = {
        {nbsFirst, "navb_First"},
        {nbsPrior, "navb_Prior"},
        {nbsNext, "navb_Next"},
        {nbsLast, "navb_Last"},
        {nbsInsert, "navb_Insert"},
        {nbsDelete, "navb_Delete"},
        {nbsEdit, "navb_Edit"},
        {nbsPost, "navb_Post"},
        {nbsCancel, "navb_Cancel"},
        {nbsRefresh, "navb_Refresh"},
        {nbsFilterDialog, "navb_FilterDialog"},
    };
    for (const auto &b : kButtons)
        AddButton(b.style, QString::fromLatin1(b.name));
}

TwwNavButton *TwwDBNavigator::ButtonByName(const QString &name) const
{
    for (TwwNavButton *b : m_buttons)
        if (b->objectName().compare(name, Qt::CaseInsensitive) == 0)
            return b;
    return nullptr;
}

bool TwwDBNavigator::ConfirmDeleteRecord(const QString &question) const
{
    if (!ConfirmDelete)
        return true;
    MessageBoxRequest request;
    request.text = question.isEmpty() ? QStringLiteral("Delete record?") : question;
    request.type = mtConfirmation;
    request.buttons = mbOKCancel;
    request.defaultButton = mbOK;
    const TMsgDlgBtn answer = MessageBoxService::ask(const_cast<TwwDBNavigator *>(this), request);
    // Yes counts as consent too, although the request offers only OK and Cancel.
    return answer == mbOK || answer == mbYes;
}

void TwwDBNavigator::SetImages(TImageList *images)
{
    m_images = images;
    // Each button looks up its own index again, because the icon was copied from the earlier list
    // when it was set.
    for (TwwNavButton *b : m_buttons)
        b->SetImageIndex(b->ImageIndex());
}

void TwwDBNavigator::UpdateButtons()
{
    TDataSet *ds = DataSet();
    // The three flags are false without an open dataset, and each use of ds below stands behind
    // one of them, so a null ds is never followed.
    const bool active = ds && ds->Active();
    const bool editing = active && ds->IsEditing();
    const bool canModify = active && ds->CanModify();
    for (TwwNavButton *b : m_buttons) {
        bool enabled = active;
        switch (b->Style()) {
        case nbsFirst:
        case nbsPrior:
        // Moving is blocked while a record is being edited; the user has to choose Post or Cancel
        // first.
        case nbsPriorPage: enabled = active && !editing && !ds->Bof(); break;
        case nbsNext:
        case nbsLast:
        case nbsNextPage: enabled = active && !editing && !ds->Eof(); break;
        case nbsInsert: enabled = canModify && !editing; break;
        case nbsDelete: enabled = canModify && !editing && !ds->IsEmpty(); break;
        case nbsEdit: enabled = canModify && !editing && !ds->IsEmpty(); break;
        case nbsPost:
        case nbsCancel: enabled = editing; break;
        case nbsRefresh: enabled = active && !editing; break;
        case nbsFilterDialog:
        case nbsSearchDialog: enabled = active && !editing; break;
        // The remaining styles do not depend on the dataset and stay enabled even without one,
        // unless the hook decides otherwise.
        default: enabled = true; break;
        }
        // The hook changes the state through the reference, and whatever it leaves in enabled is
        // applied.
        if (OnButtonEnabled)
            OnButtonEnabled(b, enabled);
        b->setEnabled(enabled);
    }
}
