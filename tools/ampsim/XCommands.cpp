// The parameter sub-protocol 'x' of the amplifiers with a processor (R series
// and TAVO). A request's parameters are a two-character target ("03" the
// R-series DSP, "04" the TAVO processor, "00" the front panel), the operation
// (one letter; two for the front panel) and fixed-width upper-case
// hexadecimal fields. The reply repeats the amplifier's model prefix, the
// target and the operation, then carries its payload:
//   "H" set:  parameter id, [index], [channel], value (4 digits on "03",
//             8 on "04"); the value is kept and ACK answered (or the refusal
//             the test chose with Amplifier::setAckByte, and nothing kept);
//   "G" read: parameter id, [index], [channel]; the value kept for those
//             fields in hexadecimal (zero for a parameter never set);
//   "J" local editing status: the flags as 4 hexadecimal digits.
// A request whose fields cannot be read is answered ENQ; an operation or a
// target the amplifier does not know, NAK.
#include "Amplifier.h"
#include "CommandRegistry.h"

#include <algorithm>

namespace ampsim {
namespace {

constexpr char ACK = 6;
constexpr char ENQ = 5;
constexpr char NAK = 21;

bool isUpperHex(const QByteArray &text)
{
    return std::all_of(text.begin(), text.end(),
                       [](char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'); });
}

// Fields made of whole two-digit groups, at least `groups` of them.
bool readableFields(const QByteArray &fields, qsizetype groups)
{
    return fields.size() >= 2 * groups && fields.size() % 2 == 0 && isUpperHex(fields);
}

QByteArray processor(Amplifier &amp, const QByteArray &target, char operation, const QByteArray &fields)
{
    const qsizetype valueWidth = target == "03" ? 4 : 8;
    switch (operation) {
    case 'H': {
        // id, then the optional index and channel, then the value.
        if (!readableFields(fields, 1 + valueWidth / 2))
            return QByteArray(1, ENQ);
        if (amp.ackByte() != ACK)
            return QByteArray(1, amp.ackByte());
        const qsizetype addressLength = fields.size() - valueWidth;
        amp.dsp().set(target, fields.left(addressLength), fields.mid(addressLength));
        return QByteArray(1, ACK);
    }
    case 'G': {
        if (!readableFields(fields, 1))
            return QByteArray(1, ENQ);
        return amp.dsp().value(target, fields).value_or(QByteArray(valueWidth, '0'));
    }
    case 'J':
        if (!fields.isEmpty())
            return QByteArray(1, ENQ);
        return QByteArray::number(amp.dsp().localEditingFlags(), 16).toUpper().rightJustified(4, '0');
    default:
        return QByteArray(1, NAK);
    }
}

} // namespace

void registerXCommands(CommandRegistry &registry)
{
    registry.add('x', {Family::RSeries, Family::TAVO}, [](Amplifier &amp, const Request &request) -> std::optional<Reply> {
        const QByteArray &p = request.params;
        const QByteArray prefix = amp.statusText().left(2);
        const QByteArray target = p.left(2);
        const qsizetype operationLength = target == "00" ? 2 : 1;
        const QByteArray head = prefix + p.left(2 + operationLength);
        if (p.size() < 2 + operationLength)
            return Reply{'x', head + ENQ};
        const char operation = p.at(2);
        const QByteArray fields = p.mid(2 + operationLength);
        const bool knownTarget = target == "03" || (target == "04" && amp.family() == Family::TAVO);
        if (!knownTarget)
            return Reply{'x', head + NAK};
        return Reply{'x', head + processor(amp, target, operation, fields)};
    });
}

} // namespace ampsim
