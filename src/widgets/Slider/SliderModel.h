#pragma once
// The fader's geometry and position in twips, without pixels: the track, the
// line on it, the thumb, and the mapping between thumb places and positions.
#include <QPointF>
#include <QRectF>
#include <QtGlobal>

class SliderModel
{
public:
    static constexpr double ThumbWidth = 375.0;
    static constexpr double ThumbHeight = 135.0;
    static constexpr double TrackWidth = 100.0;
    static constexpr double LineX = 180.0;
    static constexpr qint16 LowestPosition = 0;

    qint16 Valori() const { return m_valori; }
    // Stores the number of steps and the span; the caller lays out afterwards.
    void setValori(qint16 v);
    qint16 span() const { return m_span; }

    qint16 Value() const { return m_value; }
    // Stores the position unchecked and puts the thumb's centre on it.
    void setValue(qint16 v);

    double controlHeight() const { return m_controlHeight; }
    void setControlHeight(double tw) { m_controlHeight = tw; }
    // The control's width is always the thumb's.
    double controlWidth() const { return ThumbWidth; }

    // Track, line and step from the control height and the span.
    void layout();
    // The step again from the track and the span (the control was shown).
    void recomputeStep();

    double trackTop() const { return m_trackTop; }
    double trackHeight() const { return m_trackHeight; }
    double step() const { return m_step; }
    QRectF trackRect() const;
    // The line's two ends (x, top) and (x, bottom).
    QPointF lineTop() const { return {LineX, m_trackTop}; }
    QPointF lineBottom() const { return {LineX, m_trackTop + m_trackHeight}; }
    QRectF thumbRect() const { return {m_thumbLeft, m_thumbTop, ThumbWidth, ThumbHeight}; }
    double thumbTop() const { return m_thumbTop; }

    // True strictly inside the thumb (its edges do not count).
    bool insideThumb(const QPointF &p) const;

    // Without a usable step (no steps, or a control lower than the thumb) the
    // fader does not take input: there is no place to map a pointer to.
    bool inert() const;

    // Puts the thumb's top edge at y (kept within the track's ends), takes the
    // nearest position (halves to even, never above Valori) and snaps the thumb
    // to it. Returns the new position. Does nothing when inert.
    qint16 placeFromY(double y);

private:
    void positionThumb();

    qint16 m_valori = 15;
    qint16 m_span = 15;
    qint16 m_value = 0;
    double m_controlHeight = 0.0;
    double m_trackTop = ThumbHeight / 2.0;
    double m_trackHeight = 0.0;
    double m_step = 0.0;
    double m_thumbTop = 0.0;
    double m_thumbLeft = 0.0;
};
