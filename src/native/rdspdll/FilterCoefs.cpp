// Crossover filters: Butterworth, Bessel and Linkwitz-Riley cascades of up to
// four sections from fixed tables, and the Kaiser-windowed FIR crossover.
#include "RdspCore.h"
#include "rdspdll.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace rdsp {
namespace {

// The amplifier's tables are single precision; they are used as stored.
constexpr double f32(float v) { return static_cast<double>(v); }

constexpr int kMaxSections = 4;
constexpr int kFirLength = 256;

enum : int { kShapeBessel = 1, kShapeLinkwitzRiley = 2, kShapeFir = 3, kShapeFirPlus = 4 };
constexpr int32_t kHighPassBit = 256;

struct BesselSection
{
    double f; // frequency factor: low-pass at fn * f, high-pass at fn / f
    double q;
};

// Q of the second-order sections by order (index = order; odd orders list
// sections 1, 2, ... after their first-order section 0).
const double kButterworthQ[9][kMaxSections] = {
    {},
    {},
    {f32(0.707f)},
    {1.0},
    {f32(0.5411f), f32(1.3072f)},
    {f32(0.618f), f32(1.6181f)},
    {f32(0.5177f), f32(0.7071f), f32(1.932f)},
    {f32(0.5549f), f32(0.8019f), f32(2.2472f)},
    {f32(0.5098f), f32(0.6013f), f32(0.8999f), f32(2.5628f)},
};

// By number of sections (1 to 4); odd orders use the next even order's row.
const double kLinkwitzRileyQ[5][kMaxSections] = {
    {},
    {0.5},
    {f32(0.707f), f32(0.707f)},
    {1.0, 1.0, 0.5},
    {f32(0.5412f), f32(0.5412f), f32(1.3065f), f32(1.3065f)},
};

const BesselSection kBesselSections[9][kMaxSections] = {
    {},
    {},
    {{f32(1.274f), f32(0.577f)}},
    {{f32(1.453f), f32(0.691f)}},
    {{f32(1.419f), f32(0.522f)}, {f32(1.591f), f32(0.806f)}},
    {{f32(1.561f), f32(0.564f)}, {f32(1.76f), f32(0.917f)}},
    {{f32(1.606f), f32(0.51f)}, {f32(1.691f), f32(0.611f)}, {f32(1.907f), f32(1.023f)}},
    {{f32(1.717f), f32(0.5324f)}, {f32(1.824f), f32(0.661f)}, {f32(2.051f), f32(1.126f)}},
    {{f32(1.784f), f32(0.506f)}, {f32(1.838f), f32(0.56f)}, {f32(1.958f), f32(0.711f)}, {f32(2.196f), f32(1.226f)}},
};

// Frequency factor of the first-order section of the odd Bessel orders.
const double kBesselFirstOrderF[9] = {0, 1.0, 0, f32(1.327f), 0, f32(1.507f), 0, f32(1.685f), 0};

// Builds section s of a filter whose order is already within its table.
// Returns false when the filter has no section s.
bool buildSection(int shape, bool highPass, int order, double fn, int s, double *out)
{
    const int sections = (order + 1) / 2;
    if (s >= sections)
        return false;
    auto second = [&](double f, double q) { highPass ? highPass2(f, q, out) : lowPass2(f, q, out); };
    auto first = [&](double f) { highPass ? highPass1(f, out) : lowPass1(f, out); };

    if (shape == kShapeLinkwitzRiley) {
        second(fn, kLinkwitzRileyQ[sections][s]);
    } else if (shape == kShapeBessel) {
        const bool odd = order % 2 == 1;
        if (odd && s == 0) {
            const double F = kBesselFirstOrderF[order];
            first(highPass ? fn / F : fn * F);
        } else {
            const BesselSection &b = kBesselSections[order][odd ? s - 1 : s];
            second(highPass ? fn / b.f : fn * b.f, b.q);
        }
    } else {
        const bool odd = order % 2 == 1;
        if (odd && s == 0)
            first(fn);
        else
            second(fn, kButterworthQ[order][odd ? s - 1 : s]);
    }
    return true;
}

// I0 by the polynomial approximations 9.8.1 and 9.8.2 of Abramowitz and Stegun.
double besselI0(double x)
{
    const double ax = std::fabs(x);
    if (ax < 3.75) {
        const double y = (x / 3.75) * (x / 3.75);
        return 1.0 + y * (3.5156229 + y * (3.0899424 + y * (1.2067492
                   + y * (0.2659732 + y * (0.0360768 + y * 0.0045813)))));
    }
    const double y = 3.75 / ax;
    return (std::exp(ax) / std::sqrt(ax))
        * (0.39894228 + y * (0.01328592 + y * (0.00225319 + y * (-0.00157565 + y * (0.00916281
           + y * (-0.02057706 + y * (0.02635537 + y * (-0.01647633 + y * 0.00392377))))))));
}

// Kaiser window of 256 points, beta 5, symmetric about 127.5.
const std::array<double, kFirLength> &kaiserWindow()
{
    static const std::array<double, kFirLength> window = [] {
        std::array<double, kFirLength> w{};
        const double beta = 5.0;
        const double i0Beta = besselI0(beta);
        for (int i = 0; i < kFirLength; ++i) {
            const double r = (i - 127.5) / 127.5;
            w[i] = besselI0(beta * std::sqrt(std::max(0.0, 1.0 - r * r))) / i0Beta;
        }
        return w;
    }();
    return window;
}

// sin(2 pi f n) / (pi n), 2 f at n = 0: the ideal low-pass at f.
double idealLowPass(double f, int n)
{
    return n == 0 ? 2.0 * f : std::sin(2.0 * kPi * f * n) / (kPi * n);
}

void firCoefs(double *out, int32_t type, double f1, double f2)
{
    const auto &w = kaiserWindow();
    double taps[kFirLength];
    double sum = 0.0;
    for (int i = 0; i < kFirLength - 1; ++i) {
        const int n = i - 127;
        double h;
        if (type == 1)
            h = idealLowPass(f1, n);
        else if (type == 0)
            h = n == 0 ? 1.0 - 2.0 * f2 : -std::sin(2.0 * kPi * f2 * n) / (kPi * n);
        else
            h = n == 0 ? 2.0 * f1 - 2.0 * f2 : idealLowPass(f1, n) - idealLowPass(f2, n);
        h *= w[i];
        sum += h;
        taps[i] = h;
    }
    taps[kFirLength - 1] = 0.0;

    if (type == 1) {
        // Unity gain at 0 Hz. A low-pass at 0 Hz has only zero taps and no gain
        // to scale; its taps stay zero rather than becoming 0/0.
        for (int i = 0; i < kFirLength; ++i)
            out[i] = sum != 0.0 ? taps[i] / sum : taps[i];
    } else {
        const double mean = sum * 0.00390625;
        for (int i = 0; i < kFirLength; ++i)
            out[i] = taps[i] - mean * (1.0 + std::cos((i - 127) * 0.024736950028266088));
    }
}

int32_t firFreqResp(int32_t type, double f1, double f2, const Response &r, bool accumulate, bool unwrap)
{
    const double fs = samplingRate();
    double taps[kFirLength];
    firCoefs(taps, type, f1 / fs, f2 / fs);
    return sweepFir(taps, kFirLength, kFirLength / 2 - 1, fs, r, accumulate, unwrap);
}

// Multiplies and adds the sections of one IIR crossover filter into r.
void cascade(int32_t order, int32_t type, double freq, const Response &r)
{
    const double fs = samplingRate();
    for (int s = 0; s < kMaxSections; ++s) {
        double section[5];
        // An identity section would multiply by 1 and add 0: skip its sweep.
        if (FILTER_Coefs(order, type, 0, freq / fs, section, s) == 0)
            continue;
        prepare(section);
        sweepSection(section, fs, r, true, true);
    }
}

// Type word of the high-pass side of a shape.
int32_t highPassType(int32_t shape)
{
    return static_cast<int32_t>(static_cast<uint32_t>(shape) + kHighPassBit);
}

bool isFir(int32_t shape)
{
    return shape == kShapeFir || shape == kShapeFirPlus;
}

// The extra high-pass of FIR_PLUS: fourth-order Bessel at a fifth of the frequency.
void firPlusHighPass(double freq, const Response &r)
{
    cascade(4, kShapeBessel + kHighPassBit, freq * f32(0.2f), r);
}

} // namespace
} // namespace rdsp

using namespace rdsp;

extern "C" {

RDSP_API int32_t FILTER_Coefs(int32_t order, int32_t type, int32_t bypass, double fn, double *out,
                              int32_t section)
{
    const int64_t sections = (static_cast<int64_t>(order) + 1) / 2;
    if (bypass != 0 || section < 0 || section >= sections) {
        setIdentity(out);
        return 0;
    }
    const int shape = type & 0xFF;
    const bool highPass = (type & kHighPassBit) != 0;
    const int clamped = shape == kShapeLinkwitzRiley ? std::clamp<int32_t>(order, 2, 8)
                                                     : std::clamp<int32_t>(order, 1, 8);
    // Orders above 8 are built as order 8, which has no fifth section.
    if (!buildSection(shape, highPass, clamped, fn, section, out) || !isStable(out)) {
        setIdentity(out);
        return 0;
    }
    return 1;
}

RDSP_API void FIR_Coefs(double *out, int32_t type, double f1, double f2, int32_t /*count*/)
{
    firCoefs(out, type, f1, f2);
}

RDSP_API int32_t FIR_FreqResp(int32_t type, double f1, double f2,
                              const double *freqs, int32_t count, int32_t stride,
                              double *mag, double *phase, int32_t accumulate, int32_t unwrap)
{
    return firFreqResp(type, f1, f2, Response{freqs, count, stride, mag, phase}, accumulate != 0, unwrap != 0);
}

RDSP_API void FILTER_FreqResp(int32_t lpOrder, int32_t lpShape, int32_t lpBypass, double lpFreq,
                              int32_t hpOrder, int32_t hpShape, int32_t hpBypass, double hpFreq,
                              const double *freqs, int32_t count, int32_t stride,
                              double *mag, double *phase, int32_t accumulate, int32_t unwrap)
{
    const Response r{freqs, count, stride, mag, phase};
    if (accumulate == 0)
        resetResponse(r);

    const bool lpActive = lpBypass == 0;
    const bool hpActive = hpBypass == 0;
    const bool lpFir = isFir(lpShape);
    const bool hpFir = isFir(hpShape);

    if (!lpFir && !hpFir) {
        if (lpActive)
            cascade(lpOrder, lpShape, lpFreq, r);
        if (hpActive)
            cascade(hpOrder, highPassType(hpShape), hpFreq, r);
        return;
    }

    // One FIR covers both sides when both are FIR: a band-pass, not two filters.
    if (lpActive && lpFir && hpActive && hpFir)
        firFreqResp(2, lpFreq, hpFreq, r, true, unwrap != 0);
    else if (lpActive && lpFir)
        firFreqResp(1, lpFreq, hpFreq, r, true, unwrap != 0);
    else if (hpActive && hpFir)
        firFreqResp(0, lpFreq, hpFreq, r, true, unwrap != 0);

    if (lpActive && !lpFir)
        cascade(lpOrder, lpShape, lpFreq, r);
    if (hpActive) {
        if (!hpFir)
            cascade(hpOrder, highPassType(hpShape), hpFreq, r);
        else if (hpShape == kShapeFirPlus)
            firPlusHighPass(hpFreq, r);
    }
}

RDSP_API void FILTER_FakeFreqResp(int32_t order, int32_t shape, int32_t bypass, double freq, int32_t low,
                                  const double *freqs, int32_t count, int32_t stride,
                                  double *mag, double *phase, int32_t accumulate, int32_t unwrap)
{
    const Response r{freqs, count, stride, mag, phase};
    if (accumulate == 0)
        resetResponse(r);
    if (bypass != 0)
        return;
    if (isFir(shape)) {
        firFreqResp(low != 0 ? 1 : 0, freq, freq, r, true, unwrap != 0);
        if (low == 0 && shape == kShapeFirPlus)
            firPlusHighPass(freq, r);
        return;
    }
    cascade(order, low != 0 ? shape : highPassType(shape), freq, r);
}

} // extern "C"
