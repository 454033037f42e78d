/*
 * Draws four page buttons in one widget and turns mouse input into steps of a bounded integer
 * position. A press or move marks the button under the pointer in m_hot, m_down and m_current. The
 * release turns a button that is still down into ButtonClick, which goes through setPosition,
 * where the value is clamped and the handlers are told. IsButtonEnabled is asked afresh for
 * painting and for pressing, so no enabled state has to be kept in step.
 */
#include "common/kvcImageScroller.h"

#include <QMouseEvent>
#include <QPainter>
#include <QStyleOption>
#include <algorithm>

TkvcImageScroller::TkvcImageScroller(QWidget *parent) : QWidget(parent)
{
    // Qt no longer clears the background with this attribute, so paintButton has to fill the whole
    // button itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Without tracking, moves arrive only while a mouse button is held, and hovering could not
    // make a button hot.
    setMouseTracking(true);
    applyLayout();
}

TkvcImageScroller::~TkvcImageScroller()
{
    // From here on IsButtonEnabled answers false before it reaches the handlers.
    m_destroying = true;
}

// A minimum above the maximum is ignored, which keeps the order std::clamp needs in setPosition.
// To go from 0..0 to 1..10, set the maximum first, as setMin(1) has no effect while the maximum is
// 0. The position is not moved into the new range here.
void TkvcImageScroller::setMin(int value)
{
    if (value > m_max)
        return;
    m_min = value;
    InvalidateButtons();
}

void TkvcImageScroller::setMax(int value)
{
    if (value < m_min)
        return;
    m_max = value;
    InvalidateButtons();
}

void TkvcImageScroller::setPosition(int value)
{
    if (value == m_position)
        return;
    m_position = std::clamp(value, m_min, m_max);
    update();
    // m_current is the button the mouse last touched, or the first one at the start, so it does
    // not explain a change made from code.
    if (kvcOnClick)
        kvcOnClick(this, TScrollBtn(m_current), m_position);
    Q_EMIT clicked();
}

void TkvcImageScroller::setImageList(const QList<QImage> &images)
{
    m_images = images;
    update();
}

void TkvcImageScroller::setNumGlymphs(int value)
{
    value = std::clamp(value, 1, 4);
    if (value == m_numGlyphs)
        return;
    m_numGlyphs = value;
    update();
}

void TkvcImageScroller::setGlyph(int button, int index)
{
    m_glyph[button] = index;
    update();
}

void TkvcImageScroller::SetButtonWidth(int value)
{
    value = std::clamp(value, 18, 24);
    if (value != m_buttonWidth) {
        m_buttonWidth = value;
        update();
    }
    applyLayout();
}

void TkvcImageScroller::applyLayout()
{
    const int w = m_buttonWidth;
    // Both corners of this QRect are inclusive: with w = 24, button 1 covers x 24 to 47 and does
    // not overlap button 0.
    for (int i = 0; i < 4; ++i)
        m_rect[i] = QRect(QPoint(i * w, 0), QPoint((i + 1) * w - 1, w));
    setFixedSize(4 * w - 1, w);
}

void TkvcImageScroller::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // applyLayout sets the size and so can cause another resize event; the comparison ends the
    // cycle once the size fits.
    if (width() != 4 * m_buttonWidth - 1 || height() != m_buttonWidth)
        applyLayout();
}

bool TkvcImageScroller::IsButtonEnabled(int button) const
{
    if (m_destroying || button < 0 || button > 3)
        return false;
    bool enabled = m_available[button];
    if (enabled) {
        if (button == sbFirst || button == sbLeft)
            enabled = m_position > m_min;
        else
            enabled = m_position < m_max;
    }
    // The handlers take a non-const pointer, while this query is const for its callers.
    auto *self = const_cast<TkvcImageScroller *>(this);
    if (kvcIsEnabledProd)
        kvcIsEnabledProd(self, TScrollBtn(button), enabled);
    if (kvcIsEnabledManualProc)
        kvcIsEnabledManualProc(self, TScrollBtn(button), enabled);
    return enabled;
}

void TkvcImageScroller::InvalidateButtons()
{
    update();
}

void TkvcImageScroller::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    for (int i = 0; i < 4; ++i) {
        const QRect &r = m_rect[i];
        if (r.right() >= event->rect().left() && r.left() <= event->rect().right())
            paintButton(painter, i);
    }
}

void TkvcImageScroller::paintButton(QPainter &painter, int button)
{
    const bool enabled = IsButtonEnabled(button);
    // The offset picks the state: 0 normal, 1 disabled, 2 pressed, 3 hot. A state without its own
    // image falls back to the normal one, so with two images a pressed button keeps its normal
    // picture.
    int glyph = m_glyph[button];
    if (!enabled) {
        if (m_numGlyphs > 1)
            glyph += 1;
    } else if (m_down[button] && m_numGlyphs > 2) {
        glyph += 2;
    } else if (m_hot[button] && m_numGlyphs > 3) {
        glyph += 3;
    }
    QRect r = m_rect[button];
    painter.fillRect(r, palette().button());
    if (m_hot[button] && enabled) {
        const QColor light = palette().light().color();
        const QColor dark = palette().dark().color();
        const QColor topLeft = m_down[button] ? dark : light;
        const QColor bottomRight = m_down[button] ? light : dark;
        painter.setPen(topLeft);
        painter.drawLine(r.topLeft(), r.topRight());
        painter.drawLine(r.topLeft(), r.bottomLeft());
        painter.setPen(bottomRight);
        painter.drawLine(r.bottomLeft(), r.bottomRight());
        painter.drawLine(r.topRight(), r.bottomRight());
    }
    // An index outside the list leaves the button with its background and frame but no picture.
    if (glyph < 0 || glyph >= m_images.size())
        return;
    const QImage &image = m_images.at(glyph);
    if (m_down[button])
        r.translate(1, 1);
    // A 16 x 16 image on the first button of width 24 starts at (4, 4), as the rectangle is 25
    // high, and ends up at (4, 5) after the shift below.
    QRect g((r.width() - image.width()) / 2 + r.left(), (r.height() - image.height()) / 2 + r.top(), image.width(),
            image.height());
    g.translate(0, 1);
    if (g.width() % 2 == 1)
        g.translate(1, 0);
    painter.drawImage(g.topLeft(), image);
}

// The edge columns belong to no button: with width 24, x 1 to 22 is button 0, while 23 and 24 give
// -1.
int TkvcImageScroller::buttonAt(int x) const
{
    for (int i = 0; i < 4; ++i)
        if (m_rect[i].left() < x && x < m_rect[i].right())
            return i;
    return -1;
}

void TkvcImageScroller::MouseDownAt(int x)
{
    if (m_captured) {
        m_down[m_current] = false;
        m_hot[m_current] = false;
        update(m_rect[m_current]);
    }
    const int b = buttonAt(x);
    if (b < 0) {
        m_captured = false;
        return;
    }
    m_current = b;
    m_hot[b] = true;
    // Remembers for the whole drag that the press began on an enabled button; MouseMoveTo needs it
    // to press the buttons reached later.
    m_pressing = IsButtonEnabled(b);
    m_down[b] = m_pressing;
    m_captured = true;
    update(m_rect[b]);
}

void TkvcImageScroller::MouseMoveTo(const QPoint &point)
{
    const int b = buttonAt(point.x());
    if (b < 0 || point.y() < 0 || point.y() > m_buttonWidth) {
        // During a press the capture is kept outside the buttons, so that the release still
        // arrives at its clean-up.
        if (!m_pressing)
            m_captured = false;
        return;
    }
    m_current = b;
    m_hot[b] = true;
    m_down[b] = m_pressing && IsButtonEnabled(b);
    m_captured = true;
    update(m_rect[b]);
}

// Steps may overshoot because setPosition clamps: position 8 with step 5 and maximum 10 asks for
// 13 and ends at 10.
void TkvcImageScroller::ButtonClick()
{
    switch (m_current) {
    case sbFirst: setPosition(m_min); break;
    case sbLeft: setPosition(m_position - m_change); break;
    case sbRight: setPosition(m_position + m_change); break;
    case sbLast: setPosition(m_max); break;
    default: break;
    }
}

void TkvcImageScroller::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        MouseDownAt(int(event->position().x()));
}

// Qt sends the second press of a quick pair as a double click; handling it as a press lets rapid
// clicks step each time.
void TkvcImageScroller::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        MouseDownAt(int(event->position().x()));
}

void TkvcImageScroller::mouseMoveEvent(QMouseEvent *event)
{
    const QPoint p = event->position().toPoint();
    if (!(m_captured && m_rect[m_current].contains(p))) {
        if (m_down[m_current] || m_hot[m_current]) {
            m_down[m_current] = false;
            m_hot[m_current] = false;
            update(m_rect[m_current]);
        }
        MouseMoveTo(p);
    }
}

void TkvcImageScroller::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || !m_captured)
        return;
    m_captured = false;
    m_pressing = false;
    m_hot[m_current] = false;
    update(m_rect[m_current]);
    // The state is reset before ButtonClick, so handlers that query the buttons see the press as
    // finished. A release outside the buttons finds m_down already cleared and clicks nothing.
    if (m_down[m_current]) {
        m_down[m_current] = false;
        ButtonClick();
    }
}
