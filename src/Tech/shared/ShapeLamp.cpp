/*
 * Paints a round lamp as a dark disc, with a glowing gradient disc over it while it is lit; the
 * fill style is the lamp's state, and setLit repaints when it changes.
 */
#include "ShapeLamp.h"

#include <QPainter>
#include <QRadialGradient>

#include <algorithm>

ShapeLamp *ShapeLamp::green(QWidget *parent)
{
    return new ShapeLamp(QColor(0, 64, 0), QColor(0, 255, 0), parent);
}

ShapeLamp *ShapeLamp::red(QWidget *parent)
{
    return new ShapeLamp(QColor(64, 0, 0), QColor(255, 0, 0), parent);
}

ShapeLamp::ShapeLamp(const QColor &backColor, const QColor &fillColor, QWidget *parent)
    : QWidget(parent), m_back(backColor), m_fill(fillColor)
{
}

void ShapeLamp::setLit(bool on)
{
    const FillStyle style = on ? FillStyle::Solid : FillStyle::Transparent;
    if (style == m_fillStyle)
        return;
    m_fillStyle = style;
    update();
}

void ShapeLamp::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // One pixel less than the shorter side, so the outline, half a pixel outside the circle, is
    // not cut off at the widget's edge.
    const double d = std::min(width(), height()) - 1.0;
    const QRectF lamp((width() - d) / 2.0, (height() - d) / 2.0, d, d);

    p.setPen(QPen(QColor(20, 20, 22), 1.0));
    p.setBrush(m_back);
    p.drawEllipse(lamp);
    if (!lit())
        return;
    // The solid fill, with a highlight so a lit lamp reads as light, not paint.
    QRadialGradient g(lamp.center() - QPointF(d * 0.18, d * 0.18), d * 0.75);
    g.setColorAt(0.0, m_fill.lighter(160));
    g.setColorAt(0.45, m_fill);
    g.setColorAt(1.0, m_fill.darker(130));
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    // Inset by one pixel to keep the dark rim visible around the glow.
    p.drawEllipse(lamp.adjusted(1, 1, -1, -1));
}
