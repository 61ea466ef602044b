// The frame of the library: sampling rate, vector helpers, section builders,
// the stability test and the evaluation of a rational transfer function over
// a frequency array.
#include "RdspCore.h"
#include "rdspdll.h"

#include <atomic>
#include <cmath>
#include <cstring>
#include <limits>

namespace rdsp {

namespace {

std::atomic<double> g_fs{96000.0};

// Bound of the phase unwrapping: a jump larger than this is a wrap.
constexpr double kWrapLimit = kPi + 0.001;

// Moves p by whole turns to within kWrapLimit of prev, trying +m turns before
// -m turns for m = 1, 2, ... . Turns that cannot reach are skipped, so the
// first fitting m is found in a few trials whatever the distance; when none
// fits (distances beyond double precision) p stays.
double unwrapAgainst(double prev, double p)
{
    const double distance = std::fabs(prev - p);
    if (!std::isfinite(distance))
        return p;
    const double twoPi = 2.0 * kPi;
    // Every m with 2*pi*m <= distance - kWrapLimit leaves both candidates too far.
    double m = std::floor((distance - kWrapLimit) / twoPi);
    if (!(m >= 1.0))
        m = 1.0;
    for (int tries = 0; tries < 4; ++tries, m += 1.0) {
        const double up = p + twoPi * m;
        if (std::fabs(prev - up) < kWrapLimit)
            return up;
        const double down = p - twoPi * m;
        if (std::fabs(prev - down) < kWrapLimit)
            return down;
    }
    return p;
}

// Magnitude and phase of the transfer function at normalised frequency x.
void evaluatePoint(const double *num, int numCount, const double *den, int denCount, double x,
                   double &amp, double &ph)
{
    const double w = 2.0 * kPi * x;
    const double c = std::cos(w);
    const double s = std::sin(w);

    double nr = 0.0, ni = 0.0;
    double zr = 1.0, zi = 0.0; // e^{-jwi}, rotated by (c - js) after each term
    for (int i = 0; i < numCount; ++i) {
        nr += num[i] * zr;
        ni += num[i] * zi;
        const double r = zr * c + zi * s;
        zi = zi * c - zr * s;
        zr = r;
    }
    double dr = 1.0, di = 0.0;
    zr = c;
    zi = -s;
    for (int i = 0; i < denCount; ++i) {
        dr += den[i] * zr;
        di += den[i] * zi;
        const double r = zr * c + zi * s;
        zi = zi * c - zr * s;
        zr = r;
    }

    const double num2 = nr * nr + ni * ni;
    const double den2 = dr * dr + di * di;
    if (!(num2 > 0.0))
        amp = num2;
    else if (!(den2 > 0.0))
        amp = 1e10;
    else
        amp = std::sqrt(num2 / den2);

    // num * conj(den)
    const double pr = nr * dr + ni * di;
    const double pi = ni * dr - nr * di;
    ph = std::atan2(pi, pr) + 2.0 * kPi * x * (numCount / 2 - 1);
}

} // namespace

double samplingRate()
{
    return g_fs.load(std::memory_order_relaxed);
}

void setIdentity(double *s)
{
    s[0] = 0.0;
    s[1] = 0.0;
    s[2] = 1.0;
    s[3] = 0.0;
    s[4] = 0.0;
}

void prepare(double *s)
{
    const double b2 = s[0], b1 = s[1], b0 = s[2], na2 = s[3], na1 = s[4];
    s[0] = b0;
    s[1] = b1;
    s[2] = b2;
    s[3] = -na1;
    s[4] = -na2;
}

bool isStable(const double *s)
{
    for (int i = 0; i < 5; ++i)
        if (!std::isfinite(s[i]))
            return false;
    return std::fabs(s[3]) <= 1.0 && std::fabs(s[4]) <= 1.0 - s[3];
}

void lowPass1(double fn, double *s)
{
    const double t = std::tan(kPi * fn);
    s[0] = 0.0;
    s[1] = t / (1.0 + t);
    s[2] = t / (1.0 + t);
    s[3] = 0.0;
    s[4] = (1.0 - t) / (1.0 + t);
}

void highPass1(double fn, double *s)
{
    const double t = std::tan(kPi * fn);
    s[0] = 0.0;
    s[1] = 1.0 / (1.0 + t);
    s[2] = -1.0 / (1.0 + t);
    s[3] = 0.0;
    s[4] = (1.0 - t) / (1.0 + t);
}

void lowPass2(double fn, double q, double *s)
{
    const double t = std::tan(kPi * fn);
    const double t2 = t * t;
    const double e = 1.0 + t / q + t2;
    s[0] = t2 / e;
    s[1] = 2.0 * t2 / e;
    s[2] = t2 / e;
    s[3] = -(1.0 - t / q + t2) / e;
    s[4] = -2.0 * (t2 - 1.0) / e;
}

void highPass2(double fn, double q, double *s)
{
    const double t = std::tan(kPi * fn);
    const double t2 = t * t;
    const double e = 1.0 + t / q + t2;
    s[0] = 1.0 / e;
    s[1] = -2.0 / e;
    s[2] = 1.0 / e;
    s[3] = -(1.0 - t / q + t2) / e;
    s[4] = -2.0 * (t2 - 1.0) / e;
}

int32_t sweep(const double *num, int numCount, const double *den, int denCount, double fs,
              const Response &r, bool accumulate, bool unwrap)
{
    const int64_t stride = r.stride < 1 ? 1 : r.stride;
    double prev = 0.0;
    for (int64_t i = 0; i < r.count; i += stride) {
        double amp = 0.0, p = 0.0;
        evaluatePoint(num, numCount, den, denCount, r.freqs[i] / fs, amp, p);
        if (r.mag)
            r.mag[i] = accumulate ? amp * r.mag[i] : amp;
        if (r.phase) {
            if (i > 0 && unwrap) {
                if (amp > 0.01) {
                    if (std::fabs(prev - p) > kWrapLimit)
                        p = unwrapAgainst(prev, p);
                } else {
                    p = prev;
                }
            }
            prev = p;
            r.phase[i] = accumulate ? p + r.phase[i] : p;
        }
    }
    return r.count;
}

int32_t sweepSection(const double *prepared, double fs, const Response &r, bool accumulate, bool unwrap)
{
    return sweep(prepared, 3, prepared + 3, 2, fs, r, accumulate, unwrap);
}

void resetResponse(const Response &r)
{
    for (int32_t i = 0; i < r.count; ++i) {
        if (r.mag)
            r.mag[i] = 1.0;
        if (r.phase)
            r.phase[i] = 0.0;
    }
}

void vSub(double *a, const double *b, int32_t n)
{
    for (int32_t i = 0; i < n; ++i)
        a[i] = a[i] - b[i];
}

double vMeanAbs(const double *a, int32_t n)
{
    if (n <= 0)
        return 0.0;
    double sum = 0.0;
    for (int32_t i = 0; i < n; ++i)
        sum += std::fabs(a[i]);
    return sum / n;
}

} // namespace rdsp

using namespace rdsp;

extern "C" {

RDSP_API void SetFs(double fs)
{
    // A zero, negative or non-finite rate would turn every response into
    // garbage that the graphs then store and draw; the last good rate stays.
    if (std::isfinite(fs) && fs > 0.0)
        g_fs.store(fs, std::memory_order_relaxed);
}

RDSP_API int32_t V_Init(double *v, double value, int32_t n)
{
    for (int32_t i = 0; i < n; ++i)
        v[i] = value;
    return n;
}

RDSP_API void V_Product(double *a, const double *b, int32_t n)
{
    for (int32_t i = 0; i < n; ++i)
        a[i] = b[i] * a[i];
}

RDSP_API void VS_Product(double *a, double s, int32_t n)
{
    for (int32_t i = 0; i < n; ++i)
        a[i] = s * a[i];
}

RDSP_API void V_Log10(double *a, int32_t n)
{
    for (int32_t i = 0; i < n; ++i)
        a[i] = (a[i] >= 1e-30) ? std::log10(a[i]) : -30.0; // NaN fails the test too
}

RDSP_API void V_Sum(double *a, const double *b, int32_t n)
{
    for (int32_t i = 0; i < n; ++i)
        a[i] = b[i] + a[i];
}

RDSP_API void VPA_Scale(void *out, const double *v, int32_t n, double scale, double offset)
{
    auto *cells = static_cast<unsigned char *>(out);
    for (int32_t i = 0; i < n; ++i) {
        const double x = std::trunc((v[i] + offset) * scale);
        int32_t value = std::numeric_limits<int32_t>::min();
        if (x >= -2147483648.0 && x <= 2147483647.0)
            value = static_cast<int32_t>(x);
        std::memcpy(cells + 8 * static_cast<int64_t>(i) + 4, &value, sizeof value);
    }
}

RDSP_API int32_t IsStable(const double *s)
{
    return isStable(s) ? 1 : 0;
}

RDSP_API int32_t COEFS_FreqResp(double b0, double b1, double b2, double fb1, double fb2,
                                const double *freqs, int32_t count, int32_t stride,
                                double *mag, double *phase, int32_t accumulate, int32_t unwrap)
{
    double section[5] = {b2, b1, b0, fb2, fb1};
    prepare(section);
    return sweepSection(section, samplingRate(), Response{freqs, count, stride, mag, phase},
                        accumulate != 0, unwrap != 0);
}

} // extern "C"
