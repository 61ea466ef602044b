// Firmware transfer: the image goes out block by block, each with its byte
// address and size, and is committed with its total size and CRC-16. The
// amplifier's acknowledgement decides each try.
#include "clsProtocol.h"
#include "ProtocolConst.h"
#include "Tools.h"

namespace {

// Four bytes, least significant first.
QByteArray littleEndian4(qint32 value)
{
    return Tools().FormatLittleEndian(value, 4);
}

struct FwRequest
{
    char letter;
    QByteArray params;
};

// A request for the amplifier itself is the command "F"; one for a board of
// it travels inside the 'x' sub-protocol behind the board's target code.
FwRequest firmwareRequest(const QByteArray &body, const QByteArray &strDevice)
{
    if (strDevice.isEmpty())
        return {'F', body};
    return {'x', strDevice + QByteArrayLiteral("F") + body};
}

} // namespace

qint16 clsProtocol::CopyFwBlock(qint16 intDeviceId, qint32 lngBlockAddress, qint32 lngBlockSize,
                                const QByteArray &strBlock, const QByteArray &strDevice)
{
    const FwRequest r = firmwareRequest(
        QByteArrayLiteral("0") + littleEndian4(lngBlockAddress) + littleEndian4(lngBlockSize) + strBlock, strDevice);
    // The first block gives the amplifier time to prepare its flash.
    const qint32 timeOut = lngBlockAddress == 0 ? 20000 : 1000;
    return sendTries(r.letter, intDeviceId, r.params, timeOut, ProtocolConst::C_NUM_RETRAY, true);
}

qint16 clsProtocol::WriteFw(qint16 intDeviceId, qint32 lngTotalSize, qint32 lngCheckSum, const QByteArray &strDevice)
{
    const FwRequest r =
        firmwareRequest(QByteArrayLiteral("1") + littleEndian4(lngTotalSize) + littleEndian4(lngCheckSum), strDevice);
    return sendTries(r.letter, intDeviceId, r.params, 15000, ProtocolConst::C_NUM_RETRAY, true);
}
