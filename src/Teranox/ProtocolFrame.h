#pragma once
// The wire frame: STX, two-character device id, command character, escaped
// parameters and checksum, ETX. Frames and parameters are bytes 0-255.
#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <optional>

namespace ProtocolFrame {

// Exclusive-or of every byte; 0, 2 and 3 become 10, 12 and 13 so that NUL, STX
// and ETX never stand as the checksum.
quint8 CalculateChecksum(QByteArrayView data);

// ESC -> ESC '[', ETX -> ESC 'C', STX -> ESC 'B', '{' -> ESC 187, '}' -> ESC 189.
QByteArray EscapeProtocollString(const QByteArray &text);
// The reverse; an unknown escape keeps the byte, a trailing ESC is dropped.
// A text without ESC comes back as it is, shared, not copied.
QByteArray DeEscapeProtocollString(const QByteArray &text);

// Checks a de-escaped frame: last byte ETX and the byte before it the checksum of
// everything ahead of it (a byte before STX therefore fails the check).
bool VerifyChecksum(const QByteArray &frame);

// "FF" for 255; otherwise two characters of the decimal text ("07", "42").
QByteArray FormatDeviceId(qint16 id);

// Builds the frame of a request (or reply) as it goes on the wire.
QByteArray BuildFrame(qint16 deviceId, char command, const QByteArray &parameters);

// Parameters of a de-escaped frame: without STX, id, command, checksum and ETX.
QByteArray GetReplyParameters(const QByteArray &frame);
// Command character (byte 4) of a de-escaped frame, or 0 when too short.
char ReplyCommand(const QByteArray &frame);
// Device id (bytes 2 and 3 read as a decimal number; non-digits read as VB's Val).
qint16 ReplyDeviceId(const QByteArray &frame);

// Decodes the acknowledgement byte at 1-based position ackPos: ENQ -> 5, ACK -> 1,
// NAK -> 8, other -> 6. *outOfRange tells a position outside the text (result 6).
qint16 CodificaACK(const QByteArray &buffer, qint16 ackPos, bool *outOfRange = nullptr);

// Upper-case hexadecimal texts of the protocol's fields.
QByteArray Byte2StrHex(qint16 num);
QByteArray Int2StrHex(qint16 num);
QByteArray FormatFixedHex(qint32 value, qint16 width);

// Receive assembly: cuts the next complete frame (STX to its ETX, still
// escaped) out of a channel's buffer, or nullopt while none is complete.
// Bytes that can belong to no frame are dropped from the buffer: everything
// ahead of an STX, and everything when there is none. A frame that runs on
// past maxBuffer bytes without its end is dropped (*overflowed tells).
std::optional<QByteArray> TakeFrame(QByteArray &buffer, qsizetype maxBuffer, bool *overflowed = nullptr);

} // namespace ProtocolFrame
