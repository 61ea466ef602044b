#pragma once
// Independent reference forms for the rdspdll tests: transfer functions
// evaluated directly with complex numbers, not through the library's sweep.
#include "rdspdll.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <complex>
#include <vector>

namespace rdsptest {

constexpr double kPi = 3.141592653589793;
using cplx = std::complex<double>;
using Section = std::array<double, 5>; // {b2, b1, b0, -a2, -a1}

// Each test leaves the process-wide rate at its starting value.
class RateTest : public ::testing::Test
{
protected:
    void TearDown() override { SetFs(96000.0); }
};

inline std::vector<double> logGrid(int n, double fmin, double fmax)
{
    std::vector<double> f(n);
    for (int i = 0; i < n; ++i)
        f[i] = fmin * std::pow(fmax / fmin, static_cast<double>(i) / (n - 1));
    return f;
}

// H(e^jw) of a section at f Hz, straight from its coefficients.
inline cplx sectionAt(const Section &s, double f, double fs)
{
    const cplx z1 = std::polar(1.0, -2.0 * kPi * f / fs); // z^-1
    const cplx num = s[2] + s[1] * z1 + s[0] * z1 * z1;
    const cplx den = 1.0 - s[4] * z1 - s[3] * z1 * z1;
    return num / den;
}

// H(e^jw) of an analog prototype H(s) through the bilinear transform
// prewarped at fn: s = (1 - z^-1) / (t (1 + z^-1)), t = tan(pi fn).
template <typename Proto>
cplx bilinearAt(Proto proto, double fn, double f, double fs)
{
    const cplx z1 = std::polar(1.0, -2.0 * kPi * f / fs);
    const cplx s = (1.0 - z1) / (std::tan(kPi * fn) * (1.0 + z1));
    return proto(s);
}

inline double db(double mag) { return 20.0 * std::log10(mag); }

// Smallest distance between two angles, in radians.
inline double angleDistance(double a, double b)
{
    return std::fabs(std::remainder(a - b, 2.0 * kPi));
}

inline Section eqSection(int model, double fn, double gain, double q, int type, int *result = nullptr)
{
    Section s{};
    const int r = EQ_Coefs(model, fn, gain, q, type, s.data());
    if (result)
        *result = r;
    return s;
}

inline void expectSectionsNear(const Section &a, const Section &b, double tol = 1e-12)
{
    for (int i = 0; i < 5; ++i)
        EXPECT_NEAR(a[i], b[i], tol) << "coefficient " << i;
}

} // namespace rdsptest
