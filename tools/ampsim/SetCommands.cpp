// Commands that set something and answer with an acknowledgement: the reply
// repeats the command letter and carries one byte, ACK (or NAK / ENQ when the
// amplifier refuses, see Amplifier::setAckByte).
#include "Amplifier.h"
#include "CommandRegistry.h"

namespace ampsim {

void registerSetCommands(CommandRegistry &registry)
{
    const QList<Family> all{Family::RSeries, Family::VW, Family::TAVO};
    const auto acknowledge = [](Amplifier &amp, const Request &request) -> std::optional<Reply> {
        return Reply{request.command, QByteArray(1, amp.ackByte())};
    };
    // power, temperature status, temperature LED, reset, mute, channel on/off,
    // volume, volumes, settings, time, input selection
    for (char c : {'p', 't', 'l', 'r', 'm', 'c', 'v', 'w', 'R', 'o', 'Z'})
        registry.add(c, all, acknowledge);
}

} // namespace ampsim
