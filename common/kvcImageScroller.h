/*
 * Keeps the range and position, the glyph choice and the mouse state of a small pager widget. The
 * owner sets range, step and images and learns of changes through kvcOnClick or the clicked
 * signal. The per-button arrays share one index, the first four values of TScrollBtn.
 */
#pragma once
// A row of four flat page buttons (first, previous, next, last) that step an
// integer position between a minimum and a maximum.
#include "common/utlNavButtons.h"

#include <QImage>
#include <QList>
#include <QRect>
#include <QWidget>
#include <functional>

// The order of the first four values is fixed by the arrays they index. sbInsert and sbDelete lie
// beyond them, and IsButtonEnabled answers false for both.
enum TScrollBtn { sbFirst, sbLeft, sbRight, sbLast, sbInsert, sbDelete };

class TkvcImageScroller;
using TkvcOnClick = std::function<void(TkvcImageScroller *, TScrollBtn, int)>;
using TkvcIsEnabledProc = std::function<void(TkvcImageScroller *, TScrollBtn, bool &)>;

class TkvcImageScroller : public QWidget
{
    Q_OBJECT
public:
    explicit TkvcImageScroller(QWidget *parent = nullptr);
    ~TkvcImageScroller() override;

    int Min() const { return m_min; }
    void setMin(int value);
    int Max() const { return m_max; }
    void setMax(int value);
    int Position() const { return m_position; }
    void setPosition(int value);
    int Change() const { return m_change; }
    void setChange(int value) { m_change = value; }

    // The glyphs: one image per index, NumGlymphs images per button.
    const QList<QImage> &ImageList() const { return m_images; }
    void setImageList(const QList<QImage> &images);
    int NumGlymphs() const { return m_numGlyphs; }
    void setNumGlymphs(int value);
    int FirstImageIndex() const { return m_glyph[0]; }
    // The index is that of the normal picture; those for the other states must follow it directly
    // in the image list.
    void setFirstImageIndex(int value) { setGlyph(0, value); }
    int PrevImageIndex() const { return m_glyph[1]; }
    void setPrevImageIndex(int value) { setGlyph(1, value); }
    int NextImageIndex() const { return m_glyph[2]; }
    void setNextImageIndex(int value) { setGlyph(2, value); }
    int LastImageIndex() const { return m_glyph[3]; }
    void setLastImageIndex(int value) { setGlyph(3, value); }

    int kvcButtonWidth() const { return m_buttonWidth; }
    // The width is held within 18 to 24 and also sets the height of the widget.
    virtual void SetButtonWidth(int value);

    // Runs before clicked is emitted and receives the position after clamping.
    TkvcOnClick kvcOnClick;
    // Both handlers get the answer so far by reference and may turn it either way.
    // kvcIsEnabledManualProc runs second, so its answer stands.
    TkvcIsEnabledProc kvcIsEnabledProd;
    TkvcIsEnabledProc kvcIsEnabledManualProc;

    bool IsButtonEnabled(int button) const;
    // This and the next two take 0 to 3 without a check.
    QRect ButtonRect(int button) const { return m_rect[button]; }
    bool IsButtonDown(int button) const { return m_down[button]; }
    bool IsButtonHot(int button) const { return m_hot[button]; }
    // Called when a bound changes, since that can enable or disable buttons.
    virtual void InvalidateButtons();

Q_SIGNALS:
    // OnClick: after each position change.
    void clicked();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

    virtual void MouseDownAt(int x);
    virtual void MouseMoveTo(const QPoint &point);
    virtual void ButtonClick();

private:
    void setGlyph(int button, int index);
    void applyLayout();
    int buttonAt(int x) const;
    void paintButton(QPainter &painter, int button);

    int m_min = 0;
    int m_max = 0;
    int m_position = 0;
    int m_change = 1;
    QList<QImage> m_images;
    int m_numGlyphs = 2;
    int m_glyph[4] = {kpicFirst, kpicPrior, kpicNext, kpicLast};
    int m_buttonWidth = 24;
    QRect m_rect[4];
    bool m_available[4] = {true, true, true, true};
    bool m_down[4] = {false, false, false, false};
    bool m_hot[4] = {false, false, false, false};
    int m_current = 0;
    // True from a press on an enabled button until the release, even while the pointer is
    // elsewhere.
    bool m_pressing = false;
    // A release without this flag is ignored.
    bool m_captured = false;
    bool m_destroying = false;
};
