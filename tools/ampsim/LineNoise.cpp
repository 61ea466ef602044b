/*
 * Adds seeded random damage to traffic. LineNoiseFilter alters the bytes of a serial line itself,
 * while DatagramNoiseFilter only draws a datagram's fate and flips bits, leaving delays, copies
 * and misrouting to its caller. Each filter owns a generator that every draw advances, so
 * repeating a run takes the same calls in the same order.
 */
#include "LineNoise.h"

#include <algorithm>

namespace ampsim {
namespace {
// The framing bytes of the wire (AmpWire.h): garbage holds them now and then,
// as interference that looks like the start or end of a frame.
constexpr char STX = 0x02;
constexpr char ETX = 0x03;
constexpr char ESC = 0x1B;

std::mt19937 seeded(quint32 seed, quint32 stream)
{
    std::seed_seq seq{seed, stream};
    return std::mt19937(seq);
}

// A rate of 0 draws nothing, so a kind switched off leaves the draws of the
// others as they were.
bool happens(std::mt19937 &random, double rate)
{
    // The draw is below 1, so a rate of 1 always hits.
    return rate > 0.0 && std::uniform_real_distribution<double>(0.0, 1.0)(random) < rate;
}
} // namespace

LineNoiseCounts &LineNoiseCounts::operator+=(const LineNoiseCounts &o)
{
    flips += o.flips;
    drops += o.drops;
    garbageRuns += o.garbageRuns;
    garbageBytes += o.garbageBytes;
    return *this;
}

DatagramNoiseCounts &DatagramNoiseCounts::operator+=(const DatagramNoiseCounts &o)
{
    late += o.late;
    doubled += o.doubled;
    reordered += o.reordered;
    strays += o.strays;
    crossed += o.crossed;
    flips += o.flips;
    return *this;
}

LineNoiseFilter::LineNoiseFilter(const LineNoise &noise, quint32 stream)
    : m_noise(noise), m_random(seeded(noise.seed, stream))
{
}

QByteArray LineNoiseFilter::garbageRun()
{
    const int length = std::uniform_int_distribution<int>(1, 8)(m_random);
    QByteArray run;
    for (int i = 0; i < length; ++i) {
        // One byte in four is picked from the framing bytes; the others may be any value, framing
        // bytes included.
        if (std::uniform_int_distribution<int>(0, 3)(m_random) == 0) {
            constexpr char framing[] = {STX, ETX, ESC};
            run.append(framing[std::uniform_int_distribution<int>(0, 2)(m_random)]);
        } else {
            run.append(static_cast<char>(std::uniform_int_distribution<int>(0, 255)(m_random)));
        }
    }
    return run;
}

namespace {
// One bit of the byte, drawn at random, flipped.
char bitten(std::mt19937 &random, char c)
{
    // Exactly one bit changes, so the result always differs from the input: 0x02 with bit 0
    // flipped becomes 0x03, turning STX into ETX.
    return static_cast<char>(static_cast<quint8>(c) ^ (1u << std::uniform_int_distribution<int>(0, 7)(random)));
}
} // namespace

QByteArray LineNoiseFilter::apply(const QByteArray &bytes)
{
    if (!m_noise.any())
        return bytes;
    QByteArray out;
    out.reserve(bytes.size() + 16);
    for (char c : bytes) {
        // Tested on the incoming byte, before it can be dropped or flipped; the run itself suffers
        // neither.
        if (c == STX && happens(m_random, m_noise.garbage)) {
            const QByteArray run = garbageRun();
            out.append(run);
            ++m_counts.garbageRuns;
            m_counts.garbageBytes += static_cast<int>(run.size());
        }
        // A lost byte skips the flip draw, so no byte counts as both.
        if (happens(m_random, m_noise.drops)) {
            ++m_counts.drops;
            continue;
        }
        if (happens(m_random, m_noise.flips)) {
            c = bitten(m_random, c);
            ++m_counts.flips;
        }
        out.append(c);
    }
    return out;
}

DatagramNoiseFilter::DatagramNoiseFilter(const DatagramNoise &noise, quint32 stream)
    : m_noise(noise), m_random(seeded(noise.seed, stream))
{
}

DatagramFate DatagramNoiseFilter::draw()
{
    DatagramFate f;
    if (happens(m_random, m_noise.late)) {
        // At least 1, since a lateMs of 0 means on time. A maximum below the minimum is raised to
        // it: 700 and 300 give exactly 700.
        const int from = std::max(1, m_noise.lateMinMs);
        f.lateMs = std::uniform_int_distribution<int>(from, std::max(from, m_noise.lateMaxMs))(m_random);
    }
    // The kinds are drawn independently, so one datagram can suffer several.
    f.doubled = happens(m_random, m_noise.doubled);
    f.reordered = happens(m_random, m_noise.reordered);
    f.stray = happens(m_random, m_noise.stray);
    f.crossed = happens(m_random, m_noise.crossed);
    return f;
}

QByteArray DatagramNoiseFilter::flip(const QByteArray &bytes, int &flips)
{
    if (m_noise.flips <= 0.0)
        return bytes;
    QByteArray out = bytes;
    for (char &c : out) {
        // Adds to the caller's count without resetting it.
        if (happens(m_random, m_noise.flips)) {
            c = bitten(m_random, c);
            ++flips;
        }
    }
    return out;
}

} // namespace ampsim
