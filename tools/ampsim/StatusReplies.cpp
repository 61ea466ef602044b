/*
 * Writes the status and level-meter replies as hexadecimal text, one builder per family for the
 * status and one switch for the meters. A field is known only by its position, so the order of the
 * appends is the format, and a field with nothing to report is still written as zero. Power gates
 * several fields: an amplifier that is off reports no ready state, no signal and no levels, while
 * mutes and protections still show.
 */
#include "StatusReplies.h"

#include "Amplifier.h"
#include "HandlerTools.h"

#include <algorithm>

namespace ampsim {

using handlers::hexByte;
using handlers::hexWord;

namespace {

// Bit n set for every true flag n of the first `count`.
template <std::size_t N>
int bits(const std::array<bool, N> &flags, int count)
{
    // Flags beyond count are left out: {true, false, true} with count 2 gives 1, with count 3
    // gives 5. Capping at N keeps a larger count from reading past the array.
    int value = 0;
    for (int i = 0; i < std::min<int>(count, static_cast<int>(N)); ++i)
        value |= flags[static_cast<std::size_t>(i)] ? 1 << i : 0;
    return value;
}

quint16 reportedChecksum(const Amplifier &amp, int index, const char *block)
{
    const auto &given = amp.live().checksum[static_cast<std::size_t>(index)];
    // With no checksum given, the CRC is taken over the block as it stands now, so a changed block
    // shows in the next status without a separate update.
    return given ? *given : FirmwareStore::crc16(amp.dsp().block(block));
}

QByteArray vwStatus(const Amplifier &amp, const LiveStatus &l)
{
    const AmpState &s = amp.state();
    QByteArray t;
    // Every volume goes out whatever the channel count, which keeps the later fields in place; the
    // flag bytes are cut to the channels the unit has.
    for (int i = 0; i < kMaxChannels; ++i)
        t += hexByte(s.volume[static_cast<std::size_t>(i)]);
    t += hexByte(bits(s.mute, s.channels));
    for (quint8 code : l.temperature)
        t += hexByte(code);
    t += hexByte(bits(l.protection, s.channels));
    // Example: mains present, power on, the first two pairs ready and four channels give 1 + 2 + 4
    // + 8 + 32 = 47, sent as 2F. A unit with neither four nor six channels sets no size bit.
    int state = (l.mains ? 1 : 0) | (s.power ? 2 : 0);
    for (int pair = 0; pair < 3; ++pair)
        state |= l.ready[static_cast<std::size_t>(pair)] && s.power ? 4 << pair : 0;
    state |= s.channels == 4 ? 32 : s.channels == 6 ? 64 : 0;
    t += hexByte(state);
    t += hexByte(s.power ? bits(l.signal, s.channels) : 0);
    t += hexByte(l.unread);
    return t;
}

QByteArray rStatus(const Amplifier &amp, const LiveStatus &l)
{
    const AmpState &s = amp.state();
    QByteArray t = l.prefix;
    t += hexByte(s.volume[0]) + hexByte(s.volume[1]);
    t += hexByte(bits(s.mute, 2));
    t += hexByte(l.temperature[0]);
    t += hexByte((l.protection[0] ? 0x01 : 0) | (l.protection[1] ? 0x10 : 0));
    // Ready needs power as well, but the idle bits do not. Mains, on, ready and channel 2 idle
    // give 1 + 2 + 4 + 32 = 39, sent as 27.
    t += hexByte((l.mains ? 1 : 0) | (s.power ? 2 : 0) | (l.ready[0] && s.power ? 4 : 0) | (l.idle[0] ? 16 : 0)
                 | (l.idle[1] ? 32 : 0));
    t += hexByte(s.power ? bits(l.signal, 2) : 0);
    t += hexByte(l.unread);
    t += hexWord(l.impedance[0]) + hexWord(l.impedance[1]);
    t += hexByte(s.r.inputGain[0]) + hexByte(s.r.inputGain[1]);
    t += hexByte(s.r.maxOutVoltage[0]) + hexByte(s.r.maxOutVoltage[1]);
    t += hexByte(s.r.maxMainsCurrent);
    t += hexByte((s.r.clipLimiter[0] ? 1 : 0) | (s.r.clipLimiter[1] ? 2 : 0) | (s.r.gate[0] ? 4 : 0)
                 | (s.r.gate[1] ? 8 : 0));
    t += hexWord(l.changeCounter);
    t += hexByte(s.hasDsp ? 8 : 0);
    t += hexByte(s.inputSelect);
    t += hexWord(s.r.idleTime);
    // These four words make the reply longer, so its length has to agree with the DSP flag written
    // above.
    if (s.hasDsp) {
        t += hexWord(l.dspCounter);
        t += hexWord(reportedChecksum(amp, 0, "channel1"));
        t += hexWord(reportedChecksum(amp, 1, "channel2"));
        t += hexWord(reportedChecksum(amp, 2, "common"));
    }
    return t;
}

QByteArray tavoStatus(const Amplifier &amp, const LiveStatus &l)
{
    const AmpState &s = amp.state();
    QByteArray t = l.prefix;
    t += hexByte(s.mute[0] ? 1 : 0);
    t += hexByte(l.temperature[0]);
    t += hexByte(l.protection[0] ? 1 : 0);
    // On, ready and energy saving give 2 + 4 + 32 = 38, sent as 26; bit 0 stays clear because
    // mains is not reported in this byte.
    t += hexByte((s.power ? 2 : 0) | (l.ready[0] && s.power ? 4 : 0) | (l.energySaving ? 32 : 0));
    t += hexByte(l.signal[0] && s.power ? 1 : 0);
    // Constant zero, kept so that the impedance after it stays at its position.
    t += hexWord(0);
    t += hexWord(l.impedance[0]);
    t += hexByte(0);
    t += hexByte(l.limiters);
    t += hexByte(l.externalGain);
    t += hexByte(l.unread);
    t += hexWord(l.changeCounter);
    t += hexWord(reportedChecksum(amp, 0, "channel"));
    t += hexWord(reportedChecksum(amp, 1, "limiters"));
    t += hexWord(reportedChecksum(amp, 2, "equalizer"));
    return t;
}

} // namespace

QByteArray statusReply(const Amplifier &amp, const LiveStatus &readings)
{
    switch (amp.family()) {
    case Family::VW: return vwStatus(amp, readings);
    case Family::RSeries: return rStatus(amp, readings);
    case Family::TAVO: return tavoStatus(amp, readings);
    }
    // Reached only when the family matches none of the cases; the reply is then empty.
    return {};
}

QByteArray statusReply(const Amplifier &amp)
{
    // Uses the stored readings as they are, with no motion applied.
    return statusReply(amp, amp.live());
}

QByteArray levelMeterReply(const Amplifier &amp)
{
    const LiveStatus &l = amp.live();
    const bool on = amp.state().power;
    const auto in = [&](int c) { return on ? l.meterIn[static_cast<std::size_t>(c)] : qint16(0); };
    const auto out = [&](int c) { return on ? l.meterOut[static_cast<std::size_t>(c)] : qint16(0); };
    QByteArray t;
    switch (amp.family()) {
    // The clamp holds each level to a single digit: -3 is sent as 0 and 20 as F, so the later
    // digits do not shift.
    case Family::VW:
        // One hexadecimal digit a level: inputs 1-6, then outputs 1-6.
        for (int c = 0; c < kMaxChannels; ++c)
            t += QByteArray::number(std::clamp<int>(in(c), 0, 15), 16).toUpper();
        for (int c = 0; c < kMaxChannels; ++c)
            t += QByteArray::number(std::clamp<int>(out(c), 0, 15), 16).toUpper();
        break;
    case Family::RSeries:
        t = amp.modelPrefix() + hexByte(in(0)) + hexByte(in(1)) + hexByte(out(0)) + hexByte(out(1));
        break;
    case Family::TAVO:
        t = amp.modelPrefix() + hexWord(in(0)) + hexWord(in(1)) + hexWord(in(2));
        for (int c = 0; c < kMaxChannels; ++c)
            t += hexWord(out(c));
        // The fourth input follows the outputs instead of standing with the first three.
        t += hexWord(in(3));
        // Gain reductions read zero when the power is off, but their number stays the same.
        for (quint8 g : l.gainReduction)
            t += hexByte(on ? g : 0);
        break;
    }
    return t;
}

} // namespace ampsim
