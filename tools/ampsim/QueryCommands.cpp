// Queries every family answers with a text of its state under the same
// letter: information, technical information, operating time, turn-ons,
// protections, temperatures, level meters, the event memory, flash bytes and
// waveform samples. A query whose parameters it cannot read goes unanswered.
// The information, technical information, counter and event replies of the
// R series and TAVO begin with the model prefix.
#include "HandlerTools.h"
#include "StatusReplies.h"

namespace ampsim {

using namespace handlers;

namespace {

// A waveform of n samples (a triangle), as hexadecimal bytes.
QByteArray samples(int n)
{
    QByteArray out;
    for (int i = 0; i < n; ++i)
        out += hexByte(i < n / 2 ? i * 512 / n : (n - i) * 512 / n);
    return out;
}

} // namespace

void registerQueryCommands(CommandRegistry &registry)
{
    const QList<Family> all{Family::RSeries, Family::VW, Family::TAVO};
    const auto add = [&](char letter, Handler h) { registry.add(letter, all, std::move(h)); };

    add('I', [](Amplifier &amp, const Request &) -> std::optional<Reply> {
        return Reply{'I', amp.modelPrefix() + amp.state().information};
    });
    add('T', [](Amplifier &amp, const Request &) -> std::optional<Reply> {
        const TechInfo &t = amp.state().tech;
        QByteArray text = amp.modelPrefix();
        if (amp.family() == Family::VW) {
            // Twelve rail bytes, one spare character, the clock flags as one
            // digit, two spare characters.
            for (quint8 v : t.vwRails)
                text += hexByte(v);
            return Reply{'T', text + '0' + hexByte(t.vwClocks).right(1) + "00"};
        }
        for (quint8 v : t.readings)
            text += hexByte(v);
        return Reply{'T', text + hexByte(t.flags)};
    });
    add('N', [](Amplifier &amp, const Request &) -> std::optional<Reply> {
        const quint32 t = amp.state().lifeTimeMinutes;
        return Reply{'N', amp.modelPrefix() + hexWord(static_cast<int>(t >> 16)) + hexWord(static_cast<int>(t & 0xFFFF))};
    });
    add('A', [](Amplifier &amp, const Request &) -> std::optional<Reply> {
        return Reply{'A', amp.modelPrefix() + hexWord(amp.state().turnOns)};
    });
    add('P', [](Amplifier &amp, const Request &) -> std::optional<Reply> {
        return Reply{'P', amp.modelPrefix() + hexWord(amp.state().protections)};
    });
    add('B', [](Amplifier &amp, const Request &r) -> std::optional<Reply> {
        if (r.params != "00")
            return std::nullopt;
        QByteArray text;
        for (int i = 0; i < amp.state().channels; ++i)
            text += hexByte(amp.state().temperature[static_cast<size_t>(i)]);
        return Reply{'B', text};
    });
    add('L', [](Amplifier &amp, const Request &) -> std::optional<Reply> {
        // Input and output levels in the family's layout (StatusReplies.h).
        return Reply{'L', levelMeterReply(amp)};
    });
    add('U', [](Amplifier &amp, const Request &) -> std::optional<Reply> {
        // The address of the newest event (0 with an empty memory).
        return Reply{'U', amp.modelPrefix() + hexWord(static_cast<int>(amp.state().events.size()))};
    });
    add('E', [](Amplifier &amp, const Request &r) -> std::optional<Reply> {
        const auto address = r.params.size() == 4 ? hexValue(r.params) : std::nullopt;
        if (!address)
            return std::nullopt;
        const QList<QByteArray> &events = amp.state().events;
        // Events are stored from address 1; an address without one reads empty.
        const QByteArray event = *address >= 1 && *address <= events.size() ? events.at(*address - 1)
                                                                             : QByteArray(16, '0');
        return Reply{'E', amp.modelPrefix() + r.params + event};
    });
    add('Y', [](Amplifier &amp, const Request &r) -> std::optional<Reply> {
        const auto address = r.params.size() == 4 ? hexValue(r.params) : std::nullopt;
        if (!address)
            return std::nullopt;
        const quint8 value = amp.state().flash.value(static_cast<quint16>(*address), 0xFF);
        return Reply{'Y', r.params + hexByte(value)};
    });
    add('d', [](Amplifier &amp, const Request &r) -> std::optional<Reply> {
        // Channel, wave type and input, one digit each.
        if (r.params.size() != 3)
            return std::nullopt;
        const int channel = r.params.at(0) - '0';
        if (channel < 1 || channel > amp.state().channels)
            return std::nullopt;
        return Reply{'d', r.params + samples(64)};
    });
    add('D', [](Amplifier &, const Request &r) -> std::optional<Reply> {
        // Frequency (two bytes), input code, output code, divider flag.
        if (!hexBytes(r.params, 5))
            return std::nullopt;
        return Reply{'D', r.params + samples(64) + samples(64)};
    });
}

} // namespace ampsim
