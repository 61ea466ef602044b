// The frame of the library: sampling rate, vector helpers, section builders
// and the stability test. The sweeps themselves are in Sweep.cpp.
#include "RdspCore.h"
#include "rdspdll.h"

#include <atomic>
#include <cmath>
#include <cstring>
#include <limits>

namespace rdsp {

namespace {

// One rate shared by the whole process. The atomic keeps a reader from seeing a half-written
// double, and relaxed order is enough because no other data is published through it.
std::atomic<double> g_fs{96000.0};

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

// Not idempotent: it expects the builders' order, and a second call on the same section would
// scramble it. All five values are read first because the writes overlap them: {1, 2, 3, 4, 5}
// becomes {3, 2, 1, -5, -4}.
void prepare(double *s)
{
    const double b2 = s[0], b1 = s[1], b0 = s[2], na2 = s[3], na1 = s[4];
    s[0] = b0;
    s[1] = b1;
    s[2] = b2;
    s[3] = -na1;
    s[4] = -na2;
}

// Expects the order before prepare(). The finite test also covers the numerator, which the pole
// test ignores. With s[3] = -0.5 the limit for |s[4]| is 1.5.
bool isStable(const double *s)
{
    for (int i = 0; i < 5; ++i)
        if (!std::isfinite(s[i]))
            return false;
    return std::fabs(s[3]) <= 1.0 && std::fabs(s[4]) <= 1.0 - s[3];
}

void lowPass1(double fn, double *s)
{
    // The tangent places the corner exactly at fn; at fn = 0.25 it is 1 and the section is {0,
    // 0.5, 0.5, 0, 0}.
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
    // Dividing by e makes the leading denominator coefficient 1, which the record leaves implicit.
    // A q of zero would divide by zero here.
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
    // These three sum to zero, so the gain at 0 Hz is zero. The denominator is that of lowPass2.
    s[0] = 1.0 / e;
    s[1] = -2.0 / e;
    s[2] = 1.0 / e;
    s[3] = -(1.0 - t / q + t2) / e;
    s[4] = -2.0 * (t2 - 1.0) / e;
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
    // The floor keeps a zero magnitude finite: evaluateFit sees -600 dB instead of minus infinity.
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
        // The range is tested as a double because casting an unrepresentable value is undefined;
        // NaN fails the test and keeps the minimum.
        if (x >= -2147483648.0 && x <= 2147483647.0)
            value = static_cast<int32_t>(x);
        // Widening i first keeps the byte offset from overflowing 32 bits.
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
    // fb1 and fb2 already carry the record's negated sign, so prepare() turns fb1 = 0.5 into a1 =
    // -0.5.
    double section[5] = {b2, b1, b0, fb2, fb1};
    prepare(section);
    return sweepSection(section, samplingRate(), Response{freqs, count, stride, mag, phase},
                        accumulate != 0, unwrap != 0);
}

} // extern "C"
