// The per-channel parameters: each member limits and scales its value, picks
// the parameter id and the builder, and for a read converts the number read.
#include "CDspProtocoll.h"
#include "ProtocolConst.h"

#include <algorithm>

using namespace ProtocolConst;

namespace {

qint32 flag(bool value)
{
    return value ? 1 : 0;
}

qint32 band(qint32 lngEqNumber)
{
    return std::clamp(lngEqNumber, 0, 15);
}

qint32 crossover(qint32 lngXOver)
{
    return std::clamp(lngXOver, 0, 1);
}

} // namespace

// ---------------------------------------------------------------------------
// R-series channel parameters

qint16 CDspProtocoll::SetPhase(qint16 intDeviceId, qint16 intChannel, bool blnReversed)
{
    return Trap("SetPhase", [&](qint16 &result) {
        result = SetDSPParameter(intDeviceId, 128, -1, intChannel, flag(blnReversed));
    });
}

qint16 CDspProtocoll::GetPhase(qint16 intDeviceId, qint16 intChannel, bool &blnReversed)
{
    return Trap("GetPhase", [&](qint16 &result) {
        qint32 number = 0;
        result = ReadNumber("GetPhase", intDeviceId, 128, -1, intChannel, number);
        if (result == OK)
            blnReversed = number != 0;
    });
}

qint16 CDspProtocoll::SetChDelay(qint16 intDeviceId, qint16 intChannel, qint32 lngValue)
{
    return Trap("SetChDelay", [&](qint16 &result) {
        result = SetDSPParameter(intDeviceId, 129, -1, intChannel, std::clamp(lngValue, 0, 32000));
    });
}

qint16 CDspProtocoll::GetChDelay(qint16 intDeviceId, qint16 intChannel, qint32 &lngValue)
{
    return Trap("GetChDelay", [&](qint16 &result) {
        result = ReadNumber("GetChDelay", intDeviceId, 129, -1, intChannel, lngValue);
    });
}

qint16 CDspProtocoll::SetChLimiterOn(qint16 intDeviceId, qint16 intChannel, bool blnValue)
{
    return Trap("SetChLimiterOn", [&](qint16 &result) {
        result = SetDSPParameter(intDeviceId, 130, -1, intChannel, flag(blnValue));
    });
}

qint16 CDspProtocoll::GetChLimiterOn(qint16 intDeviceId, qint16 intChannel, bool &blnValue)
{
    return Trap("GetChLimiterOn", [&](qint16 &result) {
        qint32 number = 0;
        result = ReadNumber("GetChLimiterOn", intDeviceId, 130, -1, intChannel, number);
        if (result == OK)
            blnValue = number != 0;
    });
}

qint16 CDspProtocoll::SetChLimiterThreshold(qint16 intDeviceId, qint16 intChannel, qint32 lngValue)
{
    return Trap("SetChLimiterThreshold", [&](qint16 &result) {
        result = SetDSPParameter(intDeviceId, 131, -1, intChannel, std::clamp(lngValue, 10, 250));
    });
}

qint16 CDspProtocoll::GetChLimiterThreshold(qint16 intDeviceId, qint16 intChannel, qint32 &lngValue)
{
    return Trap("GetChLimiterThreshold", [&](qint16 &result) {
        result = ReadNumber("GetChLimiterThreshold", intDeviceId, 131, -1, intChannel, lngValue);
    });
}

qint16 CDspProtocoll::SetChLimiterAttack(qint16 intDeviceId, qint16 intChannel, qint32 lngValue)
{
    return Trap("SetChLimiterAttack", [&](qint16 &result) {
        result = SetDSPParameter(intDeviceId, 132, -1, intChannel, std::clamp(lngValue, 0, 2000));
    });
}

qint16 CDspProtocoll::GetChLimiterAttack(qint16 intDeviceId, qint16 intChannel, qint32 &lngValue)
{
    return Trap("GetChLimiterAttack", [&](qint16 &result) {
        result = ReadNumber("GetChLimiterAttack", intDeviceId, 132, -1, intChannel, lngValue);
    });
}

qint16 CDspProtocoll::SetChLimiterDecay(qint16 intDeviceId, qint16 intChannel, qint32 lngValue)
{
    return Trap("SetChLimiterDecay", [&](qint16 &result) {
        result = SetDSPParameter(intDeviceId, 133, -1, intChannel, std::clamp(lngValue, 0, 2000));
    });
}

qint16 CDspProtocoll::GetChLimiterDecay(qint16 intDeviceId, qint16 intChannel, qint32 &lngValue)
{
    return Trap("GetChLimiterDecay", [&](qint16 &result) {
        result = ReadNumber("GetChLimiterDecay", intDeviceId, 133, -1, intChannel, lngValue);
    });
}

qint16 CDspProtocoll::SetChAuxDelay(qint16 intDeviceId, qint16 intChannel, qint32 lngValue)
{
    return Trap("SetChAuxDelay", [&](qint16 &result) {
        result = SetDSPParameter(intDeviceId, 134, -1, intChannel, std::clamp(lngValue, 0, 20000));
    });
}

qint16 CDspProtocoll::SetChGain(qint16 intDeviceId, qint16 intChannel, double dblValue)
{
    return Trap("SetChGain", [&](qint16 &result) {
        result = SetDSPParameter(intDeviceId, 135, -1, intChannel, RoundToLong(Limit(dblValue, -40, 15) * 10));
    });
}

qint16 CDspProtocoll::GetChGain(qint16 intDeviceId, qint16 intChannel, qint32 &lngValue)
{
    return Trap("GetChGain", [&](qint16 &result) {
        qint32 number = 0;
        result = ReadNumber("GetChGain", intDeviceId, 135, -1, intChannel, number);
        if (result == OK)
            lngValue = RoundToLong(number / 10.0);
    });
}

qint16 CDspProtocoll::SetChDampingFactor(qint16 intDeviceId, qint16 intChannel, double dblValue)
{
    return Trap("SetChDampingFactor", [&](qint16 &result) {
        result = SetDSPParameter(intDeviceId, 136, -1, intChannel, RoundToLong(Limit(dblValue * 10, -20, 20)));
    });
}

qint16 CDspProtocoll::GetChDampingFactor(qint16 intDeviceId, qint16 intChannel, double &dblValue)
{
    return Trap("GetChDampingFactor", [&](qint16 &result) {
        qint32 number = 0;
        result = ReadNumber("GetChDampingFactor", intDeviceId, 136, -1, intChannel, number);
        if (result == OK)
            dblValue = number / 10.0;
    });
}

qint16 CDspProtocoll::SetChDampingMode(qint16 intDeviceId, qint16 intChannel, qint32 lngValue)
{
    return Trap("SetChDampingMode", [&](qint16 &result) {
        result = SetDSPParameter(intDeviceId, 137, -1, intChannel, std::clamp(lngValue, 0, 2));
    });
}

qint16 CDspProtocoll::GetChDampingMode(qint16 intDeviceId, qint16 intChannel, qint32 &lngValue)
{
    return Trap("GetChDampingMode", [&](qint16 &result) {
        result = ReadNumber("GetChDampingMode", intDeviceId, 137, -1, intChannel, lngValue);
    });
}

qint16 CDspProtocoll::SetChFiltersDefinition(qint16 intDeviceId, qint16 intChannel, qint32 lngValue)
{
    return Trap("SetChFiltersDefinition", [&](qint16 &result) {
        result = SetDSPParameter(intDeviceId, 138, -1, intChannel, std::clamp(lngValue, 1, 8));
    });
}

qint16 CDspProtocoll::GetChFiltersDefinition(qint16 intDeviceId, qint16 intChannel, qint32 lngEqNumber,
                                             qint32 &lngValue)
{
    return Trap("GetChFiltersDefinition", [&](qint16 &result) {
        qint32 number = 0;
        result = ReadNumber("GetChFiltersDefinition", intDeviceId, 138, lngEqNumber, intChannel, number);
        if (result == OK)
            lngValue = number != 0 ? -1 : 0;
    });
}

qint16 CDspProtocoll::SetChPeakHoldTime(qint16 intDeviceId, qint16 intChannel, qint32 lngValue)
{
    return Trap("SetChPeakHoldTime", [&](qint16 &result) {
        result = SetDSPParameter(intDeviceId, 139, -1, intChannel, std::clamp(lngValue, 1, 2000));
    });
}

qint16 CDspProtocoll::GetChPeakHoldTime(qint16 intDeviceId, qint16 intChannel, qint32 &lngValue)
{
    return Trap("GetChPeakHoldTime", [&](qint16 &result) {
        result = ReadNumber("GetChPeakHoldTime", intDeviceId, 139, -1, intChannel, lngValue);
    });
}

qint16 CDspProtocoll::SetChPeakDecayTime(qint16 intDeviceId, qint16 intChannel, qint32 lngValue)
{
    return Trap("SetChPeakDecayTime", [&](qint16 &result) {
        result = SetDSPParameter(intDeviceId, 140, -1, intChannel, std::clamp(lngValue, 1, 2000));
    });
}

qint16 CDspProtocoll::GetChPeakDecayTime(qint16 intDeviceId, qint16 intChannel, qint32 &lngValue)
{
    return Trap("GetChPeakDecayTime", [&](qint16 &result) {
        result = ReadNumber("GetChPeakDecayTime", intDeviceId, 140, -1, intChannel, lngValue);
    });
}

qint16 CDspProtocoll::SetChDecay(qint16, qint16, qint32)
{
    return OK;
}

// ---------------------------------------------------------------------------
// R-series band parameters

qint16 CDspProtocoll::SetChEqActive(qint16 intDeviceId, qint16 intChannel, qint32 lngEqNumber, bool blnValue)
{
    return Trap("SetChEqActive", [&](qint16 &result) {
        result = SetDSPParameter(intDeviceId, 0, band(lngEqNumber), intChannel, flag(blnValue));
    });
}

qint16 CDspProtocoll::GetChEqActive(qint16 intDeviceId, qint16 intChannel, qint32 lngEqNumber, bool &blnValue)
{
    return Trap("GetChEqActive", [&](qint16 &result) {
        qint32 number = 0;
        result = ReadNumber("GetChEqActive", intDeviceId, 0, band(lngEqNumber), intChannel, number);
        if (result == OK)
            blnValue = number != 0;
    });
}

qint16 CDspProtocoll::SetChEqType(qint16 intDeviceId, qint16 intChannel, qint32 lngEqNumber, qint32 lngValue)
{
    return Trap("SetChEqType", [&](qint16 &result) {
        result = SetDSPParameter(intDeviceId, 1, band(lngEqNumber), intChannel, lngValue);
    });
}

qint16 CDspProtocoll::GetChEqType(qint16 intDeviceId, qint16 intChannel, qint32 lngEqNumber, qint32 &lngValue)
{
    return Trap("GetChEqType", [&](qint16 &result) {
        result = ReadNumber("GetChEqType", intDeviceId, 1, band(lngEqNumber), intChannel, lngValue);
    });
}

qint16 CDspProtocoll::SetChEqFreq(qint16 intDeviceId, qint16 intChannel, qint32 lngEqNumber, qint32 lngValue)
{
    return Trap("SetChEqFreq", [&](qint16 &result) {
        result = SetDSPParameter(intDeviceId, 2, band(lngEqNumber), intChannel, std::clamp(lngValue, 20, 20000));
    });
}

qint16 CDspProtocoll::GetChEqFreq(qint16 intDeviceId, qint16 intChannel, qint32 lngEqNumber, qint32 &lngValue)
{
    return Trap("GetChEqFreq", [&](qint16 &result) {
        result = ReadNumber("GetChEqFreq", intDeviceId, 2, band(lngEqNumber), intChannel, lngValue);
    });
}

qint16 CDspProtocoll::SetChEqQ(qint16 intDeviceId, qint16 intChannel, qint32 lngEqNumber, double dblValue)
{
    return Trap("SetChEqQ", [&](qint16 &result) {
        result = SetDSPParameter(intDeviceId, 3, band(lngEqNumber), intChannel, RoundToLong(Limit(dblValue * 10, 1, 300)));
    });
}

qint16 CDspProtocoll::GetChEqQ(qint16 intDeviceId, qint16 intChannel, qint32 lngEqNumber, double &dblValue)
{
    return Trap("GetChEqQ", [&](qint16 &result) {
        qint32 number = 0;
        result = ReadNumber("GetChEqQ", intDeviceId, 3, band(lngEqNumber), intChannel, number);
        if (result == OK)
            dblValue = number / 10.0;
    });
}

qint16 CDspProtocoll::SetChEqGain(qint16 intDeviceId, qint16 intChannel, qint32 lngEqNumber, double dblValue)
{
    return Trap("SetChEqGain", [&](qint16 &result) {
        result = SetDSPParameter(intDeviceId, 4, band(lngEqNumber), intChannel, RoundToLong(Limit(dblValue * 10, -150, 150)));
    });
}

qint16 CDspProtocoll::GetChEqGain(qint16 intDeviceId, qint16 intChannel, qint32 lngEqNumber, double &dblValue)
{
    return Trap("GetChEqGain", [&](qint16 &result) {
        qint32 number = 0;
        result = ReadNumber("GetChEqGain", intDeviceId, 4, band(lngEqNumber), intChannel, number);
        if (result == OK)
            dblValue = number / 10.0;
    });
}

qint16 CDspProtocoll::SetChEqSlope(qint16 intDeviceId, qint16 intChannel, qint32 lngEqNumber, double dblValue)
{
    return Trap("SetChEqSlope", [&](qint16 &result) {
        result = SetDSPParameter(intDeviceId, 5, band(lngEqNumber), intChannel, RoundToLong(Limit(dblValue * 100, 25, 125)));
    });
}

// ---------------------------------------------------------------------------
// R-series crossover parameters: the reads ask the crossover as given

qint16 CDspProtocoll::SetChXOverActive(qint16 intDeviceId, qint16 intChannel, qint32 lngXOver, bool blnValue)
{
    return Trap("SetChXOverActive", [&](qint16 &result) {
        result = SetDSPParameter(intDeviceId, 64, crossover(lngXOver), intChannel, flag(blnValue));
    });
}

qint16 CDspProtocoll::GetChXOverActive(qint16 intDeviceId, qint16 intChannel, qint32 lngXOver, bool &blnValue)
{
    return Trap("GetChXOverActive", [&](qint16 &result) {
        qint32 number = 0;
        result = ReadNumber("GetChXOverActive", intDeviceId, 64, lngXOver, intChannel, number);
        if (result == OK)
            blnValue = number != 0;
    });
}

qint16 CDspProtocoll::SetChXOverAlignment(qint16 intDeviceId, qint16 intChannel, qint32 lngXOver, qint32 lngValue)
{
    return Trap("SetChXOverAlignment", [&](qint16 &result) {
        result = SetDSPParameter(intDeviceId, 65, crossover(lngXOver), intChannel, lngValue);
    });
}

qint16 CDspProtocoll::GetChXOverAlignment(qint16 intDeviceId, qint16 intChannel, qint32 lngXOver, qint32 &lngValue)
{
    return Trap("GetChXOverAlignment", [&](qint16 &result) {
        result = ReadNumber("GetChXOverAlignment", intDeviceId, 65, lngXOver, intChannel, lngValue);
    });
}

qint16 CDspProtocoll::SetChXOverSlope(qint16 intDeviceId, qint16 intChannel, qint32 lngXOver, qint32 lngValue)
{
    return Trap("SetChXOverSlope", [&](qint16 &result) {
        result = SetDSPParameter(intDeviceId, 66, crossover(lngXOver), intChannel, std::clamp(lngValue, 6, 48));
    });
}

qint16 CDspProtocoll::GetChXOverSlope(qint16 intDeviceId, qint16 intChannel, qint32 lngXOver, qint32 &lngValue)
{
    return Trap("GetChXOverSlope", [&](qint16 &result) {
        result = ReadNumber("GetChXOverSlope", intDeviceId, 66, lngXOver, intChannel, lngValue);
    });
}

qint16 CDspProtocoll::SetChXOverCutOff(qint16 intDeviceId, qint16 intChannel, qint32 lngXOver, qint32 lngValue)
{
    return Trap("SetChXOverCutOff", [&](qint16 &result) {
        result = SetDSPParameter(intDeviceId, 67, crossover(lngXOver), intChannel, std::clamp(lngValue, 10, 30000));
    });
}

qint16 CDspProtocoll::GetChXOverCutOff(qint16 intDeviceId, qint16 intChannel, qint32 lngXOver, qint32 &lngValue)
{
    return Trap("GetChXOverCutOff", [&](qint16 &result) {
        result = ReadNumber("GetChXOverCutOff", intDeviceId, 67, lngXOver, intChannel, lngValue);
    });
}

// ---------------------------------------------------------------------------
// TAVO channel parameters

qint16 CDspProtocoll::SetTAVOPhase(qint16 intDeviceId, qint16 intChannel, bool blnReversed)
{
    return Trap("SetTAVOPhase", [&](qint16 &result) {
        result = SetTAVOParameter(intDeviceId, 128, -1, intChannel, flag(blnReversed));
    });
}

qint16 CDspProtocoll::SetTAVOChDelay(qint16 intDeviceId, qint16 intChannel, qint32 lngValue)
{
    return Trap("SetTAVOChDelay", [&](qint16 &result) {
        result = SetTAVOLongParameter(intDeviceId, 129, -1, intChannel, std::clamp(lngValue, 0, 5000000));
    });
}

qint16 CDspProtocoll::SetTAVOChGain(qint16 intDeviceId, qint16 intChannel, double dblValue)
{
    return Trap("SetTAVOChGain", [&](qint16 &result) {
        result = SetTAVOParameter(intDeviceId, 133, -1, intChannel, RoundToLong(Limit(dblValue, -40, 20) * 10));
    });
}

qint16 CDspProtocoll::SetTAVOChGateHoldTime(qint16 intDeviceId, qint16 intChannel, double dblValue)
{
    return Trap("SetTAVOChGateHoldTime", [&](qint16 &result) {
        result = SetTAVOParameter(intDeviceId, 138, -1, intChannel, RoundToLong(dblValue));
    });
}

qint16 CDspProtocoll::SetTAVOChGateThreshold(qint16 intDeviceId, qint16 intChannel, double dblValue)
{
    return Trap("SetTAVOChGateThreshold", [&](qint16 &result) {
        result = SetTAVOParameter(intDeviceId, 139, -1, intChannel, RoundToLong(dblValue));
    });
}

qint16 CDspProtocoll::SetTAVOChGateAttenuation(qint16 intDeviceId, qint16 intChannel, double dblValue)
{
    return Trap("SetTAVOChGateAttenuation", [&](qint16 &result) {
        result = SetTAVOParameter(intDeviceId, 140, -1, intChannel, RoundToLong(dblValue));
    });
}

qint16 CDspProtocoll::SetTAVOChEqActive(qint16 intDeviceId, qint16 intChannel, qint32 lngEqNumber, bool blnValue)
{
    return Trap("SetTAVOChEqActive", [&](qint16 &result) {
        result = SetTAVOParameter(intDeviceId, 0, band(lngEqNumber), intChannel, flag(blnValue));
    });
}

qint16 CDspProtocoll::SetTAVOChEqType(qint16 intDeviceId, qint16 intChannel, qint32 lngEqNumber, qint32 lngValue)
{
    return Trap("SetTAVOChEqType", [&](qint16 &result) {
        result = SetTAVOParameter(intDeviceId, 1, band(lngEqNumber), intChannel, lngValue);
    });
}

qint16 CDspProtocoll::SetChEqFloatFreq(qint16 intDeviceId, qint16 intChannel, qint32 lngEqNumber, double dblValue)
{
    return Trap("SetChEqFloatFreq", [&](qint16 &result) {
        result = SetTAVOFloatParameter(intDeviceId, 2, band(lngEqNumber), intChannel, ToSingle(dblValue));
    });
}

qint16 CDspProtocoll::SetChEqFloatQ(qint16 intDeviceId, qint16 intChannel, qint32 lngEqNumber, double dblValue)
{
    return Trap("SetChEqFloatQ", [&](qint16 &result) {
        result = SetTAVOFloatParameter(intDeviceId, 3, band(lngEqNumber), intChannel, ToSingle(Limit(dblValue, 0.1, 30)));
    });
}

qint16 CDspProtocoll::SetChEqFloatGain(qint16 intDeviceId, qint16 intChannel, qint32 lngEqNumber, double dblValue)
{
    return Trap("SetChEqFloatGain", [&](qint16 &result) {
        result = SetTAVOFloatParameter(intDeviceId, 4, band(lngEqNumber), intChannel, ToSingle(dblValue));
    });
}

qint16 CDspProtocoll::SetTAVOChEqGain(qint16 intDeviceId, qint16 intChannel, qint32 lngEqNumber, double dblValue)
{
    return Trap("SetTAVOChEqGain", [&](qint16 &result) {
        result = SetTAVOParameter(intDeviceId, 4, band(lngEqNumber), intChannel, RoundToLong(Limit(dblValue * 10, -150, 150)));
    });
}

qint16 CDspProtocoll::SetChEqFloatSlope(qint16 intDeviceId, qint16 intChannel, qint32 lngEqNumber, double dblValue)
{
    return Trap("SetChEqFloatSlope", [&](qint16 &result) {
        result = SetTAVOFloatParameter(intDeviceId, 5, std::clamp(lngEqNumber, 0, 31), intChannel, ToSingle(dblValue));
    });
}

qint16 CDspProtocoll::SetTAVOChXOverActive(qint16 intDeviceId, qint16 intChannel, qint32 lngXOver, bool blnValue)
{
    return Trap("SetTAVOChXOverActive", [&](qint16 &result) {
        result = SetTAVOParameter(intDeviceId, 64, crossover(lngXOver), intChannel, flag(blnValue));
    });
}

qint16 CDspProtocoll::SetTAVOChXOverAlignment(qint16 intDeviceId, qint16 intChannel, qint32 lngXOver, qint32 lngValue)
{
    return Trap("SetTAVOChXOverAlignment", [&](qint16 &result) {
        result = SetTAVOParameter(intDeviceId, 65, crossover(lngXOver), intChannel, lngValue);
    });
}

qint16 CDspProtocoll::SetTAVOChXOverSlope(qint16 intDeviceId, qint16 intChannel, qint32 lngXOver, qint32 lngValue)
{
    return Trap("SetTAVOChXOverSlope", [&](qint16 &result) {
        result = SetTAVOFloatParameter(intDeviceId, 66, crossover(lngXOver), intChannel, static_cast<float>(std::clamp(lngValue, 6, 48)));
    });
}

qint16 CDspProtocoll::SetTAVOChXOverCutOff(qint16 intDeviceId, qint16 intChannel, qint32 lngXOver, qint32 lngValue)
{
    return Trap("SetTAVOChXOverCutOff", [&](qint16 &result) {
        result = SetTAVOFloatParameter(intDeviceId, 67, crossover(lngXOver), intChannel, static_cast<float>(std::clamp(lngValue, 10, 30000)));
    });
}
