// The per-channel parameter members: each is one row of ParameterTable.h over
// the generic SetParameter and GetParameter.
#include "CDspProtocoll.h"
#include "ProtocolConst.h"

// ---------------------------------------------------------------------------
// R-series channel parameters

qint16 CDspProtocoll::SetPhase(qint16 d, qint16 c, bool v)
{ return SetParameter(ParamRow::SetPhase, d, c, -1, v); }
// The value comes back through v, which GetParameter receives by reference, while the returned
// qint16 is only the status of the exchange. Callers have to look at the status before they rely
// on v.
qint16 CDspProtocoll::GetPhase(qint16 d, qint16 c, bool &v)
{ return GetParameter(ParamRow::GetPhase, d, c, -1, v); }
// Both d and c are qint16 and are forwarded in that order, so a call with the two swapped still
// compiles and simply addresses something else.
qint16 CDspProtocoll::SetChDelay(qint16 d, qint16 c, qint32 v)
{ return SetParameter(ParamRow::SetChDelay, d, c, -1, v); }
// A non-const qint32 reference binds only to a qint32 variable. Changing the type here therefore
// breaks callers at compile time, whereas changing the type in the setter converts silently.
qint16 CDspProtocoll::GetChDelay(qint16 d, qint16 c, qint32 &v)
{ return GetParameter(ParamRow::GetChDelay, d, c, -1, v); }
// Because v is a bool, a caller's number is reduced before the row sees it: 0 becomes false, and 1
// or 180 both become true.
qint16 CDspProtocoll::SetChLimiterOn(qint16 d, qint16 c, bool v)
{ return SetParameter(ParamRow::SetChLimiterOn, d, c, -1, v); }
qint16 CDspProtocoll::GetChLimiterOn(qint16 d, qint16 c, bool &v)
{ return GetParameter(ParamRow::GetChLimiterOn, d, c, -1, v); }
// Reading and writing use separate rows, so a change to the SetChLimiterThreshold row does not
// carry over to GetChLimiterThreshold. Keep both in step when a parameter's format changes.
qint16 CDspProtocoll::SetChLimiterThreshold(qint16 d, qint16 c, qint32 v)
{ return SetParameter(ParamRow::SetChLimiterThreshold, d, c, -1, v); }
qint16 CDspProtocoll::GetChLimiterThreshold(qint16 d, qint16 c, qint32 &v)
{ return GetParameter(ParamRow::GetChLimiterThreshold, d, c, -1, v); }
// The -1 fills the index position of SetParameter for a parameter that exists once per channel.
// The band and crossover members below put their i there instead.
qint16 CDspProtocoll::SetChLimiterAttack(qint16 d, qint16 c, qint32 v)
{ return SetParameter(ParamRow::SetChLimiterAttack, d, c, -1, v); }
qint16 CDspProtocoll::GetChLimiterAttack(qint16 d, qint16 c, qint32 &v)
{ return GetParameter(ParamRow::GetChLimiterAttack, d, c, -1, v); }
qint16 CDspProtocoll::SetChLimiterDecay(qint16 d, qint16 c, qint32 v)
{ return SetParameter(ParamRow::SetChLimiterDecay, d, c, -1, v); }
qint16 CDspProtocoll::GetChLimiterDecay(qint16 d, qint16 c, qint32 &v)
{ return GetParameter(ParamRow::GetChLimiterDecay, d, c, -1, v); }
// This delay has its own row, apart from SetChDelay. The signatures are the same, so only the row
// name decides which of the two delays is written.
qint16 CDspProtocoll::SetChAuxDelay(qint16 d, qint16 c, qint32 v)
{ return SetParameter(ParamRow::SetChAuxDelay, d, c, -1, v); }
// The gain is written as a double, so a fraction such as -3.5 reaches SetParameter intact; an
// integer argument is widened without loss.
qint16 CDspProtocoll::SetChGain(qint16 d, qint16 c, double v)
{ return SetParameter(ParamRow::SetChGain, d, c, -1, v); }
// The read side delivers a qint32, unlike the double that SetChGain takes. One variable cannot
// serve both calls, since a double does not bind to this reference.
qint16 CDspProtocoll::GetChGain(qint16 d, qint16 c, qint32 &v)
{ return GetParameter(ParamRow::GetChGain, d, c, -1, v); }
qint16 CDspProtocoll::SetChDampingFactor(qint16 d, qint16 c, double v)
{ return SetParameter(ParamRow::SetChDampingFactor, d, c, -1, v); }
// Here the write and read types agree, so a double that was read can be passed back to
// SetChDampingFactor without conversion.
qint16 CDspProtocoll::GetChDampingFactor(qint16 d, qint16 c, double &v)
{ return GetParameter(ParamRow::GetChDampingFactor, d, c, -1, v); }
qint16 CDspProtocoll::SetChDampingMode(qint16 d, qint16 c, qint32 v)
{ return SetParameter(ParamRow::SetChDampingMode, d, c, -1, v); }
qint16 CDspProtocoll::GetChDampingMode(qint16 d, qint16 c, qint32 &v)
{ return GetParameter(ParamRow::GetChDampingMode, d, c, -1, v); }
// Writing takes no index and passes -1, so one value is set for the channel as a whole.
qint16 CDspProtocoll::SetChFiltersDefinition(qint16 d, qint16 c, qint32 v)
{ return SetParameter(ParamRow::SetChFiltersDefinition, d, c, -1, v); }
// Unlike the write, the read needs an index i, placed before v. Both can be qint32 variables, so
// swapping them compiles, and the result would then land in the variable meant as the index.
qint16 CDspProtocoll::GetChFiltersDefinition(qint16 d, qint16 c, qint32 i, qint32 &v)
{ return GetParameter(ParamRow::GetChFiltersDefinition, d, c, i, v); }
qint16 CDspProtocoll::SetChPeakHoldTime(qint16 d, qint16 c, qint32 v)
{ return SetParameter(ParamRow::SetChPeakHoldTime, d, c, -1, v); }
qint16 CDspProtocoll::GetChPeakHoldTime(qint16 d, qint16 c, qint32 &v)
{ return GetParameter(ParamRow::GetChPeakHoldTime, d, c, -1, v); }
// Peak hold and peak decay are whole numbers: a caller's 2.7 arrives as 2, because the conversion
// to qint32 cuts the fraction before SetParameter is reached.
qint16 CDspProtocoll::SetChPeakDecayTime(qint16 d, qint16 c, qint32 v)
{ return SetParameter(ParamRow::SetChPeakDecayTime, d, c, -1, v); }
qint16 CDspProtocoll::GetChPeakDecayTime(qint16 d, qint16 c, qint32 &v)
{ return GetParameter(ParamRow::GetChPeakDecayTime, d, c, -1, v); }

// The amplifier has no such parameter: nothing is sent.
qint16 CDspProtocoll::SetChDecay(qint16, qint16, qint32)
{
    // The caller gets the same OK as for a successful write, so a sequence that sets many
    // parameters and stops at the first error goes on past this one. The limiter, power limiter
    // and peak decay members are different parameters and do send.
    return ProtocolConst::OK;
}

// ---------------------------------------------------------------------------
// R-series band and crossover parameters

qint16 CDspProtocoll::SetChEqActive(qint16 d, qint16 c, qint32 i, bool v)
{ return SetParameter(ParamRow::SetChEqActive, d, c, i, v); }
qint16 CDspProtocoll::GetChEqActive(qint16 d, qint16 c, qint32 i, bool &v)
{ return GetParameter(ParamRow::GetChEqActive, d, c, i, v); }
// Index and value are both qint32, with the index first. SetChEqType(1, 2, 3, 0) gives item 3 the
// value 0; with the last two swapped, item 0 would get 3.
qint16 CDspProtocoll::SetChEqType(qint16 d, qint16 c, qint32 i, qint32 v)
{ return SetParameter(ParamRow::SetChEqType, d, c, i, v); }
qint16 CDspProtocoll::GetChEqType(qint16 d, qint16 c, qint32 i, qint32 &v)
{ return GetParameter(ParamRow::GetChEqType, d, c, i, v); }
// The frequency is a whole number here, so 1000.5 is cut to 1000. SetChEqFloatFreq is the member
// that keeps the fraction.
qint16 CDspProtocoll::SetChEqFreq(qint16 d, qint16 c, qint32 i, qint32 v)
{ return SetParameter(ParamRow::SetChEqFreq, d, c, i, v); }
qint16 CDspProtocoll::GetChEqFreq(qint16 d, qint16 c, qint32 i, qint32 &v)
{ return GetParameter(ParamRow::GetChEqFreq, d, c, i, v); }
// Q is a double in both directions, so a value such as 0.7 survives the call; with a qint32
// parameter it would become 0.
qint16 CDspProtocoll::SetChEqQ(qint16 d, qint16 c, qint32 i, double v)
{ return SetParameter(ParamRow::SetChEqQ, d, c, i, v); }
qint16 CDspProtocoll::GetChEqQ(qint16 d, qint16 c, qint32 i, double &v)
{ return GetParameter(ParamRow::GetChEqQ, d, c, i, v); }
qint16 CDspProtocoll::SetChEqGain(qint16 d, qint16 c, qint32 i, double v)
{ return SetParameter(ParamRow::SetChEqGain, d, c, i, v); }
qint16 CDspProtocoll::GetChEqGain(qint16 d, qint16 c, qint32 i, double &v)
{ return GetParameter(ParamRow::GetChEqGain, d, c, i, v); }
// The equalizer slope is a double, while the crossover slope below is a qint32. Do not merge the
// two signatures, or fractions would be lost on this side.
qint16 CDspProtocoll::SetChEqSlope(qint16 d, qint16 c, qint32 i, double v)
{ return SetParameter(ParamRow::SetChEqSlope, d, c, i, v); }

// A crossover index and an equalizer index may be the same number: what separates them is the row,
// not i. Index 0 with this row and index 0 with SetChEqActive address different parameters.
qint16 CDspProtocoll::SetChXOverActive(qint16 d, qint16 c, qint32 i, bool v)
{ return SetParameter(ParamRow::SetChXOverActive, d, c, i, v); }
qint16 CDspProtocoll::GetChXOverActive(qint16 d, qint16 c, qint32 i, bool &v)
{ return GetParameter(ParamRow::GetChXOverActive, d, c, i, v); }
qint16 CDspProtocoll::SetChXOverAlignment(qint16 d, qint16 c, qint32 i, qint32 v)
{ return SetParameter(ParamRow::SetChXOverAlignment, d, c, i, v); }
qint16 CDspProtocoll::GetChXOverAlignment(qint16 d, qint16 c, qint32 i, qint32 &v)
{ return GetParameter(ParamRow::GetChXOverAlignment, d, c, i, v); }
qint16 CDspProtocoll::SetChXOverSlope(qint16 d, qint16 c, qint32 i, qint32 v)
{ return SetParameter(ParamRow::SetChXOverSlope, d, c, i, v); }
qint16 CDspProtocoll::GetChXOverSlope(qint16 d, qint16 c, qint32 i, qint32 &v)
{ return GetParameter(ParamRow::GetChXOverSlope, d, c, i, v); }
// The cut-off is a qint32 on both the write and the read, so a value read back can be written
// again unchanged.
qint16 CDspProtocoll::SetChXOverCutOff(qint16 d, qint16 c, qint32 i, qint32 v)
{ return SetParameter(ParamRow::SetChXOverCutOff, d, c, i, v); }
qint16 CDspProtocoll::GetChXOverCutOff(qint16 d, qint16 c, qint32 i, qint32 &v)
{ return GetParameter(ParamRow::GetChXOverCutOff, d, c, i, v); }

// ---------------------------------------------------------------------------
// TAVO channel, band and crossover parameters

qint16 CDspProtocoll::SetTAVOPhase(qint16 d, qint16 c, bool v)
{ return SetParameter(ParamRow::SetTAVOPhase, d, c, -1, v); }
// The signature equals that of SetChDelay and only the row differs. The compiler cannot tell the
// two device families apart, so the caller must choose the member that fits the connected
// amplifier.
qint16 CDspProtocoll::SetTAVOChDelay(qint16 d, qint16 c, qint32 v)
{ return SetParameter(ParamRow::SetTAVOChDelay, d, c, -1, v); }
qint16 CDspProtocoll::SetTAVOChGain(qint16 d, qint16 c, double v)
{ return SetParameter(ParamRow::SetTAVOChGain, d, c, -1, v); }
// The three gate parameters are doubles, the hold time included, although the peak hold time of
// the R-series is a qint32.
qint16 CDspProtocoll::SetTAVOChGateHoldTime(qint16 d, qint16 c, double v)
{ return SetParameter(ParamRow::SetTAVOChGateHoldTime, d, c, -1, v); }
qint16 CDspProtocoll::SetTAVOChGateThreshold(qint16 d, qint16 c, double v)
{ return SetParameter(ParamRow::SetTAVOChGateThreshold, d, c, -1, v); }
qint16 CDspProtocoll::SetTAVOChGateAttenuation(qint16 d, qint16 c, double v)
{ return SetParameter(ParamRow::SetTAVOChGateAttenuation, d, c, -1, v); }
qint16 CDspProtocoll::SetTAVOChEqActive(qint16 d, qint16 c, qint32 i, bool v)
{ return SetParameter(ParamRow::SetTAVOChEqActive, d, c, i, v); }
qint16 CDspProtocoll::SetTAVOChEqType(qint16 d, qint16 c, qint32 i, qint32 v)
{ return SetParameter(ParamRow::SetTAVOChEqType, d, c, i, v); }
// This and the other SetChEqFloat members belong to the TAVO group even though their names lack
// the prefix. They take doubles, so 1000.5 is passed on as it is.
qint16 CDspProtocoll::SetChEqFloatFreq(qint16 d, qint16 c, qint32 i, double v)
{ return SetParameter(ParamRow::SetChEqFloatFreq, d, c, i, v); }
qint16 CDspProtocoll::SetChEqFloatQ(qint16 d, qint16 c, qint32 i, double v)
{ return SetParameter(ParamRow::SetChEqFloatQ, d, c, i, v); }
qint16 CDspProtocoll::SetChEqFloatGain(qint16 d, qint16 c, qint32 i, double v)
{ return SetParameter(ParamRow::SetChEqFloatGain, d, c, i, v); }
// Three members write a band gain with the same signature: SetChEqGain, SetChEqFloatGain and this
// one. Each has its own row, so replacing one by another compiles but selects a different table
// entry.
qint16 CDspProtocoll::SetTAVOChEqGain(qint16 d, qint16 c, qint32 i, double v)
{ return SetParameter(ParamRow::SetTAVOChEqGain, d, c, i, v); }
qint16 CDspProtocoll::SetChEqFloatSlope(qint16 d, qint16 c, qint32 i, double v)
{ return SetParameter(ParamRow::SetChEqFloatSlope, d, c, i, v); }
qint16 CDspProtocoll::SetTAVOChXOverActive(qint16 d, qint16 c, qint32 i, bool v)
{ return SetParameter(ParamRow::SetTAVOChXOverActive, d, c, i, v); }
qint16 CDspProtocoll::SetTAVOChXOverAlignment(qint16 d, qint16 c, qint32 i, qint32 v)
{ return SetParameter(ParamRow::SetTAVOChXOverAlignment, d, c, i, v); }
qint16 CDspProtocoll::SetTAVOChXOverSlope(qint16 d, qint16 c, qint32 i, qint32 v)
{ return SetParameter(ParamRow::SetTAVOChXOverSlope, d, c, i, v); }
// Unlike the band frequency in SetChEqFloatFreq, the TAVO cut-off stays a whole number: 80.5 is
// passed on as 80.
qint16 CDspProtocoll::SetTAVOChXOverCutOff(qint16 d, qint16 c, qint32 i, qint32 v)
{ return SetParameter(ParamRow::SetTAVOChXOverCutOff, d, c, i, v); }

// ---------------------------------------------------------------------------
// R-series power limiter

qint16 CDspProtocoll::SetChPowerLimiterOn(qint16 d, qint16 c, bool v)
{ return SetParameter(ParamRow::SetChPowerLimiterOn, d, c, -1, v); }
// The power limiter has its own switch, threshold, attack and decay rows. Reading or changing them
// does not go through the rows of the SetChLimiter members.
qint16 CDspProtocoll::GetChPowerLimiterOn(qint16 d, qint16 c, bool &v)
{ return GetParameter(ParamRow::GetChPowerLimiterOn, d, c, -1, v); }
qint16 CDspProtocoll::SetChPowerLimiterThreshold(qint16 d, qint16 c, qint32 v)
{ return SetParameter(ParamRow::SetChPowerLimiterThreshold, d, c, -1, v); }
qint16 CDspProtocoll::GetChPowerLimiterThreshold(qint16 d, qint16 c, qint32 &v)
{ return GetParameter(ParamRow::GetChPowerLimiterThreshold, d, c, -1, v); }
qint16 CDspProtocoll::SetChPowerLimiterAttack(qint16 d, qint16 c, qint32 v)
{ return SetParameter(ParamRow::SetChPowerLimiterAttack, d, c, -1, v); }
qint16 CDspProtocoll::GetChPowerLimiterAttack(qint16 d, qint16 c, qint32 &v)
{ return GetParameter(ParamRow::GetChPowerLimiterAttack, d, c, -1, v); }
qint16 CDspProtocoll::SetChPowerLimiterDecay(qint16 d, qint16 c, qint32 v)
{ return SetParameter(ParamRow::SetChPowerLimiterDecay, d, c, -1, v); }
qint16 CDspProtocoll::GetChPowerLimiterDecay(qint16 d, qint16 c, qint32 &v)
{ return GetParameter(ParamRow::GetChPowerLimiterDecay, d, c, -1, v); }
