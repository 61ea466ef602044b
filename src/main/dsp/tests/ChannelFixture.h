#pragma once
// Filter lists for the graph's tests and benchmark: crossover filters and
// equalizer bands built as an editor holds them.
#include "DspSettings.h"

#include <QList>
#include <memory>

namespace dsptest {

inline std::shared_ptr<DspSetting> crossover(enFilterType side, enShapeType shape, double slope, double freq,
                                             bool enabled = true)
{
    auto f = std::make_shared<DspSetting>();
    f->setIsFilter(true);
    f->setFilterType(side);
    f->Shape()->setShapeCode(shape);
    f->setSlope(slope);
    f->setFrequency(freq);
    f->setEnabled(enabled);
    f->model()->setModelCode(enModelCode::Quorvel);
    return f;
}

inline std::shared_ptr<DspSetting> band(TypeCode type, double freq, double gain, double qOrSlope, bool enabled = true,
                                        enModelCode model = enModelCode::Quorvel)
{
    auto f = std::make_shared<DspSetting>();
    f->setIsFilter(false);
    f->EType()->setCode(type);
    f->setFrequency(freq);
    f->setGain(gain);
    if (f->EType()->TypeSlope())
        f->setSlope(qOrSlope);
    else
        f->setQBw(qOrSlope);
    f->setEnabled(enabled);
    f->model()->setModelCode(model);
    return f;
}

// A custom biquad band: coefficients a1, a2, b0, b1, b2 (feedback with the
// sign with which it is added).
inline std::shared_ptr<DspSetting> customBand(float a1, float a2, float b0, float b1, float b2, bool enabled = true)
{
    auto f = band(TypeCode::CUSTOM, 1000, 0, 1, enabled);
    f->Filters()->Item(1)->SetArray(QList<float>{a1, a2, b0, b1, b2, 0.0f});
    return f;
}

inline std::shared_ptr<DspSettings> listOf(std::initializer_list<std::shared_ptr<DspSetting>> filters)
{
    auto list = std::make_shared<DspSettings>();
    for (const auto &f : filters)
        list->Append(f);
    return list;
}

// A worked R-series channel: 24 dB Linkwitz-Riley high-pass at 60 Hz, FIR
// low-pass at 3.2 kHz, then 16 bands (some disabled), shelves at both ends.
inline std::shared_ptr<DspSettings> typicalChannel(bool firLowPass = true)
{
    auto list = listOf({
        crossover(enFilterType::LOPASS, firLowPass ? enShapeType::FIR : enShapeType::BUTTER, 24, 3200),
        crossover(enFilterType::HIPASS, enShapeType::LRILEY, 24, 60),
        band(TypeCode::LOW_SHV, 120, 4, 0.8),
        band(TypeCode::PEAKING, 250, -4.5, 2.5),
        band(TypeCode::PEAKING, 630, 3, 1.4),
        band(TypeCode::PEAKING, 1000, -6, 6, true, enModelCode::BSSA),
        band(TypeCode::PEAKING, 2200, 2, 3),
        band(TypeCode::BAND_STOP, 4800, 0, 8),
        band(TypeCode::HIGH_SHV, 8000, -3, 1.0),
        band(TypeCode::PEAKING, 12000, 1.5, 1),
    });
    for (int b = 9; b <= 16; ++b)
        list->Append(band(TypeCode::PEAKING, 1000, 0, 1.4, b % 2 == 0));
    return list;
}

} // namespace dsptest
