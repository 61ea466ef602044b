/*
 * Sets up, copies and checksums the settings of one DSP channel. The constructor fills in a
 * provisional filter list and limiter defaults, and SetFilterType later rebuilds the list for a
 * given model. Copy clones the child objects instead of sharing them, and Clone is a new channel
 * run through Copy. CalculateCrc works on the protocol string that Tools builds from the channel.
 */
#include "DSPChannelSetting.h"

#include "CommonError.h"
#include "ModelType.h"
#include "StandardFilterList.h"
#include "Tools.h"

namespace {

template <typename T>
const T &required(const std::shared_ptr<T> &child)
{
    // Turns a missing child into a CommonError instead of a null dereference. The reference
    // returned does not keep the child alive, so it is used at once.
    if (!child)
        throw CommonError(CommonError::Kind::ObjectNotSet);
    return *child;
}

std::shared_ptr<DspSetting> defaultCrossover(const char *description, enFilterType side)
{
    auto f = std::make_shared<DspSetting>();
    f->setDescription(QString::fromLatin1(description));
    f->setSlope(24);
    f->setFilterType(side);
    f->setFrequency(1000);
    f->model()->setModelCode(enModelCode::Quorvel);
    f->setIsFilter(true);
    return f;
}

} // namespace

DSPChannelSetting::DSPChannelSetting()
    : m_outSetting(std::make_shared<DspChannelOut>())
    , m_limiter(std::make_shared<LimiterSettings>())
    , m_powerLimiter(std::make_shared<LimiterSettings>())
    , m_dspFilterSettings(std::make_shared<DspSettings>())
    , m_eq32Band(std::make_shared<C32BandEq>())
{
    // The shape of the standard list, but every entry at 1000 Hz and without
    // admitted ranges whatever the model: SetFilterType replaces it.
    m_dspFilterSettings->Append(defaultCrossover("LP", enFilterType::LOPASS));
    m_dspFilterSettings->Append(defaultCrossover("HP", enFilterType::HIPASS));
    // Two crossover entries come before these, so band i is item i + 2: "Eq1" is item 3 and "Eq16"
    // item 18.
    for (int i = 1; i <= 16; ++i) {
        auto band = std::make_shared<DspSetting>();
        band->EType()->setCode(TypeCode::PEAKING);
        band->setFrequency(1000);
        band->setQBw(1.4);
        band->setSlope(0.5);
        band->setGain(0);
        band->setIsFilter(false);
        band->setDescription(QStringLiteral("Eq") + QString::number(i));
        band->model()->setModelCode(enModelCode::Quorvel);
        m_dspFilterSettings->Append(band);
    }

    m_limiter->setAttackTime(10);
    m_limiter->setReleaseTime(100);
    m_limiter->setVMaxOut(225);
    m_powerLimiter->setAttackTime(800);
    m_powerLimiter->setReleaseTime(4000);
    m_powerLimiter->setVMaxOut(300);
}

void DSPChannelSetting::SetFilterType(const ModelType &model)
{
    // The setter can store a null list. An existing list is rebuilt in place, so anyone already
    // holding it sees the new filters.
    if (!m_dspFilterSettings)
        m_dspFilterSettings = std::make_shared<DspSettings>();
    StandardFilterList::build(*m_dspFilterSettings, model);
}

std::shared_ptr<DSPChannelSetting> DSPChannelSetting::Clone() const
{
    auto copy = std::make_shared<DSPChannelSetting>();
    // Copy does not touch this flag, so it is carried over separately.
    copy->setInitialized(m_initialized);
    copy->Copy(*this);
    return copy;
}

void DSPChannelSetting::Copy(const DSPChannelSetting &source)
{
    m_changedFromLocale = source.m_changedFromLocale;
    m_delay = source.m_delay;
    m_decay = source.m_decay;
    m_holdTime = source.m_holdTime;
    m_presetTag = source.m_presetTag;
    m_presetVersion = source.m_presetVersion;
    m_enableCrossover = source.m_enableCrossover;
    m_enableEq16 = source.m_enableEq16;
    m_enableLimiter = source.m_enableLimiter;
    m_enablePowerLimiter = source.m_enablePowerLimiter;
    m_gain = source.m_gain;
    // A missing filter list becomes an empty one, while a missing child below is an error.
    m_dspFilterSettings = source.m_dspFilterSettings ? source.m_dspFilterSettings->Clone()
                                                     : std::make_shared<DspSettings>();
    // The clone is finished before the member is replaced, so a throw here leaves this channel's
    // own limiter in place.
    m_limiter = required(source.m_limiter).Clone();
    m_powerLimiter = required(source.m_powerLimiter).Clone();
    m_outSetting = required(source.m_outSetting).Clone();
    // Carried over as stored; CalculateCrc returns its result without updating this value.
    m_settingsCrc = source.m_settingsCrc;
    m_positivPolarity = source.m_positivPolarity;
    m_showGain = source.m_showGain;
    m_auxDelay = source.m_auxDelay;
    m_eq32Band = required(source.m_eq32Band).Clone();
}

qint32 DSPChannelSetting::CalculateCrc() const
{
    Tools tools;
    return tools.CalculateCrc16(tools.GetChannelProtocolString(*this));
}

void DSPChannelSetting::PrintProtocolString() const
{
    // Only the result is dropped: an error raised while building still reaches the caller.
    static_cast<void>(Tools().GetChannelProtocolString(*this));
}
