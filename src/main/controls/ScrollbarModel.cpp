/*
 * Keeps a scrollbar's geometry, value and part looks without drawing anything itself. The thumb
 * position in pixels is the working state: steps and drags move only that, and the next redraw
 * turns it back into a value. redraw sizes and places the buttons and the thumb first, because the
 * thumb's travel, and with it the pixels per unit, depends on those sizes. setValue goes the other
 * way and uses the scale left by the last redraw, so a changed range or size takes effect in the
 * scale only after another redraw.
 */
#include "ScrollbarModel.h"

#include <cmath>
#include <limits>

int ScrollbarModel::edgeFlags(qint32 style)
{
    switch (style) {
    case Raised: return RaisedOuterFlag | RaisedInnerFlag;
    case Sunken: return SunkenOuterFlag | SunkenInnerFlag;
    case Bump: return RaisedOuterFlag | SunkenInnerFlag;
    case Etched: return SunkenOuterFlag | RaisedInnerFlag;
    case RaisedOuter: return RaisedOuterFlag;
    case SunkenOuter: return SunkenOuterFlag;
    default: return 0;
    }
}

std::optional<qint16> ScrollbarModel::HimetricToPixels(qint32 himetric)
{
    // 291/11 HIMETRIC a pixel, not 2540/96: pictures keep the pixel sizes the
    // skins were made with (2540 -> 96, 1000 -> 38, 450 -> 17).
    const double px = std::floor(himetric / (291.0 / 11.0) + 0.5);
    // A result outside 16 bits gives no size at all; drawPart then keeps the former dimension and
    // backgroundTiles returns no tiles.
    if (px < std::numeric_limits<qint16>::min() || px > std::numeric_limits<qint16>::max())
        return std::nullopt;
    return static_cast<qint16>(px);
}

QSize ScrollbarModel::pictureHimetric(const QImage &picture)
{
    if (picture.isNull())
        return {};
    // This scale is slightly finer than the one in HimetricToPixels, so large pictures do not come
    // back exactly: 96 pixels give 2540 and 96 again, but 4000 give 105833 and then 4001.
    const auto hm = [](int px) { return static_cast<int>(std::lround(px * 2540.0 / 96.0)); };
    return {hm(picture.width()), hm(picture.height())};
}

qint16 ScrollbarModel::toInt16(double v)
{
    // NaN would fail both range tests below and reach the cast, where the conversion is undefined.
    if (std::isnan(v))
        return 0;
    // In the default rounding mode halves go to the even number: 2.5 gives 2 and 3.5 gives 4.
    const double r = std::nearbyint(v);
    if (r <= std::numeric_limits<qint16>::min())
        return std::numeric_limits<qint16>::min();
    if (r >= std::numeric_limits<qint16>::max())
        return std::numeric_limits<qint16>::max();
    return static_cast<qint16>(r);
}

void ScrollbarModel::setValue(double v)
{
    // Two separate tests, Min first: with Min above Max the value ends at Max.
    if (v < m_min)
        v = m_min;
    if (v > m_max)
        v = m_max;
    m_value = v;
    // With Min 0 and 2 pixels per unit, a value of 25 puts the thumb at 50.
    m_thumbPos = (v - m_min) * m_pixelsPerUnit;
}

// The fields are set directly, not through setValue. The part sizes, the held flags and the pixels
// per unit are not reset here.
void ScrollbarModel::initProperties()
{
    m_thumbPos = 0.0;
    m_smallChange = 1.0;
    m_largeChange = 10.0;
    m_min = 0.0;
    m_max = 100.0;
    m_value = 0.0;
    m_trackColor = widgets::SystemColor::Highlight3D;
    m_stateOver = Raised;
    m_stateNormal = Raised;
    m_stateDown = Sunken;
    m_usePicture = {};
    m_pictures = {};
    m_background = QImage();
    m_orientation = 0;
}

QRectF ScrollbarModel::thumbRect() const
{
    // The thumb's place is held as a single-precision number, as its box keeps it.
    const double pos = static_cast<float>(shownThumbPos());
    if (vertical())
        return {0.0, pos, double(m_thumbSize.width()), double(m_thumbSize.height())};
    return {pos, 0.0, double(m_thumbSize.width()), double(m_thumbSize.height())};
}

QRect ScrollbarModel::partRect(Part p) const
{
    switch (p) {
    case Part::First: return m_first;
    case Part::Second: return m_second;
    case Part::Thumb: break;
    }
    return thumbRect().toRect();
}

double ScrollbarModel::travel() const { return along(m_track.size()) - along(m_thumbSize); }

int ScrollbarModel::minimumLength() const
{
    return along(m_first.size()) + along(m_second.size()) + along(m_thumbSize) + LengthSlack;
}

// Moves the parts without resizing the buttons. In a vertical bar 100 high with buttons of 17, the
// second button starts at 83 and the track runs from 17 for 66 pixels.
void ScrollbarModel::arrangeParts()
{
    const int w = m_control.width();
    const int h = m_control.height();
    m_first.moveTo(0, 0);
    if (vertical()) {
        m_second.moveTo(0, h - m_second.height());
        m_track.moveTo(0, m_first.height());
        const int extent = m_second.top() - m_track.top();
        // A box cannot take a negative size: the track keeps the one it had.
        m_track.setWidth(w);
        if (extent >= 0)
            m_track.setHeight(extent);
    } else {
        m_second.moveTo(w - m_second.width(), 0);
        m_track.moveTo(m_first.width(), 0);
        const int extent = m_second.left() - m_track.left();
        if (extent >= 0)
            m_track.setWidth(extent);
        m_track.setHeight(h);
    }
}

ScrollbarModel::Look ScrollbarModel::lookOf(Part p, bool over) const
{
    bool own = false;
    // Paging counts as another part being held for all three parts, so none of them shows the
    // hover look meanwhile.
    bool others = m_held.pageDown || m_held.pageUp;
    switch (p) {
    case Part::First:
        own = m_held.up;
        others = others || m_held.thumb || m_held.down;
        break;
    case Part::Thumb:
        own = m_held.thumb;
        others = others || m_held.up || m_held.down;
        break;
    case Part::Second:
        own = m_held.down;
        others = others || m_held.up || m_held.thumb;
        break;
    }
    // A held part looks pressed only while the pointer is over it; once the pointer leaves, it
    // falls through to the normal look.
    if (over && own)
        return Look::Pressed;
    // While another part is held, this one does not light up under the pointer.
    if (over && !others)
        return Look::Hover;
    return Look::Normal;
}

QSize ScrollbarModel::edgePartSize() const
{
    return vertical() ? QSize(m_control.width(), PartLength) : QSize(PartLength, m_control.height());
}

void ScrollbarModel::drawPart(Part p, PartLook &out, bool over)
{
    const Look look = lookOf(p, over);
    out.look = look;
    QSize size = p == Part::First ? m_first.size() : p == Part::Second ? m_second.size() : m_thumbSize;
    if (m_usePicture[idx(p)]) {
        out.skin = true;
        out.picture = picture(p, look);
        // Without a picture for the state the part keeps its size and stays blank.
        if (!out.picture.isNull()) {
            const QSize hm = pictureHimetric(out.picture);
            // Height and width are converted separately, so one that does not fit leaves only its
            // own dimension unchanged.
            if (const auto ph = HimetricToPixels(hm.height()))
                size.setHeight(*ph);
            if (const auto pw = HimetricToPixels(hm.width()))
                size.setWidth(*pw);
        }
    } else {
        out.skin = false;
        size = edgePartSize();
        const qint32 style = look == Look::Pressed ? m_stateDown : look == Look::Hover ? m_stateOver : m_stateNormal;
        out.edgeFlags = edgeFlags(style);
    }
    if (p == Part::First)
        m_first.setSize(size);
    else if (p == Part::Second)
        m_second.setSize(size);
    else
        m_thumbSize = size;
    // The new size shifts the neighbours: a longer first button pushes the track along, and a
    // resized second button must return to the far end. The next part and travel() rely on this.
    arrangeParts();
    out.tracking = look == Look::Hover;
}

ScrollbarModel::Frame ScrollbarModel::redraw(const std::function<bool(Part)> &over)
{
    Frame frame;
    arrangeParts();
    for (Part p : {Part::First, Part::Thumb, Part::Second})
        drawPart(p, frame.parts[idx(p)], over(p));

    // The width of the range is the divisor below, so an empty range leaves here with its value
    // pinned to Min.
    if (emptyRange()) {
        m_pixelsPerUnit = 0.0;
        m_value = m_min;
        return frame;
    }
    m_pixelsPerUnit = travel() / (m_max - m_min);
    // A track without room for the thumb has no pixels per unit: the value
    // stays what it was.
    if (m_pixelsPerUnit != 0.0) {
        // Values land on whole steps counted from Min. With 200 pixels of travel over 0 to 100
        // there are 2 pixels per unit, and a thumb at 51 gives 25.5, which rounds up to 26.
        const double v = std::floor(m_thumbPos / m_pixelsPerUnit + 0.5) + m_min;
        if (std::isfinite(v))
            m_value = v;
    }
    return frame;
}

// Moves the thumb only; the value follows at the next redraw. A step of 10 from position 3 stops
// at 0.
void ScrollbarModel::stepTowardMin(double px)
{
    if (emptyRange())
        return;
    const double t = m_thumbPos - px;
    m_thumbPos = t > 0.0 ? t : 0.0;
}

void ScrollbarModel::stepTowardMax(double px)
{
    if (emptyRange())
        return;
    const double limit = travel();
    const double t = m_thumbPos + px;
    m_thumbPos = t < limit ? t : limit;
}

// The pointer is measured from the thumb itself, so its distance from the grabbed spot is the move
// still to make: grabbed at 5 and now at 9, the thumb advances 4. The result is false only when
// the pointer has not moved along the bar; a thumb stopped at an end, or an empty range, still
// gives true.
bool ScrollbarModel::dragThumb(double localAlong)
{
    const double delta = localAlong - m_grabOffset;
    if (delta == 0.0)
        return false;
    if (!emptyRange()) {
        if (delta < 0.0) {
            const double t = m_thumbPos + delta;
            m_thumbPos = t > 0.0 ? t : 0.0;
        } else {
            const double limit = travel();
            const double t = m_thumbPos + delta;
            m_thumbPos = t < limit ? t : limit;
        }
    }
    return true;
}

// Both tests are strict, so a point on either edge belongs to the thumb: with the thumb at 20 and
// 17 long, 20 is not before it and 37 is not after it.
bool ScrollbarModel::beforeThumb(double c) const
{
    const QRectF t = thumbRect();
    return c < (vertical() ? t.top() : t.left());
}

bool ScrollbarModel::afterThumb(double c) const
{
    const QRectF t = thumbRect();
    return c > (vertical() ? t.top() + t.height() : t.left() + t.width());
}

// Builds a triangle from four parallel lines, the first button's growing from its tip and the
// second's shrinking towards it. In a vertical bar 17 wide the centre is 9,9; the first arrow runs
// from (8,7)-(9,7) to (5,10)-(12,10). Pressed moves it one pixel right and down.
std::array<QLine, 4> ScrollbarModel::arrowSegments(bool first, bool pressed) const
{
    // The centre comes from the control's size across the bar and the 17
    // pixels of an edge-drawn button along it.
    const auto half = [](int extent) { return static_cast<int>(std::floor(extent / 2.0 + 0.5)); };
    const int s = pressed ? 1 : 0;
    const bool v = vertical();
    const int cx = (v ? half(m_control.width()) : half(PartLength)) + s;
    const int cy = (v ? half(PartLength) : half(m_control.height())) + s;
    std::array<QLine, 4> out;
    for (int i = 0; i < 4; ++i) {
        if (v && first)
            out[i] = QLine(cx - 1 - i, cy - 2 + i, cx + i, cy - 2 + i);
        else if (v)
            out[i] = QLine(cx - 4 + i, cy - 3 + i, cx + 3 - i, cy - 3 + i);
        else if (first)
            out[i] = QLine(cx - 2 + i, cy - 1 - i, cx - 2 + i, cy + i);
        else
            out[i] = QLine(cx - 3 + i, cy - 4 + i, cx - 3 + i, cy + 3 - i);
    }
    return out;
}

std::vector<QPoint> ScrollbarModel::backgroundTiles() const
{
    if (m_background.isNull())
        return {};
    const QSize hm = pictureHimetric(m_background);
    const auto bh = HimetricToPixels(hm.height());
    const auto bw = HimetricToPixels(hm.width());
    // A tile size of zero would keep the loops below from ever advancing.
    if (!bh || !bw || *bh <= 0 || *bw <= 0)
        return {};
    const int w = m_track.width();
    const int h = m_track.height();
    std::vector<int> xs{0};
    // The end is inclusive: a track 100 wide with tiles of 50 gets columns at 0, 50 and 100, the
    // last starting just past the track. A track no wider than one tile gets column 0 alone.
    if (w > *bw)
        for (int x = *bw; x <= w; x += *bw)
            xs.push_back(x);
    std::vector<int> ys{0};
    if (h > *bh)
        for (int y = *bh; y <= h; y += *bh)
            ys.push_back(y);
    std::vector<QPoint> out;
    for (int y : ys)
        for (int x : xs)
            out.emplace_back(x, y);
    return out;
}
