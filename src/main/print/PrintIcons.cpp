/*
 * Draws the toolbar pictures from simple shapes on a grid of 16 x 16 units. previewButtonIcon()
 * has picture() render the same drawing at two sizes; picture() scales the grid to the pixmap, and
 * draw() chooses the shapes for the index. The shape functions are shared between pictures and set
 * their own pen and brush, so they can follow one another in any combination.
 */
#include "PrintIcons.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <cmath>

namespace {

const QColor kInk(47, 59, 76);
const QColor kAccent(47, 109, 181);
const QColor kPaper(250, 250, 247);
const QColor kClose(192, 48, 40);

void magnifier(QPainter &p, bool plus)
{
    p.setPen(QPen(kInk, 1.6));
    p.setBrush(QColor(220, 233, 248));
    p.drawEllipse(QPointF(6.5, 6.5), 4.6, 4.6);
    p.setPen(QPen(kInk, 2.6, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(10.0, 10.0), QPointF(14.2, 14.2));
    p.setPen(QPen(kAccent, 1.6, Qt::SolidLine, Qt::FlatCap));
    p.drawLine(QPointF(4.2, 6.5), QPointF(8.8, 6.5));
    if (plus)
        p.drawLine(QPointF(6.5, 4.2), QPointF(6.5, 8.8));
}

void printer(QPainter &p, double scale)
{
    // The saved state keeps the scale from reaching later shapes: in the printer settings picture,
    // the gear at 11.6 would otherwise land at 9.28.
    p.save();
    p.scale(scale, scale);
    p.setPen(QPen(kInk, 1.0));
    p.setBrush(kPaper);
    p.drawRect(QRectF(4.5, 1.5, 7, 5));            // paper in
    p.setBrush(QColor(126, 138, 154));
    p.drawRoundedRect(QRectF(1.5, 6.5, 13, 5.5), 1.2, 1.2);  // body
    p.setBrush(kPaper);
    p.drawRect(QRectF(4.5, 10.0, 7, 4.5));         // paper out
    p.setPen(QPen(kAccent, 1.0));
    p.drawLine(QPointF(6, 12), QPointF(10, 12));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(120, 220, 120));
    p.drawEllipse(QPointF(12.5, 8.3), 0.8, 0.8);
    p.restore();
}

void gear(QPainter &p, QPointF c, double r)
{
    QPainterPath teeth;
    // Eight small circles, 45 degrees apart on the rim, form the teeth.
    for (int i = 0; i < 8; ++i) {
        const double a = i * M_PI / 4;
        teeth.addEllipse(c + QPointF(std::cos(a), std::sin(a)) * r, r * 0.32, r * 0.32);
    }
    teeth.addEllipse(c, r, r);
    p.setPen(QPen(kInk, 0.8));
    p.setBrush(kAccent);
    // Merges the overlapping circles into one outline; drawn as they are, their inner edges would
    // show and overlaps could stay unfilled.
    p.drawPath(teeth.simplified());
    p.setBrush(kPaper);
    p.drawEllipse(c, r * 0.38, r * 0.38);
}

// The order of the two x values sets the direction: a tip at 4.5 with its base at 11.5 points
// left.
void triangle(QPainter &p, double tipX, double baseX)
{
    QPolygonF t;
    t << QPointF(tipX, 8) << QPointF(baseX, 3) << QPointF(baseX, 13);
    p.setPen(QPen(kInk, 1.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(kAccent);
    p.drawPolygon(t);
}

void bar(QPainter &p, double x)
{
    p.setPen(Qt::NoPen);
    p.setBrush(kInk);
    p.drawRect(QRectF(x, 3, 2, 10));
}

void draw(QPainter &p, int index)
{
    switch (index) {
    case 0: {  // redraw: a circular arrow
        p.setPen(QPen(kAccent, 2.0, Qt::SolidLine, Qt::RoundCap));
        p.setBrush(Qt::NoBrush);
        // Qt counts angles in sixteenths of a degree, counterclockwise from three o'clock. The arc
        // runs from 60 to 340 degrees, and the head sits on its start.
        p.drawArc(QRectF(3, 3, 10, 10), 60 * 16, 280 * 16);
        QPolygonF head;
        head << QPointF(9.2, 0.8) << QPointF(13.6, 3.6) << QPointF(8.6, 6.0);
        p.setPen(Qt::NoPen);
        p.setBrush(kAccent);
        p.drawPolygon(head);
        break;
    }
    case 1: magnifier(p, true); break;
    case 2: magnifier(p, false); break;
    case 3: printer(p, 1.0); break;
    case 4:
        printer(p, 0.8);
        gear(p, QPointF(11.6, 11.6), 2.9);
        break;
    case 5: bar(p, 3); triangle(p, 5.5, 12.5); break;
    case 6: triangle(p, 4.5, 11.5); break;
    case 7: triangle(p, 11.5, 4.5); break;
    case 8: triangle(p, 10.5, 3.5); bar(p, 11); break;
    case 10:
        p.setPen(QPen(kClose, 2.4, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(4, 4), QPointF(12, 12));
        p.drawLine(QPointF(12, 4), QPointF(4, 12));
        break;
    // An index without a picture, such as 9, leaves the pixmap transparent.
    default: break;
    }
}

QPixmap picture(int index, int size)
{
    QPixmap pm(size, size);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    // For a size of 32 the factor is 2, so the shapes are drawn anew at that size and not enlarged
    // from pixels.
    p.scale(size / 16.0, size / 16.0);
    draw(p, index);
    return pm;
}

} // namespace

QIcon previewButtonIcon(int index)
{
    QIcon icon;
    icon.addPixmap(picture(index, 16));
    icon.addPixmap(picture(index, 32));
    return icon;
}
