/*
 * Computes a sine in blocks of up to 1024 samples and hands them to a sink in the order open,
 * write, finish. Time that cannot be played goes to waitMs.
 */
#include "ChimexTone.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace chimex {

namespace {
constexpr double kPi = 3.141592653589793;
constexpr double kAmplitude = 16384.0; // half of full scale
constexpr int64_t kFadeFrames = kToneRate / 200; // 5 ms
constexpr size_t kChunkFrames = 1024;
} // namespace

void playTone(int32_t frequency, int32_t durationMs, ToneSink &sink,
              const std::function<void(int64_t ms)> &waitMs)
{
    if (durationMs <= 0)
        return;
    // The sink is opened last, so a frequency out of range never touches the device.
    if (frequency <= 0 || frequency >= static_cast<int32_t>(kToneRate / 2) || !sink.open(kToneRate)) {
        waitMs(durationMs);
        return;
    }

    // Widened to 64 bits because 48000 * 89479 already exceeds 32 bits.
    const int64_t total = static_cast<int64_t>(kToneRate) * durationMs / 1000;
    // Halving keeps the two ramps from overlapping: a 4 ms tone has 192 samples, so each fade
    // takes 96 instead of 240.
    const int64_t fade = std::min(kFadeFrames, total / 2);
    const double step = 2.0 * kPi * frequency / kToneRate;
    std::vector<int16_t> chunk(kChunkFrames);

    int64_t written = 0;
    while (written < total) {
        const size_t n = static_cast<size_t>(std::min<int64_t>(kChunkFrames, total - written));
        for (size_t k = 0; k < n; ++k) {
            const int64_t i = written + static_cast<int64_t>(k);
            double envelope = 1.0;
            if (fade > 0) {
                if (i < fade)
                    envelope = static_cast<double>(i) / fade;
                else if (total - 1 - i < fade)
                    envelope = static_cast<double>(total - 1 - i) / fade;
            }
            // The phase from the sample number (not accumulated) keeps long tones exact.
            const double phase = std::fmod(step * static_cast<double>(i), 2.0 * kPi);
            chunk[k] = static_cast<int16_t>(std::lround(kAmplitude * envelope * std::sin(phase)));
        }
        if (!sink.write(chunk.data(), n)) {
            sink.finish();
            // The failed block was not added to written, so its whole length counts as time still
            // to wait.
            waitMs((total - written) * 1000 / kToneRate);
            return;
        }
        written += static_cast<int64_t>(n);
    }
    sink.finish();
}

} // namespace chimex
