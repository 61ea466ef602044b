/*
 * Builds, copies and checksums an amplifier's DSP configuration. A new object starts with two
 * default channels, which InitializeDspSettings swaps for the model's own. Clone relies on Copy
 * for the common settings and carries over the channels, Counter and Initialized itself.
 */
#include "DSPConfig.h"

#include "CommonError.h"
#include "ModelType.h"
#include "Tools.h"

DSPConfig::DSPConfig()
    : m_channelsSettings(std::make_shared<DSPChannelsSettings>())
{
    m_channelsSettings->Append(std::make_shared<DSPChannelSetting>());
    m_channelsSettings->Append(std::make_shared<DSPChannelSetting>());
}

// An existing list object is emptied and refilled, not replaced, so holders of ChannelsSettings()
// see the new channels. A channel count of zero or less leaves it empty.
void DSPConfig::InitializeDspSettings(const ModelType &model)
{
    if (!m_channelsSettings)
        m_channelsSettings = std::make_shared<DSPChannelsSettings>();
    m_channelsSettings->Clear();
    const qint16 channels = model.Channels();
    for (qint32 i = 1; i <= channels; ++i) {
        auto channel = std::make_shared<DSPChannelSetting>();
        channel->SetFilterType(model);
        m_channelsSettings->Append(channel);
    }
}

std::shared_ptr<DSPConfig> DSPConfig::Clone() const
{
    if (!m_channelsSettings)
        throw CommonError(CommonError::Kind::ObjectNotSet);
    auto copy = std::make_shared<DSPConfig>();
    // Takes the place of the two default channels the constructor has just made.
    copy->setChannelsSettings(m_channelsSettings->Clone());
    copy->setCounter(m_counter);
    copy->setInitialized(m_initialized);
    // Supplies the remaining fields. A new field has to go into Copy, or be set here if Copy must
    // leave it alone.
    copy->Copy(*this);
    return copy;
}

void DSPConfig::Copy(const DSPConfig &source)
{
    m_presetTag = source.m_presetTag;
    m_soundSpeed = source.m_soundSpeed;
    m_inputMux = source.m_inputMux;
    m_changedFromLocale = source.m_changedFromLocale;
    m_commonSettingsCrc = source.m_commonSettingsCrc;
    m_tickLastSetting = source.m_tickLastSetting;
    m_activePreset = source.m_activePreset;
    m_sourceMode = source.m_sourceMode;
    m_mainDelay = source.m_mainDelay;
    m_isMaster = source.m_isMaster;
    m_isSlave = source.m_isSlave;
    m_idMasterToFollow = source.m_idMasterToFollow;
    m_aes3Gain = source.m_aes3Gain;
    m_enabled = source.m_enabled;
    m_ifNoLink = source.m_ifNoLink;
    m_globalByPass = source.m_globalByPass;
    m_presetVersion = source.m_presetVersion;
}

// Works from the current fields; the stored CommonSettingsCRC is neither read nor updated here.
qint32 DSPConfig::CalculateCrc() const
{
    Tools tools;
    return tools.CalculateCrc16(tools.GetGlobalProtocolString(*this));
}
