#pragma once
// The temperature history of one amplifier as the monitor controls draw it:
// the host's sample rings unrolled oldest first, a time axis in whole minutes
// since the amplifier's first sample, and the curve segments in twips on a
// fixed 0 to 100 degree scale. No pixels here; the graph widget draws what
// this computes.
#include <QLineF>
#include <QPointF>
#include <QString>
#include <QVector>
#include <QtGlobal>
#include <array>
#include <vector>

class TemperatureHistory
{
public:
    // Where the graph's ends lie, in twips: the left (0) and right (3) time
    // marks and the 0 and 100 degree lines.
    struct Geometry
    {
        double x0 = 0.0, x3 = 0.0, y0 = 0.0, y10 = 0.0;
    };
    struct Axis
    {
        qint32 startMinute = 0; // lngStartMinute
        qint32 spanMinutes = 15; // lngSpanMinutes
        std::array<QString, 4> labels;
    };
    enum class Curve { Channels12 = 0, Channels34 = 1 };
    struct Segment
    {
        Curve curve;
        QLineF tw;
    };

    static constexpr qint16 TempMin = 0;   // intTempMin
    static constexpr qint16 TempMax = 100; // intTempMax

    // Takes the rings (all of one length N, indexes 1..N as positions 0..N-1)
    // and stores them oldest first, starting at the place the next sample
    // would overwrite. Refused, with nothing changed, when the lengths differ
    // or intPuntTempIn lies outside 1..N+1.
    bool setRings(qint32 lngFirstTempTick, const QVector<qint32> &lngArrTempTick, const QVector<quint8> &btArrTemp12,
                  const QVector<quint8> &btArrTemp34, const QVector<quint8> &btArrTemp56, qint16 intPuntTempIn);
    // The same for sample times and channels 1-2 only, copying element by
    // element and skipping every copy whose source or place does not exist.
    void setRingsLenient(qint32 lngFirstTempTick, const QVector<qint32> &lngArrTempTick,
                         const QVector<quint8> &btArrTemp12, qint16 intPuntTempIn);

    // The time axis at the tick count now. False when none can be made: the
    // first sample is known but no sample time is (the labels are then not
    // made), or the axis has no width (labels made).
    bool timeAxis(quint32 now, Axis *axis) const;

    // The segments to draw: the axis first, then every pair of neighbouring
    // samples whose channels 1-2 values are both set and that lies inside the
    // axis. False when the history was never filled or the axis failed;
    // *axis holds the labels made so far.
    bool segments(quint32 now, bool curve12, bool curve34, const Geometry &g, Axis *axis,
                  std::vector<Segment> *out) const;

    // "0'", "40'", "2h", "1h 15'".
    static QString minuteText(qint32 minutes);
    // Where temperature t at minute m (with fraction) lies, each coordinate
    // rounded to a whole twip.
    static QPointF plotPoint(double temperature, double minute, const Axis &axis, const Geometry &g);

    bool filled() const { return m_filled; }
    qint32 firstTick() const { return m_firstTick; }
    const QVector<qint32> &ticks() const { return m_ticks; }
    const QVector<quint8> &temp12() const { return m_temp12; }
    const QVector<quint8> &temp34() const { return m_temp34; }
    const QVector<quint8> &temp56() const { return m_temp56; }

private:
    // Minutes (with fraction) of a sample after the first one.
    double minutesOf(qint32 tick) const;

    bool m_filled = false;
    qint32 m_firstTick = 0;  // lngFirstTick
    QVector<qint32> m_ticks; // lngTempTick
    QVector<quint8> m_temp12; // btTemp12
    QVector<quint8> m_temp34; // btTemp34
    QVector<quint8> m_temp56; // btTemp56
};
