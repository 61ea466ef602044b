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

const QByteArray kTargetDsp = QByteArrayLiteral("03");
const QByteArray kTargetTavo = QByteArrayLiteral("04");
const QByteArray kTargetFront = QByteArrayLiteral("00");

// Where the payload starts in a reply's parameters (counted from 1): after
// the model prefix, the target and the operation letter(s).
constexpr qsizetype kPayloadFrom = 6;
constexpr qsizetype kFrontPayloadFrom = 7;

bool isHexDigit(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}

} // namespace

CDspProtocoll::CDspProtocoll(QObject *parent)
    : QObject(parent)
{
}

CDspProtocoll::~CDspProtocoll() = default;

void CDspProtocoll::SetProtocollClass(clsProtocol *objProtocoll)
{
    if (m_objProtocoll)
        disconnect(m_objProtocoll, nullptr, this, nullptr);
    m_objProtocoll = objProtocoll;
    if (m_objProtocoll)
        connect(m_objProtocoll, &clsProtocol::DSPStatusArrival, this, &CDspProtocoll::m_objProtocoll_DSPStatusArrival);
}

Tools &CDspProtocoll::tools()
{
    if (!m_tools)
        m_tools = std::make_unique<Tools>();
    return *m_tools;
}

void CDspProtocoll::LogError(const char *strName, const QString &strDescription) const
{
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
    qint16 result = 0;
    const QByteArray text = strTarget + strCommand + strParameters;
    const QPointer<CDspProtocoll> self(this);
    const std::shared_ptr<int> depth = m_callDepth;
    for (int attempt = 0; attempt < C_NUM_RETRAY; ++attempt) {
        // The protocol object may be gone after a wait.
        if (!m_objProtocoll)
            throw CommonError(CommonError::Kind::ObjectNotSet);
        {
            const NewChain chain(*depth);
            result = m_objProtocoll->InviaStringaDiProtocollo('x', intIdDevice, text, lngTimeOut, strReturn,
                                                              blnControllaAck, false, false, intQueriedChannel);
        }
        if (!self)
            throw ObjectGone{};
        if (result == OK) {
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
    QByteArray fields = FormatHex(lngParamId, 2);
    if (lngIndex != -1)
        fields += FormatHex(lngIndex, 2);
    if (lngChannel != -1)
        fields += FormatHex(lngChannel, 2);
    return fields;
}

qint16 CDspProtocoll::SetDSPParameter(qint16 intIdDevice, qint32 lngParamId, qint32 lngIndex, qint32 lngChannel,
                                      qint32 lngValue)
{
    return Trap("SetDSPParameter", [&](qint16 &result) {
        const QByteArray fields = ParameterFields(lngParamId, lngIndex, lngChannel) + FormatHex(lngValue, 4);
        QByteArray reply;
        result = InviaStringaDiProtocollo(intIdDevice, QByteArrayLiteral("H"), fields, reply, true,
                                          C_DSP_LONG_TIMEOUT, -1);
    });
}

qint16 CDspProtocoll::SetTAVOValue(const char *strName, qint16 intIdDevice, const QByteArray &strParameters)
{
    return Trap(strName, [&](qint16 &result) {
        QByteArray reply;
        result = InviaStringaDiProtocolloTAVO(intIdDevice, QByteArrayLiteral("H"), strParameters, reply, true,
                                              C_DSP_LONG_TIMEOUT, -1);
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
        result = InviaStringaDiProtocollo(intIdDevice, QByteArrayLiteral("G"),
                                          ParameterFields(lngParamId, lngIndex, lngChannel), strValue, false,
                                          C_DSP_TIMEOUT, -1);
    });
}

double CDspProtocoll::Limit(double dblValue, double dblMin, double dblMax)
{
    if (dblValue < dblMin)
        return dblMin;
    if (dblValue > dblMax)
        return dblMax;
    return dblValue;
}

qint32 CDspProtocoll::RoundToLong(double dblValue)
{
    const double rounded = std::nearbyint(dblValue);
    if (!(rounded >= std::numeric_limits<qint32>::min() && rounded <= std::numeric_limits<qint32>::max()))
        throw CommonError(CommonError::Kind::Overflow);
    return static_cast<qint32>(rounded);
}

float CDspProtocoll::ToSingle(double dblValue)
{
    if (!std::isfinite(dblValue) || std::fabs(dblValue) > FLT_MAX)
        throw CommonError(CommonError::Kind::Overflow);
    return static_cast<float>(dblValue);
}

// ---------------------------------------------------------------------------
// Read-back

qint16 CDspProtocoll::ReadPayload(const char *strName, const QByteArray &strPayload, qint16 intResult,
                                  qint32 &lngNumber)
{
    if (intResult != OK)
        return intResult;
    if (strPayload.isEmpty())
        return NACK;
    if (strPayload.size() == 1)
        return ProtocolFrame::CodificaACK(strPayload, 1);
    // A payload that holds no number is a reply that cannot be handled, never
    // a success with nothing read.
    if (!std::all_of(strPayload.begin(), strPayload.end(), isHexDigit)) {
        LogError(strName, QStringLiteral("Type mismatch (payload ") + QString::fromLatin1(strPayload.toHex(' '))
                              + QLatin1Char(')'));
        return UNKNOW_PARAMETER_FORMAT;
    }
    if (strPayload.size() > 8) {
        LogError(strName, QString::fromLatin1(CommonError::descriptionOf(CommonError::Kind::Overflow))
                              + QStringLiteral(" (payload ") + QString::fromLatin1(strPayload) + QLatin1Char(')'));
        return UNKNOW_PARAMETER_FORMAT;
    }
    const quint32 raw = strPayload.toUInt(nullptr, 16);
    lngNumber = strPayload.size() <= 4 ? static_cast<qint16>(static_cast<quint16>(raw)) : static_cast<qint32>(raw);
    return OK;
}

qint16 CDspProtocoll::ReadNumber(const char *strName, qint16 intIdDevice, qint32 lngParamId, qint32 lngIndex,
                                 qint32 lngChannel, qint32 &lngNumber)
{
    QByteArray payload;
    const qint16 result = GetDSPParameter(intIdDevice, lngParamId, lngIndex, lngChannel, payload);
    return ReadPayload(strName, payload, result, lngNumber);
}

// ---------------------------------------------------------------------------
// Amplifier-wide settings of the R-series DSP

namespace {
constexpr qint32 kMainDelay = 192;
constexpr qint32 kSourceSelection = 194;
constexpr qint32 kAES3Gain = 195;
constexpr qint32 kAES3IfNoLink = 196;
} // namespace

qint16 CDspProtocoll::SetAES3Gain(qint16 intDeviceId, double dblValue)
{
    return Trap("SetAES3Gain", [&](qint16 &result) {
        result = SetDSPParameter(intDeviceId, kAES3Gain, -1, -1, RoundToLong(Limit(dblValue, -20, 10) * 10));
    });
}

qint16 CDspProtocoll::SetAES3IfNoLink(qint16 intDeviceId, qint32 lngValue)
{
    return Trap("SetAES3IfNoLink",
                [&](qint16 &result) { result = SetDSPParameter(intDeviceId, kAES3IfNoLink, -1, -1, lngValue); });
}

qint16 CDspProtocoll::SetMainDelay(qint16 intDeviceId, qint32 lngValue)
{
    return Trap("SetMainDelay", [&](qint16 &result) {
        result = SetDSPParameter(intDeviceId, kMainDelay, -1, -1, std::clamp(lngValue, 0, 2000));
    });
}

qint16 CDspProtocoll::GetMainDelay(qint16 intDeviceId, qint32 &lngValue)
{
    return Trap("GetMainDelay",
                [&](qint16 &result) { result = ReadNumber("GetMainDelay", intDeviceId, kMainDelay, -1, -1, lngValue); });
}

qint16 CDspProtocoll::GetAES3Gain(qint16 intDeviceId, double &dblValue)
{
    return Trap("GetAES3Gain", [&](qint16 &result) {
        qint32 number = 0;
        result = ReadNumber("GetAES3Gain", intDeviceId, kAES3Gain, -1, -1, number);
        if (result == OK)
            dblValue = number / 10.0;
    });
}

qint16 CDspProtocoll::GetSourceSelection(qint16 intDeviceId, qint16 &intValue)
{
    return Trap("GetSourceSelection", [&](qint16 &result) {
        qint32 number = 0;
        result = ReadNumber("GetSourceSelection", intDeviceId, kSourceSelection, -1, -1, number);
        if (result != OK)
            return;
        if (number < -32768 || number > 32767) {
            LogError("GetSourceSelection", QString::fromLatin1(CommonError::descriptionOf(CommonError::Kind::Overflow)));
            result = UNKNOW_PARAMETER_FORMAT;
            return;
        }
        intValue = static_cast<qint16>(number);
    });
}

qint16 CDspProtocoll::SetSourceSelection(qint16 intDeviceId, qint32 lngValue)
{
    return Trap("SetSourceSelection", [&](qint16 &result) {
        const qint32 value = lngValue >= 0 && lngValue <= 2 ? lngValue : 0;
        result = SetDSPParameter(intDeviceId, kSourceSelection, -1, -1, value);
    });
}

qint16 CDspProtocoll::GetLocalEditingStatus(qint16 intDeviceId, bool &blnModifiedCh1, bool &blnModifiedCh2,
                                            bool &blnModifiedCommon)
{
    return Trap("GetLocalEditingStatus", [&](qint16 &result) {
        QByteArray payload;
        result = InviaStringaDiProtocollo(intDeviceId, QByteArrayLiteral("J"), QByteArray(), payload, false,
                                          C_DSP_TIMEOUT, -1);
        qint32 flags = 0;
        result = ReadPayload("GetLocalEditingStatus", payload, result, flags);
        if (result != OK)
            return;
        blnModifiedCh1 = (flags & 1) != 0;
        blnModifiedCh2 = (flags & 2) != 0;
        blnModifiedCommon = (flags & 4) != 0;
    });
}
