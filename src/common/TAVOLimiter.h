#pragma once
// One limiter of a TAVO output channel: its switch and five values in the
// amplifier's own units. Nothing here scales or checks them.
#include <QtGlobal>
#include <memory>

class TAVOLimiter
{
public:
    TAVOLimiter() = default;
    TAVOLimiter(const TAVOLimiter &) = delete;
    TAVOLimiter &operator=(const TAVOLimiter &) = delete;

    // Every member but SettingsCRC, which the copy has at 0.
    std::shared_ptr<TAVOLimiter> Clone() const;

    bool Enable() const { return m_enable; }
    void setEnable(bool v) { m_enable = v; }
    float Threshold() const { return m_threshold; }
    void setThreshold(float v) { m_threshold = v; }
    float DetectorFilterCutOff() const { return m_detectorFilterCutOff; }
    void setDetectorFilterCutOff(float v) { m_detectorFilterCutOff = v; }
    float GainFactor() const { return m_gainFactor; }
    void setGainFactor(float v) { m_gainFactor = v; }
    float AttackTime() const { return m_attackTime; }
    void setAttackTime(float v) { m_attackTime = v; }
    float DecayTime() const { return m_decayTime; }
    void setDecayTime(float v) { m_decayTime = v; }

    // Stored for the owner; nothing here computes it.
    qint32 SettingsCRC() const { return m_settingsCrc; }
    void setSettingsCRC(qint32 v) { m_settingsCrc = v; }
    qint32 PresetTag() const { return m_presetTag; }
    void setPresetTag(qint32 v) { m_presetTag = v; }
    qint32 PresetVersion() const { return m_presetVersion; }
    void setPresetVersion(qint32 v) { m_presetVersion = v; }
    bool ChangedFromLocale() const { return m_changedFromLocale; }
    void setChangedFromLocale(bool v) { m_changedFromLocale = v; }
    bool Initialized() const { return m_initialized; }
    void setInitialized(bool v) { m_initialized = v; }

private:
    bool m_enable = false;
    float m_threshold = 0.0f;
    float m_detectorFilterCutOff = 0.0f;
    float m_gainFactor = 0.0f;
    float m_attackTime = 0.0f;
    float m_decayTime = 0.0f;
    qint32 m_settingsCrc = 0;
    qint32 m_presetTag = -13570; // 0xCAFE as a 16-bit value
    qint32 m_presetVersion = 1;
    bool m_changedFromLocale = false;
    bool m_initialized = false;
};
