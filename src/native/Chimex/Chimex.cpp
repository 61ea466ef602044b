#include "Chimex.h"

#include "AlsaToneSink.h"
#include "ChimexTone.h"

#include <chrono>
#include <thread>

extern "C" CHIMEX_API void Chimex(int32_t frequency, int32_t duration)
{
    using clock = std::chrono::steady_clock;
    const auto end = clock::now() + std::chrono::milliseconds(duration > 0 ? duration : 0);
    chimex::AlsaToneSink sink;
    chimex::playTone(frequency, duration, sink, [](int64_t ms) {
        if (ms > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    });
    // An output that takes samples faster than it plays them (a null device)
    // must not cut the alarm short: the call lasts at least the duration.
    std::this_thread::sleep_until(end);
}
