// Queries every family answers: the status 'S', with the amplifier's status
// text as the reply's parameters.
#include "Amplifier.h"
#include "CommandRegistry.h"

namespace ampsim {

void registerStatusCommands(CommandRegistry &registry)
{
    const QList<Family> all{Family::RSeries, Family::VW, Family::TAVO};
    registry.add('S', all, [](Amplifier &amp, const Request &) -> std::optional<Reply> {
        return Reply{'S', amp.statusText()};
    });
}

} // namespace ampsim
