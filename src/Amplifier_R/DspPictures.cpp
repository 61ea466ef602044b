/*
 * Paints the DSP pages' graphics with QPainter, so that no image files are needed. blockPicture
 * and switchPicture each return a finished opaque image of at least a minimum size, sharing the
 * frame, curve and colour helpers above all for the processing blocks. RoutingDrawing is a widget
 * that fills its list of lines once in the constructor, in twips, and converts them to pixels at
 * each paint.
 */
#include "DspPictures.h"

#include <Twips.h>
#include <UiFonts.h>

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <cmath>

namespace dsppictures {
namespace {

const QColor kFace(26, 29, 34);
const QColor kGrid(58, 64, 74);
const QColor kTrace(110, 200, 255);
const QColor kTrace2(255, 176, 0);

void frame(QPainter &p, const QRectF &r)
{
    QLinearGradient g(r.topLeft(), r.bottomLeft());
    g.setColorAt(0.0, QColor(40, 44, 51));
    g.setColorAt(1.0, kFace);
    p.setPen(QPen(QColor(96, 104, 116), 1.0));
    p.setBrush(g);
    // Moved in by half a pixel so that the 1-pixel outline falls on whole pixels and is not cut at
    // the image edge.
    p.drawRoundedRect(r.adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
    p.setPen(QPen(kGrid, 1.0, Qt::DotLine));
    for (int k = 1; k < 4; ++k) {
        const double y = r.top() + r.height() * k / 4.0;
        p.drawLine(QPointF(r.left() + 4, y), QPointF(r.right() - 4, y));
    }
}

// f takes 0 to 1 from left to right and returns a share of the height. It is subtracted from the
// bottom, as y grows downwards on the screen. 48 segments need 49 points, hence the <= in the
// loop.
QPainterPath curve(const QRectF &r, double (*f)(double))
{
    QPainterPath path;
    const int n = 48;
    for (int i = 0; i <= n; ++i) {
        const double x = i / double(n);
        const QPointF pt(r.left() + x * r.width(), r.bottom() - f(x) * r.height());
        if (i == 0)
            path.moveTo(pt);
        else
            path.lineTo(pt);
    }
    return path;
}

} // namespace

QImage blockPicture(Block block, const QSize &px)
{
    // A smaller or empty size is raised to 16 x 12, so that the painter has an image to work on.
    // RGB32 has no transparency, so the fill also colours the corners outside the rounded frame.
    QImage img(px.expandedTo(QSize(16, 12)), QImage::Format_RGB32);
    img.fill(QColor(34, 37, 42));
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = QRectF(img.rect());
    frame(p, r);
    const QRectF plot = r.adjusted(6, 6, -6, -6);
    p.setBrush(Qt::NoBrush);
    switch (block) {
    case Block::Equalizer:
        p.setPen(QPen(kTrace, 2.0));
        p.drawPath(curve(plot, [](double x) {
            // A boost around 0.28 that lifts the middle line from 0.5 to about 0.82, and a cut
            // around 0.7 that lowers it to about 0.25.
            return 0.5 + 0.32 * std::exp(-std::pow((x - 0.28) / 0.09, 2)) - 0.25 * std::exp(-std::pow((x - 0.7) / 0.12, 2));
        }));
        break;
    case Block::Crossover:
        p.setPen(QPen(kTrace, 2.0));
        p.drawPath(curve(plot, [](double x) { return 0.8 / (1.0 + std::pow(x / 0.5, 8)) + 0.05; }));
        p.setPen(QPen(kTrace2, 2.0));
        // The mirror image of the low-pass above. Both give 0.8 / 2 + 0.05 = 0.45 at x = 0.5,
        // where they cross. std::max keeps the division away from x = 0.
        p.drawPath(curve(plot, [](double x) { return 0.8 / (1.0 + std::pow(0.5 / std::max(x, 0.01), 8)) + 0.05; }));
        break;
    case Block::Limiter: {
        // Output against input: straight up to the threshold, then flat.
        p.setPen(QPen(kGrid, 1.0));
        p.drawLine(plot.bottomLeft(), plot.topRight());
        p.setPen(QPen(kTrace, 2.0));
        const QPointF knee(plot.left() + plot.width() * 0.6, plot.bottom() - plot.height() * 0.6);
        p.drawLine(plot.bottomLeft(), knee);
        p.drawLine(knee, QPointF(plot.right(), knee.y() - plot.height() * 0.08));
        break;
    }
    case Block::Output: {
        // A loudspeaker with sound waves.
        const double h = plot.height();
        const QPointF c(plot.left() + plot.width() * 0.38, plot.center().y());
        QPainterPath cone;
        cone.moveTo(c.x() - h * 0.32, c.y() - h * 0.16);
        cone.lineTo(c.x() - h * 0.12, c.y() - h * 0.16);
        cone.lineTo(c.x() + h * 0.12, c.y() - h * 0.42);
        cone.lineTo(c.x() + h * 0.12, c.y() + h * 0.42);
        cone.lineTo(c.x() - h * 0.12, c.y() + h * 0.16);
        cone.lineTo(c.x() - h * 0.32, c.y() + h * 0.16);
        cone.closeSubpath();
        p.setPen(QPen(kTrace, 1.5));
        p.setBrush(QColor(60, 110, 150));
        p.drawPath(cone);
        p.setBrush(Qt::NoBrush);
        for (int k = 1; k <= 2; ++k) {
            // Radii of 0.38 and 0.54 of the height. drawArc counts in sixteenths of a degree, so
            // the arc runs from -40 to +40 degrees, open to the right.
            const double rad = h * (0.22 + 0.16 * k);
            p.drawArc(QRectF(c.x() + h * 0.05 - rad, c.y() - rad, 2 * rad, 2 * rad), -40 * 16, 80 * 16);
        }
        break;
    }
    }
    return img;
}

QImage switchPicture(const QSize &px, bool on)
{
    QImage img(px.expandedTo(QSize(16, 8)), QImage::Format_RGB32);
    img.fill(QColor(34, 37, 42));
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = QRectF(img.rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const double radius = r.height() / 2.0;
    p.setPen(QPen(QColor(96, 104, 116), 1.0));
    p.setBrush(on ? QColor(46, 150, 70) : QColor(58, 62, 70));
    p.drawRoundedRect(r, radius, radius);
    // The knob leaves 2 pixels at the top, bottom and outer end; the caption gets the room on its
    // other side.
    const double d = r.height() - 4.0;
    const QRectF knob(on ? r.right() - d - 2.0 : r.left() + 2.0, r.top() + 2.0, d, d);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(225, 228, 232));
    p.drawEllipse(knob);
    QFont f = widgets::designFont(QStringLiteral("Arial"), 6.0);
    f.setBold(true);
    // The pixel size replaces the point size given above, so that the caption grows with the
    // switch but does not fall below 6 pixels.
    f.setPixelSize(std::max(6, static_cast<int>(r.height() * 0.5)));
    p.setFont(f);
    p.setPen(on ? QColor(235, 255, 235) : QColor(170, 175, 184));
    const QRectF text = on ? QRectF(r.left() + 3, r.top(), r.width() - d - 6, r.height())
                           : QRectF(knob.right() + 1, r.top(), r.right() - knob.right() - 3, r.height());
    p.drawText(text, Qt::AlignCenter, on ? QStringLiteral("ON") : QStringLiteral("OFF"));
    return img;
}

RoutingDrawing::RoutingDrawing(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("picRouting"));
    // IN1 -> CH1, IN2 -> CH2 and the bridge that feeds both channels from one input.
    m_lines = {{0, QLineF(420, 300, 1020, 300)}, {1, QLineF(420, 1020, 1020, 1020)}, {2, QLineF(720, 300, 720, 1020)}};
}

void RoutingDrawing::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QFont f = widgets::designFont(QStringLiteral("Arial"), 6.5);
    p.setFont(f);
    const QColor text(196, 202, 210);
    auto label = [&](double x, double y, const QString &s) {
        // y is the middle of the caption: the box is 240 high and starts 120 above, level with the
        // line it names.
        const QRect r = twips::toPixels(QRectF(x, y - 120, 420, 240));
        p.setPen(text);
        p.drawText(r, Qt::AlignCenter, s);
    };
    label(0, 300, QStringLiteral("IN1"));
    label(0, 1020, QStringLiteral("IN2"));
    label(1020, 300, QStringLiteral("CH1"));
    label(1020, 1020, QStringLiteral("CH2"));
    for (const Line &l : m_lines) {
        p.setPen(QPen(l.index == 2 ? QColor(255, 176, 0) : QColor(110, 200, 255), 1.5,
                      l.index == 2 ? Qt::DashLine : Qt::SolidLine));
        p.drawLine(QLineF(twips::toPixels(l.tw.p1()), twips::toPixels(l.tw.p2())));
    }
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 176, 0));
    p.drawEllipse(QPointF(twips::toPixels(QPointF(720, 300))), 2.5, 2.5);
}

} // namespace dsppictures
