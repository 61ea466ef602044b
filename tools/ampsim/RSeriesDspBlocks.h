#pragma once
// An R-series processor keeps every setting in its settings blocks, so a
// single parameter set ('x' target "03", operation "H") shows in the block
// that a later block read ("C") returns. This writes one set parameter into
// the common block or the channel block that carries it.
#include <QByteArray>

namespace ampsim {

class DspParameters;

// address: the parameter id, then the index and the channel when the request
// carried them (two hexadecimal digits each); value: four hexadecimal digits,
// a 16-bit two's-complement number. A parameter no block carries is ignored.
void applyToRSeriesBlocks(DspParameters &dsp, const QByteArray &address, const QByteArray &value);

} // namespace ampsim
