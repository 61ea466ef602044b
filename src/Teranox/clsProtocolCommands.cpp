// The single-letter amplifier commands of clsProtocol: each builds its
// parameter text, sends it through InviaStringaDiProtocollo with the command's
// time-out and repeats it as often as the command allows.
#include "clsProtocol.h"
#include "CommonError.h"
#include "ProtocolConst.h"
#include "ProtocolFrame.h"

#include <cmath>

namespace {

// GetAmpSyncStatus falls back on this identifier when no channel is bound to the device it asks.
const QString &kComId = SerialLink::Identifier;

QString describe(CommonError::Kind kind)
{
    return QString::fromLatin1(CommonError::descriptionOf(kind));
}

// The channel number as the caller gives it, in decimal.
QByteArray channelText(qint16 channel)
{
    return QByteArray::number(channel);
}

QByteArray flag(bool value)
{
    return value ? QByteArrayLiteral("1") : QByteArrayLiteral("0");
}

QByteArray hex2(qint16 value)
{
    return ProtocolFrame::Byte2StrHex(value);
}

QByteArray hex4(qint16 value)
{
    return ProtocolFrame::Int2StrHex(value);
}

// High and low byte of a 16-bit value: the value divided by 256 rounded
// down, and what is left of it.
qint16 highByte(qint16 value)
{
    // Rounding down, not toward zero, keeps the low byte within 0 to 255 for negative values too:
    // 600 gives 2 and 88, while -1 gives -1 and 255.
    return static_cast<qint16>(std::floor(static_cast<double>(value) / 256.0));
}

qint16 lowByte(qint16 value)
{
    // Relies on highByte rounding down: high * 256 + low always gives the value back.
    return static_cast<qint16>(value - highByte(value) * 256);
}

constexpr qint32 kDefault = ProtocolConst::C_DEFAULT_TIMEOUT;
constexpr int kTries = ProtocolConst::C_NUM_RETRAY;

} // namespace

// The common path of nearly all commands here. Returns the result of the last try made, so when
// all fail the caller sees the final failure, not the first; with tries at 0 nothing is sent and 0
// comes back. A caller that passes reply must keep that array alive until the call returns, as it
// is written during the wait.
qint16 clsProtocol::sendTries(char letter, qint16 intIdDevice, const QByteArray &params, qint32 timeOut, int tries,
                              bool controllaAck, QByteArray *reply)
{
    // The first argument is what the call returns when this object is destroyed during the wait;
    // the loop must not touch members after that.
    return m_life.guard(ProtocolConst::CANCELLED_FROM_USER, [&](WaitScope &) {
        qint16 result = 0;
        QByteArray returned;
        // Without a caller's array the reply text goes to a local one and is dropped with it.
        QByteArray &target = reply ? *reply : returned;
        for (int i = 0; i < tries; ++i) {
            // Each try starts empty, so text from a failed try cannot be mistaken for the reply to
            // a later one. A caller's array therefore loses its old content even when no try
            // succeeds.
            target.clear();
            result = InviaStringaDiProtocollo(static_cast<quint8>(letter), intIdDevice, params, timeOut, target,
                                              controllaAck);
            // An acknowledgement that may be an earlier try's leaves the
            // next try in the same doubt: a status tells what was taken.
            if (result == ProtocolConst::OK || result == ProtocolConst::UNCONFIRMED)
                break;
        }
        return result;
    });
}

// Tells whether a GetAmpSyncStatus call is waiting for just this reply: the letter, the device and
// the channel must all match, the channel without regard to case. Replies to other letters never
// match.
bool clsProtocol::syncStatusAwaited(quint8 letter, qint16 intIdDevice, const QString &channel) const
{
    if (letter != 'S')
        return false;
    for (const auto &[device, channelId] : m_syncStatusWaits) {
        if (device == intIdDevice && channelId.compare(channel, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

qint16 clsProtocol::SetOnOff(qint16 intIdDevice, bool blnOn)
{
    return sendTries('p', intIdDevice, flag(blnOn), kDefault, kTries);
}

qint16 clsProtocol::SetTemperature(qint16 intIdDevice, qint16 intChannel, qint16 intStatus)
{
    return sendTries('t', intIdDevice, channelText(intChannel) + hex2(intStatus), kDefault, kTries);
}

// Does its own tries instead of using sendTries because the wait has to be registered first.
// Unlike there, UNCONFIRMED does not end the loop: only OK does. strReturnedParams is written only
// after an OK, so on failure the caller's content stays.
qint16 clsProtocol::GetAmpSyncStatus(qint16 intIdDevice, QByteArray &strReturnedParams)
{
    return m_life.guard(ProtocolConst::CANCELLED_FROM_USER, [&](WaitScope &scope) {
        // Only the reply this call waits for is kept from the event handlers:
        // replies of other devices and channels arriving meanwhile still raise
        // theirs, or their data would be lost while their requests report OK.
        std::shared_ptr<CommChannel> channel = channels().FindCommChannelByConnectedDevice(intIdDevice);
        // A device not yet bound to a channel is expected on the serial link.
        if (!channel)
            channel = channels().Item(kComId);
        const bool haveChannel = channel != nullptr;
        // The identifier is stored as text, so the entry stays usable even if the channel object
        // goes away during the wait.
        m_syncStatusWaits.emplace_back(intIdDevice, haveChannel ? channel->Identifier() : kComId);
        // Taking the last entry is right because a call started by an event handler during this
        // wait ends before this one does, so entries leave in reverse order of arrival. Without
        // the removal, later status replies of this device would still count as awaited.
        scope.onExit([this] { m_syncStatusWaits.pop_back(); });
        channel.reset(); // the wait may change the collection; nothing is held across it

        qint16 result = 0;
        for (int i = 0; i < kTries; ++i) {
            QByteArray returned;
            result = InviaStringaDiProtocollo('S', intIdDevice, QByteArray(), kDefault, returned);
            if (result != ProtocolConst::OK)
                continue;
            if (!haveChannel) {
                m_log.write(LogLevels::Errors, [&] {
                    return QStringLiteral("Errore in GetAmpSyncStatus:") + describe(CommonError::Kind::ObjectNotSet);
                });
                break;
            }
            strReturnedParams = returned;
            break;
        }
        return result;
    });
}

qint16 clsProtocol::SetLedTemperature(qint16 intIdDevice, qint16 intChannel, bool blnStatus)
{
    return sendTries('l', intIdDevice, channelText(intChannel) + flag(blnStatus), kDefault,
                     kTries);
}

qint16 clsProtocol::GetTechInformation(qint16 intIdDevice, qint32 intTimeOut)
{
    // A zero time-out is sent once only; any other value gets the usual number of tries.
    return sendTries('T', intIdDevice, QByteArray(), intTimeOut, intTimeOut == 0 ? 1 : kTries);
}

qint16 clsProtocol::Reset(qint16 intIdDevice, qint16 intChannel)
{
    return sendTries('r', intIdDevice, channelText(intChannel), kDefault, kTries);
}

qint16 clsProtocol::SetMute(qint16 intIdDevice, qint16 intChannel, bool blnMute)
{
    return sendTries('m', intIdDevice, channelText(intChannel) + flag(blnMute), kDefault, kTries);
}

qint16 clsProtocol::SetChOnOff(qint16 intIdDevice, qint16 intChannel, bool blnOnOff)
{
    return sendTries('c', intIdDevice, channelText(intChannel) + flag(blnOnOff), kDefault, kTries);
}

qint16 clsProtocol::SetVolume(qint16 intIdDevice, qint16 intChannel, qint16 intVolume)
{
    return sendTries('v', intIdDevice, channelText(intChannel) + hex2(intVolume), kDefault, kTries);
}

qint16 clsProtocol::SetVolumes(qint16 intIdDevice, qint16 intChannel1, qint16 intChannel2, qint16 intChannel3,
                               qint16 intChannel4, qint16 intChannel5, qint16 intChannel6)
{
    QByteArray params;
    for (qint16 v : {intChannel1, intChannel2, intChannel3, intChannel4, intChannel5, intChannel6})
        params += hex2(v);
    return sendTries('w', intIdDevice, params, kDefault, kTries);
}

qint16 clsProtocol::SetRSettings(qint16 intIdDevice, qint16 intInGain1, qint16 intInGain2, qint16 intMaxOutVoltage1,
                                 qint16 intMaxOutVoltage2, bool blnClipLimiter1, bool blnClipLimiter2, bool blnGate1,
                                 bool blnGate2, qint16 intMaxMainsCurrent, qint16 intIdleTime)
{
    // Packs four switches into one number, one bit each: clip limiter 1 and gate 2 on, the others
    // off, gives 1 + 8 = 9.
    const qint16 switches = static_cast<qint16>((blnClipLimiter1 ? 1 : 0) + (blnClipLimiter2 ? 2 : 0)
                                                + (blnGate1 ? 4 : 0) + (blnGate2 ? 8 : 0));
    QByteArray params;
    // The order here is the order on the wire and differs from the parameter list: the mains
    // current goes before the switches. The idle time takes two fields, high byte first, so 600
    // travels as 2 and then 88.
    for (qint16 v : {intInGain1, intInGain2, intMaxOutVoltage1, intMaxOutVoltage2, intMaxMainsCurrent, switches,
                     highByte(intIdleTime), lowByte(intIdleTime)})
        params += hex2(v);
    return sendTries('R', intIdDevice, params, kDefault, kTries);
}

qint16 clsProtocol::SearchId(qint16 intIdDevice)
{
    return sendTries('?', intIdDevice, QByteArray(), kDefault, 1);
}

qint16 clsProtocol::GetAmpStatus(qint16 intIdDevice, qint32 intTimeOut, bool blnForceUseCom)
{
    // A time-out's handler that destroys this object ends the call with 0.
    return m_life.guard(qint16(0), [&](WaitScope &) -> qint16 {
        // When the device is not ready for a status request, nothing is sent and the result is 0.
        if (!StatusReady(intIdDevice)) {
            m_log.write(LogLevels::Errors, [&] {
                return QStringLiteral("GetAmpStatus timeout - Device ") + QString::number(intIdDevice);
            });
            return 0;
        }
        QByteArray returned;
        // Calls the sender directly, since sendTries has no way to pass blnForceUseCom on. It is a
        // single try and the reply text is not handed to the caller.
        return InviaStringaDiProtocollo('S', intIdDevice, QByteArray(), intTimeOut, returned, false, false,
                                        blnForceUseCom);
    });
}

qint16 clsProtocol::FlashReadChar(qint16 intIdDevice, qint16 intAddr)
{
    return sendTries('Y', intIdDevice, hex4(intAddr), 500, 1);
}

qint16 clsProtocol::FlashWriteChar(qint16 intIdDevice, qint16 intAddr, quint8 val)
{
    return sendTries('y', intIdDevice, hex4(intAddr) + hex2(val), kDefault, 1);
}

qint16 clsProtocol::GetLevmon(qint16 intIdDevice)
{
    return sendTries('L', intIdDevice, QByteArray(), 0, 1);
}

qint16 clsProtocol::SetTime(qint16 intIdDevice, const QByteArray &strTime)
{
    return sendTries('o', intIdDevice, strTime, kDefault, 1);
}

qint16 clsProtocol::SetInformations(qint16 intIdDevice, const QByteArray &strInformations)
{
    return sendTries('i', intIdDevice, strInformations, 25000, 1);
}

qint16 clsProtocol::ResetEEPROM(qint16 intIdDevice)
{
    return sendTries('f', intIdDevice, QByteArray(), 350000, 1);
}

qint16 clsProtocol::GetInformations(qint16 intIdDevice)
{
    return sendTries('I', intIdDevice, QByteArray(), 2000, 1);
}

qint16 clsProtocol::GetInformationsSync(qint16 intIdDevice, QByteArray &strReturn)
{
    // Same request as GetInformations, but the reply text goes to the caller; strReturn is emptied
    // before sending.
    return sendTries('I', intIdDevice, QByteArray(), 2000, 1, false, &strReturn);
}

qint16 clsProtocol::LifeTime(qint16 intIdDevice)
{
    return sendTries('N', intIdDevice, QByteArray(), 2000, 1);
}

qint16 clsProtocol::GetNumTurnOn(qint16 intIdDevice)
{
    return sendTries('A', intIdDevice, QByteArray(), 2000, 1);
}

qint16 clsProtocol::GetNumProt(qint16 intIdDevice)
{
    return sendTries('P', intIdDevice, QByteArray(), 2000, 1);
}

qint16 clsProtocol::GetTemperature(qint16 intIdDevice)
{
    return sendTries('B', intIdDevice, QByteArrayLiteral("00"), 20000, 1);
}

qint16 clsProtocol::LastEvent(qint16 intIdDevice)
{
    return sendTries('U', intIdDevice, QByteArray(), 2000, 1);
}

qint16 clsProtocol::EventAddr(qint16 intIdDevice, qint16 Addr)
{
    return sendTries('E', intIdDevice, hex4(Addr), 2000, 1);
}

qint16 clsProtocol::GetSamples(qint16 intIdDevice, qint16 NumChannel, qint16 WaveType, qint16 Inp)
{
    QByteArray params;
    for (qint16 v : {NumChannel, WaveType, Inp}) {
        // Each argument travels as one character, "0" plus the value.
        const int code = 48 + v;
        // Accepts values from -48 to 207, those whose code fits one byte; beyond that the cast
        // would send a different character. One bad argument stops the whole command before
        // anything is sent. A value of 10 gives code 58, a single colon, not two digits.
        if (code < 0 || code > 255) {
            m_log.write(LogLevels::Errors, [&] {
                return QStringLiteral("Errore in GetSamples: ") + describe(CommonError::Kind::InvalidArgument);
            });
            return 0;
        }
        params += static_cast<char>(code);
    }
    return sendTries('d', intIdDevice, params, 5000, 1);
}

qint16 clsProtocol::GetVoltCurrSamples(qint16 intIdDevice, qint16 NumChannel, qint16 Frequency, qint16 Inp,
                                       qint16 Out, bool blnDiv4)
{
    // Each channel has its own codes. Inputs 1 and 2 become 1 and 2 on channel 1 but 4 and 8 on
    // channel 2; outputs 1 and 2 become 0 and 2 on channel 1, 1 and 3 on channel 2. Anything else
    // leaves 0, which for the output is also the code of channel 1, output 1.
    qint16 input = 0;
    qint16 output = 0;
    if (NumChannel == 1) {
        input = Inp == 1 ? 1 : Inp == 2 ? 2 : 0;
        output = Out == 1 ? 0 : Out == 2 ? 2 : 0;
    } else if (NumChannel == 2) {
        input = Inp == 1 ? 4 : Inp == 2 ? 8 : 0;
        output = Out == 1 ? 1 : Out == 2 ? 3 : 0;
    }
    // Frequency goes high byte first, so 1000 travels as 3 and 232. The last field is inverted:
    // blnDiv4 set sends 0, clear sends 1.
    const QByteArray params = hex2(highByte(Frequency)) + hex2(lowByte(Frequency)) + hex2(input) + hex2(output)
                              + hex2(blnDiv4 ? 0 : 1);
    return sendTries('D', intIdDevice, params, 5000, 1);
}

qint16 clsProtocol::SetDefault(qint16 intIdDevice, qint16 V1, qint16 V2, qint16 V3, qint16 V4, qint16 V5, qint16 V6,
                               qint16 M, qint16 A)
{
    QByteArray params;
    // The eight values go out in parameter order, so reordering this list changes what the
    // amplifier receives.
    for (qint16 v : {V1, V2, V3, V4, V5, V6, M, A})
        params += hex2(v);
    return sendTries('e', intIdDevice, params, 1000, 1);
}

qint16 clsProtocol::SetInputSelect(qint16 intIdDevice, InputType enInputType)
{
    // The only command here that has the acknowledgement checked, through the final true. The
    // enumerator's number is sent, so renumbering InputType changes the command.
    return sendTries('Z', intIdDevice, ProtocolFrame::FormatFixedHex(toInt(enInputType), 2), kDefault, kTries, true);
}
