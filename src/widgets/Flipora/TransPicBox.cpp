/*
 * Shows a picture whose mask-coloured and see-through pixels are cut out of the widget itself, so
 * that what lies beneath shows there and gets the clicks. The setters store a value and let
 * rebuildSurface() derive the drawn image, the solid region and the widget mask; paintEvent() only
 * draws that result. A change to the picture, colour, border, style or size therefore has to end
 * in a rebuild. With auto-size on, the box holds to the size of the last non-null picture, even
 * against a resize from outside.
 */
#include "TransPicBox.h"

#include <QMouseEvent>
#include <QPainter>
#include <vector>

using widgets::PropertyEntry;

namespace {

const PropertyEntry<qint16> kAppearance{"Appearance", 1};
const PropertyEntry<qint16> kBackStyle{"BackStyle", 0};
const PropertyEntry<qint16> kBorderStyle{"BorderStyle", 0};
const PropertyEntry<quint32> kMaskColor{"MaskColor", 16777215u};
const PropertyEntry<QImage> kPicture{"Picture", QImage()};
const PropertyEntry<bool> kAutoSize{"AutoSize", true};

// Turns a stored number into an enum value only if it is one of those listed. A BorderStyle of 7,
// say, gives the fallback NoBorder, where a plain cast would yield a value no branch expects.
template <typename E>
E enumFrom(qint16 v, E fallback, std::initializer_list<E> allowed)
{
    for (E e : allowed)
        if (static_cast<qint16>(e) == v)
            return e;
    return fallback;
}

} // namespace

// Going through setPicture() also records a first holder size of 32x32, which stays in force if
// the picture is later set to null.
TransPicBox::TransPicBox(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("TransPicBox"));
    setPicture(defaultPicture());
}

QImage TransPicBox::defaultPicture()
{
    // A small framed landscape: sky, a hill and a sun, no white pixels, so it
    // shows whole with the default transparent colour.
    QImage img(32, 32, QImage::Format_RGB32);
    img.fill(QColor(96, 96, 104));
    QPainter p(&img);
    // Covers pixels 2 to 29 each way, leaving the fill as a frame two pixels wide.
    p.fillRect(QRect(2, 2, 28, 28), QColor(150, 190, 230));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(250, 210, 60));
    p.drawEllipse(QRect(19, 5, 8, 8));
    p.setBrush(QColor(70, 140, 70));
    const QPoint hill[] = {{2, 29}, {12, 14}, {20, 22}, {24, 18}, {29, 29}};
    p.drawPolygon(hill, 5);
    return img;
}

void TransPicBox::setAppearance(pbAppearance v)
{
    m_appearance = v;
    rebuildSurface();
}

void TransPicBox::setBackStyle(pbBackStyle v)
{
    m_backStyle = v;
    rebuildSurface();
}

void TransPicBox::setBorderStyle(pbBorderstyle v)
{
    m_borderStyle = v;
    rebuildSurface();
}

void TransPicBox::setMaskColor(widgets::OleColor v)
{
    m_maskColor = v;
    rebuildSurface();
}

void TransPicBox::storePicture(const QImage &picture)
{
    m_picture = picture;
    // The holder measures a picture; without one it keeps its size.
    if (!picture.isNull())
        m_holderSize = picture.size();
}

void TransPicBox::setPicture(const QImage &picture)
{
    storePicture(picture);
    if (m_autoSize)
        sizeToHolder();
    // Needed even after a resize: the size may not have changed, and a hidden widget gets its
    // resize event only when it is shown.
    rebuildSurface();
}

void TransPicBox::setAutoSize(bool v)
{
    m_autoSize = v;
    // Switching off keeps the current size, and nothing drawn depends on the flag, so there is
    // nothing to rebuild.
    if (v) {
        sizeToHolder();
        rebuildSurface();
    }
}

void TransPicBox::sizeToHolder()
{
    if (m_holderSize.isValid() && size() != m_holderSize)
        resize(m_holderSize);
}

// Appearance counts only with a border: FixedSingle is 2 pixels wide in ThreeD and 1 when flat.
int TransPicBox::borderWidth() const
{
    if (m_borderStyle != pbBorderstyle::FixedSingle)
        return 0;
    return m_appearance == pbAppearance::ThreeD ? 2 : 1;
}

void TransPicBox::rebuildSurface()
{
    const int b = borderWidth();
    if (m_backStyle == pbBackStyle::Opaque) {
        m_drawn = m_picture;
        m_solid = QRegion(rect());
        clearMask();
        // Undoes the flag that an empty transparent surface may have set; otherwise the opaque box
        // would ignore the mouse.
        setAttribute(Qt::WA_TransparentForMouseEvents, false);
        update();
        return;
    }

    // Transparent: only the picture's pixels that differ from the mask colour
    // (and are not see-through in the picture itself) belong to the box.
    std::vector<QRect> runs;
    if (!m_picture.isNull()) {
        // Four bytes a pixel make the QRgb cast below valid. Pixels are cleared in this copy only,
        // so m_picture keeps its colours and another mask colour can be applied later.
        m_drawn = m_picture.convertToFormat(QImage::Format_ARGB32);
        // The top byte is dropped here and in the comparison, so only red, green and blue decide a
        // match.
        const QRgb mask = widgets::toQColor(m_maskColor).rgb() & 0x00FFFFFFu;
        for (int y = 0; y < m_drawn.height(); ++y) {
            auto *line = reinterpret_cast<QRgb *>(m_drawn.scanLine(y));
            int start = -1;
            // Goes one step past the last pixel, where solid stays false, to close a run that
            // reaches the right edge. With width 5 and pixels 3 and 4 solid, the run opens at 3
            // and closes at x = 5 with length 2.
            for (int x = 0; x <= m_drawn.width(); ++x) {
                bool solid = false;
                if (x < m_drawn.width()) {
                    solid = qAlpha(line[x]) != 0 && (line[x] & 0x00FFFFFFu) != mask;
                    if (!solid)
                        line[x] = 0;
                }
                if (solid && start < 0)
                    start = x;
                else if (!solid && start >= 0) {
                    // Shifted by the border because the picture is drawn at (b, b): with b = 1,
                    // pixels 3 and 4 of row 0 become a 2x1 rectangle at (4, 1).
                    runs.emplace_back(start + b, y + b, x - start, 1);
                    start = -1;
                }
            }
        }
    } else {
        m_drawn = QImage();
    }
    QRegion solid;
    // setRects() needs rectangles sorted by row and then column, neither overlapping nor touching
    // sideways. The scan order and the gap that ends each run provide that.
    if (!runs.empty())
        solid.setRects(runs.data(), static_cast<int>(runs.size()));
    // Adds the border ring, the full rectangle less its inside; at 32x32 with b = 2 the inside is
    // 28x28.
    if (b > 0)
        solid += QRegion(rect()).subtracted(QRegion(rect().adjusted(b, b, -b, -b)));
    // A picture larger than the box would otherwise put solid pixels outside it.
    m_solid = solid.intersected(rect());

    if (m_solid.isEmpty()) {
        // Nothing of the box is there: it neither draws nor takes clicks.
        clearMask();
        // Without a mask the whole rectangle would catch the mouse, so this flag is what lets
        // clicks through to the parent.
        setAttribute(Qt::WA_TransparentForMouseEvents, true);
    } else {
        setMask(m_solid);
        setAttribute(Qt::WA_TransparentForMouseEvents, false);
    }
    update();
}

void TransPicBox::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (m_autoSize && m_holderSize.isValid() && size() != m_holderSize) {
        // This brings a second resize event, now with the right size, and that one rebuilds. A box
        // resized to 100x50 with a 32x32 picture goes back to 32x32.
        resize(m_holderSize);
        return;
    }
    rebuildSurface();
}

void TransPicBox::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const int b = borderWidth();
    if (m_backStyle == pbBackStyle::Opaque)
        p.fillRect(rect(), widgets::toQColor(widgets::SystemColor::ButtonFace));
    if (!m_drawn.isNull()) {
        p.save();
        // Keeps the picture off the border. The holder size does not include the border, so a
        // 32x32 box with b = 2 shows the picture's first 28 columns and rows.
        p.setClipRect(rect().adjusted(b, b, -b, -b));
        p.drawImage(QPoint(b, b), m_drawn);
        p.restore();
    }
    if (b == 1) {
        p.setPen(Qt::black);
        p.setBrush(Qt::NoBrush);
        // One less each way because the pen draws on the far edges too: 31x31 here outlines a
        // 32x32 box.
        p.drawRect(rect().adjusted(0, 0, -1, -1));
    } else if (b == 2) {
        // Sunken: shadow on the top and left, light on the bottom and right.
        const QRect r = rect().adjusted(0, 0, -1, -1);
        p.setPen(widgets::toQColor(widgets::SystemColor::ButtonShadow));
        p.drawLine(r.topLeft(), r.topRight());
        p.drawLine(r.topLeft(), r.bottomLeft());
        p.setPen(widgets::toQColor(widgets::SystemColor::DarkShadow3D));
        p.drawLine(r.topLeft() + QPoint(1, 1), r.topRight() + QPoint(-1, 1));
        p.drawLine(r.topLeft() + QPoint(1, 1), r.bottomLeft() + QPoint(1, -1));
        p.setPen(widgets::toQColor(widgets::SystemColor::Highlight3D));
        p.drawLine(r.bottomLeft(), r.bottomRight());
        p.drawLine(r.topRight(), r.bottomRight());
    }
}

void TransPicBox::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        m_pressed = true;
    event->accept();
}

void TransPicBox::mouseReleaseEvent(QMouseEvent *event)
{
    event->accept();
    if (event->button() != Qt::LeftButton || !m_pressed)
        return;
    m_pressed = false;
    // Qt sends the release to the widget that was pressed, even if the pointer has left it. The
    // test uses the rectangle, not the solid region, so a release over a cut-out pixel still
    // counts. The signal comes last because a listener may destroy the box.
    if (rect().contains(event->position().toPoint()))
        emit click();
}

void TransPicBox::ReadProperties(const widgets::PropertyBag &bag)
{
    // Fields are set directly instead of through the setters, so the surface is rebuilt once, at
    // the end, from a complete set of values.
    m_appearance = enumFrom(kAppearance.read(bag), pbAppearance::ThreeD, {pbAppearance::Flat, pbAppearance::ThreeD});
    m_backStyle = enumFrom(kBackStyle.read(bag), pbBackStyle::Transparent, {pbBackStyle::Transparent, pbBackStyle::Opaque});
    m_borderStyle = enumFrom(kBorderStyle.read(bag), pbBorderstyle::NoBorder,
                             {pbBorderstyle::NoBorder, pbBorderstyle::FixedSingle});
    m_maskColor = kMaskColor.read(bag);
    // The picture comes before the stored AutoSize, so the size follows at the next resize.
    storePicture(kPicture.read(bag));
    m_autoSize = kAutoSize.read(bag);
    rebuildSurface();
}

void TransPicBox::WriteProperties(widgets::PropertyBag &bag) const
{
    kAppearance.write(bag, static_cast<qint16>(m_appearance));
    kBackStyle.write(bag, static_cast<qint16>(m_backStyle));
    kBorderStyle.write(bag, static_cast<qint16>(m_borderStyle));
    kMaskColor.write(bag, m_maskColor);
    // Writes the picture as it was given, not m_drawn, whose masked pixels have been cleared.
    kPicture.write(bag, m_picture);
    kAutoSize.write(bag, m_autoSize);
}
