/*
 * Paints the program's pictures with QPainter at run time: toolbar icons, splash, logos and the
 * program icon. Each picture goes through draw(), which prepares a transparent pixmap and runs a
 * drawing function on it in logical units. toolbarIcon() finds the function for a key and hands it
 * to iconOf(), which repeats it in several sizes, while splash() picks a table of colours and
 * places for the edition. The shared data are constants, but the painter's pen and brush carry
 * over from one helper to the next. The order of calls within a drawing is therefore also its
 * stacking order. As with every QPixmap, a QGuiApplication must exist first.
 */
#include "Artwork.h"

#include <QFont>
#include <QGuiApplication>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QtMath>

#include <functional>

namespace Artwork {
namespace {

// One palette for every picture, so the toolbar, the splash and the about box
// look like parts of one program.
const QColor kInk(0x2c, 0x3e, 0x50);
const QColor kPaper(0xf7, 0xf9, 0xfb);
const QColor kBlue(0x2f, 0x80, 0xd1);
const QColor kGreen(0x2e, 0x9e, 0x5b);
const QColor kRed(0xd0, 0x45, 0x3a);
const QColor kAmber(0xe3, 0xa2, 0x1a);
const QColor kFolderBack(0xc8, 0x92, 0x2a);
const QColor kFolderFront(0xf0, 0xc0, 0x5a);
const QColor kSlate(0x3b, 0x4a, 0x5a);

using Drawing = std::function<void(QPainter &)>;

// A transparent picture of the given logical size drawn in its own units.
QPixmap draw(const QSize &logical, qreal dpr, const Drawing &drawing)
{
    // Rounded up so that a fractional ratio cuts nothing off: 24 units at 1.1 need 26.4 pixels and
    // get 27.
    QPixmap pixmap(QSize(qCeil(logical.width() * dpr), qCeil(logical.height() * dpr)));
    // Must be set before the painter is opened, as it makes the painter count in logical units
    // instead of device pixels.
    pixmap.setDevicePixelRatio(dpr);
    // A new QPixmap has undefined content, so without this fill the untouched parts would not be
    // transparent.
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    drawing(p);
    return pixmap;
}

// A 24 x 24 button picture in the sizes the toolbar asks for.
QIcon iconOf(const Drawing &drawing)
{
    QIcon icon;
    // Every size is painted anew at ratios 1 and 2, eight pixmaps in all, so Qt seldom has to
    // stretch one. The largest is 96 pixels wide.
    for (int side : {16, 24, 32, 48}) {
        for (qreal dpr : {1.0, 2.0}) {
            // Capturing by reference is enough here, because draw() runs the lambda before it
            // returns.
            icon.addPixmap(draw(QSize(side, side), dpr, [&](QPainter &p) {
                // Maps the 24-unit grid to the wanted side. Pen widths scale too: a line of 1.2
                // becomes 2.4 at side 48.
                p.scale(side / 24.0, side / 24.0);
                drawing(p);
            }));
        }
    }
    return icon;
}

// Round caps and joins keep sharp corners from growing spikes at small sizes. The width is in the
// units of the drawing, not in pixels.
QPen outline(const QColor &c, qreal width = 1.2)
{
    return QPen(c, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

// The rear wall with its tab at the upper left. It has to be drawn before either front, which
// covers its lower part.
void folder(QPainter &p)
{
    QPainterPath back;
    back.moveTo(2.5, 6);
    back.lineTo(2.5, 19.5);
    back.lineTo(19.5, 19.5);
    back.lineTo(19.5, 8);
    back.lineTo(10.5, 8);
    back.lineTo(8.5, 5);
    back.lineTo(3.5, 5);
    back.closeSubpath();
    p.setPen(outline(kFolderBack.darker(130)));
    p.setBrush(kFolderBack);
    p.drawPath(back);
}

// The lower edge matches the rear wall, from 2.5 to 19.5, while the upper edge is shifted to the
// right as far as 22.5. That slant makes the folder look open.
void openFolderFront(QPainter &p)
{
    QPainterPath front;
    front.moveTo(2.5, 19.5);
    front.lineTo(6.0, 11);
    front.lineTo(22.5, 11);
    front.lineTo(19.5, 19.5);
    front.closeSubpath();
    // Gradient points are in painter coordinates, not relative to the shape, so they must follow
    // its top and bottom if these move.
    QLinearGradient g(0, 11, 0, 19.5);
    g.setColorAt(0, kFolderFront.lighter(110));
    g.setColorAt(1, kFolderFront);
    p.setPen(outline(kFolderBack.darker(130)));
    p.setBrush(g);
    p.drawPath(front);
}

// Has the full width of the rear wall but starts at y 9, one unit below its upper edge, so a strip
// of it and the tab stay visible.
void closedFolderFront(QPainter &p)
{
    QLinearGradient g(0, 9, 0, 19.5);
    g.setColorAt(0, kFolderFront.lighter(110));
    g.setColorAt(1, kFolderFront);
    p.setPen(outline(kFolderBack.darker(130)));
    p.setBrush(g);
    p.drawRoundedRect(QRectF(2.5, 9, 17, 10.5), 1, 1);
}

// A small round badge with a plus, lower right: "make a new one".
void plusBadge(QPainter &p)
{
    // The white rim sets the badge off from whatever lies under it. Radius 5.2 plus half the pen
    // reaches 23.8, just inside the 24-unit grid.
    p.setPen(QPen(Qt::white, 1.2));
    p.setBrush(kGreen);
    p.drawEllipse(QPointF(18, 18), 5.2, 5.2);
    p.setPen(QPen(Qt::white, 1.8, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(18, 15.2), QPointF(18, 20.8));
    p.drawLine(QPointF(15.2, 18), QPointF(20.8, 18));
}

// A one-unit amplifier seen from the front: meters, a knob and its handles.
void amplifier(QPainter &p, const QRectF &r)
{
    // Places and sizes are taken from the rectangle, so one function serves both the single unit
    // and the stacked pair. Only the corner radius and the pen widths are fixed.
    QLinearGradient g(r.topLeft(), r.bottomLeft());
    g.setColorAt(0, kSlate.lighter(135));
    g.setColorAt(1, kSlate.darker(115));
    p.setPen(outline(kInk.darker(120), 1.0));
    p.setBrush(g);
    p.drawRoundedRect(r, 1.5, 1.5);
    const qreal cy = r.center().y();
    const qreal led = r.height() * 0.16;
    const QColor leds[] = {kGreen.lighter(130), kGreen.lighter(130), kAmber, kRed.lighter(115)};
    for (int i = 0; i < 4; ++i) {
        p.setPen(Qt::NoPen);
        p.setBrush(leds[i]);
        // The lamps sit at 16, 26, 36 and 46 percent of the width, which leaves the right side to
        // the knob.
        p.drawEllipse(QPointF(r.left() + r.width() * (0.16 + 0.1 * i), cy), led, led);
    }
    p.setPen(outline(kInk.darker(130), 0.8));
    // The centre of the gradient lies above that of the knob, so the light seems to come from
    // above.
    QRadialGradient knob(QPointF(r.right() - r.width() * 0.2, cy - led), r.height() * 0.4);
    knob.setColorAt(0, QColor(0xe8, 0xec, 0xf0));
    knob.setColorAt(1, QColor(0x9a, 0xa6, 0xb2));
    p.setBrush(knob);
    p.drawEllipse(QPointF(r.right() - r.width() * 0.2, cy), r.height() * 0.3, r.height() * 0.3);
}

// The sheet goes between the rear wall and the front. The front starts at y 11 and hides the lower
// end of the sheet, which reaches 14.5.
void drawLoadSystem(QPainter &p)
{
    folder(p);
    // A sheet standing in the folder: the system that is opened.
    p.setPen(outline(kInk, 0.9));
    p.setBrush(kPaper);
    p.drawRect(QRectF(6, 6.5, 11, 8));
    p.setPen(QPen(kBlue, 1.0));
    p.drawLine(QPointF(8, 9), QPointF(15, 9));
    p.drawLine(QPointF(8, 11.5), QPointF(13, 11.5));
    openFolderFront(p);
}

void drawNewSystem(QPainter &p)
{
    QPainterPath sheet;
    sheet.moveTo(5, 2.5);
    sheet.lineTo(14, 2.5);
    sheet.lineTo(19, 7.5);
    sheet.lineTo(19, 21.5);
    sheet.lineTo(5, 21.5);
    sheet.closeSubpath();
    p.setPen(outline(kInk));
    p.setBrush(kPaper);
    p.drawPath(sheet);
    // The path is left open on purpose: filling closes it anyway, and the missing diagonal is
    // already drawn as the cut corner of the sheet.
    QPainterPath ear;
    ear.moveTo(14, 2.5);
    ear.lineTo(14, 7.5);
    ear.lineTo(19, 7.5);
    p.setBrush(QColor(0xdd, 0xe3, 0xea));
    p.drawPath(ear);
    p.setPen(QPen(QColor(0xa9, 0xb6, 0xc4), 1.0));
    for (qreal y : {10.5, 13.0})
        p.drawLine(QPointF(7.5, y), QPointF(16.5, y));
    plusBadge(p);
}

void drawSaveSystem(QPainter &p)
{
    QPainterPath body;
    body.moveTo(3.5, 3.5);
    body.lineTo(17.5, 3.5);
    body.lineTo(20.5, 6.5);
    body.lineTo(20.5, 20.5);
    body.lineTo(3.5, 20.5);
    body.closeSubpath();
    QLinearGradient g(0, 3.5, 0, 20.5);
    g.setColorAt(0, kBlue.lighter(115));
    g.setColorAt(1, kBlue.darker(115));
    p.setPen(outline(kBlue.darker(160)));
    p.setBrush(g);
    p.drawPath(body);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xdd, 0xe6, 0xef));
    p.drawRect(QRectF(7, 3.5, 9, 5.5));
    p.setBrush(kSlate);
    p.drawRect(QRectF(12.5, 4.5, 2.2, 3.5));
    p.setBrush(kPaper);
    // The pen was switched off for the metal parts above, so the label needs its own outline
    // again.
    p.setPen(outline(kBlue.darker(160), 0.8));
    p.drawRoundedRect(QRectF(6, 12, 12, 8.5), 1, 1);
    p.setPen(QPen(QColor(0xa9, 0xb6, 0xc4), 0.9));
    p.drawLine(QPointF(8, 15), QPointF(16, 15));
    p.drawLine(QPointF(8, 17.5), QPointF(16, 17.5));
}

void drawNewAmp(QPainter &p)
{
    amplifier(p, QRectF(1.5, 5, 20, 9));
    plusBadge(p);
}

void drawNewGroup(QPainter &p)
{
    folder(p);
    closedFolderFront(p);
    plusBadge(p);
}

void drawEdit(QPainter &p)
{
    // Saved because the shift and rotation would otherwise stay in force for the next drawing on
    // this painter.
    p.save();
    p.translate(12, 12);
    // Negative angles turn counterclockwise on the screen. The point at (-10, 0) ends near (4.9,
    // 19.1), at the lower left.
    p.rotate(-45);
    // Pencil lying along the x axis, point to the left.
    QPainterPath wood;
    wood.moveTo(-10, 0);
    wood.lineTo(-5.5, -3);
    wood.lineTo(-5.5, 3);
    wood.closeSubpath();
    p.setPen(outline(kInk, 0.9));
    p.setBrush(QColor(0xf1, 0xd3, 0xa4));
    p.drawPath(wood);
    p.setBrush(kInk);
    QPainterPath lead;
    // Lies on the tip of the wood with the same slope: 1.8 units from the point the half width is
    // 1.2 in both shapes.
    lead.moveTo(-10, 0);
    lead.lineTo(-8.2, -1.2);
    lead.lineTo(-8.2, 1.2);
    lead.closeSubpath();
    p.drawPath(lead);
    QLinearGradient g(0, -3, 0, 3);
    g.setColorAt(0, kAmber.lighter(125));
    g.setColorAt(1, kAmber.darker(110));
    p.setBrush(g);
    // Body, metal band and eraser adjoin along the axis, at -5.5 to 6, 6 to 8 and 8 to 11; moving
    // one means moving its neighbours.
    p.drawRect(QRectF(-5.5, -3, 11.5, 6));
    p.setBrush(QColor(0xb8, 0xc2, 0xcc));
    p.drawRect(QRectF(6, -3, 2, 6));
    p.setBrush(QColor(0xe8, 0x8a, 0x8a));
    p.drawRoundedRect(QRectF(8, -3, 3, 6), 1.2, 1.2);
    p.restore();
}

void drawDelete(QPainter &p)
{
    // Both dark strokes come before the red ones. The difference of 5.2 and 3.4 leaves a rim of
    // 0.9 on each side, and drawing stroke by stroke would let the second rim cross the first red
    // bar.
    p.setPen(QPen(kRed.darker(140), 5.2, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(6, 6), QPointF(18, 18));
    p.drawLine(QPointF(18, 6), QPointF(6, 18));
    p.setPen(QPen(kRed, 3.4, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(6, 6), QPointF(18, 18));
    p.drawLine(QPointF(18, 6), QPointF(6, 18));
}

void drawTest(QPainter &p)
{
    amplifier(p, QRectF(1.5, 3, 20, 8));
    amplifier(p, QRectF(1.5, 12, 20, 8));
    // The wide white stroke is a halo that keeps the green tick readable on the dark amplifiers.
    p.setPen(QPen(Qt::white, 4.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    QPainterPath tick;
    tick.moveTo(11, 16.5);
    tick.lineTo(14.5, 20.5);
    tick.lineTo(22, 11);
    // amplifier() leaves its knob brush set, and drawPath() would fill the open tick with it.
    p.setBrush(Qt::NoBrush);
    p.drawPath(tick);
    p.setPen(QPen(kGreen, 2.4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(tick);
}

void drawScheduler(QPainter &p)
{
    QRadialGradient face(QPointF(10.5, 10.5), 11);
    face.setColorAt(0, Qt::white);
    face.setColorAt(1, QColor(0xe3, 0xe9, 0xef));
    p.setPen(QPen(kSlate, 2.0));
    p.setBrush(face);
    p.drawEllipse(QPointF(12, 12), 9.2, 9.2);
    p.setPen(QPen(kSlate, 1.0, Qt::SolidLine, Qt::RoundCap));
    for (int h = 0; h < 12; ++h) {
        // Thirty degrees per hour. Sine for x and minus cosine for y put hour 0 at the top and run
        // clockwise: hour 3 gives a mark from (18.2, 12) to (19.8, 12).
        const qreal a = h * M_PI / 6;
        // The marks at 12, 3, 6 and 9 start further in and so are longer; all end at 7.8.
        const qreal r0 = h % 3 == 0 ? 6.2 : 7.0;
        p.drawLine(QPointF(12 + r0 * qSin(a), 12 - r0 * qCos(a)), QPointF(12 + 7.8 * qSin(a), 12 - 7.8 * qCos(a)));
    }
    p.setPen(QPen(kInk, 1.6, Qt::SolidLine, Qt::RoundCap));
    // The longer hand points straight up and the blue one to about four.
    p.drawLine(QPointF(12, 12), QPointF(12, 6.5));
    p.setPen(QPen(kBlue, 1.6, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(12, 12), QPointF(16, 14.5));
    p.setPen(Qt::NoPen);
    p.setBrush(kInk);
    // Drawn last to cover the place where the hands meet.
    p.drawEllipse(QPointF(12, 12), 1.2, 1.2);
}

void drawAssistant(QPainter &p)
{
    p.save();
    p.translate(12, 12);
    // Turns clockwise, which brings the head to the upper right and the handle to the lower left.
    p.rotate(45);
    QPainterPath wrench;
    wrench.addRoundedRect(QRectF(-1.8, -3, 3.6, 13), 1.5, 1.5);
    QPainterPath head;
    head.addEllipse(QPointF(0, -5.5), 5, 5);
    QPainterPath jaw;
    jaw.addRect(QRectF(-1.9, -11, 3.8, 6));
    // Handle and head are joined before the jaw is cut out, so the outline runs round one shape
    // without inner lines. The jaw rectangle reaches to -11, beyond the head's top at -10.5, which
    // leaves the slot open.
    const QPainterPath shape = wrench.united(head).subtracted(jaw);
    QLinearGradient g(-5, 0, 5, 0);
    g.setColorAt(0, QColor(0xc9, 0xd1, 0xd9));
    g.setColorAt(0.5, QColor(0xf2, 0xf5, 0xf8));
    g.setColorAt(1, QColor(0x93, 0x9f, 0xab));
    p.setPen(outline(kInk, 1.0));
    p.setBrush(g);
    p.drawPath(shape);
    p.restore();
    // A small meter beside it: the service panel it opens.
    p.setPen(outline(kInk, 0.9));
    p.setBrush(kSlate);
    p.drawRoundedRect(QRectF(13.5, 15, 8.5, 6.5), 1, 1);
    p.setPen(Qt::NoPen);
    p.setBrush(kGreen.lighter(130));
    // The three bars differ in height but share the base line at 20.2, for example 17.8 + 2.4.
    p.drawRect(QRectF(15, 17.8, 1.3, 2.4));
    p.drawRect(QRectF(17, 16.8, 1.3, 3.4));
    p.setBrush(kAmber);
    p.drawRect(QRectF(19, 16.2, 1.3, 4.0));
}

// The logo mark: a ring open to the right, carrying a signal that leaves it.
void logoMark(QPainter &p, qreal side, const QColor &ring, const QColor &wave, const QColor &fill)
{
    // Measures are fractions of the side, counted from the painter's origin. A caller that wants
    // the mark elsewhere has to translate first.
    const qreal c = side / 2;
    p.setPen(Qt::NoPen);
    QRadialGradient disc(QPointF(c * 0.8, c * 0.8), side * 0.6);
    disc.setColorAt(0, fill.lighter(130));
    disc.setColorAt(1, fill);
    p.setBrush(disc);
    p.drawEllipse(QPointF(c, c), side * 0.48, side * 0.48);
    // Needed for the signal path further down, which would otherwise be filled with the disc's
    // gradient.
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(ring, side * 0.09, Qt::SolidLine, Qt::RoundCap));
    const QRectF arc(side * 0.2, side * 0.2, side * 0.6, side * 0.6);
    // Qt counts arc angles in sixteenths of a degree, counterclockwise from three o'clock. From 40
    // degrees over 280 the arc ends at 320, leaving a gap of 80 degrees on the right.
    p.drawArc(arc, 40 * 16, 280 * 16);
    QPainterPath signal;
    const int steps = 48;
    // With 16 steps to a period the 48 steps make three waves. They run from 0.32 to 0.90 of the
    // side, past the ring's right edge at 0.8, while the swing shrinks to 60 percent.
    for (int i = 0; i <= steps; ++i) {
        const qreal x = side * (0.32 + 0.58 * i / steps);
        const qreal envelope = 1.0 - qreal(i) / steps * 0.4;
        const qreal y = c - side * 0.11 * envelope * qSin(i * 2 * M_PI / 16);
        if (i == 0)
            signal.moveTo(x, y);
        else
            signal.lineTo(x, y);
    }
    p.setPen(QPen(wave, side * 0.05, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(signal);
}

// A rack of amplifiers with live meters, in perspective-free front view.
void rack(QPainter &p, const QRectF &area, int units, const QColor &face, const QColor &edge)
{
    // The units share the height evenly and each gives up 2 at its top and bottom as a gap: 120
    // for three units makes slots of 40 and faces of 36.
    const qreal unitHeight = area.height() / units;
    for (int u = 0; u < units; ++u) {
        const QRectF r(area.left(), area.top() + u * unitHeight + 2, area.width(), unitHeight - 4);
        QLinearGradient g(r.topLeft(), r.bottomLeft());
        g.setColorAt(0, face.lighter(125));
        g.setColorAt(1, face.darker(115));
        p.setPen(QPen(edge, 1));
        p.setBrush(g);
        p.drawRoundedRect(r, 3, 3);
        // Rack ears with their screws.
        p.setBrush(edge);
        for (qreal x : {r.left() + 8, r.right() - 8})
            p.drawEllipse(QPointF(x, r.center().y()), 2.2, 2.2);
        // Two channel meters, lit to a different level on each unit.
        const int lit[] = {9, 7, 11, 6, 8};
        for (int ch = 0; ch < 2; ++ch) {
            const qreal y = r.top() + r.height() * (ch == 0 ? 0.33 : 0.62);
            for (int s = 0; s < 14; ++s) {
                // Nine green segments, then three amber and two red.
                QColor c = s < 9 ? QColor(0x3f, 0xc0, 0x6f) : s < 12 ? QColor(0xf0, 0xb4, 0x30) : QColor(0xe8, 0x4a, 0x3c);
                // Neighbouring meters take neighbouring entries: the first unit shows 9 and 7, the
                // second 7 and 11. The modulus must equal the length of the array. Segments above
                // the level stay visible as a dark shade of their colour.
                if (s >= lit[(u + ch) % 5])
                    c = c.darker(330);
                p.setPen(Qt::NoPen);
                p.setBrush(c);
                // The pitch is fixed, so a meter ends 127 to the right of the unit's edge at any
                // width. The display starts at half the width, which leaves it clear only on units
                // wider than 254.
                p.drawRoundedRect(QRectF(r.left() + 24 + s * 7.5, y - 2.2, 5.5, 4.4), 1, 1);
            }
        }
        // Display and knobs.
        p.setBrush(QColor(0x0c, 0x24, 0x36));
        p.setPen(QPen(edge.lighter(140), 0.8));
        const QRectF display(r.left() + r.width() * 0.5, r.top() + r.height() * 0.25, r.width() * 0.2,
                             r.height() * 0.5);
        p.drawRoundedRect(display, 2, 2);
        p.setPen(QPen(QColor(0x6c, 0xc8, 0xff), 1.2));
        p.drawLine(QPointF(display.left() + 5, display.center().y()),
                   QPointF(display.right() - 5, display.center().y()));
        const qreal knobRadius = r.height() * 0.22;
        for (int k = 0; k < 2; ++k) {
            // Counted from the right edge inwards. Centres 2.7 radii apart leave 0.7 of a radius
            // between the knobs.
            const QPointF centre(r.right() - 14 - knobRadius - k * knobRadius * 2.7, r.center().y());
            QRadialGradient knob(centre - QPointF(2, 2), r.height() * 0.3);
            knob.setColorAt(0, QColor(0xe6, 0xea, 0xee));
            knob.setColorAt(1, QColor(0x70, 0x7c, 0x88));
            p.setBrush(knob);
            p.setPen(QPen(edge, 0.8));
            p.drawEllipse(centre, knobRadius, knobRadius);
        }
    }
}

// The look of an edition's splash: colours as 0xRRGGBB.
struct SplashLook
{
    QRgb top, bottom;          // background gradient
    QRgb title, subtitle;      // texts
    QRgb accent;               // the signal line
    QRgb rackFace, rackEdge;
    QRgb logoRing, logoWave, logoFill;
    // None of these may be null: the texts are read as UTF-8, and the first character of title2
    // and footer is tested. An empty title2 or footer leaves out that line.
    const char *title1, *title2; // product name on one or two lines
    const char *subtitle1;
    const char *footer;
    // When this is set, splash() does not use the three logo colours above.
    bool editionMark;          // the edition's own logo instead of the maker's
    // Places as fractions of the picture's height.
    qreal titleTop, waveY, rackTop, rackHeight;
};

// The looks are filled by position. A field added to or moved within SplashLook has to be matched
// in every one of them.
constexpr SplashLook kMakerLook{0x0f1923, 0x1d2e40, 0xeef3f8, 0x8fa6bd, 0x3aa0ff, 0x2c3846, 0x0b121a,
                                0xeef3f8, 0x3aa0ff, 0x1d4e7e, "Corvanta", "",
                                "Amplifier network control and monitoring",
                                "R series \u00B7 V/W series \u00B7 TAVO   |   serial line and UDP", false,
                                0.09, 0.36, 0.43, 0.28};
constexpr SplashLook kBrevioLook{0xfbfcfd, 0xdce4ec, 0x142a44, 0x4a5e74, 0x1f6fc0, 0x4a5866, 0x252e38,
                                 0xeef3f8, 0x3aa0ff, 0x1d4e7e, "Selvar", "Manager", "Amplifier network control", "",
                                 true, 0.08, 0.45, 0.53, 0.33};
// The layout is turned over here: the rack takes 0.08 to 0.42 of the height, the signal runs at
// the middle and the title follows at 0.6.
constexpr SplashLook kCastraneLook{0x161618, 0x3c1014, 0xf4f4f4, 0xc8a8aa, 0xe04a3a, 0x2a2a2e, 0x0e0e10,
                                   0xf4f4f4, 0xe04a3a, 0x2a2a2e, "Castrane", "Control Manager",
                                   "Amplifier network control", "", false, 0.6, 0.5, 0.08, 0.34};

// The reference points to a constant of this namespace, so callers may keep it.
const SplashLook &lookOf(CustomerVersion edition)
{
    switch (edition) {
    case CustomerVersion::Brevio: return kBrevioLook;
    case CustomerVersion::Castrane: return kCastraneLook;
    // Leaves the switch for the maker's look, which also serves any value outside the listed ones.
    case CustomerVersion::Quorvel: break;
    }
    return kMakerLook;
}

QFont titleFont(qreal pixels, bool bold)
{
    QFont f(QStringLiteral("DejaVu Sans"));
    // Pixels rather than points tie the text to the picture's size instead of the screen's
    // resolution. Qt refuses a size of zero or less, hence the lower bound for very small
    // pictures.
    f.setPixelSize(qMax(1, qRound(pixels)));
    f.setBold(bold);
    f.setLetterSpacing(QFont::PercentageSpacing, 102);
    return f;
}

} // namespace

QPixmap splash(CustomerVersion edition, const QSize &size, qreal devicePixelRatio)
{
    // Everything below is measured from the logical size: text and margins from the width, the
    // vertical places of the blocks from the height.
    const SplashLook &look = lookOf(edition);
    return draw(size, devicePixelRatio, [&](QPainter &p) {
        const qreal w = size.width();
        const qreal h = size.height();
        QLinearGradient bg(0, 0, 0, h);
        // The table's colours carry no alpha byte. That does no harm, since QColor ignores the
        // alpha of a QRgb and makes the colour opaque.
        bg.setColorAt(0, QColor(look.top));
        bg.setColorAt(1, QColor(look.bottom));
        p.fillRect(QRectF(0, 0, w, h), bg);

        // Faint ruled lines, like the scale of a meter.
        QColor rule(look.subtitle);
        // 28 of 255 is about 11 percent, enough to tint the background and no more.
        rule.setAlpha(28);
        p.setPen(QPen(rule, 1));
        for (qreal y = h * 0.08; y < h; y += h / 22)
            p.drawLine(QPointF(0, y), QPointF(w, y));

        // The title block.
        const qreal margin = w * 0.07;
        const qreal titleTop = h * look.titleTop;
        const int logoSide = qRound(w * 0.16);
        if (look.editionMark) {
            // Rendered at the ratio of the splash itself, so the logo is not rescaled when it is
            // copied in.
            p.drawPixmap(QPointF(margin, titleTop), editionLogo(logoSide, devicePixelRatio));
        } else {
            // logoMark() draws from the origin and changes pen and brush; the saved state undoes
            // both that and the shift.
            p.save();
            p.translate(margin, titleTop);
            logoMark(p, logoSide, QColor(look.logoRing), QColor(look.logoWave), QColor(look.logoFill));
            p.restore();
        }
        // The logo takes 0.16 of the width, so 0.04 remains as a gap. At width 600 the logo spans
        // 42 to 138 and the text starts at 162.
        const qreal textLeft = margin + w * 0.2;
        p.setPen(QColor(look.title));
        p.setFont(titleFont(w * 0.085, true));
        p.drawText(QRectF(textLeft, titleTop - w * 0.005, w - textLeft - margin, w * 0.11),
                   Qt::AlignLeft | Qt::AlignVCenter, QString::fromUtf8(look.title1));
        // Keeps the top of the next text line. It moves on only when there is a second title line,
        // so the subtitle closes up under a single one.
        qreal y = titleTop + w * 0.11;
        if (*look.title2) {
            p.setFont(titleFont(w * 0.058, false));
            p.drawText(QRectF(textLeft, y - w * 0.01, w - textLeft - margin, w * 0.08), Qt::AlignLeft | Qt::AlignVCenter,
                       QString::fromUtf8(look.title2));
            y += w * 0.075;
        }
        p.setPen(QColor(look.subtitle));
        p.setFont(titleFont(w * 0.032, false));
        p.drawText(QRectF(textLeft, y, w - textLeft - margin, w * 0.05), Qt::AlignLeft | Qt::AlignVCenter,
                   QString::fromUtf8(look.subtitle1));

        // A signal crossing the picture, with a soft glow under it.
        const qreal waveY = h * look.waveY;
        QPainterPath wave;
        const int steps = 240;
        for (int i = 0; i <= steps; ++i) {
            const qreal x = w * i / steps;
            const qreal t = qreal(i) / steps;
            // The half sine brings the swing to zero at both edges of the picture. The second
            // factor varies it between 0.1 and 1, so the waves look uneven like a real signal.
            const qreal env = qSin(t * M_PI) * (0.55 + 0.45 * qSin(t * 7.0));
            // Eleven periods over 240 steps give about 22 points to each, enough for a smooth
            // curve. The swing stays within 5 percent of the height.
            const qreal yy = waveY - h * 0.05 * env * qSin(t * 2 * M_PI * 11);
            if (i == 0)
                wave.moveTo(x, yy);
            else
                wave.lineTo(x, yy);
        }
        QColor glow(look.accent);
        glow.setAlpha(45);
        p.setBrush(Qt::NoBrush);
        // The wide translucent stroke has to come first; the thin one then follows the same path
        // on top of it.
        p.setPen(QPen(glow, 7, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawPath(wave);
        p.setPen(QPen(QColor(look.accent), 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawPath(wave);

        // The rack of amplifiers the program looks after.
        rack(p, QRectF(margin, h * look.rackTop, w - 2 * margin, h * look.rackHeight), 3, QColor(look.rackFace),
             QColor(look.rackEdge));

        if (*look.footer) {
            p.setPen(QColor(look.subtitle));
            p.setFont(titleFont(w * 0.024, false));
            p.drawText(QRectF(margin, h * 0.9, w - 2 * margin, h * 0.06), Qt::AlignRight | Qt::AlignVCenter,
                       QString::fromUtf8(look.footer));
        }
    });
}

QPixmap makerLogo(int sidePixels, qreal devicePixelRatio)
{
    return draw(QSize(sidePixels, sidePixels), devicePixelRatio, [&](QPainter &p) {
        // The same three colours stand in kMakerLook, so both places have to change together if
        // the icon and the splash are to match.
        logoMark(p, sidePixels, QColor(0xee, 0xf3, 0xf8), QColor(0x3a, 0xa0, 0xff), QColor(0x1d, 0x4e, 0x7e));
    });
}

QPixmap editionLogo(int sidePixels, qreal devicePixelRatio)
{
    return draw(QSize(sidePixels, sidePixels), devicePixelRatio, [&](QPainter &p) {
        const qreal s = sidePixels;
        QLinearGradient g(0, 0, s, s);
        g.setColorAt(0, QColor(0xf7, 0xf9, 0xfb));
        g.setColorAt(1, QColor(0xc9, 0xd6, 0xe3));
        p.setPen(QPen(QColor(0x14, 0x2a, 0x44), s * 0.04));
        p.setBrush(g);
        // The frame keeps 0.06 of the side free all round, leaving room for the outer half of its
        // pen.
        p.drawRoundedRect(QRectF(s * 0.06, s * 0.06, s * 0.88, s * 0.88), s * 0.18, s * 0.18);
        // Three rising bars: the level of a channel.
        const QColor bars[] = {QColor(0x2e, 0x9e, 0x5b), QColor(0x1f, 0x6f, 0xc0), QColor(0x14, 0x2a, 0x44)};
        for (int i = 0; i < 3; ++i) {
            // Heights of 0.25, 0.42 and 0.59 of the side, all standing on the line at 0.78.
            const qreal bh = s * (0.25 + 0.17 * i);
            p.setPen(Qt::NoPen);
            p.setBrush(bars[i]);
            p.drawRoundedRect(QRectF(s * (0.22 + 0.2 * i), s * 0.78 - bh, s * 0.15, bh), s * 0.03, s * 0.03);
        }
    });
}

QIcon programIcon()
{
    QIcon icon;
    // Each size is painted on its own, so the strokes stay crisp at 16 pixels instead of being
    // shrunk from a large picture.
    for (int side : {16, 32, 48, 64, 128})
        icon.addPixmap(makerLogo(side));
    return icon;
}

// The key must match exactly, including case: "newAmp" and "NewGroup" begin differently. An
// unknown key gives a null icon. Nothing is cached, so each call paints all the sizes again.
QIcon toolbarIcon(const QString &key)
{
    static const struct
    {
        const char *key;
        void (*drawing)(QPainter &);
    } pictures[] = {
        {"loadSystem", drawLoadSystem}, {"newSystem", drawNewSystem}, {"saveSystem", drawSaveSystem},
        {"newAmp", drawNewAmp},         {"NewGroup", drawNewGroup},   {"EditAmp", drawEdit},
        {"DelAmp", drawDelete},         {"TestAmps", drawTest},       {"Scheduler", drawScheduler},
        {"Assistant", drawAssistant},
    };
    for (const auto &picture : pictures) {
        if (key == QLatin1String(picture.key))
            return iconOf(picture.drawing);
    }
    return QIcon();
}

} // namespace Artwork
