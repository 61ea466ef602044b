#pragma once
// Who answers which command: one handler per command letter, each registered
// for the families that know the command. The handlers live in files grouped
// by family (CommonCommands.cpp for what every family answers alike); a new
// command is a new handler in the file of its family.
#include "AmpWire.h"

#include <QByteArray>
#include <QList>
#include <functional>
#include <map>
#include <optional>

namespace ampsim {

class Amplifier;
enum class Family;

// An amplifier's answer before the frame is built.
struct Reply
{
    char command = 0;
    QByteArray params;
};

// Returns the reply, or nothing when the amplifier keeps quiet.
using Handler = std::function<std::optional<Reply>(Amplifier &, const Request &)>;

class CommandRegistry
{
public:
    // The registry with every command this emulator knows.
    static const CommandRegistry &instance();

    void add(char command, QList<Family> families, Handler handler);
    // A handler for only those requests of the letter that `accepts` takes
    // (a sub-command inside the parameters); it goes before the letter's
    // general handler, whatever the order of registration.
    void add(char command, QList<Family> families, Handler handler, std::function<bool(const Request &)> accepts);
    // The general handler of the letter for the family, or nullptr.
    const Handler *find(char command, Family family) const;
    // The handler for the request: one that accepts it, else the general one.
    const Handler *find(const Request &request, Family family) const;

private:
    struct Entry
    {
        QList<Family> families;
        Handler handler;
        std::function<bool(const Request &)> accepts; // empty: every request of the letter
    };
    std::multimap<char, Entry> m_entries;
};

// Registration, one function per file of handlers.
void registerCommonCommands(CommandRegistry &registry);
void registerControlCommands(CommandRegistry &registry);
void registerQueryCommands(CommandRegistry &registry);
void registerRSeriesCommands(CommandRegistry &registry);
void registerFirmwareCommands(CommandRegistry &registry);
// The parameter sub-protocol 'x' of the amplifiers with a processor.
void registerXCommands(CommandRegistry &registry);

} // namespace ampsim
