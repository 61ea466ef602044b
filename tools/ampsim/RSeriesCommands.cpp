// Commands only the R series takes: its settings block 'R' (input gains,
// maximum output voltages, maximum mains current, the clip-limiter and gate
// switches, idle time) and the input selection 'Z'. Both are acknowledged
// and count in the change counter.
#include "HandlerTools.h"

namespace ampsim {

using namespace handlers;

void registerRSeriesCommands(CommandRegistry &registry)
{
    registry.add('R', {Family::RSeries}, [](Amplifier &amp, const Request &r) -> std::optional<Reply> {
        // Eight bytes: gain 1, gain 2, voltage 1, voltage 2, mains current,
        // switches (1 clip limiter 1, 2 clip limiter 2, 4 gate 1, 8 gate 2),
        // idle time high byte, low byte.
        const auto b = hexBytes(r.params, 8);
        if (!b || (b->at(5) & 0xF0) != 0)
            return acknowledge(amp, r, false);
        RSettings &s = amp.state().r;
        s.inputGain = {b->at(0), b->at(1)};
        s.maxOutVoltage = {b->at(2), b->at(3)};
        s.maxMainsCurrent = b->at(4);
        s.clipLimiter = {(b->at(5) & 1) != 0, (b->at(5) & 2) != 0};
        s.gate = {(b->at(5) & 4) != 0, (b->at(5) & 8) != 0};
        s.idleTime = static_cast<quint16>(b->at(6) * 256 + b->at(7));
        if (amp.ackByte() == ACK)
            ++amp.live().changeCounter;
        return acknowledge(amp, r, true);
    });
    registry.add('Z', {Family::RSeries}, [](Amplifier &amp, const Request &r) -> std::optional<Reply> {
        // Analog, analog DSP, AES3, AES3 DSP, Cobranet, Cobranet DSP.
        const auto b = hexBytes(r.params, 1);
        if (!b || b->at(0) > 5)
            return acknowledge(amp, r, false);
        amp.selectInput(b->at(0));
        if (amp.ackByte() == ACK)
            ++amp.live().changeCounter;
        return acknowledge(amp, r, true);
    });
}

} // namespace ampsim
