#include "ProtocolFrame.h"
#include "ProtocolConst.h"

#include <utility>

namespace ProtocolFrame {
namespace {
using WireByte::ESC;
using WireByte::ETX;
using WireByte::STX;

// VB's Hex() of a 16-bit Integer: two's complement for negatives ("FFFF").
QByteArray hex16(qint16 v)
{
    return QByteArray::number(static_cast<quint16>(v), 16).toUpper();
}

// The checksum byte of an XOR of the bytes: never NUL, STX or ETX.
quint8 checksumByte(quint8 x)
{
    return (x == 0 || x == 2 || x == 3) ? static_cast<quint8>(x + 10) : x;
}

// Appends the byte to out, escaped when the wire gives it a meaning.
void appendEscaped(QByteArray &out, char c)
{
    switch (static_cast<quint8>(c)) {
    case ProtocolConst::esc:
    case ProtocolConst::etx:
    case ProtocolConst::stx:
    case ProtocolConst::StartDebugChr:
    case ProtocolConst::EndDebugChr:
        out.append(ESC);
        out.append(static_cast<char>(static_cast<quint8>(c) + 64));
        break;
    default:
        out.append(c);
    }
}
} // namespace

quint8 CalculateChecksum(QByteArrayView data)
{
    quint8 x = 0;
    for (char c : data)
        x ^= static_cast<quint8>(c);
    return checksumByte(x);
}

QByteArray EscapeProtocollString(const QByteArray &text)
{
    QByteArray out;
    out.reserve(text.size() + 8);
    for (char c : text)
        appendEscaped(out, c);
    return out;
}

QByteArray DeEscapeProtocollString(const QByteArray &text)
{
    if (!text.contains(ESC))
        return text;
    QByteArray out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char c = text.at(i);
        if (c != ESC) {
            out.append(c);
            continue;
        }
        if (++i >= text.size())
            break; // a trailing ESC is dropped
        const auto n = static_cast<quint8>(text.at(i));
        if (n == '[' || n == 'C' || n == 'B' || n == 187 || n == 189)
            out.append(static_cast<char>(n - 64));
        else
            out.append(static_cast<char>(n));
    }
    return out;
}

bool VerifyChecksum(const QByteArray &frame)
{
    if (frame.size() < 2 || frame.back() != ETX)
        return false;
    const auto received = static_cast<quint8>(frame.at(frame.size() - 2));
    return received == CalculateChecksum(QByteArrayView(frame).first(frame.size() - 2));
}

QByteArray FormatDeviceId(qint16 id)
{
    if (id == ProtocolConst::C_BROADCAST_ID)
        return QByteArrayLiteral("FF");
    const QByteArray dec = QByteArray::number(id);
    if (id < 10)
        return '0' + dec.left(1);
    return dec.left(2);
}

QByteArray BuildFrame(qint16 deviceId, char command, const QByteArray &parameters)
{
    // Built in place: the poll builds one for each amplifier on every tick.
    QByteArray frame;
    frame.reserve(4 + 2 * (parameters.size() + 1) + 1);
    frame.append(STX);
    if (deviceId >= 0 && deviceId <= 99) {
        frame.append(static_cast<char>('0' + deviceId / 10));
        frame.append(static_cast<char>('0' + deviceId % 10));
    } else {
        frame.append(FormatDeviceId(deviceId));
    }
    frame.append(command);
    // The checksum of the header and the parameters as they are, before escaping.
    quint8 x = 0;
    for (char c : QByteArrayView(frame))
        x ^= static_cast<quint8>(c);
    for (char c : parameters) {
        x ^= static_cast<quint8>(c);
        appendEscaped(frame, c);
    }
    appendEscaped(frame, static_cast<char>(checksumByte(x)));
    frame.append(ETX);
    return frame;
}

QByteArray GetReplyParameters(const QByteArray &frame)
{
    if (frame.size() <= 6)
        return {};
    return frame.mid(4, frame.size() - 6);
}

char ReplyCommand(const QByteArray &frame)
{
    return frame.size() >= 4 ? frame.at(3) : '\0';
}

qint16 ReplyDeviceId(const QByteArray &frame)
{
    const QByteArray id = frame.mid(1, 2);
    qint16 value = 0;
    for (char c : id) {
        if (c < '0' || c > '9')
            break;
        value = static_cast<qint16>(value * 10 + (c - '0'));
    }
    return value;
}

qint16 CodificaACK(const QByteArray &buffer, qint16 ackPos, bool *outOfRange)
{
    if (outOfRange)
        *outOfRange = false;
    if (ackPos < 1 || ackPos > buffer.size()) {
        if (outOfRange)
            *outOfRange = true;
        return ProtocolConst::UNKNOW_CODE;
    }
    switch (buffer.at(ackPos - 1)) {
    case AckByte::ENQ:
        return ProtocolConst::UNKNOW_PARAMETER_FORMAT;
    case AckByte::ACK:
        return ProtocolConst::OK;
    case AckByte::NAK:
        return ProtocolConst::NACK;
    default:
        return ProtocolConst::UNKNOW_CODE;
    }
}

QByteArray Byte2StrHex(qint16 num)
{
    const QByteArray h = hex16(num);
    if (num < 16)
        return '0' + h.left(1);
    return h.left(2);
}

QByteArray Int2StrHex(qint16 num)
{
    const QByteArray h = hex16(num);
    if (num < 16)
        return "000" + h;
    if (num < 256)
        return "00" + h;
    if (num < 4096)
        return '0' + h;
    return h;
}

QByteArray FormatFixedHex(qint32 value, qint16 width)
{
    if (width <= 0)
        return {};
    QByteArray h = QByteArray::number(static_cast<quint32>(value), 16).toUpper();
    if (h.size() > width)
        h = h.right(width);
    return h.rightJustified(width, '0');
}

namespace {
// The first ETX that ends a frame starting at 0: not escaped, or after ESC ESC.
qsizetype frameEnd(const QByteArray &b)
{
    for (qsizetype i = 1; i < b.size(); ++i) {
        if (b.at(i) == ETX && (b.at(i - 1) != ESC || (i >= 2 && b.at(i - 2) == ESC)))
            return i;
    }
    return -1;
}
} // namespace

std::optional<QByteArray> TakeFrame(QByteArray &buffer, qsizetype maxBuffer, bool *overflowed)
{
    if (overflowed)
        *overflowed = false;
    // Escaping never leaves a raw STX inside a frame, so every STX starts one,
    // whatever stands before it, and nothing ahead of the first can belong to
    // a frame.
    const qsizetype first = buffer.indexOf(STX);
    if (first < 0) {
        buffer.clear();
        return std::nullopt;
    }
    if (first > 0)
        buffer.remove(0, first);
    const qsizetype end = frameEnd(buffer);
    if (end < 0) {
        // A later STX restarts the frame: what stands before it is dropped.
        const qsizetype last = buffer.lastIndexOf(STX);
        if (last > 0)
            buffer.remove(0, last);
        if (buffer.size() > maxBuffer) {
            buffer.clear();
            if (overflowed)
                *overflowed = true;
        }
        return std::nullopt;
    }
    const qsizetype start = buffer.lastIndexOf(STX, end);
    if (start == 0 && end + 1 == buffer.size()) {
        // The whole buffer is the frame (a datagram, as a rule): handed on,
        // not copied.
        QByteArray frame = std::move(buffer);
        buffer = QByteArray();
        return frame;
    }
    QByteArray frame = buffer.mid(start, end - start + 1);
    buffer.remove(0, end + 1);
    return frame;
}

} // namespace ProtocolFrame
