#pragma once
// Filter maths behind the response graphs of the DSP editors: biquad sections
// of equalizer bands and crossover filters, the FIR crossover, the 32-band
// graphic equalizer and their frequency and phase responses. Nothing computed
// here is sent to an amplifier; it reproduces on the PC what the amplifier's
// DSP does with the same settings.
//
// Conventions
// - Integers are signed 32-bit, reals are doubles, arrays are pointers to
//   their first element. No function reports an error.
// - A section (BQ_Section) is 5 doubles {b2, b1, b0, -a2, -a1} of
//   (b0 + b1 z^-1 + b2 z^-2) / (1 + a1 z^-1 + a2 z^-2); the identity section
//   is {0, 0, 1, 0, 0}.
// - *_Coefs functions take normalised frequencies (Hz / sampling rate);
//   *_FreqResp functions take Hz and divide by the sampling rate of SetFs.
//
// Response arguments, shared by every *_FreqResp function:
//   freqs      count frequencies in Hz (read at the visited indices)
//   count      number of entries of freqs, mag and phase
//   stride     only indices 0, stride, 2*stride, ... below count are visited;
//              other entries are left untouched. A stride below 1 counts as 1.
//   mag        count doubles (linear, 1.0 = 0 dB), or null for none
//   phase      count doubles (radians), or null for none
//   accumulate 0: the visited entries are overwritten; otherwise the magnitude
//              is multiplied into mag and the phase added to phase
//   unwrap     non-zero: a visited point's phase is moved by whole turns to lie
//              within pi of the previous visited point's; a point at or below
//              -40 dB repeats the previous point's phase
// The caller provides every array in full: count entries each (freqs too).
//
// The library holds no state between calls except the sampling rate, so the
// functions may be called in any order; the sampling rate itself is one value
// for the whole process, so set it (SetFs) before each computation that needs
// a particular rate.
#include <stdint.h>

#if defined(__GNUC__)
#define RDSP_API __attribute__((visibility("default")))
#else
#define RDSP_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

// --- Sampling rate and vectors -------------------------------------------

// Sampling rate in Hz for every *_FreqResp function; 96000 until first set.
// A rate that is not a positive finite number is ignored (the rate stays).
RDSP_API void SetFs(double fs);

// v[0..n-1] := value. Returns n. Nothing happens for n <= 0 (as for all
// vector functions).
RDSP_API int32_t V_Init(double *v, double value, int32_t n);
// a[i] := b[i] * a[i], i < n.
RDSP_API void V_Product(double *a, const double *b, int32_t n);
// a[i] := s * a[i], i < n.
RDSP_API void VS_Product(double *a, double s, int32_t n);
// a[i] := log10(a[i]); a value below 1e-30, or not a number, becomes -30.
RDSP_API void V_Log10(double *a, int32_t n);
// a[i] := b[i] + a[i], i < n.
RDSP_API void V_Sum(double *a, const double *b, int32_t n);
// out holds n cells of 8 bytes; the second (upper) 4 bytes of cell i become
// (v[i] + offset) * scale cut toward zero to a 32-bit integer, the first 4
// bytes are not written. A value that is not a number or does not fit becomes
// -2147483648.
RDSP_API void VPA_Scale(void *out, const double *v, int32_t n, double scale, double offset);

// --- Sections --------------------------------------------------------------

// 1 when the section s (5 doubles) is finite and its poles lie in the
// stability triangle |-a2| <= 1, |-a1| <= 1 - (-a2) (boundary included); else 0.
RDSP_API int32_t IsStable(const double *s);

// Response of one section given by its coefficients:
// (b0 + b1 z^-1 + b2 z^-2) / (1 - fb1 z^-1 - fb2 z^-2). Returns count.
RDSP_API int32_t COEFS_FreqResp(double b0, double b1, double b2, double fb1, double fb2,
                                const double *freqs, int32_t count, int32_t stride,
                                double *mag, double *phase, int32_t accumulate, int32_t unwrap);

// --- Equalizer bands ------------------------------------------------------

// One equalizer band as a section written to out (5 doubles).
// model: eq model code * 256 (0: take it from bits 8..15 of type); only the
//        codes 3 and 4 change Q (peaking) or the corner (shelves 1 to 4).
// fn:    centre or corner frequency / sampling rate.
// gain:  dB.  q: Q, or the slope of shelves 11 and 12.
// type:  low byte = type code: 0 peaking; 1,3,5,7,9 low shelf and 2,4,6,8,10
//        high shelf of slope 0.5, 1, 0.25, 0.75, 1.25; 11/12 low/high shelf of
//        slope q (0.1..2); 13 low-pass; 14 high-pass; 15 band-pass; 16 notch;
//        17 and 18 all-pass; anything else flat.
// Returns 1, or 0 when the band would be unstable or not finite and the
// identity section was stored instead.
RDSP_API int32_t EQ_Coefs(int32_t model, double fn, double gain, double q, int32_t type, double *out);

// Response of one equalizer band; model is the plain model code (not * 256),
// freq in Hz. An unstable band draws flat. Returns count.
RDSP_API int32_t EQ_FreqResp(int32_t model, double freq, double gain, double q, int32_t type,
                             const double *freqs, int32_t count, int32_t stride,
                             double *mag, double *phase, int32_t accumulate, int32_t unwrap);

// --- Crossover filters ----------------------------------------------------

// Section number `section` (from 0) of a crossover filter of the given order
// (poles, 1..8), written to out (5 doubles). type: low byte 1 Bessel,
// 2 Linkwitz-Riley, other Butterworth; +256 for the high-pass. Returns 1 for a
// real section, 0 when the identity section was stored (bypass non-zero, a
// section the filter does not have, or an unstable one).
RDSP_API int32_t FILTER_Coefs(int32_t order, int32_t type, int32_t bypass, double fn, double *out,
                              int32_t section);

// 255-tap Kaiser-windowed FIR crossover centred on tap 127, written to out,
// which must hold 256 doubles (entry 255 is part of the filter). type: 1
// low-pass at f1, 0 high-pass at f2, other values band-pass from f2 to f1;
// f1 and f2 are normalised frequencies. count is not used.
RDSP_API void FIR_Coefs(double *out, int32_t type, double f1, double f2, int32_t count);

// Response of the FIR of FIR_Coefs with f1 and f2 in Hz, its 127-sample delay
// taken off the phase. Returns count.
RDSP_API int32_t FIR_FreqResp(int32_t type, double f1, double f2,
                              const double *freqs, int32_t count, int32_t stride,
                              double *mag, double *phase, int32_t accumulate, int32_t unwrap);

// Response of a channel's low-pass and high-pass crossover filters together.
// shape: 0 Butterworth, 1 Bessel, 2 Linkwitz-Riley, 3 FIR, 4 FIR plus a
// fourth-order Bessel high-pass at a fifth of the frequency (high-pass side);
// a filter is active when its bypass is 0; frequencies in Hz.
// Here accumulate 0 first resets mag[0..count-1] to 1 and phase[0..count-1]
// to 0; either way the filters are then multiplied and added in.
RDSP_API void FILTER_FreqResp(int32_t lpOrder, int32_t lpShape, int32_t lpBypass, double lpFreq,
                              int32_t hpOrder, int32_t hpShape, int32_t hpBypass, double hpFreq,
                              const double *freqs, int32_t count, int32_t stride,
                              double *mag, double *phase, int32_t accumulate, int32_t unwrap);

// Response of one crossover filter: low-pass when low is non-zero, else
// high-pass; otherwise as FILTER_FreqResp.
RDSP_API void FILTER_FakeFreqResp(int32_t order, int32_t shape, int32_t bypass, double freq, int32_t low,
                                  const double *freqs, int32_t count, int32_t stride,
                                  double *mag, double *phase, int32_t accumulate, int32_t unwrap);

// --- 32-band graphic equalizer ------------------------------------------

// Response of the 32 bands (third-octave centres from 16 Hz to 20159 Hz, a
// low shelf, 30 peaking bands of Q q, a high shelf) for gains[0..31] in dB.
// reserved1 and reserved2 are not used. accumulate 0 first resets mag (and
// phase, when given) over count entries. When skip is non-zero nothing else is
// computed and skip is returned; otherwise count.
RDSP_API int32_t GEQ32_FreqResp(int32_t reserved1, int32_t skip, const double *gains, double q,
                                int32_t reserved2, const double *freqs, int32_t count, int32_t stride,
                                double *mag, double *phase, int32_t accumulate, int32_t unwrap);

// Fits gains[0..31] (written) so that the response at the 32 band centres
// matches desired[0..31] (dB); each gain is kept within -15..+15 dB. reserved
// is not used. Returns the mean absolute error in dB of the returned gains.
RDSP_API double GEQ32_Optimize(const double *desired, double *gains, double q, int32_t reserved);

#ifdef __cplusplus
}
#endif
