/*
 * Paints the control's pictures with QPainter at run time. The helpers draw 16 x 16 motifs on a
 * transparent canvas; draw() maps a picture number to a helper and its colours, and listPicture()
 * runs it for the whole list on first use and keeps the results. listIcon() wraps such a picture
 * for the item views. The transmission pictures and the metal background stand apart: txPicture()
 * paints anew on each call, while brushedMetal() computes its texture once and hands out the same
 * image afterwards.
 */
#include "GroupPictures.h"

#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <array>

namespace group {
namespace {

constexpr int Size = 16;

QImage canvas()
{
    QImage img(Size, Size, QImage::Format_ARGB32_Premultiplied);
    // A new QImage has undefined pixels, so the fill is what makes the ground transparent.
    img.fill(Qt::transparent);
    return img;
}

// A round lamp: with a dark ring around it, or as a plain ball.
QImage lamp(const QColor &colour, bool lit, bool ring)
{
    QImage img = canvas();
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    // The ball shrinks from 12 to 10 pixels when ringed, which leaves room for the 2-pixel ring
    // around it.
    const QRectF ball = ring ? QRectF(3, 3, 10, 10) : QRectF(2, 2, 12, 12);
    if (ring) {
        p.setPen(QPen(QColor(40, 40, 44), 2));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(QRectF(2, 2, 12, 12));
    }
    // The gradient starts 2 pixels up and left of the centre, so the highlight lies as if lit from
    // the top left.
    QRadialGradient g(ball.center() - QPointF(2, 2), 8);
    // darker(300) divides the brightness by three: the red 235, 30, 30 becomes about 78, 10, 10,
    // still red but unlit.
    const QColor base = lit ? colour : colour.darker(300);
    g.setColorAt(0, lit ? colour.lighter(175) : base.lighter(150));
    g.setColorAt(0.6, base);
    g.setColorAt(1, base.darker(150));
    p.setPen(QPen(base.darker(200), 0.8));
    p.setBrush(g);
    p.drawEllipse(ball);
    return img;
}

// A triangle pointing right, the amplifier's mark.
QImage triangle(const QColor &fill, bool exclamation = false)
{
    QImage img = canvas();
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    // The variant with the mark has another shape: it points up, and the bar and dot stand along
    // its middle.
    if (exclamation) {
        path.moveTo(8, 1.5);
        path.lineTo(15, 14.5);
        path.lineTo(1, 14.5);
    } else {
        path.moveTo(3, 1.5);
        path.lineTo(14.5, 8);
        path.lineTo(3, 14.5);
    }
    path.closeSubpath();
    QLinearGradient g(0, 0, 0, Size);
    g.setColorAt(0, fill.lighter(135));
    g.setColorAt(1, fill.darker(115));
    p.setPen(QPen(fill.darker(190), 1));
    p.setBrush(g);
    p.drawPath(path);
    if (exclamation) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(200, 0, 0));
        p.drawRect(QRectF(7.2, 5, 1.6, 5.5));
        p.drawEllipse(QRectF(7.1, 11.3, 1.8, 1.8));
    }
    return img;
}

// Outlines lie on half coordinates, so the 1-pixel pen fills whole pixels; on whole coordinates
// the antialiasing would smear it over two. The open state adds a lighter, slanted flap over the
// same body.
QImage folder(bool open, const QColor &colour)
{
    QImage img = canvas();
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(colour.darker(170), 1));
    p.setBrush(colour.darker(115));
    p.drawRect(QRectF(1.5, 3.5, 6, 2));
    p.drawRect(QRectF(1.5, 4.5, 13, 9));
    if (open) {
        QPolygonF flap({QPointF(3.5, 7.5), QPointF(15.5, 7.5), QPointF(13.5, 13.5), QPointF(1.5, 13.5)});
        p.setBrush(colour.lighter(115));
        p.drawPolygon(flap);
    }
    return img;
}

// Stacked layers under a triangle: a group.
QImage layers(const QColor &triangleFill)
{
    QImage img = canvas();
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    // Painted from the bottom up (y = 13, 11, 9), so that a layer covers part of the one beneath
    // it and the lighter one ends on top.
    for (int i = 2; i >= 0; --i) {
        const double y = 9 + i * 2.0;
        QPolygonF layer({QPointF(1.5, y), QPointF(8, y - 2.5), QPointF(14.5, y), QPointF(8, y + 2.5)});
        p.setPen(QPen(QColor(60, 70, 100), 0.9));
        p.setBrush(i == 0 ? QColor(120, 140, 190) : QColor(90, 105, 150));
        p.drawPolygon(layer);
    }
    QPolygonF tri({QPointF(8, 0.8), QPointF(12.5, 7.5), QPointF(3.5, 7.5)});
    p.setPen(QPen(QColor(70, 70, 70), 0.9));
    p.setBrush(triangleFill);
    p.drawPolygon(tri);
    return img;
}

QImage house()
{
    QImage img = canvas();
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(120, 80, 10), 1));
    p.setBrush(QColor(250, 205, 60));
    p.drawRect(QRectF(3.5, 7.5, 9, 7));
    p.setBrush(QColor(200, 60, 40));
    p.drawPolygon(QPolygonF({QPointF(1, 8), QPointF(8, 1.5), QPointF(15, 8)}));
    p.setBrush(QColor(120, 80, 10));
    p.drawRect(QRectF(7, 10.5, 2.5, 4));
    return img;
}

// Drawn without antialiasing on whole coordinates, which keeps the lines sharp. Both signs share
// the box and the horizontal bar.
QImage boxSign(bool plus)
{
    QImage img = canvas();
    QPainter p(&img);
    p.setPen(QColor(110, 110, 110));
    p.setBrush(Qt::white);
    p.drawRect(3, 3, 9, 9);
    p.setPen(Qt::black);
    p.drawLine(5, 7, 10, 7);
    if (plus)
        p.drawLine(7, 5, 7, 10);
    return img;
}

QImage checkMark()
{
    QImage img = canvas();
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(20, 120, 30), 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPolyline(QPolygonF({QPointF(3, 8.5), QPointF(6.5, 12), QPointF(13, 4)}));
    return img;
}

// Leaves its own pen and brush set in the painter, so a caller that goes on drawing must set them
// again or accept these.
void deviceBox(QPainter &p, const QRectF &r, const QColor &face)
{
    p.setPen(QPen(face.darker(200), 1));
    p.setBrush(face);
    p.drawRect(r);
}

QImage network()
{
    QImage img = canvas();
    QPainter p(&img);
    p.setPen(QColor(60, 60, 60));
    p.drawLine(8, 4, 8, 8);
    p.drawLine(2, 8, 14, 8);
    // The drops at 2, 6, 10 and 14 meet the middle of the boxes below: the first box runs from 0.5
    // to 3.5.
    for (int x : {2, 6, 10, 14})
        p.drawLine(x, 8, x, 11);
    deviceBox(p, QRectF(5.5, 0.5, 5, 4), QColor(90, 140, 210));
    for (int x : {0, 4, 8, 12})
        deviceBox(p, QRectF(x + 0.5, 11.5, 3, 3), QColor(90, 140, 210));
    return img;
}

QImage flatDevice()
{
    QImage img = canvas();
    QPainter p(&img);
    deviceBox(p, QRectF(0.5, 5.5, 15, 5), QColor(170, 170, 175));
    p.setPen(QColor(80, 200, 80));
    p.drawPoint(13, 8);
    return img;
}

QImage computers()
{
    QImage img = canvas();
    QPainter p(&img);
    for (int x : {0, 9}) {
        deviceBox(p, QRectF(x + 0.5, 2.5, 6, 5), QColor(200, 200, 205));
        p.fillRect(QRect(x + 2, 4, 3, 2), QColor(60, 110, 190));
        p.fillRect(QRect(x + 1, 9, 5, 2), QColor(120, 120, 125));
    }
    p.setPen(QColor(40, 40, 40));
    p.drawLine(3, 11, 3, 14);
    p.drawLine(3, 14, 12, 14);
    p.drawLine(12, 14, 12, 11);
    return img;
}

QImage rackUnit()
{
    QImage img = canvas();
    QPainter p(&img);
    deviceBox(p, QRectF(0.5, 4.5, 15, 7), QColor(60, 60, 66));
    p.fillRect(QRect(2, 6, 12, 1), QColor(230, 120, 20));
    p.fillRect(QRect(2, 9, 3, 1), QColor(80, 200, 80));
    return img;
}

QImage ampPanel()
{
    QImage img = canvas();
    QPainter p(&img);
    deviceBox(p, QRectF(0.5, 3.5, 15, 9), QColor(45, 45, 50));
    for (int i = 0; i < 4; ++i)
        p.fillRect(QRect(2 + i * 2, 10, 1, 1), i < 3 ? QColor(60, 220, 60) : QColor(240, 60, 40));
    p.setPen(QColor(180, 180, 185));
    // Filled with the brush deviceBox() left behind, which is the face colour, so only the outline
    // shows.
    p.drawEllipse(QRect(10, 5, 4, 4));
    return img;
}

// Callers hold these numbers as plain ints, so a picture must keep its number. A new one needs a
// case here, a higher Pic::Count and a larger icon array in GroupItemView, whose size is fixed at
// 29.
QImage draw(int n)
{
    const QColor red(235, 30, 30), green(40, 210, 60), yellow(255, 210, 0);
    const QColor folderYellow(245, 200, 70), folderOchre(225, 170, 60);
    switch (n) {
    case 1: return boxSign(true);
    case 2: return boxSign(false);
    case 3: return folder(false, folderYellow);
    case 4: return folder(true, folderYellow);
    case 5: return network();
    case 6: return checkMark();
    case 7: return lamp(red, true, true);
    case 8: return lamp(green, true, true);
    case 9: return lamp(red, false, true);
    case 10: return lamp(green, false, true);
    case Pic::LampProblem: return lamp(red, true, false);
    case Pic::LampPresent: return lamp(green, true, false);
    case Pic::LampNoProblem: return lamp(red, false, false);
    case Pic::LampAbsent: return lamp(green, false, false);
    case 15: return folder(false, folderOchre);
    case 16: return folder(true, folderOchre);
    case 17: return flatDevice();
    case 18: return computers();
    case 19: return rackUnit();
    case 20: return ampPanel();
    case Pic::AmpOffline: return triangle(QColor(110, 130, 160));
    case Pic::AmpOnline: return triangle(QColor(120, 230, 120));
    case Pic::AmpAlert: return triangle(QColor(230, 40, 40));
    case Pic::Root: return house();
    case Pic::GroupSelected: return layers(QColor(255, 215, 40));
    case Pic::Group: return layers(Qt::white);
    case Pic::AmpMismatch: return triangle(QColor(255, 150, 30), true);
    case Pic::LampMuted: return lamp(yellow, true, false);
    default: return QImage();
    }
}

} // namespace

QImage listPicture(int n)
{
    // Element 0 stays a null image, so that the numbers from 1 index the array directly. Returning
    // a copy is cheap because QImage shares its pixels.
    static const std::array<QImage, Pic::Count + 1> pictures = [] {
        std::array<QImage, Pic::Count + 1> all;
        for (int i = 1; i <= Pic::Count; ++i)
            all[i] = draw(i);
        return all;
    }();
    return n >= 1 && n <= Pic::Count ? pictures[n] : QImage();
}

QIcon listIcon(int n)
{
    const QImage img = listPicture(n);
    // QPixmap needs a QGuiApplication, so icons cannot be made before one exists.
    return img.isNull() ? QIcon() : QIcon(QPixmap::fromImage(img));
}

QImage txPicture(TxPicture which)
{
    QImage img(24, 24, QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    QColor colour;
    bool lit = true;
    // A new enumerator needs a case here too, or the lamp is painted from an invalid QColor.
    switch (which) {
    case TxPicture::No: colour = QColor(150, 150, 155); lit = false; break;
    case TxPicture::InProgress: colour = QColor(255, 176, 0); break;
    case TxPicture::Ok: colour = QColor(40, 210, 60); break;
    case TxPicture::Failed: colour = QColor(235, 30, 30); break;
    }
    p.setPen(QPen(QColor(60, 60, 66), 2));
    p.setBrush(QColor(40, 40, 44));
    p.drawEllipse(QRectF(3, 3, 18, 18));
    QRadialGradient g(QPointF(10, 10), 9);
    g.setColorAt(0, lit ? colour.lighter(170) : colour.lighter(110));
    g.setColorAt(0.6, lit ? colour : colour.darker(140));
    g.setColorAt(1, colour.darker(lit ? 140 : 220));
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    p.drawEllipse(QRectF(5.5, 5.5, 13, 13));
    return img;
}

QImage brushedMetal()
{
    static const QImage metal = [] {
        constexpr int W = 629, H = 453;
        QImage img(W, H, QImage::Format_RGB32);
        // The fixed seed makes the texture the same on every run. One noise() call more or less
        // changes all the values after it.
        quint32 seed = 0x1234567u;
        auto noise = [&seed] {
            // A linear congruential generator that relies on unsigned wrap-around. Bits 16 to 23
            // are used because the low bits of such a generator repeat after short periods.
            seed = seed * 1664525u + 1013904223u;
            return static_cast<int>((seed >> 16) & 0xFF) - 128; // -128 .. 127
        };
        for (int y = 0; y < H; ++y) {
            auto *line = reinterpret_cast<QRgb *>(img.scanLine(y));
            // Light from the top: a slow fall of a few levels over the height.
            const double base = 214.0 - 14.0 * y / H + noise() / 40.0;
            // Starts anew in each row, so the streaks run sideways only.
            double streak = 0;
            for (int x = 0; x < W; ++x) {
                // A running average along the row: the weights add up to 1, so streak stays within
                // the range of noise(), and neighbouring pixels differ little. Divided by 9 it
                // shifts the grey by about 14 levels at most.
                streak = 0.93 * streak + 0.07 * noise();
                // With base between about 197 and 217, the grey stays between about 182 and 232,
                // so the clamp matters only if the constants change.
                const int v = std::clamp(static_cast<int>(base + streak / 9.0), 0, 255);
                line[x] = qRgb(v, v, std::min(255, v + 4));
            }
        }
        return img;
    }();
    return metal;
}

} // namespace group
