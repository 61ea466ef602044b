#pragma once
// Faults of the link at a set rate, for soak runs: each reply of an amplifier,
// with the chance `rate`, suffers one fault drawn among the enabled kinds.
// The draws are seeded, so a run can be repeated. A fault a test queued or set
// on the amplifier (Amplifier::queueFault, setFault) goes first.
#include <QtGlobal>

namespace ampsim {

struct LinkFaults
{
    double rate = 0.0;       // 0: none, 1: every reply
    bool drop = true;        // no reply at all
    bool delay = true;       // the reply comes late...
    int delayMs = 1000;      // ...by this much (beyond the program's time-outs)
    bool corrupt = true;     // a wrong checksum byte
    bool foreignId = true;   // the reply in the name of another amplifier
    quint32 seed = 1;
};

// How many replies suffered each kind so far.
struct LinkFaultCounts
{
    int drops = 0;
    int delays = 0;
    int corrupted = 0;
    int foreignIds = 0;

    int total() const { return drops + delays + corrupted + foreignIds; }
};

} // namespace ampsim
