#pragma once
// The tone behind Chimex(): a sine at the given frequency for the given time,
// with short fades so that it starts and stops without a click.
#include "ToneSink.h"

#include <cstdint>
#include <functional>

namespace chimex {

constexpr unsigned kToneRate = 48000;

// Plays the tone on sink and returns when it has ended. When the tone cannot
// sound (no output, output failure, frequency outside 1..kToneRate/2-1) the
// remaining time is spent in waitMs instead, so the call always lasts the
// duration. A duration of 0 or less returns at once.
void playTone(int32_t frequency, int32_t durationMs, ToneSink &sink,
              const std::function<void(int64_t ms)> &waitMs);

} // namespace chimex
