#pragma once
// Noise on the link itself, below the replies: bytes of a serial line bitten
// by interference, datagrams that a slow gateway, a wireless bridge or a
// moved amplifier delivers late, twice, out of order or from somewhere else.
// Each kind has its own rate and goes the way it is set to (towards the PC,
// towards the amplifiers, or both). The draws are seeded, so a run can be
// repeated: the same seed and the same traffic give the same noise.
//
// The replies' own faults (LinkFaults, Amplifier::queueFault) are the
// amplifier's doing and come first; this noise is applied to whatever then
// goes on the line.
#include <QByteArray>
#include <QtGlobal>
#include <random>

namespace ampsim {

// Which way noise goes: on what the amplifiers send (Pc), on what they
// receive (Amplifiers), or both ways.
enum class Towards {
    Pc,
    Amplifiers,
    Both,
};

// True when noise set for `setting` applies to the direction `way` (Pc or Amplifiers).
inline bool noiseGoes(Towards setting, Towards way)
{
    return setting == Towards::Both || setting == way;
}

// Serial line: every rate is a chance between 0 and 1.
struct LineNoise
{
    double flips = 0.0;    // per byte: one of its bits, drawn at random, flipped
    double drops = 0.0;    // per byte: lost
    double garbage = 0.0;  // per frame: 1 to 8 random bytes ahead of it, framing bytes among them
    Towards towards = Towards::Pc;
    quint32 seed = 1;

    bool any() const { return flips > 0.0 || drops > 0.0 || garbage > 0.0; }
};

// What the noise did so far in one direction.
struct LineNoiseCounts
{
    int flips = 0;
    int drops = 0;
    int garbageRuns = 0;   // frames that got garbage ahead of them
    int garbageBytes = 0;  // bytes those runs added

    int total() const { return flips + drops + garbageRuns; }
    LineNoiseCounts &operator+=(const LineNoiseCounts &o);
};

// The noise of one direction of a serial line, applied to the bytes as they
// pass. A frame begins at its STX byte, so garbage goes in just ahead of one.
class LineNoiseFilter
{
public:
    // `stream` keeps the two directions of one line apart under one seed.
    explicit LineNoiseFilter(const LineNoise &noise = {}, quint32 stream = 0);

    QByteArray apply(const QByteArray &bytes);
    const LineNoiseCounts &counts() const { return m_counts; }

private:
    QByteArray garbageRun();

    LineNoise m_noise;
    LineNoiseCounts m_counts;
    std::mt19937 m_random;
};

// UDP: every rate is a chance between 0 and 1, drawn for each datagram.
struct DatagramNoise
{
    double late = 0.0;       // held back...
    int lateMinMs = 700;     // ...by a time drawn evenly from this range
    int lateMaxMs = 700;
    double doubled = 0.0;    // sent twice
    double reordered = 0.0;  // held back until the next one on the same path has gone, at most lateMaxMs
    // Misrouted. Towards the PC: a reply sent from another port of the
    // amplifier's own address (a stray) or from another amplifier's address
    // and port (a crossed sender). Towards the amplifiers: a request heard as
    // from the next port of the sender's host (the reply goes there), or
    // heard by the next amplifier along instead of its own.
    double stray = 0.0;
    double crossed = 0.0;
    // Per byte: one of its bits flipped, as on the serial segment behind a
    // gateway that forwards what it heard.
    double flips = 0.0;
    Towards towards = Towards::Pc;
    quint32 seed = 1;

    bool any() const
    {
        return late > 0.0 || doubled > 0.0 || reordered > 0.0 || stray > 0.0 || crossed > 0.0 || flips > 0.0;
    }
};

// What happens to one datagram.
struct DatagramFate
{
    int lateMs = 0;  // 0: on time
    bool doubled = false;
    bool reordered = false;
    bool stray = false;
    bool crossed = false;
    qint16 via = -1; // crossed: through this amplifier (-1: the next one along)
};

// What the noise did so far in one direction. A kind that could not be
// applied (a datagram already held back, no other amplifier to cross with)
// is not counted.
struct DatagramNoiseCounts
{
    int late = 0;
    int doubled = 0;
    int reordered = 0;
    int strays = 0;
    int crossed = 0;
    int flips = 0; // bytes

    int total() const { return late + doubled + reordered + strays + crossed + flips; }
    DatagramNoiseCounts &operator+=(const DatagramNoiseCounts &o);
};

// Draws the fate of each datagram on one path.
class DatagramNoiseFilter
{
public:
    // `stream` keeps the paths (amplifier and direction) apart under one seed.
    explicit DatagramNoiseFilter(const DatagramNoise &noise = {}, quint32 stream = 0);

    bool active() const { return m_noise.any(); }
    DatagramFate draw();
    // The datagram's bytes with their share of flipped bits, counted in `flips`.
    QByteArray flip(const QByteArray &bytes, int &flips);

private:
    DatagramNoise m_noise;
    std::mt19937 m_random;
};

} // namespace ampsim
