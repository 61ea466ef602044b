// Commands every family answers alike. Family-specific commands go into a
// file of their family (RSeriesCommands.cpp, VWCommands.cpp, TavoCommands.cpp),
// each registered for that family only.
#include "Amplifier.h"
#include "CommandRegistry.h"

namespace ampsim {

void registerCommonCommands(CommandRegistry &registry)
{
    const QList<Family> all{Family::RSeries, Family::VW, Family::TAVO};

    // Status: the amplifier's status text is the reply's parameters.
    registry.add('S', all, [](Amplifier &amp, const Request &) -> std::optional<Reply> {
        return Reply{'S', amp.statusText()};
    });

    // Commands that set something answer with the same letter and one byte:
    // ACK, or NAK / ENQ when the amplifier refuses (Amplifier::setAckByte).
    // Power, temperature status, temperature LED, reset, mute, channel on/off,
    // volume, volumes, settings, time, input selection.
    const auto acknowledge = [](Amplifier &amp, const Request &request) -> std::optional<Reply> {
        return Reply{request.command, QByteArray(1, amp.ackByte())};
    };
    for (char c : {'p', 't', 'l', 'r', 'm', 'c', 'v', 'w', 'R', 'o', 'Z'})
        registry.add(c, all, acknowledge);
}

} // namespace ampsim
