#pragma once
// The complete settings of one output channel of a TAVO amplifier. It travels
// as three blocks (channel, equalizer, limiters; see the TAVO members of
// Tools) and offers the CRC-16 of each block built from its current values.
//
// The five children are created with the object. Their properties hand out
// and store the object itself, so after a set the caller and the channel share
// that child; Clone and Copy never share children. A child set to null makes
// Clone, Copy, SetFilterType, the checksums and the block writer fail with
// CommonError (ObjectNotSet).
#include "DspSettings.h"
#include "PressureModel.h"
#include "SpeakerModel.h"
#include "TAVOLimiters.h"

#include <QtGlobal>
#include <array>
#include <memory>

class ModelType;

class TAVOChannelSetting
{
public:
    static constexpr qint16 SpareParamCount = 10;

    TAVOChannelSetting();
    TAVOChannelSetting(const TAVOChannelSetting &) = delete;
    TAVOChannelSetting &operator=(const TAVOChannelSetting &) = delete;

    // Virtual loudspeaker resistance, milliohms.
    float Rp() const { return m_rp; }
    void setRp(float v) { m_rp = v; }
    bool SafeMode() const { return m_safeMode; }
    void setSafeMode(bool v) { m_safeMode = v; }
    // Indexes 0 to 9; 0 to 8 travel in the channel block, 9 is only kept.
    // Throws CommonError (SubscriptOutOfRange) for any other index.
    float SpareParam(qint16 intIndex) const;
    void setSpareParam(qint16 intIndex, float v);

    // Empty until SetFilterType lays it out.
    std::shared_ptr<DspSettings> Equalizer() const { return m_equalizer; }
    void setEqualizer(std::shared_ptr<DspSettings> v) { m_equalizer = std::move(v); }
    // 0 pressure model, 1 virtual loudspeaker model.
    qint16 Mode() const { return m_mode; }
    void setMode(qint16 v) { m_mode = v; }
    // Rebuilds the equalizer as the model's standard filter list (for a TAVO
    // model: LP, HP and Eq1 to Eq16, each at 300 Hz with 500 Hz the highest).
    void SetFilterType(const ModelType &model);
    // False inverts the channel.
    bool PositivePolarity() const { return m_positivePolarity; }
    void setPositivePolarity(bool v) { m_positivePolarity = v; }
    qint32 Delay() const { return m_delay; }
    void setDelay(qint32 v) { m_delay = v; }

    // A new object with every value and clones of the five children; its
    // SettingsCRC is 0.
    std::shared_ptr<TAVOChannelSetting> Clone() const;
    // Takes every value and clones of the five children of objToCopy; this
    // object's SettingsCRC stays. References that others hold to the former
    // children stay valid but no longer belong to this channel. When
    // objToCopy lacks a child nothing here changes.
    void Copy(const TAVOChannelSetting &objToCopy);

    // The virtual loudspeaker the channel imitates.
    std::shared_ptr<SpeakerModel> SpeakerMode() const { return m_speakerMode; }
    void setSpeakerMode(std::shared_ptr<SpeakerModel> v) { m_speakerMode = std::move(v); }
    // The loudspeaker actually connected.
    std::shared_ptr<SpeakerModel> PhysicalSpeakerMode() const { return m_physicalSpeakerMode; }
    void setPhysicalSpeakerMode(std::shared_ptr<SpeakerModel> v) { m_physicalSpeakerMode = std::move(v); }
    std::shared_ptr<PressureModel> PressureMode() const { return m_pressureMode; }
    void setPressureMode(std::shared_ptr<PressureModel> v) { m_pressureMode = std::move(v); }
    std::shared_ptr<TAVOLimiters> TAVOLimiter() const { return m_tavoLimiter; }
    void setTAVOLimiter(std::shared_ptr<TAVOLimiters> v) { m_tavoLimiter = std::move(v); }

    // External gain in dB; not in the channel block.
    double ExtGain() const { return m_extGain; }
    void setExtGain(double v) { m_extGain = v; }
    // Internal gain in dB, carried in tenths.
    double IntGain() const { return m_intGain; }
    void setIntGain(double v) { m_intGain = v; }
    // The CRC-16 of the channel block this object was last parsed from.
    qint32 SettingsCRC() const { return m_settingsCrc; }
    void setSettingsCRC(qint32 v) { m_settingsCrc = v; }
    // Volts.
    double EnergySaveThreshold() const { return m_energySaveThreshold; }
    void setEnergySaveThreshold(double v) { m_energySaveThreshold = v; }
    // Seconds.
    qint32 EnergySaveSleepingTimes() const { return m_energySaveSleepingTimes; }
    void setEnergySaveSleepingTimes(qint32 v) { m_energySaveSleepingTimes = v; }
    // Amperes.
    qint32 OverCurrentProtection() const { return m_overCurrentProtection; }
    void setOverCurrentProtection(qint32 v) { m_overCurrentProtection = v; }
    // A time stamp for the owner, only kept and copied.
    void setTickLastSetting(qint32 v) { m_tickLastSetting = v; }
    qint32 TickLastSetting() const { return m_tickLastSetting; }
    qint32 PresetTag() const { return m_presetTag; }
    void setPresetTag(qint32 v) { m_presetTag = v; }
    qint32 PresetVersion() const { return m_presetVersion; }
    void setPresetVersion(qint32 v) { m_presetVersion = v; }
    bool Initialized() const { return m_initialized; }
    void setInitialized(bool v) { m_initialized = v; }
    bool ChangedFromLocale() const { return m_changedFromLocale; }
    void setChangedFromLocale(bool v) { m_changedFromLocale = v; }

    // CRC-16 of the equalizer block of Equalizer. Throws CommonError when the
    // list has fewer than two entries.
    qint32 CalculateEqCrc() const;
    // CRC-16 of the limiter block of TAVOLimiter.
    qint32 CalculateLimitersCrc() const;
    // CRC-16 of the channel block of this object. None of the three stores
    // its result.
    qint32 CalculateCrc() const;

    // Watts.
    float SafeModeThreshold() const { return m_safeModeThreshold; }
    void setSafeModeThreshold(float v) { m_safeModeThreshold = v; }
    // Milliseconds.
    qint16 GateHoldTime() const { return m_gateHoldTime; }
    void setGateHoldTime(qint16 v) { m_gateHoldTime = v; }
    // dB.
    qint16 GateThreshold() const { return m_gateThreshold; }
    void setGateThreshold(qint16 v) { m_gateThreshold = v; }
    // dB.
    qint16 GateAttenuation() const { return m_gateAttenuation; }
    void setGateAttenuation(qint16 v) { m_gateAttenuation = v; }

private:
    static std::size_t spareSlot(qint16 intIndex);
    const DspSettings &equalizerOrThrow() const;
    const TAVOLimiters &limitersOrThrow() const;

    std::shared_ptr<PressureModel> m_pressureMode;
    std::shared_ptr<SpeakerModel> m_speakerMode;
    std::shared_ptr<SpeakerModel> m_physicalSpeakerMode;
    std::shared_ptr<DspSettings> m_equalizer;
    std::shared_ptr<TAVOLimiters> m_tavoLimiter;

    qint16 m_mode = 0;
    qint32 m_delay = 0;
    bool m_positivePolarity = true;
    double m_extGain = 0.0;
    double m_intGain = 6.0;
    qint32 m_settingsCrc = 0;
    double m_energySaveThreshold = 50.0;
    qint32 m_energySaveSleepingTimes = 30;
    qint32 m_overCurrentProtection = 110;
    qint32 m_tickLastSetting = 0;
    qint32 m_presetTag = -13570; // 0xCAFE as a 16-bit value
    qint32 m_presetVersion = 1;
    bool m_initialized = false;
    bool m_changedFromLocale = false;
    std::array<float, SpareParamCount> m_spareParam{};
    bool m_safeMode = false;
    float m_safeModeThreshold = 20.0f;
    float m_rp = 2300.0f;
    qint16 m_gateHoldTime = 100;
    qint16 m_gateThreshold = 80;
    qint16 m_gateAttenuation = 6;
};
