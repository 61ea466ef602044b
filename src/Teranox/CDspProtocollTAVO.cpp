// The TAVO channel setters: one parameter each, target "04", nothing read
// back; each is one row of ParameterTable.h.
#include "CDspProtocoll.h"
#include "ProtocolConst.h"

#include <algorithm>

using namespace ProtocolConst;

// ---------------------------------------------------------------------------
// Limiters

qint16 CDspProtocoll::SetTavoChLimiterEnable(qint16 d, qint16 c, qint32 i, qint32 v)
{ return SetParameter(ParamRow::SetTavoChLimiterEnable, d, c, i, v); }
// The index picks the limiter, 0 to 7. An index outside that range is not moved to the nearest end
// but becomes 0, so 9 writes to limiter 0.
qint16 CDspProtocoll::SetTavoChLimiterThreshold(qint16 d, qint16 c, qint32 i, qint32 v)
{ return SetParameter(ParamRow::SetTavoChLimiterThreshold, d, c, i, v); }
// The row sets neither limits nor a scale, so the number reaches the device as the caller gives
// it.
qint16 CDspProtocoll::SetTavoChLimiterFilterDetectorCutoff(qint16 d, qint16 c, qint32 i, qint32 v)
{ return SetParameter(ParamRow::SetTavoChLimiterFilterDetectorCutoff, d, c, i, v); }
// Unlike SetTAVOChGain, whose row limits the value to -40..20 and multiplies it by 10, this one
// does neither. The caller has to pass the number in the unit the device expects.
qint16 CDspProtocoll::SetTavoChLimiterGain(qint16 d, qint16 c, qint32 i, qint32 v)
{ return SetParameter(ParamRow::SetTavoChLimiterGain, d, c, i, v); }
qint16 CDspProtocoll::SetTavoChLimiterAttackTime(qint16 d, qint16 c, qint32 i, qint32 v)
{ return SetParameter(ParamRow::SetTavoChLimiterAttackTime, d, c, i, v); }
// Attack and decay are separate parameters, 0xC4 and 0xC5, so changing both takes two calls, and
// the second may fail after the first has taken effect.
qint16 CDspProtocoll::SetTavoChLimiterDecayTime(qint16 d, qint16 c, qint32 i, qint32 v)
{ return SetParameter(ParamRow::SetTavoChLimiterDecayTime, d, c, i, v); }

// ---------------------------------------------------------------------------
// Whole-number channel parameters

qint16 CDspProtocoll::SetTavoChESaveThreshold(qint16 d, qint16 c, qint32 v)
{ return SetParameter(ParamRow::SetTavoChESaveThreshold, d, c, -1, v); }
// The -1 stands for no index. The row's index kind is None, which gives -1 whatever is passed, and
// the field is then left out of the request.
qint16 CDspProtocoll::SetTavoChESaveSleepingTimes(qint16 d, qint16 c, qint32 v)
{ return SetParameter(ParamRow::SetTavoChESaveSleepingTimes, d, c, -1, v); }
qint16 CDspProtocoll::SetTavoChOverCurrentProt(qint16 d, qint16 c, qint32 v)
{ return SetParameter(ParamRow::SetTavoChOverCurrentProt, d, c, -1, v); }
qint16 CDspProtocoll::SetTavoChDSPMode(qint16 d, qint16 c, qint32 v)
{ return SetParameter(ParamRow::SetTavoChDSPMode, d, c, -1, v); }
// The bool becomes 0 or 1 and then goes the same way as the whole numbers, with the full value
// width of 8 hexadecimal digits.
qint16 CDspProtocoll::SetTavoChSafeMode(qint16 d, qint16 c, bool v)
{ return SetParameter(ParamRow::SetTavoChSafeMode, d, c, -1, v); }
// Writes parameter 0x88 only. The switch of SetTavoChSafeMode is 0x87 and keeps its state, so a
// new threshold does not turn the mode on.
qint16 CDspProtocoll::SetTavoChSafeModeThreshold(qint16 d, qint16 c, qint32 v)
{ return SetParameter(ParamRow::SetTavoChSafeModeThreshold, d, c, -1, v); }
// The last of the whole-number setters. The parameters from here on go out as 32-bit floats and
// keep their fractions.
qint16 CDspProtocoll::SetTavoChRP(qint16 d, qint16 c, qint32 v)
{ return SetParameter(ParamRow::SetTavoChRP, d, c, -1, v); }

// ---------------------------------------------------------------------------
// Pressure model and the two loudspeaker models

qint16 CDspProtocoll::SetTavoChPressModeImpControlBW(qint16 d, qint16 c, float v)
{ return SetParameterAsFloat(ParamRow::SetTavoChPressModeImpControlBW, d, c, -1, v); }
// The rows of this group have no limits and no scale, so a range check, where one is wanted,
// belongs to the caller.
qint16 CDspProtocoll::SetTavoChPressModeImpControlAddedRE(qint16 d, qint16 c, float v)
{ return SetParameterAsFloat(ParamRow::SetTavoChPressModeImpControlAddedRE, d, c, -1, v); }
// Not to be mixed up with SetTavoChPressModeImpControlBW: the names differ in one word, and the
// ids are 0x92 here and 0x90 there.
qint16 CDspProtocoll::SetTavoChPressModePressControlBW(qint16 d, qint16 c, float v)
{ return SetParameterAsFloat(ParamRow::SetTavoChPressModePressControlBW, d, c, -1, v); }
qint16 CDspProtocoll::SetTavoChPressModePressControlSlope(qint16 d, qint16 c, float v)
{ return SetParameterAsFloat(ParamRow::SetTavoChPressModePressControlSlope, d, c, -1, v); }
qint16 CDspProtocoll::SetTavoChPressModePressControlGain(qint16 d, qint16 c, float v)
{ return SetParameterAsFloat(ParamRow::SetTavoChPressModePressControlGain, d, c, -1, v); }
// First of the thirteen parameters of the model in use, with the ids 0x95 to 0xA1. The setters
// below follow the order of the ids, and the physical model repeats that order.
qint16 CDspProtocoll::SetTavoChSpeakerModeSoundSpeed(qint16 d, qint16 c, float v)
{ return SetParameterAsFloat(ParamRow::SetTavoChSpeakerModeSoundSpeed, d, c, -1, v); }
qint16 CDspProtocoll::SetTavoChSpeakerModeRoMedium(qint16 d, qint16 c, float v)
{ return SetParameterAsFloat(ParamRow::SetTavoChSpeakerModeRoMedium, d, c, -1, v); }
qint16 CDspProtocoll::SetTavoChSpeakerModeSpl(qint16 d, qint16 c, float v)
{ return SetParameterAsFloat(ParamRow::SetTavoChSpeakerModeSpl, d, c, -1, v); }
// RE (0x98), ReEff (0x9A) and ERe (0xA1) are three different parameters with similar names. Check
// the row when adding a call.
qint16 CDspProtocoll::SetTavoChSpeakerModeRE(qint16 d, qint16 c, float v)
{ return SetParameterAsFloat(ParamRow::SetTavoChSpeakerModeRE, d, c, -1, v); }
qint16 CDspProtocoll::SetTavoChSpeakerModeSD(qint16 d, qint16 c, float v)
{ return SetParameterAsFloat(ParamRow::SetTavoChSpeakerModeSD, d, c, -1, v); }
qint16 CDspProtocoll::SetTavoChSpeakerModeReEff(qint16 d, qint16 c, float v)
{ return SetParameterAsFloat(ParamRow::SetTavoChSpeakerModeReEff, d, c, -1, v); }
qint16 CDspProtocoll::SetTavoChSpeakerModeEMCms(qint16 d, qint16 c, float v)
{ return SetParameterAsFloat(ParamRow::SetTavoChSpeakerModeEMCms, d, c, -1, v); }
qint16 CDspProtocoll::SetTavoChSpeakerModeEMMms(qint16 d, qint16 c, float v)
{ return SetParameterAsFloat(ParamRow::SetTavoChSpeakerModeEMMms, d, c, -1, v); }
qint16 CDspProtocoll::SetTavoChSpeakerModeEMRms(qint16 d, qint16 c, float v)
{ return SetParameterAsFloat(ParamRow::SetTavoChSpeakerModeEMRms, d, c, -1, v); }
qint16 CDspProtocoll::SetTavoChSpeakerModeEMBl(qint16 d, qint16 c, float v)
{ return SetParameterAsFloat(ParamRow::SetTavoChSpeakerModeEMBl, d, c, -1, v); }
qint16 CDspProtocoll::SetTavoChSpeakerModeECmes(qint16 d, qint16 c, float v)
{ return SetParameterAsFloat(ParamRow::SetTavoChSpeakerModeECmes, d, c, -1, v); }
qint16 CDspProtocoll::SetTavoChSpeakerModeELCes(qint16 d, qint16 c, float v)
{ return SetParameterAsFloat(ParamRow::SetTavoChSpeakerModeELCes, d, c, -1, v); }
// Ends the model in use with id 0xA1; the next id, 0xA2, already belongs to the physical model.
qint16 CDspProtocoll::SetTavoChSpeakerModeERe(qint16 d, qint16 c, float v)
{ return SetParameterAsFloat(ParamRow::SetTavoChSpeakerModeERe, d, c, -1, v); }
// The physical model has its own set of ids, each 13 above its twin: 0x95 + 13 gives 0xA2 here.
// Writing one model leaves the other as it is, so a value meant for both needs both setters.
qint16 CDspProtocoll::SetTavoChPhysicalSpeakerModeSoundSpeed(qint16 d, qint16 c, float v)
{ return SetParameterAsFloat(ParamRow::SetTavoChPhysicalSpeakerModeSoundSpeed, d, c, -1, v); }
qint16 CDspProtocoll::SetTavoChPhysicalSpeakerModeRoMedium(qint16 d, qint16 c, float v)
{ return SetParameterAsFloat(ParamRow::SetTavoChPhysicalSpeakerModeRoMedium, d, c, -1, v); }
qint16 CDspProtocoll::SetTavoChPhysicalSpeakerModeSpl(qint16 d, qint16 c, float v)
{ return SetParameterAsFloat(ParamRow::SetTavoChPhysicalSpeakerModeSpl, d, c, -1, v); }
// Twin of SetTavoChSpeakerModeRE, with id 0x98 + 13 = 0xA5.
qint16 CDspProtocoll::SetTavoChPhysicalSpeakerModeRE(qint16 d, qint16 c, float v)
{ return SetParameterAsFloat(ParamRow::SetTavoChPhysicalSpeakerModeRE, d, c, -1, v); }
qint16 CDspProtocoll::SetTavoChPhysicalSpeakerModeSD(qint16 d, qint16 c, float v)
{ return SetParameterAsFloat(ParamRow::SetTavoChPhysicalSpeakerModeSD, d, c, -1, v); }
qint16 CDspProtocoll::SetTavoChPhysicalSpeakerModeReEff(qint16 d, qint16 c, float v)
{ return SetParameterAsFloat(ParamRow::SetTavoChPhysicalSpeakerModeReEff, d, c, -1, v); }
// Logs under its own name, unlike its twin in the model in use, whose log name ends in capitals. A
// search of the log has to allow for both spellings.
qint16 CDspProtocoll::SetTavoChPhysicalSpeakerModeEMCms(qint16 d, qint16 c, float v)
{ return SetParameterAsFloat(ParamRow::SetTavoChPhysicalSpeakerModeEMCms, d, c, -1, v); }
qint16 CDspProtocoll::SetTavoChPhysicalSpeakerModeEMMms(qint16 d, qint16 c, float v)
{ return SetParameterAsFloat(ParamRow::SetTavoChPhysicalSpeakerModeEMMms, d, c, -1, v); }
qint16 CDspProtocoll::SetTavoChPhysicalSpeakerModeEMRms(qint16 d, qint16 c, float v)
{ return SetParameterAsFloat(ParamRow::SetTavoChPhysicalSpeakerModeEMRms, d, c, -1, v); }
qint16 CDspProtocoll::SetTavoChPhysicalSpeakerModeEMBl(qint16 d, qint16 c, float v)
{ return SetParameterAsFloat(ParamRow::SetTavoChPhysicalSpeakerModeEMBl, d, c, -1, v); }
qint16 CDspProtocoll::SetTavoChPhysicalSpeakerModeECmes(qint16 d, qint16 c, float v)
{ return SetParameterAsFloat(ParamRow::SetTavoChPhysicalSpeakerModeECmes, d, c, -1, v); }
qint16 CDspProtocoll::SetTavoChPhysicalSpeakerModeELCes(qint16 d, qint16 c, float v)
{ return SetParameterAsFloat(ParamRow::SetTavoChPhysicalSpeakerModeELCes, d, c, -1, v); }
// Last of the physical model, with id 0xA1 + 13 = 0xAE. Another parameter added to the model in
// use would move the offset and with it every id of this group.
qint16 CDspProtocoll::SetTavoChPhysicalSpeakerModeERe(qint16 d, qint16 c, float v)
{ return SetParameterAsFloat(ParamRow::SetTavoChPhysicalSpeakerModeERe, d, c, -1, v); }

// ---------------------------------------------------------------------------
// Spare parameters and equalizer coefficients

qint16 CDspProtocoll::SetTavoChSpareParam(qint16 d, qint16 c, qint16 i, float v)
{ return SetParameterAsFloat(ParamRow::SetTavoChSpareParam, d, c, i, v); }

// Writes the five coefficients of one equalizer filter together. It has no row in the table,
// because a row describes a single value, so the limiting of the index and the conversion to float
// are done here.
qint16 CDspProtocoll::SetTAVOChEqParams(qint16 intDeviceId, qint16 intChannel, qint32 lngEqNumber, double dblValueA1,
                                        double dblValueA2, double dblValueB0, double dblValueB1, double dblValueB2)
{
    return Trap("SetTAVOChEqParams", [&](qint16 &result) {
        // The order is fixed by the parameter: A1, A2, B0, B1, B2. All five are converted before
        // the call, so an exception in any conversion leaves the whole filter unsent. Single
        // precision keeps about seven significant digits of each double.
        const QList<float> coefficients{ToSingle(dblValueA1), ToSingle(dblValueA2), ToSingle(dblValueB0),
                                        ToSingle(dblValueB1), ToSingle(dblValueB2)};
        // An out-of-range filter number goes to the nearest end: 20 writes filter 15 and -3 writes
        // filter 0. The limiter setters treat such an index differently and fall back to 0.
        result = SetTAVOFloatParameters(intDeviceId, ParamId::EqBiquad, std::clamp(lngEqNumber, 0, 15), intChannel,
                                        coefficients);
    });
}
