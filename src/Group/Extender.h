#pragma once
// The place of a child control in its container, in twips, as the container's
// extender properties keep it: the layout reads and writes these numbers (in
// single precision, as the design computes them) and the control follows in
// pixels at once. A negative width or height is refused, and the control keeps
// its place, as the design's layout expects of a failing assignment.
#include <QColor>
#include <QPointer>
#include <QWidget>

class Extender
{
public:
    Extender() = default;
    Extender(QWidget *control, float left, float top, float width, float height);

    float Left() const { return m_left; }
    float Top() const { return m_top; }
    float Width() const { return m_width; }
    float Height() const { return m_height; }
    void setLeft(float v);
    void setTop(float v);
    bool setWidth(float v);
    bool setHeight(float v);

    QWidget *control() const { return m_control; }

private:
    void apply();

    QPointer<QWidget> m_control;
    float m_left = 0;
    float m_top = 0;
    float m_width = 0;
    float m_height = 0;
};

// Sets the colour a label, box or button writes its text in.
void setTextColour(QWidget *w, const QColor &colour);

// A rectangle outline of one pixel (a frame drawn over the background).
class RectShape : public QWidget
{
    Q_OBJECT
public:
    RectShape(const QString &name, const QColor &border, QWidget *parent);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor m_border;
};

// A straight line between two points given in twips of its container.
class LineShape : public QWidget
{
    Q_OBJECT
public:
    LineShape(const QString &name, const QColor &colour, QWidget *parent);

    float X1() const { return m_x1; }
    float Y1() const { return m_y1; }
    float X2() const { return m_x2; }
    float Y2() const { return m_y2; }
    void setX1(float v) { m_x1 = v; place(); }
    void setY1(float v) { m_y1 = v; place(); }
    void setX2(float v) { m_x2 = v; place(); }
    void setY2(float v) { m_y2 = v; place(); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void place();

    QColor m_colour;
    float m_x1 = 0, m_y1 = 0, m_x2 = 0, m_y2 = 0;
};
