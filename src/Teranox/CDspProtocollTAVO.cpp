// The TAVO channel setters: one parameter each, target "04", nothing read
// back. Limiters are addressed by their TAVOLimitersType value.
#include "CDspProtocoll.h"
#include "ProtocolConst.h"

#include <algorithm>

using namespace ProtocolConst;

qint32 CDspProtocoll::LimiterIndex(qint32 enmLimiterType)
{
    return enmLimiterType >= 0 && enmLimiterType <= 7 ? enmLimiterType : 0;
}


// ---------------------------------------------------------------------------
// Limiters

qint16 CDspProtocoll::SetTavoChLimiterEnable(qint16 intDeviceId, qint16 intChannel, qint32 enmLimiterType, qint32 lngValue)
{
    return Trap("SetTavoChLimiterEnable ", [&](qint16 &result) {
        result = SetTAVOParameter(intDeviceId, 0xC0, LimiterIndex(enmLimiterType), intChannel, lngValue);
    });
}

qint16 CDspProtocoll::SetTavoChLimiterThreshold(qint16 intDeviceId, qint16 intChannel, qint32 enmLimiterType, qint32 lngValue)
{
    return Trap("SetTavoChLimiterThreshold ", [&](qint16 &result) {
        result = SetTAVOParameter(intDeviceId, 0xC1, LimiterIndex(enmLimiterType), intChannel, lngValue);
    });
}

qint16 CDspProtocoll::SetTavoChLimiterFilterDetectorCutoff(qint16 intDeviceId, qint16 intChannel, qint32 enmLimiterType, qint32 lngValue)
{
    return Trap("SetTavoChLimiterFilterDetectorCutoff ", [&](qint16 &result) {
        result = SetTAVOParameter(intDeviceId, 0xC2, LimiterIndex(enmLimiterType), intChannel, lngValue);
    });
}

qint16 CDspProtocoll::SetTavoChLimiterGain(qint16 intDeviceId, qint16 intChannel, qint32 enmLimiterType, qint32 lngValue)
{
    return Trap("SetTavoChLimiterGain ", [&](qint16 &result) {
        result = SetTAVOParameter(intDeviceId, 0xC3, LimiterIndex(enmLimiterType), intChannel, lngValue);
    });
}

qint16 CDspProtocoll::SetTavoChLimiterAttackTime(qint16 intDeviceId, qint16 intChannel, qint32 enmLimiterType, qint32 lngValue)
{
    return Trap("SetTavoChLimiterAttackTime ", [&](qint16 &result) {
        result = SetTAVOParameter(intDeviceId, 0xC4, LimiterIndex(enmLimiterType), intChannel, lngValue);
    });
}

qint16 CDspProtocoll::SetTavoChLimiterDecayTime(qint16 intDeviceId, qint16 intChannel, qint32 enmLimiterType, qint32 lngValue)
{
    return Trap("SetTavoChLimiterDecayTime ", [&](qint16 &result) {
        result = SetTAVOParameter(intDeviceId, 0xC5, LimiterIndex(enmLimiterType), intChannel, lngValue);
    });
}

// ---------------------------------------------------------------------------
// Whole-number channel parameters

qint16 CDspProtocoll::SetTavoChESaveThreshold(qint16 intDeviceId, qint16 intChannel, qint32 lngValue)
{
    return Trap("SetTavoChESaveThreshold ", [&](qint16 &result) {
        result = SetTAVOParameter(intDeviceId, 0x82, -1, intChannel, lngValue);
    });
}

qint16 CDspProtocoll::SetTavoChESaveSleepingTimes(qint16 intDeviceId, qint16 intChannel, qint32 lngValue)
{
    return Trap("SetTavoChESaveSleepingTimes", [&](qint16 &result) {
        result = SetTAVOParameter(intDeviceId, 0x83, -1, intChannel, lngValue);
    });
}

qint16 CDspProtocoll::SetTavoChOverCurrentProt(qint16 intDeviceId, qint16 intChannel, qint32 lngValue)
{
    return Trap("SetTavoChOverCurrentProt ", [&](qint16 &result) {
        result = SetTAVOParameter(intDeviceId, 0x84, -1, intChannel, lngValue);
    });
}

qint16 CDspProtocoll::SetTavoChDSPMode(qint16 intDeviceId, qint16 intChannel, qint32 lngValue)
{
    return Trap("SetTavoChDSPMode", [&](qint16 &result) {
        result = SetTAVOParameter(intDeviceId, 0x86, -1, intChannel, lngValue);
    });
}

qint16 CDspProtocoll::SetTavoChSafeModeThreshold(qint16 intDeviceId, qint16 intChannel, qint32 lngValue)
{
    return Trap("SetTavoChSafeModeThreshold", [&](qint16 &result) {
        result = SetTAVOParameter(intDeviceId, 0x88, -1, intChannel, lngValue);
    });
}

qint16 CDspProtocoll::SetTavoChRP(qint16 intDeviceId, qint16 intChannel, qint32 lngValue)
{
    return Trap("SetTavoChRP", [&](qint16 &result) {
        result = SetTAVOParameter(intDeviceId, 0x89, -1, intChannel, lngValue);
    });
}

qint16 CDspProtocoll::SetTavoChSafeMode(qint16 intDeviceId, qint16 intChannel, bool blnEnabled)
{
    return Trap("SetTavoChSafeMode", [&](qint16 &result) {
        result = SetTAVOParameter(intDeviceId, 0x87, -1, intChannel, blnEnabled ? 1 : 0);
    });
}

// ---------------------------------------------------------------------------
// Pressure model and the two loudspeaker models

qint16 CDspProtocoll::SetTavoChPressModeImpControlBW(qint16 intDeviceId, qint16 intChannel, float sngValue)
{
    return Trap("SetTavoChPressModeImpControlBW", [&](qint16 &result) {
        result = SetTAVOFloatParameter(intDeviceId, 0x90, -1, intChannel, sngValue);
    });
}

qint16 CDspProtocoll::SetTavoChPressModeImpControlAddedRE(qint16 intDeviceId, qint16 intChannel, float sngValue)
{
    return Trap("SetTavoChPressModeImpControlAddedRE", [&](qint16 &result) {
        result = SetTAVOFloatParameter(intDeviceId, 0x91, -1, intChannel, sngValue);
    });
}

qint16 CDspProtocoll::SetTavoChPressModePressControlBW(qint16 intDeviceId, qint16 intChannel, float sngValue)
{
    return Trap("SetTavoChPressModePressControlBW", [&](qint16 &result) {
        result = SetTAVOFloatParameter(intDeviceId, 0x92, -1, intChannel, sngValue);
    });
}

qint16 CDspProtocoll::SetTavoChPressModePressControlSlope(qint16 intDeviceId, qint16 intChannel, float sngValue)
{
    return Trap("SetTavoChPressModePressControlSlope", [&](qint16 &result) {
        result = SetTAVOFloatParameter(intDeviceId, 0x93, -1, intChannel, sngValue);
    });
}

qint16 CDspProtocoll::SetTavoChPressModePressControlGain(qint16 intDeviceId, qint16 intChannel, float sngValue)
{
    return Trap("SetTavoChPressModePressControlGain", [&](qint16 &result) {
        result = SetTAVOFloatParameter(intDeviceId, 0x94, -1, intChannel, sngValue);
    });
}

qint16 CDspProtocoll::SetTavoChSpeakerModeSoundSpeed(qint16 intDeviceId, qint16 intChannel, float sngValue)
{
    return Trap("SetTavoChSpeakerModeSoundSpeed", [&](qint16 &result) {
        result = SetTAVOFloatParameter(intDeviceId, 0x95, -1, intChannel, sngValue);
    });
}

qint16 CDspProtocoll::SetTavoChSpeakerModeRoMedium(qint16 intDeviceId, qint16 intChannel, float sngValue)
{
    return Trap("SetTavoChSpeakerModeRoMedium", [&](qint16 &result) {
        result = SetTAVOFloatParameter(intDeviceId, 0x96, -1, intChannel, sngValue);
    });
}

qint16 CDspProtocoll::SetTavoChSpeakerModeSpl(qint16 intDeviceId, qint16 intChannel, float sngValue)
{
    return Trap("SetTavoChSpeakerModeSpl", [&](qint16 &result) {
        result = SetTAVOFloatParameter(intDeviceId, 0x97, -1, intChannel, sngValue);
    });
}

qint16 CDspProtocoll::SetTavoChSpeakerModeRE(qint16 intDeviceId, qint16 intChannel, float sngValue)
{
    return Trap("SetTavoChSpeakerModeRE", [&](qint16 &result) {
        result = SetTAVOFloatParameter(intDeviceId, 0x98, -1, intChannel, sngValue);
    });
}

qint16 CDspProtocoll::SetTavoChSpeakerModeSD(qint16 intDeviceId, qint16 intChannel, float sngValue)
{
    return Trap("SetTavoChSpeakerModeSD", [&](qint16 &result) {
        result = SetTAVOFloatParameter(intDeviceId, 0x99, -1, intChannel, sngValue);
    });
}

qint16 CDspProtocoll::SetTavoChSpeakerModeReEff(qint16 intDeviceId, qint16 intChannel, float sngValue)
{
    return Trap("SetTavoChSpeakerModeReEff", [&](qint16 &result) {
        result = SetTAVOFloatParameter(intDeviceId, 0x9A, -1, intChannel, sngValue);
    });
}

qint16 CDspProtocoll::SetTavoChSpeakerModeEMCms(qint16 intDeviceId, qint16 intChannel, float sngValue)
{
    return Trap("SetTavoChSpeakerModeEMCMS", [&](qint16 &result) {
        result = SetTAVOFloatParameter(intDeviceId, 0x9B, -1, intChannel, sngValue);
    });
}

qint16 CDspProtocoll::SetTavoChSpeakerModeEMMms(qint16 intDeviceId, qint16 intChannel, float sngValue)
{
    return Trap("SetTavoChSpeakerModeEMMms", [&](qint16 &result) {
        result = SetTAVOFloatParameter(intDeviceId, 0x9C, -1, intChannel, sngValue);
    });
}

qint16 CDspProtocoll::SetTavoChSpeakerModeEMRms(qint16 intDeviceId, qint16 intChannel, float sngValue)
{
    return Trap("SetTavoChSpeakerModeEMRms", [&](qint16 &result) {
        result = SetTAVOFloatParameter(intDeviceId, 0x9D, -1, intChannel, sngValue);
    });
}

qint16 CDspProtocoll::SetTavoChSpeakerModeEMBl(qint16 intDeviceId, qint16 intChannel, float sngValue)
{
    return Trap("SetTavoChSpeakerModeEMBl", [&](qint16 &result) {
        result = SetTAVOFloatParameter(intDeviceId, 0x9E, -1, intChannel, sngValue);
    });
}

qint16 CDspProtocoll::SetTavoChSpeakerModeECmes(qint16 intDeviceId, qint16 intChannel, float sngValue)
{
    return Trap("SetTavoChSpeakerModeECmes", [&](qint16 &result) {
        result = SetTAVOFloatParameter(intDeviceId, 0x9F, -1, intChannel, sngValue);
    });
}

qint16 CDspProtocoll::SetTavoChSpeakerModeELCes(qint16 intDeviceId, qint16 intChannel, float sngValue)
{
    return Trap("SetTavoChSpeakerModeELCes", [&](qint16 &result) {
        result = SetTAVOFloatParameter(intDeviceId, 0xA0, -1, intChannel, sngValue);
    });
}

qint16 CDspProtocoll::SetTavoChSpeakerModeERe(qint16 intDeviceId, qint16 intChannel, float sngValue)
{
    return Trap("SetTavoChSpeakerModeERe", [&](qint16 &result) {
        result = SetTAVOFloatParameter(intDeviceId, 0xA1, -1, intChannel, sngValue);
    });
}

qint16 CDspProtocoll::SetTavoChPhysicalSpeakerModeSoundSpeed(qint16 intDeviceId, qint16 intChannel, float sngValue)
{
    return Trap("SetTavoChPhysicalSpeakerModeSoundSpeed", [&](qint16 &result) {
        result = SetTAVOFloatParameter(intDeviceId, 0xA2, -1, intChannel, sngValue);
    });
}

qint16 CDspProtocoll::SetTavoChPhysicalSpeakerModeRoMedium(qint16 intDeviceId, qint16 intChannel, float sngValue)
{
    return Trap("SetTavoChPhysicalSpeakerModeRoMedium", [&](qint16 &result) {
        result = SetTAVOFloatParameter(intDeviceId, 0xA3, -1, intChannel, sngValue);
    });
}

qint16 CDspProtocoll::SetTavoChPhysicalSpeakerModeSpl(qint16 intDeviceId, qint16 intChannel, float sngValue)
{
    return Trap("SetTavoChPhysicalSpeakerModeSpl", [&](qint16 &result) {
        result = SetTAVOFloatParameter(intDeviceId, 0xA4, -1, intChannel, sngValue);
    });
}

qint16 CDspProtocoll::SetTavoChPhysicalSpeakerModeRE(qint16 intDeviceId, qint16 intChannel, float sngValue)
{
    return Trap("SetTavoChPhysicalSpeakerModeRE", [&](qint16 &result) {
        result = SetTAVOFloatParameter(intDeviceId, 0xA5, -1, intChannel, sngValue);
    });
}

qint16 CDspProtocoll::SetTavoChPhysicalSpeakerModeSD(qint16 intDeviceId, qint16 intChannel, float sngValue)
{
    return Trap("SetTavoChPhysicalSpeakerModeSD", [&](qint16 &result) {
        result = SetTAVOFloatParameter(intDeviceId, 0xA6, -1, intChannel, sngValue);
    });
}

qint16 CDspProtocoll::SetTavoChPhysicalSpeakerModeReEff(qint16 intDeviceId, qint16 intChannel, float sngValue)
{
    return Trap("SetTavoChPhysicalSpeakerModeReEff", [&](qint16 &result) {
        result = SetTAVOFloatParameter(intDeviceId, 0xA7, -1, intChannel, sngValue);
    });
}

qint16 CDspProtocoll::SetTavoChPhysicalSpeakerModeEMCms(qint16 intDeviceId, qint16 intChannel, float sngValue)
{
    return Trap("SetTavoChPhysicalSpeakerModeEMCms", [&](qint16 &result) {
        result = SetTAVOFloatParameter(intDeviceId, 0xA8, -1, intChannel, sngValue);
    });
}

qint16 CDspProtocoll::SetTavoChPhysicalSpeakerModeEMMms(qint16 intDeviceId, qint16 intChannel, float sngValue)
{
    return Trap("SetTavoChPhysicalSpeakerModeEMMms", [&](qint16 &result) {
        result = SetTAVOFloatParameter(intDeviceId, 0xA9, -1, intChannel, sngValue);
    });
}

qint16 CDspProtocoll::SetTavoChPhysicalSpeakerModeEMRms(qint16 intDeviceId, qint16 intChannel, float sngValue)
{
    return Trap("SetTavoChPhysicalSpeakerModeEMRms", [&](qint16 &result) {
        result = SetTAVOFloatParameter(intDeviceId, 0xAA, -1, intChannel, sngValue);
    });
}

qint16 CDspProtocoll::SetTavoChPhysicalSpeakerModeEMBl(qint16 intDeviceId, qint16 intChannel, float sngValue)
{
    return Trap("SetTavoChPhysicalSpeakerModeEMBl", [&](qint16 &result) {
        result = SetTAVOFloatParameter(intDeviceId, 0xAB, -1, intChannel, sngValue);
    });
}

qint16 CDspProtocoll::SetTavoChPhysicalSpeakerModeECmes(qint16 intDeviceId, qint16 intChannel, float sngValue)
{
    return Trap("SetTavoChPhysicalSpeakerModeECmes", [&](qint16 &result) {
        result = SetTAVOFloatParameter(intDeviceId, 0xAC, -1, intChannel, sngValue);
    });
}

qint16 CDspProtocoll::SetTavoChPhysicalSpeakerModeELCes(qint16 intDeviceId, qint16 intChannel, float sngValue)
{
    return Trap("SetTavoChPhysicalSpeakerModeELCes", [&](qint16 &result) {
        result = SetTAVOFloatParameter(intDeviceId, 0xAD, -1, intChannel, sngValue);
    });
}

qint16 CDspProtocoll::SetTavoChPhysicalSpeakerModeERe(qint16 intDeviceId, qint16 intChannel, float sngValue)
{
    return Trap("SetTavoChPhysicalSpeakerModeERe", [&](qint16 &result) {
        result = SetTAVOFloatParameter(intDeviceId, 0xAE, -1, intChannel, sngValue);
    });
}

// ---------------------------------------------------------------------------
// Spare parameters and equalizer coefficients

qint16 CDspProtocoll::SetTavoChSpareParam(qint16 intDeviceId, qint16 intChannel, qint16 intSpareNumber,
                                          float sngValue)
{
    return Trap("SetTavoChSpareParam", [&](qint16 &result) {
        result = SetTAVOFloatParameter(intDeviceId, 0xBF, intSpareNumber, intChannel, sngValue);
    });
}

qint16 CDspProtocoll::SetTAVOChEqParams(qint16 intDeviceId, qint16 intChannel, qint32 lngEqNumber, double dblValueA1,
                                        double dblValueA2, double dblValueB0, double dblValueB1, double dblValueB2)
{
    return Trap("SetTAVOChEqParams", [&](qint16 &result) {
        const QList<float> coefficients{ToSingle(dblValueA1), ToSingle(dblValueA2), ToSingle(dblValueB0),
                                        ToSingle(dblValueB1), ToSingle(dblValueB2)};
        result = SetTAVOFloatParameters(intDeviceId, 0x06, std::clamp(lngEqNumber, 0, 15), intChannel, coefficients);
    });
}
