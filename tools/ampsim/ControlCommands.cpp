// Commands every family takes that change the amplifier: power, channel
// mutes, on/off and volumes, temperature status and LED, channel reset, clock,
// information text, factory defaults, EEPROM reset, flash bytes, and the
// identify request. Each answers with its own letter and one acknowledgement
// byte: the amplifier's answer byte (ACK unless a test chose another) when it
// took the parameters, NAK when it could not read them. Power, mutes and
// volumes count in the change counter of the status.
#include "HandlerTools.h"

namespace ampsim {

using namespace handlers;

namespace {

// "<channel><one flag digit>"
bool channelFlag(Amplifier &amp, const Request &r, std::array<bool, kMaxChannels> AmpState::*field)
{
    if (r.params.size() < 2)
        return false;
    const char f = r.params.back();
    const auto channel = channelNumber(amp, r.params.chopped(1));
    if (!channel || (f != '0' && f != '1'))
        return false;
    forChannels(amp, *channel, [&](int i) { (amp.state().*field)[i] = f == '1'; });
    return true;
}

// "<channel><two hex digits>"
bool channelByte(Amplifier &amp, const Request &r, std::array<quint8, kMaxChannels> AmpState::*field)
{
    if (r.params.size() < 3)
        return false;
    const auto value = hexValue(r.params.right(2));
    const auto channel = channelNumber(amp, r.params.chopped(2));
    if (!channel || !value)
        return false;
    forChannels(amp, *channel, [&](int i) { (amp.state().*field)[i] = static_cast<quint8>(*value); });
    return true;
}

using Apply = bool (*)(Amplifier &, const Request &);

} // namespace

void registerControlCommands(CommandRegistry &registry)
{
    const QList<Family> all{Family::RSeries, Family::VW, Family::TAVO};
    const auto add = [&](char letter, Apply apply) {
        registry.add(letter, all, [apply](Amplifier &amp, const Request &r) -> std::optional<Reply> {
            return acknowledge(amp, r, apply(amp, r));
        });
    };
    // A setting the status reports: every accepted one counts in the
    // amplifier's change counter.
    const auto addSetting = [&](char letter, Apply apply) {
        registry.add(letter, all, [apply](Amplifier &amp, const Request &r) -> std::optional<Reply> {
            const bool taken = apply(amp, r);
            if (taken && amp.ackByte() == ACK)
                ++amp.live().changeCounter;
            return acknowledge(amp, r, taken);
        });
    };

    addSetting('p', [](Amplifier &amp, const Request &r) {
        if (r.params != "1" && r.params != "0")
            return false;
        const bool on = r.params == "1";
        if (on && !amp.state().power)
            ++amp.state().turnOns;
        amp.state().power = on;
        return true;
    });
    addSetting('m', [](Amplifier &amp, const Request &r) { return channelFlag(amp, r, &AmpState::mute); });
    add('c', [](Amplifier &amp, const Request &r) { return channelFlag(amp, r, &AmpState::channelOn); });
    add('l', [](Amplifier &amp, const Request &r) { return channelFlag(amp, r, &AmpState::temperatureLed); });
    addSetting('v', [](Amplifier &amp, const Request &r) { return channelByte(amp, r, &AmpState::volume); });
    add('t', [](Amplifier &amp, const Request &r) { return channelByte(amp, r, &AmpState::temperatureStatus); });
    add('r', [](Amplifier &amp, const Request &r) {
        const auto channel = channelNumber(amp, r.params);
        if (!channel)
            return false;
        forChannels(amp, *channel, [&](int i) { ++amp.state().resets[static_cast<size_t>(i)]; });
        return true;
    });
    addSetting('w', [](Amplifier &amp, const Request &r) {
        const auto volumes = hexBytes(r.params, kMaxChannels);
        if (!volumes)
            return false;
        for (int i = 0; i < kMaxChannels; ++i)
            amp.state().volume[static_cast<size_t>(i)] = volumes->at(i);
        return true;
    });
    add('e', [](Amplifier &amp, const Request &r) {
        const auto values = hexBytes(r.params, 8);
        if (!values)
            return false;
        for (int i = 0; i < 8; ++i)
            amp.state().defaults[static_cast<size_t>(i)] = values->at(i);
        return true;
    });
    add('o', [](Amplifier &amp, const Request &r) {
        if (r.params.isEmpty())
            return false;
        amp.state().clock = r.params;
        return true;
    });
    add('i', [](Amplifier &amp, const Request &r) {
        amp.state().information = r.params;
        return true;
    });
    add('f', [](Amplifier &amp, const Request &) {
        amp.state().restoreFactorySettings();
        ++amp.state().eepromResets;
        return true;
    });
    add('y', [](Amplifier &amp, const Request &r) {
        const auto address = r.params.size() == 6 ? hexValue(r.params.left(4)) : std::nullopt;
        const auto value = hexValue(r.params.mid(4));
        if (!address || !value)
            return false;
        amp.state().flash[static_cast<quint16>(*address)] = static_cast<quint8>(*value);
        return true;
    });
    add('?', [](Amplifier &amp, const Request &) {
        ++amp.state().identifyRequests;
        return true;
    });
}

} // namespace ampsim
