/*
 * Wraps a ctlScrollbar in a widget that keeps the integer position itself, in m_value. Values set
 * by code or keys are clamped and pushed to the bar, while movements of the bar come back through
 * barMoved, which works the position out from the thumb's pixels. An event filter on the bar's
 * parts takes the keyboard focus on a press and reports the end of a drag. The bar's pictures are
 * drawn here and made anew when the size or the enabled state changes.
 */
#include "DspSlider.h"

#include "controls/ctlScrollbar.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <algorithm>
#include <cmath>

namespace {

using Part = ctlScrollbar::Part;

// colours() fills this by position, so a change in the order of the fields must be made in both of
// its lists too.
struct SkinColours
{
    QColor face, faceHover, facePressed, border, glyph, thumb, thumbHover, thumbPressed, thumbEdge;
};

SkinColours colours(bool enabled)
{
    // Face and thumb have the same colour in their three states here, so a disabled slider does
    // not react to the pointer.
    if (!enabled)
        return {QColor(48, 51, 57),   QColor(48, 51, 57),   QColor(48, 51, 57),
                QColor(71, 76, 85),   QColor(93, 99, 108),  QColor(70, 75, 83),
                QColor(70, 75, 83),   QColor(70, 75, 83),   QColor(86, 92, 101)};
    return {QColor(58, 63, 71),    QColor(72, 78, 88),    QColor(46, 49, 55),
            QColor(89, 96, 107),   QColor(214, 219, 226), QColor(86, 140, 196),
            QColor(112, 164, 218), QColor(66, 112, 160),  QColor(150, 196, 240)};
}

// An arrow button: a face with a border and a filled triangle pointing away
// from the track's middle (toward the minimum for the first button).
QImage arrowPicture(QSize size, bool horizontal, bool first, const QColor &face, const SkinColours &c, bool pressed)
{
    QImage img(size, QImage::Format_RGB32);
    img.fill(face);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setPen(c.border);
    p.drawRect(QRectF(0.5, 0.5, size.width() - 1.0, size.height() - 1.0));
    // The pressed glyph moves one pixel right and down, as if pushed in.
    const double shift = pressed ? 1.0 : 0.0;
    const QPointF mid(size.width() / 2.0 + shift, size.height() / 2.0 + shift);
    // With a 20-pixel button r is 4.4: the tip lies 4.4 from the middle, the base 3.52 behind it.
    const double r = std::min(size.width(), size.height()) * 0.22;
    QPainterPath tri;
    if (horizontal) {
        const double dir = first ? -1.0 : 1.0;
        tri.moveTo(mid.x() + dir * r, mid.y());
        tri.lineTo(mid.x() - dir * r * 0.8, mid.y() - r * 1.1);
        tri.lineTo(mid.x() - dir * r * 0.8, mid.y() + r * 1.1);
    } else {
        const double dir = first ? -1.0 : 1.0;
        tri.moveTo(mid.x(), mid.y() + dir * r);
        tri.lineTo(mid.x() - r * 1.1, mid.y() - dir * r * 0.8);
        tri.lineTo(mid.x() + r * 1.1, mid.y() - dir * r * 0.8);
    }
    tri.closeSubpath();
    p.fillPath(tri, c.glyph);
    return img;
}

// The thumb: a rounded bar with a lighter edge and a grip line across it.
QImage thumbPicture(QSize size, bool horizontal, const QColor &fill, const SkinColours &c)
{
    QImage img(size, QImage::Format_RGB32);
    // The same colour as the bar's track, so the corners outside the rounded thumb blend into it.
    img.fill(QColor(22, 24, 28));
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing, true);
    const QRectF r(1.0, 1.0, size.width() - 2.0, size.height() - 2.0);
    p.setPen(QPen(c.thumbEdge, 1.0));
    p.setBrush(fill);
    p.drawRoundedRect(r.adjusted(0.5, 0.5, -0.5, -0.5), 2.0, 2.0);
    p.setPen(QPen(c.thumbEdge, 1.0));
    if (horizontal)
        p.drawLine(QPointF(size.width() / 2.0, 4.0), QPointF(size.width() / 2.0, size.height() - 4.0));
    else
        p.drawLine(QPointF(4.0, size.height() / 2.0), QPointF(size.width() - 4.0, size.height() / 2.0));
    return img;
}

} // namespace

DspSlider::DspSlider(Qt::Orientation orientation, QWidget *parent) : QWidget(parent), m_orientation(orientation)
{
    m_bar = new ctlScrollbar(this);
    // The bar takes its orientation as a number: 1 for horizontal, 0 for vertical.
    m_bar->setOrientation(orientation == Qt::Horizontal ? 1 : 0);
    m_bar->setSmallChange(1);
    m_bar->setTrackColor(widgets::oleRgb(22, 24, 28));
    setFocusPolicy(Qt::StrongFocus);
    connect(m_bar, &ctlScrollbar::Scroll, this, [this] { barMoved(true); });
    connect(m_bar, &ctlScrollbar::Change, this, [this] { barMoved(false); });
    // Mouse events go to the bar's child widgets and not to this slider, so it has to watch them
    // through a filter.
    for (Part p : {Part::First, Part::Thumb, Part::Second})
        m_bar->part(p)->installEventFilter(this);
    m_bar->track()->installEventFilter(this);
    applyRange();
    applySkin();
}

void DspSlider::setValue(int v)
{
    // std::clamp needs a lower bound not above the upper one, and the range may be inverted while
    // its ends are set one by one. With 3 in 0..5, a minimum of 10 moves the value to 10, and a
    // later maximum of 20 does not bring the 3 back.
    m_value = std::clamp(v, m_min, std::max(m_min, m_max));
    m_bar->setValue(m_value);
}

void DspSlider::setMinimum(int v)
{
    m_min = v;
    applyRange();
}

void DspSlider::setMaximum(int v)
{
    m_max = v;
    applyRange();
}

void DspSlider::setLargeChange(int v)
{
    m_largeChange = v;
    // The bar's step is limited to what a qint16 holds. The page keys use m_largeChange as given,
    // so 40000 is 32767 for the bar and 40000 for the keys.
    m_bar->setLargeChange(static_cast<qint16>(std::clamp(v, 1, 32767)));
}

void DspSlider::applyRange()
{
    m_bar->setMin(m_min);
    m_bar->setMax(m_max);
    // The bar keeps its thumb where it was and lets it stand for another
    // value; the position is this slider's, so the thumb is put back under it.
    setValue(m_value);
}

// Turns the thumb's pixel offset into a value, rounded to the nearest unit. With 2.5 pixels per
// unit, an offset of 24 and a minimum of -10, 9.6 units round to 10 and the result is 0. Without a
// usable scale the current value stays.
int DspSlider::positionOfThumb() const
{
    const ScrollbarModel &m = m_bar->model();
    if (m.emptyRange())
        return m_min;
    const double ppu = m.pixelsPerUnit();
    if (ppu == 0.0)
        return m_value;
    const double v = std::floor(m.thumbPos() / ppu + 0.5) + m_min;
    if (!std::isfinite(v))
        return m_value;
    // Clamped while still a double, because converting a double outside the range of int is
    // undefined.
    return static_cast<int>(std::clamp(v, double(m_min), double(std::max(m_min, m_max))));
}

// Emits the given signal and tells whether the slider survived it, since a handler may delete it.
// After false, no member may be touched; callers that ignore the result do nothing more
// afterwards.
bool DspSlider::raise(void (DspSlider::*event)())
{
    QPointer<DspSlider> self(this);
    emit(this->*event)();
    return !self.isNull();
}

void DspSlider::barMoved(bool dragging)
{
    // Stored before the signal goes out, so that a handler asking for the value gets the new one.
    m_value = positionOfThumb();
    if (dragging) {
        // Remembered for the release in eventFilter: a thumb pressed and let go without movement
        // then reports no change.
        m_dragged = true;
        raise(&DspSlider::thumbMoving);
    } else {
        raise(&DspSlider::valueChanged);
    }
}

bool DspSlider::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonPress && isEnabled())
        setFocus(Qt::MouseFocusReason);
    if (event->type() == QEvent::MouseButtonRelease && watched == m_bar->part(Part::Thumb)
        && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton && m_dragged) {
        // Cleared before the signal, because the slider may be gone afterwards. In that case the
        // filter returns true, which keeps Qt from passing the event on to the thumb that was
        // deleted with it.
        m_dragged = false;
        // The bar only lets go of its thumb: the drag's end is this slider's to tell.
        if (!raise(&DspSlider::valueChanged))
            return true;
    }
    return QWidget::eventFilter(watched, event);
}

void DspSlider::keyPressEvent(QKeyEvent *event)
{
    const bool horizontal = m_orientation == Qt::Horizontal;
    // The keys work on a plain target; setValue brings it back into the range afterwards.
    int target = m_value;
    switch (event->key()) {
    case Qt::Key_Left: target -= 1; break;
    case Qt::Key_Right: target += 1; break;
    // A vertical bar has its minimum at the top, as its arrows do.
    case Qt::Key_Up: target += horizontal ? 1 : -1; break;
    case Qt::Key_Down: target -= horizontal ? 1 : -1; break;
    case Qt::Key_PageUp: target -= m_largeChange; break;
    case Qt::Key_PageDown: target += m_largeChange; break;
    case Qt::Key_Home: target = m_min; break;
    case Qt::Key_End: target = m_max; break;
    // Other keys go to QWidget, which lets them travel on to the parent.
    default: QWidget::keyPressEvent(event); return;
    }
    event->accept();
    // Compared after clamping, so a key pressed at the end of the range is accepted but raises no
    // signal.
    const int before = m_value;
    setValue(target);
    if (m_value != before)
        raise(&DspSlider::valueChanged);
}

void DspSlider::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The order matters: the bar gets its new size, then pictures to match, and finally the thumb
    // is placed again for the unchanged value.
    m_bar->setGeometry(rect());
    applySkin();
    setValue(m_value);
}

void DspSlider::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::EnabledChange)
        applySkin();
}

void DspSlider::applySkin()
{
    const bool horizontal = m_orientation == Qt::Horizontal;
    // The slider's thickness, at least 9 pixels so that the pictures have room for their shapes
    // even before the first layout.
    const int across = std::max(9, horizontal ? height() : width());
    const SkinColours c = colours(isEnabled());
    const QSize button(across, across);
    // The thumb is three quarters as long as the slider is thick: 20 gives 15, while 10 gives 7
    // and is raised to 9.
    const QSize thumb = horizontal ? QSize(std::max(9, across * 3 / 4), across) : QSize(across, std::max(9, across * 3 / 4));

    // The bar's up button is the one at the minimum, so it points left on a horizontal slider.
    m_bar->setUpButtonNormal(arrowPicture(button, horizontal, true, c.face, c, false));
    m_bar->setUpButtonHover(arrowPicture(button, horizontal, true, c.faceHover, c, false));
    m_bar->setUpButtonDown(arrowPicture(button, horizontal, true, c.facePressed, c, true));
    m_bar->setDownButtonNormal(arrowPicture(button, horizontal, false, c.face, c, false));
    m_bar->setDownButtonHover(arrowPicture(button, horizontal, false, c.faceHover, c, false));
    m_bar->setDownButtonDown(arrowPicture(button, horizontal, false, c.facePressed, c, true));
    m_bar->setThumbButtonNormal(thumbPicture(thumb, horizontal, c.thumb, c));
    m_bar->setThumbButtonHover(thumbPicture(thumb, horizontal, c.thumbHover, c));
    m_bar->setThumbButtonDown(thumbPicture(thumb, horizontal, c.thumbPressed, c));
    m_bar->setUsePictureUp(true);
    m_bar->setUsePictureDown(true);
    m_bar->setUsePictureThumb(true);
}
