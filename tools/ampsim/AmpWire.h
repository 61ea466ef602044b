#pragma once
// The amplifier's side of the wire frame, written from the frame rules on its
// own (not shared with the program), so that a mistake on one side shows up
// as a failed exchange instead of hiding in shared code:
//   STX, two-character id ("FF" = everyone), command byte, escaped
//   parameters + checksum, ETX; checksum = XOR of everything before it,
//   with 0, 2, 3 raised by 10; ESC, ETX, STX, '{', '}' escaped as ESC + byte+64.
#include <QByteArray>
#include <QList>
#include <QtGlobal>

namespace ampsim {

// A request as the amplifier reads it.
struct Request
{
    qint16 id = -1;          // 0-99, 255 for "FF", -1 when the id field is not a number
    char command = 0;
    QByteArray params;       // de-escaped
    QByteArray frame;        // as received, escaped
    bool checksumOk = false;
};

namespace wire {

quint8 checksum(const QByteArray &bytes);
QByteArray escape(const QByteArray &bytes);
QByteArray unescape(const QByteArray &bytes);

// The reply frame of amplifier `id`; corruptChecksum flips the checksum byte.
QByteArray encode(qint16 id, char command, const QByteArray &params, bool corruptChecksum = false);

// Decodes one frame from STX to ETX.
Request decode(const QByteArray &frame);

// Cuts complete frames (STX ... ETX) out of a byte stream; bytes outside
// frames (the sender's padding) are dropped.
class FrameCutter
{
public:
    QList<QByteArray> feed(const QByteArray &bytes);
    void clear() { m_pending.clear(); }

private:
    QByteArray m_pending;
};

} // namespace wire
} // namespace ampsim
