#pragma once
// Shared internals of rdspdll: the sampling rate, section builders and the
// response sweep. Nothing here is exported.
#include <cstdint>

namespace rdsp {

constexpr double kPi = 3.141592653589793;

// The rate SetFs stored (96000 Hz until then).
double samplingRate();

// The caller's response arrays and how to walk them.
struct Response
{
    const double *freqs;
    int32_t count;
    int32_t stride;
    double *mag;
    double *phase;
};

// Section records are 5 doubles {b2, b1, b0, -a2, -a1}.
void setIdentity(double *s);
// Reorders a section in place to {b0, b1, b2, a1, a2} for evaluation.
void prepare(double *s);
bool isStable(const double *s);

// Bilinear first- and second-order sections at normalised frequency fn.
// The first-order high-pass has the sign inverted against the textbook form.
void lowPass1(double fn, double *s);
void highPass1(double fn, double *s);
void lowPass2(double fn, double q, double *s);
void highPass2(double fn, double q, double *s);

// Sweep of one prepared section {b0, b1, b2, a1, a2} of
// (b0 + b1 z^-1 + b2 z^-2) / (1 + a1 z^-1 + a2 z^-2) over the visited
// frequencies of r; returns r.count.
int32_t sweepSection(const double *prepared, double fs, const Response &r, bool accumulate, bool unwrap);
// Sweep of the FIR taps[0..tapCount-1] (in z^-1), its delay of `delay`
// samples taken off the phase; returns r.count.
int32_t sweepFir(const double *taps, int tapCount, int delay, double fs, const Response &r, bool accumulate,
                 bool unwrap);

// mag := 1 and phase := 0 over all count entries (each when given).
void resetResponse(const Response &r);

// a[i] := a[i] - b[i]; mean of |a[i]| (0 for n <= 0).
void vSub(double *a, const double *b, int32_t n);
double vMeanAbs(const double *a, int32_t n);

} // namespace rdsp
