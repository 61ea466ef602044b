/*
 * Turns parameter reads and writes into text commands for one of three targets in a device, and
 * turns the hexadecimal replies back into numbers. A write goes from SetParameter through the
 * builder named by its row to one of the InviaStringaDiProtocollo members, and from there to Send,
 * which retries and cuts the reply. A read takes the same way down through GetDSPParameter, and
 * ReadPayload then interprets what came back. The members report a qint16 result code, with OK for
 * success, while conversion failures and an absent protocol object are thrown as CommonError
 * inside the Trap call. All traffic needs the object given to SetProtocollClass.
 */
#include "CDspProtocoll.h"
#include "CLogFile.h"
#include "CommonError.h"
#include "ProtocolConst.h"
#include "ProtocolFrame.h"
#include "Tools.h"
#include "clsProtocol.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <limits>
#include <utility>

using namespace ProtocolConst;

namespace {

// The target code opens the text built in Send, ahead of the command letter and the parameters.
const QByteArray kTargetDsp = QByteArrayLiteral("03");
const QByteArray kTargetTavo = QByteArrayLiteral("04");
const QByteArray kTargetFront = QByteArrayLiteral("00");

// Where the payload starts in a reply's parameters (counted from 1): after
// the model prefix, the target and the operation letter(s).
constexpr qsizetype kPayloadFrom = 6;
// One more than above, because a reply from this target carries one more character before its
// payload.
constexpr qsizetype kFrontPayloadFrom = 7;

// Accepts plain digits and letters only. The number conversion in ReadPayload would also take a
// "0x" prefix or surrounding blanks, so this test is what keeps those out.
bool isHexDigit(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}

} // namespace

CDspProtocoll::CDspProtocoll(QObject *parent)
    : QObject(parent)
{
}

CDspProtocoll::~CDspProtocoll()
{
    // Ends the life marker before the members go away. Send opens its WaitScope on the same
    // marker, so a call still waiting there is tied to it.
    m_life.end();
}

void CDspProtocoll::SetProtocollClass(clsProtocol *objProtocoll)
{
    // All connections from the old object to this one are dropped first. Otherwise its status
    // signals would still arrive here, and setting the same object twice would deliver each signal
    // twice. Passing null just detaches.
    if (m_objProtocoll)
        disconnect(m_objProtocoll, nullptr, this, nullptr);
    m_objProtocoll = objProtocoll;
    if (m_objProtocoll)
        connect(m_objProtocoll, &clsProtocol::DSPStatusArrival, this, &CDspProtocoll::m_objProtocoll_DSPStatusArrival);
}

Tools &CDspProtocoll::tools()
{
    // Created at first use and then kept, so the returned reference stays good between calls.
    if (!m_tools)
        m_tools = std::make_unique<Tools>();
    return *m_tools;
}

void CDspProtocoll::LogError(const char *strName, const QString &strDescription) const
{
    // Without a protocol object or a log file the message is dropped silently; logging must not
    // fail a call that is already handling an error.
    if (m_objProtocoll && m_objProtocoll->LogFile()) {
        m_objProtocoll->LogFile()->AddLog(QStringLiteral("Errore in ") + QLatin1String(strName) + QStringLiteral(": ")
                                              + strDescription,
                                          LogLevels::Errors);
    }
}

void CDspProtocoll::LogDebug(const QString &strText) const
{
    if (m_objProtocoll && m_objProtocoll->LogFile())
        m_objProtocoll->LogFile()->AddLog(strText, LogLevels::Debugging);
}

// ---------------------------------------------------------------------------
// Senders

qint16 CDspProtocoll::Send(const QByteArray &strTarget, qint16 intIdDevice, const QByteArray &strCommand,
                           const QByteArray &strParameters, QByteArray &strReturn, bool blnControllaAck,
                           qint32 lngTimeOut, qint16 intQueriedChannel, qsizetype payloadFrom)
{
    // Opened before the first wait and kept for all attempts, because the foreign call below may
    // let other code run in the meantime.
    WaitScope scope(m_life);
    qint16 result = 0;
    const QByteArray text = strTarget + strCommand + strParameters;
    // Returns the result of the last attempt. Success ends the loop, and so does a cancellation by
    // the user; a timeout of 0 allows a single attempt. Any other result is tried again, up to
    // C_NUM_RETRAY attempts in all.
    for (int attempt = 0; attempt < C_NUM_RETRAY; ++attempt) {
        // The protocol object may be gone after a wait.
        if (!m_objProtocoll)
            throw CommonError(CommonError::Kind::ObjectNotSet);
        result = scope.runForeign([&] {
            return m_objProtocoll->InviaStringaDiProtocollo('x', intIdDevice, text, lngTimeOut, strReturn,
                                                            blnControllaAck, false, false, intQueriedChannel);
        });
        if (result == OK) {
            // Positions count from 1, so 6 drops the first five characters. A reply shorter than
            // that becomes empty, which ReadPayload reports as NACK. After a failure the text is
            // not cut.
            strReturn = strReturn.mid(payloadFrom - 1);
            break;
        }
        if (result == CANCELLED_FROM_USER || lngTimeOut == 0)
            break;
    }
    return result;
}

qint16 CDspProtocoll::InviaStringaDiProtocollo(qint16 intIdDevice, const QByteArray &strCommand,
                                               const QByteArray &strParameters, QByteArray &strReturn,
                                               bool blnControllaAck, qint32 lngTimeOut, qint16 intQueriedChannel)
{
    return Trap("InviaStringaDiProtocollo", [&](qint16 &result) {
        result = Send(kTargetDsp, intIdDevice, strCommand, strParameters, strReturn, blnControllaAck, lngTimeOut,
                      intQueriedChannel, kPayloadFrom);
    });
}

qint16 CDspProtocoll::InviaStringaDiProtocolloTAVO(qint16 intIdDevice, const QByteArray &strCommand,
                                                   const QByteArray &strParameters, QByteArray &strReturn,
                                                   bool blnControllaAck, qint32 lngTimeOut, qint16 intQueriedChannel)
{
    return Trap("InviaStringaDiProtocolloTAVO", [&](qint16 &result) {
        result = Send(kTargetTavo, intIdDevice, strCommand, strParameters, strReturn, blnControllaAck, lngTimeOut,
                      intQueriedChannel, kPayloadFrom);
    });
}

qint16 CDspProtocoll::InviaStringaDiProtocolloFront(qint16 intIdDevice, const QByteArray &strCommand,
                                                    const QByteArray &strParameters, QByteArray &strReturn,
                                                    bool blnControllaAck, qint32 lngTimeOut)
{
    return Trap("InviaStringaDiProtocolloFront", [&](qint16 &result) {
        // There is no channel to pass for this target, so the queried channel is fixed at -1.
        result = Send(kTargetFront, intIdDevice, strCommand, strParameters, strReturn, blnControllaAck, lngTimeOut,
                      -1, kFrontPayloadFrom);
    });
}

// ---------------------------------------------------------------------------
// Builders

QByteArray CDspProtocoll::FormatHex(qint32 lngValue, qint16 intNDigit)
{
    return ProtocolFrame::FormatFixedHex(lngValue, intNDigit);
}

QByteArray CDspProtocoll::ParameterFields(qint32 lngParamId, qint32 lngIndex, qint32 lngChannel)
{
    return ParameterTable::Fields(lngParamId, lngIndex, lngChannel);
}

qint16 CDspProtocoll::SetDSPParameter(qint16 intIdDevice, qint32 lngParamId, qint32 lngIndex, qint32 lngChannel,
                                      qint32 lngValue)
{
    return Trap("SetDSPParameter", [&](qint16 &result) {
        // The value takes four hexadecimal digits here but eight in the whole-number TAVO setters,
        // so the two formats cannot be interchanged.
        const QByteArray fields = ParameterFields(lngParamId, lngIndex, lngChannel) + FormatHex(lngValue, 4);
        QByteArray reply;
        result = InviaStringaDiProtocollo(intIdDevice, QByteArrayLiteral("H"), fields, reply, true,
                                          C_DSP_LONG_TIMEOUT, -1);
    });
}

// Shared last step of the TAVO setters, which differ only in how they write the value. The
// caller's name is passed in so that the log shows the setter that failed and not this helper.
qint16 CDspProtocoll::SetTAVOValue(const char *strName, qint16 intIdDevice, const QByteArray &strParameters)
{
    return Trap(strName, [&](qint16 &result) {
        QByteArray reply;
        result = InviaStringaDiProtocolloTAVO(intIdDevice, QByteArrayLiteral("H"), strParameters, reply, true,
                                              C_DSP_LONG_TIMEOUT, -1);
        // The failed text is logged for debugging only; the caller still gets the result code.
        if (result != OK) {
            LogDebug(QLatin1String(strName) + QStringLiteral(" Fallito invio del parametro   : ")
                     + QString::fromLatin1(strParameters));
        }
    });
}

qint16 CDspProtocoll::SetTAVOParameter(qint16 intIdDevice, qint32 lngParamId, qint32 lngIndex, qint32 lngChannel,
                                       qint32 lngValue)
{
    return SetTAVOValue("SetTAVOParameter", intIdDevice,
                        ParameterFields(lngParamId, lngIndex, lngChannel) + FormatHex(lngValue, 8));
}

qint16 CDspProtocoll::SetTAVOLongParameter(qint16 intIdDevice, qint32 lngParamId, qint32 lngIndex,
                                           qint32 lngChannel, qint32 lngValue)
{
    return SetTAVOValue("SetTAVOLongParameter", intIdDevice,
                        ParameterFields(lngParamId, lngIndex, lngChannel) + FormatHex(lngValue, 8));
}

qint16 CDspProtocoll::SetTAVOFloatParameter(qint16 intIdDevice, qint32 lngParamId, qint32 lngIndex,
                                            qint32 lngChannel, float sngValue)
{
    return SetTAVOValue("SetTAVOFloatParameter", intIdDevice,
                        ParameterFields(lngParamId, lngIndex, lngChannel) + tools().Float2String(sngValue));
}

qint16 CDspProtocoll::SetTAVOFloatParameters(qint16 intIdDevice, qint32 lngParamId, qint32 lngIndex,
                                             qint32 lngChannel, const QList<float> &arrSngValues)
{
    return Trap("SetTAVOFloatParameters", [&](qint16 &result) {
        QByteArray fields = ParameterFields(lngParamId, lngIndex, lngChannel);
        // All values follow a single set of parameter fields in one message, in list order. An
        // empty list sends the fields alone.
        for (float value : arrSngValues)
            fields += tools().Float2String(value);
        QByteArray reply;
        result = InviaStringaDiProtocollo(intIdDevice, QByteArrayLiteral("H"), fields, reply, true,
                                          C_DSP_LONG_TIMEOUT, -1);
    });
}

qint16 CDspProtocoll::GetDSPParameter(qint16 intIdDevice, qint32 lngParamId, qint32 lngIndex, qint32 lngChannel,
                                      QByteArray &strValue)
{
    return Trap("GetDSPParameter", [&](qint16 &result) {
        // The acknowledge check is off because the reply carries data. ReadPayload later sorts out
        // a reply that is only an acknowledge character.
        result = InviaStringaDiProtocollo(intIdDevice, QByteArrayLiteral("G"),
                                          ParameterFields(lngParamId, lngIndex, lngChannel), strValue, false,
                                          C_DSP_TIMEOUT, -1);
    });
}

qint32 CDspProtocoll::RoundToLong(double dblValue)
{
    // In the default rounding mode halves go to the even number: 2.5 gives 2 and 3.5 gives 4.
    const double rounded = std::nearbyint(dblValue);
    // Written as a negated range test so that NaN, which fails every comparison, is refused too.
    // The limits apply after rounding: 2147483647.4 still passes, 2147483647.5 does not.
    if (!(rounded >= std::numeric_limits<qint32>::min() && rounded <= std::numeric_limits<qint32>::max()))
        throw CommonError(CommonError::Kind::Overflow);
    return static_cast<qint32>(rounded);
}

float CDspProtocoll::ToSingle(double dblValue)
{
    // Checked before the cast, because converting a double outside the range of float is undefined
    // behaviour.
    if (!std::isfinite(dblValue) || std::fabs(dblValue) > FLT_MAX)
        throw CommonError(CommonError::Kind::Overflow);
    return static_cast<float>(dblValue);
}

// ---------------------------------------------------------------------------
// Read-back

qint16 CDspProtocoll::ReadPayload(const char *strName, const QByteArray &strPayload, qint16 intResult,
                                  std::optional<qint32> &lngNumber)
{
    // A failed exchange passes its code through unchanged. lngNumber is written only at the very
    // end, so on every earlier return it stays as the caller gave it.
    if (intResult != OK)
        return intResult;
    if (strPayload.isEmpty())
        return NACK;
    // A single character is an acknowledge code, never a number, even if it happens to be a digit.
    // No number is stored on this path.
    if (strPayload.size() == 1)
        return ProtocolFrame::CodificaACK(strPayload, 1);
    // A payload that holds no number is a reply that cannot be handled, never
    // a success with nothing read.
    if (!std::all_of(strPayload.begin(), strPayload.end(), isHexDigit)) {
        LogError(strName, QStringLiteral("Type mismatch (payload ") + QString::fromLatin1(strPayload.toHex(' '))
                              + QLatin1Char(')'));
        return UNKNOW_PARAMETER_FORMAT;
    }
    // Eight digits fill 32 bits; a ninth could not be held.
    if (strPayload.size() > 8) {
        LogError(strName, QString::fromLatin1(CommonError::descriptionOf(CommonError::Kind::Overflow))
                              + QStringLiteral(" (payload ") + QString::fromLatin1(strPayload) + QLatin1Char(')'));
        return UNKNOW_PARAMETER_FORMAT;
    }
    const quint32 raw = strPayload.toUInt(nullptr, 16);
    // The length decides the sign. Up to four digits are read as a signed 16-bit value, so "FFFF"
    // is -1 and "8000" is -32768, while "00FF" is 255. Five to eight digits are read as 32 bits,
    // so "0000FFFF" is 65535 and "FFFFFFFF" is -1.
    lngNumber = strPayload.size() <= 4 ? qint32(static_cast<qint16>(static_cast<quint16>(raw))) : static_cast<qint32>(raw);
    return OK;
}

qint16 CDspProtocoll::ReadNumber(const char *strName, qint16 intIdDevice, qint32 lngParamId, qint32 lngIndex,
                                 qint32 lngChannel, std::optional<qint32> &lngNumber)
{
    QByteArray payload;
    // The result is handed on even when it is a failure, because ReadPayload returns it before
    // looking at the payload.
    const qint16 result = GetDSPParameter(intIdDevice, lngParamId, lngIndex, lngChannel, payload);
    return ReadPayload(strName, payload, result, lngNumber);
}

// ---------------------------------------------------------------------------
// The generic members of the parameter rows

qint16 CDspProtocoll::SetParameter(const ParameterRow &row, qint16 intDeviceId, qint16 intChannel, qint32 lngIndex,
                                   double dblValue)
{
    // The index and value conversions run inside the Trap as well, under the row's name, so a
    // value refused there is treated like a failure in sending.
    return Trap(row.name, [&](qint16 &result) {
        const qint32 index = ParameterTable::Index(row, lngIndex);
        // The row decides both the target and the number format: the float builder takes the value
        // through Single, the three others through Whole. A new builder needs its own case here,
        // since there is no default and the result would stay untouched.
        switch (row.builder) {
        case ParamBuilder::SetDSPParameter:
            result = SetDSPParameter(intDeviceId, row.id, index, intChannel, ParameterTable::Whole(row, dblValue));
            break;
        case ParamBuilder::SetTAVOParameter:
            result = SetTAVOParameter(intDeviceId, row.id, index, intChannel, ParameterTable::Whole(row, dblValue));
            break;
        case ParamBuilder::SetTAVOLongParameter:
            result = SetTAVOLongParameter(intDeviceId, row.id, index, intChannel, ParameterTable::Whole(row, dblValue));
            break;
        case ParamBuilder::SetTAVOFloatParameter:
            result = SetTAVOFloatParameter(intDeviceId, row.id, index, intChannel, ParameterTable::Single(row, dblValue));
            break;
        case ParamBuilder::GetDSPParameter:
            throw CommonError(CommonError::Kind::InvalidArgument); // a read row sets nothing
        }
    });
}

qint16 CDspProtocoll::SetParameterAsFloat(const ParameterRow &row, qint16 intDeviceId, qint16 intChannel,
                                          qint32 lngIndex, float sngValue)
{
    // Only a float row without limits may skip the conversion through double. All other rows go
    // through SetParameter, which applies the row's conversion; widening a float to double loses
    // nothing.
    if (row.builder != ParamBuilder::SetTAVOFloatParameter || row.limits.any())
        return SetParameter(row, intDeviceId, intChannel, lngIndex, static_cast<double>(sngValue));
    return Trap(row.name, [&](qint16 &result) {
        result = SetTAVOFloatParameter(intDeviceId, row.id, ParameterTable::Index(row, lngIndex), intChannel, sngValue);
    });
}

qint16 SendParameter(CDspProtocoll &dsp, const ParameterRow &row, qint16 intDeviceId, qint16 intChannel,
                     qint32 lngIndex, double dblValue)
{
    return dsp.SetParameter(row, intDeviceId, intChannel, lngIndex, dblValue);
}

// ---------------------------------------------------------------------------
// Amplifier-wide settings of the R-series DSP

qint16 CDspProtocoll::SetAES3Gain(qint16 d, double v) { return SetParameter(ParamRow::SetAES3Gain, d, -1, -1, v); }
// In these one-line members the first -1 is the channel and the second the index, since the
// settings belong to the whole amplifier. SetParameter takes the channel before the index, while
// the builders take them the other way round.
qint16 CDspProtocoll::SetAES3IfNoLink(qint16 d, qint32 v) { return SetParameter(ParamRow::SetAES3IfNoLink, d, -1, -1, v); }
qint16 CDspProtocoll::SetMainDelay(qint16 d, qint32 v) { return SetParameter(ParamRow::SetMainDelay, d, -1, -1, v); }
qint16 CDspProtocoll::GetMainDelay(qint16 d, qint32 &v) { return GetParameter(ParamRow::GetMainDelay, d, -1, -1, v); }
qint16 CDspProtocoll::GetAES3Gain(qint16 d, double &v) { return GetParameter(ParamRow::GetAES3Gain, d, -1, -1, v); }
qint16 CDspProtocoll::GetSourceSelection(qint16 d, qint16 &v) { return GetParameter(ParamRow::GetSourceSelection, d, -1, -1, v); }

qint16 CDspProtocoll::SetSourceSelection(qint16 intDeviceId, qint32 lngValue)
{
    // A SourceType value; anything else selects the first source.
    const qint32 value = lngValue >= 0 && lngValue <= 2 ? lngValue : 0;
    // 0, 1 and 2 are sent as they are; -1 or 3 is sent as 0. An unknown value therefore changes
    // the source and does not return an error.
    return SetParameter(ParamRow::SetSourceSelection, intDeviceId, -1, -1, value);
}

qint16 CDspProtocoll::GetLocalEditingStatus(qint16 intDeviceId, bool &blnModifiedCh1, bool &blnModifiedCh2,
                                            bool &blnModifiedCommon)
{
    return Trap("GetLocalEditingStatus", [&](qint16 &result) {
        QByteArray payload;
        // The "J" command has no parameters: its reply describes the whole device in one number.
        result = InviaStringaDiProtocollo(intDeviceId, QByteArrayLiteral("J"), QByteArray(), payload, false,
                                          C_DSP_TIMEOUT, -1);
        std::optional<qint32> read;
        result = ReadPayload("GetLocalEditingStatus", payload, result, read);
        // After a failure the three flags keep the values the caller had in them, so they mean
        // something only when the result is OK.
        if (result != OK)
            return;
        // ReadPayload can return without a number when the reply is a lone acknowledge character.
        // If that counts as OK, all three flags become false.
        const qint32 flags = read.value_or(0);
        // One bit for each flag: a reply of "05" is 1 + 4, so channel 1 and the common part are
        // modified and channel 2 is not.
        blnModifiedCh1 = (flags & 1) != 0;
        blnModifiedCh2 = (flags & 2) != 0;
        blnModifiedCommon = (flags & 4) != 0;
    });
}
