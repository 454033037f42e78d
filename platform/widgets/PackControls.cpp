/*
 * Paints a caption inside a framed panel, and recognises pack controls by class info in their meta
 * object rather than by type.
 */
#include "platform/widgets/PackControls.h"

#include <QMetaClassInfo>
#include <QPainter>
#include <QStyle>

TPanel::TPanel(QWidget *parent) : QFrame(parent)
{
    setFrameStyle(QFrame::Panel | QFrame::Raised);
}

void TPanel::setCaption(const QString &caption)
{
    if (caption == m_caption)
        return;
    m_caption = caption;
    update();
}

void TPanel::paintEvent(QPaintEvent *event)
{
    // The frame is painted first, so the caption lies on top of it.
    QFrame::paintEvent(event);
    if (m_caption.isEmpty())
        return;
    QPainter painter(this);
    painter.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::WindowText));
    painter.drawText(contentsRect(), Qt::AlignCenter, m_caption);
}

TfcCustomBitBtn::TfcCustomBitBtn(QWidget *parent) : QPushButton(parent)
{
    setAutoDefault(false);
}

bool IsPackControl(const QObject *object)
{
    if (!object)
        return false;
    const QMetaObject *meta = object->metaObject();
    // The lookup includes base classes: TfcLabel declares no "vclPack" itself and is found through
    // TfcCustomLabel.
    return meta->indexOfClassInfo("vclPack") >= 0;
}
