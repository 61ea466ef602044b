#pragma once
// The checksum and float codec that blocks and firmware images rely on, the
// same on the computing and on the comparing side: the program and the
// amplifier emulator both call these.
//
// The checksum is CRC-16/CCITT-FALSE: polynomial 0x1021, initial value 0xFFFF,
// no reflection, no final xor ("123456789" gives 0x29B1).
#include <QByteArray>
#include <QByteArrayView>
#include <QtGlobal>

namespace crc16 {

// CRC-16 of the bytes (0xFFFF for no bytes).
quint16 compute(QByteArrayView data);
quint16 compute(const char *data, qsizetype length);

// The float's 32-bit pattern as 8 upper-case hexadecimal digits, most
// significant first (1.0 gives "3F800000").
QByteArray floatToHexAscii(float value);

// The float whose block form (pattern least significant byte first) the first
// four bytes are; missing bytes count as 0.
float hexAsciiToFloat(QByteArrayView blockBytes);

} // namespace crc16
