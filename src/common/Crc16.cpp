/*
 * Computes a table-driven CRC-16 and converts floats to and from their raw bit pattern. The table
 * is built at compile time, so each data byte costs one lookup instead of eight shift steps.
 */
#include "Crc16.h"

#include <array>
#include <bit>
#include <cstdint>

namespace crc16 {
namespace {

constexpr std::array<quint16, 256> makeTable()
{
    std::array<quint16, 256> table{};
    for (unsigned n = 0; n < 256; ++n) {
        quint16 crc = static_cast<quint16>(n << 8);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 0x8000) ? static_cast<quint16>((crc << 1) ^ 0x1021) : static_cast<quint16>(crc << 1);
        table[n] = crc;
    }
    return table;
}

constexpr std::array<quint16, 256> kTable = makeTable();

} // namespace

quint16 compute(const char *data, qsizetype length)
{
    quint16 crc = 0xFFFF;
    for (qsizetype i = 0; i < length; ++i) {
        const auto byte = static_cast<quint8>(data[i]);
        // The high byte of the register combined with the data byte picks the entry: from 0xFFFF,
        // byte 0x31 gives index 0xCE.
        crc = static_cast<quint16>((crc << 8) ^ kTable[static_cast<quint8>((crc >> 8) ^ byte)]);
    }
    return crc;
}

quint16 compute(QByteArrayView data)
{
    return compute(data.data(), data.size());
}

QByteArray floatToHexAscii(float value)
{
    const auto pattern = std::bit_cast<quint32>(value);
    // Small patterns need the padding: 0.0 yields "0" and becomes "00000000".
    return QByteArray::number(pattern, 16).toUpper().rightJustified(8, '0');
}

float hexAsciiToFloat(QByteArrayView blockBytes)
{
    quint32 pattern = 0;
    // Byte i fills the bits from 8 * i up: 00 00 80 3F gives 0x3F800000, which is 1.0.
    for (qsizetype i = 0; i < 4 && i < blockBytes.size(); ++i)
        pattern |= static_cast<quint32>(static_cast<quint8>(blockBytes[i])) << (8 * i);
    return std::bit_cast<float>(pattern);
}

} // namespace crc16
