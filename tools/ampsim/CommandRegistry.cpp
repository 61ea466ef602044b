#include "CommandRegistry.h"
#include "Amplifier.h"

namespace ampsim {

const CommandRegistry &CommandRegistry::instance()
{
    static const CommandRegistry registry = [] {
        CommandRegistry r;
        registerCommonCommands(r);
        registerXCommands(r);
        return r;
    }();
    return registry;
}

void CommandRegistry::add(char command, QList<Family> families, Handler handler)
{
    m_entries.emplace(command, Entry{std::move(families), std::move(handler)});
}

const Handler *CommandRegistry::find(char command, Family family) const
{
    auto [from, to] = m_entries.equal_range(command);
    for (auto it = from; it != to; ++it) {
        if (it->second.families.contains(family))
            return &it->second.handler;
    }
    return nullptr;
}

} // namespace ampsim
