/*
 * Paints the button, thumb and track pictures of a test skin in code and hands them to a scroll
 * bar. A button or thumb starts from a canvas in the track's colour, gets the shared shaded body
 * and then its arrow or grip lines, all in upright layout, and is turned at the end for a
 * horizontal bar. The bar's orientation at the call to apply decides which set it gets, so apply
 * has to follow setOrientation.
 */
#include "Skin.h"

#include <controls/ctlScrollbar.h>

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QTransform>

namespace testskin {
namespace {

const QColor kTrack{24, 27, 32};
const QColor kAccent{70, 175, 245};

QImage canvas(QSize size)
{
    QImage img(size, QImage::Format_ARGB32_Premultiplied);
    img.fill(kTrack);
    return img;
}

// Drawn upright (vertical bar); a horizontal bar takes it turned.
QImage turned(const QImage &img, bool vertical)
{
    // A quarter turn counterclockwise takes up to left and down to right, so the arrow toward Min
    // still points at the start of a horizontal bar, and a 17 x 27 thumb becomes 27 x 17.
    return vertical ? img : img.transformed(QTransform().rotate(-90));
}

void body(QPainter &p, const QRectF &r, State s)
{
    QLinearGradient g(r.topLeft(), r.topRight());
    const QColor top = s == State::Pressed ? QColor(30, 33, 39) : s == State::Hover ? QColor(70, 76, 88) : QColor(56, 61, 70);
    const QColor bottom = s == State::Pressed ? QColor(44, 48, 56) : s == State::Hover ? QColor(46, 51, 60) : QColor(36, 40, 47);
    g.setColorAt(0.0, top);
    g.setColorAt(1.0, bottom);
    p.setBrush(g);
    // The one-pixel pen is centred on the outline and callers pass edges at half coordinates: an
    // edge at 1.5 fills pixel column 1 exactly instead of blurring over two.
    p.setPen(QPen(s == State::Normal ? QColor(88, 95, 108) : kAccent, 1.0));
    p.drawRoundedRect(r, 3.0, 3.0);
}

} // namespace

QImage button(bool vertical, bool first, State s)
{
    QImage img = canvas(QSize(17, 17));
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    body(p, QRectF(1.5, 1.5, 14, 14), s);
    const double shift = s == State::Pressed ? 0.6 : 0.0;
    const double cx = 8.5 + shift, cy = 8.5 + shift;
    QPainterPath arrow;
    if (first) {
        arrow.moveTo(cx, cy - 3.0);
        arrow.lineTo(cx + 4.0, cy + 2.0);
        arrow.lineTo(cx - 4.0, cy + 2.0);
    } else {
        arrow.moveTo(cx, cy + 3.0);
        arrow.lineTo(cx + 4.0, cy - 2.0);
        arrow.lineTo(cx - 4.0, cy - 2.0);
    }
    arrow.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(s == State::Normal ? QColor(205, 210, 218) : kAccent.lighter(s == State::Pressed ? 100 : 125));
    p.drawPath(arrow);
    // Painting has to finish before the image is copied or transformed for the caller.
    p.end();
    return turned(img, vertical);
}

QImage thumb(bool vertical, State s)
{
    QImage img = canvas(QSize(17, 27));
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    body(p, QRectF(1.5, 0.5, 14, 26), s);
    p.setPen(QPen(s == State::Normal ? QColor(130, 138, 150) : kAccent, 1.0));
    for (double y : {10.5, 13.5, 16.5})
        p.drawLine(QPointF(5.0, y), QPointF(12.0, y));
    p.end();
    return turned(img, vertical);
}

QImage background()
{
    QImage img(8, 8, QImage::Format_RGB32);
    img.fill(kTrack);
    // The dots sit four pixels apart on the diagonal, at 3 and 7, and the next tile continues at
    // 11, so the spacing carries across the seam.
    img.setPixelColor(3, 3, QColor(40, 44, 52));
    img.setPixelColor(7, 7, QColor(34, 38, 45));
    return img;
}

void apply(ctlScrollbar &bar)
{
    const bool v = bar.Orientation() == 0;
    bar.setUpButtonNormal(button(v, true, State::Normal));
    bar.setUpButtonHover(button(v, true, State::Hover));
    bar.setUpButtonDown(button(v, true, State::Pressed));
    bar.setDownButtonNormal(button(v, false, State::Normal));
    bar.setDownButtonHover(button(v, false, State::Hover));
    bar.setDownButtonDown(button(v, false, State::Pressed));
    bar.setThumbButtonNormal(thumb(v, State::Normal));
    bar.setThumbButtonHover(thumb(v, State::Hover));
    bar.setThumbButtonDown(thumb(v, State::Pressed));
    bar.setBackgroundPicture(background());
    bar.setUsePictureUp(true);
    bar.setUsePictureDown(true);
    bar.setUsePictureThumb(true);
}

} // namespace testskin
