#pragma once
// The TAVO settings of the network control as tables.
//
// A SetterRow is one public TAVO setter: the parameter row it sends through,
// how it turns its value into what it sends and what it stores, where in the
// channel setting it stores it, and the few ways in which setters differ
// (counter, error line, whether a device without TAVO configuration is
// passed over quietly). The realignments and the whole-channel write name
// the setter of each value by its row, so a value is sent, converted and
// stored the same way whoever sends it.
//
// Values are read and written along paths of the settings classes' own
// getters (read<&TAVOChannelSetting::SpeakerMode, &SpeakerModel::Sd>); an
// object missing on a path is CommonError (ObjectNotSet).
#include "CommonError.h"
#include "DspSetting.h"
#include "ParameterTable.h"
#include "TAVOChannelSetting.h"

#include <QtGlobal>
#include <cfloat>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <type_traits>

namespace tavo {

// ---- conversions -------------------------------------------------------------

// Rounded half to even; beyond a 32-bit / 16-bit number, or not a number, an overflow.
inline qint32 toLong(double v)
{
    const double r = std::nearbyint(v);
    if (!(r >= std::numeric_limits<qint32>::min() && r <= std::numeric_limits<qint32>::max()))
        throw CommonError(CommonError::Kind::Overflow);
    return static_cast<qint32>(r);
}

inline qint16 toInteger(double v)
{
    const double r = std::nearbyint(v);
    if (!(r >= std::numeric_limits<qint16>::min() && r <= std::numeric_limits<qint16>::max()))
        throw CommonError(CommonError::Kind::Overflow);
    return static_cast<qint16>(r);
}

// The nearest float; beyond a float's range (or not a number) an overflow.
inline float toSingle(double v)
{
    if (!std::isfinite(v) || std::fabs(v) > FLT_MAX)
        throw CommonError(CommonError::Kind::Overflow);
    return static_cast<float>(v);
}

// Comparisons of the realignments. A value that is not a number compares
// equal to anything: C++ comparisons with NaN are false both ways, so it is
// said here explicitly.
template <typename T>
bool unequal(T a, T b)
{
    if constexpr (std::is_floating_point_v<T>) {
        if (std::isnan(a) || std::isnan(b))
            return false;
    }
    return a != b;
}

// The amplifier keeps equalizer values as floats and reports them widened to
// double; compared at double precision a stored value that no float holds
// (a Q of 1.4, say) would differ at every report and be resent for ever.
inline bool unequalAsSingle(double a, double b)
{
    if (std::isnan(a) || std::isnan(b))
        return false;
    if (std::fabs(a) > FLT_MAX || std::fabs(b) > FLT_MAX)
        return a != b;
    return static_cast<float>(a) != static_cast<float>(b);
}

// ---- paths -------------------------------------------------------------------

template <typename T>
T &need(const std::shared_ptr<T> &p)
{
    if (!p)
        throw CommonError(CommonError::Kind::ObjectNotSet);
    return *p;
}

template <typename C, typename A>
A argumentOf(void (C::*)(A));

// The value at the end of a path of object getters; the last step is a
// value getter or a function of the object.
template <auto First, auto... Rest, typename Obj>
auto read(const Obj &o)
{
    if constexpr (sizeof...(Rest) > 0)
        return read<Rest...>(need((o.*First)()));
    else if constexpr (std::is_member_function_pointer_v<decltype(First)>)
        return (o.*First)();
    else
        return First(o);
}

// Stores v, already converted, through the setter that ends the path.
template <auto First, auto... Rest, typename Obj>
void write(Obj &o, double v)
{
    if constexpr (sizeof...(Rest) > 0) {
        write<Rest...>(need((o.*First)()), v);
    } else {
        using Arg = decltype(argumentOf(First));
        (o.*First)(static_cast<Arg>(v));
    }
}

template <qint16 Index>
float spare(const TAVOChannelSetting &s)
{
    return s.SpareParam(Index);
}

template <auto... Path, typename Obj>
bool differ(const Obj &a, const Obj &b)
{
    return unequal(read<Path...>(a), read<Path...>(b));
}

template <auto... Path, typename Obj>
bool differAsSingle(const Obj &a, const Obj &b)
{
    return unequalAsSingle(read<Path...>(a), read<Path...>(b));
}

template <auto... Path, typename Obj>
double valueOf(const Obj &o)
{
    const auto v = read<Path...>(o);
    if constexpr (std::is_enum_v<decltype(v)>)
        return static_cast<double>(static_cast<std::underlying_type_t<decltype(v)>>(v));
    else
        return static_cast<double>(v);
}

template <auto... Path, typename Obj>
double roundedOf(const Obj &o)
{
    return toLong(static_cast<double>(read<Path...>(o)));
}

// ---- setters -----------------------------------------------------------------

// What a setter makes of its value, to send or to store.
enum class Conv : quint8 {
    AsIs,
    Long,    // rounded half to even, 32 bits
    Integer, // rounded half to even, 16 bits
    Single,  // the nearest float
    Flag,    // 1 for true, 0 for false
    NotFlag, // 0 for true, 1 for false
};

inline double convert(Conv c, double v)
{
    switch (c) {
    case Conv::AsIs: return v;
    case Conv::Long: return toLong(v);
    case Conv::Integer: return toInteger(v);
    case Conv::Single: return toSingle(v);
    case Conv::Flag: return v != 0 ? 1 : 0;
    case Conv::NotFlag: return v != 0 ? 0 : 1;
    }
    return v;
}

enum class Special : quint8 {
    None,
    DspMode,      // mutes an unmuted channel around the command
    Delay,        // clamped to 0..5,000,000, the caller told of a clamp
    FeedBackGain, // stored first in dB, the linear factor sent
};

// The index a setter takes besides its channel.
enum class Index : quint8 { None, Spare, Limiter };

struct SetterRow
{
    const char *name; // the setter's own name, as its error line shows it
    const ParameterRow *param;
    bool needsConfig; // a device without TAVO configuration: nothing, quietly
    bool dspCounter;  // IncrementDspChangeCounter (else IncrementChangeCounter)
    bool bareColon;   // "Errore in <name>:" straight before the description
    Conv send;
    Conv store;
    void (*put)(TAVOChannelSetting &, qint32 index, double value);
    Special special = Special::None;
    Index index = Index::None;
    bool failedRequest = true; // a failed command lowers the fault countdown
};

// What one command does once its arguments are checked: send (S7) and store
// (S8), and the setter's particulars. Built before the channel is taken, so
// that a value that cannot be sent or stored is refused before anything goes out.
struct Steps
{
    std::function<qint16()> send;
    std::function<void(TAVOChannelSetting &)> store;
    bool storeFirst = false; // the factor sent is read back from the stored value
    bool muteAround = false;
    bool announce = false;   // TAVOStatusChanged after the result
};

template <auto... Path>
void put(TAVOChannelSetting &s, qint32, double v)
{
    write<Path...>(s, v);
}

inline void putSpare(TAVOChannelSetting &s, qint32 i, double v)
{
    s.setSpareParam(static_cast<qint16>(i), static_cast<float>(v));
}

template <auto Set>
void putLimiter(TAVOChannelSetting &s, qint32 i, double v)
{
    write<Set>(need(need(s.TAVOLimiter()).limiterOf(static_cast<TAVOLimitersType>(i))), v);
}

namespace path {
inline constexpr auto PM = &TAVOChannelSetting::PressureMode;
inline constexpr auto IC = &PressureModel::ImpedanceCtrl;
inline constexpr auto PC = &PressureModel::PressureCtrl;
inline constexpr auto SM = &TAVOChannelSetting::SpeakerMode;
inline constexpr auto PSM = &TAVOChannelSetting::PhysicalSpeakerMode;
inline constexpr auto EM = &SpeakerModel::ElettroMechanical;
inline constexpr auto EL = &SpeakerModel::Elettrical;
inline constexpr auto LIM = &TAVOChannelSetting::TAVOLimiter;
} // namespace path

namespace row {
using namespace path;
using C = Conv;
using S = Special;
using TCS = TAVOChannelSetting;
using EMP = ElettroMechanicalLSParams;
using ELP = ElettricalLSParams;
namespace P = ParamRow;

// channel (the first three flags: needs a configuration, DSP counter, bare colon)
inline constexpr SetterRow DSPMode{"SetTAVOChDSPMode", &P::SetTavoChDSPMode, true, true, true, C::AsIs, C::AsIs, &put<&TCS::setMode>, S::DspMode};
inline constexpr SetterRow SafeMode{"SetTAVOChSafeMode", &P::SetTavoChSafeMode, true, true, true, C::Flag, C::Flag, &put<&TCS::setSafeMode>};
inline constexpr SetterRow SafeModeThreshold{"SetTAVOChSafeModeThreshold", &P::SetTavoChSafeModeThreshold, true, true, true, C::AsIs, C::Single, &put<&TCS::setSafeModeThreshold>};
inline constexpr SetterRow RP{"SetTAVOChRP", &P::SetTavoChRP, true, true, true, C::AsIs, C::Single, &put<&TCS::setRp>};
inline constexpr SetterRow EnergySaveThreshold{"SetTAVOChEnergySaveThreshold", &P::SetTavoChESaveThreshold, true, true, true, C::Long, C::AsIs, &put<&TCS::setEnergySaveThreshold>};
inline constexpr SetterRow EnergySaveSleepingTimes{"SetTAVOChEnergySaveSleepingTimes", &P::SetTavoChESaveSleepingTimes, true, true, true, C::Long, C::Long, &put<&TCS::setEnergySaveSleepingTimes>};
inline constexpr SetterRow OverCurrentProtection{"SetTAVOChOverCurrentProtection", &P::SetTavoChOverCurrentProt, true, true, true, C::Long, C::Long, &put<&TCS::setOverCurrentProtection>};
inline constexpr SetterRow PressModeImpBw{"SetTAVOChPressModeImpBw", &P::SetTavoChPressModeImpControlBW, true, true, true, C::Single, C::Single, &put<PM, IC, &ImpedanceControl::setBandwidth>};
inline constexpr SetterRow PressModeImpAddedRe{"SetTAVOChPressModeImpAddedRe", &P::SetTavoChPressModeImpControlAddedRE, true, true, true, C::Single, C::Single, &put<PM, IC, &ImpedanceControl::setAddedRE>};
inline constexpr SetterRow PressModePressBw{"SetTAVOChPressModePressBw", &P::SetTavoChPressModePressControlBW, true, true, true, C::Single, C::Single, &put<PM, PC, &PressureControl::setBandwidth>};
inline constexpr SetterRow PressModePressSlope{"SetTAVOChPressModePressSlope", &P::SetTavoChPressModePressControlSlope, true, true, true, C::Single, C::Single, &put<PM, PC, &PressureControl::setSlope>};
inline constexpr SetterRow PressModePressGain{"SetTAVOChPressModePressGain", &P::SetTavoChPressModePressControlGain, true, true, true, C::Single, C::Single, &put<PM, PC, &PressureControl::setFeedBackGain>, S::FeedBackGain};
inline constexpr SetterRow Polarity{"SetTAVOChPolarity", &P::SetTAVOPhase, false, false, false, C::NotFlag, C::Flag, &put<&TCS::setPositivePolarity>};
inline constexpr SetterRow Delay{"SetTAVOChDelay", &P::SetTAVOChDelay, false, false, false, C::Long, C::Long, &put<&TCS::setDelay>, S::Delay};
inline constexpr SetterRow Gain{"SetTAVOChGain", &P::SetTAVOChGain, false, true, false, C::AsIs, C::AsIs, &put<&TCS::setIntGain>};
inline constexpr SetterRow GateHoldTime{"SetTAVOChGateHoldTime", &P::SetTAVOChGateHoldTime, false, true, false, C::AsIs, C::Integer, &put<&TCS::setGateHoldTime>};
inline constexpr SetterRow GateThreshold{"SetTAVOChGateThreshold", &P::SetTAVOChGateThreshold, false, true, false, C::AsIs, C::Integer, &put<&TCS::setGateThreshold>};
inline constexpr SetterRow GateAttenuation{"SetTAVOChGateAttenuation", &P::SetTAVOChGateAttenuation, false, true, false, C::AsIs, C::Integer, &put<&TCS::setGateAttenuation>};
inline constexpr SetterRow SpareParam{"SetTAVOSpareParam", &P::SetTavoChSpareParam, true, true, true, C::Single, C::Single, &putSpare, S::None, Index::Spare};

// loudspeaker models: needs a configuration, plain counter, bare colon, floats
constexpr SetterRow speaker(const char *name, const ParameterRow &param, void (*p)(TCS &, qint32, double))
{
    return {name, &param, true, false, true, C::Single, C::Single, p};
}
inline constexpr SetterRow SpeakModeEMCMS = speaker("SetTAVOChSpeakModeEMCMS", P::SetTavoChSpeakerModeEMCms, &put<SM, EM, &EMP::setCms>);
inline constexpr SetterRow SpeakModeEMMMS = speaker("SetTAVOChSpeakModeEMMMS", P::SetTavoChSpeakerModeEMMms, &put<SM, EM, &EMP::setMms>);
inline constexpr SetterRow SpeakModeEMRms = speaker("SetTAVOChSpeakModeEMRms", P::SetTavoChSpeakerModeEMRms, &put<SM, EM, &EMP::setRms>);
inline constexpr SetterRow SpeakModeEMBl = speaker("SetTAVOChSpeakModeEMBl", P::SetTavoChSpeakerModeEMBl, &put<SM, EM, &EMP::setBl>);
inline constexpr SetterRow SpeakModeECMES = speaker("SetTAVOChSpeakModeECMES", P::SetTavoChSpeakerModeECmes, &put<SM, EL, &ELP::setCmes>);
inline constexpr SetterRow SpeakModeELCES = speaker("SetTAVOChSpeakModeELCES", P::SetTavoChSpeakerModeELCes, &put<SM, EL, &ELP::setLces>);
inline constexpr SetterRow SpeakModeERe = speaker("SetTAVOChSpeakModeERe", P::SetTavoChSpeakerModeERe, &put<SM, EL, &ELP::setRes>);
inline constexpr SetterRow SpeakModeSoundSpeed = speaker("SetTAVOChSpeakModeSoundSpeed", P::SetTavoChSpeakerModeSoundSpeed, &put<SM, &SpeakerModel::setSoundSpeed>);
inline constexpr SetterRow SpeakModeRoMedium = speaker("SetTAVOChSpeakModeRoMedium", P::SetTavoChSpeakerModeRoMedium, &put<SM, &SpeakerModel::setRoMediumDensity>);
inline constexpr SetterRow SpeakModeSD = speaker("SetTAVOChSpeakModeSD", P::SetTavoChSpeakerModeSD, &put<SM, &SpeakerModel::setSd>);
inline constexpr SetterRow SpeakModeSPL = speaker("SetTAVOChSpeakModeSPL", P::SetTavoChSpeakerModeSpl, &put<SM, &SpeakerModel::setRefSpl>);
inline constexpr SetterRow SpeakModeRe = speaker("SetTAVOChSpeakModeRe", P::SetTavoChSpeakerModeRE, &put<SM, &SpeakerModel::setRe>);
inline constexpr SetterRow SpeakModeReEff = speaker("SetTAVOChSpeakModeReEff", P::SetTavoChSpeakerModeReEff, &put<SM, &SpeakerModel::setRefEffNo>);
inline constexpr SetterRow PhysicalSpeakModeEMCMS = speaker("SetTAVOChPhysicalSpeakModeEMCMS", P::SetTavoChPhysicalSpeakerModeEMCms, &put<PSM, EM, &EMP::setCms>);
inline constexpr SetterRow PhysicalSpeakModeEMMMS = speaker("SetTAVOChPhysicalSpeakModeEMMMS", P::SetTavoChPhysicalSpeakerModeEMMms, &put<PSM, EM, &EMP::setMms>);
inline constexpr SetterRow PhysicalSpeakModeEMRms = speaker("SetTAVOChPhysicalSpeakModeEMRms", P::SetTavoChPhysicalSpeakerModeEMRms, &put<PSM, EM, &EMP::setRms>);
inline constexpr SetterRow PhysicalSpeakModeEMBl = speaker("SetTAVOChPhysicalSpeakModeEMBl", P::SetTavoChPhysicalSpeakerModeEMBl, &put<PSM, EM, &EMP::setBl>);
inline constexpr SetterRow PhysicalSpeakModeECMES = speaker("SetTAVOChPhysicalSpeakModeECMES", P::SetTavoChPhysicalSpeakerModeECmes, &put<PSM, EL, &ELP::setCmes>);
inline constexpr SetterRow PhysicalSpeakModeELCES = speaker("SetTAVOChPhysicalSpeakModeELCES", P::SetTavoChPhysicalSpeakerModeELCes, &put<PSM, EL, &ELP::setLces>);
inline constexpr SetterRow PhysicalSpeakModeERe = speaker("SetTAVOChPhysicalSpeakModeERe", P::SetTavoChPhysicalSpeakerModeERe, &put<PSM, EL, &ELP::setRes>);
inline constexpr SetterRow PhysicalSpeakModeSoundSpeed = speaker("SetTAVOChPhysicalSpeakModeSoundSpeed", P::SetTavoChPhysicalSpeakerModeSoundSpeed, &put<PSM, &SpeakerModel::setSoundSpeed>);
inline constexpr SetterRow PhysicalSpeakModeRoMedium = speaker("SetTAVOChPhysicalSpeakModeRoMedium", P::SetTavoChPhysicalSpeakerModeRoMedium, &put<PSM, &SpeakerModel::setRoMediumDensity>);
inline constexpr SetterRow PhysicalSpeakModeSD = speaker("SetTAVOChPhysicalSpeakModeSD", P::SetTavoChPhysicalSpeakerModeSD, &put<PSM, &SpeakerModel::setSd>);
inline constexpr SetterRow PhysicalSpeakModeSPL = speaker("SetTAVOChPhysicalSpeakModeSPL", P::SetTavoChPhysicalSpeakerModeSpl, &put<PSM, &SpeakerModel::setRefSpl>);
inline constexpr SetterRow PhysicalSpeakModeRe = speaker("SetTAVOChPhysicalSpeakModeRe", P::SetTavoChPhysicalSpeakerModeRE, &put<PSM, &SpeakerModel::setRe>);
inline constexpr SetterRow PhysicalSpeakModeReEff = speaker("SetTAVOChPhysicalSpeakModeReEff", P::SetTavoChPhysicalSpeakerModeReEff, &put<PSM, &SpeakerModel::setRefEffNo>);

// limiters: the limiter type as index, plain counter; the enable flag goes as 1 or 0
constexpr SetterRow limiter(const char *name, const ParameterRow &param, void (*p)(TCS &, qint32, double),
                            bool flag = false)
{
    return {name, &param, false, false, false, flag ? C::Flag : C::AsIs, flag ? C::Flag : C::Single, p,
            S::None, Index::Limiter};
}
inline constexpr SetterRow LimiterEnable = limiter("SetTavoChLimiterEnable", P::SetTavoChLimiterEnable, &putLimiter<&TAVOLimiter::setEnable>, true);
inline constexpr SetterRow LimiterAttackTime = limiter("SetTavoChLimiterAttackTime", P::SetTavoChLimiterAttackTime, &putLimiter<&TAVOLimiter::setAttackTime>);
inline constexpr SetterRow LimiterDecayTime = limiter("SetTavoChLimiterDecayTime", P::SetTavoChLimiterDecayTime, &putLimiter<&TAVOLimiter::setDecayTime>);
inline constexpr SetterRow LimiterThreshold = limiter("SetTavoChLimiterThreshold", P::SetTavoChLimiterThreshold, &putLimiter<&TAVOLimiter::setThreshold>);
inline constexpr SetterRow LimiterGainFactor = limiter("SetTavoChLimiterGainFactor", P::SetTavoChLimiterGain, &putLimiter<&TAVOLimiter::setGainFactor>);
inline constexpr SetterRow LimiterDetectorFilterCutoff = limiter("SetTavoChLimiterDetectorFilterCutoff", P::SetTavoChLimiterFilterDetectorCutoff, &putLimiter<&TAVOLimiter::setDetectorFilterCutOff>);
} // namespace row

// ---- fields ------------------------------------------------------------------

// One value of a channel setting as its setter takes it.
struct Field
{
    const SetterRow *setter;
    qint32 index; // spare index or limiter type, else -1
    double (*value)(const TAVOChannelSetting &);
};

// A value the channel realignment compares, with the path its log line names.
struct RealignField
{
    const char *path;
    Field field;
    bool (*differs)(const TAVOChannelSetting &received, const TAVOChannelSetting &stored);
};

// The crossover and band setters shared with the R-series DSP.
enum class EqSetter : quint8 {
    XOverActive,
    XOverAlignment,
    XOverSlope,
    XOverFreq,
    EqActive,
    EqType,
    EqFreq,
    EqQ,
    EqGain,
    EqSlope,
};

// One value of a crossover filter or band.
struct EqField
{
    const char *path; // after "Equalizer.Item(<position>)"
    EqSetter setter;
    bool (*differs)(const DspSetting &received, const DspSetting &stored);
    double (*value)(const DspSetting &);
};

// Limiter kinds as the limiter realignment visits them.
struct LimiterKind
{
    const char *name;
    TAVOLimitersType type;
};

struct LimiterField
{
    const char *name;
    const SetterRow *setter;
    bool (*differs)(const TAVOLimiter &received, const TAVOLimiter &stored);
    double (*value)(const TAVOLimiter &);
};

// The four values of a crossover filter and the six of a band, in the order
// in which the realignment compares and the whole-channel write sends them.
// Equalizer values are compared as the floats the amplifier keeps.
namespace eq {
inline double enabled(const DspSetting &s) { return s.Enabled() ? 1 : 0; }
inline double shape(const DspSetting &s) { return toInt(need(s.Shape()).ShapeCode()); }
inline double type(const DspSetting &s) { return toInt(need(s.EType()).Code()); }
inline bool enabledDiffers(const DspSetting &a, const DspSetting &b) { return a.Enabled() != b.Enabled(); }
inline bool shapeDiffers(const DspSetting &a, const DspSetting &b) { return shape(a) != shape(b); }
inline bool typeDiffers(const DspSetting &a, const DspSetting &b) { return type(a) != type(b); }
} // namespace eq

inline constexpr EqField kCrossoverFields[] = {
    {".Enabled", EqSetter::XOverActive, &eq::enabledDiffers, &eq::enabled},
    {".Shape.ShapeCode", EqSetter::XOverAlignment, &eq::shapeDiffers, &eq::shape},
    {".Slope", EqSetter::XOverSlope, &differAsSingle<&DspSetting::Slope>, &roundedOf<&DspSetting::Slope>},
    {".Frequency", EqSetter::XOverFreq, &differAsSingle<&DspSetting::Frequency>, &roundedOf<&DspSetting::Frequency>},
};

inline constexpr EqField kBandFields[] = {
    {".Enabled", EqSetter::EqActive, &eq::enabledDiffers, &eq::enabled},
    {".EType.Code", EqSetter::EqType, &eq::typeDiffers, &eq::type},
    {".Frequency", EqSetter::EqFreq, &differAsSingle<&DspSetting::Frequency>, &roundedOf<&DspSetting::Frequency>},
    {".QBw", EqSetter::EqQ, &differAsSingle<&DspSetting::QBw>, &valueOf<&DspSetting::QBw>},
    {".Gain", EqSetter::EqGain, &differAsSingle<&DspSetting::Gain>, &valueOf<&DspSetting::Gain>},
    {".Slope", EqSetter::EqSlope, &differAsSingle<&DspSetting::Slope>, &valueOf<&DspSetting::Slope>},
};

// Positions in a TAVO equalizer: the two crossover filters, then the bands.
inline constexpr qint32 kFirstBandPosition = 3;
inline constexpr qint32 kBands = 16;

} // namespace tavo
