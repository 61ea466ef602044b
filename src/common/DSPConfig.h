#pragma once
// The DSP configuration of one R-series amplifier: the settings common to the
// amplifier (those of the common block) with the owner's bookkeeping, and the
// list of its channels.
#include "CommonEnums.h"
#include "DSPChannelsSettings.h"

#include <QString>
#include <memory>

class ModelType;

class DSPConfig
{
public:
    DSPConfig();
    DSPConfig(const DSPConfig &) = delete;
    DSPConfig &operator=(const DSPConfig &) = delete;

    qint32 PresetTag() const { return m_presetTag; }
    void setPresetTag(qint32 v) { m_presetTag = v; }
    qint32 SoundSpeed() const { return m_soundSpeed; }
    void setSoundSpeed(qint32 v) { m_soundSpeed = v; }
    // An InputType value.
    qint32 InputMux() const { return m_inputMux; }
    void setInputMux(qint32 v) { m_inputMux = v; }
    bool ChangedFromLocale() const { return m_changedFromLocale; }
    void setChangedFromLocale(bool v) { m_changedFromLocale = v; }
    // The checksum the amplifier reported for its common block, kept for the owner.
    qint32 CommonSettingsCRC() const { return m_commonSettingsCrc; }
    void setCommonSettingsCRC(qint32 v) { m_commonSettingsCrc = v; }
    qint32 Counter() const { return m_counter; }
    void setCounter(qint32 v) { m_counter = v; }
    qint32 TickLastSetting() const { return m_tickLastSetting; }
    void setTickLastSetting(qint32 v) { m_tickLastSetting = v; }

    // Replaces the channels by the model's: one new channel per model channel,
    // each with the model's standard filter list. Holders of the old channel
    // objects keep them.
    void InitializeDspSettings(const ModelType &model);

    std::shared_ptr<DSPChannelsSettings> ChannelsSettings() const { return m_channelsSettings; }
    void setChannelsSettings(std::shared_ptr<DSPChannelsSettings> v) { m_channelsSettings = std::move(v); }

    QString ActivePreset() const { return m_activePreset; }
    void setActivePreset(const QString &v) { m_activePreset = v; }
    SourceType SourceMode() const { return m_sourceMode; }
    void setSourceMode(SourceType v) { m_sourceMode = v; }
    qint32 MainDelay() const { return m_mainDelay; }
    void setMainDelay(qint32 v) { m_mainDelay = v; }
    bool IsMaster() const { return m_isMaster; }
    void setIsMaster(bool v) { m_isMaster = v; }
    bool Initialized() const { return m_initialized; }
    void setInitialized(bool v) { m_initialized = v; }
    bool IsSlave() const { return m_isSlave; }
    void setIsSlave(bool v) { m_isSlave = v; }
    qint16 IdMasterToFollow() const { return m_idMasterToFollow; }
    void setIdMasterToFollow(qint16 v) { m_idMasterToFollow = v; }
    double Aes3Gain() const { return m_aes3Gain; }
    void setAes3Gain(double v) { m_aes3Gain = v; }

    // A deep copy, channels, Counter and Initialized included. Raises
    // CommonError (ObjectNotSet) when the channel list or a channel's child is missing.
    std::shared_ptr<DSPConfig> Clone() const;
    // Takes the common settings of another configuration; this one's channels,
    // Counter and Initialized stay as they are.
    void Copy(const DSPConfig &source);

    bool Enabled() const { return m_enabled; }
    void setEnabled(bool v) { m_enabled = v; }
    AES3IfNoLink IfNoLink() const { return m_ifNoLink; }
    void setIfNoLink(AES3IfNoLink v) { m_ifNoLink = v; }
    bool GlobalByPass() const { return m_globalByPass; }
    void setGlobalByPass(bool v) { m_globalByPass = v; }
    qint32 PresetVersion() const { return m_presetVersion; }
    void setPresetVersion(qint32 v) { m_presetVersion = v; }

    // CRC-16 of the common block built from this configuration.
    qint32 CalculateCrc() const;

private:
    qint32 m_presetTag = -1314;
    qint32 m_soundSpeed = 340;
    qint32 m_inputMux = 0;
    bool m_changedFromLocale = false;
    qint32 m_commonSettingsCrc = 0;
    qint32 m_counter = 0;
    qint32 m_tickLastSetting = 0;
    std::shared_ptr<DSPChannelsSettings> m_channelsSettings;
    QString m_activePreset;
    SourceType m_sourceMode = SourceType::Stereo;
    qint32 m_mainDelay = 0;
    bool m_isMaster = false;
    bool m_initialized = false;
    bool m_isSlave = false;
    qint16 m_idMasterToFollow = 0;
    double m_aes3Gain = 0.0;
    bool m_enabled = false;
    AES3IfNoLink m_ifNoLink = AES3IfNoLink::IfNoLinkMute;
    bool m_globalByPass = false;
    qint32 m_presetVersion = 1;
};
