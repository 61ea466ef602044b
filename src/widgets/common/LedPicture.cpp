/*
 * Paints a round lamp into an opaque image: a dark box, then a thin rim, then the lens with an
 * off-centre gradient.
 */
#include "LedPicture.h"

#include <QPainter>
#include <QRadialGradient>
#include <algorithm>

namespace widgets {

QImage ledPicture(const QSize &px, const QColor &colour, bool lit)
{
    // An empty size becomes 1 x 1, since a painter cannot begin on a null image.
    QImage img(px.expandedTo(QSize(1, 1)), QImage::Format_RGB32);
    img.fill(QColor(38, 38, 42));
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);

    // In a 10 x 10 box d is 8 and the lens spans 1 to 9. The rim's one-pixel pen, centred on 0.5
    // and 9.5, then ends exactly at the box's edge.
    const double d = std::min(img.width(), img.height()) - 2.0;
    const QRectF lamp((img.width() - d) / 2.0, (img.height() - d) / 2.0, d, d);

    // Rim.
    p.setPen(QPen(QColor(90, 90, 96), 1.0));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(lamp.adjusted(-0.5, -0.5, 0.5, 0.5));

    // Lens: a bright core when lit, the colour's dark shade when not.
    QRadialGradient g(lamp.center() - QPointF(d * 0.15, d * 0.15), d * 0.7);
    if (lit) {
        g.setColorAt(0.0, colour.lighter(170));
        g.setColorAt(0.5, colour);
        g.setColorAt(1.0, colour.darker(140));
    } else {
        const QColor dim = colour.darker(420);
        g.setColorAt(0.0, dim.lighter(160));
        g.setColorAt(1.0, dim);
    }
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    p.drawEllipse(lamp);
    return img;
}

} // namespace widgets
