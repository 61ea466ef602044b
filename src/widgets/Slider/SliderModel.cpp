/*
 * Turns a control height and a number of steps into a track, and maps positions to thumb places
 * and back, with Valori at the top. layout() does not move the thumb, so call setValue() after it.
 */
#include "SliderModel.h"

#include <cmath>

void SliderModel::setValori(qint16 v)
{
    m_valori = v;
    m_span = static_cast<qint16>(v - LowestPosition);
}

void SliderModel::setValue(qint16 v)
{
    m_value = v;
    positionThumb();
}

void SliderModel::layout()
{
    m_trackTop = ThumbHeight / 2.0;
    const double h = m_controlHeight - ThumbHeight;
    // A control lower than the thumb gets a track of height 0, hence a step of 0, which makes
    // inert() true.
    m_trackHeight = h > 0.0 ? h : 0.0;
    m_thumbLeft = 0.0;
    recomputeStep();
}

void SliderModel::recomputeStep()
{
    m_step = m_span > 0 ? m_trackHeight / m_span : 0.0;
}

QRectF SliderModel::trackRect() const
{
    const double left = ThumbWidth / 2.0 + m_thumbLeft - TrackWidth / 2.0;
    return {left, m_trackTop, TrackWidth, m_trackHeight};
}

bool SliderModel::insideThumb(const QPointF &p) const
{
    return p.x() > m_thumbLeft && p.x() < m_thumbLeft + ThumbWidth && p.y() > m_thumbTop &&
           p.y() < m_thumbTop + ThumbHeight;
}

bool SliderModel::inert() const { return m_span <= 0 || !(m_step > 0.0); }

void SliderModel::positionThumb()
{
    // At Valori the thumb's centre lies on the track's top, so its own top is 67.5 - 67.5 = 0.
    m_thumbTop = m_trackTop + (m_valori - m_value) * m_step - ThumbHeight / 2.0;
}

qint16 SliderModel::placeFromY(double y)
{
    if (inert())
        return m_value;
    const double half = ThumbHeight / 2.0;
    const double top = m_trackTop;
    const double bottom = m_trackTop + m_trackHeight;
    double thumbTop;
    if (top - half <= y && y < bottom - half)
        thumbTop = y;
    else if (y < top - half)
        thumbTop = top - half;
    else
        thumbTop = bottom - half;
    const double centre = thumbTop + half;
    // With Valori 15 and a step of 200, a centre 500 below the top gives 12.5, which rounds to 12.
    double pos = std::nearbyint(m_valori - (centre - top) / m_step);
    if (pos > m_valori)
        pos = m_valori;
    setValue(static_cast<qint16>(pos));
    return m_value;
}
