/*
 * Keeps positions in twips and turns them into pixel geometry whenever a number changes, so
 * rounding to pixels never flows back into the layout. The two shapes paint outlines and lines as
 * child widgets.
 */
#include "Extender.h"

#include <Twips.h>

#include <QPainter>
#include <algorithm>

void setTextColour(QWidget *w, const QColor &colour)
{
    // Works on a copy of the palette so that its other colours survive; labels, edit boxes and
    // buttons take their text colour from different roles.
    QPalette pal = w->palette();
    pal.setColor(QPalette::WindowText, colour);
    pal.setColor(QPalette::Text, colour);
    pal.setColor(QPalette::ButtonText, colour);
    w->setPalette(pal);
}

Extender::Extender(QWidget *control, float left, float top, float width, float height)
    : m_control(control), m_left(left), m_top(top), m_width(width), m_height(height)
{
    apply();
}

void Extender::setLeft(float v)
{
    m_left = v;
    apply();
}

void Extender::setTop(float v)
{
    m_top = v;
    apply();
}

bool Extender::setWidth(float v)
{
    if (v < 0)
        return false;
    m_width = v;
    apply();
    return true;
}

bool Extender::setHeight(float v)
{
    if (v < 0)
        return false;
    m_height = v;
    apply();
    return true;
}

void Extender::apply()
{
    // The control may already be destroyed; the numbers are kept regardless.
    if (m_control)
        m_control->setGeometry(twips::toPixels(QRectF(m_left, m_top, m_width, m_height)));
}

RectShape::RectShape(const QString &name, const QColor &border, QWidget *parent)
    : QWidget(parent), m_border(border)
{
    setObjectName(name);
    // Lets clicks through to whatever lies beneath the frame.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void RectShape::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setPen(m_border);
    p.setBrush(Qt::NoBrush);
    // A one-pixel outline extends past the given width and height, hence the -1.
    p.drawRect(rect().adjusted(0, 0, -1, -1));
}

LineShape::LineShape(const QString &name, const QColor &colour, QWidget *parent)
    : QWidget(parent), m_colour(colour)
{
    setObjectName(name);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void LineShape::place()
{
    const QPoint a = twips::toPixels(QPointF(m_x1, m_y1));
    const QPoint b = twips::toPixels(QPointF(m_x2, m_y2));
    // The corners are sorted, so the end points may come in either order. Both corners count as
    // inside, which keeps a vertical line one pixel wide.
    setGeometry(QRect(QPoint(std::min(a.x(), b.x()), std::min(a.y(), b.y())),
                      QPoint(std::max(a.x(), b.x()), std::max(a.y(), b.y()))));
}

void LineShape::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setPen(m_colour);
    // Container coordinates become the widget's own by subtracting its position.
    const QPoint a = twips::toPixels(QPointF(m_x1, m_y1)) - pos();
    const QPoint b = twips::toPixels(QPointF(m_x2, m_y2)) - pos();
    p.drawLine(a, b);
}
