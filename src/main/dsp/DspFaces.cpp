/*
 * Paints control faces into images with QPainter and turns numbers into text through
 * platform::localeNumber. applyFaderSkin takes the width of a scroll bar, has the helpers draw
 * arrow buttons, cap and slot for that width, and hands the pictures to the bar before switching
 * them on. toggleFace stands alone and returns its picture to the caller. The drawing helpers keep
 * no state, so a picture depends on nothing but the arguments and the fixed colours.
 */
#include "DspFaces.h"

#include "LocaleNumber.h"
#include "UiFonts.h"
#include "controls/ctlScrollbar.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace dspfaces {

namespace {

const QColor kFaceTop(82, 88, 99);
const QColor kFaceBottom(52, 56, 64);
const QColor kFaceBorder(104, 112, 124);
const QColor kSlot(14, 16, 19);
const QColor kAccent(110, 200, 255);

// Buttons and thumb are drawn at 96 dpi: the scroll bar sizes its parts by
// their pictures' pixels at that resolution.
QImage canvas(const QSize &px, const QColor &fill)
{
    // A new QImage holds undefined pixels, so it is filled before painting starts.
    QImage img(px, QImage::Format_ARGB32_Premultiplied);
    img.fill(fill);
    return img;
}

QImage arrowButton(const QSize &px, bool up, ctlScrollbar::Look look)
{
    QImage img = canvas(px, kSlot);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    // The inset leaves a rim of slot colour, and its half pixel centres the 1-pixel pen on a pixel
    // row, which keeps straight edges sharp under antialiasing.
    const QRectF r = QRectF(img.rect()).adjusted(1.5, 1.5, -1.5, -1.5);
    QLinearGradient g(r.topLeft(), r.bottomLeft());
    const bool pressed = look == ctlScrollbar::Look::Pressed;
    // A pressed button has the darker colour on top, which reverses the light and makes it look
    // sunk.
    g.setColorAt(0.0, pressed ? kFaceBottom : kFaceTop.lighter(look == ctlScrollbar::Look::Hover ? 115 : 100));
    g.setColorAt(1.0, pressed ? kFaceTop.darker(120) : kFaceBottom);
    p.setPen(QPen(look == ctlScrollbar::Look::Normal ? kFaceBorder : kAccent, 1.0));
    p.setBrush(g);
    p.drawRoundedRect(r, 2.5, 2.5);
    const QPointF c = r.center();
    // A 20 x 13 button leaves a 17 x 10 face, so h is 2.8 and the triangle is 5.6 high and about
    // 7.3 wide. Since y grows downwards, -h puts the tip at the top.
    const double h = std::min(r.height(), r.width()) * 0.28;
    QPainterPath tri;
    tri.moveTo(c.x(), c.y() + (up ? -h : h));
    tri.lineTo(c.x() - h * 1.3, c.y() + (up ? h : -h));
    tri.lineTo(c.x() + h * 1.3, c.y() + (up ? h : -h));
    tri.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(look == ctlScrollbar::Look::Normal ? QColor(214, 218, 224) : kAccent);
    p.drawPath(tri);
    return img;
}

QImage faderCap(const QSize &px, ctlScrollbar::Look look)
{
    QImage img(px, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    // The slot shows around the cap, so the cap reads as lying on it.
    p.fillRect(img.rect(), kSlot);
    // Same place and colour as the line in slotTile, so the track's line meets the cap without a
    // jump.
    p.fillRect(QRectF(img.width() / 2.0 - 1.0, 0, 2.0, img.height()), QColor(50, 54, 60));
    const QRectF r = QRectF(img.rect()).adjusted(1.5, 0.5, -1.5, -0.5);
    QLinearGradient g(r.topLeft(), r.bottomLeft());
    // A percentage for QColor::lighter, where 100 leaves the colour unchanged.
    const double lift = look == ctlScrollbar::Look::Hover ? 112 : look == ctlScrollbar::Look::Pressed ? 125 : 100;
    g.setColorAt(0.0, QColor(150, 156, 166).lighter(static_cast<int>(lift)));
    g.setColorAt(0.45, QColor(96, 102, 112).lighter(static_cast<int>(lift)));
    // The two middle stops lie close together, which gives a sharp fold where the position line is
    // drawn.
    g.setColorAt(0.55, QColor(70, 75, 84).lighter(static_cast<int>(lift)));
    g.setColorAt(1.0, QColor(118, 124, 134).lighter(static_cast<int>(lift)));
    p.setPen(QPen(look == ctlScrollbar::Look::Normal ? QColor(30, 32, 36) : kAccent, 1.0));
    p.setBrush(g);
    p.drawRoundedRect(r, 2.0, 2.0);
    // The position line across the cap.
    p.setPen(QPen(look == ctlScrollbar::Look::Normal ? QColor(245, 245, 245) : kAccent, 1.5));
    const double mid = r.center().y();
    p.drawLine(QPointF(r.left() + 2.5, mid), QPointF(r.right() - 2.5, mid));
    return img;
}

QImage slotTile(const QSize &px)
{
    QImage img = canvas(px, kSlot);
    QPainter p(&img);
    // The rows are identical, so the tile can be repeated downwards without a seam.
    p.fillRect(QRectF(px.width() / 2.0 - 1.0, 0, 2.0, px.height()), QColor(50, 54, 60));
    return img;
}

} // namespace

QImage toggleFace(const QSize &px, const QString &text, bool lit)
{
    // Width and height are raised separately, so 60 x 8 becomes 60 x 12. The picture can therefore
    // be larger than the size asked for.
    QImage img = canvas(px.expandedTo(QSize(24, 12)), QColor(43, 46, 52));
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = QRectF(img.rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QLinearGradient g(r.topLeft(), r.bottomLeft());
    g.setColorAt(0.0, lit ? QColor(70, 78, 90) : kFaceTop);
    g.setColorAt(1.0, lit ? QColor(44, 50, 58) : kFaceBottom);
    p.setPen(QPen(lit ? QColor(70, 160, 90) : kFaceBorder, 1.0));
    p.setBrush(g);
    p.drawRoundedRect(r, 3.0, 3.0);

    // The lamp follows the height up to 10 pixels: a height of 16 gives 15 x 0.46 = 6.9, while 24
    // would give 10.58 and is capped.
    const double d = std::min(r.height() * 0.46, 10.0);
    const QPointF lamp(r.left() + 4.0 + d / 2.0, r.center().y());
    if (lit) {
        // The glow reaches twice the lamp's radius and is painted first, so that the lamp lies on
        // top of it.
        QRadialGradient glow(lamp, d);
        glow.setColorAt(0.0, QColor(120, 255, 140, 160));
        glow.setColorAt(1.0, QColor(120, 255, 140, 0));
        p.setPen(Qt::NoPen);
        p.setBrush(glow);
        p.drawEllipse(lamp, d, d);
    }
    p.setPen(QPen(QColor(20, 22, 25), 1.0));
    p.setBrush(lit ? QColor(70, 230, 100) : QColor(36, 60, 42));
    p.drawEllipse(lamp, d / 2.0, d / 2.0);

    QFont f = widgets::designFont(QStringLiteral("Arial"), 7.0);
    f.setBold(true);
    // The pixel size replaces the size given to designFont, so the caption follows the face: a
    // height of 24 gives 23 x 0.42, cut to 9, and low faces stay at 8.
    f.setPixelSize(std::max(8, static_cast<int>(r.height() * 0.42)));
    p.setFont(f);
    p.setPen(lit ? QColor(236, 255, 238) : QColor(176, 182, 190));
    // The caption is centred between 3 pixels right of the lamp and 2 pixels short of the face's
    // edge, not across the whole face.
    p.drawText(QRectF(lamp.x() + d / 2.0 + 3.0, r.top(), r.right() - lamp.x() - d / 2.0 - 5.0, r.height()),
               Qt::AlignCenter, text);
    return img;
}

void applyFaderSkin(ctlScrollbar *bar)
{
    using Look = ctlScrollbar::Look;
    // The width is read once, so the bar needs its final width before this call; after a resize
    // the skin has to be applied again.
    const int w = std::max(12, bar->width());
    const QSize button(w, 13), cap(w, 24);
    bar->setUpButtonNormal(arrowButton(button, true, Look::Normal));
    bar->setUpButtonHover(arrowButton(button, true, Look::Hover));
    bar->setUpButtonDown(arrowButton(button, true, Look::Pressed));
    bar->setDownButtonNormal(arrowButton(button, false, Look::Normal));
    bar->setDownButtonHover(arrowButton(button, false, Look::Hover));
    bar->setDownButtonDown(arrowButton(button, false, Look::Pressed));
    bar->setThumbButtonNormal(faderCap(cap, Look::Normal));
    bar->setThumbButtonHover(faderCap(cap, Look::Hover));
    bar->setThumbButtonDown(faderCap(cap, Look::Pressed));
    bar->setBackgroundPicture(slotTile(QSize(w, 16)));
    bar->setUsePictureUp(true);
    bar->setUsePictureDown(true);
    bar->setUsePictureThumb(true);
}

QString plainNumber(double value)
{
    // 12 significant digits: a slider step of 0.1 dB computed as 15 - 0.1 x 151
    // shows as -0.1, not as its binary remainder -0.100000000000001.
    return platform::localeNumber(value, 'g', 12);
}

QString oneDecimal(double value)
{
    // A small negative value rounds to zero without a sign.
    return platform::localeNumber(value, 'f', 1);
}

} // namespace dspfaces
