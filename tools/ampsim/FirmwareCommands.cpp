// Firmware transfer. The amplifier's own flash takes "F"; a board's flash takes
// the same body inside the 'x' sub-protocol, behind the board's two-character
// target code and the letter "F". The body is "0" (a block: address and size,
// four bytes each, least significant first, then the block's bytes) or "1"
// (the commit: total size and CRC-16, four bytes each).
//
// "F" answers "F" and its acknowledgement byte. The 'x' form answers like the
// sub-protocol's set requests: the model prefix, the target, "F", then the
// acknowledgement (the sixth parameter byte).
#include "HandlerTools.h"

namespace ampsim {

using namespace handlers;

namespace {

qint64 littleEndian(const QByteArray &b, int at)
{
    quint32 v = 0;
    for (int i = 3; i >= 0; --i)
        v = (v << 8) | static_cast<quint8>(b.at(at + i));
    return static_cast<qint32>(v);
}

// Applies a block or a commit to the store; false when refused or unreadable.
bool apply(FirmwareStore &store, const QByteArray &body)
{
    if (body.size() < 9)
        return false;
    const qint64 first = littleEndian(body, 1);
    const qint64 second = littleEndian(body, 5);
    if (body.at(0) == '0')
        return store.receiveBlock(first, second, body.mid(9));
    if (body.at(0) == '1' && body.size() == 9)
        return store.commit(first, second);
    return false;
}

} // namespace

void registerFirmwareCommands(CommandRegistry &registry)
{
    const QList<Family> all{Family::RSeries, Family::VW, Family::TAVO};
    registry.add('F', all, [](Amplifier &amp, const Request &r) -> std::optional<Reply> {
        return acknowledge(amp, r, apply(amp.firmware(), r.params));
    });
    registry.add(
        'x', {Family::RSeries, Family::TAVO},
        [](Amplifier &amp, const Request &r) -> std::optional<Reply> {
            const QByteArray target = r.params.left(2);
            const QByteArray body = r.params.mid(3);
            const bool taken = apply(amp.firmware(target), body);
            QByteArray params = amp.modelPrefix() + target + 'F';
            params += taken ? amp.ackByte() : NAK;
            return Reply{'x', params};
        },
        [](const Request &r) { return r.params.size() >= 3 && r.params.at(2) == 'F'; });
}

} // namespace ampsim
