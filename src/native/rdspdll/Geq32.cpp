// The 32-band graphic equalizer: its response for given band gains and the
// fit of the band gains to a desired response at the band centres.
#include "RdspCore.h"
#include "rdspdll.h"

#include <algorithm>
#include <array>

namespace rdsp {
namespace {

constexpr int kBands = 32;
constexpr int32_t kModelPlain = 1 << 8;
constexpr int kTypePeaking = 0;
constexpr int kTypeLowShelf = 9;   // slope 1.25
constexpr int kTypeHighShelf = 10; // slope 1.25
constexpr double kGainLimit = 15.0;

// Third-octave steps from 16 Hz, set back onto 31.5, 125 and 4000 Hz on the way.
const std::array<double, kBands> &bandCentres()
{
    static const std::array<double, kBands> centres = [] {
        std::array<double, kBands> c{};
        double x = 16.0;
        for (int b = 0; b < kBands; ++b) {
            if (b == 3)
                x = 31.5;
            else if (b == 9)
                x = 125.0;
            else if (b == 24)
                x = 4000.0;
            c[b] = x;
            x *= 1.2599210498948732;
        }
        return c;
    }();
    return centres;
}

void bandsResponse(const double *gains, double q, const Response &r, bool unwrap)
{
    const double fs = samplingRate();
    const auto &centres = bandCentres();
    for (int b = 0; b < kBands; ++b) {
        const bool lowShelf = b == 0;
        const bool highShelf = b == kBands - 1;
        const int type = lowShelf ? kTypeLowShelf : (highShelf ? kTypeHighShelf : kTypePeaking);
        double section[5];
        EQ_Coefs(kModelPlain, centres[b] / fs, gains[b], (lowShelf || highShelf) ? 1.0 : q, type, section);
        prepare(section);
        sweepSection(section, fs, r, true, unwrap);
    }
}

// Response in dB at the band centres minus the desired gains; returns the
// mean absolute error.
double evaluateFit(const double *gains, double q, const double *desired, double *error)
{
    const auto &centres = bandCentres();
    const Response r{centres.data(), kBands, 1, error, nullptr};
    resetResponse(r);
    bandsResponse(gains, q, r, false);
    V_Log10(error, kBands);
    VS_Product(error, 20.0, kBands);
    vSub(error, desired, kBands);
    return vMeanAbs(error, kBands);
}

} // namespace
} // namespace rdsp

using namespace rdsp;

extern "C" {

RDSP_API int32_t GEQ32_FreqResp(int32_t /*reserved1*/, int32_t skip, const double *gains, double q,
                                int32_t /*reserved2*/, const double *freqs, int32_t count, int32_t stride,
                                double *mag, double *phase, int32_t accumulate, int32_t unwrap)
{
    const Response r{freqs, count, stride, mag, phase};
    if (accumulate == 0)
        resetResponse(r);
    if (skip != 0)
        return skip;
    bandsResponse(gains, q, r, unwrap != 0);
    return count;
}

RDSP_API double GEQ32_Optimize(const double *desiredIn, double *gains, double q, int32_t /*reserved*/)
{
    // The fit normally ends within a few hundred evaluations; this only keeps a
    // pathological input from holding the caller for long.
    constexpr int kMaxEvaluations = 20000;
    constexpr int kMaxSteps = 2000;

    double desired[kBands];
    std::copy(desiredIn, desiredIn + kBands, desired);
    std::copy(desired, desired + kBands, gains);
    // The last accepted gains start as the starting gains, so that a first
    // evaluation worse than the initial bound falls back to them.
    double accepted[kBands];
    std::copy(desired, desired + kBands, accepted);

    double error[kBands];
    double step = 1.0;
    double prev = 1000.0;
    int j = 0;
    double err = evaluateFit(gains, q, desired, error);
    int evaluations = 1;

    for (;;) {
        if (err < 0.05 || j == kMaxSteps || evaluations >= kMaxEvaluations)
            return err;
        if (err > prev) {
            // The last step made it worse: go back and try a shorter one.
            if (step > 0.05) {
                step *= 0.5;
                j -= 3;
            }
            std::copy(accepted, accepted + kBands, gains);
        } else {
            if (step >= 1.0 && (prev - err) * err < 0.001)
                return err;
            if (step < 1.0 && prev - err < 0.02)
                step *= 1.41;
            std::copy(gains, gains + kBands, accepted);
        }
        for (int i = 0; i < kBands; ++i)
            gains[i] = std::clamp(gains[i] - step * error[i], -kGainLimit, kGainLimit);
        prev = err;
        ++j;
        err = evaluateFit(gains, q, desired, error);
        ++evaluations;
    }
}

} // extern "C"
