#pragma once
// The frequency grid of the equalizer and crossover editors: 48 steps per
// octave, grid index 319 at 1000 Hz, frequencies in whole hertz.
//
// Every argument and result is a 16-bit number carried in a 32-bit integer:
// only the low 16 bits of an argument count (sign-extended), and each result
// is a 16-bit value sign-extended to 32 bits. A grid frequency above 32767 Hz
// therefore comes back as its low 16 bits, that is negative.
#include <stdint.h>

#if defined(__GNUC__)
#define FREQ_API __attribute__((visibility("default")))
#else
#define FREQ_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

// Nearest grid index of frequency f (Hz). A frequency of 0 Hz or below has no
// grid index and gives -32768, the lowest index there is.
FREQ_API int32_t freq_findK(int32_t f);

// Frequency of grid index j, rounded to whole hertz.
FREQ_API int32_t freq_findFreq(int32_t j);

// The next grid frequency beyond f in the given direction (+1 up, -1 down;
// other values step that many indices at a time)
// that differs from f. The search starts one index beyond the nearest index of
// f. low and high are accepted for the caller's convenience and not used: the
// caller keeps the result within its own limits. When no differing grid
// frequency exists within the 16-bit index range, the result is 0.
FREQ_API int32_t freq_step(int32_t f, int32_t low, int32_t high, int32_t direction);

// freq_step with direction +1 and -1.
FREQ_API int32_t freq_next(int32_t f, int32_t low, int32_t high);
FREQ_API int32_t freq_prev(int32_t f, int32_t low, int32_t high);

#ifdef __cplusplus
}
#endif
