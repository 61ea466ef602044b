/*
 * Holds one ALSA playback handle from open() until finish(); a failed write() leaves the handle
 * open, so finish() or the destructor has to release it.
 */
#pragma once
// Tone output on the default ALSA playback device.
#include "ToneSink.h"

typedef struct _snd_pcm snd_pcm_t;

namespace chimex {

class AlsaToneSink : public ToneSink
{
public:
    AlsaToneSink() = default;
    ~AlsaToneSink() override;
    AlsaToneSink(const AlsaToneSink &) = delete;
    AlsaToneSink &operator=(const AlsaToneSink &) = delete;

    bool open(unsigned rate) override;
    bool write(const int16_t *frames, size_t count) override;
    void finish() override;

private:
    void close();

    snd_pcm_t *m_pcm = nullptr;
    unsigned m_rate = 0;
};

} // namespace chimex
