/*
 * Sets the default band centres, checks the accessors' indexes in one place and clones band by
 * band.
 */
#include "C32BandEq.h"

#include "CommonError.h"

namespace {
// The centres of bands 1..32 (32, 320 and 3200 as the amplifier has them, not
// the nominal 31.5, 315 and 3150).
constexpr std::array<double, C32BandEq::kBands> kCentres{
    16, 20, 25, 32, 40, 50, 63, 80,
    100, 125, 160, 200, 250, 320, 400, 500,
    630, 800, 1000, 1250, 1600, 2000, 2500, 3200,
    4000, 5000, 6300, 8000, 10000, 12500, 16000, 20000,
};
} // namespace

C32BandEq::C32BandEq()
{
    // Band numbers start at 1, the centres at 0: band 4 takes kCentres[3], 32.
    for (qint16 i = 1; i <= kBands; ++i)
        m_freq[static_cast<size_t>(i)] = kCentres[static_cast<size_t>(i - 1)];
}

size_t C32BandEq::slot(qint16 index)
{
    // Tested before the cast, which would turn -1 into a huge offset.
    if (index < 0 || index > kBands)
        throw CommonError(CommonError::Kind::SubscriptOutOfRange);
    return static_cast<size_t>(index);
}

std::shared_ptr<C32BandEq> C32BandEq::Clone() const
{
    auto copy = std::make_shared<C32BandEq>();
    copy->setQ(m_q);
    for (qint16 i = 1; i <= kBands; ++i) {
        copy->setGain(i, Gain(i));
        copy->setDesiredGain(i, DesiredGain(i));
        // setFreq may have replaced the centre the constructor gave.
        copy->setFreq(i, Freq(i));
    }
    return copy;
}
