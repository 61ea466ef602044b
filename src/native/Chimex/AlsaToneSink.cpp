#include "AlsaToneSink.h"

#include <alsa/asoundlib.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <thread>

namespace chimex {

namespace {

// Longest wait for room in the device buffer before the device counts as stuck.
constexpr int kStallMs = 1000;
constexpr unsigned kLatencyUs = 100000;

// Without a sound card ALSA reports every failed open on stderr; a missing
// device is an ordinary case here.
void quietAlsaErrors(const char *, int, const char *, int, const char *, ...) {}

} // namespace

AlsaToneSink::~AlsaToneSink()
{
    close();
}

bool AlsaToneSink::open(unsigned rate)
{
    close();
    snd_lib_error_set_handler(quietAlsaErrors);
    // Non-blocking so that a device held by another program cannot stall us;
    // writes wait with a time limit instead.
    if (snd_pcm_open(&m_pcm, "default", SND_PCM_STREAM_PLAYBACK, SND_PCM_NONBLOCK) < 0) {
        m_pcm = nullptr;
        return false;
    }
    if (snd_pcm_set_params(m_pcm, SND_PCM_FORMAT_S16, SND_PCM_ACCESS_RW_INTERLEAVED, 1, rate, 1, kLatencyUs) < 0) {
        close();
        return false;
    }
    m_rate = rate;
    return true;
}

bool AlsaToneSink::write(const int16_t *frames, size_t count)
{
    if (!m_pcm)
        return false;
    while (count > 0) {
        const snd_pcm_sframes_t n = snd_pcm_writei(m_pcm, frames, count);
        if (n == -EAGAIN) {
            const int ready = snd_pcm_wait(m_pcm, kStallMs);
            if (ready == 0)
                return false; // no room for a whole second: the device is stuck
            if (ready < 0 && snd_pcm_recover(m_pcm, ready, 1) < 0)
                return false;
            continue;
        }
        if (n < 0) {
            if (snd_pcm_recover(m_pcm, static_cast<int>(n), 1) < 0)
                return false;
            continue;
        }
        frames += n;
        count -= static_cast<size_t>(n);
    }
    return true;
}

void AlsaToneSink::finish()
{
    if (!m_pcm)
        return;
    // Let the queued samples sound, then stop; a blocking drain could hang on a
    // device that stopped consuming.
    snd_pcm_sframes_t delay = 0;
    if (snd_pcm_delay(m_pcm, &delay) == 0 && delay > 0 && m_rate > 0) {
        const auto ms = std::min<int64_t>(static_cast<int64_t>(delay) * 1000 / m_rate + 1, 2 * kStallMs);
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    }
    close();
}

void AlsaToneSink::close()
{
    if (m_pcm) {
        snd_pcm_drop(m_pcm);
        snd_pcm_close(m_pcm);
        m_pcm = nullptr;
    }
}

} // namespace chimex
