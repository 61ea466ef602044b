#pragma once
// The enumerations Common publishes for every component's interfaces. Their
// values cross component boundaries, parameter blocks and the wire, so every
// value is fixed; gaps are part of the definition.
#include <QtGlobal>
#include <type_traits>

template <typename E>
constexpr auto toInt(E e) noexcept -> std::underlying_type_t<E>
{
    return static_cast<std::underlying_type_t<E>>(e);
}

enum class Device_Model : qint32 {
    MODEL_UNKNOWN = 0,
    MODEL_VW_Amplifier = 1,
    MODEL_R5_Amplifier = 2,
    MODEL_R4_Amplifier = 3,
    MODEL_R3_Amplifier = 4,
    MODEL_R2_Amplifier = 5,
    MODEL_R6_Amplifier = 6,
    MODEL_TAVO = 7,
    Model_R1_Amplifier = 8,
};

// The R series is exactly 2..6 and 8.
constexpr bool isRSeries(Device_Model m) noexcept
{
    const auto v = toInt(m);
    return (v >= 2 && v <= 6) || v == 8;
}

enum class Real_Device_Model : qint32 {
    REAL_MODEL_V_Amplifier = 0,
    REAL_MODEL_W_Amplifier = 1,
    REAL_MODEL_R5_Amplifier = 2,
    REAL_MODEL_R4_Amplifier = 3,
    REAL_MODEL_R3_Amplifier = 4,
    REAL_MODEL_R2_Amplifier = 5,
    REAL_MODEL_R6_Amplifier = 6,
    REAL_MODEL_R5_DSP_Amplifier = 7,
    REAL_MODEL_R4_DSP_Amplifier = 8,
    REAL_MODEL_R3_DSP_Amplifier = 9,
    REAL_MODEL_R2_DSP_Amplifier = 10,
    REAL_MODEL_R6_DSP_Amplifier = 11,
    REAL_MODEL_TAVO = 12,
    REAL_MODEL_R1_Amplifier = 13,
    REAL_MODEL_R1_DSP_Amplifier = 14,
    // Not a table index: tables sized by model use kRealModelCount.
    REAL_MODEL_UNKNOWN = 1000,
};
inline constexpr int kRealModelCount = 15; // 0..14

enum class CustomerVersion : qint32 {
    Quorvel = 0,
    Brevio = 1,
    Castrane = 2,
};

enum class SourceType : qint32 {
    Stereo = 0,
    ParallelFromCh1 = 1,
    ParallelFromCh2 = 2,
};

enum class InputType : qint32 {
    AnalogOut = 0,
    AnalogDSPOut = 1,
    AES3Out = 2,
    AES3DSPOut = 3,
    CobranetOut = 4,
    CobranetDSPOut = 5,
};

enum class AES3IfNoLink : qint32 {
    IfNoLinkMute = 0,
    IfNoLinkAuto = 1,
    IfNoLinkAnalog = 2,
};

enum class enFilterType : qint32 {
    LOPASS = 0,
    HIPASS = 1,
};

enum class enShapeType : qint32 {
    BUTTER = 0,
    BESSEL = 1,
    LRILEY = 2,
    FIR = 3,
    FIR_PLUS = 4,
};

enum class TypeCode : qint32 {
    PEAKING = 0,
    LOW_SHV = 11,
    HIGH_SHV = 12,
    LPEQ = 13,
    HPEQ = 14,
    BAND_PASS = 15,
    BAND_STOP = 16,
    ALL_PASS = 17,
    CUSTOM = 100,
};

enum class enModelCode : qint32 {
    Quorvel = 1,
    XTA = 2,
    BSSS = 3,
    BSSA = 4,
    DBXC = 5,
    DBXA = 6,
    LAKE = 7,
    CROWN = 8,
};

enum class TAVOLimitersType : qint32 {
    CurrentLimiter = 0,
    PowerLimiter = 1,
    CurrentClamp = 2,
    ClipLimiter = 3,
    ThermalLimiter = 4,
    Spare1 = 5,
    Spare2 = 6,
    Spare3 = 7,
};

enum class enLockLevel : qint32 {
    Locked = 0,
    Partially = 1,
    NotLocked = 2,
    LockedNotLocalPreset = 5,
    PartiallyNotLocalPreset = 6,
    NotLockedNotLocalPreset = 7,
};

// The level 0..2 that a lock level stands for (5..7 are the same levels with
// the local presets locked as well).
constexpr int lockLevelBase(enLockLevel l) noexcept
{
    const auto v = toInt(l);
    return v >= 5 ? v - 5 : v;
}

enum class LogLevels : qint16 {
    None = 0,
    Errors = 1,
    All = 2,
    Debugging = 3,
};

enum class ProtocolCmd : qint32 {
    ProtocolCmd_NoCOMMAND = 0,
    ProtocolCmd_GetTechInformation = 1,
    ProtocolCmd_GetInfomation = 2,
    ProtocolCmd_GetLifeTime = 3,
    ProtocolCmd_GetNumTurnOn = 4,
    ProtocolCmd_GetNumProt = 5,
    ProtocolCmd_GetLastEvent = 6,
    ProtocolCmd_GetEventAddr = 7,
    ProtocolCmd_GetMeanTemperature = 8,
    ProtocolCmd_GetStatus = 9,
    ProtocolCmd_GetDspStatus = 10,
    protocolCmd_GetDspGainReduction = 11,
    protocolCmd_GetAmpNickName = 12,
    protocolCmd_GetAmpLockLevel = 13,
    ProtocolCmd_GetTAVODspStatus = 14,
};

// One entry of the network control's list of channels whose gain reduction is queried.
struct udtCheckGainReduction
{
    qint16 intIdDevice = 0;
    qint16 intChannel = 0;
};
