#pragma once
// Result codes of a protocol request and the frame constants. Several members
// share a value (CANCELLED_FROM_USER and COM_NOT_READY are both 10), so these
// are plain 16-bit constants, the type every request returns.
#include <QtGlobal>

namespace ProtocolConst {
inline constexpr qint16 etx = 3;
inline constexpr qint16 stx = 2;
inline constexpr qint16 esc = 27;
inline constexpr qint16 NUM_MAX_DEVICE = 99;
inline constexpr qint16 N_DEVICE_CONTROLLED = 1;
inline constexpr qint16 C_DEFAULT_TIMEOUT = 120;
inline constexpr qint16 C_NUM_RETRAY = 3;
inline constexpr qint16 OK = 1;
inline constexpr qint16 TRASMISSION_IN_PROGRESS = 2;
inline constexpr qint16 ID_NOT_CONNECTED = 3;
inline constexpr qint16 TIME_OUT = 4;
inline constexpr qint16 UNKNOW_PARAMETER_FORMAT = 5;
inline constexpr qint16 UNKNOW_CODE = 6;
inline constexpr qint16 CHECKSUM_ERROR = 7;
inline constexpr qint16 NACK = 8;
inline constexpr qint16 CANCELLED_FROM_USER = 10;
inline constexpr qint16 UNKNOW_RESULT = 9;
inline constexpr qint16 COM_NOT_READY = 10;
// A level, mute or power request answered by an acknowledgement that may be
// the late one of an earlier try of another frame of its letter: whether this
// one was taken is not known.
inline constexpr qint16 UNCONFIRMED = 11;
inline constexpr qint16 StartDebugChr = 123;
inline constexpr qint16 EndDebugChr = 125;
inline constexpr qint16 C_DSP_TIMEOUT = 100;
inline constexpr qint16 C_DSP_LONG_TIMEOUT = 1000;
inline constexpr qint16 C_DSP_VERY_LONG_TIMEOUT = 3000;
inline constexpr qint16 C_BROADCAST_ID = 255;
} // namespace ProtocolConst

// The frame bytes as they stand on the wire.
namespace WireByte {
inline constexpr char STX = static_cast<char>(ProtocolConst::stx);
inline constexpr char ETX = static_cast<char>(ProtocolConst::etx);
inline constexpr char ESC = static_cast<char>(ProtocolConst::esc);
} // namespace WireByte

// Acknowledgement bytes inside reply parameters.
namespace AckByte {
inline constexpr char ENQ = 5;
inline constexpr char ACK = 6;
inline constexpr char NAK = 21;
} // namespace AckByte
