// The wire frame: escaping, building, checking and the receive assembly's cut.
#include "FuzzSupport.h"
#include "ProtocolConst.h"
#include "ProtocolFrame.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz::Input in(data, size);
    const quint8 id = in.byte() % 100;
    const char command = static_cast<char>(in.byte());
    const QByteArray params = in.rest();

    // Escaping round-trips and leaves no raw STX or ETX behind.
    const QByteArray escaped = ProtocolFrame::EscapeProtocollString(params);
    fuzz::check(ProtocolFrame::DeEscapeProtocollString(escaped) == params, "de-escape undoes escape", params);
    fuzz::check(!escaped.contains(WireByte::STX) && !escaped.contains(WireByte::ETX), "no raw STX or ETX", params);

    // A built frame (with the command escaped too when it is special) checks,
    // gives back its fields, and is cut whole out of noise around it.
    if (command != WireByte::STX && command != WireByte::ETX && command != WireByte::ESC) {
        const QByteArray frame = ProtocolFrame::BuildFrame(id, command, params);
        const QByteArray plain = ProtocolFrame::DeEscapeProtocollString(frame);
        fuzz::check(ProtocolFrame::VerifyChecksum(plain), "a built frame checks", frame);
        fuzz::check(ProtocolFrame::GetReplyParameters(plain) == params, "reply parameters", frame);
        fuzz::check(ProtocolFrame::ReplyCommand(plain) == command, "reply command", frame);
        fuzz::check(ProtocolFrame::ReplyDeviceId(plain) == id, "reply id", frame);
        QByteArray buffer = QByteArray("x\x1b" "ab\x03") + frame + "xx";
        const std::optional<QByteArray> cut = ProtocolFrame::TakeFrame(buffer, 65536);
        fuzz::check(cut && *cut == frame, "the frame is cut out of noise", frame);
    }

    // Arbitrary bytes: the cut never grows the buffer and every piece it
    // gives is one frame, STX to ETX.
    QByteArray buffer = params;
    for (int guard = 0; guard < 1000; ++guard) {
        const qsizetype before = buffer.size();
        const std::optional<QByteArray> frame = ProtocolFrame::TakeFrame(buffer, 256);
        fuzz::check(buffer.size() <= before, "the buffer never grows", params);
        if (!frame)
            break;
        fuzz::check(frame->startsWith(WireByte::STX) && frame->endsWith(WireByte::ETX), "a frame is STX to ETX", params);
        fuzz::check(frame->count(WireByte::STX) == 1, "one frame start", params);
        ProtocolFrame::VerifyChecksum(ProtocolFrame::DeEscapeProtocollString(*frame));
    }
    ProtocolFrame::CodificaACK(params, static_cast<qint16>(id));
    return 0;
}
