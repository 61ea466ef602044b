#pragma once
// Readings of a working rack that differ from one status read to the next:
// a temperature sensor hovering between two values, the TAVO clip limiter
// following programme peaks, a byte of the status no decoder reads; and
// conditions that do not settle: protections or idle channels coming in
// turn, a processor edit at the front panel. An
// amplifier given a ReadingMotion applies it every time it builds a status
// reply, on top of what its LiveStatus holds (the base), which stays as set.
#include "LiveStatus.h"

#include <QtGlobal>
#include <random>

namespace ampsim {

enum class Family;

// A reading of the status that moves on every read, as sensors and limiters of a working rack do.
enum class MovingReading {
    // R and TAVO: the degrees (the status carries channel 1's); V/W: the
    // sensor codes of its three pairs.
    Temperature,
    // TAVO: the clip-limiter bit (bit 0 of LiveStatus::limiters); the other
    // families report no limiter activity, so nothing moves there.
    TavoLimiter,
    // LiveStatus::unread, the byte of each family's status no decoder reads.
    UnreadByte,
    // The protection of channel 1 and of channel 2 in turn (or one of them
    // drawn at each read), on top of what the base holds.
    Protections,
    // R series: channel 1 and channel 2 idle in turn (or one drawn).
    IdleBits,
    // R series with a DSP: a processor edit at the front panel under way,
    // its counter and its channel 1 block's checksum new at every read.
    // Nothing of it is kept: the status reads the base again once it stops.
    ProcessorEdit,
};
enum class MotionKind { Alternate, Random };

struct ReadingMotion
{
    MovingReading reading = MovingReading::Temperature;
    MotionKind kind = MotionKind::Alternate;
    int span = 1;          // Alternate: base, base+span, base, ...; Random: base + [0, span]
    quint32 seed = 1;      // Random only
};

// One motion as it runs: how many reads it has made and its random draws.
class MovingReadings
{
public:
    explicit MovingReadings(const ReadingMotion &motion);

    const ReadingMotion &motion() const { return m_motion; }
    // The readings of the next read: `base` with the moving reading moved.
    // A byte moved past 255 stays at 255; the limiter bit alternates on and
    // off (or is drawn on or off), whatever the span.
    LiveStatus next(const LiveStatus &base, Family family);

private:
    ReadingMotion m_motion;
    quint64 m_reads = 0;
    std::mt19937 m_random;
};

} // namespace ampsim
