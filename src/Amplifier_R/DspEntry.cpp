/*
 * Does the arithmetic behind the typed gains and delays as functions that keep no state. Text
 * becomes a number, a delay is bounded or snapped in its base unit, milliseconds or microseconds,
 * and the distances are worked out from that base value. The conversions back from a distance do
 * not round.
 */
#include "DspEntry.h"

#include "LocaleNumber.h"

#include <algorithm>
#include <cmath>

namespace dspentry {

double ReadDecimal(const QString &text)
{
    return platform::leadingValue(text);
}

double roundTo(double v, int decimals)
{
    const double scale = std::pow(10.0, decimals);
    return std::nearbyint(v * scale) / scale;
}

QString numberText(double v)
{
    return platform::localeNumber(v, 'g', 15);
}

double ReverseScaleVal(double value, double minVal, double maxVal, qint16 NDiv)
{
    // With -40 to 15 in 550 steps one step is 0.1, so 0.04 gives 400.4, which gainPosition rounds
    // to 400. minVal must lie below maxVal, or the division has no step.
    const double g = std::clamp(value, minVal, maxVal);
    return (g - minVal) / ((maxVal - minVal) / NDiv);
}

double PositionToValue(qint32 position, double minVal, double maxVal, qint16 NDiv)
{
    // minVal + p x (maxVal - minVal) / NDiv, divided once, so that a position
    // gives its gain on the 0.1 dB grid exactly (401 gives 0.1, not 0.1000000000000014).
    return (minVal * NDiv + position * (maxVal - minVal)) / NDiv;
}

qint16 gainPosition(double value, double minVal, double maxVal, qint16 NDiv)
{
    return static_cast<qint16>(std::nearbyint(ReverseScaleVal(value, minVal, maxVal, NDiv)));
}

double boundedMs(double ms) { return std::clamp(std::nearbyint(ms), 0.0, MaxDelayMs); }

double snappedUs(double us)
{
    // 100 us is 9.6 samples, rounded to 10; these last 104.17 us, and 104 is returned.
    const double samples = std::nearbyint(std::clamp(us, 0.0, MaxChannelDelayUs) * SampleRate / 1000000.0);
    return std::min(std::nearbyint(samples * 1000000.0 / SampleRate), MaxChannelDelayUs);
}

double metresOfMs(double ms) { return roundTo(ms * SpeedOfSound / 1000.0, 1); }
double feetOfMs(double ms) { return roundTo(ms * SpeedOfSound / 1000.0 * FeetPerMetre, 1); }
double mmOfUs(double us) { return roundTo(us / 1000.0 * SpeedOfSound, 0); }
double inchesOfUs(double us) { return roundTo(us / 1000.0 * SpeedOfSound * InchesPerMm, 1); }
double msOfMetres(double m) { return m * 1000.0 / SpeedOfSound; }
double msOfFeet(double ft) { return ft / FeetPerMetre * 1000.0 / SpeedOfSound; }
double usOfMm(double mm) { return mm / SpeedOfSound * 1000.0; }
double usOfInches(double in) { return in / InchesPerMm / SpeedOfSound * 1000.0; }

} // namespace dspentry
