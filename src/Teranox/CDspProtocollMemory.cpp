// Memory cells of the R-series DSP, read and written by address with the
// operation "M": the gain reduction and limiter readings, and the 32-band
// graphic equalizer. A cell is addressed by two bytes: 0xA0 (read) or 0xE0
// (write) plus address bits 7 to 9, then the low 7 bits of the address.
// Values travel as two bytes, least significant first.
#include "CDspProtocoll.h"
#include "CommonError.h"
#include "ProtocolConst.h"
#include "ProtocolFrame.h"
#include "Tools.h"

#include <algorithm>
#include <cmath>

using namespace ProtocolConst;

namespace {

// These offsets count from the start of a channel's block of 256 cells. Gain reduction is
// therefore cell 310 for channel 1 and cell 566 for channel 2.
constexpr qint16 kGainReduction = 54;
constexpr qint16 kOutputPower = 59;
constexpr qint16 kOverhead = 60;
constexpr qint16 kEqByPass = 222;
// Band b (1 to 32) of the 32-band equalizer.
constexpr qint16 kEqBandBase = 223;
constexpr qint16 kEqBands = 32;

// Channel 1 starts at 256 and channel 2 at 512. The channel should already have passed through
// MemoryChannel, which keeps it to 1 or 2.
qint16 base(qint16 intChannel)
{
    return static_cast<qint16>(256 * intChannel);
}

// Any band number reaches some cell of the memory, never beyond it.
qint16 bandAddress(qint16 intChannel, qint16 intBandNumber)
{
    // The sum is clamped as an int, before it is narrowed to qint16. Channel 1 has its bands in
    // cells 480 to 511, channel 2 in 736 to 767.
    return static_cast<qint16>(std::clamp(base(intChannel) + kEqBandBase + intBandNumber, 0, 1023));
}

} // namespace

// Reading cell 310 gives 160 + 2 = 0xA2 and 310 % 128 = 0x36; writing it gives 0xE2 and 0x36. The
// address is clamped in place, so callers need a variable they can let change.
QByteArray CDspProtocoll::GetDspCommand(qint16 &intAddress, bool blnWrite)
{
    intAddress = std::clamp<qint16>(intAddress, 0, 1023);
    QByteArray command(2, '\0');
    command[0] = static_cast<char>((blnWrite ? 224 : 160) + intAddress / 128);
    command[1] = static_cast<char>(intAddress % 128);
    return command;
}

// The inverse of GetDspCommand: bit 6 tells 0xE0 from 0xA0, and the low three bits are address
// bits 7 to 9. From 0xE2 0x36 it gets a write to 2 * 128 + 54 = 310. Fewer than two bytes throw.
qint16 CDspProtocoll::GetAddressFromCommand(const QByteArray &strCommand, bool &blnWrite)
{
    if (strCommand.size() < 2)
        throw CommonError(CommonError::Kind::InvalidArgument);
    const auto high = static_cast<quint8>(strCommand.at(0));
    const auto low = static_cast<quint8>(strCommand.at(1));
    blnWrite = (high & 64) != 0;
    return static_cast<qint16>((high & 7) * 128 + low);
}

// Adding 15 moves the range of -15 to 15 onto 0 to 30, the span given to ScaleVal, so that the
// cell value is not negative.
qint32 CDspProtocoll::GainToCell(double dblGain)
{
    return RoundToLong(tools().ScaleVal(dblGain + 15, 0, 65535, 30));
}

// Multiplying by ten, rounding and dividing by ten leaves one decimal: 2.46 becomes 2.5. This
// hides the small error that storing a gain in a whole cell brings.
double CDspProtocoll::CellToGain(qint32 lngCell)
{
    return std::nearbyint(tools().ScaleVal(lngCell, -15, 15, 65536) * 10.0) / 10.0;
}

// Out-of-range channels are moved to the nearest valid one and not rejected: 0 becomes 1 and 5
// becomes 2. Methods that take the channel by reference hand the corrected number back.
qint16 CDspProtocoll::MemoryChannel(qint16 intChannel)
{
    return std::clamp<qint16>(intChannel, 1, 2);
}

// Clears the buffer first, as cellValue decides by the size of the data and must not see bytes
// from before.
qint16 CDspProtocoll::SendMemory(qint16 intIdDevice, const QByteArray &strParameters, QByteArray &strData,
                                 qint32 lngTimeOut)
{
    strData.clear();
    return InviaStringaDiProtocollo(intIdDevice, QByteArrayLiteral("M"), strParameters, strData, false, lngTimeOut,
                                    -1);
}

namespace {

// The value of a one-cell read: the reply data is the cell's command and two
// value bytes. As for every read, no data is NACK and a lone acknowledgement
// byte gives its code, with no value; a command without its value is a reply
// that cannot be handled. True when the data holds a value.
bool cellValue(const QByteArray &data, qint16 &result)
{
    // A send that already failed keeps its own code; the data is examined only after an OK.
    if (result != OK)
        return false;
    if (data.isEmpty())
        result = NACK;
    else if (data.size() == 1)
        result = ProtocolFrame::CodificaACK(data, 1);
    else if (data.size() < 4)
        result = UNKNOW_PARAMETER_FORMAT;
    else
        return true;
    return false;
}

} // namespace

qint16 CDspProtocoll::GetGainreduction(qint16 intIdDevice, qint16 &intChannel, double &dblGainReduction)
{
    return Trap("GetGainreduction", [&](qint16 &result) {
        intChannel = MemoryChannel(intChannel);
        qint16 address = base(intChannel) + kGainReduction;
        QByteArray data;
        result = SendMemory(intIdDevice, "02" + GetDspCommand(address, false), data, C_DSP_TIMEOUT);
        // Skips the two command bytes and reads the value in tenths, so a raw 35 becomes 3.5.
        // Without a value dblGainReduction keeps what the caller had in it.
        if (cellValue(data, result))
            dblGainReduction = tools().ConvertLittleEndianToLong(data.mid(2), false) / 10.0;
    });
}

// Sends the same request as GetGainreduction but with a time-out of 0, and decodes nothing here.
// The caller still gets the corrected channel back.
qint16 CDspProtocoll::GetGainreductionAsinck(qint16 intIdDevice, qint16 &intChannel)
{
    return Trap("GetGainreductionAsinck", [&](qint16 &result) {
        intChannel = MemoryChannel(intChannel);
        qint16 address = base(intChannel) + kGainReduction;
        QByteArray data;
        result = SendMemory(intIdDevice, "02" + GetDspCommand(address, false), data, 0);
    });
}

qint16 CDspProtocoll::GetAllDspLimiterParamAsinck(qint16 intIdDevice)
{
    return Trap("GetAllDspLimiterParamAsinck", [&](qint16 &result) {
        // Hex 0C is 12, which matches six commands of two bytes each. Adding or removing a cell in
        // the loops means changing this prefix too. The order is cells 310, 315 and 316, then 566,
        // 571 and 572.
        QByteArray parameters = "0C";
        for (qint16 channel : {1, 2}) {
            for (qint16 cell : {kGainReduction, kOutputPower, kOverhead}) {
                qint16 address = base(channel) + cell;
                parameters += GetDspCommand(address, false);
            }
        }
        QByteArray data;
        result = SendMemory(intIdDevice, parameters, data, 0);
    });
}

qint16 CDspProtocoll::SetDspEqBandGain(qint16 intIdDevice, qint16 &intChannel, qint16 intBandNumber,
                                       double dblGainValue)
{
    return Trap("SetDspEqBandGain", [&](qint16 &result) {
        intChannel = MemoryChannel(intChannel);
        qint16 address = bandAddress(intChannel, intBandNumber);
        // A write carries one command and its two value bytes after the prefix. The address must
        // be a named variable, because GetDspCommand takes it by reference.
        const QByteArray parameters =
            "01" + GetDspCommand(address, true) + tools().FormatLittleEndian(GainToCell(dblGainValue), 2);
        QByteArray data;
        result = SendMemory(intIdDevice, parameters, data, C_DSP_TIMEOUT);
    });
}

qint16 CDspProtocoll::GetDspEqBandGain(qint16 intIdDevice, qint16 intChannel, qint16 intBandNumber,
                                       double &dblGainReaded)
{
    return Trap("GetDspEqBandGain", [&](qint16 &result) {
        const qint16 channel = MemoryChannel(intChannel);
        qint16 address = bandAddress(channel, intBandNumber);
        QByteArray data;
        result = SendMemory(intIdDevice, "02" + GetDspCommand(address, false), data, C_DSP_TIMEOUT);
        if (cellValue(data, result))
            dblGainReaded = CellToGain(tools().ConvertLittleEndianToLong(data.mid(2, 2), true));
    });
}

qint16 CDspProtocoll::GetDspEqBandsGainAsynck(qint16 intIdDevice, qint16 intChannel)
{
    return Trap("GetDspEqBandsGainAsynck", [&](qint16 &result) {
        const qint16 channel = MemoryChannel(intChannel);
        // Hex 42 is 66, the length of 33 two-byte commands: the 32 bands from the loop plus the
        // repeat of band 32 added after it. Dropping the repeat would break that match.
        QByteArray parameters = "42";
        for (qint16 band = 1; band <= kEqBands; ++band) {
            qint16 address = base(channel) + kEqBandBase + band;
            parameters += GetDspCommand(address, false);
        }
        qint16 last = base(channel) + kEqBandBase + kEqBands;
        parameters += GetDspCommand(last, false);
        QByteArray data;
        result = SendMemory(intIdDevice, parameters, data, 0);
    });
}

qint16 CDspProtocoll::SetDspEqBandsGainAsynck(qint16 intIdDevice, qint16 intChannel,
                                              const QList<double> &arrDblValues)
{
    return Trap("SetDspEqBandsGainAsynck", [&](qint16 &result) {
        // Checked before anything is built, so a short list sends nothing. Entries beyond the
        // first 32 are ignored.
        if (arrDblValues.size() < kEqBands)
            throw CommonError(CommonError::Kind::SubscriptOutOfRange);
        const qint16 channel = MemoryChannel(intChannel);
        // Hex 20 is 32, the number of cells written, each as two command bytes and two value
        // bytes. Entry 0 of the list goes to band 1, hence the extra 1 in the address.
        QByteArray parameters = "20";
        for (qint16 i = 0; i < kEqBands; ++i) {
            qint16 address = base(channel) + kEqBandBase + 1 + i;
            parameters += GetDspCommand(address, true) + tools().FormatLittleEndian(GainToCell(arrDblValues.at(i)), 2);
        }
        QByteArray data;
        result = SendMemory(intIdDevice, parameters, data, 100000);
    });
}

// The switch is cell 478 for channel 1 and 734 for channel 2, just below the band cells, so the
// band gains themselves are not overwritten. The time-out is 0.
qint16 CDspProtocoll::SetDspEqBandsByPass(qint16 intIdDevice, qint16 intChannel, bool blnByPass)
{
    return Trap("SetDspEqBandsByPass", [&](qint16 &result) {
        qint16 address = base(MemoryChannel(intChannel)) + kEqByPass;
        const QByteArray parameters =
            "01" + GetDspCommand(address, true) + tools().FormatLittleEndian(blnByPass ? 1 : 0, 2);
        QByteArray data;
        result = SendMemory(intIdDevice, parameters, data, 0);
    });
}

qint16 CDspProtocoll::GetDspEqBandsByPass(qint16 intIdDevice, qint16 intChannel, bool &blnByPass)
{
    return Trap("GetDspEqBandsByPass", [&](qint16 &result) {
        qint16 address = base(MemoryChannel(intChannel)) + kEqByPass;
        QByteArray data;
        result = SendMemory(intIdDevice, "02" + GetDspCommand(address, false), data, C_DSP_TIMEOUT);
        // Any value other than 0 counts as bypass on. If the reply holds no value, blnByPass is
        // left alone and the result tells why.
        if (cellValue(data, result))
            blnByPass = tools().ConvertLittleEndianToLong(data.mid(2, 2), true) != 0;
    });
}
