#pragma once
// A TAVO processor keeps every setting of its channel in its three settings
// blocks ("channel", "limiters", "equalizer"), so a single parameter set ('x'
// target "04", operation "H") shows in the block a later block read ("C")
// returns and in the checksum the status reports for that block. This writes
// one set parameter into the block that carries it.
#include <QByteArray>
#include <optional>

namespace ampsim {

class DspParameters;

// address: the parameter id, then the index when the parameter has one, then
// the channel (two hexadecimal digits each; the amplifier has channel 0
// only); value: eight hexadecimal digits, a 32-bit two's-complement number or
// the bit pattern of a 32-bit float, as the parameter takes it. A parameter
// no block carries, or an address that does not fit it, is ignored.
void applyToTavoBlocks(DspParameters &dsp, const QByteArray &address, const QByteArray &value);

// The eight-digit value text that sets parameter `id` to `value` as the
// parameter takes it: the bit pattern of the 32-bit float, or the number
// rounded to a whole 32-bit one. Nothing for an id no block carries.
std::optional<QByteArray> tavoValueText(int id, double value);

} // namespace ampsim
