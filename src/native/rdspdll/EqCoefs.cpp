// Equalizer bands as biquad sections: the audio-EQ cookbook forms by type
// code, with the Q and corner corrections of eq models 3 and 4.
#include "RdspCore.h"
#include "rdspdll.h"

#include <cmath>

namespace rdsp {
namespace {

// Constants of the amplifier's own tables are single precision.
constexpr double f32(float v) { return static_cast<double>(v); }

// Shelf codes keep the parity rule of codes 1 to 10, odd low and even high; EQ_Coefs picks the
// side from it.
enum : int {
    kPeaking = 0,
    kLowShelfSlope = 11,
    kHighShelfSlope = 12,
    kLowPass = 13,
    kHighPass = 14,
    kBandPass = 15,
    kNotch = 16,
    kAllPass = 17,
    kAllPassToo = 18,
};

// Fixed slopes of the shelf codes 1 to 10 (odd low, even high).
double fixedSlope(int type)
{
    // Codes pair up by integer division: 3 and 4 both give 2, hence slope 1.0.
    switch ((type + 1) / 2) {
    case 1: return 0.5;
    case 2: return 1.0;
    case 3: return 0.25;
    case 4: return 0.75;
    default: return 1.25;
    }
}

// Corner factor of the model 3 and 4 shelves: a cut is treated as the boost of
// the same size; piecewise linear between about 6, 9, 12 and 15 dB.
double shelfScale(double A, double p1, double p2, double p3)
{
    const double a = A >= 1.0 ? A : 1.0 / A;
    if (a > 4.0)
        return ((f32(5.6234f) - a) * p1 + (a - 4.0) * p2) * f32(0.616f);
    // Blends from p3 at 2.818 to p1 at 4, the last factor being about 1 / (4 - 2.818). Halfway, at
    // a = 3.409, shelfScaleA gives about 0.605, the mean of 0.677 and 0.533.
    if (a > f32(2.818f))
        return ((4.0 - a) * p3 + (a - f32(2.818f)) * p1) * f32(0.8463f);
    if (a > 2.0)
        return ((a - 2.0) * p3 + (f32(2.818f) - a)) * f32(1.207f);
    return 1.0;
}

// The arguments are the factors at ratios 4, 5.6234 and 2.818, in that order.
double shelfScaleA(double A) { return shelfScale(A, f32(0.533f), f32(0.433f), f32(0.677f)); }
double shelfScaleB(double A) { return shelfScale(A, f32(0.73f), f32(0.655f), f32(0.825f)); }

// Stores b/a0 in the section layout {b2, b1, b0, -a2, -a1}.
void store(double *out, double b0, double b1, double b2, double a0, double a1, double a2)
{
    // Dividing by a0 makes the leading feedback coefficient 1; a1 and a2 are negated so that a
    // filter can add all five products.
    out[0] = b2 / a0;
    out[1] = b1 / a0;
    out[2] = b0 / a0;
    out[3] = -a2 / a0;
    out[4] = -a1 / a0;
}

// fn is the frequency divided by the sampling rate. A is the full amplitude gain, so its root s
// goes into both halves: at the centre the gain is s * s = A.
void peaking(double fn, double A, double q, double *out)
{
    const double w = 2.0 * kPi * fn;
    const double c = std::cos(w);
    const double alpha = std::sin(w) / (2.0 * q);
    const double s = std::sqrt(A);
    store(out, 1.0 + alpha * s, -2.0 * c, 1.0 - alpha * s, 1.0 + alpha / s, -2.0 * c, 1.0 - alpha / s);
}

// The high shelf is the low one with the sign of c flipped. The lower slope limit also keeps 1 /
// slope from dividing by zero.
void shelf(bool low, double fn, double A, double slope, double *out)
{
    if (!(slope >= 0.1)) // also a slope that is not a number
        slope = 0.1;
    else if (slope > 2.0)
        slope = 2.0;
    const double w = 2.0 * kPi * fn;
    const double c = std::cos(w);
    const double s = std::sqrt(A);
    const double alphaS = std::sin(w) / 2.0 * std::sqrt((s + 1.0 / s) * (1.0 / slope - 1.0) + 2.0);
    const double beta = 2.0 * std::sqrt(s) * alphaS;
    if (low)
        store(out,
              s * ((s + 1.0) - (s - 1.0) * c + beta),
              2.0 * s * ((s - 1.0) - (s + 1.0) * c),
              s * ((s + 1.0) - (s - 1.0) * c - beta),
              (s + 1.0) + (s - 1.0) * c + beta,
              -2.0 * ((s - 1.0) + (s + 1.0) * c),
              (s + 1.0) + (s - 1.0) * c - beta);
    else
        store(out,
              s * ((s + 1.0) + (s - 1.0) * c + beta),
              -2.0 * s * ((s - 1.0) + (s + 1.0) * c),
              s * ((s + 1.0) + (s - 1.0) * c - beta),
              (s + 1.0) - (s - 1.0) * c + beta,
              2.0 * ((s - 1.0) - (s + 1.0) * c),
              (s + 1.0) - (s - 1.0) * c - beta);
}

// b0 and b2 cancel at 0 Hz and at half the sampling rate; at the centre the gain is A.
void bandPass(double fn, double A, double q, double *out)
{
    const double w = 2.0 * kPi * fn;
    const double c = std::cos(w);
    const double alpha = std::sin(w) / (2.0 * q);
    store(out, alpha * A, 0.0, -alpha * A, 1.0 + alpha, -2.0 * c, 1.0 - alpha);
}

void notch(double fn, double q, double *out)
{
    const double w = 2.0 * kPi * fn;
    const double c = std::cos(w);
    const double alpha = std::sin(w) / (2.0 * q);
    store(out, 1.0, -2.0 * c, 1.0, 1.0 + alpha, -2.0 * c, 1.0 - alpha);
}

// The numerator is the denominator in reverse order, so the magnitude stays 1 and only the phase
// turns.
void allPass(double fn, double q, double *out)
{
    const double w = 2.0 * kPi * fn;
    const double c = std::cos(w);
    const double alpha = std::sin(w) / (2.0 * q);
    store(out, 1.0 - alpha, -2.0 * c, 1.0 + alpha, 1.0 + alpha, -2.0 * c, 1.0 - alpha);
}

} // namespace
} // namespace rdsp

using namespace rdsp;

extern "C" {

// Turns gain in dB into an amplitude ratio (6 dB gives about 1.995), corrects q or fn for the
// model, then builds the section for the type code. out receives a section in either case; 0 means
// it is the identity.
RDSP_API int32_t EQ_Coefs(int32_t model, double fn, double gain, double q, int32_t type, double *out)
{
    const double A = std::pow(10.0, 0.05 * gain);
    // The model code sits in the second byte of model or, when model is 0, of type: type 0x0301
    // alone means model 3, code 1.
    const int modelCode = ((model != 0 ? model : type) >> 8) & 0xFF;
    const int code = type & 0xFF;

    // These codes ignore the caller's q; codes 11 and 12 use it as the shelf slope.
    if (code >= 1 && code <= 10)
        q = fixedSlope(code);

    if ((modelCode == 3 || modelCode == 4) && code <= 4) {
        if (code == kPeaking) {
            // For A = 4, model 3 divides q by 1.414, while model 4 gives 0.7 * q. A cut in model 4
            // gets 1.4 * q whatever its depth.
            if (modelCode == 3)
                q = q / std::sqrt(std::sqrt(A));
            else
                q = A > 1.0 ? f32(1.4f) * q / std::sqrt(A) : f32(1.4f) * q;
        } else {
            const double F = (code <= 2) ? shelfScaleA(A) : shelfScaleB(A);
            // For A = 4 and code 1, F is about 0.533, which moves the low corner up 1.88 times;
            // code 2 moves the high corner down by the same ratio.
            if (code % 2 == 1)
                fn = fn / F;
            else
                fn = fn * F;
        }
    }

    if (code == kPeaking)
        peaking(fn, A, q, out);
    else if (code <= 12)
        shelf(code % 2 == 1, fn, A, q, out);
    else if (code == kLowPass)
        lowPass2(fn, q, out);
    else if (code == kHighPass)
        highPass2(fn, q, out);
    else if (code == kBandPass)
        bandPass(fn, A, q, out);
    else if (code == kNotch)
        notch(fn, q, out);
    else if (code == kAllPass || code == kAllPassToo)
        allPass(fn, q, out);
    else // custom and unknown codes draw flat
        peaking(f32(0.01f), 1.0, 1.0, out);

    if (!isStable(out)) {
        setIdentity(out);
        return 0;
    }
    return 1;
}

RDSP_API int32_t EQ_FreqResp(int32_t model, double freq, double gain, double q, int32_t type,
                             const double *freqs, int32_t count, int32_t stride,
                             double *mag, double *phase, int32_t accumulate, int32_t unwrap)
{
    const double fs = samplingRate();
    double section[5];
    // EQ_Coefs expects the model in the second byte, so 3 is passed as 0x300; shifting as unsigned
    // avoids signed overflow. The result can be ignored because a rejected band leaves an identity
    // section to sweep.
    EQ_Coefs(static_cast<int32_t>(static_cast<uint32_t>(model) << 8), freq / fs, gain, q, type, section);
    prepare(section);
    return sweepSection(section, fs, Response{freqs, count, stride, mag, phase}, accumulate != 0, unwrap != 0);
}

} // extern "C"
