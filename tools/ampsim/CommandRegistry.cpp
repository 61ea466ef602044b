/*
 * Maps a command letter and family to the handler that answers it. The table is filled once, on
 * the first instance() call, and is constant afterwards, so the handler pointers that find()
 * returns stay valid. Amplifier::answer() looks up by request, which tries the selective handlers
 * before the general one.
 */
#include "CommandRegistry.h"
#include "Amplifier.h"

namespace ampsim {

const CommandRegistry &CommandRegistry::instance()
{
    static const CommandRegistry registry = [] {
        CommandRegistry r;
        registerCommonCommands(r);
        registerControlCommands(r);
        registerQueryCommands(r);
        registerRSeriesCommands(r);
        registerFirmwareCommands(r);
        registerXCommands(r);
        return r;
    }();
    return registry;
}

void CommandRegistry::add(char command, QList<Family> families, Handler handler)
{
    // The empty third member marks a general handler; both find() functions test for it.
    m_entries.emplace(command, Entry{std::move(families), std::move(handler), {}});
}

void CommandRegistry::add(char command, QList<Family> families, Handler handler,
                          std::function<bool(const Request &)> accepts)
{
    m_entries.emplace(command, Entry{std::move(families), std::move(handler), std::move(accepts)});
}

const Handler *CommandRegistry::find(char command, Family family) const
{
    auto [from, to] = m_entries.equal_range(command);
    for (auto it = from; it != to; ++it) {
        if (!it->second.accepts && it->second.families.contains(family))
            return &it->second.handler;
    }
    return nullptr;
}

const Handler *CommandRegistry::find(const Request &request, Family family) const
{
    auto [from, to] = m_entries.equal_range(request.command);
    // Entries of one letter keep their registration order, so if two selective handlers accept the
    // same request, the one registered first answers.
    for (auto it = from; it != to; ++it) {
        if (it->second.accepts && it->second.families.contains(family) && it->second.accepts(request))
            return &it->second.handler;
    }
    return find(request.command, family);
}

} // namespace ampsim
