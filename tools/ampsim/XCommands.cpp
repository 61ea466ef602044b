// The parameter sub-protocol 'x' of the amplifiers with a processor (R series
// and TAVO). A request's parameters are a two-character target ("03" the
// R-series DSP, "04" the TAVO processor, "00" the front panel), the operation
// (one letter; two for the front panel) and its fields. The reply repeats the
// amplifier's model prefix, the target and the operation, then carries its
// payload. A request whose fields cannot be read is answered ENQ; an
// operation, a block or a target the amplifier does not have, NAK. Where a
// write is acknowledged, a refusal chosen with Amplifier::setAckByte is
// answered instead and nothing is kept.
//
// Processor targets ("03"; "04" on a TAVO amplifier only):
//   "H" set:  parameter id, [index], [channel], value: 4 hexadecimal digits on
//             "03" (the equalizer coefficients, id 06, five floats of 8), 8 on
//             "04"; kept, ACK answered, and counted as a settings change: in
//             the DSP counter of an R-series amplifier, in the change counter
//             of a TAVO amplifier (block writes are not counted);
//   "G" read: parameter id, [index], [channel]; the value kept for those
//             fields (zero for a parameter never set);
//   "J"       local editing status, as 4 hexadecimal digits;
//   "C" read block / "j" write block: a two-digit block code (then, for a
//             write, the block's bytes); the block, or ACK;
//   "M" memory ("03"): a count of two hexadecimal digits, then two-byte cell
//             commands (0xA0 | address bits 7-9, address bits 0-6; 0xE0 |
//             ... for a write). A read asks count / 2 cells and is answered
//             with the first command, then - when more than one cell is
//             asked - the count again, then each value as two bytes, least
//             significant first. A write carries count cells, each command
//             followed by its value, and is answered ACK.
// Front panel ("00"):
//   "aa" show flag + nickname  -> "a" + ACK (acknowledged one letter in)
//   "ab"                       -> "ab" + show flag + nickname
//   "al"                       -> "al" + lock level digit
//   "am" level + 6-char code   -> "am" + ACK
//   "aq" medium                -> "aq" + one byte per 8 slotTotal (bit 0 first
//                                 slot), two hexadecimal digits each
//   "ag" medium + slot (2 hex) -> "ag" + name, or NAK for a free slot
//   "aw" medium + slot + name  -> "aw" + ACK
//   "ar" medium + slot         -> "ar" + ACK, or NAK for a free slot
// (medium "1" the smart card, "0" the amplifier).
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

QByteArray hex(unsigned value, int digits)
{
    return QByteArray::number(value, 16).toUpper().rightJustified(digits, '0');
}

QByteArray refusalOr(Amplifier &amp, char ok)
{
    return QByteArray(1, amp.ackByte() != ACK ? amp.ackByte() : ok);
}

// Block name of a code, for reading or writing, on the target of the family.
QByteArray blockName(const QByteArray &target, const QByteArray &code, bool write)
{
    if (target == "03") {
        if (code == "02")
            return "common";
        if (code == "00")
            return "channel1";
        if (code == "01")
            return "channel2";
        return {};
    }
    // The TAVO processor has one channel: written as block 02, read as 00 or 02.
    if (code == "02" || (code == "00" && !write))
        return "channel";
    if (code == "03")
        return "limiters";
    if (code == "04")
        return "equalizer";
    return {};
}

// The amplifier counts a parameter set where the program counts its own: an
// R-series processor's setters advance the DSP counter, every TAVO setter the
// one change counter. Counting alike keeps the program from taking its own
// sets for changes made at the amplifier.
void countParameterSet(Amplifier &amp)
{
    if (amp.family() == Family::TAVO)
        ++amp.live().changeCounter;
    else
        ++amp.live().dspCounter;
}

QByteArray parameter(Amplifier &amp, const QByteArray &target, char operation, const QByteArray &fields)
{
    switch (operation) {
    case 'H': {
        qsizetype valueWidth = target == "03" ? 4 : 8;
        if (target == "03" && fields.startsWith("06"))
            valueWidth = 5 * 8;
        // id, then the optional index and channel, then the value.
        if (!readableFields(fields, 1 + valueWidth / 2))
            return QByteArray(1, ENQ);
        if (amp.ackByte() != ACK)
            return QByteArray(1, amp.ackByte());
        const qsizetype addressLength = fields.size() - valueWidth;
        amp.dsp().set(target, fields.left(addressLength), fields.mid(addressLength));
        countParameterSet(amp);
        return QByteArray(1, ACK);
    }
    case 'G':
        if (!readableFields(fields, 1))
            return QByteArray(1, ENQ);
        return amp.dsp().value(target, fields).value_or(QByteArray(target == "03" ? 4 : 8, '0'));
    case 'J':
        if (!fields.isEmpty())
            return QByteArray(1, ENQ);
        return hex(amp.dsp().localEditingFlags(), 4);
    case 'C': {
        const QByteArray name = blockName(target, fields, false);
        return name.isEmpty() ? QByteArray(1, NAK) : amp.dsp().block(name);
    }
    case 'j': {
        const QByteArray name = blockName(target, fields.left(2), true);
        if (name.isEmpty())
            return QByteArray(1, NAK);
        const QByteArray bytes = fields.mid(2);
        if (bytes.size() != DspParameters::blockSize(name))
            return QByteArray(1, ENQ);
        if (amp.ackByte() != ACK)
            return QByteArray(1, amp.ackByte());
        amp.dsp().setBlock(name, bytes);
        return QByteArray(1, ACK);
    }
    default:
        return QByteArray(1, NAK);
    }
}

int cellAddress(const QByteArray &command)
{
    const auto high = static_cast<quint8>(command.at(0));
    const auto low = static_cast<quint8>(command.at(1));
    return (high & 7) * 128 + (low & 127);
}

bool isCellCommand(char c, bool write)
{
    return (static_cast<quint8>(c) & 0xF8) == (write ? 0xE0 : 0xA0);
}

QByteArray memory(Amplifier &amp, const QByteArray &fields)
{
    bool countOk = false;
    const int count = fields.left(2).toInt(&countOk, 16);
    const QByteArray cells = fields.mid(2);
    if (fields.size() < 4 || !isUpperHex(fields.left(2)) || !countOk || count == 0)
        return QByteArray(1, ENQ);
    const bool write = isCellCommand(cells.at(0), true);
    if (write) {
        if (cells.size() != 4 * count)
            return QByteArray(1, ENQ);
        for (int i = 0; i < count; ++i) {
            if (!isCellCommand(cells.at(4 * i), true))
                return QByteArray(1, ENQ);
        }
        for (int i = 0; i < count; ++i) {
            const QByteArray c = cells.mid(4 * i, 4);
            amp.dsp().setCell(cellAddress(c),
                              static_cast<quint16>(static_cast<quint8>(c.at(2)) | static_cast<quint8>(c.at(3)) << 8));
        }
        return QByteArray(1, ACK);
    }
    if (count % 2 != 0 || cells.size() != count)
        return QByteArray(1, ENQ);
    QByteArray values;
    for (int i = 0; i < count / 2; ++i) {
        const QByteArray c = cells.mid(2 * i, 2);
        if (!isCellCommand(c.at(0), false))
            return QByteArray(1, ENQ);
        const quint16 v = amp.dsp().cell(cellAddress(c));
        values += static_cast<char>(v & 0xFF);
        values += static_cast<char>(v >> 8);
    }
    return cells.left(2) + (count > 2 ? fields.left(2) : QByteArray()) + values;
}

// Medium and two-digit slot of a preset request: false when unreadable.
bool presetSlot(const QByteArray &fields, bool &smartCard, int &slot)
{
    if (fields.size() < 3 || (fields.at(0) != '0' && fields.at(0) != '1') || !isUpperHex(fields.mid(1, 2)))
        return false;
    smartCard = fields.at(0) == '1';
    slot = fields.mid(1, 2).toInt(nullptr, 16);
    return true;
}

QByteArray frontPanel(Amplifier &amp, const QByteArray &operation, const QByteArray &fields)
{
    FrontPanel &panel = amp.front();
    const QByteArray enq(1, ENQ);
    bool smartCard = false;
    int slot = 0;
    if (operation == "aa") {
        // Acknowledged one letter into the operation, where the acknowledgement
        // of every other target stands.
        if (fields.isEmpty() || (fields.at(0) != '0' && fields.at(0) != '1'))
            return "a" + enq;
        if (amp.ackByte() == ACK) {
            panel.setNicknameShown(fields.at(0) == '1');
            panel.setNickname(fields.mid(1));
        }
        return "a" + refusalOr(amp, ACK);
    }
    if (operation == "ab")
        return operation + (panel.nicknameShown() ? "1" : "0") + panel.nickname();
    if (operation == "al")
        return operation + QByteArray::number(panel.lockLevel());
    if (operation == "am") {
        const QByteArray level = fields.left(fields.size() - 6);
        bool ok = false;
        const int value = level.toInt(&ok);
        if (fields.size() < 7 || !ok)
            return operation + enq;
        if (amp.ackByte() == ACK) {
            panel.setLockLevel(value);
            panel.setLockCode(fields.right(6));
        }
        return operation + refusalOr(amp, ACK);
    }
    if (operation == "aq") {
        if (fields != "0" && fields != "1")
            return operation + enq;
        smartCard = fields == "1";
        const int slotTotal = smartCard ? FrontPanel::SmartCardSlots : FrontPanel::AmplifierSlots;
        QByteArray status;
        for (int first = 0; first < slotTotal; first += 8) {
            unsigned byte = 0;
            for (int bit = 0; bit < 8 && first + bit < slotTotal; ++bit) {
                if (!panel.preset(smartCard, first + bit).isEmpty())
                    byte |= 1u << bit;
            }
            status += hex(byte, 2);
        }
        return operation + status;
    }
    if (operation == "ag") {
        if (fields.size() != 3 || !presetSlot(fields, smartCard, slot))
            return operation + enq;
        const QByteArray name = panel.preset(smartCard, slot);
        return operation + (name.isEmpty() ? QByteArray(1, NAK) : name);
    }
    if (operation == "aw") {
        if (!presetSlot(fields, smartCard, slot) || fields.size() == 3)
            return operation + enq;
        panel.setPreset(smartCard, slot, fields.mid(3));
        return operation + QByteArray(1, ACK);
    }
    if (operation == "ar") {
        if (fields.size() != 3 || !presetSlot(fields, smartCard, slot))
            return operation + enq;
        if (panel.preset(smartCard, slot).isEmpty())
            return operation + QByteArray(1, NAK);
        if (amp.ackByte() == ACK)
            panel.setLoaded(smartCard, slot);
        return operation + refusalOr(amp, ACK);
    }
    return operation + QByteArray(1, NAK);
}

} // namespace

void registerXCommands(CommandRegistry &registry)
{
    registry.add('x', {Family::RSeries, Family::TAVO}, [](Amplifier &amp, const Request &request) -> std::optional<Reply> {
        const QByteArray &p = request.params;
        const QByteArray prefix = amp.modelPrefix();
        const QByteArray target = p.left(2);
        if (target == "00") {
            if (p.size() < 4)
                return Reply{'x', prefix + p + ENQ};
            return Reply{'x', prefix + target + frontPanel(amp, p.mid(2, 2), p.mid(4))};
        }
        const QByteArray head = prefix + p.left(3);
        if (p.size() < 3)
            return Reply{'x', head + ENQ};
        const char operation = p.at(2);
        const QByteArray fields = p.mid(3);
        const bool tavo = amp.family() == Family::TAVO;
        if (target == "03" && operation == 'M')
            return Reply{'x', head + memory(amp, fields)};
        // Blocks belong to the processor of the family; single parameters go
        // to either target of a TAVO amplifier.
        const bool blockOperation = operation == 'C' || operation == 'j';
        const bool knownTarget = blockOperation ? target == (tavo ? "04" : "03")
                                                : target == "03" || (target == "04" && tavo);
        if (!knownTarget)
            return Reply{'x', head + NAK};
        return Reply{'x', head + parameter(amp, target, operation, fields)};
    });
}

} // namespace ampsim
