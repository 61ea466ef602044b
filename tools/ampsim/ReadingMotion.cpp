/*
 * Works out the readings for one status read after another. Each call copies the base, changes the
 * reading the motion names when the family has it, and hands the copy back, so shifts do not add
 * up from read to read. The read count decides the phase of an alternating motion, and a seeded
 * generator supplies the draws of a random one, so a result depends on how many calls came before.
 */
#include "ReadingMotion.h"

#include "Amplifier.h"

#include <algorithm>

namespace ampsim {

MovingReadings::MovingReadings(const ReadingMotion &motion)
    : m_motion(motion), m_random(motion.seed)
{
}

LiveStatus MovingReadings::next(const LiveStatus &base, Family family)
{
    // The count rises even when the family has nothing to move. The first read is even: with span
    // 3, a temperature of 40 reads 40, 43, 40.
    const bool odd = m_reads++ % 2 == 1;
    // A negative span becomes 0, because uniform_int_distribution requires a lower bound no higher
    // than its upper one.
    const int span = std::max(0, m_motion.span);
    const auto offset = [&] {
        if (m_motion.kind == MotionKind::Alternate)
            return odd ? span : 0;
        return std::uniform_int_distribution<int>(0, span)(m_random);
    };
    const auto moved = [](quint8 value, int by) { return static_cast<quint8>(std::min(255, value + by)); };

    LiveStatus l = base;
    switch (m_motion.reading) {
    case MovingReading::Temperature: {
        // One sensor drifting moves every pair alike.
        const int by = offset();
        for (quint8 &t : l.temperature)
            t = moved(t, by);
        break;
    }
    case MovingReading::TavoLimiter: {
        if (family != Family::TAVO)
            break;
        const bool flip = m_motion.kind == MotionKind::Alternate
                              ? odd
                              : std::uniform_int_distribution<int>(0, 1)(m_random) == 1;
        // Flipping works from the base: if its bit is already on, the flipped reads show it off.
        l.limiters = static_cast<quint8>(flip ? l.limiters ^ 0x01 : l.limiters);
        break;
    }
    case MovingReading::UnreadByte:
        l.unread = moved(l.unread, offset());
        break;
    case MovingReading::Protections:
    case MovingReading::IdleBits: {
        const bool second = m_motion.kind == MotionKind::Alternate
                                ? odd
                                : std::uniform_int_distribution<int>(0, 1)(m_random) == 1;
        // Flags are only switched on here, so one the base already holds shows at every read.
        if (m_motion.reading == MovingReading::Protections)
            l.protection[second ? 1 : 0] = true;
        else if (family == Family::RSeries)
            l.idle[second ? 1 : 0] = true;
        break;
    }
    case MovingReading::ProcessorEdit: {
        if (family != Family::RSeries)
            break;
        // m_reads has already gone up, so the first alternating read adds 1, not 0.
        const auto turned = static_cast<quint16>(m_motion.kind == MotionKind::Alternate
                                                     ? m_reads
                                                     : std::uniform_int_distribution<int>(1, 0xFFFF)(m_random));
        l.dspCounter = static_cast<quint16>(l.dspCounter + turned);
        l.checksum[0] = static_cast<quint16>(0x5000 + turned);
        break;
    }
    }
    return l;
}

} // namespace ampsim
