#include "TemperatureHistory.h"

#include <LocaleNumber.h>

#include <cmath>

namespace {

constexpr double MsPerMinute = 60000.0;
constexpr qint32 MinimumSpan = 15;

// Milliseconds from one tick count to a later one, across a wrap of the counter.
quint32 elapsed(qint32 from, qint32 to) { return static_cast<quint32>(to) - static_cast<quint32>(from); }

template <typename T>
void unroll(const QVector<T> &ring, QVector<T> &out, int punt)
{
    const int n = static_cast<int>(ring.size());
    out = QVector<T>(n);
    for (int i = punt; i <= n; ++i)
        out[i - punt] = ring[i - 1];
    for (int j = 1; j <= punt - 1; ++j)
        out[n - punt + j] = ring[j - 1];
}

template <typename T>
void unrollLenient(const QVector<T> &ring, QVector<T> &out, int n, int punt)
{
    out = QVector<T>(n);
    auto copy = [&](int to, int from) {
        if (to >= 1 && to <= n && from >= 1 && from <= ring.size())
            out[to - 1] = ring[from - 1];
    };
    for (int i = punt; i <= n; ++i)
        copy(i - punt + 1, i);
    for (int j = 1; j <= punt - 1; ++j)
        copy(n - punt + 1 + j, j);
}

} // namespace

bool TemperatureHistory::setRings(qint32 lngFirstTempTick, const QVector<qint32> &lngArrTempTick,
                                  const QVector<quint8> &btArrTemp12, const QVector<quint8> &btArrTemp34,
                                  const QVector<quint8> &btArrTemp56, qint16 intPuntTempIn)
{
    const qsizetype n = lngArrTempTick.size();
    if (btArrTemp12.size() != n || btArrTemp34.size() != n || btArrTemp56.size() != n)
        return false;
    if (intPuntTempIn < 1 || intPuntTempIn > n + 1)
        return false;
    m_firstTick = lngFirstTempTick;
    unroll(lngArrTempTick, m_ticks, intPuntTempIn);
    unroll(btArrTemp12, m_temp12, intPuntTempIn);
    unroll(btArrTemp34, m_temp34, intPuntTempIn);
    unroll(btArrTemp56, m_temp56, intPuntTempIn);
    m_filled = true;
    return true;
}

void TemperatureHistory::setRingsLenient(qint32 lngFirstTempTick, const QVector<qint32> &lngArrTempTick,
                                         const QVector<quint8> &btArrTemp12, qint16 intPuntTempIn)
{
    const int n = static_cast<int>(lngArrTempTick.size());
    m_firstTick = lngFirstTempTick;
    unrollLenient(lngArrTempTick, m_ticks, n, intPuntTempIn);
    unrollLenient(btArrTemp12, m_temp12, n, intPuntTempIn);
    m_temp34 = QVector<quint8>(n);
    m_temp56 = QVector<quint8>(n);
    m_filled = true;
}

double TemperatureHistory::minutesOf(qint32 tick) const { return elapsed(m_firstTick, tick) / MsPerMinute; }

bool TemperatureHistory::timeAxis(quint32 now, Axis *axis) const
{
    if (m_firstTick != 0) {
        const qint32 sinceFirst = static_cast<qint32>(elapsed(m_firstTick, static_cast<qint32>(now)) / 60000u);
        axis->spanMinutes = std::max(sinceFirst + 1, MinimumSpan);
        qsizetype oldest = -1;
        for (qsizetype i = 0; i < m_ticks.size(); ++i)
            if (m_ticks[i] != 0) {
                oldest = i;
                break;
            }
        if (oldest < 0)
            return false;
        const qint32 tick = m_ticks[oldest];
        axis->startMinute = tick == m_firstTick ? 0 : static_cast<qint32>(elapsed(m_firstTick, tick) / 60000u) + 1;
    } else {
        axis->spanMinutes = MinimumSpan;
        axis->startMinute = 0;
    }
    const double width = axis->spanMinutes - axis->startMinute;
    axis->labels[0] = minuteText(axis->startMinute);
    axis->labels[1] = minuteText(static_cast<qint32>(std::nearbyint(width / 3.0)) + axis->startMinute);
    axis->labels[2] = minuteText(static_cast<qint32>(std::nearbyint(width * 2.0 / 3.0)) + axis->startMinute);
    axis->labels[3] = minuteText(axis->spanMinutes);
    return axis->spanMinutes != axis->startMinute;
}

bool TemperatureHistory::segments(quint32 now, bool curve12, bool curve34, const Geometry &g, Axis *axis,
                                  std::vector<Segment> *out) const
{
    out->clear();
    if (!timeAxis(now, axis) || !m_filled)
        return false;
    const qsizetype n = m_ticks.size();
    for (qsizetype i = 0; i + 1 < n; ++i) {
        if (m_temp12[i] == 0 || m_temp12[i + 1] == 0)
            continue;
        if (static_cast<qint32>(elapsed(m_firstTick, m_ticks[i]) / 60000u) < axis->startMinute)
            continue;
        const double m1 = minutesOf(m_ticks[i]);
        const double m2 = minutesOf(m_ticks[i + 1]);
        if (curve12)
            out->push_back({Curve::Channels12, QLineF(plotPoint(m_temp12[i], m1, *axis, g),
                                                      plotPoint(m_temp12[i + 1], m2, *axis, g))});
        if (m_temp34[i] != 0 && curve34)
            out->push_back({Curve::Channels34, QLineF(plotPoint(m_temp34[i], m1, *axis, g),
                                                      plotPoint(m_temp34[i + 1], m2, *axis, g))});
    }
    return true;
}

QString TemperatureHistory::minuteText(qint32 minutes)
{
    const qint32 h = minutes / 60;
    const qint32 r = minutes - h * 60;
    if (h == 0)
        return platform::localeWhole(r) + QLatin1Char('\'');
    if (r == 0)
        return platform::localeWhole(h) + QLatin1Char('h');
    return platform::inWrittenOrder(platform::localeWhole(h) + QStringLiteral("h ") + platform::localeWhole(r) +
                                    QLatin1Char('\''));
}

QPointF TemperatureHistory::plotPoint(double temperature, double minute, const Axis &axis, const Geometry &g)
{
    const double x = g.x0 + (g.x3 - g.x0) * (minute - axis.startMinute) / (axis.spanMinutes - axis.startMinute);
    const double y = g.y0 - (g.y0 - g.y10) * (temperature - TempMin) / (TempMax - TempMin);
    return {std::nearbyint(x), std::nearbyint(y)};
}
