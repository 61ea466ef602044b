#include "Freq.h"

#include <cmath>
#include <cstdint>
#include <limits>

namespace {

// The caller's 16-bit value out of its 32-bit slot.
int16_t low16(int32_t v)
{
    return static_cast<int16_t>(static_cast<uint16_t>(static_cast<uint32_t>(v) & 0xFFFFu));
}

// Cuts a double toward zero and keeps the low 16 bits of the whole number.
// Values that are not numbers, or infinite, have no whole number: they give the
// lowest 16-bit value.
int16_t truncTo16(double x)
{
    if (!std::isfinite(x))
        return std::numeric_limits<int16_t>::min();
    double whole = std::trunc(x);
    double wrapped = std::fmod(whole, 65536.0); // exact for every finite double
    if (wrapped < 0)
        wrapped += 65536.0;
    return low16(static_cast<int32_t>(wrapped));
}

int16_t findK(int16_t f)
{
    if (f <= 0)
        return std::numeric_limits<int16_t>::min();
    return truncTo16(std::log(f * 0.001) * 1.4426950408889634 * 48.0 + 319.0 + 0.5);
}

int16_t findFreq(int16_t j)
{
    const int32_t steps = static_cast<int32_t>(j) - 319;
    return truncTo16(std::pow(2.0, steps * 0.020833333333333332) * 1000.0 + 0.5);
}

int16_t step(int16_t f, int16_t direction)
{
    int32_t j = findK(f);
    for (;;) {
        j += direction;
        if (j < std::numeric_limits<int16_t>::min() || j > std::numeric_limits<int16_t>::max())
            return 0;
        const int16_t g = findFreq(static_cast<int16_t>(j));
        if (g != f)
            return g;
        if (direction == 0) // the index would never move
            return 0;
    }
}

} // namespace

extern "C" {

FREQ_API int32_t freq_findK(int32_t f)
{
    return findK(low16(f));
}

FREQ_API int32_t freq_findFreq(int32_t j)
{
    return findFreq(low16(j));
}

FREQ_API int32_t freq_step(int32_t f, int32_t /*low*/, int32_t /*high*/, int32_t direction)
{
    return step(low16(f), low16(direction));
}

FREQ_API int32_t freq_next(int32_t f, int32_t /*low*/, int32_t /*high*/)
{
    return step(low16(f), 1);
}

FREQ_API int32_t freq_prev(int32_t f, int32_t /*low*/, int32_t /*high*/)
{
    return step(low16(f), -1);
}

} // extern "C"
