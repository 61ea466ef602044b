#pragma once
// Where a tone's samples go: a sound device, or a recorder in the tests.
#include <cstddef>
#include <cstdint>

namespace chimex {

class ToneSink
{
public:
    virtual ~ToneSink() = default;
    // Prepares mono signed 16-bit output at the rate; false when there is no
    // output to play on.
    virtual bool open(unsigned rate) = 0;
    // Plays the frames, waiting while the output is full; false when the
    // output failed (it is then given up).
    virtual bool write(const int16_t *frames, size_t count) = 0;
    // Waits until what was written has sounded and releases the output.
    virtual void finish() = 0;
};

} // namespace chimex
