#pragma once
// Drawings of the calculators: the joint sketches with the letters of their
// dimensions (square, single-V, double-V, single-U, fillet; the MAG table's
// butt and fillet joints), painted to the widget's size, and the pictures of
// the unit converter's quantity groups.
#include <QIcon>
#include <QPixmap>
#include <QString>
#include <QWidget>

class TCalcSketch : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(QString drawing READ drawing WRITE setDrawing)
public:
    explicit TCalcSketch(QWidget *parent = nullptr);
    // "I", "V", "X", "U", "fillet", "mag_butt", "mag_fillet"; anything else is blank.
    QString drawing() const { return m_drawing; }
    void setDrawing(const QString &drawing);
    QSize sizeHint() const override { return {260, 170}; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_drawing;
};

// A 32 by 32 picture of quantity group 0 .. 10 of the unit converter.
QPixmap CalcGroupPicture(int group);
