/*
 * Turns commands into frame bytes and a received byte stream back into requests. Outgoing,
 * encode() takes the checksum over the plain bytes, then escapes parameters and checksum together.
 * Incoming, FrameCutter::feed() cuts at raw STX and ETX, and decode() unescapes one frame and
 * compares its checksum. The cutting relies on escape() leaving no raw STX or ETX among the
 * parameters. Between calls, only FrameCutter keeps state: the unfinished tail of the stream.
 */
#include "AmpWire.h"

namespace ampsim::wire {
namespace {
constexpr char STX = 0x02;
constexpr char ETX = 0x03;
constexpr char ESC = 0x1B;

bool needsEscape(quint8 b)
{
    return b == 0x1B || b == 0x03 || b == 0x02 || b == 0x7B || b == 0x7D;
}
} // namespace

quint8 checksum(const QByteArray &bytes)
{
    quint8 sum = 0;
    for (char c : bytes)
        sum = static_cast<quint8>(sum ^ static_cast<quint8>(c));
    // Keeps the checksum from being NUL, STX or ETX. ESC and the braces can still come out, so
    // encode() escapes this byte too.
    switch (sum) {
    case 0: return 10;
    case 2: return 12;
    case 3: return 13;
    default: return sum;
    }
}

QByteArray escape(const QByteArray &bytes)
{
    QByteArray out;
    for (char c : bytes) {
        const auto b = static_cast<quint8>(c);
        if (needsEscape(b)) {
            out.append(ESC);
            out.append(static_cast<char>(b + 0x40));
        } else {
            out.append(c);
        }
    }
    return out;
}

QByteArray unescape(const QByteArray &bytes)
{
    QByteArray out;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        if (bytes.at(i) != ESC) {
            out.append(bytes.at(i));
            continue;
        }
        if (i + 1 >= bytes.size())
            break;
        const auto next = static_cast<quint8>(bytes.at(++i));
        // ESC 0x42 gives 0x02. If the shifted-back value is not one that needs escaping, only the
        // ESC is dropped: ESC 0x41 gives 0x41.
        out.append(needsEscape(static_cast<quint8>(next - 0x40)) ? static_cast<char>(next - 0x40) : static_cast<char>(next));
    }
    return out;
}

QByteArray encode(qint16 id, char command, const QByteArray &params, bool corruptChecksum)
{
    QByteArray head;
    head.append(STX);
    if (id == 255)
        head.append("FF");
    else
        head.append(QByteArray::number(id % 100).rightJustified(2, '0'));
    head.append(command);
    quint8 sum = checksum(head + params);
    // Two substitutes, so that the byte is wrong even when the true checksum is 0x55.
    if (corruptChecksum)
        sum = static_cast<quint8>(sum == 0x55 ? 0x56 : 0x55);
    return head + escape(params + static_cast<char>(sum)) + ETX;
}

Request decode(const QByteArray &frame)
{
    Request r;
    r.frame = frame;
    const QByteArray plain = unescape(frame);
    // Six is the smallest frame: STX, two id characters, command, checksum, ETX. A rejected one
    // keeps checksumOk false, and Amplifier::answer() ignores it.
    if (plain.size() < 6 || plain.front() != STX || plain.back() != ETX)
        return r;
    const QByteArray id = plain.mid(1, 2);
    if (id == "FF")
        r.id = 255;
    else if (id.at(0) >= '0' && id.at(0) <= '9' && id.at(1) >= '0' && id.at(1) <= '9')
        r.id = static_cast<qint16>(id.toInt());
    r.command = plain.at(3);
    r.params = plain.mid(4, plain.size() - 6);
    r.checksumOk = static_cast<quint8>(plain.at(plain.size() - 2)) == checksum(plain.left(plain.size() - 2));
    return r;
}

QList<QByteArray> FrameCutter::feed(const QByteArray &bytes)
{
    QList<QByteArray> frames;
    m_pending.append(bytes);
    for (;;) {
        const qsizetype start = m_pending.indexOf(STX);
        if (start < 0) {
            m_pending.clear();
            break;
        }
        const qsizetype end = m_pending.indexOf(ETX, start + 1);
        if (end < 0) {
            // The unfinished frame moves to the front and waits for the next feed() to bring its
            // ETX.
            m_pending.remove(0, start);
            // a request never runs this long: a lost ETX must not stall the line
            if (m_pending.size() > 65536)
                m_pending.clear();
            break;
        }
        // a new STX before the ETX means the earlier frame was cut short
        const qsizetype restart = m_pending.lastIndexOf(STX, end);
        frames.append(m_pending.mid(restart, end - restart + 1));
        m_pending.remove(0, end + 1);
    }
    return frames;
}

} // namespace ampsim::wire
