#pragma once
// The status ('S') and level-meter ('L') replies of each family, built from
// the amplifier's settings (AmpState) and readings (LiveStatus) in the layout
// the family writes:
// - V/W: 14 bytes, no prefix: six volume bytes, mutes, three temperature
//   codes, protections, state (mains, on, ready of the three pairs, four or
//   six channels), signals, a spare byte (LiveStatus::unread);
// - R series: the prefix, volumes, mutes, temperature, protections (channel 1
//   low nibble, channel 2 high nibble), state (mains, on, ready, idle 1 and
//   2), signals, a spare byte (LiveStatus::unread), two impedances, the settings (gains, voltages,
//   mains current, switches), the change counter, the DSP flag, the input
//   selection and the idle time; with a DSP also its counter and the
//   checksums of channel 1, channel 2 and the common block;
// - TAVO: the prefix, mute, temperature, protection, state (on, ready,
//   energy saving), signal, a spare word, the impedance, a spare byte, the
//   limiter activity, the external gain, a spare byte (LiveStatus::unread), the change counter
//   and the checksums of the channel, limiter and equalizer blocks.
// Every number is upper-case hexadecimal, two digits a byte, high byte first.
#include <QByteArray>

namespace ampsim {

class Amplifier;
struct LiveStatus;

// The status of the amplifier's settings with the given readings (its own,
// or those of a moving reading, see ReadingMotion.h).
QByteArray statusReply(const Amplifier &amp, const LiveStatus &readings);
QByteArray statusReply(const Amplifier &amp);
QByteArray levelMeterReply(const Amplifier &amp);

} // namespace ampsim
