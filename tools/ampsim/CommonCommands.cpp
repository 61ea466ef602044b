// Commands every family answers alike: the status. The commands that change
// an amplifier are in ControlCommands.cpp, its queries in QueryCommands.cpp.
// Family-specific commands go into a file of their family (RSeriesCommands.cpp,
// VWCommands.cpp, TavoCommands.cpp), each registered for that family only.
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
}

} // namespace ampsim
