#pragma once
// The parameters of the 'x' sub-protocol as table rows.
//
// A row tells everything a one-parameter member of CDspProtocoll does: the
// name its errors are logged under, how the request is built (target and
// value width), the parameter id, how the index is chosen, the limits and
// scale of the value sent, and how a number read back is converted. Each
// public member of CDspProtocoll is one call of a generic helper with its
// row; the TAVO settings procedures of the network control use the same rows
// through SendParameter() and the helpers below.
#include <QByteArray>
#include <QtGlobal>

class CDspProtocoll;

// Parameter ids. The band and crossover ids are shared by both targets; the
// channel ids mean other parameters on each.
namespace ParamId {
// band parameters (index: the band)
inline constexpr quint8 EqActive = 0;
inline constexpr quint8 EqType = 1;
inline constexpr quint8 EqFreq = 2;
inline constexpr quint8 EqQ = 3;
inline constexpr quint8 EqGain = 4;
inline constexpr quint8 EqSlope = 5;
inline constexpr quint8 EqBiquad = 6; // five coefficients, A1 A2 B0 B1 B2
// crossover parameters (index: the crossover)
inline constexpr quint8 XOverActive = 0x40;
inline constexpr quint8 XOverAlignment = 0x41;
inline constexpr quint8 XOverSlope = 0x42;
inline constexpr quint8 XOverCutOff = 0x43;

// R-series DSP (target "03"): channel parameters, then amplifier-wide ones.
namespace Dsp {
inline constexpr quint8 Phase = 0x80;
inline constexpr quint8 Delay = 0x81;
inline constexpr quint8 LimiterOn = 0x82;
inline constexpr quint8 LimiterThreshold = 0x83;
inline constexpr quint8 LimiterAttack = 0x84;
inline constexpr quint8 LimiterDecay = 0x85;
inline constexpr quint8 AuxDelay = 0x86;
inline constexpr quint8 Gain = 0x87;
inline constexpr quint8 DampingFactor = 0x88;
inline constexpr quint8 DampingMode = 0x89;
inline constexpr quint8 FiltersDefinition = 0x8A;
inline constexpr quint8 PeakHoldTime = 0x8B;
inline constexpr quint8 PeakDecayTime = 0x8C;
inline constexpr quint8 PowerLimiterOn = 0x8D;
inline constexpr quint8 PowerLimiterThreshold = 0x8E;
inline constexpr quint8 PowerLimiterAttack = 0x8F;
inline constexpr quint8 PowerLimiterDecay = 0x90;
inline constexpr quint8 MainDelay = 0xC0;
inline constexpr quint8 SourceSelection = 0xC2;
inline constexpr quint8 AES3Gain = 0xC3;
inline constexpr quint8 AES3IfNoLink = 0xC4;
} // namespace Dsp

// TAVO processor (target "04"): channel parameters.
namespace Tavo {
inline constexpr quint8 Phase = 0x80;
inline constexpr quint8 Delay = 0x81;
inline constexpr quint8 ESaveThreshold = 0x82;
inline constexpr quint8 ESaveSleepingTimes = 0x83;
inline constexpr quint8 OverCurrentProt = 0x84;
inline constexpr quint8 Gain = 0x85;
inline constexpr quint8 DSPMode = 0x86;
inline constexpr quint8 SafeMode = 0x87;
inline constexpr quint8 SafeModeThreshold = 0x88;
inline constexpr quint8 RP = 0x89;
inline constexpr quint8 GateHoldTime = 0x8A;
inline constexpr quint8 GateThreshold = 0x8B;
inline constexpr quint8 GateAttenuation = 0x8C;
// pressure model
inline constexpr quint8 PressModeImpControlBW = 0x90;
inline constexpr quint8 PressModeImpControlAddedRE = 0x91;
inline constexpr quint8 PressModePressControlBW = 0x92;
inline constexpr quint8 PressModePressControlSlope = 0x93;
inline constexpr quint8 PressModePressControlGain = 0x94;
// loudspeaker model in use; the physical model follows at +13
inline constexpr quint8 SpeakerModeSoundSpeed = 0x95;
inline constexpr quint8 SpeakerModeRoMedium = 0x96;
inline constexpr quint8 SpeakerModeSpl = 0x97;
inline constexpr quint8 SpeakerModeRE = 0x98;
inline constexpr quint8 SpeakerModeSD = 0x99;
inline constexpr quint8 SpeakerModeReEff = 0x9A;
inline constexpr quint8 SpeakerModeEMCms = 0x9B;
inline constexpr quint8 SpeakerModeEMMms = 0x9C;
inline constexpr quint8 SpeakerModeEMRms = 0x9D;
inline constexpr quint8 SpeakerModeEMBl = 0x9E;
inline constexpr quint8 SpeakerModeECmes = 0x9F;
inline constexpr quint8 SpeakerModeELCes = 0xA0;
inline constexpr quint8 SpeakerModeERe = 0xA1;
inline constexpr quint8 PhysicalSpeakerModeOffset = 13;
inline constexpr quint8 SpareParam = 0xBF;
// limiters (index: the TAVOLimitersType value)
inline constexpr quint8 LimiterEnable = 0xC0;
inline constexpr quint8 LimiterThreshold = 0xC1;
inline constexpr quint8 LimiterFilterDetectorCutoff = 0xC2;
inline constexpr quint8 LimiterGain = 0xC3;
inline constexpr quint8 LimiterAttackTime = 0xC4;
inline constexpr quint8 LimiterDecayTime = 0xC5;
} // namespace Tavo
} // namespace ParamId

// How the request of a row is built; the name is the builder's own (its
// failure lines carry it).
enum class ParamBuilder : quint8 {
    SetDSPParameter,       // target "03", value in 4 hexadecimal digits
    SetTAVOParameter,      // target "04", value in 8 hexadecimal digits
    SetTAVOLongParameter,  // the same, for the values that need the whole width
    SetTAVOFloatParameter, // target "04", value as a 32-bit float
    GetDSPParameter,       // a read of target "03"
};

enum class ParamIndex : quint8 {
    None,    // no index field
    Band,    // 0..15
    Band32,  // 0..31
    XOver,   // 0..1
    Limiter, // a TAVOLimitersType 0..7; any other selects 0
    AsGiven, // the caller's number, unchanged (-1 leaves the field out)
};

// What a read stores from the number read.
enum class ParamRead : quint8 {
    Number,      // the number
    Flag,        // true when not 0
    Tenths,      // the number divided by 10
    WholeTenths, // the number divided by 10, rounded
    Defined,     // -1 when not 0, else 0
};

struct ParamLimits
{
    double low = 0;
    double high = -1; // below low: no limits
    constexpr bool any() const { return low <= high; }
};

struct ParamScale
{
    double factor = 1;
    bool first = false; // multiplied before the limits apply (else after)
};

struct ParameterRow
{
    const char *name; // as the log shows it, spelling and blanks included
    ParamBuilder builder;
    quint8 id;
    ParamIndex index = ParamIndex::None;
    ParamLimits limits = {};
    ParamScale scale = {};
    ParamRead read = ParamRead::Number;
};

// ---- the generic helpers -----------------------------------------------------

namespace ParameterTable {

// The index field of a request (-1: none).
qint32 Index(const ParameterRow &row, qint32 index);
// The value limited and scaled, not rounded.
double Scaled(const ParameterRow &row, double value);
// The value as sent by a whole-number builder: limited, scaled, rounded half
// to even. Throws CommonError (Overflow) beyond a 32-bit number.
qint32 Whole(const ParameterRow &row, double value);
// The value as sent by the float builder; a value beyond a float (or not a
// number) throws CommonError (Overflow). A float given as such is sent as it is.
float Single(const ParameterRow &row, double value);
// Parameter id, index and channel fields (each left out when -1).
QByteArray Fields(qint32 id, qint32 index, qint32 channel);
// The value field of a whole-number builder.
QByteArray WholeText(const ParameterRow &row, qint32 value);
// What a read stores from the number read.
double FromNumber(const ParameterRow &row, qint32 number);

} // namespace ParameterTable

// Sends a row's set request through the parameter object: what the row's own
// member does (limits, scale, index, builder, error log). The TAVO settings
// procedures call it to write a row they pick at run time.
qint16 SendParameter(CDspProtocoll &dsp, const ParameterRow &row, qint16 intDeviceId, qint16 intChannel,
                     qint32 lngIndex, double dblValue);

// ---- the rows ----------------------------------------------------------------

namespace ParamRow {
using B = ParamBuilder;
using I = ParamIndex;
using R = ParamRead;
namespace Id = ParamId;
namespace Dsp = ParamId::Dsp;
namespace Tavo = ParamId::Tavo;
inline constexpr ParamScale Tenths{10, false};      // limited, then times 10
inline constexpr ParamScale TenthsFirst{10, true};  // times 10, then limited
inline constexpr ParamScale HundredthsFirst{100, true};

// amplifier-wide R-series settings (no channel field)
inline constexpr ParameterRow SetAES3Gain{"SetAES3Gain", B::SetDSPParameter, Dsp::AES3Gain, I::None, {-20, 10}, Tenths};
inline constexpr ParameterRow GetAES3Gain{"GetAES3Gain", B::GetDSPParameter, Dsp::AES3Gain, I::None, {}, {}, R::Tenths};
inline constexpr ParameterRow SetAES3IfNoLink{"SetAES3IfNoLink", B::SetDSPParameter, Dsp::AES3IfNoLink};
inline constexpr ParameterRow SetMainDelay{"SetMainDelay", B::SetDSPParameter, Dsp::MainDelay, I::None, {0, 2000}};
inline constexpr ParameterRow GetMainDelay{"GetMainDelay", B::GetDSPParameter, Dsp::MainDelay};
inline constexpr ParameterRow SetSourceSelection{"SetSourceSelection", B::SetDSPParameter, Dsp::SourceSelection};
inline constexpr ParameterRow GetSourceSelection{"GetSourceSelection", B::GetDSPParameter, Dsp::SourceSelection};

// R-series channel parameters
inline constexpr ParameterRow SetPhase{"SetPhase", B::SetDSPParameter, Dsp::Phase};
inline constexpr ParameterRow GetPhase{"GetPhase", B::GetDSPParameter, Dsp::Phase, I::None, {}, {}, R::Flag};
inline constexpr ParameterRow SetChDelay{"SetChDelay", B::SetDSPParameter, Dsp::Delay, I::None, {0, 32000}};
inline constexpr ParameterRow GetChDelay{"GetChDelay", B::GetDSPParameter, Dsp::Delay};
inline constexpr ParameterRow SetChLimiterOn{"SetChLimiterOn", B::SetDSPParameter, Dsp::LimiterOn};
inline constexpr ParameterRow GetChLimiterOn{"GetChLimiterOn", B::GetDSPParameter, Dsp::LimiterOn, I::None, {}, {}, R::Flag};
inline constexpr ParameterRow SetChLimiterThreshold{"SetChLimiterThreshold", B::SetDSPParameter, Dsp::LimiterThreshold, I::None, {10, 250}};
inline constexpr ParameterRow GetChLimiterThreshold{"GetChLimiterThreshold", B::GetDSPParameter, Dsp::LimiterThreshold};
inline constexpr ParameterRow SetChLimiterAttack{"SetChLimiterAttack", B::SetDSPParameter, Dsp::LimiterAttack, I::None, {0, 2000}};
inline constexpr ParameterRow GetChLimiterAttack{"GetChLimiterAttack", B::GetDSPParameter, Dsp::LimiterAttack};
inline constexpr ParameterRow SetChLimiterDecay{"SetChLimiterDecay", B::SetDSPParameter, Dsp::LimiterDecay, I::None, {0, 2000}};
inline constexpr ParameterRow GetChLimiterDecay{"GetChLimiterDecay", B::GetDSPParameter, Dsp::LimiterDecay};
inline constexpr ParameterRow SetChAuxDelay{"SetChAuxDelay", B::SetDSPParameter, Dsp::AuxDelay, I::None, {0, 20000}};
inline constexpr ParameterRow SetChGain{"SetChGain", B::SetDSPParameter, Dsp::Gain, I::None, {-40, 15}, Tenths};
inline constexpr ParameterRow GetChGain{"GetChGain", B::GetDSPParameter, Dsp::Gain, I::None, {}, {}, R::WholeTenths};
inline constexpr ParameterRow SetChDampingFactor{"SetChDampingFactor", B::SetDSPParameter, Dsp::DampingFactor, I::None, {-20, 20}, TenthsFirst};
inline constexpr ParameterRow GetChDampingFactor{"GetChDampingFactor", B::GetDSPParameter, Dsp::DampingFactor, I::None, {}, {}, R::Tenths};
inline constexpr ParameterRow SetChDampingMode{"SetChDampingMode", B::SetDSPParameter, Dsp::DampingMode, I::None, {0, 2}};
inline constexpr ParameterRow GetChDampingMode{"GetChDampingMode", B::GetDSPParameter, Dsp::DampingMode};
inline constexpr ParameterRow SetChFiltersDefinition{"SetChFiltersDefinition", B::SetDSPParameter, Dsp::FiltersDefinition, I::None, {1, 8}};
inline constexpr ParameterRow GetChFiltersDefinition{"GetChFiltersDefinition", B::GetDSPParameter, Dsp::FiltersDefinition, I::AsGiven, {}, {}, R::Defined};
inline constexpr ParameterRow SetChPeakHoldTime{"SetChPeakHoldTime", B::SetDSPParameter, Dsp::PeakHoldTime, I::None, {1, 2000}};
inline constexpr ParameterRow GetChPeakHoldTime{"GetChPeakHoldTime", B::GetDSPParameter, Dsp::PeakHoldTime};
inline constexpr ParameterRow SetChPeakDecayTime{"SetChPeakDecayTime", B::SetDSPParameter, Dsp::PeakDecayTime, I::None, {1, 2000}};
inline constexpr ParameterRow GetChPeakDecayTime{"GetChPeakDecayTime", B::GetDSPParameter, Dsp::PeakDecayTime};

// R-series power limiter
inline constexpr ParameterRow SetChPowerLimiterOn{"SetChPowerLimiterOn", B::SetDSPParameter, Dsp::PowerLimiterOn};
inline constexpr ParameterRow GetChPowerLimiterOn{"GetChPowerLimiterOn", B::GetDSPParameter, Dsp::PowerLimiterOn, I::None, {}, {}, R::Flag};
inline constexpr ParameterRow SetChPowerLimiterThreshold{"SetChPowerLimiterThreshold", B::SetDSPParameter, Dsp::PowerLimiterThreshold, I::None, {10, 4000}};
inline constexpr ParameterRow GetChPowerLimiterThreshold{"GetChPowerLimiterThreshold", B::GetDSPParameter, Dsp::PowerLimiterThreshold};
inline constexpr ParameterRow SetChPowerLimiterAttack{"SetChPowerLimiterAttack", B::SetDSPParameter, Dsp::PowerLimiterAttack, I::None, {0, 32000}};
inline constexpr ParameterRow GetChPowerLimiterAttack{"GetChPowerLimiterAttack", B::GetDSPParameter, Dsp::PowerLimiterAttack};
inline constexpr ParameterRow SetChPowerLimiterDecay{"SetChPowerLimiterDecay", B::SetDSPParameter, Dsp::PowerLimiterDecay, I::None, {10, 32000}};
inline constexpr ParameterRow GetChPowerLimiterDecay{"GetChPowerLimiterDecay", B::GetDSPParameter, Dsp::PowerLimiterDecay};

// R-series bands (the reads limit the band too) and crossovers (the reads
// ask the crossover as given)
inline constexpr ParameterRow SetChEqActive{"SetChEqActive", B::SetDSPParameter, Id::EqActive, I::Band};
inline constexpr ParameterRow GetChEqActive{"GetChEqActive", B::GetDSPParameter, Id::EqActive, I::Band, {}, {}, R::Flag};
inline constexpr ParameterRow SetChEqType{"SetChEqType", B::SetDSPParameter, Id::EqType, I::Band};
inline constexpr ParameterRow GetChEqType{"GetChEqType", B::GetDSPParameter, Id::EqType, I::Band};
inline constexpr ParameterRow SetChEqFreq{"SetChEqFreq", B::SetDSPParameter, Id::EqFreq, I::Band, {20, 20000}};
inline constexpr ParameterRow GetChEqFreq{"GetChEqFreq", B::GetDSPParameter, Id::EqFreq, I::Band};
inline constexpr ParameterRow SetChEqQ{"SetChEqQ", B::SetDSPParameter, Id::EqQ, I::Band, {1, 300}, TenthsFirst};
inline constexpr ParameterRow GetChEqQ{"GetChEqQ", B::GetDSPParameter, Id::EqQ, I::Band, {}, {}, R::Tenths};
inline constexpr ParameterRow SetChEqGain{"SetChEqGain", B::SetDSPParameter, Id::EqGain, I::Band, {-150, 150}, TenthsFirst};
inline constexpr ParameterRow GetChEqGain{"GetChEqGain", B::GetDSPParameter, Id::EqGain, I::Band, {}, {}, R::Tenths};
inline constexpr ParameterRow SetChEqSlope{"SetChEqSlope", B::SetDSPParameter, Id::EqSlope, I::Band, {25, 125}, HundredthsFirst};
inline constexpr ParameterRow SetChXOverActive{"SetChXOverActive", B::SetDSPParameter, Id::XOverActive, I::XOver};
inline constexpr ParameterRow GetChXOverActive{"GetChXOverActive", B::GetDSPParameter, Id::XOverActive, I::AsGiven, {}, {}, R::Flag};
inline constexpr ParameterRow SetChXOverAlignment{"SetChXOverAlignment", B::SetDSPParameter, Id::XOverAlignment, I::XOver};
inline constexpr ParameterRow GetChXOverAlignment{"GetChXOverAlignment", B::GetDSPParameter, Id::XOverAlignment, I::AsGiven};
inline constexpr ParameterRow SetChXOverSlope{"SetChXOverSlope", B::SetDSPParameter, Id::XOverSlope, I::XOver, {6, 48}};
inline constexpr ParameterRow GetChXOverSlope{"GetChXOverSlope", B::GetDSPParameter, Id::XOverSlope, I::AsGiven};
inline constexpr ParameterRow SetChXOverCutOff{"SetChXOverCutOff", B::SetDSPParameter, Id::XOverCutOff, I::XOver, {10, 30000}};
inline constexpr ParameterRow GetChXOverCutOff{"GetChXOverCutOff", B::GetDSPParameter, Id::XOverCutOff, I::AsGiven};

// TAVO channel, band and crossover parameters
inline constexpr ParameterRow SetTAVOPhase{"SetTAVOPhase", B::SetTAVOParameter, Tavo::Phase};
inline constexpr ParameterRow SetTAVOChDelay{"SetTAVOChDelay", B::SetTAVOLongParameter, Tavo::Delay, I::None, {0, 5000000}};
inline constexpr ParameterRow SetTAVOChGain{"SetTAVOChGain", B::SetTAVOParameter, Tavo::Gain, I::None, {-40, 20}, Tenths};
inline constexpr ParameterRow SetTAVOChGateHoldTime{"SetTAVOChGateHoldTime", B::SetTAVOParameter, Tavo::GateHoldTime};
inline constexpr ParameterRow SetTAVOChGateThreshold{"SetTAVOChGateThreshold", B::SetTAVOParameter, Tavo::GateThreshold};
inline constexpr ParameterRow SetTAVOChGateAttenuation{"SetTAVOChGateAttenuation", B::SetTAVOParameter, Tavo::GateAttenuation};
inline constexpr ParameterRow SetTAVOChEqActive{"SetTAVOChEqActive", B::SetTAVOParameter, Id::EqActive, I::Band};
inline constexpr ParameterRow SetTAVOChEqType{"SetTAVOChEqType", B::SetTAVOParameter, Id::EqType, I::Band};
inline constexpr ParameterRow SetChEqFloatFreq{"SetChEqFloatFreq", B::SetTAVOFloatParameter, Id::EqFreq, I::Band};
inline constexpr ParameterRow SetChEqFloatQ{"SetChEqFloatQ", B::SetTAVOFloatParameter, Id::EqQ, I::Band, {0.1, 30}};
inline constexpr ParameterRow SetChEqFloatGain{"SetChEqFloatGain", B::SetTAVOFloatParameter, Id::EqGain, I::Band};
inline constexpr ParameterRow SetTAVOChEqGain{"SetTAVOChEqGain", B::SetTAVOParameter, Id::EqGain, I::Band, {-150, 150}, TenthsFirst};
inline constexpr ParameterRow SetChEqFloatSlope{"SetChEqFloatSlope", B::SetTAVOFloatParameter, Id::EqSlope, I::Band32};
inline constexpr ParameterRow SetTAVOChXOverActive{"SetTAVOChXOverActive", B::SetTAVOParameter, Id::XOverActive, I::XOver};
inline constexpr ParameterRow SetTAVOChXOverAlignment{"SetTAVOChXOverAlignment", B::SetTAVOParameter, Id::XOverAlignment, I::XOver};
inline constexpr ParameterRow SetTAVOChXOverSlope{"SetTAVOChXOverSlope", B::SetTAVOFloatParameter, Id::XOverSlope, I::XOver, {6, 48}};
inline constexpr ParameterRow SetTAVOChXOverCutOff{"SetTAVOChXOverCutOff", B::SetTAVOFloatParameter, Id::XOverCutOff, I::XOver, {10, 30000}};

// TAVO channel setters. Six limiter members, SetTavoChESaveThreshold and
// SetTavoChOverCurrentProt log with a blank before the colon, and
// SetTavoChSpeakerModeEMCms under "SetTavoChSpeakerModeEMCMS": the log
// readers know them so.
inline constexpr ParameterRow SetTavoChLimiterEnable{"SetTavoChLimiterEnable ", B::SetTAVOParameter, Tavo::LimiterEnable, I::Limiter};
inline constexpr ParameterRow SetTavoChLimiterThreshold{"SetTavoChLimiterThreshold ", B::SetTAVOParameter, Tavo::LimiterThreshold, I::Limiter};
inline constexpr ParameterRow SetTavoChLimiterFilterDetectorCutoff{"SetTavoChLimiterFilterDetectorCutoff ", B::SetTAVOParameter, Tavo::LimiterFilterDetectorCutoff, I::Limiter};
inline constexpr ParameterRow SetTavoChLimiterGain{"SetTavoChLimiterGain ", B::SetTAVOParameter, Tavo::LimiterGain, I::Limiter};
inline constexpr ParameterRow SetTavoChLimiterAttackTime{"SetTavoChLimiterAttackTime ", B::SetTAVOParameter, Tavo::LimiterAttackTime, I::Limiter};
inline constexpr ParameterRow SetTavoChLimiterDecayTime{"SetTavoChLimiterDecayTime ", B::SetTAVOParameter, Tavo::LimiterDecayTime, I::Limiter};
inline constexpr ParameterRow SetTavoChESaveThreshold{"SetTavoChESaveThreshold ", B::SetTAVOParameter, Tavo::ESaveThreshold};
inline constexpr ParameterRow SetTavoChESaveSleepingTimes{"SetTavoChESaveSleepingTimes", B::SetTAVOParameter, Tavo::ESaveSleepingTimes};
inline constexpr ParameterRow SetTavoChOverCurrentProt{"SetTavoChOverCurrentProt ", B::SetTAVOParameter, Tavo::OverCurrentProt};
inline constexpr ParameterRow SetTavoChDSPMode{"SetTavoChDSPMode", B::SetTAVOParameter, Tavo::DSPMode};
inline constexpr ParameterRow SetTavoChSafeMode{"SetTavoChSafeMode", B::SetTAVOParameter, Tavo::SafeMode};
inline constexpr ParameterRow SetTavoChSafeModeThreshold{"SetTavoChSafeModeThreshold", B::SetTAVOParameter, Tavo::SafeModeThreshold};
inline constexpr ParameterRow SetTavoChRP{"SetTavoChRP", B::SetTAVOParameter, Tavo::RP};
inline constexpr ParameterRow SetTavoChPressModeImpControlBW{"SetTavoChPressModeImpControlBW", B::SetTAVOFloatParameter, Tavo::PressModeImpControlBW};
inline constexpr ParameterRow SetTavoChPressModeImpControlAddedRE{"SetTavoChPressModeImpControlAddedRE", B::SetTAVOFloatParameter, Tavo::PressModeImpControlAddedRE};
inline constexpr ParameterRow SetTavoChPressModePressControlBW{"SetTavoChPressModePressControlBW", B::SetTAVOFloatParameter, Tavo::PressModePressControlBW};
inline constexpr ParameterRow SetTavoChPressModePressControlSlope{"SetTavoChPressModePressControlSlope", B::SetTAVOFloatParameter, Tavo::PressModePressControlSlope};
inline constexpr ParameterRow SetTavoChPressModePressControlGain{"SetTavoChPressModePressControlGain", B::SetTAVOFloatParameter, Tavo::PressModePressControlGain};
inline constexpr ParameterRow SetTavoChSpeakerModeSoundSpeed{"SetTavoChSpeakerModeSoundSpeed", B::SetTAVOFloatParameter, Tavo::SpeakerModeSoundSpeed};
inline constexpr ParameterRow SetTavoChSpeakerModeRoMedium{"SetTavoChSpeakerModeRoMedium", B::SetTAVOFloatParameter, Tavo::SpeakerModeRoMedium};
inline constexpr ParameterRow SetTavoChSpeakerModeSpl{"SetTavoChSpeakerModeSpl", B::SetTAVOFloatParameter, Tavo::SpeakerModeSpl};
inline constexpr ParameterRow SetTavoChSpeakerModeRE{"SetTavoChSpeakerModeRE", B::SetTAVOFloatParameter, Tavo::SpeakerModeRE};
inline constexpr ParameterRow SetTavoChSpeakerModeSD{"SetTavoChSpeakerModeSD", B::SetTAVOFloatParameter, Tavo::SpeakerModeSD};
inline constexpr ParameterRow SetTavoChSpeakerModeReEff{"SetTavoChSpeakerModeReEff", B::SetTAVOFloatParameter, Tavo::SpeakerModeReEff};
inline constexpr ParameterRow SetTavoChSpeakerModeEMCms{"SetTavoChSpeakerModeEMCMS", B::SetTAVOFloatParameter, Tavo::SpeakerModeEMCms};
inline constexpr ParameterRow SetTavoChSpeakerModeEMMms{"SetTavoChSpeakerModeEMMms", B::SetTAVOFloatParameter, Tavo::SpeakerModeEMMms};
inline constexpr ParameterRow SetTavoChSpeakerModeEMRms{"SetTavoChSpeakerModeEMRms", B::SetTAVOFloatParameter, Tavo::SpeakerModeEMRms};
inline constexpr ParameterRow SetTavoChSpeakerModeEMBl{"SetTavoChSpeakerModeEMBl", B::SetTAVOFloatParameter, Tavo::SpeakerModeEMBl};
inline constexpr ParameterRow SetTavoChSpeakerModeECmes{"SetTavoChSpeakerModeECmes", B::SetTAVOFloatParameter, Tavo::SpeakerModeECmes};
inline constexpr ParameterRow SetTavoChSpeakerModeELCes{"SetTavoChSpeakerModeELCes", B::SetTAVOFloatParameter, Tavo::SpeakerModeELCes};
inline constexpr ParameterRow SetTavoChSpeakerModeERe{"SetTavoChSpeakerModeERe", B::SetTAVOFloatParameter, Tavo::SpeakerModeERe};
inline constexpr quint8 kPhysical = Tavo::PhysicalSpeakerModeOffset;
inline constexpr ParameterRow SetTavoChPhysicalSpeakerModeSoundSpeed{"SetTavoChPhysicalSpeakerModeSoundSpeed", B::SetTAVOFloatParameter, Tavo::SpeakerModeSoundSpeed + kPhysical};
inline constexpr ParameterRow SetTavoChPhysicalSpeakerModeRoMedium{"SetTavoChPhysicalSpeakerModeRoMedium", B::SetTAVOFloatParameter, Tavo::SpeakerModeRoMedium + kPhysical};
inline constexpr ParameterRow SetTavoChPhysicalSpeakerModeSpl{"SetTavoChPhysicalSpeakerModeSpl", B::SetTAVOFloatParameter, Tavo::SpeakerModeSpl + kPhysical};
inline constexpr ParameterRow SetTavoChPhysicalSpeakerModeRE{"SetTavoChPhysicalSpeakerModeRE", B::SetTAVOFloatParameter, Tavo::SpeakerModeRE + kPhysical};
inline constexpr ParameterRow SetTavoChPhysicalSpeakerModeSD{"SetTavoChPhysicalSpeakerModeSD", B::SetTAVOFloatParameter, Tavo::SpeakerModeSD + kPhysical};
inline constexpr ParameterRow SetTavoChPhysicalSpeakerModeReEff{"SetTavoChPhysicalSpeakerModeReEff", B::SetTAVOFloatParameter, Tavo::SpeakerModeReEff + kPhysical};
inline constexpr ParameterRow SetTavoChPhysicalSpeakerModeEMCms{"SetTavoChPhysicalSpeakerModeEMCms", B::SetTAVOFloatParameter, Tavo::SpeakerModeEMCms + kPhysical};
inline constexpr ParameterRow SetTavoChPhysicalSpeakerModeEMMms{"SetTavoChPhysicalSpeakerModeEMMms", B::SetTAVOFloatParameter, Tavo::SpeakerModeEMMms + kPhysical};
inline constexpr ParameterRow SetTavoChPhysicalSpeakerModeEMRms{"SetTavoChPhysicalSpeakerModeEMRms", B::SetTAVOFloatParameter, Tavo::SpeakerModeEMRms + kPhysical};
inline constexpr ParameterRow SetTavoChPhysicalSpeakerModeEMBl{"SetTavoChPhysicalSpeakerModeEMBl", B::SetTAVOFloatParameter, Tavo::SpeakerModeEMBl + kPhysical};
inline constexpr ParameterRow SetTavoChPhysicalSpeakerModeECmes{"SetTavoChPhysicalSpeakerModeECmes", B::SetTAVOFloatParameter, Tavo::SpeakerModeECmes + kPhysical};
inline constexpr ParameterRow SetTavoChPhysicalSpeakerModeELCes{"SetTavoChPhysicalSpeakerModeELCes", B::SetTAVOFloatParameter, Tavo::SpeakerModeELCes + kPhysical};
inline constexpr ParameterRow SetTavoChPhysicalSpeakerModeERe{"SetTavoChPhysicalSpeakerModeERe", B::SetTAVOFloatParameter, Tavo::SpeakerModeERe + kPhysical};
inline constexpr ParameterRow SetTavoChSpareParam{"SetTavoChSpareParam", B::SetTAVOFloatParameter, Tavo::SpareParam, I::AsGiven};
} // namespace ParamRow
