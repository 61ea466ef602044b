#pragma once
// The 32-band graphic equalizer of an R-series DSP channel: one Q for all
// bands, and per band 1..32 its gain, the gain the editor wants there and its
// centre frequency. Slot 0 of each table exists but is a spare: it reads 0
// and Clone does not carry it. An index outside 0..32 raises a subscript error.
#include <QtGlobal>
#include <array>
#include <memory>

class C32BandEq
{
public:
    static constexpr qint16 kBands = 32;

    C32BandEq();
    C32BandEq(const C32BandEq &) = delete;
    C32BandEq &operator=(const C32BandEq &) = delete;

    double Q() const { return m_q; }
    void setQ(double v) { m_q = v; }

    double Gain(qint16 index) const { return m_gain[slot(index)]; }
    void setGain(qint16 index, double v) { m_gain[slot(index)] = v; }
    double DesiredGain(qint16 index) const { return m_desiredGain[slot(index)]; }
    void setDesiredGain(qint16 index, double v) { m_desiredGain[slot(index)] = v; }
    double Freq(qint16 index) const { return m_freq[slot(index)]; }
    void setFreq(qint16 index, double v) { m_freq[slot(index)] = v; }

    std::shared_ptr<C32BandEq> Clone() const;

private:
    using Table = std::array<double, kBands + 1>;
    static size_t slot(qint16 index);

    double m_q = 1.0;
    Table m_gain{};
    Table m_desiredGain{};
    Table m_freq{};
};
