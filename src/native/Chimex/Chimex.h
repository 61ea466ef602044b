#pragma once
// The alarm tone: Chimex(frequency in Hz, duration in ms) sounds a tone on the
// default sound output and returns when it has ended. Without a sound output
// (or for a frequency of 0 Hz or less, or at or above 24000 Hz) it stays silent
// for the same time; a duration of 0 or less returns at once. The call blocks
// the calling thread for the whole duration.
#include <stdint.h>

#if defined(__GNUC__)
#define CHIMEX_API __attribute__((visibility("default")))
#else
#define CHIMEX_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

CHIMEX_API void Chimex(int32_t frequency, int32_t duration);

#ifdef __cplusplus
}
#endif
