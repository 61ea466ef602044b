#pragma once
// One channel of an R-series DSP: polarity, delays, gain, crossover filters
// and equalizer bands, limiter, power limiter, output damping settings and the
// 32-band graphic equalizer. The members that the channel block carries are
// those its checksum covers.
#include "C32BandEq.h"
#include "DspChannelOut.h"
#include "DspSettings.h"
#include "LimiterSettings.h"

#include <memory>

class ModelType;

class DSPChannelSetting
{
public:
    DSPChannelSetting();
    DSPChannelSetting(const DSPChannelSetting &) = delete;
    DSPChannelSetting &operator=(const DSPChannelSetting &) = delete;

    bool Initialized() const { return m_initialized; }
    void setInitialized(bool v) { m_initialized = v; }
    qint32 HoldTime() const { return m_holdTime; }
    void setHoldTime(qint32 v) { m_holdTime = v; }
    bool ChangedFromLocale() const { return m_changedFromLocale; }
    void setChangedFromLocale(bool v) { m_changedFromLocale = v; }
    // Display flag of the editors; never sent.
    bool ShowGain() const { return m_showGain; }
    void setShowGain(bool v) { m_showGain = v; }
    // The checksum the amplifier reported for this channel, kept for the owner.
    qint32 SettingsCRC() const { return m_settingsCrc; }
    void setSettingsCRC(qint32 v) { m_settingsCrc = v; }

    std::shared_ptr<DspChannelOut> OutSetting() const { return m_outSetting; }
    void setOutSetting(std::shared_ptr<DspChannelOut> v) { m_outSetting = std::move(v); }
    std::shared_ptr<LimiterSettings> Limiter() const { return m_limiter; }
    void setLimiter(std::shared_ptr<LimiterSettings> v) { m_limiter = std::move(v); }
    std::shared_ptr<LimiterSettings> PowerLimiter() const { return m_powerLimiter; }
    void setPowerLimiter(std::shared_ptr<LimiterSettings> v) { m_powerLimiter = std::move(v); }

    // Rebuilds DspFilterSettings as the standard filter list of the model.
    void SetFilterType(const ModelType &model);

    // Item 1 low-pass, item 2 high-pass, items 3..18 the sixteen bands.
    std::shared_ptr<DspSettings> DspFilterSettings() const { return m_dspFilterSettings; }
    void setDspFilterSettings(std::shared_ptr<DspSettings> v) { m_dspFilterSettings = std::move(v); }

    bool PositivPolarity() const { return m_positivPolarity; }
    void setPositivPolarity(bool v) { m_positivPolarity = v; }
    qint32 Delay() const { return m_delay; }
    void setDelay(qint32 v) { m_delay = v; }
    double Gain() const { return m_gain; }
    void setGain(double v) { m_gain = v; }
    bool EnableEq16() const { return m_enableEq16; }
    void setEnableEq16(bool v) { m_enableEq16 = v; }
    bool EnableCrossover() const { return m_enableCrossover; }
    void setEnableCrossover(bool v) { m_enableCrossover = v; }
    bool EnableLimiter() const { return m_enableLimiter; }
    void setEnableLimiter(bool v) { m_enableLimiter = v; }
    bool EnablePowerLimiter() const { return m_enablePowerLimiter; }
    void setEnablePowerLimiter(bool v) { m_enablePowerLimiter = v; }

    // A deep copy, Initialized included. Raises CommonError (ObjectNotSet) when
    // the limiters, the output settings or the 32-band equalizer are missing.
    std::shared_ptr<DSPChannelSetting> Clone() const;
    // Takes the settings of another channel, cloning its children; leaves
    // Initialized alone. Raises CommonError (ObjectNotSet) at a missing child,
    // the members before it in the copy order already taken.
    void Copy(const DSPChannelSetting &source);

    qint32 PresetTag() const { return m_presetTag; }
    void setPresetTag(qint32 v) { m_presetTag = v; }
    qint32 PresetVersion() const { return m_presetVersion; }
    void setPresetVersion(qint32 v) { m_presetVersion = v; }
    qint32 Decay() const { return m_decay; }
    void setDecay(qint32 v) { m_decay = v; }

    // CRC-16 of the channel block built from this channel. Raises CommonError
    // when the block cannot be built (fewer than 18 filters, a missing child).
    qint32 CalculateCrc() const;
    // Builds the channel block and discards it.
    void PrintProtocolString() const;

    std::shared_ptr<C32BandEq> Eq32Band() const { return m_eq32Band; }
    void setEq32Band(std::shared_ptr<C32BandEq> v) { m_eq32Band = std::move(v); }
    qint32 AuxDelay() const { return m_auxDelay; }
    void setAuxDelay(qint32 v) { m_auxDelay = v; }

private:
    bool m_initialized = false;
    qint32 m_holdTime = 0;
    bool m_changedFromLocale = false;
    bool m_showGain = false;
    qint32 m_settingsCrc = 0;
    std::shared_ptr<DspChannelOut> m_outSetting;
    std::shared_ptr<LimiterSettings> m_limiter;
    std::shared_ptr<LimiterSettings> m_powerLimiter;
    std::shared_ptr<DspSettings> m_dspFilterSettings;
    bool m_positivPolarity = true;
    qint32 m_delay = 0;
    double m_gain = 0.0;
    bool m_enableEq16 = false;
    bool m_enableCrossover = false;
    bool m_enableLimiter = false;
    bool m_enablePowerLimiter = false;
    qint32 m_presetTag = -1330;
    qint32 m_presetVersion = 25;
    qint32 m_decay = 0;
    std::shared_ptr<C32BandEq> m_eq32Band;
    qint32 m_auxDelay = 0;
};
